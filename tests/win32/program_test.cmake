# The Windows program as it is delivered, read from its headers and
# resources: 64-bit, a program of the desktop (no console), importing only
# DLLs that every Windows 10 and 11 has (the C++ runtime and the threads
# library are linked in) and, from the system's own, only functions that
# Windows 10 version 1607 has, with its manifest and its version.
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

set(every_windows_has KERNEL32.dll USER32.dll GDI32.dll WINMM.dll IMM32.dll msvcrt.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  if(NOT dll IN_LIST every_windows_has)
    message(FATAL_ERROR "imports ${dll}, which Windows does not bring")
  endif()
endforeach()

# Every function the program takes from the system's DLLs, each checked
# against its documentation: Windows 10 version 1607 (the oldest tela runs
# on) has it. The newest are GetDpiForWindow and AdjustWindowRectExForDpi,
# from 1607 itself. A function that is not listed here fails the check until
# its first version has been looked up and it is added. (msvcrt's are the
# C runtime's, which every Windows has had for decades.)
set(functions_of_1607
  __C_specific_handler AddVectoredExceptionHandler AdjustWindowRectExForDpi BeginPaint CancelWaitableTimer
  CloseHandle CombineRgn CreateCompatibleDC CreateDIBSection CreateEventA CreateEventW CreateFontIndirectW
  CreateMutexW CreateRectRgn CreateSemaphoreA CreateSolidBrush CreateWaitableTimerExW CreateWindowExW
  DefWindowProcW DeleteCriticalSection DeleteDC DeleteObject DestroyWindow DispatchMessageW DuplicateHandle
  EndPaint EnterCriticalSection EnumFontFamiliesExW EqualRect ExtCreateRegion ExtTextOutW FileTimeToSystemTime FillRect
  FillRgn
  FormatMessageA FormatMessageW GdiFlush GetActiveWindow GetClientRect GetCurrentObject GetCurrentProcess
  GetCurrentProcessId GetCurrentThread GetCurrentThreadId GetDC GetDpiForWindow GetFocus GetHandleInformation
  GetLastError GetModuleFileNameW GetModuleHandleA GetModuleHandleW GetObjectType GetProcAddress
  GetProcessAffinityMask GetProcessTimes GetRegionData GetStartupInfoA GetSysColor GetSysColorBrush
  GetSystemMetrics GetSystemTimeAdjustment GetSystemTimeAsFileTime GetTextExtentPoint32W GetTextMetricsW
  GetThreadContext GetThreadPriority GetThreadTimes GetTickCount64 GetUpdateRgn GetWindow GetWindowDC
  GetWindowLongPtrW GetWindowRect GetWindowTextLengthW GetWindowTextW ImmAssociateContextEx InflateRect
  InitializeCriticalSection InvalidateRect InvalidateRgn IsChild IsDBCSLeadByteEx IsDebuggerPresent IsWindow
  IsWindowEnabled IsWindowVisible LeaveCriticalSection LoadCursorW LoadImageW LoadLibraryW LocalFree
  MessageBoxW MsgWaitForMultipleObjectsEx MulDiv MultiByteToWideChar OffsetRect OpenProcess
  OutputDebugStringA PeekMessageW PostMessageW PostQuitMessage QueryPerformanceCounter
  QueryPerformanceFrequency RaiseException RedrawWindow RegisterClassExW ReleaseDC ReleaseSemaphore
  RemovePropW RemoveVectoredExceptionHandler ResetEvent ResumeThread RtlCaptureContext RtlLookupFunctionEntry
  RtlUnwindEx RtlVirtualUnwind SelectObject SetBkMode SetDIBitsToDevice SetEvent SetFocus SetLastError
  SetProcessAffinityMask SetPropW SetSystemTime SetTextColor SetThreadContext SetThreadPriority
  SetUnhandledExceptionFilter SetWaitableTimer SetWindowLongPtrW SetWindowPos SetWindowTextW ShowWindow Sleep
  SuspendThread TextOutW timeBeginPeriod timeEndPeriod TlsAlloc TlsGetValue TlsSetValue TranslateMessage
  TryEnterCriticalSection UnionRect VirtualProtect VirtualQuery WaitForMultipleObjects WaitForSingleObject
  WideCharToMultiByte
)
string(REPLACE "\n" ";" lines "${headers}")
set(dll "")
set(checked 0)
foreach(line IN LISTS lines)
  if(line MATCHES "DLL Name: ([^ ]+)")
    set(dll "${CMAKE_MATCH_1}")
  elseif(dll AND NOT dll STREQUAL "msvcrt.dll" AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+  ([A-Za-z_0-9]+)$")
    math(EXPR checked "${checked} + 1")
    if(NOT CMAKE_MATCH_1 IN_LIST functions_of_1607)
      message(FATAL_ERROR "imports ${CMAKE_MATCH_1} from ${dll}: look up the first Windows that has it, "
                          "and list it here if 1607 does")
    endif()
  elseif(line STREQUAL "")
    set(dll "")
  endif()
endforeach()
if(checked LESS 100)
  message(FATAL_ERROR "found only ${checked} of the functions it imports in the headers")
endif()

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
