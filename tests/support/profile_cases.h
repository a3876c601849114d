// One table of host profiles as they are found on real machines, and as a hostile user could
// leave them, each with the one thing the plug-in must do with it; compiled into the native tests
// and the Windows tests (under wine), and run by RunProfileCase against the profile store as the
// plug-in's three profile calls use it:
//
//  - naming the profile (a read of every key) and stopping leave the file byte for byte;
//  - naming it, confirming the configuration (every key written) and stopping either store the
//    keys with every other byte kept (the section added before the root's end tag, or the
//    changed keys' contents replaced in a section the file holds), in the file's own encoding, or
//    leave the file byte for byte and report the failure.
//
// And one table of profile locations that a file layer could get wrong (a '%' read as an escape,
// a path longer than the old limit once a temporary file's name is added, a name too long to be
// carried in the save's files' names), run by
// RunLocationCase; and the files a killed save leaves beside its profile, with files that only
// look like them, run by RunLeftoverCases.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/save_file_names.h"
#include "profile/xml_profile.h"
#include "tests/support/setting_keys.h"
#include "xml/xml_document.h"

namespace profile_cases {

// What confirming the configuration does to the file.
enum class AfterOk {
    kStored,           // all keys reach the file, the rest of it is kept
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
    AfterOk afterOk;
    // The file's text after OK when the section is not simply added between before and after
    // (the profile holds it already).
    std::string stored = {};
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

// A section the file holds already, in the file's own layout: each key after indent, then a
// comment before the end tag. The keys hold what OK stores, except the keys numbered in old, which
// hold 7 (before OK) and are the only ones OK changes.
inline std::string HeldSection(const std::string& indent, const std::vector<std::size_t>& old,
                               bool beforeOk) {
    std::string text = "<ZdlVrk420>";
    const std::vector<std::string> keys = testsupport::SettingKeysInOrder();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const bool changes = std::find(old.begin(), old.end(), i) != old.end();
        const std::int32_t value = changes && beforeOk ? 7 : StoredValue(i);
        text += indent + "<" + keys[i] + ">" + std::to_string(value) + "</" + keys[i] + ">";
    }
    return text + indent + "<!-- the pendant's keys -->" + indent + "</ZdlVrk420>";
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
    const std::string latin1Decl =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<profile>" + host;
    const std::string cp1252Decl =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<profile>" + host +
        "  <Euro>\x80 \x9C</Euro>\r\n";
    std::string nested = "<profile><Host>deep</Host>";
    for (int i = 0; i < 100000; ++i) {
        nested += "<N>";
    }
    for (int i = 0; i < 100000; ++i) {
        nested += "</N>";
    }
    // 10 MB in some ten thousand elements.
    std::string large = "<profile>\r\n<Host>large</Host>\r\n<Preferences>";
    for (int i = 0; large.size() < 10 * 1024 * 1024; ++i) {
        const std::string n = std::to_string(i);
        large += "<Macro" + n + ">" + std::string(1000, 'G') + "</Macro" + n + ">\r\n";
    }
    large += "</Preferences>\r\n";
    const std::string twice = "<profile><Host>x</Host>" + Section(7, false);
    const std::string second = "<ZdlVrk420><BUTTON0>9</BUTTON0></ZdlVrk420></profile>";
    // A host's file in every form XML allows it, the section held already: OK changes the
    // contents of the keys that change (the first, AXIS2, the last) and nothing else.
    const auto formsAround = [](const std::string& section) {
        return "<?xml version='1.0' encoding='UTF-8'?>\r\n<!-- the host's profile -->\r\n"
               "<profile version='2'>\r\n\t<Host name='Fr\xE4se' unit = \"mm\" >\t1\t</Host >\r\n"
               "\t<E></E>\r\n\t<F/>\r\n\t<!-- the plug-in's settings -->\r\n\t" +
               section + "\r\n</profile>\r\n";
    };
    const std::size_t axis2 = testsupport::SettingKeyIndex("AXIS2");
    const std::vector<std::size_t> three = {0, axis2, testsupport::SettingKeysInOrder().size() - 1};
    // One key (AXIS2) changes in a section held in a file of another encoding.
    const std::vector<std::size_t> one = {axis2};
    const auto held = [&](const std::string& decl, bool beforeOk) {
        return decl + "  " + HeldSection("\r\n    ", one, beforeOk) + "\r\n</profile>\r\n";
    };

