// The host's profile on the Windows build, under wine: the document checks and the tables of host
// profiles and locations shared with the native tests, with the same outcome for each; and the
// file layer on the wide-character API: extended-length paths from the host's ANSI text, a name
// the ANSI code page cannot carry (given with '?' marks, or as its short name), the read-only
// attribute, a profile another program holds open without sharing, its folder removed, another
// writer right before the replacement, what a killed save leaves behind, a live save of a second
// process, links, locations that are no file on a disk, and a store that changes nothing; and, by
// the file layer's fault hook, a failure at each step of a save, ReplaceFileW's failures included,
// and another writer at the last look.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/win32/save_faults.h"
#include "platform/win32/wide_path.h"
#include "profile/xml_profile.h"
#include "tests/reliability/save_step_faults.h"
#include "tests/support/key_text_cases.h"
#include "tests/support/profile_cases.h"
#include "tests/support/xml_document_cases.h"
#include "tests/win32/win32_test_support.h"
#include "xml/xml_document.h"

namespace {

using win32_test::ReadFile;
using win32_test::ScratchDir;
using win32_test::WriteFile;
using xml::XmlDocument;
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

// --- Saving ----------------------------------------------------------------------------------

using xml_document_cases::NewContent;

std::unique_ptr<XmlDocument> Loaded(const std::string& path, LoadResult expected) {
    std::unique_ptr<XmlDocument> doc = xml::CreateXmlDocument();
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
        const platform::files::FileResult result =
            platform::files::ReplaceInOneStep(path, &read, mine, anotherWriter, nullptr);
        EXPECT_EQ(result.status, platform::files::FileStatus::kChangedSinceRead);
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
    }
}

// --- Faults of a save, through the file layer's hook -------------------------------------------

// The Windows file layer's save hook, set for the life of the object.
class SaveFaults {
  public:
    explicit SaveFaults(std::function<std::uint32_t(platform::win32::SavePoint)> hook) {
        platform::win32::SetSaveFaultHook(std::move(hook));
    }
    ~SaveFaults() { platform::win32::SetSaveFaultHook({}); }
    SaveFaults(const SaveFaults&) = delete;
    SaveFaults& operator=(const SaveFaults&) = delete;
};

// A store that writes key A of the plug-in's section and closes: what the close reports.
platform::ProfileSave StoreA(const std::string& path, int value) {
    profile::XmlProfile store(path, true);
    store.WriteInt(kSection, "A", value);
    return store.Close();
}

std::string Words(platform::files::FileStatus status) {
    return platform::files::Describe(platform::files::Failure(status));
}

// A failure at each step of a save, up to the last (the table the native fault tests run): the
// reason is told, the old profile stays byte for byte, nothing is left beside it, and the next
// save stores the settings.
TEST(ProfileFaultTest, FailureAtEachStepOfTheSaveIsToldAndLeavesTheProfileWhole) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    for (const save_step_faults::Case& c : save_step_faults::kCases) {
        SCOPED_TRACE(c.failure);
        WriteFile(path, kOld);
        const SaveFaults faults([&](platform::win32::SavePoint point) {
            return point == static_cast<platform::win32::SavePoint>(c.step) ? c.error : 0u;
        });
        const platform::ProfileSave closed = StoreA(path, 1);
        EXPECT_EQ(closed.outcome, Outcome::kFailed);
        EXPECT_EQ(closed.reason, c.failure);
        EXPECT_EQ(ReadFile(path), kOld);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
    }
    EXPECT_EQ(StoreA(path, 2).outcome, Outcome::kWritten);
    EXPECT_EQ(ReadFile(path), "<profile><Old>1</Old><ZdlVrk420><A>2</A></ZdlVrk420></profile>");
}

// The host saves its own profile (a new file with a change of its own, moved over the profile)
// after the plug-in's new file was written and checked, right before it would take the profile's
// place (the native fault tests' case, at the same point of the save): the last look sees it, and
// the plug-in's keys are stored in the host's new file, with nothing else of it changed.
TEST(ProfileFaultTest, ProfileReplacedRightBeforeTheReplacementGetsTheKeysInTheHostsFile) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    const std::string theirs = "<profile><Old>1</Old><Saved>by the host</Saved></profile>";
    bool replaced = false;
    const SaveFaults faults([&](platform::win32::SavePoint point) -> std::uint32_t {
        if (point == platform::win32::SavePoint::kRename && !replaced) {
            replaced = true;
            WriteFile(path + ".new", theirs);
            EXPECT_NE(MoveFileExA((path + ".new").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING),
                      0);
        }
        return 0;
    });
    const platform::ProfileSave closed = StoreA(path, 1);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(closed.outcome, Outcome::kWritten) << closed.reason;
    EXPECT_EQ(ReadFile(path),
              "<profile><Old>1</Old><Saved>by the host</Saved><ZdlVrk420><A>1</A></ZdlVrk420>"
              "</profile>");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
}

