# bw_add_web_page(<target> TITLE <title> PAGE <name.html>... [DATA <program>] [EXPORTS fn...]
#                 [CACHED_WHEN_OPENED]):
# turns a web program into a page in the programs folder: <target>.js/.wasm, the page (under
# each name given), the page's stylesheet, script, manifest and icons. A page marked
# CACHED_WHEN_OPENED is kept for offline use the first time it is opened instead of on every
# first visit to the site.
#
# Content: every program packs the same content into <target>.data; a page with DATA loads the
# named program's package instead, so the site serves (and phones cache) one copy. The last step
# of the build (bw_web_offline) checks that the packages really are the same, drops the copies
# and writes the service worker for all pages at once, its cache named by a hash of every file
# it lists, so a new build replaces what phones have cached.
set(BW_WEB_DIR "${PROJECT_SOURCE_DIR}/web")

function(bw_add_web_page target)
  cmake_parse_arguments(P "CACHED_WHEN_OPENED" "TITLE;DATA" "PAGE;EXPORTS" ${ARGN})
  if(NOT P_PAGE)
    message(FATAL_ERROR "bw_add_web_page(${target}): PAGE <name.html> is missing")
  endif()
  if(NOT P_DATA)
    set(P_DATA ${target})
  endif()
  set(out "${BW_BIN_DIR}")
  set(content "${PROJECT_SOURCE_DIR}/content")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" BW_WEB_EXPORTS "${P_EXPORTS}")
  # Content goes into <target>.data, loaded (with progress) before main runs.
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${content}/fonts@/fonts"
    "SHELL:--preload-file ${content}/images_pack@/images_pack"
    "SHELL:--preload-file ${content}/images_particles@/images_particles"
    "SHELL:--preload-file ${content}/musics@/musics"
    "SHELL:--preload-file ${content}/sounds@/sounds")
  # A changed picture or sound makes a new package (and so a new cache version).
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS "${content}/fonts/*" "${content}/images_pack/*"
       "${content}/images_particles/*" "${content}/musics/*" "${content}/sounds/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${packed})

  set(BW_PAGE_TITLE "${P_TITLE}")
  set(BW_PAGE_SCRIPT "${target}.js")
  set(BW_PAGE_PACKAGE "${target}.data")
  set(BW_PAGE_DATA "${P_DATA}.data")
  foreach(page ${P_PAGE})
    configure_file("${BW_WEB_DIR}/shell.html" "${out}/${page}" @ONLY)
  endforeach()
  foreach(f page.css page.js manifest.webmanifest icon-192.png icon-512.png)
    configure_file("${BW_WEB_DIR}/${f}" "${out}/${f}" COPYONLY)
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BW_WEB_PROGRAMS ${target})
  if(P_CACHED_WHEN_OPENED)
    set_property(GLOBAL APPEND PROPERTY BW_WEB_LATER_FILES ${P_PAGE} ${target}.js ${target}.wasm)
    set_property(GLOBAL APPEND PROPERTY BW_WEB_FILES ${P_DATA}.data)
  else()
    set_property(GLOBAL APPEND PROPERTY BW_WEB_FILES ${P_PAGE} ${target}.js ${target}.wasm
                 ${P_DATA}.data)
  endif()
  if(NOT P_DATA STREQUAL target)
    set_property(GLOBAL APPEND PROPERTY BW_WEB_SHARED_DATA "${target}.data=${P_DATA}.data")
  endif()
endfunction()

# Run once every folder is read: the exports (the host's are known only once hosts/ is read) and
# the last step of the build.
function(_bw_finish_web_pages)
  get_property(programs GLOBAL PROPERTY BW_WEB_PROGRAMS)
  if(NOT programs)
    return()
  endif()
  get_property(host_exports GLOBAL PROPERTY BW_WEB_HOST_EXPORTS)
  foreach(target ${programs})
    get_target_property(own ${target} BW_WEB_EXPORTS)
    if(NOT own)
      set(own "")
    endif()
    set(exports _main _malloc _free ${host_exports} ${own})
    list(JOIN exports "','" exports)
    target_link_options(${target} PRIVATE "-sEXPORTED_FUNCTIONS=['${exports}']")
  endforeach()

  get_property(files GLOBAL PROPERTY BW_WEB_FILES)
  get_property(shared GLOBAL PROPERTY BW_WEB_SHARED_DATA)
  get_property(later GLOBAL PROPERTY BW_WEB_LATER_FILES)
  list(JOIN later "," later)
  list(APPEND files page.css page.js manifest.webmanifest icon-192.png icon-512.png)
  list(REMOVE_DUPLICATES files)
  if("index.html" IN_LIST files)
    list(APPEND files "./")
  endif()
  list(JOIN files "," files)
  list(JOIN shared "," shared)
  add_custom_target(bw_web_offline ALL
    COMMAND ${CMAKE_COMMAND} "-DOUT=${BW_BIN_DIR}" "-DFILES=${files}" "-DLATER=${later}"
            "-DSHARED=${shared}"
            "-DTEMPLATE=${BW_WEB_DIR}/service-worker.js"
            -P "${PROJECT_SOURCE_DIR}/cmake/WriteServiceWorker.cmake"
    COMMENT "Writing the service worker"
    VERBATIM)
  add_dependencies(bw_web_offline ${programs})
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _bw_finish_web_pages)
