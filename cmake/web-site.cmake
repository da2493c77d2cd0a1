# The site a web server serves: the page, the program, its icons, the web
# app's manifest and the service worker that keeps them, in build/web/site,
# and nothing else. The program is linked beside it, in build/web/program.
set(TELA_SITE ${CMAKE_BINARY_DIR}/site)
set(TELA_PROGRAM_DIR ${CMAKE_BINARY_DIR}/program)
set_target_properties(tela PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TELA_PROGRAM_DIR} SUFFIX ".js")
# The page keeps the program after its loop ends: the last board stays. The
# program runs no code it makes at run time, so a strict Content Security
# Policy lets it run.
target_link_options(tela PRIVATE -sEXIT_RUNTIME=0 -sDYNAMIC_EXECUTION=0
                    -sINCOMING_MODULE_JS_API=[thisProgram,print,printErr,onAbort,onRuntimeInitialized,instantiateWasm])

set(TELA_SITE_PAGES index.html page.css manifest.webmanifest)
include(${PROJECT_SOURCE_DIR}/cmake/page-script.cmake)
foreach(part IN LISTS TELA_PAGE_PARTS)
  list(APPEND TELA_SITE_PAGES page/${part}.js)
endforeach()
set(TELA_SITE_ICONS icons/tela.svg icons/32x32/tela.png icons/128x128/tela.png icons/256x256/tela.png)

set(TELA_SITE_SOURCES ${PROJECT_SOURCE_DIR}/web/service-worker.js.in)
foreach(page IN LISTS TELA_SITE_PAGES)
  list(APPEND TELA_SITE_SOURCES ${PROJECT_SOURCE_DIR}/web/${page})
endforeach()
foreach(icon IN LISTS TELA_SITE_ICONS)
  string(REGEX REPLACE "^icons/" "" from ${icon})
  list(APPEND TELA_SITE_SOURCES ${PROJECT_SOURCE_DIR}/data/icons/${from})
endforeach()

add_custom_command(
  OUTPUT ${TELA_SITE}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DSITE=${TELA_SITE} -DPROGRAM=${TELA_PROGRAM_DIR}
          "-DICONS=${TELA_SITE_ICONS}"
          -P ${PROJECT_SOURCE_DIR}/cmake/web-site-files.cmake
  DEPENDS tela ${TELA_SITE_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/web-site-files.cmake
          ${PROJECT_SOURCE_DIR}/cmake/page-script.cmake
  COMMENT "Putting the site together in ${TELA_SITE}"
  VERBATIM)
add_custom_target(tela_site ALL DEPENDS ${TELA_SITE}/service-worker.js)
