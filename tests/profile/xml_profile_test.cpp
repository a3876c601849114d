// The profile store: reads and writes of integer settings in the host's profile, what the close
// leaves in the file, and the faults that must never cost the user the host's profile.
#include "profile/xml_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/save_file_names.h"
#include "platform/sim/sim_control.h"
#include "tests/fixtures/host_profiles.h"
#include "tests/support/files.h"
#include "tests/support/key_text_cases.h"
#include "tests/support/setting_keys.h"

namespace {

using profile::XmlProfile;
using testsupport::FileSizeLimit;
using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;

// The section name most rows use. SectionText and the profile texts spell the same name out as a
// literal, so a change here has to be made there too.
constexpr const char* kSection = "ZdlVrk420";
// The two ends of the 32-bit range. One row writes both and expects them in the file as 2147483647
// and -2147483648, signs and digits complete.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A read and its result. Where the value must come from the file, the default differs from it, as
// in BUTTON6 with default 0 and expected 3; where the two are equal, the key is missing, empty or
// not found under that name.
struct Read {
    const char* section;
    const char* key;
    std::int32_t defaultValue;
    std::int32_t expected;
};

// Writes are applied in the order listed, and that order shows in the file: N, Z, MIN, MAX creates
// the keys so, and a second write to N changes the first element to 12 in place.
struct Write {
    const char* section;
    const char* key;
    std::int32_t value;
};

// One store over a small profile: the reads (checked), then the writes, then the close.
struct StoreCase {
    const char* what;
    const char* before;  // nullptr: no file at the location
    std::vector<Read> reads;
    std::vector<Write> writes;
    // Compared as a whole with the file's bytes, so white space, comments and foreign elements
    // count. A missing file does not match it.
    const char* after;  // the file after the close
};

// Puts the profile in a folder of its own, opens a store on it, does the reads and then the
// writes, and lets the end of the inner block close the store. The file can be checked only after
// that block, because the destructor is what saves it here.
void RunCase(const StoreCase& c) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string path = dir.File("profile.xml");
    if (c.before != nullptr) {
        WriteFile(path, c.before);
    }
    {
        // With true as the second argument the store works on the file. With false it keeps its
        // values in memory and leaves the file alone, as a test further down shows.
        XmlProfile store(path, true);
        for (const Read& r : c.reads) {
            EXPECT_EQ(store.ReadInt(r.section, r.key, r.defaultValue), r.expected) << r.key;
        }
        for (const Write& w : c.writes) {
            // True means that the store took the value, not that something changed: writing 7 to a
            // key that holds 7 has to give true as well.
            EXPECT_TRUE(store.WriteInt(w.section, w.key, w.value));
        }
    }
    EXPECT_EQ(ReadFile(path), c.after);
}

