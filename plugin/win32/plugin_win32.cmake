# The Windows DLL: the exports from the module-definition file, the start-up and COM
# self-registration code, and the resources (version information and the type library). The
# runtime is linked statically (see cmake/toolchain-mingw-i686.cmake), so the DLL needs only
# system DLLs.
enable_language(RC)

set(ZDL_WIN32_PLUGIN_DIR ${CMAKE_CURRENT_SOURCE_DIR}/win32)
set(ZDL_TYPELIB_FILE ${CMAKE_CURRENT_BINARY_DIR}/zdl_pendant.tlb)
set(ZDL_TYPELIB_HEADER ${CMAKE_CURRENT_BINARY_DIR}/zdl_pendant_tlb.h)

# The type library and the header that gives its identifier to the registration code, both from
# the one IDL file.
add_custom_command(
  OUTPUT ${ZDL_TYPELIB_FILE} ${ZDL_TYPELIB_HEADER}
  COMMAND ${ZDL_WIDL} -t -h -o ${ZDL_TYPELIB_FILE} -H ${ZDL_TYPELIB_HEADER}
          ${ZDL_WIN32_PLUGIN_DIR}/zdl_pendant.idl
  DEPENDS ${ZDL_WIN32_PLUGIN_DIR}/zdl_pendant.idl
  COMMENT "Compiling the type library zdl_pendant.tlb"
  VERBATIM)
add_custom_target(zdl_pendant_typelib DEPENDS ${ZDL_TYPELIB_FILE} ${ZDL_TYPELIB_HEADER})

configure_file(${ZDL_WIN32_PLUGIN_DIR}/zdl_pendant.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zdl_pendant.rc
               @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zdl_pendant.rc PROPERTIES
                            OBJECT_DEPENDS ${ZDL_TYPELIB_FILE})

# The module-definition file, made from the one list of exports by the C preprocessor.
set(ZDL_DEF_FILE ${CMAKE_CURRENT_BINARY_DIR}/zdl_pendant.def)
add_custom_command(
  OUTPUT ${ZDL_DEF_FILE}
  COMMAND ${CMAKE_C_COMPILER} -E -P -x c -I${PROJECT_SOURCE_DIR}
          ${ZDL_WIN32_PLUGIN_DIR}/zdl_pendant.def.in -o ${ZDL_DEF_FILE}
  DEPENDS ${ZDL_WIN32_PLUGIN_DIR}/zdl_pendant.def.in ${PROJECT_SOURCE_DIR}/plugin/export_list.h
  COMMENT "Making the module-definition file zdl_pendant.def"
  VERBATIM)

target_sources(zdl_pendant PRIVATE
  ${ZDL_DEF_FILE}
  ${ZDL_WIN32_PLUGIN_DIR}/dll_main.cpp
  ${ZDL_WIN32_PLUGIN_DIR}/com_registration.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/zdl_pendant.rc
  ${ZDL_WIN32_PLUGIN_DIR}/zdl_dialogs.rc
)
# The four dialog resources, expanded from the one template file: rebuilt when it changes.
set_source_files_properties(${ZDL_WIN32_PLUGIN_DIR}/zdl_dialogs.rc PROPERTIES OBJECT_DEPENDS
  "${PROJECT_SOURCE_DIR}/dialogs/dialog_templates.inc;${PROJECT_SOURCE_DIR}/dialogs/control_ids.h;${PROJECT_SOURCE_DIR}/pendant/connections.h;${PROJECT_SOURCE_DIR}/platform/dialog_kit/dialog_styles.h")
add_dependencies(zdl_pendant zdl_pendant_typelib)
target_include_directories(zdl_pendant PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_compile_definitions(zdl_pendant PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:WIN32_LEAN_AND_MEAN NOMINMAX>)
target_link_libraries(zdl_pendant PRIVATE ws2_32 oleaut32 user32)
# The host and the test programs find the DLL beside them.
set_target_properties(zdl_pendant PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# Only the module-definition file decides what is exported; every module of the static runtime
# stays inside the DLL.
target_link_options(zdl_pendant PRIVATE -Wl,--no-undefined -Wl,--exclude-all-symbols)