// ReplaceFileW failing as Windows lets it fail: before it moved anything, because the profile is
// held, or after it had moved the profile to the backup name (the new file then could not take
// its place). The old profile is back under its own name byte for byte, the reason is told and
// nothing is left beside; where another program created a profile in that moment, so that the
// old one cannot go back, theirs stays and the operator is told where the old one waits, and it
// waits there through the next opens and saves of the profile until the operator has moved it.
TEST(ProfileFaultTest, ReplaceFileFailingPutsTheOldProfileBack) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string backup = dir.File(profile_cases::Leftover("p.xml", 0, true));
    const std::string theirs = "<profile><Theirs/></profile>";
    const auto movedAside = [&] { return MoveFileExA(path.c_str(), backup.c_str(), 0) != 0; };
    struct Case {
        const char* what;
        DWORD error;
        std::function<bool()> replaceFileDid;  // what ReplaceFileW did before it failed
        std::string reason;
    };
    const Case cases[] = {
        {"refused before the move", ERROR_UNABLE_TO_MOVE_REPLACEMENT, [] { return true; },
         Words(platform::files::FileStatus::kReplacementRefused)},
        {"the profile held", ERROR_UNABLE_TO_REMOVE_REPLACED, [] { return true; },
         Words(platform::files::FileStatus::kHeldOpen)},
        {"refused after the move", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, movedAside,
         Words(platform::files::FileStatus::kReplacementRefused)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, kOld);
        bool called = false;
        const SaveFaults faults([&](platform::win32::SavePoint point) -> std::uint32_t {
            if (point != platform::win32::SavePoint::kReplaceFile) {
                return 0;
            }
            called = true;
            EXPECT_TRUE(c.replaceFileDid());
            return c.error;
        });
        const platform::ProfileSave closed = StoreA(path, 1);
        EXPECT_TRUE(called);
        EXPECT_EQ(closed.outcome, Outcome::kFailed);
        EXPECT_EQ(closed.reason, c.reason);
        EXPECT_EQ(ReadFile(path), kOld) << "the old profile, byte for byte, under its own name";
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
    }
    {
        SCOPED_TRACE("another program created a profile right after the move");
        WriteFile(path, kOld);
        std::optional<SaveFaults> faults;
        faults.emplace([&](platform::win32::SavePoint point) -> std::uint32_t {
            if (point != platform::win32::SavePoint::kReplaceFile) {
                return 0;
            }
            EXPECT_TRUE(movedAside());
            WriteFile(path, theirs);
            return ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
        });
        const platform::ProfileSave closed = StoreA(path, 1);
        faults.reset();
        EXPECT_EQ(closed.outcome, Outcome::kFailed);
        platform::files::FileResult kept =
            platform::files::Failure(platform::files::FileStatus::kOldKeptAsBackup);
        kept.name = profile_cases::Leftover("p.xml", 0, true);
        EXPECT_EQ(closed.reason, platform::files::Describe(kept));
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_EQ(ReadFile(backup), kOld);
        const std::string temp = dir.File(profile_cases::Leftover("p.xml", 0));
        const std::string unsaved = ReadFile(temp);
        EXPECT_NE(unsaved.find("<A>1</A>"), std::string::npos) << "the new file stays beside";
        EXPECT_EQ(dir.Entries().size(), 3u);
        // The next opens of the profile (and a save) leave the old one where the operator was
        // told it is, until the operator has dealt with it; then the new file beside it goes too.
        profile::XmlProfile(path, true).Close();
        EXPECT_EQ(StoreA(path, 2).outcome, Outcome::kWritten);
        EXPECT_EQ(ReadFile(backup), kOld);
        EXPECT_EQ(ReadFile(temp), unsaved);
        EXPECT_EQ(dir.Entries().size(), 3u);
        ASSERT_NE(MoveFileExA(backup.c_str(), dir.File("p-old.xml").c_str(), 0), 0);
        profile::XmlProfile(path, true).Close();
        std::vector<std::string> left = dir.Entries();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"p-old.xml", "p.xml"}));
        EXPECT_EQ(ReadFile(dir.File("p-old.xml")), kOld);
    }
}

