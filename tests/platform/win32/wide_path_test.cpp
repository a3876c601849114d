// The host's ANSI path on the wide-character API, under wine: extended-length paths from the
// host's ANSI text, a name of the ANSI code page beyond ASCII, and a name the ANSI code page
// cannot carry (given with '?' marks, or as its short name).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "platform/win32/wide_path.h"
#include "profile/xml_profile.h"
#include "tests/platform/win32/profile_test_files.h"
#include "tests/support/profile_cases.h"
#include "tests/win32/win32_test_support.h"
#include "xml/xml_document.h"

namespace {

using win32_profile_test::kOld;
using win32_profile_test::kSection;
using win32_test::ReadFile;
using win32_test::ScratchDir;
using win32_test::WriteFile;
using LoadResult = xml::XmlDocument::LoadResult;
using Outcome = platform::ProfileSave::Outcome;

struct PathCase {
    const char* ansi;
    const wchar_t* wide;  // nullptr: no file can be named by it
};

TEST(WidePathTest, TheHostsAnsiPathBecomesAnExtendedLengthPath) {
    const PathCase cases[] = {
        {"C:\\dir\\p.xml", L"\\\\?\\C:\\dir\\p.xml"},
        {"C:/dir/./sub/../p.xml", L"\\\\?\\C:\\dir\\p.xml"},
        {"C:\\dir%20one\\p%41%2541.xml", L"\\\\?\\C:\\dir%20one\\p%41%2541.xml"},
        {"\\\\server\\share\\p.xml", L"\\\\?\\UNC\\server\\share\\p.xml"},
        {"\\\\?\\C:\\as\\given\\..\\p.xml", L"\\\\?\\C:\\as\\given\\..\\p.xml"},
        // What a conversion from wide text leaves where the code page lacks a character.
        {"C:\\dir\\Fr?se.xml", nullptr},
        {"C:\\d?r\\p.xml", nullptr},
        {"C:\\dir\\*.xml", nullptr},
        {"", nullptr},
    };
    for (const PathCase& c : cases) {
        std::wstring wide;
        const platform::win32::PathResult result = platform::win32::ExtendedPath(c.ansi, wide);
        if (c.wide == nullptr) {
            EXPECT_EQ(result, platform::win32::PathResult::kUnnamable) << c.ansi;
        } else {
            EXPECT_EQ(result, platform::win32::PathResult::kOk) << c.ansi;
            EXPECT_TRUE(wide == c.wide) << c.ansi;
        }
    }
    // A relative path is taken from the current folder.
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring wide;
    ASSERT_EQ(platform::win32::ExtendedPath("p.xml", wide), platform::win32::PathResult::kOk);
    EXPECT_TRUE(wide == L"\\\\?\\" + std::wstring(current) + L"\\p.xml");
}

// A character of the ANSI code page beyond ASCII reaches the file system as itself.
TEST(WidePathTest, NonAsciiNameInTheAnsiCodePageIsTheFilesOwn) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the check is written for the Western European code page";
    }
    ScratchDir dir;
    const std::string path = dir.File("Fr\xE4se.xml");
    { profile::XmlProfile(path, true).WriteInt(kSection, "A", 3); }
    const std::wstring wide =
        L"\\\\?\\" + std::wstring(dir.Path().begin(), dir.Path().end()) + L"\\Fr\u00E4se.xml";
    EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(profile::XmlProfile(path, true).ReadInt(kSection, "A", 0), 3);
}

// The host's name for a profile whose name has characters the ANSI code page lacks holds '?' in
// their place: no file of that name can be reached, so the store reads nothing, says why at the
// close, and creates nothing.
TEST(WidePathTest, NameTheAnsiCodePageCannotCarryFailsClearlyAndCreatesNothing) {
    ScratchDir dir;
    WriteFile(dir.File("Fr1se.xml"), kOld);
    for (const std::string& path : {dir.File("Fr?se.xml"), dir.File("F?lder") + "\\p.xml"}) {
        SCOPED_TRACE(path);
        profile::XmlProfile store(path, true);
        EXPECT_EQ(store.ReadInt(kSection, "A", 5), 5);
        store.WriteInt(kSection, "A", 1);
        const platform::ProfileSave closed = store.Close();
        EXPECT_EQ(closed.outcome, Outcome::kFailed);
        EXPECT_EQ(closed.reason, platform::files::Describe(platform::files::Failure(
                                     platform::files::FileStatus::kUnnamable)));
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Fr1se.xml"});
        EXPECT_EQ(ReadFile(dir.File("Fr1se.xml")), kOld);
    }
}

std::wstring WideOf(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

std::wstring FolderEntry(const std::wstring& folder, const std::wstring& name) {
    return L"\\\\?\\" + folder + L"\\" + name;
}

void WriteWide(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadWide(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// The entries of folder by their own (wide) names, sorted.
std::vector<std::wstring> WideEntries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &found);
    for (bool more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &found) != 0) {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    }
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A profile whose name the ANSI code page cannot carry ("Łódź.xml" on the Western European code
// page) reaches an ANSI host only by its short name. That file is the one read and replaced, and
// its save's files carry its own name, never what an ANSI conversion makes of it: the files of
// the profile of that name (here the old text of a killed replacement, waiting for its own
// profile's next open) are not touched, and nothing is left beside.
TEST(WidePathTest, ProfileTheAnsiCodePageCannotNameIsSavedUnderItsOwnName) {
    const std::wstring name = L"\u0141\u00F3d\u017A.xml";
    char fitted[64] = {};
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, fitted, sizeof fitted,
                        nullptr, &lossy);
    if (!lossy) {
        GTEST_SKIP() << "the ANSI code page carries the name";
    }
    // What a conversion through the ANSI code page gives: the best fit, or '?' marks.
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, fitted, sizeof fitted, nullptr, nullptr);
    const std::wstring other = WideOf(fitted);
    ASSERT_NE(other, name);

    ScratchDir dir;
    const std::wstring folder = WideOf(dir.Path());
    const std::wstring path = FolderEntry(folder, name);
    WriteWide(path, kOld);
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(path.c_str(), shortPath, MAX_PATH), 0u);
    char ansi[MAX_PATH * 2] = {};
    BOOL unmapped = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortPath + 4, -1, ansi, sizeof ansi, nullptr,
                        &unmapped);
    ASSERT_FALSE(unmapped) << "the short name is ANSI text";

    const std::string theirs = "<profile><Theirs>old</Theirs></profile>";
    const std::wstring theirBackup = other.find(L'?') == std::wstring::npos
                                         ? WideOf(profile_cases::Leftover(fitted, 0, true))
                                         : std::wstring();
    if (!theirBackup.empty()) {
        WriteWide(FolderEntry(folder, theirBackup), theirs);
    }
    {
        profile::XmlProfile store(ansi, true);
        EXPECT_EQ(store.Found(), LoadResult::kLoaded) << ansi;
        store.WriteInt(kSection, "A", 1);
        const platform::ProfileSave closed = store.Close();
        EXPECT_EQ(closed.outcome, Outcome::kWritten) << closed.reason;
    }
    EXPECT_EQ(ReadWide(path), "<profile><Old>1</Old><ZdlVrk420><A>1</A></ZdlVrk420></profile>");
    std::vector<std::wstring> expected = {name};
    if (!theirBackup.empty()) {
        EXPECT_EQ(ReadWide(FolderEntry(folder, theirBackup)), theirs);
        expected.push_back(theirBackup);
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_TRUE(WideEntries(folder) == expected) << "nothing else is written beside the profile";
}

}  // namespace
