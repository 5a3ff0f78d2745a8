# bw_add_web_page(<target> TITLE <title> [INDEX] [EXPORTS fn...]): turns a web program into a page in the
# programs folder: <target>.js/.wasm/.data, <target>.html (index.html too with INDEX), the
# page's stylesheet, script, manifest and icons, and a service worker whose cache name is a
# hash of the build, so a new build replaces what phones have cached.
set(BW_WEB_DIR "${PROJECT_SOURCE_DIR}/web")

function(bw_add_web_page target)
  cmake_parse_arguments(P "INDEX" "TITLE" "EXPORTS" ${ARGN})
  # C functions the page's JavaScript calls: the host's and the program's own.
  get_property(host_exports GLOBAL PROPERTY BW_WEB_HOST_EXPORTS)
  set(exports _main _malloc _free ${host_exports} ${P_EXPORTS})
  list(JOIN exports "','" exports)
  target_link_options(${target} PRIVATE "-sEXPORTED_FUNCTIONS=['${exports}']")
  set(out "${BW_BIN_DIR}")
  set(content "${PROJECT_SOURCE_DIR}/content")
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # Content goes into <target>.data, loaded (with progress) before main runs.
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${content}/fonts@/fonts"
    "SHELL:--preload-file ${content}/images_pack@/images_pack"
    "SHELL:--preload-file ${content}/images_particles@/images_particles"
    "SHELL:--preload-file ${content}/musics@/musics"
    "SHELL:--preload-file ${content}/sounds@/sounds")

  set(BW_PAGE_TITLE "${P_TITLE}")
  set(BW_PAGE_SCRIPT "${target}.js")
  configure_file("${BW_WEB_DIR}/shell.html" "${out}/${target}.html" @ONLY)
  if(P_INDEX)
    configure_file("${BW_WEB_DIR}/shell.html" "${out}/index.html" @ONLY)
  endif()
  foreach(f page.css page.js manifest.webmanifest icon-192.png icon-512.png)
    configure_file("${BW_WEB_DIR}/${f}" "${out}/${f}" COPYONLY)
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DPROGRAM=${target} -DINDEX=${P_INDEX}
            -DTEMPLATE=${BW_WEB_DIR}/service-worker.js -P ${PROJECT_SOURCE_DIR}/cmake/WriteServiceWorker.cmake
    VERBATIM)
endfunction()
