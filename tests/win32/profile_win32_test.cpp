// The host's profile on the Windows build, under wine: the document checks and the tables of host
// profiles and locations shared with the native tests, with the same outcome for each; and the
// file layer on the wide-character API: extended-length paths from the host's ANSI text, a name
// the ANSI code page cannot carry, the read-only attribute, a profile another program holds open
// without sharing, its folder removed, another writer right before the replacement, what a killed
// save leaves behind, and a store that changes nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/win32/wide_path.h"
#include "platform/xml_document.h"
#include "profile/xml_profile.h"
#include "tests/support/key_text_cases.h"
#include "tests/support/profile_cases.h"
#include "tests/support/xml_document_cases.h"
#include "tests/win32/win32_test_support.h"

namespace {

using platform::XmlDocument;
using win32_test::ReadFile;
using win32_test::ScratchDir;
using win32_test::WriteFile;
using LoadResult = XmlDocument::LoadResult;
using Outcome = platform::ProfileSave::Outcome;

constexpr const char* kSection = "ZdlVrk420";
constexpr const char* kOld = "<profile><Old>1</Old></profile>";

// --- The checks and tables shared with the native tests -------------------------------------

class DocumentCheck : public testing::TestWithParam<std::size_t> {};

TEST_P(DocumentCheck, Holds) {
    ScratchDir dir;
    xml_document_cases::Checks()[GetParam()].second(dir.Path());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, DocumentCheck,
                         testing::Range<std::size_t>(0, xml_document_cases::Checks().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return std::string(xml_document_cases::Checks()[param.param].first);
                         });

class ProfileCase : public testing::TestWithParam<std::size_t> {};

TEST_P(ProfileCase, NamingKeepsTheFileAndOkStoresOrReports) {
    ScratchDir dir;
    profile_cases::RunProfileCase(profile_cases::Cases()[GetParam()], dir.File("profile.xml"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"profile.xml"})
        << "nothing is left beside the profile";
}

INSTANTIATE_TEST_SUITE_P(HostProfiles, ProfileCase,
                         testing::Range<std::size_t>(0, profile_cases::Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return profile_cases::TestName(param.param);
                         });

class LocationCase : public testing::TestWithParam<std::size_t> {};

TEST_P(LocationCase, TheProfileItNamesIsTheOneReadAndWritten) {
    ScratchDir dir;
    profile_cases::RunLocationCase(profile_cases::LocationCases()[GetParam()], dir.Path());
}

INSTANTIATE_TEST_SUITE_P(Locations, LocationCase,
                         testing::Range<std::size_t>(0, profile_cases::LocationCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return profile_cases::TestNameOf(
                                 profile_cases::LocationCases()[param.param].name);
                         });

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

// --- Paths -----------------------------------------------------------------------------------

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
        EXPECT_EQ(closed.reason, platform::win32::kUnnamableReason);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Fr1se.xml"});
        EXPECT_EQ(ReadFile(dir.File("Fr1se.xml")), kOld);
    }
}

// --- Saving ----------------------------------------------------------------------------------

using xml_document_cases::NewContent;

std::unique_ptr<XmlDocument> Loaded(const std::string& path, LoadResult expected) {
    std::unique_ptr<XmlDocument> doc = platform::CreateXmlDocument();
    EXPECT_EQ(doc->Load(path), expected) << path;
    return doc;
}

TEST(ProfileFileTest, SaveReplacesTheProfileKeepsItsAttributesAndLeavesNothingBeside) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
    ASSERT_TRUE(doc->Save(path));
    // A second save from the same document replaces its own file again.
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Old>2</Old></profile>");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the profile keeps its attributes";
}