// Reading can change the file too: BUTTON7, BUTTON8 and BUTTON9 are empty or blank, get their
// defaults, and are gone after the close though nothing was written. Reading a missing key or
// section, by contrast, creates nothing.
TEST(XmlProfileTest, ReadsAndWritesFindTheirKeysAndTheCloseSavesWhatChanged) {
    // A new key goes behind whatever the section held, white space included, so C lands after the
    // line break and indent that stood before the end tag. In the last row, a write of 7 leaves
    // the text " 7 " untouched, while a write of 8 turns "+8" into a plain 8.
    const StoreCase cases[] = {
        {"missing section: defaults, and reading creates nothing",
         "<profile>\n\t<Preferences><A>1</A></Preferences>\n</profile>\n",
         {{kSection, "BUTTON0", 7, 7}, {kSection, "AXIS1", 0, 0}, {"Preferences", "B", 3, 3}},
         {},
         "<profile>\n\t<Preferences><A>1</A></Preferences>\n</profile>\n"},
        {"empty keys: default, and the element leaves the file",
         "<profile><ZdlVrk420><BUTTON6>3</BUTTON6><BUTTON7></BUTTON7><BUTTON8/>"
         "<BUTTON9> \t</BUTTON9></ZdlVrk420></profile>",
         {{kSection, "BUTTON6", 0, 3},
          {kSection, "BUTTON7", 5, 5},
          {kSection, "BUTTON8", 6, 6},
          {kSection, "BUTTON9", -1, -1}},
         {},
         "<profile><ZdlVrk420><BUTTON6>3</BUTTON6></ZdlVrk420></profile>"},
        {"duplicate sections: the first is read and written, the second stays",
         "<profile><ZdlVrk420><A>1</A></ZdlVrk420><ZdlVrk420><A>2</A><B>3</B></ZdlVrk420></"
         "profile>",
         {{kSection, "A", 0, 1}, {kSection, "B", 9, 9}},
         {{kSection, "A", 10}, {kSection, "B", 11}},
         "<profile><ZdlVrk420><A>10</A><B>11</B></ZdlVrk420><ZdlVrk420><A>2</A><B>3</B>"
         "</ZdlVrk420></profile>"},
        {"duplicate keys: only the first is read and written",
         "<profile><ZdlVrk420><A>1</A><A>2</A></ZdlVrk420></profile>",
         {{kSection, "A", 0, 1}},
         {{kSection, "A", 5}},
         "<profile><ZdlVrk420><A>5</A><A>2</A></ZdlVrk420></profile>"},
        {"a root of another name is the root just the same",
         "<config><ZdlVrk420><A>4</A></ZdlVrk420></config>",
         {{kSection, "A", 0, 4}},
         {{kSection, "B", 1}},
         "<config><ZdlVrk420><A>4</A><B>1</B></ZdlVrk420></config>"},
        {"only direct children: a section deeper in the tree is not ours",
         "<profile><Other><ZdlVrk420><A>4</A></ZdlVrk420></Other></profile>",
         {{kSection, "A", 8, 8}},
         {{kSection, "A", 1}},
         "<profile><Other><ZdlVrk420><A>4</A></ZdlVrk420></Other><ZdlVrk420><A>1</A></ZdlVrk420>"
         "</profile>"},
        {"names match exactly, with case",
         "<profile><zdlvrk420><a>4</a></zdlvrk420></profile>",
         {{kSection, "A", 8, 8}, {"zdlvrk420", "A", 9, 9}},
         {},
         "<profile><zdlvrk420><a>4</a></zdlvrk420></profile>"},
        {"keys in another order among unknown elements: written in place, new keys appended",
         "<profile>\n  <ZdlVrk420>\n    <B>2</B>\n    <Unknown>x</Unknown>\n    <A>1</A>\n  "
         "</ZdlVrk420>\n</profile>\n",
         {{kSection, "A", 0, 1}, {kSection, "B", 0, 2}},
         {{kSection, "A", 10}, {kSection, "C", 3}, {kSection, "B", 20}},
         "<profile>\n  <ZdlVrk420>\n    <B>20</B>\n    <Unknown>x</Unknown>\n    <A>10</A>\n  "
         "<C>3</C></ZdlVrk420>\n</profile>\n"},
        {"a write replaces all the key held",
         "<profile><ZdlVrk420><A x=\"1\">7<!-- old --><B>8</B></A></ZdlVrk420></profile>",
         {},
         {{kSection, "A", 9}},
         "<profile><ZdlVrk420><A x=\"1\">9</A></ZdlVrk420></profile>"},
        {"values in decimal, keys in first-write order, no white space added",
         "<profile></profile>",
         {},
         {{kSection, "N", -5},
          {kSection, "Z", 0},
          {kSection, "MIN", kMin},
          {kSection, "MAX", kMax},
          {kSection, "N", 12}},
         "<profile><ZdlVrk420><N>12</N><Z>0</Z><MIN>-2147483648</MIN><MAX>2147483647</MAX>"
         "</ZdlVrk420></profile>"},
        {"a missing section is created as the last child of the root",
         "<profile>\n<Other/>\n</profile>",
         {},
         {{kSection, "BUTTON0", 1}},
         "<profile>\n<Other/>\n<ZdlVrk420><BUTTON0>1</BUTTON0></ZdlVrk420></profile>"},
        {"a key written is read back before the close",
         "<profile/>",
         {},
         {{kSection, "A", 3}},
         "<profile><ZdlVrk420><A>3</A></ZdlVrk420></profile>"},
        {"no file: the root profile is created, and the close creates the file",
         nullptr,
         {{kSection, "A", 4, 4}},
         {{kSection, "A", 1}},
         "<profile><ZdlVrk420><A>1</A></ZdlVrk420></profile>"},
        {"a key that holds the value already is left as the file has it",
         "<profile><ZdlVrk420><A> 7 </A><B>+8</B></ZdlVrk420></profile>",
         {{kSection, "A", 0, 7}},
         {{kSection, "A", 7}, {kSection, "B", 8}},
         "<profile><ZdlVrk420><A> 7 </A><B>8</B></ZdlVrk420></profile>"},
    };
    for (const StoreCase& c : cases) {
        RunCase(c);
    }
}

