// The profile store on the Windows build, under wine: a key's text read as the native build reads
// it, and a store that changes nothing, which leaves the file itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "profile/xml_profile.h"
#include "tests/platform/win32/profile_test_files.h"
#include "tests/support/key_text_cases.h"
#include "tests/win32/win32_test_support.h"

namespace {

using win32_profile_test::kSection;
using win32_test::ScratchDir;
using win32_test::WriteFile;
using Outcome = platform::ProfileSave::Outcome;

// Each key text reads as the same number as natively: the profile store's parse of a key, on this
// build's compiler and runtime.
TEST(KeyTextTest, ReadsAsTheNativeBuildReadsIt) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    for (const key_text_cases::TextCase& c : key_text_cases::kCases) {
        WriteFile(path,
                  std::string("<profile><ZdlVrk420><K>") + c.text + "</K></ZdlVrk420></profile>");
        profile::XmlProfile store(path, true);
        EXPECT_EQ(store.ReadInt(kSection, "K", 99), c.expected) << c.text;
        EXPECT_EQ(store.ReadNumber(kSection, "K"),
                  c.number ? std::optional<std::int32_t>(c.expected) : std::nullopt)
            << c.text;
    }
}

// A store that changed nothing does not touch the file: the same file (index) with the same
// last-write time, so that its access rights, attributes and streams stay as they are.
TEST(ProfileFileTest, StoreThatChangesNothingLeavesTheFileItself) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile>\r\n<ZdlVrk420><A>4</A></ZdlVrk420>\r\n</profile>\r\n");
    const auto identity = [&] {
        HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        GetFileInformationByHandle(file, &info);
        CloseHandle(file);
        return std::vector<DWORD>{info.nFileIndexHigh, info.nFileIndexLow,
                                  info.ftLastWriteTime.dwHighDateTime,
                                  info.ftLastWriteTime.dwLowDateTime};
    };
    const std::vector<DWORD> before = identity();
    {
        profile::XmlProfile store(path, true);
        EXPECT_EQ(store.ReadInt(kSection, "A", 0), 4);
        store.WriteInt(kSection, "A", 4);
        EXPECT_EQ(store.Close().outcome, Outcome::kUnchanged);
    }
    EXPECT_EQ(identity(), before);
}

}  // namespace