// What killed saves leave beside their profiles, and files of the user's that look like it: the
// table shared with the native tests.
TEST(ProfileFileTest, AnOpenTakesOnlyItsOwnProfilesLeftovers) {
    ScratchDir dir;
    profile_cases::RunLeftoverCases(dir.Path());
}

// The second process of LiveSaveOfAnotherProcessIsNeverDisturbed: creates the new file of a save
// at ZDL_HELD_FILE as every save does, and holds it until the event ZDL_HELD_GO is set.
TEST(ProfileFileTest, DISABLED_HoldsANewFileAsASaveDoes) {
    char path[MAX_PATH * 2] = {};
    char go[64] = {};
    char ready[64] = {};
    if (GetEnvironmentVariableA("ZDL_HELD_FILE", path, sizeof path) == 0 ||
        GetEnvironmentVariableA("ZDL_HELD_GO", go, sizeof go) == 0 ||
        GetEnvironmentVariableA("ZDL_HELD_READY", ready, sizeof ready) == 0) {
        GTEST_SKIP() << "run by LiveSaveOfAnotherProcessIsNeverDisturbed";
    }
    std::wstring wide;
    ASSERT_EQ(platform::win32::ExtendedPath(path, wide), platform::win32::PathResult::kOk);
    platform::files::os::File file;
    ASSERT_TRUE(platform::files::os::CreateNew(wide, file));
    ASSERT_TRUE(platform::files::os::Write(file, "<profile><New/></profile>"));
    HANDLE readyEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE goEvent = OpenEventA(SYNCHRONIZE, FALSE, go);
    ASSERT_NE(readyEvent, nullptr);
    ASSERT_NE(goEvent, nullptr);
    SetEvent(readyEvent);
    EXPECT_EQ(WaitForSingleObject(goEvent, 60000), WAIT_OBJECT_0);
    CloseHandle(readyEvent);
    CloseHandle(goEvent);
}

// Whether the byte a live save locks in its new file is locked by someone: what a clean-up that
// cannot see a save's sharing (the native build's, another computer's over the network) meets.
bool HeldByteLocked(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open " << path << " to read: " << GetLastError();
        return false;
    }
    OVERLAPPED at{};
    at.Offset = platform::files::os::kHeldByte;
    const bool locked = LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == 0;
    if (!locked) {
        UnlockFileEx(file, 0, 1, 0, &at);
    }
    CloseHandle(file);
    return locked;
}

// A save of another process (a second process, not a thread) holds its new file beside the
// profile, by its sharing and by the lock every process and computer meets: an open of the
// profile meanwhile leaves it alone; once that process has let go, the file is a leftover like
// any other (nobody holds its lock) and the next open removes it. The waits are bounded.
TEST(ProfileFileTest, LiveSaveOfAnotherProcessIsNeverDisturbed) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    const std::string held = dir.File(profile_cases::Leftover("p.xml", 0));
    const std::string suffix = std::to_string(GetCurrentProcessId());
    const std::string readyName = "zdl-held-ready-" + suffix;
    const std::string goName = "zdl-held-go-" + suffix;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, goName.c_str());
    ASSERT_NE(ready, nullptr);
    ASSERT_NE(go, nullptr);
    SetEnvironmentVariableA("ZDL_HELD_FILE", held.c_str());
    SetEnvironmentVariableA("ZDL_HELD_READY", readyName.c_str());
    SetEnvironmentVariableA("ZDL_HELD_GO", goName.c_str());
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self +
                          "\" --gtest_also_run_disabled_tests "
                          "--gtest_filter=ProfileFileTest.DISABLED_HoldsANewFileAsASaveDoes";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &child));
    SetEnvironmentVariableA("ZDL_HELD_FILE", nullptr);
    const HANDLE waited[] = {ready, child.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waited, FALSE, 60000), WAIT_OBJECT_0)
        << "the other process holds its new file";
    EXPECT_TRUE(win32_test::FileExists(held));
    EXPECT_TRUE(HeldByteLocked(held)) << "a live save's file is locked";
    { profile::XmlProfile(path, true).Close(); }
    EXPECT_TRUE(win32_test::FileExists(held)) << "a live save's file stays";
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(HeldByteLocked(held)) << "the lock ends with the save";
    { profile::XmlProfile(path, true).Close(); }
    EXPECT_FALSE(win32_test::FileExists(held)) << "once let go, it is a leftover";
    EXPECT_EQ(ReadFile(path), kOld);
    for (HANDLE h : {ready, go, child.hProcess, child.hThread}) {
        CloseHandle(h);
    }
}

