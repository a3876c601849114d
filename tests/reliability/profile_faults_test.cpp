// The host's profile under faults, through the exports: the location is a folder, is read-only,
// lies on a path that does not exist, is deleted or replaced while the configuration dialog is
// open, or the disk is full. In every case nothing of the host's profile is lost, every entry
// point returns as usual, and the pendant goes on working with the settings the user confirmed.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>

#include "dialogs/control_ids.h"
#include "tests/reliability/reliability_host.h"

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

// Files this process writes cannot grow beyond the limit, as on a disk that is full; a write
// beyond it fails instead of ending the process.
class FullDisk {
  public:
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

class ProfileFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        host.Start();
        original = HostProfile("mill-profile.xml");
        ASSERT_GT(original.size(), 100000u);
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
                d.Click(ZDL_IDC_CONNECTION_A);  // connection 0
                d.PressOk();
            }
        });
        host.Config();
        sim::SetDialogDriver({});
    }

    // The host's session: name the profile, configure, use the pendant, stop, start again. Every
    // entry point returns.
    void Session(const std::function<void()>& duringDialog = {}) {
        EXPECT_EQ(host.SetProName(path), kDisplayName);
        ConfigureOk(duringDialog);
        ExpectPendantWorksWithConnection0();
        host.StopPlug();
        host.PostInitControl();
        EXPECT_EQ(host.SetProName(path), kDisplayName);
    }

    // The confirmed connection is in use whatever became of the file: the next Update routes the
    // lines for connection 0, and a press acts once.
    void ExpectPendantWorksWithConnection0() {
        host.UpdateWith(0, 2);
        EXPECT_EQ(host.Engine(rec::engine::InputPort(0)), 1);
        EXPECT_EQ(host.Engine(rec::engine::InputPin(0)), 11);
        const long before = Calls().buttons;
        host.UpdateWith(5, 3);
        host.UpdateWith(0);
        EXPECT_EQ(Calls().buttons - before, 1);
        EXPECT_EQ(host.TakeWriteSetViolation(), "");
    }

    ReliabilityHost host;
    ScratchDir dir;
    std::string original;
    fs::path folder;
    std::string path;
};

TEST_F(ProfileFaults, LocationThatIsAFolderIsLeftAlone) {
    fs::create_directory(path);
    WriteFile(path + "/inside.txt", "the user's file");
    EXPECT_EQ(host.SetProName(path), kDisplayName);
    ConfigureOk();
    ExpectPendantWorksWithConnection0();
    host.StopPlug();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(EntriesIn(path), 1u);
    EXPECT_EQ(ReadFile(path + "/inside.txt"), "the user's file");
    EXPECT_EQ(EntriesIn(folder), 1u) << "nothing is left beside it";
}

TEST_F(ProfileFaults, ReadOnlyProfileIsNeitherReplacedNorMadeWritable) {
    WriteFile(path, original);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Session();
    EXPECT_EQ(ReadFile(path), original);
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
    Session();
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_F(ProfileFaults, PathThatDoesNotExistCreatesNothing) {
    for (const std::string& missing :
         {(folder / "no-such-folder" / "Machine.xml").string(),
          (folder / "a-file" / "Machine.xml").string(), std::string("/proc/no-such/Machine.xml")}) {
        SCOPED_TRACE(missing);
        WriteFile((folder / "a-file").string(), "x");
        path = missing;
        Session();
        EXPECT_EQ(EntriesIn(folder), 1u);
        EXPECT_EQ(ReadFile((folder / "a-file").string()), "x");
    }
}

TEST_F(ProfileFaults, ProfileDeletedWhileTheDialogIsOpenIsWrittenAfreshInFull) {
    WriteFile(path, original);
    Session([&] { fs::remove(path); });
    const std::string saved = ReadFile(path);
    EXPECT_TRUE(HasSection(saved));
    EXPECT_EQ(WithoutSection(saved), original);
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_F(ProfileFaults, ProfileReplacedWhileTheDialogIsOpenKeepsTheOtherWritersProfile) {
    WriteFile(path, original);
    // The host saves its own profile meanwhile: a new file, with a change of its own.
    std::string theirs = original;
    theirs.insert(theirs.rfind("</profile>"), "<Saved>by the host</Saved>");
    Session([&] {
        WriteFile(path + ".new", theirs);
        fs::rename(path + ".new", path);
    });
    const std::string saved = ReadFile(path);
    EXPECT_TRUE(HasSection(saved)) << "the confirmed settings are stored in the host's new file";
    EXPECT_EQ(WithoutSection(saved), theirs);
}

TEST_F(ProfileFaults, ProfileReplacedByWhatIsNoProfileIsLeftAsTheOtherWriterLeftIt) {
    struct Replacement {
        const char* what;
        std::function<void(const std::string&)> make;
        std::function<void(const std::string&)> check;
    };
    const std::vector<Replacement> replacements = {
        {"a profile cut short",
         [](const std::string& p) { WriteFile(p, "<profile><Preferences>cut"); },
         [](const std::string& p) { EXPECT_EQ(ReadFile(p), "<profile><Preferences>cut"); }},
        {"a folder",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         [](const std::string& p) {
             EXPECT_TRUE(fs::is_directory(p));
             EXPECT_EQ(EntriesIn(p), 0u);
         }},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.what);
        fs::remove_all(path);
        WriteFile(path, original);
        Session([&] { r.make(path); });
        r.check(path);
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
}

TEST_F(ProfileFaults, FullDiskLeavesTheOldProfileWholeAndTheNextSaveSucceeds) {
    WriteFile(path, original);
    {
        FullDisk full(original.size() / 2);
        Session();
        EXPECT_EQ(ReadFile(path), original);
        EXPECT_EQ(EntriesIn(folder), 1u) << "no half-written file is left behind";
    }
    ConfigureOk();
    const std::string saved = ReadFile(path);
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
    ASSERT_EQ(ReadFile(path), original);
    Session();
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(EntriesIn(folder), 1u);
}

}  // namespace
}  // namespace reliability
