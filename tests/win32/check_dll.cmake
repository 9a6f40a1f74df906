# Run as `cmake -DOBJDUMP=... -DDLL=... -DOBJECTS=a|b|... -P check_dll.cmake`.
# Fails when qnvfw.dll exports anything but its eleven names, when its
# header or imports would keep it from loading on Windows XP SP3 or from
# running safely on later versions, when it relies on its TLS directory, or
# when one of its objects carries load-time initialisers.
cmake_minimum_required(VERSION 3.25)

set(expected_exports
  "?DeviceClose@@YA?AW4DeviceErrorCode@@K@Z"
  "?DeviceConnect@@YA?AW4DeviceErrorCode@@PAUHINSTANCE__@@GPAK@Z"
  "?DeviceDisconnect@@YAXK@Z"
  "?DeviceGet@@YA?AW4DeviceErrorCode@@KW4DeviceProperty@@PAK@Z"
  "?DeviceOpen@@YA?AW4DeviceErrorCode@@KPAUCaptureMode@@@Z"
  "?DeviceQuerySettingSupport@@YAHW4DeviceProperty@@@Z"
  "?DeviceQuerySupport@@YAHGPAUCaptureMode@@@Z"
  "?DeviceRead@@YA?AW4DeviceErrorCode@@KPAPAUCaptureBuffer@@@Z"
  "?DeviceSet@@YA?AW4DeviceErrorCode@@KW4DeviceProperty@@K@Z"
  "?DeviceTest@@YA?AW4DeviceErrorCode@@KPAH@Z"
  "GetQNVideoDeviceAPI")

# Every function the DLL may import, by DLL. Each is exported by Windows XP
# SP3 (the minimum version its documentation gives is XP or earlier); an
# import of anything else, from a newer Windows or from a runtime DLL such as
# libgcc, libstdc++ or libwinpthread, fails the check. Add a function here
# only after checking its minimum version.
set(xp_imports_avicap32.dll capCreateCaptureWindowA)
set(xp_imports_gdi32.dll GetStockObject)
set(xp_imports_kernel32.dll
  CloseHandle DeleteCriticalSection EnterCriticalSection FreeLibrary GetCurrentThreadId GetLastError
  GetModuleHandleA GetModuleHandleExA GetProcAddress GetTickCount InitializeCriticalSection LeaveCriticalSection LoadLibraryA
  OpenThread RaiseException RtlUnwind Sleep SwitchToThread TlsGetValue VirtualProtect VirtualQuery
  WaitForSingleObject)
# The system's C runtime, as XP's msvcrt.dll (7.0) exports it. libjpeg-turbo
# brings _setjmp3 and longjmp (the MJPG decoder's error exit), memset, and
# fread (its stdio source, linked beside the memory one it uses).
set(xp_imports_msvcrt.dll
  _amsg_exit _initterm _iob _lock _setjmp3 _unlock abort calloc fread free fwrite longjmp malloc memcpy memset
  realloc strlen strncmp vfprintf)
set(xp_imports_user32.dll
  AdjustWindowRectEx CreateWindowExA DefWindowProcA DestroyWindow DispatchMessageA GetParent GetWindowLongA IsWindow
  LoadCursorA LoadIconA MsgWaitForMultipleObjectsEx PeekMessageA PostMessageA PostQuitMessage PostThreadMessageA
  RegisterClassA
  SendMessageA SetRect SetWindowLongA SetWindowPos TranslateMessage UnregisterClassA)

function(dump what file out)
  execute_process(COMMAND ${OBJDUMP} ${what} ${file} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} ${what} ${file} failed")
  endif()
  # One list element per line; names hold no semicolons.
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

