# The Windows program as it is delivered, read from its headers and
# resources: 64-bit, a program of the desktop (no console), importing only
# DLLs that every Windows 10 and 11 has (the C++ runtime and the threads
# library are linked in), with its manifest and its version.
# cmake -DPROGRAM=tela.exe -DOBJDUMP=... -DVERSION=x.y.z -P program_test.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()

if(NOT headers MATCHES "file format pei-x86-64")
  message(FATAL_ERROR "not a 64-bit Windows program")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+00000002")
  message(FATAL_ERROR "not a program of the desktop: it would open a console")
endif()

set(every_windows_has KERNEL32.dll USER32.dll GDI32.dll WINMM.dll msvcrt.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  if(NOT dll IN_LIST every_windows_has)
    message(FATAL_ERROR "imports ${dll}, which Windows does not bring")
  endif()
endforeach()

file(STRINGS ${PROGRAM} manifest REGEX "dpiAwareness|requestedExecutionLevel|Common-Controls")
foreach(wanted "PerMonitorV2" "level=\"asInvoker\"" "Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"")
  if(NOT manifest MATCHES "${wanted}")
    message(FATAL_ERROR "its manifest does not ask for ${wanted}")
  endif()
endforeach()

file(STRINGS ${PROGRAM} version_strings ENCODING UTF-16LE REGEX "^${VERSION}$")
if(NOT version_strings)
  message(FATAL_ERROR "no version ${VERSION} in its version information")
endif()
message(STATUS "${PROGRAM}: 64-bit desktop program, imports ${imports}, version ${VERSION}")
