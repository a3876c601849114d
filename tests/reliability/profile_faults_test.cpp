// The host's profile under faults, through the exports: the location is a folder, is read-only,
// lies on a path that does not exist, is deleted or replaced while the configuration dialog is
// open or right before the save replaces it, the disk is full or fails at a step of the save, the
// profile is reached through links or belongs to another user. In every case nothing of the
// host's profile is lost, every entry point returns as usual, the pendant goes on working with
// the settings the user confirmed, and a save after OK that failed is told in one message box
// (a failed save at the naming or the stop shows none, but is never recorded as done).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include "dialogs/control_ids.h"
#include "tests/fixtures/host_profiles.h"
#include "tests/reliability/reliability_support.h"
#include "tests/reliability/save_step_faults.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDisplayName = "zdl_pendant - Zandrel VRK-420 pendant";

// The file with the plug-in's section taken out.
std::string WithoutSection(std::string text) {
    const auto begin = text.find("<ZdlVrk420>");
    const auto end = text.find("</ZdlVrk420>");
    if (begin != std::string::npos && end != std::string::npos) {
        text.erase(begin, end + std::string("</ZdlVrk420>").size() - begin);
    }
    return text;
}

bool HasSection(const std::string& text) {
    return text.find("<ZdlVrk420>") != std::string::npos &&
           text.find("<HARDWARE_CONNECTION>0</HARDWARE_CONNECTION>") != std::string::npos;
}

std::size_t EntriesIn(const fs::path& folder) {
    std::size_t n = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        ++n;
    }
    return n;
}

// Mounts of this test's own: made in a mount namespace private to the test process, so that
// they vanish with it whatever happens. Available to a process that may mount (root).
class PrivateMount {
  public:
    static bool Available() {
        static const bool entered =
            ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }
    // A memory file system of the given size on folder.
    static std::optional<PrivateMount> SmallDisk(const fs::path& folder, std::size_t bytes) {
        const std::string options = "size=" + std::to_string(bytes);
        if (!Available() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            return std::nullopt;
        }
        return PrivateMount(folder);
    }
    // folder, seen read-only: not even root can create a file in it.
    static std::optional<PrivateMount> ReadOnly(const fs::path& folder) {
        if (!Available() ||
            ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return std::nullopt;
        }
        PrivateMount bound(folder);
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
            return std::nullopt;
        }
        return bound;
    }
    PrivateMount(PrivateMount&& other) noexcept : folder_(std::move(other.folder_)) {
        other.folder_.clear();
    }
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;
    PrivateMount& operator=(PrivateMount&&) = delete;
    ~PrivateMount() {
        if (!folder_.empty()) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }

  private:
    explicit PrivateMount(fs::path folder) : folder_(std::move(folder)) {}
    fs::path folder_;
};

class ProfileFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(host, nullptr);
        original = host_profiles::Bytes(host_profiles::kOneLine);
        ASSERT_GT(original.size(), host_profiles::kLongLineBytes);
        folder = dir.path() / "Profiles";
        fs::create_directory(folder);
        path = (folder / "Machine.xml").string();
    }

    // The user picks the other hardware connection (0) and confirms; during() runs while the
    // dialog is open, as another program could act meanwhile.
    void ConfigureOk(const std::function<void()>& during = {}) {
        sim::SetDialogDriver([&](sim::OpenDialog& d) {
            if (d.TemplateId() == ZDL_IDD_CONFIG) {
                if (during) {
                    during();
                }
                d.Click(ZDL_IDC_CONNECTION);
                d.PressOk();
            } else if (d.TemplateId() == ZDL_IDD_CONNECTION) {
                d.Click(dialogs::ConnectionChoiceId(0));  // connection 0
                d.PressOk();
            }
        });
        host->CallConfig();
        sim::SetDialogDriver({});
    }

    // The host's session: name the profile, configure, use the pendant, stop, start again. Every
    // entry point returns. failure is the reason the save after OK must give the operator, or
    // empty when it must succeed; the naming and the stop show no message either way.
    void Session(const std::function<void()>& duringDialog = {}, const std::string& failure = {}) {
        sim::TakeMessageBoxes();
        EXPECT_EQ(host->SetProName(path), kDisplayName);
        EXPECT_EQ(sim::TakeMessageBoxes(), std::vector<std::string>{});
        ConfigureOk(duringDialog);
        ExpectSaveFailureMessage(failure);
        ExpectPendantWorksWithConnection0();
        host->StopPlug();
        host->PostInitControl();
        EXPECT_EQ(host->SetProName(path), kDisplayName);
        EXPECT_EQ(sim::TakeMessageBoxes(), std::vector<std::string>{});
    }

    // After OK: no message when the save succeeded (failure empty); otherwise exactly one, in
    // the plug-in's words, naming the profile and the reason and saying that the new settings
    // hold until the host closes.
    void ExpectSaveFailureMessage(const std::string& failure) {
        const std::vector<std::string> boxes = sim::TakeMessageBoxes();
        if (failure.empty()) {
            EXPECT_EQ(boxes, std::vector<std::string>{});
            return;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Cannot save the Zandrel VRK-420 pendant settings in the profile \"" +
                                path + "\": " + failure +
                                ".\nThe new settings stay in effect until the host closes.");
    }

    // The confirmed connection is in use whatever became of the file: the next Update routes the
    // lines for connection 0, and a press acts once.
    void ExpectPendantWorksWithConnection0() {
        UpdateWith(*host, 0, 2);
        EXPECT_EQ(host->Engine(rec::engine::InputPort(0)), 1);
        EXPECT_EQ(host->Engine(rec::engine::InputPin(0)), 11);
        const long before = Calls().buttons;
        UpdateWith(*host, 5, 3);
        host->UpdateWith(0);
        EXPECT_EQ(Calls().buttons - before, 1);
        EXPECT_EQ(host->TakeWriteSetViolation(), "");
    }

    std::unique_ptr<Host> host = StartedHost();
    ScratchDir dir;
    std::string original;
    fs::path folder;
    std::string path;
};

