# Run as `cmake -DOBJDUMP=... -DDLL=... -DOBJECTS=a|b|... -P check_dll.cmake`.
# Fails when qnvfw.dll exports anything but its eleven names, imports from
# anything but Windows system DLLs, or when one of its objects carries
# load-time initialisers.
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
set(system_dlls avicap32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# One list element per line; names hold no semicolons.
string(REPLACE "\n" ";" lines "${dump}")
set(exports)
set(imports)
set(in_names FALSE)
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
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "imports from a non-system DLL: ${dll}")
  endif()
endforeach()

string(REPLACE "|" ";" objects "${OBJECTS}")
if(NOT objects)
  message(FATAL_ERROR "no objects given")
endif()
foreach(object IN LISTS objects)
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -h ${object} failed")
  endif()
  if(sections MATCHES "\\.ctors|\\.init_array|\\.CRT\\$XC")
    message(FATAL_ERROR "load-time initialiser in ${object}")
  endif()
endforeach()
message(STATUS "${DLL}: 11 exports, imports ${imports}, no initialisers")