// A link of the system under wine (a symbolic link of the host's file system, made by its own
// ln): true when link names target afterwards; false where wine is not.
bool MakeLink(const std::string& target, const std::string& link) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const FARPROC found =
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (found == nullptr) {
        return false;
    }
    UnixName unixName = nullptr;
    std::memcpy(&unixName, &found, sizeof unixName);
    const auto unix = [&](const std::string& path) {
        const std::wstring wide(path.begin(), path.end());
        char* name = unixName(wide.c_str());
        std::string text = name != nullptr ? name : "";
        HeapFree(GetProcessHeap(), 0, name);
        return text;
    };
    std::string command = "Z:\\bin\\ln -s \"" + unix(target) + "\" \"" + unix(link) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // wine does not wait on a process of the host's system: the link is waited for.
    return win32_test::PumpUntil([&] { return win32_test::FileExists(link); }, 10000);
}

// A link under a leftover's name is left alone with the user's file it names (under wine such a
// link opens as its target); a profile that is a link is replaced where the link points, and the
// link stays.
TEST(ProfileFileTest, LinksStayLinksAndWhatTheyNameIsNeverALeftover) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    const std::string mine = dir.File("mine.txt");
    WriteFile(mine, "mine");
    SetFileAttributesA(mine.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string link = dir.File(profile_cases::Leftover("p.xml", 0));
    const std::string backupLink = dir.File(profile_cases::Leftover("p.xml", 1, true));
    if (!MakeLink(mine, link) || !MakeLink(mine, backupLink)) {
        GTEST_SKIP() << "no symbolic link can be made here";
    }
    { profile::XmlProfile(path, true).WriteInt(kSection, "A", 1); }
    EXPECT_TRUE(win32_test::FileExists(link));
    EXPECT_TRUE(win32_test::FileExists(backupLink));
    EXPECT_EQ(ReadFile(mine), "mine");
    EXPECT_EQ(ReadFile(path), "<profile><Old>1</Old><ZdlVrk420><A>1</A></ZdlVrk420></profile>");

    CreateDirectoryA(dir.File("real").c_str(), nullptr);
    const std::string real = dir.File("real\\Machine.xml");
    const std::string linked = dir.File("Machine.xml");
    WriteFile(real, kOld);
    ASSERT_TRUE(MakeLink(real, linked));
    { profile::XmlProfile(linked, true).WriteInt(kSection, "A", 2); }
    EXPECT_EQ(ReadFile(real), "<profile><Old>1</Old><ZdlVrk420><A>2</A></ZdlVrk420></profile>");
    { profile::XmlProfile(real, true).WriteInt(kSection, "A", 3); }
    EXPECT_EQ(ReadFile(linked), "<profile><Old>1</Old><ZdlVrk420><A>3</A></ZdlVrk420></profile>")
        << "the link still names the profile";
}

// Locations that name no file on a disk, as a host could be given them: each fails with a reason
// the operator can act on, never a bare number, and nothing is created.
TEST(ProfileFileTest, LocationsThatAreNoFileOnADiskAreToldInWords) {
    ScratchDir dir;
    using platform::files::FileStatus;
    const auto words = [](FileStatus status) {
        return platform::files::Describe(platform::files::Failure(status));
    };
    struct Case {
        std::string location;
        FileStatus status;
    };
    const Case cases[] = {
        {"CON", FileStatus::kDeviceName},
        {"NUL", FileStatus::kDeviceName},
        {"aux", FileStatus::kDeviceName},
        {"COM1", FileStatus::kDeviceName},
        {dir.File("LPT1.xml"), FileStatus::kDeviceName},
        {dir.File("con.xml"), FileStatus::kDeviceName},
        {"\\\\.\\NUL", FileStatus::kDeviceName},
        {"\\\\.\\PhysicalDrive0", FileStatus::kNotOnDisk},
        {"\\\\?\\" + dir.Path() + "/p.xml", FileStatus::kNotOnDisk},
        {"\\\\no-such-server\\share\\p.xml", FileStatus::kNotOnDisk},
        {"\\\\?\\UNC\\no-such-server\\share\\p.xml", FileStatus::kNotOnDisk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        profile::XmlProfile store(c.location, true);
        store.WriteInt(kSection, "A", 1);
        const platform::ProfileSave closed = store.Close();
        EXPECT_EQ(closed.outcome, Outcome::kFailed);
        EXPECT_EQ(closed.reason, words(c.status));
        EXPECT_EQ(closed.reason.find("Windows error"), std::string::npos);
    }
    EXPECT_TRUE(dir.Entries().empty());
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
