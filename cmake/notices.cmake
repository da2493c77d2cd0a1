# Writes the notices of what the Windows program carries from others: the
# runtime libraries the toolchain links into it statically. Each notice is the
# copyright file of the package that installed the library on this machine,
# word for word.
#
#   cmake -DCOMPILER=<c++ compiler> -DLIBRARIES=<file,...> -DOUTPUT=<file> -P notices.cmake

cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")

set(notices [[
tela for Windows: notices of what tela.exe holds from others
=============================================================

tela itself is under the MIT licence (LICENSE.txt beside this file).

tela.exe is one program with its runtime linked in. From others it holds:

- the GCC runtime library (libgcc) and the GNU C++ library (libstdc++),
  parts of GCC, under the GNU General Public License version 3 with the GCC
  Runtime Library Exception;
- the start-up code and support library of mingw-w64's C runtime, and its
  POSIX threads library (winpthreads), under the licences given below.

Below are the copyright and licence files of the packages that installed
these libraries on the machine that built this tela.exe, as they stand.
]])

set(done "")
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(REAL_PATH "${path}" path)
  execute_process(COMMAND dpkg-query --search "${path}"
                  OUTPUT_VARIABLE owner RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" package "${owner}")
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT status EQUAL 0 OR NOT EXISTS "${copyright}")
    message(FATAL_ERROR "No copyright file found for ${library} (${path}): its notice cannot go with the program")
  endif()
  file(REAL_PATH "${copyright}" copyright)
  if(copyright IN_LIST done)
    continue()
  endif()
  list(APPEND done "${copyright}")
  file(READ "${copyright}" text)
  string(APPEND notices "\n\n==== ${package}: ${copyright}\n\n${text}")
endforeach()

file(WRITE "${OUTPUT}" "${notices}")
