// One table of host profiles as they are found on real machines, and as a hostile user could
// leave them, each with what the plug-in must do with it in each build; compiled into the native
// tests (pugixml) and the Windows tests (MSXML under wine), and run by RunProfileCase against the
// profile store as the plug-in's three profile calls use it:
//
//  - naming the profile (the 42 reads) and stopping leave the file byte for byte;
//  - naming it, confirming the configuration (the 42 keys written) and stopping either store the
//    42 keys with everything else kept (in the native build byte for byte, the section added
//    before the root's end tag; under MSXML as XML, in the file's own encoding), or leave the file
//    byte for byte and report the failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/xml_document.h"
#include "profile/xml_profile.h"
#include "tests/support/setting_keys.h"

namespace profile_cases {

enum class Build { kNative, kWindows };

// What confirming the configuration does to the file.
enum class AfterOk {
    kStored,           // the 42 keys reach the file, the rest of it is kept
    kLeftAndReported,  // the file stays byte for byte, and the close reports why
};

// How a case's text becomes the file's bytes.
enum class Form {
    kUtf8,     // the text's characters (code points up to U+00FF) in UTF-8
    kUtf8Bom,  // the same after a UTF-8 byte-order mark
    kUtf16Le,  // in UTF-16 little-endian after its byte-order mark
    kUtf16Be,  // in UTF-16 big-endian after its byte-order mark
    kBytes,    // the text's bytes as they are (Latin-1 and other 8-bit files)
};

struct Case {
    std::string name;
    std::string before;  // the file's text up to where a new section goes (the root's end tag)
    std::string after;   // the rest of the file's text
    Form form;
    AfterOk native;
    AfterOk windows;
    // The native file's text after OK when the section is not simply added between before and
    // after (the profile holds it already).
    std::string storedNative = {};
};

constexpr const char* kSection = "ZdlVrk420";

// The value OK stores in key number i: none of them is a value the cases' files hold.
inline std::int32_t StoredValue(std::size_t i) {
    return 100 + static_cast<std::int32_t>(i);
}

inline std::string Section(std::int32_t base, bool increasing) {
    std::string text = "<ZdlVrk420>";
    const std::vector<std::string> keys = testsupport::SettingKeysInOrder();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::int32_t value = increasing ? base + static_cast<std::int32_t>(i) : base;
        text += "<" + keys[i] + ">" + std::to_string(value) + "</" + keys[i] + ">";
    }
    return text + "</ZdlVrk420>";
}

inline std::string Encoded(const std::string& text, Form form) {
    std::string out;
    switch (form) {
        case Form::kBytes:
            return text;
        case Form::kUtf8Bom:
            out = "\xEF\xBB\xBF";
            [[fallthrough]];
        case Form::kUtf8:
            for (const char c : text) {
                const auto cp = static_cast<unsigned char>(c);
                if (cp < 0x80) {
                    out += c;
                } else {
                    out += static_cast<char>(0xC0 | (cp >> 6));
                    out += static_cast<char>(0x80 | (cp & 0x3F));
                }
            }
            return out;
        case Form::kUtf16Le:
        case Form::kUtf16Be: {
            const bool big = form == Form::kUtf16Be;
            out = big ? "\xFE\xFF" : "\xFF\xFE";
            for (const char c : text) {
                const char units[2] = {big ? '\0' : c, big ? c : '\0'};
                out.append(units, 2);
            }
            return out;
        }
    }
    return out;
}