TEST(ProfileFileTest, FailedSaveLeavesTheOldFileWhole) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    CreateDirectoryA(dir.File("folder").c_str(), nullptr);
    struct FailCase {
        std::string location;
        const char* reason;
    };
    const FailCase cases[] = {
        {dir.File("folder"), "the profile's location is a folder, not a file"},
        {dir.File("missing\\p.xml"), "the profile's folder does not exist"},
        {"", "no profile location is known"},
    };
    for (const FailCase& c : cases) {
        const XmlDocument::SaveResult saved = NewContent()->Save(c.location);
        EXPECT_FALSE(saved) << c.location;
        EXPECT_EQ(saved.reason, c.reason) << c.location;
    }
    EXPECT_NE(GetFileAttributesA(dir.File("folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(dir.Entries().size(), 2u) << "no temporary file is left";
    EXPECT_EQ(ReadFile(path), kOld);
}

// The read-only attribute is the user's word: the profile is neither replaced nor made writable.
TEST(ProfileFileTest, ReadOnlyProfileIsLeftAndTheReasonTold) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    profile::XmlProfile store(path, true);
    store.WriteInt(kSection, "A", 1);
    const platform::ProfileSave closed = store.Close();
    EXPECT_EQ(closed.outcome, Outcome::kFailed);
    EXPECT_EQ(closed.reason, "the profile is read-only");
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
}

// Another program that holds the profile open and shares nothing with anyone: while the plug-in
// opens it, its settings cannot be read, and nothing is written over it; when it is taken only
// after the plug-in read it, the replacement fails and the profile stays whole. Either way the
// operator is told why, and once the other program lets go the next save goes through.
TEST(ProfileFileTest, ProfileHeldOpenWithoutSharingIsLeftWholeAndTheReasonTold) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string held = "<profile><ZdlVrk420><A>4</A></ZdlVrk420></profile>";
    WriteFile(path, held);
    const auto hold = [&] {
        return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    for (const bool fromTheStart : {true, false}) {
        SCOPED_TRACE(fromTheStart ? "held before the open" : "held after the open");
        HANDLE other = fromTheStart ? hold() : INVALID_HANDLE_VALUE;
        std::unique_ptr<profile::XmlProfile> store =
            std::make_unique<profile::XmlProfile>(path, true);
        EXPECT_EQ(store->ReadInt(kSection, "A", 9), fromTheStart ? 9 : 4);
        if (!fromTheStart) {
            other = hold();
        }
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        store->WriteInt(kSection, "A", 1);
        const platform::ProfileSave closed = store->Close();
        EXPECT_EQ(closed.outcome, Outcome::kFailed);
        EXPECT_EQ(closed.reason, "another program holds the profile open");
        CloseHandle(other);
        EXPECT_EQ(ReadFile(path), held);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
    }
    { profile::XmlProfile(path, true).WriteInt(kSection, "A", 1); }
    EXPECT_EQ(ReadFile(path), "<profile><ZdlVrk420><A>1</A></ZdlVrk420></profile>");
}

// The profile's folder removed while the plug-in had the profile open: nothing is created, and
// the reason is told.
TEST(ProfileFileTest, FolderRemovedWhileOpenCreatesNothing) {
    ScratchDir dir;
    const std::string folder = dir.File("Profiles");
    const std::string path = folder + "\\p.xml";
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteFile(path, kOld);
    profile::XmlProfile store(path, true);
    DeleteFileA(path.c_str());
    ASSERT_TRUE(RemoveDirectoryA(folder.c_str()));
    store.WriteInt(kSection, "A", 1);
    const platform::ProfileSave closed = store.Close();
    EXPECT_EQ(closed.outcome, Outcome::kFailed);
    EXPECT_EQ(closed.reason, "the profile's folder does not exist");
    EXPECT_TRUE(dir.Entries().empty());
}

// Another writer that replaces (or creates) the profile after the new file was written and
// checked, right before it would take the profile's place: the last look sees it, and their file
// stays.
TEST(ProfileFileTest, ProfileReplacedRightBeforeTheReplacementIsNotOverwritten) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string theirs = "<profile><Theirs/></profile>";
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "a profile replaced" : "a profile created");
        DeleteFileA(path.c_str());
        platform::files::FileIdentity read;
        if (existed) {
            WriteFile(path, kOld);
            platform::files::FileBytes bytes;
            std::string reason;
            ASSERT_EQ(platform::files::ReadWholeFile(path, bytes, read, reason),
                      platform::files::ReadOutcome::kRead);
        }
        std::string mine = "<profile><Mine/></profile>";
        const auto anotherWriter = [&](char*, std::size_t) {
            WriteFile(path + ".new", theirs);
            return MoveFileExA((path + ".new").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) !=
                   0;
        };
        const platform::files::ReplaceResult result =
            platform::files::ReplaceInOneStep(path, &read, mine, anotherWriter, nullptr);
        EXPECT_EQ(result.status, platform::files::ReplaceResult::Status::kChangedSinceRead);
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
    }
}

// A save killed half-way leaves its temporary file, and, killed inside the replacement, the old
// profile under its backup name. The next open of the profile removes both, read-only ones too;
// the files of a live process of ours and names that only look like ours stay, and a backup stays
// while the profile itself is missing (it may be the only copy of it).
TEST(ProfileFileTest, WhatAKilledSaveLeftIsRemovedAtTheNextOpen) {
    const win32_test::DeadProcess dead;
    ASSERT_NE(dead.Id(), 0u);
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string id = std::to_string(dead.Id());
    const std::string live = std::to_string(GetCurrentProcessId());
    const std::vector<std::string> removed = {".zdl-profile-" + id + "-0.tmp",
                                              ".zdl-profile-" + id + "-1.tmp",
                                              ".zdl-profile-" + id + "-0.old"};
    const std::vector<std::string> kept = {
        ".zdl-profile-" + live + "-0.tmp", ".zdl-profile-" + live + "-0.old",
        ".zdl-profile-x-0.tmp", "zdl-profile-" + id + "-0.tmp", ".zdl-profile-" + id + "-0.bak"};
    const auto make = [&] {
        for (const std::string& name : removed) {
            WriteFile(dir.File(name), "<half");
        }
        SetFileAttributesA(dir.File(removed[1]).c_str(), FILE_ATTRIBUTE_READONLY);
        for (const std::string& name : kept) {
            WriteFile(dir.File(name), "<keep/>");
        }
    };

    make();
    { profile::XmlProfile store(path, true); }
    EXPECT_FALSE(win32_test::FileExists(dir.File(removed[0])));
    EXPECT_FALSE(win32_test::FileExists(dir.File(removed[1])));
    EXPECT_TRUE(win32_test::FileExists(dir.File(removed[2])))
        << "no profile: the backup may be all that is left of it";

    WriteFile(path, kOld);
    make();
    { profile::XmlProfile store(path, true); }
    for (const std::string& name : removed) {
        EXPECT_FALSE(win32_test::FileExists(dir.File(name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(win32_test::FileExists(dir.File(name))) << name;
    }
    EXPECT_EQ(ReadFile(path), kOld);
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
