// The XML document on the native build: the checks shared with the Windows build, and saves on
// POSIX that replace the profile in one step or not at all (modes, owners, links, a full disk, a
// failure at each step, other writers, a live save of another process, links named like what a
// killed save leaves).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sim/sim_control.h"
#include "tests/support/files.h"
#include "tests/support/profile_cases.h"
#include "tests/support/xml_document_cases.h"
#include "xml/xml_document.h"

namespace {

using testsupport::FileSizeLimit;
using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;
using xml::XmlDocument;
using LoadResult = XmlDocument::LoadResult;

std::unique_ptr<XmlDocument> Loaded(const std::string& path, LoadResult expected) {
    std::unique_ptr<XmlDocument> doc = xml::CreateXmlDocument();
    EXPECT_NE(doc, nullptr);
    EXPECT_EQ(doc->Load(path), expected) << path;
    return doc;
}

// The checks that hold alike in both builds (tests/support/xml_document_cases.h).
class XmlDocumentCheck : public testing::TestWithParam<std::size_t> {};

TEST_P(XmlDocumentCheck, Holds) {
    ScratchDir dir;
    xml_document_cases::Checks()[GetParam()].second(dir.path().string());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, XmlDocumentCheck,
                         testing::Range<std::size_t>(0, xml_document_cases::Checks().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return std::string(xml_document_cases::Checks()[param.param].first);
                         });

// An unreadable profile is not a missing one: saving over it would replace the host's profile.
TEST(XmlDocumentTest, UnreadableFileIsNotAMissingOne) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the superuser";
    }
    ScratchDir dir;
    WriteFile(dir.File("p.xml"), "<profile/>");
    std::filesystem::permissions(dir.File("p.xml"), std::filesystem::perms::none);
    Loaded(dir.File("p.xml"), LoadResult::kUnparseable);
}

// --- Saving ---------------------------------------------------------------------------------

constexpr const char* kOld = "<profile><Old>1</Old></profile>";

using xml_document_cases::NewContent;

