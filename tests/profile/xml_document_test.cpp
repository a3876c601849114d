// The XML document on the native build: the checks shared with the Windows build, and saves on
// POSIX that replace the profile in one step or not at all (modes, owners, links, a full disk, a
// failure at each step, other writers, stale temporary files).
#include <fcntl.h>
#include <gtest/gtest.h>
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
#include "platform/xml_document.h"
#include "tests/support/files.h"
#include "tests/support/xml_document_cases.h"

namespace {

using platform::XmlDocument;
using testsupport::FileSizeLimit;
using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;
using LoadResult = XmlDocument::LoadResult;

std::unique_ptr<XmlDocument> Loaded(const std::string& path, LoadResult expected) {
    std::unique_ptr<XmlDocument> doc = platform::CreateXmlDocument();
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

// The temporary files of a save whose process died, and old profiles it left under a backup
// name, are removed when the profile is next opened, read-only ones too; those of a live process,
// and files that only look like ours, stay, and so does a backup while the profile is missing.
TEST(XmlDocumentTest, StaleTemporaryFilesOfDeadProcessesAreRemoved) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string id = std::to_string(child);
    const std::vector<std::string> dead = {".zdl-profile-" + id + "-0.tmp",
                                           ".zdl-profile-" + id + "-1.tmp",
                                           ".zdl-profile-" + id + "-0.old"};
    const std::string live = ".zdl-profile-" + std::to_string(::getppid()) + "-3.tmp";
    const std::vector<std::string> kept = {live, ".zdl-profile-x-0.tmp", ".zdl-profile-1-0.old",
                                           "zdl-profile-" + id + "-0.tmp"};
    for (const std::string& name : dead) {
        WriteFile(dir.File(name), "<half");
    }
    ::chmod(dir.File(dead[1]).c_str(), 0444);
    for (const std::string& name : kept) {
        WriteFile(dir.File(name), "<keep/>");
    }
    platform::RemoveStaleSaveFiles(path);
    EXPECT_FALSE(std::filesystem::exists(dir.File(dead[0])));
    EXPECT_FALSE(std::filesystem::exists(dir.File(dead[1])));
    EXPECT_TRUE(std::filesystem::exists(dir.File(dead[2])))
        << "no profile: the backup may be all that is left of it";
    WriteFile(path, kOld);
    platform::RemoveStaleSaveFiles(path);
    EXPECT_FALSE(std::filesystem::exists(dir.File(dead[2])));
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    }
    EXPECT_EQ(ReadFile(path), kOld);
}

}  // namespace
