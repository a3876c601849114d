// The profile's XML document on wine's MSXML: load outcomes, safe parsing, texts, element handles,
// child queries that take only plain names, and saves that replace the profile in one step or not
// at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/xml_document.h"
#include "tests/support/profile_cases.h"
#include "tests/win32/win32_test_support.h"

namespace {

using platform::XmlDocument;
using win32_test::ReadFile;
using win32_test::ScratchDir;
using win32_test::WriteFile;
using LoadResult = XmlDocument::LoadResult;

std::unique_ptr<XmlDocument> Loaded(const std::string& path, LoadResult expected) {
    std::unique_ptr<XmlDocument> doc = platform::CreateXmlDocument();
    EXPECT_NE(doc, nullptr);
    if (doc != nullptr) {
        EXPECT_EQ(doc->Load(path), expected) << path;
    }
    return doc;
}

// The saved text without the line break MSXML ends it with.
std::string Saved(const std::string& path) {
    std::string text = ReadFile(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

struct LoadCase {
    const char* what;
    const char* bytes;  // nullptr: no file
    LoadResult expected;
    bool hasRoot;
};

TEST(MsxmlDocumentTest, LoadTellsDocumentMissingFileAndUnparseableApart) {
    const LoadCase cases[] = {
        {"a profile", "<profile><A>1</A></profile>", LoadResult::kLoaded, true},
        {"declaration and another root name", "<?xml version=\"1.0\"?>\r\n<Host><A/></Host>",
         LoadResult::kLoaded, true},
        {"no file", nullptr, LoadResult::kNoFile, false},
        // No element: nothing a profile could be kept in.
        {"empty file", "", LoadResult::kUnparseable, false},
        {"white space only", " \r\n\t", LoadResult::kUnparseable, false},
        {"comments only", "<!-- profile -->\r\n<!-- none yet -->", LoadResult::kUnparseable, false},
        {"truncated", "<profile><A>1</A>", LoadResult::kUnparseable, false},
        {"mismatched end tag", "<profile><A>1</B></profile>", LoadResult::kUnparseable, false},
        {"two root elements", "<profile/><profile/>", LoadResult::kUnparseable, false},
        {"binary", "\x01\x02<<\xFF", LoadResult::kUnparseable, false},
    };
    ScratchDir dir;
    for (const LoadCase& c : cases) {
        const std::string path = dir.File("p.xml");
        DeleteFileA(path.c_str());
        if (c.bytes != nullptr) {
            WriteFile(path, c.bytes);
        }
        // The document held a profile before: a load replaces all of it, also when it fails.
        std::unique_ptr<XmlDocument> doc = platform::CreateXmlDocument();
        ASSERT_NE(doc, nullptr);
        doc->AppendChild(nullptr, doc->CreateElement("before"));
        EXPECT_EQ(doc->Load(path), c.expected) << c.what;
        EXPECT_EQ(doc->Root() != nullptr, c.hasRoot) << c.what;
    }
    EXPECT_EQ(platform::CreateXmlDocument()->Load(""), LoadResult::kNoFile);
    EXPECT_EQ(platform::CreateXmlDocument()->Load(dir.File("no\\such\\p.xml")),
              LoadResult::kNoFile);
    // A folder is there, but is no document: it must not be taken for a missing file.
    EXPECT_EQ(platform::CreateXmlDocument()->Load(dir.Path()), LoadResult::kUnparseable);
}

// A profile can name other files through a document type; none of them is read into the
// document, and no document type is obeyed.
TEST(MsxmlDocumentTest, ExternalEntitiesAreNotResolved) {
    ScratchDir dir;
    const std::string secret = dir.File("secret.txt");
    WriteFile(secret, "SECRET-CONTENT");
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE profile [<!ENTITY x SYSTEM \"" + secret +
                        "\">]>\n<profile><A>&x;</A></profile>");
    std::unique_ptr<XmlDocument> doc = platform::CreateXmlDocument();
    ASSERT_NE(doc, nullptr);
    if (doc->Load(path) == LoadResult::kLoaded) {
        const XmlDocument::Node a = doc->FirstChildElement(doc->Root(), "A");
        EXPECT_EQ(doc->Text(a).find("SECRET"), std::string::npos);
    } else {
        EXPECT_EQ(doc->Root(), nullptr);
    }
}

struct TextCase {
    const char* content;
    const char* text;
};

TEST(MsxmlDocumentTest, TextIsTheDecodedContentWithoutSurroundingWhiteSpace) {
    const TextCase cases[] = {
        {"  12 \r\n", "12"},
        {"&#45;5", "-5"},
        {"&#x2D;5&lt;&gt;&amp;&quot;&apos;", "-5<>&\"'"},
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
        ASSERT_NE(a, nullptr) << c.content;
        EXPECT_EQ(doc->Text(a), c.text) << c.content;
    }
}

// Texts are 8-bit in the ANSI code page inside the plug-in and wide inside MSXML.
TEST(MsxmlDocumentTest, NonAsciiTextCrossesTheAnsiCodePage) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the check is written for the Western European code page";
    }
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><profile><A>Fr\xC3\xA4se</A></profile>");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node a = doc->FirstChildElement(doc->Root(), "A");
    EXPECT_EQ(doc->Text(a), "Fr\xE4se");
    doc->SetText(a, "\xC4nderung");
    ASSERT_TRUE(doc->Save(path));
    std::unique_ptr<XmlDocument> reloaded = Loaded(path, LoadResult::kLoaded);
    EXPECT_EQ(reloaded->Text(reloaded->FirstChildElement(reloaded->Root(), "A")), "\xC4nderung");
}

TEST(MsxmlDocumentTest, SetTextReplacesTheContentAndIsEscapedInTheFile) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile><A x=\"1\">old<B>inner</B></A></profile>");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node a = doc->FirstChildElement(doc->Root(), "A");
    const XmlDocument::Node b = doc->FirstChildElement(a, "B");
    doc->SetText(a, "a<b&c>");
    EXPECT_EQ(doc->Text(a), "a<b&c>");
    // The element that the new text displaced stays usable, outside the tree.
    EXPECT_EQ(doc->Text(b), "inner");
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(Saved(path), "<profile><A x=\"1\">a&lt;b&amp;c&gt;</A></profile>");
}