TEST(XmlDocumentTest, SaveReplacesTheProfileAndLeavesNoTemporaryFile) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    ::chmod(path.c_str(), 0640);
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
    ASSERT_TRUE(doc->Save(path));
    // A second save from the same document replaces its own file again.
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Old>2</Old></profile>");
    EXPECT_EQ(dir.EntryCount(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The last save gives the document up: it saves as Save() does, a save after it writes nothing
// (not an empty document over the profile), and a load makes the document usable again.
TEST(XmlDocumentTest, SaveAndReleaseSavesOnceAndLeavesNothingToSaveOver) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
    ASSERT_TRUE(doc->SaveAndRelease(path));
    EXPECT_EQ(doc->Root(), nullptr);
    EXPECT_FALSE(doc->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Old>2</Old></profile>");
    ASSERT_EQ(doc->Load(path), LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "3");
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Old>3</Old></profile>");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// A symbolic link stays, and the file it points to (through a chain of links, or one that does
// not exist yet) is written.
TEST(XmlDocumentTest, SaveThroughALinkReplacesTheFileItPointsTo) {
    ScratchDir dir;
    const std::string real = dir.File("real.xml");
    const std::string link = dir.File("link.xml");
    const std::string chain = dir.File("chain.xml");
    WriteFile(real, kOld);
    std::filesystem::create_symlink("real.xml", link);
    std::filesystem::create_symlink(link, chain);
    std::unique_ptr<XmlDocument> doc = Loaded(chain, LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
    ASSERT_TRUE(doc->Save(chain));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(chain));
    EXPECT_EQ(ReadFile(real), "<profile><Old>2</Old></profile>");

    const std::string dangling = dir.File("dangling.xml");
    std::filesystem::create_symlink("not-yet.xml", dangling);
    std::unique_ptr<XmlDocument> fresh = Loaded(dangling, LoadResult::kNoFile);
    fresh->AppendChild(nullptr, fresh->CreateElement("profile"));
    ASSERT_TRUE(fresh->Save(dangling));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadFile(dir.File("not-yet.xml")), "<profile/>");

    std::filesystem::create_symlink("loop-b.xml", dir.File("loop-a.xml"));
    std::filesystem::create_symlink("loop-a.xml", dir.File("loop-b.xml"));
    EXPECT_FALSE(NewContent()->Save(dir.File("loop-a.xml")));
}

// A root host process saving a user's profile gives it back to the user.
TEST(XmlDocumentTest, SaveKeepsTheProfilesOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can save a file that another user owns";
    }
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    ::chmod(path.c_str(), 0604);
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
    ASSERT_TRUE(doc->Save(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// A file another name links to hard is replaced under this name; the other name keeps the
// profile as it was (nothing is lost, and nothing is written half).
TEST(XmlDocumentTest, SaveOfAHardLinkedProfileLeavesTheOtherNameWhole) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    std::filesystem::create_hard_link(path, dir.File("other.xml"));
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Old>2</Old></profile>");
    EXPECT_EQ(ReadFile(dir.File("other.xml")), kOld);
}

TEST(XmlDocumentTest, FailedSaveLeavesTheOldFileWhole) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    {
        FileSizeLimit diskFull(1000);
        const XmlDocument::SaveResult saved = NewContent()->Save(path);
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.reason, "the disk is full");
    }
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(dir.EntryCount(), 1u) << "the temporary file is removed";

    ::chmod(path.c_str(), 0444);
    const XmlDocument::SaveResult readOnly = NewContent()->Save(path);
    EXPECT_FALSE(readOnly) << "a read-only profile stays as it is";
    EXPECT_EQ(readOnly.reason, "the profile is read-only");
    EXPECT_EQ(ReadFile(path), kOld);

    const XmlDocument::SaveResult folder = NewContent()->Save(dir.path().string());
    EXPECT_FALSE(folder) << "a folder is not replaced";
    EXPECT_EQ(folder.reason, "the profile's location is a folder, not a file");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
    const XmlDocument::SaveResult missing = NewContent()->Save(dir.File("missing/p.xml"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.reason, "the profile's folder does not exist");
    EXPECT_FALSE(NewContent()->Save(""));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// A failure at any step of the save, up to the last: the old file stays whole and nothing of the
// save is left beside it.
TEST(XmlDocumentTest, FailureAtEachStepOfTheSaveLeavesTheOldFileWhole) {
    struct StepCase {
        sim::ProfileSaveStep step;
        int error;
        const char* reason;
    };
    const StepCase cases[] = {
        {sim::ProfileSaveStep::kWrite, ENOSPC, "the disk is full"},
        {sim::ProfileSaveStep::kFlush, EIO, "the disk reported an error"},
        {sim::ProfileSaveStep::kVerify, EIO,
         "the new file did not read back as the profile that was written"},
        {sim::ProfileSaveStep::kRename, EROFS, "the profile lies on a read-only disk"},
    };
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    for (const StepCase& c : cases) {
        std::vector<sim::ProfileSaveStep> seen;
        sim::SetProfileSaveHook([&](sim::ProfileSaveStep step) {
            seen.push_back(step);
            return step == c.step ? c.error : 0;
        });
        std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
        doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
        const XmlDocument::SaveResult saved = doc->Save(path);
        sim::SetProfileSaveHook({});
        EXPECT_EQ(saved.status, XmlDocument::SaveResult::Status::kFailed);
        EXPECT_EQ(saved.reason, c.reason);
        EXPECT_EQ(seen.back(), c.step) << "the save stopped at the step that failed";
        EXPECT_EQ(ReadFile(path), kOld);
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
}

TEST(XmlDocumentTest, SaveIntoReadOnlyFolderFails) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    }
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(NewContent()->Save(path));
    EXPECT_EQ(ReadFile(path), kOld);
}

// A rewrite of the same size that puts the old modification time back is still a change: the
// change time tells it.
TEST(XmlDocumentTest, SameSizeRewriteWithTheOldModificationTimeIsSeen) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile><A>1</A></profile>");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    {
        // Rewritten in place, as an editor that saves in place would.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file << "<profile><A>7</A></profile>";
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    doc->SetText(doc->FirstChildElement(doc->Root(), "A"), "2");
    const XmlDocument::SaveResult saved = doc->Save(path);
    EXPECT_EQ(saved.status, XmlDocument::SaveResult::Status::kChangedSinceLoad);
    EXPECT_EQ(ReadFile(path), "<profile><A>7</A></profile>");
}

// Another writer that replaces the profile while the new file is being written and checked: the
// last look, right before the new file takes the profile's place, sees it.
TEST(XmlDocumentTest, ProfileReplacedRightBeforeTheRenameIsNotOverwritten) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "a profile replaced" : "a profile created");
        std::filesystem::remove(path);
        if (existed) {
            WriteFile(path, kOld);
        }
        std::unique_ptr<XmlDocument> doc =
            Loaded(path, existed ? LoadResult::kLoaded : LoadResult::kNoFile);
        if (!existed) {
            doc->AppendChild(nullptr, doc->CreateElement("profile"));
        }
        sim::SetProfileSaveHook([&](sim::ProfileSaveStep step) {
            if (step == sim::ProfileSaveStep::kRename) {
                WriteFile(path + ".new", "<profile><Theirs/></profile>");
                std::filesystem::rename(path + ".new", path);
            }
            return 0;
        });
        const XmlDocument::SaveResult saved = doc->Save(path);
        sim::SetProfileSaveHook({});
        EXPECT_EQ(saved.status, XmlDocument::SaveResult::Status::kChangedSinceLoad);
        EXPECT_EQ(ReadFile(path), "<profile><Theirs/></profile>");
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
}