// RunCase does its reads before its writes, so a read that follows a write in the same open store
// is checked here. No file exists at this point, so the -5 can only come from memory.
TEST(XmlProfileTest, WrittenKeyReadsBackInTheSameStore) {
    ScratchDir dir;
    XmlProfile store(dir.File("p.xml"), true);
    store.WriteInt(kSection, "A", -5);
    EXPECT_EQ(store.ReadInt(kSection, "A", 0), -5);
}

// A text read as a number (the table shared with the Windows tests).
TEST(XmlProfileTest, KeyTextIsReadLeniently) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    for (const key_text_cases::TextCase& c : key_text_cases::kCases) {
        // The file is written anew for each text, because the store of the previous round may have
        // changed it: an empty key is removed by its read, and the close at the end of the round
        // saves that.
        WriteFile(path,
                  std::string("<profile><ZdlVrk420><K>") + c.text + "</K></ZdlVrk420></profile>");
        XmlProfile store(path, true);
        EXPECT_EQ(store.ReadInt(kSection, "K", 99), c.expected) << c.text;
        // ReadInt has to give c.expected for every text, number or not. ReadNumber must return
        // nothing where c.number is false, which is how a caller can tell a real number from a
        // value ReadInt settled on.
        EXPECT_EQ(store.ReadNumber(kSection, "K"),
                  c.number ? std::optional<std::int32_t>(c.expected) : std::nullopt)
            << c.text;
    }
}

// A missing or empty key holds no number; the empty one leaves the file at the close, as with
// ReadInt.
TEST(XmlProfileTest, MissingOrEmptyKeyHoldsNoNumber) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile><ZdlVrk420><E></E><F>0</F></ZdlVrk420></profile>");
    {
        XmlProfile store(path, true);
        EXPECT_EQ(store.ReadNumber(kSection, "M"), std::nullopt);
        // F exists, but in another section: a key is looked up in the section asked for.
        EXPECT_EQ(store.ReadNumber("Other", "F"), std::nullopt);
        EXPECT_EQ(store.ReadNumber(kSection, "E"), std::nullopt);
        // A stored 0 is a number and must stay distinct from no number at all.
        EXPECT_EQ(store.ReadNumber(kSection, "F"), std::optional<std::int32_t>(0));
    }
    // M was asked for and is not created; E was empty and is gone, although this store wrote
    // nothing.
    EXPECT_EQ(ReadFile(path),
              std::optional<std::string>("<profile><ZdlVrk420><F>0</F></ZdlVrk420></profile>"));
}

