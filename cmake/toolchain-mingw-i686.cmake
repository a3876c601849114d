# Cross build of the 32-bit Windows plug-in on Debian with mingw-w64 (i686, win32 threads).
#
# The runtime is linked statically into every module, so the DLL and the test programs need only
# the DLLs that every Windows installation has. Test programs run under wine through the emulator
# wrapper, which uses the wine prefix that scripts/wine-env.sh sets up.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ZDL_MINGW_TRIPLE i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ZDL_MINGW_TRIPLE}-gcc-win32 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZDL_MINGW_TRIPLE}-g++-win32 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZDL_MINGW_TRIPLE}-windres REQUIRED)
find_program(ZDL_WIDL NAMES ${ZDL_MINGW_TRIPLE}-widl REQUIRED)
find_program(ZDL_OBJDUMP NAMES ${ZDL_MINGW_TRIPLE}-objdump REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ZDL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static C and C++ runtime: an executable or DLL that needs libgcc_s or libstdc++ DLLs would not
# load on a machine without them (under wine it exits silently).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The plug-in calls nothing that Windows XP lacks; declaring that keeps newer calls out.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0501 -DWINVER=0x0501")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0501 -DWINVER=0x0501")

# The same sources give the same bytes, whatever folder they are built in and whenever: no time
# stamp in the PE header, no build folder in the debug information or in __FILE__, archives
# without dates, owners or modes.
get_filename_component(ZDL_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
foreach(lang C CXX)
  # The build folder's map comes last, so that it wins where the build folder lies inside the
  # sources.
  string(APPEND CMAKE_${lang}_FLAGS_INIT
         " -ffile-prefix-map=${ZDL_SOURCE_ROOT}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/")
endforeach()
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " -Wl,--no-insert-timestamp")
endforeach()
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()

# ctest (and gtest discovery) start the test programs through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
