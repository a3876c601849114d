// The command catalogue as it must be: every function a pendant button can be given, in code
// order with its exact name, from the reviewed list tests/lists/catalogue.inc. The native tests
// hold the catalogue of the core to it, the Windows tests the list of the DLL's running picker.
#pragma once

#include <cstdint>
#include <string_view>

namespace testsupport {

struct CatalogueEntry {
    std::int32_t code;
    std::string_view name;
};

inline constexpr CatalogueEntry kExpectedCatalogue[] = {
#define ZDL_FUNCTION(code, name) {code, name},
#include "tests/lists/catalogue.inc"
#undef ZDL_FUNCTION
};

}  // namespace testsupport
