// The profile's file layer on the wide-character Windows API, under wine: a save that replaces the
// profile, the read-only attribute, a profile another program holds open without sharing, its
// folder removed, another writer right before the replacement, a live save of a second process,
// links and locations that are no file on a disk; and, by the file layer's fault hook, a failure
// at each step of a save, ReplaceFileW's failures included, and another writer at the last look.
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
#include "tests/platform/win32/profile_test_files.h"
#include "tests/reliability/save_step_faults.h"
#include "tests/support/profile_cases.h"
#include "tests/support/xml_document_cases.h"
#include "tests/win32/win32_test_support.h"
#include "xml/xml_document.h"

namespace {

using win32_profile_test::kOld;
using win32_profile_test::kSection;
using win32_test::ReadFile;
using win32_test::ScratchDir;
using win32_test::WriteFile;
using xml::XmlDocument;
using LoadResult = XmlDocument::LoadResult;
using Outcome = platform::ProfileSave::Outcome;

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

}  // namespace
