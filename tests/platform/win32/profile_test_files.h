// What the Windows suite's tests of the host's profile share: the plug-in's section and an old
// profile the tests write before a store or a save.
#pragma once

namespace win32_profile_test {

inline constexpr const char* kSection = "ZdlVrk420";
inline constexpr const char* kOld = "<profile><Old>1</Old></profile>";

}  // namespace win32_profile_test