// A profile that did not load as a document stays byte for byte as it was, whatever was read or
// written: saving would replace the host's whole profile with the little the store made.
TEST(XmlProfileTest, UnparseableProfileIsNeverSavedOver) {
    // A well-formed document has exactly one root element with matching tags and no text outside
    // it. The rows break this in turn: a root left open, crossed tags, nothing at all, white
    // space, a declaration and comment with no root, two roots, text before the root, and stray
    // bytes.
    const char* cases[] = {
        "<profile><ZdlVrk420><A>1</A></ZdlVrk420>",
        "<profile><A>1</B></profile>",
        "",
        "\n\t ",
        "<?xml version=\"1.0\"?>\n<!-- none yet -->\n",
        "<profile/><profile/>",
        "junk<profile/>",
        "\x01\x02<<\xFF",
    };
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    for (const char* bytes : cases) {
        WriteFile(path, bytes);
        {
            XmlProfile store(path, true);
            // The first row does hold A = 1 in its text, yet the default 5 is expected: nothing is
            // salvaged from a profile that did not parse as a whole.
            EXPECT_EQ(store.ReadInt(kSection, "A", 5), 5) << bytes;
            store.WriteInt(kSection, "A", 2);
            EXPECT_EQ(store.ReadInt(kSection, "A", 5), 2) << "writes stay in memory";
        }
        EXPECT_EQ(ReadFile(path), bytes);
    }
    // A folder where the profile should be is no profile either.
    { XmlProfile(dir.path().string(), true).WriteInt(kSection, "A", 1); }
    // Checks for a directory and not merely for something of that name, since a save that put a
    // file in the folder's place would pass the weaker check.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

// A system without the XML component: the store gives defaults, drops writes and saves nothing.
TEST(XmlProfileTest, WithoutXmlComponentReadsDefaultsAndLeavesTheFile) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string stored = "<profile><ZdlVrk420><A>4</A></ZdlVrk420></profile>";
    WriteFile(path, stored);
    // Switches the component off for the rest of the test and on again in the destructor, so that
    // tests run later in the process get it back even if this one ends early. It is declared
    // outside the store's block, so the store is opened, used and closed while the component is
    // absent.
    struct ComponentMissing {
        ComponentMissing() { sim::SetXmlComponentAvailable(false); }
        ~ComponentMissing() { sim::SetXmlComponentAvailable(true); }
    } missing;
    {
        XmlProfile store(path, true);
        EXPECT_EQ(store.ReadInt(kSection, "A", 1), 1);
        // False, unlike on a system where settings are not stored: without the component there is
        // no document to hold the value, so the next read gives the default 1 again and not 2.
        EXPECT_FALSE(store.WriteInt(kSection, "A", 2));
        EXPECT_EQ(store.ReadInt(kSection, "A", 1), 1);
    }
    EXPECT_EQ(ReadFile(path), stored);
}

TEST(XmlProfileTest, EmptyLocationOrNonNtSystemReadsNothingAndWritesNothing) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string stored = "<profile><ZdlVrk420><A>4</A></ZdlVrk420></profile>";
    WriteFile(path, stored);
    {
        // The file holds A = 4, but with false it is not consulted, so the read gives the default.
        // The write is still accepted and read back as 2 from memory; at the close it is dropped,
        // and the file keeps its 4.
        XmlProfile store(path, false);
        EXPECT_EQ(store.ReadInt(kSection, "A", 1), 1);
        EXPECT_TRUE(store.WriteInt(kSection, "A", 2));
        EXPECT_EQ(store.ReadInt(kSection, "A", 1), 2);
    }
    EXPECT_EQ(ReadFile(path), stored);
    {
        XmlProfile store("", true);
        EXPECT_EQ(store.ReadInt(kSection, "A", 1), 1);
        store.WriteInt(kSection, "A", 2);
    }
    // The one entry is p.xml: no temporary or backup file was left next to it.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// What the open found, and a store discarded instead of closed: whatever was read or written,
// the file stays byte for byte and nothing is told; the result says whether a close would write.
struct DiscardCase {
    const char* what;
    const char* before;  // nullptr: no file
    // The value 3 is the one the first row stores already, so that write changes nothing, while
    // the same write over a stored 4 does.
    bool write;          // write key A = 3
    xml::XmlDocument::LoadResult found;
    // True when the store holds changes, even where a close could not save them: the row with the
    // unparseable file expects true, although closing such a store after a write fails.
    bool wouldWrite;
};

TEST(XmlProfileTest, DiscardedStoreLeavesTheFileAndSaysWhetherACloseWouldWrite) {
    using Found = xml::XmlDocument::LoadResult;
    const DiscardCase cases[] = {
        {"nothing changed", "<profile><ZdlVrk420><A>3</A></ZdlVrk420></profile>", true,
         Found::kLoaded, false},
        {"a new value", "<profile><ZdlVrk420><A>4</A></ZdlVrk420></profile>", true, Found::kLoaded,
         true},
        {"an empty key read", "<profile><ZdlVrk420><A></A></ZdlVrk420></profile>", false,
         Found::kLoaded, true},
        {"no file", nullptr, true, Found::kNoFile, true},
        {"no profile", "<profile>", true, Found::kUnparseable, true},
    };
    // Recording covers the whole loop, and the list must still be empty after it: a discarded
    // store reports no save, neither from the later Close nor from its destructor. It is switched
    // off at the end so that other tests start without it.
    sim::RecordProfileSaves(true);
    for (const DiscardCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.File("p.xml");
        if (c.before != nullptr) {
            WriteFile(path, c.before);
        }
        XmlProfile store(path, true);
        EXPECT_EQ(store.Found(), c.found);
        // The result does not matter here, but the read does: in the row with the empty key it
        // removes A, and that alone makes Discard return true.
        store.ReadInt(kSection, "A", 0);
        if (c.write) {
            store.WriteInt(kSection, "A", 3);
        }
        EXPECT_EQ(store.Discard(), c.wouldWrite);
        EXPECT_FALSE(store.Discard()) << "a discarded store is closed";
        // Closing after a discard must not bring the dropped changes back. It reports kUnchanged
        // even in the rows where Discard said that a close would have written.
        EXPECT_EQ(store.Close().outcome, platform::ProfileSave::Outcome::kUnchanged);
        EXPECT_EQ(ReadFile(path),
                  c.before == nullptr ? std::nullopt : std::optional<std::string>(c.before));
        EXPECT_EQ(dir.EntryCount(), c.before == nullptr ? 0u : 1u);
    }
    EXPECT_TRUE(sim::TakeProfileSaves().empty());
    sim::RecordProfileSaves(false);
}

