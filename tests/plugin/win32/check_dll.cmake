# Checks zdl_pendant.dll's tables with objdump -p: the export table holds exactly the 23 names,
# undecorated; every imported DLL is one that every Windows has; the version and type library
# resources are there.
#   cmake -DDLL=<zdl_pendant.dll> -DOBJDUMP=<i686-w64-mingw32-objdump> -P check_dll.cmake
cmake_minimum_required(VERSION 3.25)
set(expected_exports
  Config DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer DoDwell Home
  InitControl JogOff JogOn PostInitControl Probe Purge Reset SetCode SetDoButton SetGetDRO
  SetGetLED SetProName SetSetDRO SetSetLED StopPlug Update)
# System DLLs of every Windows: the C runtime (msvcrt) is the system's own.
set(allowed_imports advapi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll user32.dll
                    ws2_32.dll wsock32.dll gdi32.dll comctl32.dll comdlg32.dll shell32.dll
                    version.dll)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump -p ${DLL} failed")
endif()
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

set(failures "")
set(exports "")
set(imports "")
set(in_names FALSE)
set(resources "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
  if(line MATCHES "DLL Name: (.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND imports "${dll}")
  endif()
  if(line MATCHES "Entry: name: .*: TYPELIB")
    list(APPEND resources TYPELIB)
  endif()
  # Resource type 16 (RT_VERSION) at the top level of the resource directory.
  if(line MATCHES "^0[0-9a-f][0-9a-f]   Entry: ID: 0x000010")
    list(APPEND resources VERSION)
  endif()
endforeach()

list(SORT exports)
list(SORT expected_exports)
if(NOT exports STREQUAL expected_exports)
  list(APPEND failures "exports are [${exports}], expected [${expected_exports}]")
endif()
if(NOT imports)
  list(APPEND failures "no import table found")
endif()
foreach(dll IN LISTS imports)
  if(NOT dll IN_LIST allowed_imports)
    list(APPEND failures "imports ${dll}, which not every Windows has")
  endif()
endforeach()
foreach(resource TYPELIB VERSION)
  if(NOT resource IN_LIST resources)
    list(APPEND failures "no ${resource} resource")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "zdl_pendant.dll:\n  ${failures}")
endif()
list(LENGTH exports count)
message(STATUS "zdl_pendant.dll: ${count} exports; imports ${imports}; resources ${resources}")
