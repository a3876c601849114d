// The native XML document: what it keeps of a host's file, how it tells the load outcomes apart,
// texts, element handles, and saves that replace the profile in one step or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/xml_document.h"
#include "tests/profile/profile_files.h"

namespace {

using platform::XmlDocument;
using profile_test::FileSizeLimit;
using profile_test::ReadFile;
using profile_test::ScratchDir;
using profile_test::WriteFile;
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

// pugixml writes an attribute value always in double quotes; one that holds a double quote keeps
// its meaning.
TEST(XmlDocumentTest, SingleQuotedAttributeWithDoubleQuoteStaysWellFormed) {
    ScratchDir dir;
    WriteFile(dir.File("p.xml"), "<profile a='say \"hi\"'/>");
    std::unique_ptr<XmlDocument> doc = Loaded(dir.File("p.xml"), LoadResult::kLoaded);
    ASSERT_TRUE(doc->Save(dir.File("p.xml")));
    EXPECT_EQ(ReadFile(dir.File("p.xml")), "<profile a=\"say &quot;hi&quot;\"/>");
}

struct LoadCase {
    const char* what;
    const char* bytes;  // nullptr: no file
    LoadResult expected;
    bool hasRoot;
};

TEST(XmlDocumentTest, LoadTellsDocumentMissingFileAndUnparseableApart) {
    const LoadCase cases[] = {
        {"a profile", "<profile><A>1</A></profile>", LoadResult::kLoaded, true},
        {"no file", nullptr, LoadResult::kNoFile, false},
        {"empty file", "", LoadResult::kLoaded, false},
        {"white space and a declaration only", "<?xml version=\"1.0\"?>\n", LoadResult::kLoaded,
         false},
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
        if (c.bytes != nullptr) {
            WriteFile(path, c.bytes);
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

TEST(XmlDocumentTest, SaveThroughALinkReplacesTheFileItPointsTo) {
    ScratchDir dir;
    const std::string real = dir.File("real.xml");
    const std::string link = dir.File("link.xml");
    WriteFile(real, kOld);
    std::filesystem::create_symlink(real, link);
    std::unique_ptr<XmlDocument> doc = Loaded(link, LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
    ASSERT_TRUE(doc->Save(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "<profile><Old>2</Old></profile>");
}

TEST(XmlDocumentTest, FailedSaveLeavesTheOldFileWhole) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    {
        FileSizeLimit diskFull(1000);
        EXPECT_FALSE(NewContent()->Save(path));
    }
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(dir.EntryCount(), 1u) << "the temporary file is removed";

    ::chmod(path.c_str(), 0444);
    EXPECT_FALSE(NewContent()->Save(path)) << "a read-only profile stays as it is";
    EXPECT_EQ(ReadFile(path), kOld);

    EXPECT_FALSE(NewContent()->Save(dir.path().string())) << "a folder is not replaced";
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
    EXPECT_FALSE(NewContent()->Save(dir.File("missing/p.xml")));
    EXPECT_FALSE(NewContent()->Save(""));
    EXPECT_EQ(dir.EntryCount(), 1u);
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

}  // namespace