dump(-p ${DLL} lines)
set(exports)
set(imports)
set(unknown_imports)
set(in_names FALSE)
set(dll "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
  if(line MATCHES "^\tDLL Name: (.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND imports "${dll}")
  elseif(dll AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+  (.+)$")
    if(NOT CMAKE_MATCH_1 IN_LIST xp_imports_${dll})
      list(APPEND unknown_imports "${dll}!${CMAKE_MATCH_1}")
    endif()
  elseif(dll AND NOT line MATCHES "^\tvma:")
    set(dll "")
  endif()
  if(line MATCHES "^(Major|Minor)(OSystem|Subsystem)Version\t+([0-9]+)$")
    set(${CMAKE_MATCH_1}${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
  elseif(line MATCHES "^DllCharacteristics\t+([0-9a-f]+)$")
    math(EXPR dll_characteristics "0x${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Entry a ([0-9a-f]+) ([0-9a-f]+) Load Configuration Directory")
    set(load_config "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  endif()
endforeach()

list(SORT exports)
if(NOT exports STREQUAL expected_exports)
  set(missing ${expected_exports})
  list(REMOVE_ITEM missing ${exports})
  set(unexpected ${exports})
  list(REMOVE_ITEM unexpected ${expected_exports})
  message(FATAL_ERROR "exports differ\n  missing: ${missing}\n  unexpected: ${unexpected}")
endif()

if(NOT imports)
  message(FATAL_ERROR "no import table found")
endif()
foreach(dll IN LISTS imports)
  if(dll MATCHES "^lib(gcc|stdc\\+\\+|winpthread)")
    message(FATAL_ERROR "imports from a compiler runtime DLL, which hosts do not ship: ${dll}")
  endif()
endforeach()
if(unknown_imports)
  message(FATAL_ERROR "imports that are not on the list of what Windows XP SP3 exports: ${unknown_imports}")
endif()

# Windows refuses to load an image whose header asks for a newer version.
foreach(field MajorOSystem MinorOSystem MajorSubsystem MinorSubsystem)
  if(NOT DEFINED ${field})
    message(FATAL_ERROR "no ${field}Version in the header")
  endif()
endforeach()
if(NOT "${MajorOSystem}.${MinorOSystem}" STREQUAL "5.1" OR NOT "${MajorSubsystem}.${MinorSubsystem}" STREQUAL "5.1")
  message(FATAL_ERROR "OS version ${MajorOSystem}.${MinorOSystem} and subsystem version "
                      "${MajorSubsystem}.${MinorSubsystem}, not 5.1: the DLL is meant for Windows XP SP3 and later")
endif()

# The fault guard registers its own SEH handler on the thread's chain.
# Windows dispatches to it only because the image has no SafeSEH table (no
# load-configuration directory, so no list of valid handlers to miss it)
# and does not claim NO_SEH (which would make every handler in the image
# invalid). Wine checks neither, so the tests would not notice.
if(NOT DEFINED load_config OR NOT DEFINED dll_characteristics)
  message(FATAL_ERROR "no load-configuration entry or DllCharacteristics in the header")
endif()
if(NOT load_config MATCHES "^0+$")
  message(FATAL_ERROR "the DLL has a load-configuration directory (SafeSEH table): the fault guard's handler "
                      "would not be registered in it")
endif()
foreach(flag DYNAMIC_BASE=0x40 NX_COMPAT=0x100 NO_SEH=0x400)
  string(REPLACE "=" ";" flag "${flag}")
  list(GET flag 0 name)
  list(GET flag 1 bit)
  math(EXPR set "${dll_characteristics} & ${bit}")
  if(name STREQUAL "NO_SEH" AND set)
    message(FATAL_ERROR "NO_SEH is set: Windows would refuse the fault guard's handler")
  elseif(NOT name STREQUAL "NO_SEH" AND NOT set)
    message(FATAL_ERROR "${name} is clear")
  endif()
endforeach()

# Before Vista, a DLL loaded with LoadLibrary gets no static TLS block and
# none of its TLS callbacks run. The runtime gives the DLL a TLS directory,
# so nothing may depend on it: no thread-local variables (static TLS data
# beyond the runtime's two 4-byte markers, or emulated TLS, whose per-thread
# blocks are freed by a TLS callback), and no TLS callbacks or per-thread
# initialisers of our own (checked in the objects below).
dump(-h ${DLL} sections)
foreach(line IN LISTS sections)
  if(line MATCHES "^ +[0-9]+ \\.tls +([0-9a-f]+) ")
    math(EXPR tls_bytes "0x${CMAKE_MATCH_1}")
    if(tls_bytes GREATER 8)
      message(FATAL_ERROR "the DLL holds ${tls_bytes} bytes of static TLS data")
    endif()
  endif()
endforeach()
dump(-t ${DLL} symbols)
foreach(line IN LISTS symbols)
  if(line MATCHES "_emutls_")
    message(FATAL_ERROR "the DLL uses emulated thread-local storage: ${line}")
  endif()
endforeach()

string(REPLACE "|" ";" objects "${OBJECTS}")
if(NOT objects)
  message(FATAL_ERROR "no objects given")
endif()
foreach(object IN LISTS objects)
  dump(-h ${object} sections)
  if(sections MATCHES "\\.ctors|\\.init_array|\\.CRT\\$XC")
    message(FATAL_ERROR "load-time initialiser in ${object}")
  endif()
  if(sections MATCHES "\\.tls|\\.CRT\\$X[DL]")
    message(FATAL_ERROR "thread-local data, per-thread initialiser or TLS callback in ${object}")
  endif()
endforeach()
message(STATUS "${DLL}: 11 exports, imports ${imports} (all on the Windows XP SP3 list), "
               "header fields checked, no TLS use, no initialisers")
