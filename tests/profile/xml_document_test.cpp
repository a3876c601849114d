// The native XML document: what it keeps of a host's file, how it tells the load outcomes apart,
// texts, element handles, and saves that replace the profile in one step or not at all.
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

struct RoundTripCase {
    const char* what;
    std::string bytes;
};

// Everything a host may have written comes back byte for byte from a load and a save.
TEST(XmlDocumentTest, LoadAndSaveKeepTheFileByteForByte) {
    const RoundTripCase cases[] = {
        {"declaration, comments, instruction, doctype, white space around the root",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- machine -->\n<!DOCTYPE profile>\n"
         "<?host keep?>\n<profile>\n\t<A>1</A>\n</profile>\n\n"},
        {"line endings as written", "<profile>\r\n\t<A>1</A>\r\n\t<B>x\ry</B>\r\n</profile>\r\n"},
        {"references as written", "<profile><A>&gt;&lt;&amp;&#65;&#x42;&quot;</A></profile>"},
        {"both forms of an empty element",
         "<profile><A></A><B/><C x=\"1\"></C><D x=\"1\"/></profile>"},
        {"attributes", "<profile a=\"1\" b=\"&quot;x&amp;\"><A c=\"\t\"/></profile>"},
        {"CDATA and non-ASCII text",
         "<profile><A><![CDATA[<&>]]></A><B>Fr\xC3\xA4se</B></profile>"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF<profile><A></A></profile>\n"},
        {"UTF-16 with byte-order mark", std::string("\xFF\xFE<\0p\0/\0>\0\n\0", 12)},
        {"control character in a text",
         "<profile><LastUser>a\x18"
         "b</LastUser></profile>"},
    };
    ScratchDir dir;
    for (const RoundTripCase& c : cases) {
        const std::string in = dir.File("in.xml");
        const std::string out = dir.File("out.xml");
        WriteFile(in, c.bytes);
        std::unique_ptr<XmlDocument> doc = Loaded(in, LoadResult::kLoaded);
        ASSERT_TRUE(doc->Save(out)) << c.what;
        EXPECT_EQ(ReadFile(out), c.bytes) << c.what;
    }
}

// A change replaces only the bytes of what changed: everything else of the file, in any form XML
// allows and any encoding pugixml reads, stays as it was written.
struct EditCase {
    const char* what;
    std::string before;
    std::function<void(XmlDocument&)> edit;
    std::string after;
};

// The first child element of the root named name.
XmlDocument::Node Child(XmlDocument& doc, const char* name) {
    return doc.FirstChildElement(doc.Root(), name);
}

void SetK(XmlDocument& doc) {
    doc.SetText(Child(doc, "K"), "2");
}

void AppendToS(XmlDocument& doc) {
    const XmlDocument::Node n = doc.AppendChild(Child(doc, "S"), doc.CreateElement("N"));
    doc.SetText(n, "5");
    doc.AppendChild(n, doc.CreateElement("M"));
}

void RemoveAFromS(XmlDocument& doc) {
    doc.Remove(doc.FirstChildElement(Child(doc, "S"), "A"));
}

// Text of code points up to U+00FF, in UTF-16 or UTF-32 (units of 2 or 4 bytes) after the
// byte-order mark.
std::string Wide(std::string_view latin1, std::size_t unit, bool bigEndian) {
    std::string out;
    const auto append = [&](unsigned cp) {
        for (std::size_t k = 0; k < unit; ++k) {
            const std::size_t shift = 8 * (bigEndian ? unit - 1 - k : k);
            out += static_cast<char>((cp >> shift) & 0xFF);
        }
    };
    append(0xFEFF);
    for (const char c : latin1) {
        append(static_cast<unsigned char>(c));
    }
    return out;
}

std::string Utf16(std::string_view latin1, bool bigEndian) {
    return Wide(latin1, 2, bigEndian);
}

TEST(XmlDocumentTest, ChangesReplaceOnlyTheirOwnBytes) {
    const std::string nul("\0\0", 2);
    const EditCase cases[] = {
        {"quotes, white space in tags, empty elements and NUL bytes after the root",
         "<?xml version='1.0'?>\n<profile a='x\"y' b = \"1\" ><K >1</K ><E></E><S/></profile >\n" +
             nul,
         SetK,
         "<?xml version='1.0'?>\n<profile a='x\"y' b = \"1\" ><K >2</K ><E></E><S/></profile >\n" +
             nul},
        {"a key written as an empty element", "<profile><K/><K>9</K></profile>", SetK,
         "<profile><K>2</K><K>9</K></profile>"},
        {"new elements in an element written self-closed", "<profile><S a='1' /></profile>",
         AppendToS, "<profile><S a='1' ><N>5<M/></N></S></profile>"},
        {"new elements before an end tag, after the white space there",
         "<profile>\r\n <S>\r\n  <A/>\r\n </S >\r\n</profile>", AppendToS,
         "<profile>\r\n <S>\r\n  <A/>\r\n <N>5<M/></N></S >\r\n</profile>"},
        {"a removed element's bytes go, the white space around it stays",
         "<profile>\n <S>\n  <A x='>'>1<A/></A>\n  <B>1</B>\n </S>\n</profile>", RemoveAFromS,
         "<profile>\n <S>\n  \n  <B>1</B>\n </S>\n</profile>"},
        {"comments, CDATA and instructions that look like tags",
         "<profile><!-- <K> --><![CDATA[</K>]]><?pi </K>?><K a=\"/>\">1<!-- </K> --></K></profile>",
         SetK, "<profile><!-- <K> --><![CDATA[</K>]]><?pi </K>?><K a=\"/>\">2</K></profile>"},
        {"deep nesting before the change",
         "<profile><D><D><D><D/></D></D></D><S><A/></S><K>1</K></profile>", SetK,
         "<profile><D><D><D><D/></D></D></D><S><A/></S><K>2</K></profile>"},
        {"Latin-1 declared, with a letter beyond ASCII",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><profile><T>Fr\xE9se</T><E></E><K>1</K>"
         "</profile>",
         SetK,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><profile><T>Fr\xE9se</T><E></E><K>2</K>"
         "</profile>"},
        {"windows-1252 declared, with a letter beyond ASCII (read as 8-bit text)",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><profile><T>\x80\xE9</T><K>1</K>"
         "</profile>",
         SetK,
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><profile><T>\x80\xE9</T><K>2</K>"
         "</profile>"},
        {"UTF-16 little-endian",
         Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<profile><E></E><T>\xE9</T>"
               "<K>1</K><S/></profile>\r\n",
               false),
         [](XmlDocument& doc) {
             SetK(doc);
             AppendToS(doc);
         },
         Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<profile><E></E><T>\xE9</T>"
               "<K>2</K><S><N>5<M/></N></S></profile>\r\n",
               false)},
        {"UTF-16 big-endian", Utf16("<profile ><E></E><K>1</K></profile>", true), SetK,
         Utf16("<profile ><E></E><K>2</K></profile>", true)},
        {"UTF-32 little-endian", Wide("<profile><E></E><K>1</K></profile>", 4, false), SetK,
         Wide("<profile><E></E><K>2</K></profile>", 4, false)},
        {"UTF-32 big-endian", Wide("<profile><K>1</K><S/></profile>", 4, true), AppendToS,
         Wide("<profile><K>1</K><S><N>5<M/></N></S></profile>", 4, true)},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF<profile><K>1</K></profile>", SetK,
         "\xEF\xBB\xBF<profile><K>2</K></profile>"},
    };
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    for (const EditCase& c : cases) {
        WriteFile(path, c.before);
        std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
        c.edit(*doc);
        const XmlDocument::SaveResult saved = doc->Save(path);
        EXPECT_TRUE(saved) << c.what << ": " << saved.reason;
        EXPECT_EQ(ReadFile(path), c.after) << c.what;
    }
}