// A save that cannot be made costs the store its changes, never the host its profile.
TEST(XmlProfileTest, FailedSaveLeavesTheProfileAsItWas) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    // More than 2000 bytes, far above the limit of 100 set below, so a new copy of the profile
    // cannot be written in full. The file itself is written before the limit applies.
    const std::string stored = "<profile><Old>" + std::string(2000, '1') + "</Old></profile>";
    WriteFile(path, stored);
    {
        // Must be declared before the store. Locals are destroyed in reverse order, so the store
        // closes and tries to save while the limit still holds; the other way round, the save
        // would succeed.
        FileSizeLimit diskFull(100);
        XmlProfile store(path, true);
        store.WriteInt(kSection, "A", 1);
    }
    EXPECT_EQ(ReadFile(path), stored);

    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    { XmlProfile(path, true).WriteInt(kSection, "A", 1); }
    // The store above is a temporary, destroyed at the end of its own statement, so its attempt to
    // save over the read-only file is finished by now.
    EXPECT_EQ(ReadFile(path), stored);

    { XmlProfile(dir.File("no such folder/p.xml"), true).WriteInt(kSection, "A", 1); }
    // Still p.xml alone: the failed saves left no partial file behind, and the missing folder was
    // not created.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(XmlProfileTest, ProfileDeletedWhileOpenIsWrittenAfresh) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "<profile><Host>1</Host></profile>");
    {
        XmlProfile store(path, true);
        // The file goes after the store has read it, so the Host element expected below can come
        // only from the document in memory. The close writes that document out whole, with the new
        // section at its end.
        std::filesystem::remove(path);
        store.WriteInt(kSection, "A", 1);
    }
    EXPECT_EQ(ReadFile(path), "<profile><Host>1</Host><ZdlVrk420><A>1</A></ZdlVrk420></profile>");
}

// The plug-in's store looks for what killed saves left at its first open of a profile only; a
// profile that went missing since (its replacement killed after the old one moved aside) is put
// back before it is read all the same.
TEST(XmlProfileTest, MissingProfileIsPutBackAtALaterOpenOfTheSameProcess) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string original = "<profile><Host>1</Host></profile>";
    WriteFile(path, original);
    // Shared by both stores, as it would be by the stores of one process. The first open uses up
    // the one general look for leftovers, so the second has to notice the missing profile by
    // itself.
    profile::LeftoverLooks looks;
    { XmlProfile(path, true, &looks).Close(); }
    // Rebuilds what a save killed halfway leaves: the old profile under its backup name, nothing
    // at the profile's own path, and a new file that breaks off in the middle of a tag and must
    // not be taken for the profile.
    std::filesystem::rename(path, dir.File(platform::save_files::Name("p.xml", 3, ".old")));
    WriteFile(dir.File(platform::save_files::Name("p.xml", 3)), "<profile><Ho");
    {
        XmlProfile store(path, true, &looks);
        // kLoaded and not kNoFile: the backup has to be back in place before the store reads. The
        // section is not in it, so the next read gives the default, and the close has nothing to
        // write.
        EXPECT_EQ(store.Found(), xml::XmlDocument::LoadResult::kLoaded);
        EXPECT_EQ(store.ReadInt(kSection, "A", 5), 5);
    }
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(dir.EntryCount(), 1u) << "the backup put back, the new file of the killed save gone";
}

