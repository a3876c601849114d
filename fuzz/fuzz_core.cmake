# The portable core built once more so that it reports every store into a host record
# (ZDL_HOST_WRITE_TRACE): the pendant fuzz target and its replay check each store as it happens.
# Included by fuzz/CMakeLists.txt and tests/reliability/CMakeLists.txt; defined once.
if(NOT TARGET zdl_core_traced)
  get_target_property(zdl_core_sources zdl_core SOURCES)
  add_library(zdl_core_traced STATIC ${zdl_core_sources})
  target_compile_definitions(zdl_core_traced PUBLIC ZDL_HOST_WRITE_TRACE)
  target_include_directories(zdl_core_traced PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zdl_core_traced PUBLIC zdl_platform PRIVATE zdl_warnings)
endif()

# The fuzz targets' sources, each with the core it is linked with.
set(ZDL_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)
set(ZDL_FUZZ_TARGETS pendant_stream profile_store)
set(ZDL_FUZZ_CORE_pendant_stream zdl_core_traced)
set(ZDL_FUZZ_CORE_profile_store zdl_core)

# The profile target compares XML trees with the XML library itself.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::PUGIXML)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
endif()