struct LoadCase {
    const char* what;
    std::optional<std::string> bytes;  // none: no file
    LoadResult expected;
    bool hasRoot;
};

TEST(XmlDocumentTest, LoadTellsDocumentMissingFileAndUnparseableApart) {
    const LoadCase cases[] = {
        {"a profile", "<profile><A>1</A></profile>", LoadResult::kLoaded, true},
        {"no file", std::nullopt, LoadResult::kNoFile, false},
        // No element: nothing a profile could be kept in.
        {"empty file", "", LoadResult::kUnparseable, false},
        {"white space only", " \r\n\t", LoadResult::kUnparseable, false},
        {"comments only", "<!-- profile -->\n<!-- none yet -->", LoadResult::kUnparseable, false},
        {"a declaration only", "<?xml version=\"1.0\"?>\n", LoadResult::kUnparseable, false},
        {"UTF-16 cut in the middle of a character", std::string("\xFF\xFE<\0p\0/\0>", 7),
         LoadResult::kUnparseable, false},
        {"truncated", "<profile><A>1</A>", LoadResult::kUnparseable, false},
        {"mismatched end tag", "<profile><A>1</B></profile>", LoadResult::kUnparseable, false},
        {"two root elements", "<profile/><profile/>", LoadResult::kUnparseable, false},
        {"text beside the root", "junk<profile/>", LoadResult::kUnparseable, false},
        {"binary", "\x01\x02<<\xFF", LoadResult::kUnparseable, false},
        // Not allowed in a comment, and could only be written back altered.
        {"comment with a double hyphen", "<profile><!-- a -- b --></profile>",
         LoadResult::kUnparseable, false},
        {"comment ending in a hyphen", "<profile><!-- a ---></profile>", LoadResult::kUnparseable,
         false},
        {"comment with single hyphens", "<profile><!-- a - b --></profile>", LoadResult::kLoaded,
         true},
    };
    ScratchDir dir;
    for (const LoadCase& c : cases) {
        const std::string path = dir.File("p.xml");
        std::filesystem::remove(path);
        if (c.bytes) {
            WriteFile(path, *c.bytes);
        }
        std::unique_ptr<XmlDocument> doc = Loaded(path, c.expected);
        EXPECT_EQ(doc->Root() != nullptr, c.hasRoot) << c.what;
    }
    EXPECT_EQ(platform::CreateXmlDocument()->Load(""), LoadResult::kNoFile);
    // A folder is there, but is no document: it must not be taken for a missing file.
    EXPECT_EQ(platform::CreateXmlDocument()->Load(dir.path().string()), LoadResult::kUnparseable);
}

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

