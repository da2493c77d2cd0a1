# Building tela for the browser, to WebAssembly, with Debian's emscripten:
#   cmake -S . -B build/web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
#   cmake --build build/web
# makes the whole site in build/web/site.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emscripten optimises the program's JavaScript with the acorn
# parser, which Debian keeps where Node does not look by itself.
set(TELA_EMSCRIPTEN_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${TELA_EMSCRIPTEN_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${TELA_EMSCRIPTEN_ENV})