TEST_F(ProfileFaults, LocationThatIsAFolderIsLeftAlone) {
    fs::create_directory(path);
    WriteFile(path + "/inside.txt", "the user's file");
    EXPECT_EQ(host->SetProName(path), kDisplayName);
    ConfigureOk();
    ExpectSaveFailureMessage("the profile's location is a folder, not a file");
    ExpectPendantWorksWithConnection0();
    host->StopPlug();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(EntriesIn(path), 1u);
    EXPECT_EQ(FileText(path + "/inside.txt"), "the user's file");
    EXPECT_EQ(EntriesIn(folder), 1u) << "nothing is left beside it";
}

TEST_F(ProfileFaults, ReadOnlyProfileIsNeitherReplacedNorMadeWritable) {
    WriteFile(path, original);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Session({}, "the profile is read-only");
    EXPECT_EQ(FileText(path), original);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_F(ProfileFaults, ReadOnlyFolderKeepsTheProfileWhole) {
    WriteFile(path, original);
    // Root writes into any folder whatever its permissions; it is given a read-only mount.
    const bool root = ::geteuid() == 0;
    const std::optional<PrivateMount> readOnly =
        root ? PrivateMount::ReadOnly(folder) : std::nullopt;
    if (root && !readOnly) {
        GTEST_SKIP() << "root, and no read-only mount to be had";
    }
    if (!root) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    Session({}, root ? "the profile lies on a read-only disk"
                     : "the profile's folder may not be written");
    EXPECT_EQ(FileText(path), original);
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_F(ProfileFaults, PathThatDoesNotExistCreatesNothing) {
    for (const std::string& missing :
         {(folder / "no-such-folder" / "Machine.xml").string(),
          (folder / "a-file" / "Machine.xml").string(), std::string("/proc/no-such/Machine.xml")}) {
        SCOPED_TRACE(missing);
        WriteFile((folder / "a-file").string(), "x");
        path = missing;
        Session({}, "the profile's folder does not exist");
        EXPECT_EQ(EntriesIn(folder), 1u);
        EXPECT_EQ(FileText((folder / "a-file").string()), "x");
    }
}

TEST_F(ProfileFaults, ProfileDeletedWhileTheDialogIsOpenIsWrittenAfreshInFull) {
    WriteFile(path, original);
    Session([&] { fs::remove(path); });
    const std::string saved = FileText(path);
    EXPECT_TRUE(HasSection(saved));
    EXPECT_EQ(WithoutSection(saved), original);
    EXPECT_EQ(EntriesIn(folder), 1u);
}

// The host saves its own profile (a new file, with a change of its own) while the configuration
// dialog is open, or after the plug-in's new file was written and checked, right before it would
// take the profile's place (the last look sees it): the confirmed settings are stored in the
// host's new file, and nothing else of it changes.
TEST_F(ProfileFaults, ProfileReplacedMeanwhileKeepsTheOtherWritersProfile) {
    std::string theirs = original;
    theirs.insert(theirs.rfind("</profile>"), "<Saved>by the host</Saved>");
    const auto replace = [&] {
        WriteFile(path + ".new", theirs);
        fs::rename(path + ".new", path);
    };
    for (const bool beforeRename : {false, true}) {
        SCOPED_TRACE(beforeRename ? "right before the rename" : "while the dialog is open");
        WriteFile(path, original);
        bool replaced = false;
        sim::SetProfileSaveHook([&](sim::ProfileSaveStep step) {
            if (beforeRename && step == sim::ProfileSaveStep::kRename && !replaced) {
                replaced = true;
                replace();
            }
            return 0;
        });
        Session(beforeRename ? std::function<void()>() : replace);
        sim::SetProfileSaveHook({});
        EXPECT_EQ(replaced, beforeRename);
        const std::string saved = FileText(path);
        EXPECT_TRUE(HasSection(saved));
        EXPECT_EQ(WithoutSection(saved), theirs);
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
}

TEST_F(ProfileFaults, ProfileReplacedByWhatIsNoProfileIsLeftAsTheOtherWriterLeftIt) {
    struct Replacement {
        const char* what;
        std::function<void(const std::string&)> make;
        std::function<void(const std::string&)> check;
        const char* failure;
    };
    const std::vector<Replacement> replacements = {
        {"a profile cut short",
         [](const std::string& p) { WriteFile(p, "<profile><Preferences>cut"); },
         [](const std::string& p) { EXPECT_EQ(FileText(p), "<profile><Preferences>cut"); },
         "another program replaced the profile with a file that is no readable profile; it was "
         "left as it is"},
        {"a folder",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         [](const std::string& p) {
             EXPECT_TRUE(fs::is_directory(p));
             EXPECT_EQ(EntriesIn(p), 0u);
         },
         "the profile's location is a folder, not a file"},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.what);
        fs::remove_all(path);
        WriteFile(path, original);
        Session([&] { r.make(path); }, r.failure);
        r.check(path);
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
}

TEST_F(ProfileFaults, FullDiskLeavesTheOldProfileWholeAndTheNextSaveSucceeds) {
    WriteFile(path, original);
    {
        testsupport::FileSizeLimit full(original.size() / 2);
        Session({}, "the disk is full");
        EXPECT_EQ(FileText(path), original);
        EXPECT_EQ(EntriesIn(folder), 1u) << "no half-written file is left behind";
    }
    ConfigureOk();
    const std::string saved = FileText(path);
    EXPECT_TRUE(HasSection(saved));
    EXPECT_EQ(WithoutSection(saved), original);
}

TEST_F(ProfileFaults, SmallFileSystemThatFillsUpLeavesTheOldProfileWhole) {
    // Room for the profile and a little more, not for a second copy of it beside.
    const auto disk = PrivateMount::SmallDisk(folder, original.size() + original.size() / 2);
    if (!disk) {
        GTEST_SKIP() << "no file system of our own can be mounted here";
    }
    WriteFile(path, original);
    ASSERT_EQ(FileText(path), original);
    Session({}, "the disk is full");
    EXPECT_EQ(FileText(path), original);
    EXPECT_EQ(EntriesIn(folder), 1u);
}

// A failure at any step of the save after OK, up to the last (the table the Windows suite runs
// too): the operator is told, the old profile stays whole, nothing is left beside it, and the next
// OK stores the settings.
TEST_F(ProfileFaults, FailureAtEachStepOfTheSaveIsToldAndLeavesTheProfileWhole) {
    for (const save_step_faults::Case& c : save_step_faults::kCases) {
        SCOPED_TRACE(c.failure);
        WriteFile(path, original);
        sim::SetProfileSaveHook([&](sim::ProfileSaveStep step) {
            return step == static_cast<sim::ProfileSaveStep>(c.step) ? static_cast<int>(c.error)
                                                                     : 0;
        });
        Session({}, c.failure);
        sim::SetProfileSaveHook({});
        EXPECT_EQ(FileText(path), original);
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
    ConfigureOk();
    ExpectSaveFailureMessage("");
    EXPECT_TRUE(HasSection(FileText(path)));
}

// Once the settings are stored, naming, Cancel, OK without a change and the stop change nothing:
// the file is not written at all (the same inode, the same change time), so its owner, its links
// and its mode stay; each close is recorded as leaving the profile unchanged (the stop opens no
// store).
TEST_F(ProfileFaults, ProfileThatNothingChangesIsNeverWritten) {
    WriteFile(path, original);
    host->SetProName(path);
    ConfigureOk();
    ASSERT_TRUE(HasSection(FileText(path)));
    fs::create_hard_link(path, (folder / "Link.xml").string());
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    sim::RecordProfileSaves(true);
    host->SetProName(path);
    sim::SetDialogDriver([](sim::OpenDialog& d) { d.PressCancel(); });
    host->CallConfig();
    sim::SetDialogDriver([](sim::OpenDialog& d) { d.PressOk(); });
    host->CallConfig();
    sim::SetDialogDriver({});
    host->StopPlug();
    const std::vector<sim::ProfileSave> saves = sim::TakeProfileSaves();
    ASSERT_EQ(saves.size(), 3u);
    for (const sim::ProfileSave& save : saves) {
        EXPECT_EQ(save.outcome, sim::ProfileSave::Outcome::kUnchanged);
        EXPECT_EQ(save.path, path);
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(sim::TakeMessageBoxes(), std::vector<std::string>{});
    EXPECT_EQ(EntriesIn(folder), 2u);
}

// A save that fails while the host names its profile (an empty key read there must leave the
// file, and the file is read-only) shows nothing, but is recorded as not written, never as done.
TEST_F(ProfileFaults, FailedSaveAtTheNamingShowsNothingAndIsRecordedAsNotWritten) {
    std::string withEmptyKey = original;
    withEmptyKey.insert(withEmptyKey.rfind("</profile>"),
                        "<ZdlVrk420><BUTTON5></BUTTON5></ZdlVrk420>");
    WriteFile(path, withEmptyKey);
    fs::permissions(path, fs::perms::owner_read);
    sim::RecordProfileSaves(true);
    host->SetProName(path);
    host->StopPlug();
    const std::vector<sim::ProfileSave> saves = sim::TakeProfileSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].outcome, sim::ProfileSave::Outcome::kFailed);
    EXPECT_EQ(saves[0].reason, "the profile is read-only");
    EXPECT_EQ(sim::TakeMessageBoxes(), std::vector<std::string>{});
    EXPECT_EQ(FileText(path), withEmptyKey);
}

// A profile reached through a symbolic link (to a file, or to one that does not exist yet) is
// written where the link points, and the link stays; a profile with another hard link is
// replaced under its own name, and the other name keeps the profile as it was.
TEST_F(ProfileFaults, LinksToTheProfileStayLinks) {
    const std::string real = (folder / "Real.xml").string();
    WriteFile(real, original);
    fs::create_symlink("Real.xml", path);
    Session();
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_TRUE(HasSection(FileText(real)));
    EXPECT_EQ(WithoutSection(FileText(real)), original);

    fs::remove(path);
    fs::create_symlink("Later.xml", path);
    Session();
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_TRUE(HasSection(FileText((folder / "Later.xml").string())));

    fs::remove(path);
    WriteFile(path, original);
    fs::create_hard_link(path, (folder / "Other.xml").string());
    Session();
    EXPECT_TRUE(HasSection(FileText(path)));
    EXPECT_EQ(FileText((folder / "Other.xml").string()), original);
}

// A host running as root that saves a user's profile leaves it the user's, with its mode.
TEST_F(ProfileFaults, ProfileOfAnotherUserKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a host running as root can save a profile another user owns";
    }
    WriteFile(path, original);
    ASSERT_EQ(::chown(path.c_str(), 2345, 2346), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    Session();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 2345u);
    EXPECT_EQ(st.st_gid, 2346u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(HasSection(FileText(path)));
}

// A save killed half-way (here by the file-size limit's signal, in a child process) leaves its
// temporary file beside the profile; the next open of the profile removes it.
TEST_F(ProfileFaults, TemporaryFileOfAKilledSaveIsRemovedAtTheNextOpen) {
    WriteFile(path, original);
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = original.size() / 2;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        const std::unique_ptr<Host> dying = StartedHost();
        dying->SetProName(path);
        sim::SetDialogDriver([](sim::OpenDialog& d) {
            d.Click(4178);  // Reverse dir 1: a change to save
            d.PressOk();
        });
        dying->CallConfig();
        ::_exit(0);  // not reached: the save is killed
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    EXPECT_EQ(EntriesIn(folder), 2u) << "the killed save left its temporary file";
    EXPECT_EQ(FileText(path), original);
    host->SetProName(path);
    EXPECT_EQ(EntriesIn(folder), 1u);
    EXPECT_EQ(FileText(path), original);
}

}  // namespace
}  // namespace reliability
