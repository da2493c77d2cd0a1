# Run after the program is linked: copies the page and the icons beside it,
# and writes the service worker with the list of the site's files and a
# version that changes whenever one of them does.
set(files "")
foreach(page IN LISTS PAGES)
  configure_file(${SOURCE}/web/${page} ${SITE}/${page} COPYONLY)
  list(APPEND files ${page})
endforeach()
foreach(icon IN LISTS ICONS)
  string(REGEX REPLACE "^icons/" "" from ${icon})
  configure_file(${SOURCE}/data/icons/${from} ${SITE}/${icon} COPYONLY)
  list(APPEND files ${icon})
endforeach()
list(APPEND files tela.js tela.wasm)

set(digests "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests ${digest})
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 TELA_SITE_VERSION)

set(TELA_SITE_FILES "\"./\"")
foreach(file IN LISTS files)
  string(APPEND TELA_SITE_FILES ", \"${file}\"")
endforeach()
configure_file(${SOURCE}/web/service-worker.js.in ${SITE}/service-worker.js @ONLY)
