# GoogleTest for the Windows tests: the system's GoogleTest sources (/usr/src/googletest, package
# googletest) compiled by the cross compiler as static libraries inside this build.
set(ZDL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources built for Windows")
if(NOT EXISTS ${ZDL_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${ZDL_GTEST_SOURCE_DIR}: install the package "
                      "googletest (scripts/install-deps.sh win32)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)
add_subdirectory(${ZDL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The compiler's win32 thread model has no std::mutex, on which GoogleTest builds its
# Notification; a Windows event takes its place in GoogleTest and in every test that uses it.
foreach(target gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PUBLIC
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/gtest_notification_win32.h>")
endforeach()

include(GoogleTest)