struct TextCase {
    const char* content;
    const char* text;
};

TEST(XmlDocumentTest, TextIsTheDecodedContentWithoutSurroundingWhiteSpace) {
    const TextCase cases[] = {
        {"  12 \r\n", "12"},
        {"&#45;5", "-5"},
        {"&#x2D;5&lt;&gt;&amp;&quot;&apos;", "-5<>&\"'"},
        {"&#228;", "\xC3\xA4"},
        {"&unknown; &#0; &#xD800; &", "&unknown; &#0; &#xD800; &"},
        {"<![CDATA[ 7 ]]>", "7"},
        {"1<B>2</B><!-- 3 -->4", "124"},
        {" \t ", ""},
        {"", ""},
    };
    ScratchDir dir;
    for (const TextCase& c : cases) {
        WriteFile(dir.File("p.xml"), std::string("<profile><A>") + c.content + "</A></profile>");
        std::unique_ptr<XmlDocument> doc = Loaded(dir.File("p.xml"), LoadResult::kLoaded);
        const XmlDocument::Node a = doc->FirstChildElement(doc->Root(), "A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(doc->Text(a), c.text) << c.content;
    }
}

TEST(XmlDocumentTest, SetTextReplacesTheContentAndIsEscapedInTheFile) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile><A x=\"1\">old<B>inner</B></A></profile>");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node a = doc->FirstChildElement(doc->Root(), "A");
    const XmlDocument::Node b = doc->FirstChildElement(a, "B");
    doc->SetText(a, "a<b&c>\r");
    EXPECT_EQ(doc->Text(a), "a<b&c>");
    // The element that the new text displaced stays usable, outside the tree.
    EXPECT_EQ(doc->Text(b), "inner");
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><A x=\"1\">a&lt;b&amp;c&gt;&#13;</A></profile>");
    std::unique_ptr<XmlDocument> reloaded = Loaded(path, LoadResult::kLoaded);
    EXPECT_EQ(reloaded->Text(reloaded->FirstChildElement(reloaded->Root(), "A")), "a<b&c>");
}

