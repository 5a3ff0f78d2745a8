# The last step of the browser build: writes service-worker.js for every page of the site, the
# files to cache and a version that is a hash of their contents, after dropping the programs'
# duplicate content packages (a page loads the package another program made, which must then
# hold exactly the same bytes).
#   cmake -DOUT=<folder> -DFILES=a,b,... [-DLATER=c,d,...] -DSHARED=copy=kept,...
#         -DTEMPLATE=<sw.js> -P this
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" later "${LATER}")
string(REPLACE "," ";" shared "${SHARED}")

foreach(pair ${shared})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 copy)
  list(GET pair 1 kept)
  if(NOT EXISTS "${OUT}/${kept}")
    message(FATAL_ERROR "service worker: ${kept} is missing from ${OUT}")
  endif()
  if(EXISTS "${OUT}/${copy}")
    file(MD5 "${OUT}/${copy}" a)
    file(MD5 "${OUT}/${kept}" b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "service worker: ${copy} and ${kept} differ, so the page that loads "
                          "${kept} in place of ${copy} would read the wrong files; the two programs "
                          "must pack the same content")
    endif()
    file(REMOVE "${OUT}/${copy}")
  endif()
endforeach()

set(hashes "")
set(list "")
foreach(f ${files})
  if(f STREQUAL "./")
    # The site's root is index.html, already hashed.
  elseif(EXISTS "${OUT}/${f}" AND NOT IS_DIRECTORY "${OUT}/${f}")
    file(MD5 "${OUT}/${f}" h)
    string(APPEND hashes "${f}:${h};")
  else()
    message(FATAL_ERROR "service worker: ${f} is missing from ${OUT}")
  endif()
  string(APPEND list "\"${f}\", ")
endforeach()
# Files cached once opened count towards the version too: a new gallery is a new build.
set(later_list "")
foreach(f ${later})
  if(NOT EXISTS "${OUT}/${f}")
    message(FATAL_ERROR "service worker: ${f} is missing from ${OUT}")
  endif()
  file(MD5 "${OUT}/${f}" h)
  string(APPEND hashes "${f}:${h};")
  string(APPEND later_list "\"${f}\", ")
endforeach()
string(REGEX REPLACE ", $" "" BW_CACHE_LATER "${later_list}")
string(MD5 BW_CACHE_VERSION "${hashes}")
string(SUBSTRING "${BW_CACHE_VERSION}" 0 12 BW_CACHE_VERSION)
string(REGEX REPLACE ", $" "" BW_CACHE_FILES "${list}")
configure_file("${TEMPLATE}" "${OUT}/service-worker.js" @ONLY)
