# The fuzz targets' sources, each with the core it is linked with: the pendant target checks each
# store into a host record as it happens, on the core that reports them (zdl_core_traced).
# Included by fuzz/CMakeLists.txt and tests/reliability/CMakeLists.txt.
set(ZDL_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)
set(ZDL_FUZZ_TARGETS pendant_stream profile_store)
set(ZDL_FUZZ_CORE_pendant_stream zdl_core_traced)
set(ZDL_FUZZ_CORE_profile_store zdl_core)

# The profile target compares XML trees with the XML library itself.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::PUGIXML)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
endif()