TEST(XmlDocumentTest, ElementsOutsideTheTreeAreNotSavedAndKeepTheirHandles) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    std::unique_ptr<XmlDocument> doc = platform::CreateXmlDocument();
    EXPECT_EQ(doc->Load(path), LoadResult::kNoFile);
    const XmlDocument::Node loose = doc->CreateElement("Loose");
    EXPECT_EQ(doc->Root(), nullptr);
    const XmlDocument::Node root = doc->AppendChild(nullptr, doc->CreateElement("profile"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(doc->Root(), root);
    // The document holds one root element.
    EXPECT_EQ(doc->AppendChild(nullptr, doc->CreateElement("second")), nullptr);

    const XmlDocument::Node kept = doc->AppendChild(root, doc->CreateElement("Kept"));
    const XmlDocument::Node gone = doc->AppendChild(root, doc->CreateElement("Gone"));
    doc->SetText(gone, "5");
    doc->Remove(gone);
    EXPECT_EQ(doc->FirstChildElement(root, "Gone"), nullptr);
    EXPECT_EQ(doc->Text(gone), "5");
    doc->SetText(loose, "1");
    EXPECT_NE(kept, nullptr);
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Kept/></profile>");
}

TEST(XmlDocumentTest, FirstChildElementMatchesDirectChildElementsByExactName) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile><?S pi?><s>0</s><Deep><S>1</S></Deep><S>2</S><S>3</S></profile>");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node s = doc->FirstChildElement(doc->Root(), "S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(doc->Text(s), "2");
    EXPECT_EQ(doc->FirstChildElement(doc->Root(), "Missing"), nullptr);
}

// --- Saving ---------------------------------------------------------------------------------

constexpr const char* kOld = "<profile><Old>1</Old></profile>";

// A document that differs from kOld, ready to be saved.
std::unique_ptr<XmlDocument> NewContent() {
    std::unique_ptr<XmlDocument> doc = platform::CreateXmlDocument();
    doc->Load("");
    const XmlDocument::Node root = doc->AppendChild(nullptr, doc->CreateElement("profile"));
    doc->SetText(doc->AppendChild(root, doc->CreateElement("New")), std::string(4000, '7'));
    return doc;
}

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

// Another writer's profile, saved while this document was open, is not overwritten; a profile
// deleted meanwhile is written afresh.
TEST(XmlDocumentTest, SaveDoesNotOverwriteAProfileChangedSinceItWasLoaded) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string other = dir.File("other.xml");
    WriteFile(path, kOld);
    std::unique_ptr<XmlDocument> replaced = Loaded(path, LoadResult::kLoaded);
    WriteFile(other, "<profile><Theirs/></profile>");
    std::filesystem::rename(other, path);
    EXPECT_FALSE(replaced->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Theirs/></profile>");

    std::unique_ptr<XmlDocument> rewritten = Loaded(path, LoadResult::kLoaded);
    WriteFile(path, "<profile><Theirs>longer</Theirs></profile>");
    EXPECT_FALSE(rewritten->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Theirs>longer</Theirs></profile>");

    std::unique_ptr<XmlDocument> created = Loaded(dir.File("new.xml"), LoadResult::kNoFile);
    created->AppendChild(nullptr, created->CreateElement("profile"));
    WriteFile(dir.File("new.xml"), "<theirs/>");
    EXPECT_FALSE(created->Save(dir.File("new.xml")));
    EXPECT_EQ(ReadFile(dir.File("new.xml")), "<theirs/>");

    std::unique_ptr<XmlDocument> deleted = Loaded(path, LoadResult::kLoaded);
    std::filesystem::remove(path);
    EXPECT_TRUE(deleted->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Theirs>longer</Theirs></profile>");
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

// The temporary files of a save whose process died are removed when the profile is next opened;
// those of a live process, and files that only look like ours, stay.
TEST(XmlDocumentTest, StaleTemporaryFilesOfDeadProcessesAreRemoved) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = ".zdl-profile-" + std::to_string(child) + "-0.tmp";
    const std::string live = ".zdl-profile-" + std::to_string(::getppid()) + "-3.tmp";
    const std::vector<std::string> kept = {live, ".zdl-profile-x-0.tmp", ".zdl-profile-1-0.old",
                                           "zdl-profile-" + std::to_string(child) + "-0.tmp"};
    WriteFile(dir.File(dead), "<half");
    for (const std::string& name : kept) {
        WriteFile(dir.File(name), "<keep/>");
    }
    platform::RemoveStaleSaveFiles(path);
    EXPECT_FALSE(std::filesystem::exists(dir.File(dead)));
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    }
    EXPECT_EQ(ReadFile(path), kOld);
}

}  // namespace