// Another writer saved the profile while the store was open: their profile stays, and the
// settings written here are added to it.
TEST(XmlProfileTest, ProfileReplacedWhileOpenKeepsTheOtherWritersChanges) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    const std::string theirs = "<profile><Host>2</Host><ZdlVrk420><A>7</A></ZdlVrk420></profile>";
    WriteFile(path, "<profile><Host>1</Host></profile>");
    {
        XmlProfile store(path, true);
        WriteFile(path + ".new", theirs);
        // This writer swaps the file by a rename, while the one in the second block overwrites it
        // in place; the store has to cope with both.
        std::filesystem::rename(path + ".new", path);
    }
    EXPECT_EQ(ReadFile(path), theirs) << "a store that wrote nothing saves nothing over it";
    {
        XmlProfile store(path, true);
        WriteFile(path, "<profile><Host>3</Host></profile>");
        store.WriteInt(kSection, "B", 1);
        store.WriteInt(kSection, "A", 2);
    }
    // The settings are applied to the file found at the close, not copied over from the document
    // read at the open. That document had A = 7 in its section, so A would have come first there;
    // here the section is new and its keys follow the write order, B and then A.
    EXPECT_EQ(ReadFile(path),
              "<profile><Host>3</Host><ZdlVrk420><B>1</B><A>2</A></ZdlVrk420></profile>");
}

TEST(XmlProfileTest, LocationWithSpacesAndNonAsciiCharacters) {
    ScratchDir dir;
    // The non-ASCII characters are given as UTF-8 bytes in hex escapes. A digit or a letter from a
    // to f placed right after an escape would be read as part of it, so take care when changing
    // the names.
    const std::filesystem::path folder = dir.path() / "Profile f\xC3\xBCr Maschine 1";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "Fr\xC3\xA4se \xE6\xA5\xA2.xml").string();
    WriteFile(path, "<profile/>");
    { XmlProfile(path, true).WriteInt(kSection, "A", 3); }
    // A second store finds the value under the same path, so opening and saving agree on how the
    // name is encoded.
    EXPECT_EQ(XmlProfile(path, true).ReadInt(kSection, "A", 0), 3);
    EXPECT_EQ(ReadFile(path), "<profile><ZdlVrk420><A>3</A></ZdlVrk420></profile>");
}

// --- What became of the profile at the close --------------------------------------------------

using Outcome = platform::ProfileSave::Outcome;

struct CloseCase {
    const char* what;
    std::optional<std::string> before;  // none: no file
    std::vector<Read> reads;
    std::vector<Write> writes;
    Outcome outcome;
    // Compared in every row, so it has to be empty for the outcomes other than kFailed.
    const char* reason;  // for kFailed
};