// A save of another process (a second process, not a thread), stopped at each step while its new
// file is beside the profile: an open of the profile meanwhile leaves its file alone, and the save
// then goes through. The waits are bounded; a process that never answers fails the test.
TEST(XmlDocumentTest, LiveSaveOfAnotherProcessIsNeverDisturbed) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string leftover = dir.File(profile_cases::Leftover("p.xml", 0));
    for (const sim::ProfileSaveStep paused :
         {sim::ProfileSaveStep::kWrite, sim::ProfileSaveStep::kVerify,
          sim::ProfileSaveStep::kRename}) {
        SCOPED_TRACE(static_cast<int>(paused));
        WriteFile(path, kOld);
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            std::unique_ptr<XmlDocument> doc = xml::CreateXmlDocument();
            doc->Load(path);
            doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
            sim::SetProfileSaveHook([&](sim::ProfileSaveStep step) {
                if (step == paused) {
                    char c = 'r';
                    (void)!::write(ready[1], &c, 1);
                    (void)!::read(go[0], &c, 1);
                }
                return 0;
            });
            ::_exit(doc->Save(path) ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        pollfd waiting{ready[0], POLLIN, 0};
        ASSERT_EQ(::poll(&waiting, 1, 30000), 1) << "the other process reached the step";
        ASSERT_TRUE(std::filesystem::exists(leftover));
        xml::RemoveStaleSaveFiles(path);
        EXPECT_TRUE(std::filesystem::exists(leftover)) << "its new file stays";
        char c = 'g';
        ASSERT_EQ(::write(go[1], &c, 1), 1);
        int status = 0;
        for (int i = 0; i < 3000 && ::waitpid(child, &status, WNOHANG) == 0; ++i) {
            ::poll(nullptr, 0, 10);
        }
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the other process did not finish its save";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ReadFile(path), "<profile><Old>2</Old></profile>");
        EXPECT_EQ(dir.EntryCount(), 1u);
        for (const int fd : {ready[0], ready[1], go[0], go[1]}) {
            ::close(fd);
        }
    }
}

// A symbolic link under a leftover's name, to a file of the user's or to nothing, is left alone,
// and so is what it points to.
TEST(XmlDocumentTest, LinkNamedLikeALeftoverIsLeftAloneWithItsTarget) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    WriteFile(dir.File("mine.txt"), "mine");
    const std::string backup = dir.File(profile_cases::Leftover("p.xml", 0, true));
    const std::string temp = dir.File(profile_cases::Leftover("p.xml", 1));
    const std::string dangling = dir.File(profile_cases::Leftover("p.xml", 2));
    std::filesystem::create_symlink("mine.txt", backup);
    std::filesystem::create_symlink(dir.File("mine.txt"), temp);
    std::filesystem::create_symlink("nothing.txt", dangling);
    ::chmod(dir.File("mine.txt").c_str(), 0444);
    xml::RemoveStaleSaveFiles(path);
    for (const std::string& link : {backup, temp, dangling}) {
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    }
    EXPECT_EQ(ReadFile(dir.File("mine.txt")), "mine");
    EXPECT_EQ(ReadFile(path), kOld);
}

}  // namespace