TEST(MsxmlDocumentTest, ElementsOutsideTheTreeAreNotSavedAndKeepTheirHandles) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kNoFile);
    const XmlDocument::Node loose = doc->CreateElement("Loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(doc->Root(), nullptr);
    const XmlDocument::Node root = doc->AppendChild(nullptr, doc->CreateElement("profile"));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(doc->Root(), nullptr);
    // The document holds one root element.
    EXPECT_EQ(doc->AppendChild(nullptr, doc->CreateElement("second")), nullptr);

    const XmlDocument::Node kept = doc->AppendChild(root, doc->CreateElement("Kept"));
    const XmlDocument::Node gone = doc->AppendChild(root, doc->CreateElement("Gone"));
    ASSERT_NE(kept, nullptr);
    doc->SetText(gone, "5");
    doc->Remove(gone);
    EXPECT_EQ(doc->FirstChildElement(root, "Gone"), nullptr);
    EXPECT_EQ(doc->Text(gone), "5");
    doc->Remove(gone);  // no longer in the tree: nothing happens
    doc->SetText(loose, "1");
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(Saved(path), "<profile><Kept/></profile>");
}

TEST(MsxmlDocumentTest, FirstChildElementMatchesDirectChildElementsByExactName) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile><?S pi?><s>0</s><Deep><S>1</S></Deep><S>2</S><S>3</S></profile>");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node s = doc->FirstChildElement(doc->Root(), "S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(doc->Text(s), "2");
    EXPECT_EQ(doc->FirstChildElement(doc->Root(), "Missing"), nullptr);
    // Without a parent the document itself is searched: its root element.
    EXPECT_NE(doc->FirstChildElement(nullptr, "profile"), nullptr);
    EXPECT_EQ(doc->FirstChildElement(nullptr, "S"), nullptr);
}

// A name reaches MSXML as the query of the child search. Only plain element names are taken, so
// that no name is read as an expression that finds some other element.
TEST(MsxmlDocumentTest, NamesThatAreNotPlainElementNamesFindAndCreateNothing) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile a=\"1\"><Deep><S>1</S></Deep><S>2</S><T>3</T></profile>");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node root = doc->Root();
    const char* const queries[] = {
        "*",      "S[2]",   "S|T", "Deep/S", "//S", ".//S",    "..",   ".",
        "@a",     "text()", "S ",  " S",     "1S",  "-S",      "ns:S", "",
        "S or T", "node()", "S\n", "S]",     "S'",  "Deep//S", "\xC4",
    };
    for (const char* query : queries) {
        EXPECT_EQ(doc->FirstChildElement(root, query), nullptr) << query;
        EXPECT_EQ(doc->CreateElement(query), nullptr) << query;
    }
    EXPECT_EQ(doc->FirstChildElement(root, std::string("S\0T", 3)), nullptr);
    const char* const plain[] = {"S", "Deep", "T", "_x", "a.b-c_9"};
    for (const char* name : plain) {
        EXPECT_NE(doc->CreateElement(name), nullptr) << name;
    }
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