// The close writes the file only when a key was created, a value changed or an empty key was
// removed; otherwise not one byte of it is touched (its inode stays). What became of it is
// returned and told to the platform.
TEST(XmlProfileTest, CloseWritesOnlyWhatChangedAndTellsWhatBecameOfTheProfile) {
    // The empty E is there for the rows that do not read it: they expect kUnchanged, which shows
    // that an empty key is removed when it is read and not merely because the file was opened. The
    // row that reads E expects kWritten.
    const std::string stored = "<profile>\r\n<ZdlVrk420><A>4</A><E></E></ZdlVrk420>\r\n</profile>";
    const CloseCase cases[] = {
        {"reads only",
         stored,
         {{kSection, "A", 0, 4}, {kSection, "B", 5, 5}},
         {},
         Outcome::kUnchanged,
         ""},
        {"the value a key holds written again",
         stored,
         {},
         {{kSection, "A", 4}},
         Outcome::kUnchanged,
         ""},
        {"no file, reads only: none is created",
         std::nullopt,
         {{kSection, "A", 1, 1}},
         {},
         Outcome::kUnchanged,
         ""},
        {"a value changed", stored, {}, {{kSection, "A", 5}}, Outcome::kWritten, ""},
        {"a key created", stored, {}, {{kSection, "B", 4}}, Outcome::kWritten, ""},
        {"an empty key read (and removed)",
         stored,
         {{kSection, "E", 3, 3}},
         {},
         Outcome::kWritten,
         ""},
        {"no file, a key written: the file is created",
         std::nullopt,
         {},
         {{kSection, "A", 1}},
         Outcome::kWritten,
         ""},
        {"a file that is no profile, a key written",
         "<profile>",
         {},
         {{kSection, "A", 1}},
         Outcome::kFailed,
         "the file could not be read as an XML profile, so it was left as it is"},
        {"a file that is no profile, reads only",
         "<profile>",
         {{kSection, "A", 1, 1}},
         {},
         Outcome::kUnchanged,
         ""},
    };
    sim::RecordProfileSaves(true);
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.File("profile.xml");
        if (c.before) {
            WriteFile(path, *c.before);
        }
        struct stat before {};
        // Taken before the store opens the file. The inode is compared later because a file
        // replaced by a copy with the same bytes would pass a comparison of contents.
        const bool existed = ::stat(path.c_str(), &before) == 0;
        XmlProfile store(path, true);
        for (const Read& r : c.reads) {
            EXPECT_EQ(store.ReadInt(r.section, r.key, r.defaultValue), r.expected) << r.key;
        }
        for (const Write& w : c.writes) {
            store.WriteInt(w.section, w.key, w.value);
        }
        const platform::ProfileSave closed = store.Close();
        EXPECT_EQ(closed.outcome, c.outcome);
        EXPECT_EQ(closed.reason, c.reason);
        EXPECT_EQ(closed.path, path);
        // A repeated close gives the first one's outcome again, so after a save it still says
        // kWritten.
        EXPECT_EQ(store.Close().outcome, c.outcome) << "a second close changes nothing";
        // Taking the records also clears them, so each row counts its own. The store's destructor
        // runs after this point, and a record added by it would turn up as a second one in the
        // next row.
        const std::vector<platform::ProfileSave> told = sim::TakeProfileSaves();
        ASSERT_EQ(told.size(), 1u) << "one record per store";
        EXPECT_EQ(told[0].outcome, c.outcome);
        struct stat after {};
        const bool exists = ::stat(path.c_str(), &after) == 0;
        if (c.outcome == Outcome::kWritten) {
            EXPECT_TRUE(exists);
            EXPECT_NE(ReadFile(path), c.before);
        } else {
            EXPECT_EQ(ReadFile(path), c.before);
            EXPECT_EQ(exists, existed);
            if (existed) {
                EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not replaced";
            }
        }
    }
    sim::RecordProfileSaves(false);
}

