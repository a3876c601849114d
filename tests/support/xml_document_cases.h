// The XML document's checks that hold alike in both builds, on one document code: what it keeps
// of a host's file, how it tells the load outcomes apart, texts, element handles, names taken
// literally, and another writer's profile never saved over. Compiled into the native tests and the
// Windows tests (under wine), each of which runs every check of Checks() in a scratch folder of its
// own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/xml_document.h"

namespace xml_document_cases {

using xml::XmlDocument;
using LoadResult = XmlDocument::LoadResult;

#if defined(_WIN32)
// Kept as a build-time choice so that the paths handed to the document code use the platform's own
// separator: a backslash on Windows, a slash elsewhere.
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The separator is put in without a look at what folder ends with, so folder is given without a
// trailing one: "d" and "p.xml" give "d/p.xml" or "d\p.xml".
inline std::string File(const std::string& folder, const std::string& name) {
    return folder + kSeparator + name;
}

// The file's bytes, or nullopt when the path cannot be opened or is a folder. A missing file
// therefore compares unequal to an expected empty string as well, and the checks can compare the
// result directly with the bytes they expect.
inline std::optional<std::string> ReadFile(const std::string& path) {
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    // On some platforms a stream opens on a folder without failing, so the stream's state alone
    // does not settle it. The overload with an error code keeps a failed query from throwing.
    if (!in || std::filesystem::is_directory(path, error)) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. Binary mode matters on Windows, where text mode would turn each
// "\n" into "\r\n" and so spoil the cases on line endings and on UTF-16.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file. A Load or Save that follows sees all the bytes and meets no handle still open on them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Loads path into a new document and notes a failure of the running test when the outcome is not
// the expected one. The expectations are non-fatal because googletest's ASSERT macros need a
// function returning void, so the caller gets its document back even after a wrong outcome.
inline std::unique_ptr<XmlDocument> Loaded(const std::string& path, LoadResult expected) {
    std::unique_ptr<XmlDocument> doc = xml::CreateXmlDocument();
    EXPECT_NE(doc, nullptr);
    EXPECT_EQ(doc->Load(path), expected) << path;
    return doc;
}

// One file content that has to survive a load and a save. bytes is a std::string and no C string,
// because the UTF-16 cases contain NUL bytes.
struct RoundTripCase {
    const char* what;
    std::string bytes;
};

// Everything a host may have written comes back byte for byte from a load and a save.
inline void LoadAndSaveKeepTheFileByteForByte(const std::string& folder) {
    // The UTF-16 cases pass their length, or the string would end at the first NUL: 2 bytes of
    // mark and 5 units of 2 bytes make 12. The units D83D DE00 are the surrogate pair of U+1F600.
    // In the last case the literal is split after \x18 because a hex escape takes in all hex
    // digits that follow, and the b would become part of it.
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
        {"UTF-16 with a character beyond the Basic Multilingual Plane (a surrogate pair)",
         std::string("\xFF\xFE<\0p\0>\0\x3D\xD8\x00\xDE<\0/\0p\0>\0", 20)},
        {"UTF-16 big-endian with a character beyond the Basic Multilingual Plane",
         std::string("\xFE\xFF\0<\0p\0>\xD8\x3D\xDE\x00\0<\0/\0p\0>", 20)},
        {"control character in a text",
         "<profile><LastUser>a\x18"
         "b</LastUser></profile>"},
    };
    // Both file names are used again by the next case. From the second case on, out.xml already
    // holds the previous result, so the save must also succeed over an existing file that is not
    // the one the document was loaded from.
    for (const RoundTripCase& c : cases) {
        const std::string in = File(folder, "in.xml");
        const std::string out = File(folder, "out.xml");
        WriteFile(in, c.bytes);
        std::unique_ptr<XmlDocument> doc = Loaded(in, LoadResult::kLoaded);
        // Fatal, and so ends the whole check: after a failed save, out.xml could still hold the
        // bytes of an earlier case and the comparison would mislead.
        ASSERT_TRUE(doc->Save(out)) << c.what;
        EXPECT_EQ(ReadFile(out), c.bytes) << c.what;
    }
}

// A change replaces only the bytes of what changed: everything else of the file, in any form XML
// allows and any encoding pugixml reads, stays as it was written.
struct EditCase {
    // Printed with a failure to tell which row of the table it belongs to.
    const char* what;
    std::string before;
    // Applied to the loaded document before its one save; it may make several changes.
    std::function<void(XmlDocument&)> edit;
    // The complete file expected after the save, not just the changed part, so that a byte altered
    // anywhere else fails the case as well.
    std::string after;
};

// The first child element of the root named name.
inline XmlDocument::Node Child(XmlDocument& doc, const char* name) {
    // Looks only at direct children of the root and takes the first in document order, so of
    // "<K/><K>9</K>" it gives the empty one.
    return doc.FirstChildElement(doc.Root(), name);
}

// Replaces the whole content of K, comments included: "1<!-- </K> -->" becomes "2", while the
// attributes and the white space inside the tags stay.
inline void SetK(XmlDocument& doc) {
    doc.SetText(Child(doc, "K"), "2");
}

// Gives S a last child "<N>5<M/></N>". N is attached first and filled afterwards, so the changes
// also go through an element that is already in the tree.
inline void AppendToS(XmlDocument& doc) {
    const XmlDocument::Node n = doc.AppendChild(Child(doc, "S"), doc.CreateElement("N"));
    // Has to come before M is appended: SetText replaces all content of the element and would
    // displace M again.
    doc.SetText(n, "5");
    doc.AppendChild(n, doc.CreateElement("M"));
}

// Takes out A with everything in it, including the inner A of the case that uses this. The white
// space before and after A is left, which is why that case expects a line holding only two blanks.
inline void RemoveAFromS(XmlDocument& doc) {
    doc.Remove(doc.FirstChildElement(Child(doc, "S"), "A"));
}

// Text of code points up to U+00FF, in UTF-16 or UTF-32 (units of 2 or 4 bytes) after the
// byte-order mark.
inline std::string Wide(std::string_view latin1, std::size_t unit, bool bigEndian) {
    // Each input byte is one code point, so a letter beyond ASCII is given as its Latin-1 byte
    // (\xE9), not as UTF-8. No surrogate pairs are ever needed, since U+00FF fits in one unit.
    std::string out;
    const auto append = [&](unsigned cp) {
        for (std::size_t k = 0; k < unit; ++k) {
            // Picks the byte of cp that goes to place k of the unit. For 0xFEFF in 2 bytes,
            // little-endian shifts by 0 and then 8 and gives FF FE; big-endian shifts by 8 and
            // then 0 and gives FE FF.
            const std::size_t shift = 8 * (bigEndian ? unit - 1 - k : k);
            out += static_cast<char>((cp >> shift) & 0xFF);
        }
    };
    // The mark goes through the same function as the text, so its byte order and width always
    // agree with the units after it.
    append(0xFEFF);
    for (const char c : latin1) {
        // The cast keeps a byte above 7F from being sign-extended where char is signed: \xE9 would
        // become FFFFFFE9 and be written as E9 FF in UTF-16 instead of E9 00.
        append(static_cast<unsigned char>(c));
    }
    return out;
}

inline std::string Utf16(std::string_view latin1, bool bigEndian) {
    return Wide(latin1, 2, bigEndian);
}

// Runs each edit on a file that is loaded from and saved to the same path, then compares the
// complete file with the bytes expected.
inline void ChangesReplaceOnlyTheirOwnBytes(const std::string& folder) {
    // The length is given because the literal alone would count as an empty string. The same two
    // bytes end both the before and the after of the first case.
    const std::string nul("\0\0", 2);
    // Where an element written self-closed receives children, only its slash goes and an end tag
    // is added: "<S a='1' />" becomes "<S a='1' >...</S>", with the blank kept. The texts that
    // look like </K> or /> inside comments, CDATA, instructions and attribute values must not be
    // taken for the place of the change.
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
             // Two changes at separate places of the file, written by a single save: the content
             // of K, and the opening up of the self-closed S after it.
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
    const std::string path = File(folder, "p.xml");
    for (const EditCase& c : cases) {
        // Must come before the load, since a file changed after the load would make the save
        // refuse.
        WriteFile(path, c.before);
        std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
        c.edit(*doc);
        const XmlDocument::SaveResult saved = doc->Save(path);
        // Non-fatal, so the remaining encodings and forms are still tried; the reason tells why
        // the save was refused.
        EXPECT_TRUE(saved) << c.what << ": " << saved.reason;
        EXPECT_EQ(ReadFile(path), c.after) << c.what;
    }
}

// One state of the file before a load, with the outcome and the presence of a root element that
// should follow from it.
struct LoadCase {
    const char* what;
    std::optional<std::string> bytes;  // none: no file
    LoadResult expected;
    // True in just those rows that expect kLoaded: after any other outcome the document must offer
    // no root.
    bool hasRoot;
};

inline void LoadTellsDocumentMissingFileAndUnparseableApart(const std::string& folder) {
    // The UTF-16 row keeps 7 bytes: the mark, two whole units for "<p", and only the first byte of
    // the unit for "/". An existing file without any element counts as unparseable and not as
    // missing, so a caller can tell it from a profile that was never there.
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
    for (const LoadCase& c : cases) {
        const std::string path = File(folder, "p.xml");
        // The cases share one path, so the file of the case before has to go; otherwise the "no
        // file" row would find the profile written by the first row. Removing a file that is not
        // there is no error.
        std::filesystem::remove(path);
        if (c.bytes) {
            WriteFile(path, *c.bytes);
        }
        std::unique_ptr<XmlDocument> doc = Loaded(path, c.expected);
        EXPECT_EQ(doc->Root() != nullptr, c.hasRoot) << c.what;
    }
    // An empty path counts as no file, which NewContent relies on to start an empty document.
    EXPECT_EQ(xml::CreateXmlDocument()->Load(""), LoadResult::kNoFile);
    // A folder is there, but is no document: it must not be taken for a missing file.
    EXPECT_EQ(xml::CreateXmlDocument()->Load(folder), LoadResult::kUnparseable);
}

// content is placed as it stands between the tags of A; text is what Text must return for it, in
// UTF-8.
struct TextCase {
    const char* content;
    const char* text;
};

inline void TextIsTheDecodedContentWithoutSurroundingWhiteSpace(const std::string& folder) {
    // The trimming comes after the decoding, so blanks inside CDATA go too. Text of child elements
    // is joined in order and comments are left out: "1<B>2</B><!-- 3 -->4" gives "124". References
    // to an unknown name, to NUL or to a lone surrogate, and a bare "&", stay as written, while
    // &#228; becomes the two bytes C3 A4.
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
    for (const TextCase& c : cases) {
        WriteFile(File(folder, "p.xml"),
                  std::string("<profile><A>") + c.content + "</A></profile>");
        std::unique_ptr<XmlDocument> doc = Loaded(File(folder, "p.xml"), LoadResult::kLoaded);
        const XmlDocument::Node a = doc->FirstChildElement(doc->Root(), "A");
        // Fatal, because the next line reads the text through this handle.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(doc->Text(a), c.text) << c.content;
    }
}

// Follows one new text through all its forms: as read back at once, as escaped in the saved file,
// and as read from that file by a second document.
inline void SetTextReplacesTheContentAndIsEscapedInTheFile(const std::string& folder) {
    const std::string path = File(folder, "p.xml");
    WriteFile(path, "<profile><A x=\"1\">old<B>inner</B></A></profile>");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node a = doc->FirstChildElement(doc->Root(), "A");
    // Fetched before SetText, since afterwards B can no longer be found under A and only a handle
    // taken earlier still leads to it.
    const XmlDocument::Node b = doc->FirstChildElement(a, "B");
    // The trailing carriage return is there for the file: Text trims it away, but the save must
    // write it as &#13;, because an XML parser turns a raw one into a line feed.
    doc->SetText(a, "a<b&c>\r");
    EXPECT_EQ(doc->Text(a), "a<b&c>");
    // The element that the new text displaced stays usable, outside the tree.
    EXPECT_EQ(doc->Text(b), "inner");
    ASSERT_TRUE(doc->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><A x=\"1\">a&lt;b&amp;c&gt;&#13;</A></profile>");
    std::unique_ptr<XmlDocument> reloaded = Loaded(path, LoadResult::kLoaded);
    // Shows that the escapes decode to the same text; the carriage return is trimmed here as well.
    EXPECT_EQ(reloaded->Text(reloaded->FirstChildElement(reloaded->Root(), "A")), "a<b&c>");
}

inline void ElementsOutsideTheTreeAreNotSavedAndKeepTheirHandles(const std::string& folder) {
    const std::string path = File(folder, "p.xml");
    std::unique_ptr<XmlDocument> doc = xml::CreateXmlDocument();
    // Needs a folder without a p.xml, one reason why each check has a scratch folder of its own.
    EXPECT_EQ(doc->Load(path), LoadResult::kNoFile);
    // Creating an element does not attach it, so the document still has no root on the next line.
    const XmlDocument::Node loose = doc->CreateElement("Loose");
    EXPECT_EQ(doc->Root(), nullptr);
    // A null parent means the document itself: the element becomes the root, and its handle stays
    // the same.
    const XmlDocument::Node root = doc->AppendChild(nullptr, doc->CreateElement("profile"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(doc->Root(), root);
    // The document holds one root element.
    EXPECT_EQ(doc->AppendChild(nullptr, doc->CreateElement("second")), nullptr);

    const XmlDocument::Node kept = doc->AppendChild(root, doc->CreateElement("Kept"));
    const XmlDocument::Node gone = doc->AppendChild(root, doc->CreateElement("Gone"));
    // Set while Gone is still in the tree and read again after its removal, to show that the
    // removed element keeps its content.
    doc->SetText(gone, "5");
    doc->Remove(gone);
    EXPECT_EQ(doc->FirstChildElement(root, "Gone"), nullptr);
    EXPECT_EQ(doc->Text(gone), "5");
    // Changing an element that was never attached must work and yet leave no trace in the file.
    doc->SetText(loose, "1");
    EXPECT_NE(kept, nullptr);
    ASSERT_TRUE(doc->Save(path));
    // Neither Loose nor Gone nor the refused second root appears, and an element without content
    // is written in the short form.
    EXPECT_EQ(ReadFile(path), "<profile><Kept/></profile>");
}

inline void FirstChildElementMatchesDirectChildElementsByExactName(const std::string& folder) {
    const std::string path = File(folder, "p.xml");
    // Three decoys stand before the right element: an instruction named S, an s in lower case, and
    // an S one level deeper. The text 2 marks the first direct match and 3 a later one.
    WriteFile(path, "<profile><?S pi?><s>0</s><Deep><S>1</S></Deep><S>2</S><S>3</S></profile>");
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node s = doc->FirstChildElement(doc->Root(), "S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(doc->Text(s), "2");
    EXPECT_EQ(doc->FirstChildElement(doc->Root(), "Missing"), nullptr);
}

// Names are element names taken literally, never read as a query: a name that looks like one
// finds nothing, and an element whose name is no XML name cannot reach the file (the new file's
// parse refuses it, and the old file stays).
inline void NamesAreTakenLiterally(const std::string& folder) {
    const std::string path = File(folder, "p.xml");
    const std::string old = "<profile a=\"1\"><Deep><S>1</S></Deep><S>2</S><T>3</T></profile>";
    WriteFile(path, old);
    std::unique_ptr<XmlDocument> doc = Loaded(path, LoadResult::kLoaded);
    const XmlDocument::Node root = doc->Root();
    // Read as XPath, several of these would find something here: "Deep/S" the nested element, "@a"
    // the root's attribute, "." the root itself.
    for (const char* query : {"*", "S[2]", "S|T", "Deep/S", "//S", ".", "..", "@a", "text()"}) {
        EXPECT_EQ(doc->FirstChildElement(root, query), nullptr) << query;
    }
    // The length keeps the NUL and the T in the name. A lookup that stopped at the NUL would find
    // the element S instead.
    EXPECT_EQ(doc->FirstChildElement(root, std::string("S\0T", 3)), nullptr);
    for (const char* notXml : {"S[2]", "a b", "1S", "<x>"}) {
        // A fresh document for each name, so that an unusable element from the round before cannot
        // be what makes this save fail.
        std::unique_ptr<XmlDocument> changed = Loaded(path, LoadResult::kLoaded);
        // The name is not refused here; the refusal is expected only at the save.
        changed->AppendChild(changed->Root(), changed->CreateElement(notXml));
        const XmlDocument::SaveResult saved = changed->Save(path);
        EXPECT_FALSE(saved) << notXml;
        EXPECT_EQ(saved.reason, "the new file did not read back as the profile that was written");
        // The unchanged file is also what the next round loads.
        EXPECT_EQ(ReadFile(path), old) << notXml;
    }
}

// Another writer's profile, saved while this document was open, is not overwritten; a profile
// deleted meanwhile is written afresh.
inline void SaveDoesNotOverwriteAProfileChangedSinceItWasLoaded(const std::string& folder) {
    // Four situations in turn, and the order matters: the second loads the file that the first
    // left at path, and the fourth loads what the second left there.
    const std::string path = File(folder, "p.xml");
    const std::string other = File(folder, "other.xml");
    WriteFile(path, "<profile><Old>1</Old></profile>");
    std::unique_ptr<XmlDocument> replaced = Loaded(path, LoadResult::kLoaded);
    WriteFile(other, "<profile><Theirs/></profile>");
    // The other writer replaces the file as a whole, by renaming a finished one over it.
    std::filesystem::rename(other, path);
    EXPECT_FALSE(replaced->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Theirs/></profile>");

    std::unique_ptr<XmlDocument> rewritten = Loaded(path, LoadResult::kLoaded);
    // Here the same file is rewritten in place, with content of another length.
    WriteFile(path, "<profile><Theirs>longer</Theirs></profile>");
    EXPECT_FALSE(rewritten->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Theirs>longer</Theirs></profile>");

    // This document saw no file when it loaded, so one that has appeared by the time of the save
    // belongs to someone else and must stay.
    std::unique_ptr<XmlDocument> created = Loaded(File(folder, "new.xml"), LoadResult::kNoFile);
    created->AppendChild(nullptr, created->CreateElement("profile"));
    WriteFile(File(folder, "new.xml"), "<theirs/>");
    EXPECT_FALSE(created->Save(File(folder, "new.xml")));
    EXPECT_EQ(ReadFile(File(folder, "new.xml")), "<theirs/>");

    std::unique_ptr<XmlDocument> deleted = Loaded(path, LoadResult::kLoaded);
    std::filesystem::remove(path);
    // With no file at path there is nothing of another writer's to lose, so the save goes through
    // and writes the content that was loaded.
    EXPECT_TRUE(deleted->Save(path));
    EXPECT_EQ(ReadFile(path), "<profile><Theirs>longer</Theirs></profile>");
}

// A new document, with no file, ready to be saved over another.
inline std::unique_ptr<XmlDocument> NewContent() {
    std::unique_ptr<XmlDocument> doc = xml::CreateXmlDocument();
    // The outcome is not looked at: an empty path gives kNoFile and leaves a document without a
    // root, which the next line adds.
    doc->Load("");
    const XmlDocument::Node root = doc->AppendChild(nullptr, doc->CreateElement("profile"));
    // New is attached before it is filled, as the innermost call runs first. Its text is 4000
    // characters long.
    doc->SetText(doc->AppendChild(root, doc->CreateElement("New")), std::string(4000, '7'));
    return doc;
}

// Every check, with its name.
inline const std::vector<std::pair<const char*, void (*)(const std::string&)>>& Checks() {
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid. A new check has to be entered here, or the tests that go through this list will
    // not run it.
    static const std::vector<std::pair<const char*, void (*)(const std::string&)>> checks = {
        {"LoadAndSaveKeepTheFileByteForByte", LoadAndSaveKeepTheFileByteForByte},
        {"ChangesReplaceOnlyTheirOwnBytes", ChangesReplaceOnlyTheirOwnBytes},
        {"LoadTellsDocumentMissingFileAndUnparseableApart",
         LoadTellsDocumentMissingFileAndUnparseableApart},
        {"TextIsTheDecodedContentWithoutSurroundingWhiteSpace",
         TextIsTheDecodedContentWithoutSurroundingWhiteSpace},
        {"SetTextReplacesTheContentAndIsEscapedInTheFile",
         SetTextReplacesTheContentAndIsEscapedInTheFile},
        {"ElementsOutsideTheTreeAreNotSavedAndKeepTheirHandles",
         ElementsOutsideTheTreeAreNotSavedAndKeepTheirHandles},
        {"FirstChildElementMatchesDirectChildElementsByExactName",
         FirstChildElementMatchesDirectChildElementsByExactName},
        {"NamesAreTakenLiterally", NamesAreTakenLiterally},
        {"SaveDoesNotOverwriteAProfileChangedSinceItWasLoaded",
         SaveDoesNotOverwriteAProfileChangedSinceItWasLoaded},
    };
    return checks;
}

}  // namespace xml_document_cases