    return {
        {"UTF-8, declared", utf8Decl, "</profile>\r\n", Form::kUtf8, A::kStored},
        {"UTF-8 with a byte-order mark", utf8Decl, "</profile>\r\n", Form::kUtf8Bom, A::kStored},
        {"UTF-16 little-endian, byte-order mark and declaration", utf16Decl, "</profile>\r\n",
         Form::kUtf16Le, A::kStored},
        {"UTF-16 big-endian, byte-order mark and declaration", utf16Decl, "</profile>\r\n",
         Form::kUtf16Be, A::kStored},
        {"ISO-8859-1 declared, a letter beyond ASCII", latin1Decl, "</profile>\r\n", Form::kBytes,
         A::kStored},
        {"windows-1252 declared, letters beyond ASCII", cp1252Decl, "</profile>\r\n", Form::kBytes,
         A::kStored},
        {"Latin-1 bytes, no declaration", "<profile>" + host, "</profile>", Form::kBytes,
         A::kStored},
        {"LF line ends", "<profile>\n  <Host>a</Host>\n", "</profile>\n", Form::kUtf8, A::kStored},
        {"CRLF line ends", "<profile>\r\n  <Host>a</Host>\r\n", "</profile>\r\n", Form::kUtf8,
         A::kStored},
        {"mixed line ends", "<profile>\r\n  <Host>a\rb</Host>\n", "</profile>\r", Form::kUtf8,
         A::kStored},
        {"0 bytes", "", "", Form::kBytes, A::kLeftAndReported},
        {"white space only", " \r\n\t\r\n", "", Form::kBytes, A::kLeftAndReported},
        {"comments only", "<?xml version=\"1.0\"?>\r\n<!-- profile -->\r\n", "", Form::kUtf8,
         A::kLeftAndReported},
        {"NUL bytes after the root", "<?xml version=\"1.0\"?><profile><Host>a</Host>",
         std::string("</profile>\r\n\0\0\0", 16), Form::kBytes, A::kStored},
        {"single quotes and white space in tags",
         "<?xml version='1.0' encoding='UTF-8' ?>\r\n<profile version = '2' >\r\n"
         "  <Host a='say \"hi\"' b = \"x\" >1</Host >\r\n  <E ></E >\r\n",
         "</profile >\r\n", Form::kUtf8, A::kStored},
        {"document type with an entity bomb",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE profile [\r\n <!ENTITY a \"aaaaaaaaaa\">\r\n"
         " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\r\n"
         " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\r\n"
         " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\r\n]>\r\n"
         "<profile><Host>&d;</Host>",
         "</profile>\r\n", Form::kUtf8, A::kStored},
        {"document type with an external entity",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE profile [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "\r\n<profile><Host>&x;</Host>",
         "</profile>\r\n", Form::kUtf8, A::kStored},
        {"100,000 nested elements", nested, "</profile>", Form::kUtf8, A::kStored},
        {"a profile of 10 MB", large, "</profile>\r\n", Form::kUtf8, A::kStored},
        {"the section twice: the first is written, the second stays", twice + second, "",
         Form::kUtf8, A::kStored,
         "<profile><Host>x</Host>" + Section(StoredValue(0), true) + second},
        {"CRLF, tabs, single quotes, comments, empty elements and a byte-order mark around a "
         "section held already",
         formsAround(HeldSection("\r\n\t\t", three, true)), "", Form::kUtf8Bom, A::kStored,
         formsAround(HeldSection("\r\n\t\t", three, false))},
        {"ISO-8859-1, a section held already", held(latin1Decl, true), "", Form::kBytes, A::kStored,
         held(latin1Decl, false)},
        {"windows-1252, a section held already", held(cp1252Decl, true), "", Form::kBytes,
         A::kStored, held(cp1252Decl, false)},
        {"UTF-16 little-endian, a section held already", held(utf16Decl, true), "", Form::kUtf16Le,
         A::kStored, held(utf16Decl, false)},
        {"UTF-16 big-endian, a section held already", held(utf16Decl, true), "", Form::kUtf16Be,
         A::kStored, held(utf16Decl, false)},
    };
}

// The cases, made once.
inline const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = MakeCases();
    return cases;
}

// A test name made of a case's name.
inline std::string TestNameOf(std::string_view text) {
    std::string name;
    for (const char c : text) {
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

inline std::string TestName(std::size_t index) {
    return TestNameOf(Cases()[index].name);
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The host names its profile: the store is opened and every key read, then closed.
inline platform::ProfileSave NameProfile(const std::string& path) {
    profile::XmlProfile store(path, true);
    for (const std::string& key : testsupport::SettingKeysInOrder()) {
        store.ReadInt(kSection, key, -1);
    }
    return store.Close();
}

// The user confirms the configuration: every key written.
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

inline void RunProfileCase(const Case& c, const std::string& path) {
    using Outcome = platform::ProfileSave::Outcome;
    SCOPED_TRACE(c.name);
    const std::string original = Encoded(c.before + c.after, c.form);
    WriteAll(path, original);

    EXPECT_EQ(NameProfile(path).outcome, Outcome::kUnchanged);
    EXPECT_EQ(Stop(path).outcome, Outcome::kUnchanged);
    ASSERT_TRUE(ReadAll(path) == original) << "naming and stopping leave the file byte for byte";

    EXPECT_EQ(NameProfile(path).outcome, Outcome::kUnchanged);
    const platform::ProfileSave confirmed = ConfirmConfiguration(path);
    EXPECT_EQ(Stop(path).outcome, Outcome::kUnchanged);
    const std::string saved = ReadAll(path);
    if (c.afterOk == AfterOk::kLeftAndReported) {
        EXPECT_EQ(confirmed.outcome, Outcome::kFailed);
        EXPECT_FALSE(confirmed.reason.empty());
        EXPECT_TRUE(saved == original) << "the file stays byte for byte";
        return;
    }
    ASSERT_EQ(confirmed.outcome, Outcome::kWritten) << confirmed.reason;
    EXPECT_EQ(saved.find("root:"), std::string::npos)
        << "no file an external entity names is read into the profile";
    const std::string stored =
        c.stored.empty() ? c.before + Section(StoredValue(0), true) + c.after : c.stored;
    EXPECT_TRUE(saved == Encoded(stored, c.form))
        << "every byte but the changed keys' as it was, in the file's own encoding";
    {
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

// --- Locations -------------------------------------------------------------------------------

#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

struct LocationCase {
    const char* name;
    // The profile's path below the test's folder, a name a component; with folderLength, below a
    // folder made that long (the whole path of the folder, in characters).
    std::vector<std::string> profile;
    // A profile beside it, with settings of its own, that the profile's name would stand for if
    // a '%' in it were read as an escape; empty: none.
    std::vector<std::string> neighbour = {};
    std::size_t folderLength = 0;
};

inline const std::vector<LocationCase>& LocationCases() {
    static const std::vector<LocationCase> cases = {
        {"a %41 in the file name, beside the file it would stand for", {"p%41.xml"}, {"pA.xml"}},
        {"a %2541 in the file name, beside %41", {"x%2541.xml"}, {"x%41.xml"}},
        {"a %20 in a folder's name, beside the folder it would stand for",
         {"dir%20one", "profile.xml"},
         {"dir one", "profile.xml"}},
        {"a 245-character folder and a short profile name", {"p.xml"}, {}, 245},
        // So long that the names of the save's files beside it take a hash of it instead.
        {"a 250-character profile name", {std::string(246, 'p') + ".xml"}},
    };
    return cases;
}

// The path of parts below folder.
inline std::string Below(std::string folder, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        folder += kSeparator + part;
    }
    return folder;
}

// A folder inside base whose whole path is length characters long, made of folders of 'd's.
inline std::string FolderOfLength(std::string folder, std::size_t length) {
    constexpr std::size_t kLongestName = 100;
    while (folder.size() < length) {
        const std::size_t rest = length - folder.size() - 1;
        // No name of one character right before the end, so that each step stays a folder.
        const std::size_t name = rest > kLongestName ? std::min(kLongestName, rest - 2) : rest;
        folder += kSeparator + std::string(name, 'd');
        std::filesystem::create_directory(folder);
    }
    return folder;
}

// The profile at the case's location, next to its neighbour: naming it reads its own settings
// (none) and not the neighbour's, OK stores the keys in it, and the neighbour and the folder are
// left as they were.
inline void RunLocationCase(const LocationCase& c, const std::string& folder) {
    using Outcome = platform::ProfileSave::Outcome;
    SCOPED_TRACE(c.name);
    const std::string base = c.folderLength > 0 ? FolderOfLength(folder, c.folderLength) : folder;
    if (c.folderLength > 0) {
        ASSERT_EQ(base.size(), c.folderLength);
    }
    const std::string path = Below(base, c.profile);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string host = "<profile><Host/></profile>";
    WriteAll(path, host);
    std::string neighbour;
    const std::string theirs = "<profile><Neighbour/>" + Section(7, false) + "</profile>";
    if (!c.neighbour.empty()) {
        neighbour = Below(base, c.neighbour);
        std::filesystem::create_directories(std::filesystem::path(neighbour).parent_path());
        WriteAll(neighbour, theirs);
    }
    {
        profile::XmlProfile store(path, true);
        EXPECT_EQ(store.ReadInt(kSection, "BUTTON0", -1), -1) << "the profile's own settings";
    }
    EXPECT_EQ(NameProfile(path).outcome, Outcome::kUnchanged);
    const platform::ProfileSave confirmed = ConfirmConfiguration(path);
    ASSERT_EQ(confirmed.outcome, Outcome::kWritten) << confirmed.reason;
    EXPECT_EQ(confirmed.path, path);
    EXPECT_TRUE(ReadAll(path) == "<profile><Host/>" + Section(StoredValue(0), true) + "</profile>");
    if (!neighbour.empty()) {
        EXPECT_TRUE(ReadAll(neighbour) == theirs) << "the neighbour stays as it was";
    }
    const std::filesystem::path here = std::filesystem::path(path).parent_path();
    const bool together =
        !neighbour.empty() && std::filesystem::path(neighbour).parent_path() == here;
    const auto entries = std::distance(std::filesystem::directory_iterator(here),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, together ? 2 : 1) << "nothing is left beside the profile";
}

// --- What a killed save leaves ---------------------------------------------------------------

// The name of slot's file of a save of the profile named profile.
inline std::string Leftover(const std::string& profile, int slot, bool backup = false) {
    return platform::save_files::Name(
        profile, slot,
        backup ? platform::save_files::kBackupSuffix : platform::save_files::kTempSuffix);
}

inline std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline void MakeReadOnly(const std::string& path) {
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
}

// Each case in a fresh folder of its own below folder: Mill.xml (the profile opened) and Plasma.xml
// (another profile of the same folder) with what killed saves of them left, and files of the
// user's named like those; then Mill.xml is named and the configuration confirmed.
inline void RunLeftoverCases(const std::string& folder) {
    const std::string kMill = "<profile><Mill/></profile>";
    const std::string kOldMill = "<profile><Mill>old</Mill></profile>";
    const std::string kPlasma = "<profile><Plasma/></profile>";
    const std::string kHalf = "<profile><Mill>new";
    const auto below = [](const std::string& dir, const std::string& name) {
        return dir + kSeparator + name;
    };
    int n = 0;
    const auto fresh = [&] {
        const std::string dir = below(folder, "case" + std::to_string(++n));
        std::filesystem::create_directory(dir);
        return dir;
    };
    const auto open = [&](const std::string& dir) {
        const std::string path = below(dir, "Mill.xml");
        NameProfile(path);
        ConfirmConfiguration(path);
    };

    {
        SCOPED_TRACE("another profile, missing, and what its killed replacement left: kept");
        const std::string dir = fresh();
        WriteAll(below(dir, "Mill.xml"), kMill);
        const std::vector<std::string> theirs = {
            Leftover("Plasma.xml", 0, true), Leftover("Plasma.xml", 0), Leftover("Plasma.xml", 3)};
        for (const std::string& name : theirs) {
            WriteAll(below(dir, name), kPlasma);
        }
        open(dir);
        for (const std::string& name : theirs) {
            EXPECT_TRUE(ReadAll(below(dir, name)) == kPlasma) << name;
        }
        EXPECT_EQ(EntriesOf(dir).size(), 4u);
    }
    {
        SCOPED_TRACE("the profile's own replacement killed after the old one moved aside");
        const std::string dir = fresh();
        WriteAll(below(dir, Leftover("Mill.xml", 2, true)), kOldMill);
        WriteAll(below(dir, Leftover("Mill.xml", 2)), kHalf);
        {
            profile::XmlProfile store(below(dir, "Mill.xml"), true);
            EXPECT_EQ(store.Found(), xml::XmlDocument::LoadResult::kLoaded)
                << "the old profile is back in its place before it is read";
        }
        EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"Mill.xml"});
        EXPECT_TRUE(ReadAll(below(dir, "Mill.xml")) == kOldMill);
    }
    for (const bool backups : {false, true}) {
        SCOPED_TRACE(backups ? "the profile there: every slot's backup removed, read-only ones too"
                             : "the profile there: every slot's new file removed, read-only ones "
                               "too");
        const std::string dir = fresh();
        WriteAll(below(dir, "Mill.xml"), kMill);
        for (int slot = 0; slot < platform::save_files::kSlots; ++slot) {
            WriteAll(below(dir, Leftover("Mill.xml", slot, backups)), backups ? kOldMill : kHalf);
        }
        MakeReadOnly(below(dir, Leftover("Mill.xml", backups ? 5 : 1, backups)));
        profile::XmlProfile(below(dir, "Mill.xml"), true).Close();
        EXPECT_EQ(EntriesOf(dir), std::vector<std::string>{"Mill.xml"});
        EXPECT_TRUE(ReadAll(below(dir, "Mill.xml")) == kMill);
    }
    {
        SCOPED_TRACE(
            "a replacement that did not finish (its new file beside its backup) while "
            "another program put a profile in its place: both stay until the old "
            "profile is dealt with");
        const std::string dir = fresh();
        WriteAll(below(dir, "Mill.xml"), kMill);
        WriteAll(below(dir, Leftover("Mill.xml", 3, true)), kOldMill);
        WriteAll(below(dir, Leftover("Mill.xml", 3)), kHalf);
        open(dir);
        open(dir);
        EXPECT_TRUE(ReadAll(below(dir, Leftover("Mill.xml", 3, true))) == kOldMill);
        EXPECT_TRUE(ReadAll(below(dir, Leftover("Mill.xml", 3))) == kHalf);
        EXPECT_EQ(EntriesOf(dir).size(), 3u);
        std::error_code renamed;
        std::filesystem::rename(below(dir, Leftover("Mill.xml", 3, true)),
                                below(dir, "Mill-old.xml"), renamed);
        EXPECT_FALSE(renamed) << "the old profile is there for the operator to rename";
        open(dir);
        EXPECT_EQ(EntriesOf(dir), (std::vector<std::string>{"Mill-old.xml", "Mill.xml"}));
    }
    {
        SCOPED_TRACE("the location a folder: the backups beside it stay, with their new files");
        const std::string dir = fresh();
        std::filesystem::create_directory(below(dir, "Mill.xml"));
        WriteAll(below(dir, Leftover("Mill.xml", 0, true)), kOldMill);
        WriteAll(below(dir, Leftover("Mill.xml", 0)), kHalf);
        WriteAll(below(dir, Leftover("Mill.xml", 6, true)), kOldMill);
        open(dir);
        EXPECT_TRUE(ReadAll(below(dir, Leftover("Mill.xml", 0, true))) == kOldMill);
        EXPECT_TRUE(ReadAll(below(dir, Leftover("Mill.xml", 0))) == kHalf);
        EXPECT_TRUE(ReadAll(below(dir, Leftover("Mill.xml", 6, true))) == kOldMill);
        EXPECT_EQ(EntriesOf(dir).size(), 4u);
    }
    {
        SCOPED_TRACE("the profile missing, no backup: a new file of a killed save is kept");
        const std::string dir = fresh();
        WriteAll(below(dir, Leftover("Mill.xml", 0)), kHalf);
        profile::XmlProfile(below(dir, "Mill.xml"), true).Close();
        EXPECT_TRUE(ReadAll(below(dir, Leftover("Mill.xml", 0))) == kHalf);
    }
    {
        SCOPED_TRACE("files of the user's named like leftovers, and earlier versions' names");
        const std::string dir = fresh();
        WriteAll(below(dir, "Mill.xml"), kMill);
        const std::vector<std::string> users = {
            ".zdl-profile-1-0.tmp",
            ".zdl-profile-1-0.old",
            ".zdl-profile-999999-3.tmp",
            "Mill.xml.zdl-0.tmp",
            ".Mill.xml.zdl-x.tmp",
            ".Mill.xml.zdl-0.bak",
            ".Mill.xml.zdl-" + std::to_string(platform::save_files::kSlots) + ".tmp",
            ".Mill.xml.zdl-00.tmp"};
        for (const std::string& name : users) {
            WriteAll(below(dir, name), "<keep/>");
        }
        // A folder under a leftover's name, and a second name of a file of the user's.
        std::filesystem::create_directory(below(dir, Leftover("Mill.xml", 0)));
        WriteAll(below(dir, Leftover("Mill.xml", 0)) + kSeparator + "inside.txt", "inside");
        WriteAll(below(dir, "mine.txt"), "mine");
        std::filesystem::create_hard_link(below(dir, "mine.txt"),
                                          below(dir, Leftover("Mill.xml", 1, true)));
        open(dir);
        for (const std::string& name : users) {
            EXPECT_TRUE(ReadAll(below(dir, name)) == "<keep/>") << name;
        }
        EXPECT_TRUE(ReadAll(below(dir, Leftover("Mill.xml", 0)) + kSeparator + "inside.txt") ==
                    "inside");
        EXPECT_TRUE(ReadAll(below(dir, Leftover("Mill.xml", 1, true))) == "mine");
        EXPECT_TRUE(ReadAll(below(dir, "mine.txt")) == "mine");
        EXPECT_EQ(EntriesOf(dir).size(), users.size() + 4);
    }
}

}  // namespace profile_cases
