# The page's script, put together from its parts in web/page/ (each a
# concern of the page a web developer finds by its name), in this order,
# inside one function of their own: the parts share its names.
set(TELA_PAGE_PARTS scheduler elements turns fitting painting box start)

function(tela_page_script source out)
  set(script "// The page's side of the game, put together from web/page/*.js.\n\"use strict\";\n\n(() => {\n")
  foreach(part IN LISTS TELA_PAGE_PARTS)
    file(READ ${source}/web/page/${part}.js text)
    string(APPEND script "${text}\n")
  endforeach()
  string(APPEND script "})();\n")
  file(WRITE ${out} "${script}")
endfunction()