TEST(MsxmlDocumentTest, SaveReplacesTheProfileAndLeavesNoTemporaryFile) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    doc->SetText(doc->FirstChildElement(doc->Root(), "Old"), "2");
    ASSERT_TRUE(doc->Save(path));
    // A second save from the same document replaces its own file again.
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(Saved(path), "<profile><Old>2</Old></profile>");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.xml"});
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the profile keeps its attributes";
}

TEST(MsxmlDocumentTest, FailedSaveLeavesTheOldFileWhole) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(NewContent()->Save(path)) << "a read-only profile stays as it is";
    EXPECT_EQ(ReadFile(path), kOld);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

    CreateDirectoryA(dir.File("folder").c_str(), nullptr);
    EXPECT_FALSE(NewContent()->Save(dir.File("folder"))) << "a folder is not replaced";
    EXPECT_EQ(GetFileAttributesA(dir.File("folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(NewContent()->Save(dir.File("missing\\p.xml")));
    EXPECT_FALSE(NewContent()->Save(""));
    EXPECT_EQ(dir.Entries().size(), 2u) << "no temporary file is left";
    EXPECT_EQ(ReadFile(path), kOld);
}

// Another writer's profile, saved while this document was open, is not overwritten; a profile
// deleted meanwhile is written afresh.
TEST(MsxmlDocumentTest, SaveDoesNotOverwriteAProfileChangedSinceItWasLoaded) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string other = dir.File("other.xml");
    WriteFile(path, kOld);
    std::unique_ptr<XmlDocument> replaced = Loaded(path, LoadResult::kLoaded);
    WriteFile(other, "<profile><Theirs/></profile>");
    ASSERT_TRUE(MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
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
    DeleteFileA(path.c_str());
    EXPECT_TRUE(deleted->Save(path));
    EXPECT_EQ(Saved(path), "<profile><Theirs>longer</Theirs></profile>");
}

// The temporary files of a save whose process died are removed when the profile is next opened;
// those of this (live) process and files that only look like ours stay.
TEST(MsxmlDocumentTest, StaleTemporaryFilesOfDeadProcessesAreRemoved) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, kOld);
    // No process has this id: Windows gives out small multiples of four.
    const std::string dead = ".zdl-profile-999999997-0.tmp";
    const std::vector<std::string> kept = {
        ".zdl-profile-" + std::to_string(GetCurrentProcessId()) + "-0.tmp", ".zdl-profile-x-0.tmp",
        ".zdl-profile-999999997-0.old"};
    WriteFile(dir.File(dead), "<half");
    for (const std::string& name : kept) {
        WriteFile(dir.File(name), "<keep/>");
    }
    platform::RemoveStaleSaveFiles(path);
    EXPECT_FALSE(win32_test::FileExists(dir.File(dead)));
    for (const std::string& name : kept) {
        EXPECT_TRUE(win32_test::FileExists(dir.File(name))) << name;
    }
}

// A store that changed nothing does not touch the file: the same file (index) with the same
// last-write time, so that its access rights, attributes and streams stay as they are.
TEST(MsxmlDocumentTest, StoreThatChangesNothingLeavesTheFileItself) {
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
        EXPECT_EQ(store.ReadInt("ZdlVrk420", "A", 0), 4);
        store.WriteInt("ZdlVrk420", "A", 4);
        EXPECT_EQ(store.Close().outcome, platform::ProfileSave::Outcome::kUnchanged);
    }
    EXPECT_EQ(identity(), before);
}

// --- The table of host profiles shared with the native tests --------------------------------

// Under wine's MSXML: what it cannot keep as it was (other encodings, document types, NUL bytes,
// very deep nesting) it does not get to replace the host's file with; the failure is reported.
class MsxmlProfileCaseTest : public testing::TestWithParam<std::size_t> {};

TEST_P(MsxmlProfileCaseTest, NamingKeepsTheFileAndOkStoresOrReports) {
    ScratchDir dir;
    profile_cases::RunProfileCase(profile_cases::Cases()[GetParam()],
                                  profile_cases::Build::kWindows, dir.File("profile.xml"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"profile.xml"})
        << "nothing is left beside the profile";
}

INSTANTIATE_TEST_SUITE_P(HostProfiles, MsxmlProfileCaseTest,
                         testing::Range<std::size_t>(0, profile_cases::Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return profile_cases::TestName(param.param);
                         });

}  // namespace
