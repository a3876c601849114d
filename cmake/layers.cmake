# The product's layers, one static library a folder, each linking only the layers below it:
#
#   zdl_platform  <  zdl_layer_host  <  zdl_layer_pendant  <  zdl_layer_profile, zdl_layer_dialogs
#                 <  zdl_layer_plugin
#   zdl_platform  <  zdl_layer_xml  <  zdl_layer_profile
#
# (zdl_platform, the platform's services and its dialog kit over one backend, is built by
# platform/: a shared library on the simulated platform, whose state a host and the plug-in share.)
#
# so that the linker holds the code to the layer order: each layer's objects are linked once more
# on their own, with the layers below and nothing else, into a shared library that may leave no
# symbol undefined (its link check). A layer that calls into a layer above it, or into its
# neighbour, fails the build there.

# The link checks need every symbol of the layers resolved in a shared library; the fuzz build's
# instrumentation resolves its own only in the executables.
if(ZDL_BUILD_FUZZ)
  set(ZDL_LAYER_LINK_CHECK OFF)
else()
  set(ZDL_LAYER_LINK_CHECK ON)
endif()

# zdl_layer(<target> SOURCES <files> BELOW <targets> [TRACED] [EXCLUDE_FROM_ALL])
#   TRACED also builds <target>_traced from the same sources with ZDL_HOST_WRITE_TRACE, on demand.
#   EXCLUDE_FROM_ALL builds the layer and its link check only when asked for.
function(zdl_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TRACED;EXCLUDE_FROM_ALL" "" "SOURCES;BELOW")
  set(exclude "")
  if(arg_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  set(variants ${name})
  if(arg_TRACED)
    list(APPEND variants ${name}_traced)
  endif()
  foreach(target IN LISTS variants)
    if(target STREQUAL name)
      add_library(${target} STATIC ${exclude} ${arg_SOURCES})
    else()
      add_library(${target} STATIC EXCLUDE_FROM_ALL ${arg_SOURCES})
      target_compile_definitions(${target} PUBLIC ZDL_HOST_WRITE_TRACE)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${arg_BELOW} PRIVATE zdl_warnings)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
    # No symbol of unique binding, which would keep the native library loaded after dlclose.
    if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endif()
  endforeach()

  if(ZDL_LAYER_LINK_CHECK)
    add_library(${name}_link_check SHARED ${exclude} $<TARGET_OBJECTS:${name}>)
    target_link_libraries(${name}_link_check PRIVATE ${arg_BELOW})
    if(NOT WIN32)
      target_link_options(${name}_link_check PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()
