# The dialog tests on the real controls, included by tests/win32/CMakeLists.txt. They need a
# display (scripts/wine-env.sh starts a virtual one) and skip without it. They run one at a time,
# as each shows its dialogs on the one shared wine desktop, carry the label "gui" (ctest -L gui)
# and leave their screenshots in ZDL_SCREENSHOT_DIR when it is set.
enable_language(RC)

function(zdl_dialog_gui_test name)
  add_executable(${name} ${ARGN} dialog_gui_user.cpp)
  target_link_libraries(${name} PRIVATE zdl_win32_test_support zdl_warnings gdi32)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZDL_WIN32_TEST_DIR})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${ZDL_WIN32_TEST_DIR} DISCOVERY_TIMEOUT 120
                       DISCOVERY_MODE PRE_TEST PROPERTIES RESOURCE_LOCK zdl_wine_desktop LABELS gui)
endfunction()

# The dialog kit's Windows backend on its own: the dialog classes of the portable core in a test
# program that carries the dialog resources itself.
zdl_dialog_gui_test(zdl_win32_dialog_kit_tests ${ZDL_TESTS_DIR}/platform/dialog_kit/win32/dialog_test.cpp
                    ${PROJECT_SOURCE_DIR}/plugin/win32/zdl_dialogs.rc)
target_link_libraries(zdl_win32_dialog_kit_tests PRIVATE zdl_core)

# The dialogs of zdl_pendant.dll, opened through its Config export in the test host, against the
# layouts, catalogue and factory layouts written out in tests/support.
zdl_dialog_gui_test(zdl_win32_dialogs_gui_tests ${ZDL_TESTS_DIR}/dialogs/win32/dialogs_gui_test.cpp
                    win32_host.cpp)
add_dependencies(zdl_win32_dialogs_gui_tests zdl_pendant)
# The version a diagnostics file names.
target_compile_definitions(zdl_win32_dialogs_gui_tests PRIVATE ZDL_VERSION="${PROJECT_VERSION}")

set_source_files_properties(${PROJECT_SOURCE_DIR}/plugin/win32/zdl_dialogs.rc PROPERTIES
  OBJECT_DEPENDS
  "${PROJECT_SOURCE_DIR}/dialogs/dialog_templates.inc;${PROJECT_SOURCE_DIR}/dialogs/control_ids.h;${PROJECT_SOURCE_DIR}/pendant/connections.h;${PROJECT_SOURCE_DIR}/platform/dialog_kit/dialog_styles.h")