inline std::vector<Case> MakeCases() {
    using A = AfterOk;
    const std::string host =
        "\r\n  <Host name='Fr\xE4se 1'>Fr\xE4se</Host>\r\n  <Empty></Empty>\r\n";
    const std::string utf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>" + host;
    const std::string utf16Decl = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<profile>" + host;
    std::string nested = "<profile><Host>deep</Host>";
    for (int i = 0; i < 100000; ++i) {
        nested += "<N>";
    }
    for (int i = 0; i < 100000; ++i) {
        nested += "</N>";
    }
    // 10 MB in some ten thousand elements (MSXML under wine takes seconds for each hundred
    // thousand elements it loads; the nesting case above has those).
    std::string large = "<profile>\r\n<Host>large</Host>\r\n<Preferences>";
    for (int i = 0; large.size() < 10 * 1024 * 1024; ++i) {
        const std::string n = std::to_string(i);
        large += "<Macro" + n + ">" + std::string(1000, 'G') + "</Macro" + n + ">\r\n";
    }
    large += "</Preferences>\r\n";
    const std::string twice = "<profile><Host>x</Host>" + Section(7, false);
    const std::string second = "<ZdlVrk420><BUTTON0>9</BUTTON0></ZdlVrk420></profile>";

    return {
        {"UTF-8, declared", utf8Decl, "</profile>\r\n", Form::kUtf8, A::kStored, A::kStored},
        {"UTF-8 with a byte-order mark", utf8Decl, "</profile>\r\n", Form::kUtf8Bom, A::kStored,
         A::kStored},
        {"UTF-16 little-endian, byte-order mark and declaration", utf16Decl, "</profile>\r\n",
         Form::kUtf16Le, A::kStored, A::kLeftAndReported},
        {"UTF-16 big-endian, byte-order mark and declaration", utf16Decl, "</profile>\r\n",
         Form::kUtf16Be, A::kStored, A::kLeftAndReported},
        {"ISO-8859-1 declared, a letter beyond ASCII",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<profile>" + host, "</profile>\r\n",
         Form::kBytes, A::kStored, A::kLeftAndReported},
        {"windows-1252 declared, letters beyond ASCII",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<profile>" + host +
             "<Euro>\x80</Euro>",
         "</profile>\r\n", Form::kBytes, A::kStored, A::kLeftAndReported},
        {"Latin-1 bytes, no declaration", "<profile>" + host, "</profile>", Form::kBytes,
         A::kStored, A::kLeftAndReported},
        {"LF line ends", "<profile>\n  <Host>a</Host>\n", "</profile>\n", Form::kUtf8, A::kStored,
         A::kStored},
        {"CRLF line ends", "<profile>\r\n  <Host>a</Host>\r\n", "</profile>\r\n", Form::kUtf8,
         A::kStored, A::kStored},
        {"mixed line ends", "<profile>\r\n  <Host>a\rb</Host>\n", "</profile>\r", Form::kUtf8,
         A::kStored, A::kStored},
        {"0 bytes", "", "", Form::kBytes, A::kLeftAndReported, A::kLeftAndReported},
        {"white space only", " \r\n\t\r\n", "", Form::kBytes, A::kLeftAndReported,
         A::kLeftAndReported},
        {"comments only", "<?xml version=\"1.0\"?>\r\n<!-- profile -->\r\n", "", Form::kUtf8,
         A::kLeftAndReported, A::kLeftAndReported},
        {"NUL bytes after the root", "<?xml version=\"1.0\"?><profile><Host>a</Host>",
         std::string("</profile>\r\n\0\0\0", 16), Form::kBytes, A::kStored, A::kStored},
        {"single quotes and white space in tags",
         "<?xml version='1.0' encoding='UTF-8' ?>\r\n<profile version = '2' >\r\n"
         "  <Host a='say \"hi\"' b = \"x\" >1</Host >\r\n  <E ></E >\r\n",
         "</profile >\r\n", Form::kUtf8, A::kStored, A::kStored},
        {"document type with an entity bomb",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE profile [\r\n <!ENTITY a \"aaaaaaaaaa\">\r\n"
         " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\r\n"
         " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\r\n"
         " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\r\n]>\r\n"
         "<profile><Host>&d;</Host>",
         "</profile>\r\n", Form::kUtf8, A::kStored, A::kLeftAndReported},
        {"document type with an external entity",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE profile [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "\r\n<profile><Host>&x;</Host>",
         "</profile>\r\n", Form::kUtf8, A::kStored, A::kStored},
        {"100,000 nested elements", nested, "</profile>", Form::kUtf8, A::kStored,
         A::kLeftAndReported},
        {"a profile of 10 MB", large, "</profile>\r\n", Form::kUtf8, A::kStored, A::kStored},
        {"the section twice: the first is written, the second stays", twice + second, "",
         Form::kUtf8, A::kStored, A::kStored,
         "<profile><Host>x</Host>" + Section(StoredValue(0), true) + second},
    };
}

// The cases, made once.
inline const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = MakeCases();
    return cases;
}

// A test name made of a case's name.
inline std::string TestName(std::size_t index) {
    std::string name;
    for (const char c : Cases()[index].name) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The host names its profile: the store is opened and all 42 keys read, then closed.
inline platform::ProfileSave NameProfile(const std::string& path) {
    profile::XmlProfile store(path, true);
    for (const std::string& key : testsupport::SettingKeysInOrder()) {
        store.ReadInt(kSection, key, -1);
    }
    return store.Close();
}

// The user confirms the configuration: all 42 keys written.
inline platform::ProfileSave ConfirmConfiguration(const std::string& path) {
    profile::XmlProfile store(path, true);
    const std::vector<std::string> keys = testsupport::SettingKeysInOrder();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        store.WriteInt(kSection, keys[i], StoredValue(i));
    }
    return store.Close();
}

inline platform::ProfileSave Stop(const std::string& path) {
    return profile::XmlProfile(path, true).Close();
}

// The text of the root's first child element named name, as the XML component reads it.
inline std::string HostText(const std::string& path, const char* name) {
    const std::unique_ptr<platform::XmlDocument> doc = platform::CreateXmlDocument();
    if (!doc || doc->Load(path) != platform::XmlDocument::LoadResult::kLoaded) {
        return "(no profile)";
    }
    return doc->Text(doc->FirstChildElement(doc->Root(), name));
}

inline void RunProfileCase(const Case& c, Build build, const std::string& path) {
    using Outcome = platform::ProfileSave::Outcome;
    SCOPED_TRACE(c.name);
    const std::string original = Encoded(c.before + c.after, c.form);
    WriteAll(path, original);

    EXPECT_EQ(NameProfile(path).outcome, Outcome::kUnchanged);
    EXPECT_EQ(Stop(path).outcome, Outcome::kUnchanged);
    ASSERT_TRUE(ReadAll(path) == original) << "naming and stopping leave the file byte for byte";

    const std::string hostBefore = HostText(path, "Host");
    EXPECT_EQ(NameProfile(path).outcome, Outcome::kUnchanged);
    const platform::ProfileSave confirmed = ConfirmConfiguration(path);
    EXPECT_EQ(Stop(path).outcome, Outcome::kUnchanged);
    const std::string saved = ReadAll(path);
    const AfterOk expected = build == Build::kNative ? c.native : c.windows;
    if (expected == AfterOk::kLeftAndReported) {
        EXPECT_EQ(confirmed.outcome, Outcome::kFailed);
        EXPECT_FALSE(confirmed.reason.empty());
        EXPECT_TRUE(saved == original) << "the file stays byte for byte";
        return;
    }
    ASSERT_EQ(confirmed.outcome, Outcome::kWritten) << confirmed.reason;
    EXPECT_EQ(saved.find("root:"), std::string::npos)
        << "no file an external entity names is read into the profile";
    if (build == Build::kNative) {
        const std::string stored = c.storedNative.empty()
                                       ? c.before + Section(StoredValue(0), true) + c.after
                                       : c.storedNative;
        EXPECT_TRUE(saved == Encoded(stored, c.form)) << "the rest of the file byte for byte";
    } else {
        // Written by the component, as XML: the host's content reads as it did, the file is in
        // its own encoding, and the keys read back. (MSXML writes UTF-8 without a byte-order
        // mark; UTF-16 keeps its mark.)
        EXPECT_EQ(HostText(path, "Host"), hostBefore);
        const bool utf16 = c.form == Form::kUtf16Le || c.form == Form::kUtf16Be;
        EXPECT_EQ(saved.substr(0, utf16 ? 2 : 1), utf16 ? original.substr(0, 2) : "<");
        profile::XmlProfile store(path, true);
        const std::vector<std::string> keys = testsupport::SettingKeysInOrder();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(store.ReadInt(kSection, keys[i], -1), StoredValue(i)) << keys[i];
        }
    }
    // Named again and stopped: nothing changed, nothing written.
    EXPECT_EQ(NameProfile(path).outcome, Outcome::kUnchanged);
    EXPECT_EQ(Stop(path).outcome, Outcome::kUnchanged);
    EXPECT_TRUE(ReadAll(path) == saved);
}

}  // namespace profile_cases