// Settings written where no file can take them are reported lost, with the reason.
TEST(XmlProfileTest, WritesThatCannotReachAFileAreReportedAsFailed) {
    ScratchDir dir;
    const std::string path = dir.File("p.xml");
    {
        XmlProfile store("", true);
        store.WriteInt(kSection, "A", 1);
        EXPECT_EQ(store.Close().reason, "the host has not named its profile yet");
    }
    {
        XmlProfile store(path, false);
        store.WriteInt(kSection, "A", 1);
        EXPECT_EQ(store.Close().reason, "settings are not stored on this version of Windows");
    }
    {
        // Confined to this block and declared before the store, so the component is missing
        // through the close and back for the next block, which needs it to load the profile.
        struct ComponentMissing {
            ComponentMissing() { sim::SetXmlComponentAvailable(false); }
            ~ComponentMissing() { sim::SetXmlComponentAvailable(true); }
        } missing;
        XmlProfile store(path, true);
        store.WriteInt(kSection, "A", 1);
        EXPECT_EQ(store.Close().reason, "the XML component could not be created");
    }
    {
        WriteFile(path, "<profile/>");
        ::chmod(path.c_str(), 0444);
        // A read-only file still loads, so the store opens as usual and the failure appears only
        // at the close.
        XmlProfile store(path, true);
        store.WriteInt(kSection, "A", 1);
        const platform::ProfileSave closed = store.Close();
        EXPECT_EQ(closed.outcome, Outcome::kFailed);
        EXPECT_EQ(closed.reason, "the profile is read-only");
        EXPECT_EQ(ReadFile(path), "<profile/>");
    }
    // The one file is the one written for the read-only case; the stores before it created none,
    // though two of them were given this path.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// --- Real host profiles ---------------------------------------------------------------------

// The section as the store writes it, each key holding base plus its position.
std::string SectionText(std::int32_t base) {
    std::string text = "<ZdlVrk420>";
    std::int32_t value = base;
    for (const std::string& key : testsupport::SettingKeysInOrder()) {
        // With base 100 the keys hold 100, 101, 102 and so on. The order must be the one in which
        // the test writes them, because the store appends new keys as they are first written.
        text += "<" + key + ">" + std::to_string(value++) + "</" + key + ">";
    }
    return text + "</ZdlVrk420>";
}

// The host's profile with the section added as the last child of its root: right before the
// root's end tag, after whatever the root held.
std::string WithSection(const std::string& original, std::int32_t base) {
    // The search runs from the end, so an earlier end tag of the same name inside the profile does
    // not matter. The profile must contain this exact end tag, or the second substr throws.
    const std::size_t end = original.rfind("</profile>");
    return original.substr(0, end) + SectionText(base) + original.substr(end);
}

class HostProfileTest : public testing::TestWithParam<host_profiles::HostProfile> {};

TEST_P(HostProfileTest, OpenAndCloseKeepTheFileByteForByte) {
    // Has to come first: a profile that is not available skips the test before its bytes are used.
    ZDL_SKIP_UNLESS_AVAILABLE(GetParam());
    const std::optional<std::string> original = host_profiles::Bytes(GetParam());
    ASSERT_FALSE(original->empty());
    ScratchDir dir;
    const std::string path = dir.File("profile.xml");
    WriteFile(path, *original);
    // The second round opens what the first one left, so a change made by the first close would be
    // carried on and seen in the comparison.
    for (int cycle = 0; cycle < 2; ++cycle) {
        XmlProfile store(path, true);
        // Getting the default back also confirms that the host's profile has no such key yet, and
        // the read must not create the section.
        EXPECT_EQ(store.ReadInt(kSection, "BUTTON0", -1), -1);
    }
    EXPECT_EQ(ReadFile(path), original);
}

// Configuring adds the section and nothing else; later configurations change only its values.
// A profile the document component cannot parse (the one with a control character is not
// well-formed) is left exactly as it was instead.
TEST_P(HostProfileTest, WritingTheSettingsAddsOnlyTheSection) {
    ZDL_SKIP_UNLESS_AVAILABLE(GetParam());
    const std::optional<std::string> original = host_profiles::Bytes(GetParam());
    ASSERT_FALSE(original->empty());
    ScratchDir dir;
    const std::string path = dir.File("profile.xml");
    WriteFile(path, *original);
    // A document of its own decides which way the test goes, so the store's handling of the
    // profile is not judged by its own word.
    if (xml::CreateXmlDocument()->Load(path) == xml::XmlDocument::LoadResult::kUnparseable) {
        { XmlProfile(path, true).WriteInt(kSection, "BUTTON0", 1); }
        EXPECT_TRUE(ReadFile(path) == original);
        return;
    }
    const std::vector<std::string> keys = testsupport::SettingKeysInOrder();
    for (std::int32_t cycle = 0; cycle < 3; ++cycle) {
        const std::int32_t base = 100 * cycle;
        {
            XmlProfile store(path, true);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // The value the previous round left at this position: in round 2 the base is 200,
                // so key 3 must read 103. In round 0 nothing is stored yet, and the default -1 is
                // expected instead.
                const std::int32_t previous = base - 100 + static_cast<std::int32_t>(i);
                EXPECT_EQ(store.ReadInt(kSection, keys[i], -1), cycle == 0 ? -1 : previous);
            }
            std::int32_t value = base;
            for (const std::string& key : keys) {
                store.WriteInt(kSection, key, value++);
            }
        }
        const std::optional<std::string> saved = ReadFile(path);
        ASSERT_TRUE(saved.has_value());
        // Comparing the sizes first stops the test with two short numbers when they differ.
        ASSERT_EQ(saved->size(), original->size() + SectionText(base).size());
        // Later rounds are compared with the original plus one section as well, so a second
        // section or keys written twice would fail here.
        EXPECT_TRUE(*saved == WithSection(*original, base)) << "cycle " << cycle;
    }
}

// Runs both tests above once for each profile in the list; a profile added there is covered
// without a change here.
INSTANTIATE_TEST_SUITE_P(HostProfiles, HostProfileTest, testing::ValuesIn(host_profiles::kAll),
                         host_profiles::ParamName());

}  // namespace
