# Run after the program is linked: puts the site together in SITE. The
# program and the page's script and style are named by their digest, so
# that a page loads only the files of its own build, whatever a host's
# caches hold; the page, the manifest and the icons keep their names. The
# service worker lists every file with its SHA-256, under a version that
# changes whenever one of them does, and apart from them the files the
# page loads, as the page and its manifest name them: the build stops here
# when the list is not those files, and the service worker keeps no build
# whose list leaves one out.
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
include(${CMAKE_CURRENT_LIST_DIR}/page-script.cmake)
tela_page_script(${SOURCE} ${SITE}/page.js)
by_digest(${SITE}/page.js page js PAGE_JS)
file(REMOVE ${SITE}/page.js)
by_digest(${SOURCE}/web/page.css page css PAGE_CSS)
configure_file(${SOURCE}/web/index.html ${SITE}/index.html @ONLY)
configure_file(${SOURCE}/web/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)
set(files index.html manifest.webmanifest ${PAGE_CSS} ${PAGE_JS} ${PROGRAM_JS} ${PROGRAM_WASM})
foreach(icon IN LISTS ICONS)
  string(REGEX REPLACE "^icons/" "" from ${icon})
  configure_file(${SOURCE}/data/icons/${from} ${SITE}/${icon} COPYONLY)
  list(APPEND files ${icon})
endforeach()

# What the page loads: the page itself (as "./" and by its name), what it
# names (its script and style, the program's script and WebAssembly, the
# manifest, an icon) and what its manifest names (the start, the icons).
file(READ ${SITE}/index.html page)
string(REGEX MATCHALL "[ \t\n](href|src|data-program|data-wasm)=\"[^\"]+\"" named "${page}")
set(loads ./ index.html)
foreach(attribute IN LISTS named)
  string(REGEX REPLACE "^[^\"]+\"([^\"]+)\"$" "\\1" name "${attribute}")
  list(APPEND loads ${name})
endforeach()
file(READ ${SITE}/manifest.webmanifest manifest)
string(JSON start GET "${manifest}" start_url)
string(JSON icon_count LENGTH "${manifest}" icons)
list(APPEND loads ${start})
math(EXPR last_icon "${icon_count} - 1")
foreach(index RANGE ${last_icon})
  string(JSON icon GET "${manifest}" icons ${index} src)
  list(APPEND loads ${icon})
endforeach()
list(REMOVE_DUPLICATES loads)

set(listed ./ ${files})
set(unlisted ${loads})
list(REMOVE_ITEM unlisted ${listed})
set(unloaded ${listed})
list(REMOVE_ITEM unloaded ${loads})
if(unlisted OR unloaded)
  foreach(part unlisted unloaded)
    list(JOIN ${part} ", " ${part})
    if(NOT ${part})
      set(${part} none)
    endif()
  endforeach()
  message(FATAL_ERROR "The service worker's list of the site's files is not the files its page loads.\n"
          "Loaded by the page or its manifest, not in the list: ${unlisted}\n"
          "In the list, loaded by neither: ${unloaded}")
endif()
list(JOIN loads "\",\n  \"" TELA_SITE_LOADS)
set(TELA_SITE_LOADS "[\n  \"${TELA_SITE_LOADS}\"\n]")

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
