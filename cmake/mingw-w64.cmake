# Cross-building tela for 64-bit Windows on Debian, with mingw-w64:
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Its tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TELA_MINGW x86_64-w64-mingw32)
# The posix flavour: its C++ runtime has std::thread and the rest.
set(CMAKE_C_COMPILER ${TELA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TELA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TELA_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TELA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
