# Run after the program is linked: puts the site together in SITE. The
# program and the page's script and style are named by their digest, so
# that a page loads only the files of its own build, whatever a host's
# caches hold; the page, the manifest and the icons keep their names. The
# service worker lists every file with its SHA-256, under a version that
# changes whenever one of them does.
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})

# A file copied into the site under its name with the first 16 digits of
# its digest: name.<digest>.extension.
function(by_digest from stem extension out)
  file(SHA256 ${from} digest)
  string(SUBSTRING ${digest} 0 16 short)
  set(name ${stem}.${short}.${extension})
  configure_file(${from} ${SITE}/${name} COPYONLY)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

by_digest(${PROGRAM}/tela.wasm tela wasm PROGRAM_WASM)
by_digest(${PROGRAM}/tela.js tela js PROGRAM_JS)
by_digest(${SOURCE}/web/page.js page js PAGE_JS)
by_digest(${SOURCE}/web/page.css page css PAGE_CSS)
configure_file(${SOURCE}/web/index.html ${SITE}/index.html @ONLY)
configure_file(${SOURCE}/web/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)
set(files index.html manifest.webmanifest ${PAGE_CSS} ${PAGE_JS} ${PROGRAM_JS} ${PROGRAM_WASM})
foreach(icon IN LISTS ICONS)
  string(REGEX REPLACE "^icons/" "" from ${icon})
  configure_file(${SOURCE}/data/icons/${from} ${SITE}/${icon} COPYONLY)
  list(APPEND files ${icon})
endforeach()

file(SHA256 ${SITE}/index.html page_digest)
set(TELA_SITE_DIGESTS "{\n  \"./\": \"${page_digest}\"")
set(all_digests "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND TELA_SITE_DIGESTS ",\n  \"${file}\": \"${digest}\"")
  string(APPEND all_digests ${digest})
endforeach()
string(APPEND TELA_SITE_DIGESTS "\n}")
string(SHA256 version "${all_digests}")
string(SUBSTRING ${version} 0 16 TELA_SITE_VERSION)
configure_file(${SOURCE}/web/service-worker.js.in ${SITE}/service-worker.js @ONLY)
