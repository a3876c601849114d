// The profile store: integer settings kept as elements inside the host's own XML profile.
//
// A store is short-lived. Opening it (the constructor) loads the whole profile into memory; reads
// and writes then work on that copy; closing it (Close(), or the destructor) writes the document
// back to the same location when something in it changed, and leaves the file untouched when
// nothing did. A setting is the element <key> inside the element <section>, a direct child of
// the profile's root element; its text is the value in decimal.
//
// The host's profile holds the user's whole machine configuration, so the store never saves over
// a file it could not read as a document: reads then give their defaults and writes stay in
// memory, and the close reports that they did not reach the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/profile_file.h"
#include "xml/xml_document.h"

namespace profile {

// The profiles whose leftovers (see XmlProfile's constructor) one process has looked for: the
// plug-in keeps one for as long as it is loaded, so that the look, some twenty system calls, is
// made at its first open of a profile, and again at any open that finds the profile missing (a
// backup to put back). What a save killed later in another process left stays until then, or
// until the next process opens the profile: the files of a killed save are only taken away, and
// a missing profile is still recovered at every open.
class LeftoverLooks {
  public:
    // True the first time location is given (the look is to be made), false after.
    bool First(const std::string& location);

  private:
    std::vector<std::string> looked_;
};

class XmlProfile {
  public:
    // Opens the profile at location. The location is used only on a Windows NT-family system;
    // elsewhere the store starts empty and saves nothing. What earlier saves of this profile
    // left beside it when their process died is removed first (a backup of a profile that went
    // missing put back in its place): at every open, or, given looks, at the first open of the
    // location and at any open that finds no profile there. A new, empty document (no file yet)
    // gets the root "profile".
    explicit XmlProfile(std::string location, bool ntFamily = platform::IsNtFamily(),
                        LeftoverLooks* looks = nullptr);

    // Closes the store if Close() was not called.
    ~XmlProfile();

    XmlProfile(const XmlProfile&) = delete;
    XmlProfile& operator=(const XmlProfile&) = delete;

    // The value of key in section, or defaultValue when the key is missing or empty. An empty
    // key element is removed, so it is gone from the file after the close. The text is read
    // leniently: leading blanks, one sign, then decimal digits up to the first other character;
    // no digits give 0; values beyond the 32-bit range saturate.
    std::int32_t ReadInt(const std::string& section, const std::string& key,
                         std::int32_t defaultValue);

    // The number the key's text reads as, by the same lenient reading; nothing when the key is
    // missing or empty (an empty one is removed, as above) or its text starts with no number.
    std::optional<std::int32_t> ReadNumber(const std::string& section, const std::string& key);

    // Sets key in section to value in decimal, creating the section (last child of the root) and
    // the key (last child of the section) when missing. A key whose text already reads as that
    // decimal text is left as it is and changes nothing. Nothing reaches the file before the
    // close. False only when there is no document to write into.
    bool WriteInt(const std::string& section, const std::string& key, std::int32_t value);

    // Closes the store: when a key was created, a value changed or an empty key removed since
    // the open, the document replaces the profile (see xml_profile.cpp for when it cannot);
    // otherwise the file is not touched. Tells the platform, and returns, what became of the
    // profile. Later calls return the same; reads and writes after the close change nothing.
    const platform::ProfileSave& Close() noexcept;

    // Closes the store without touching the file: nothing is saved and nothing is told to the
    // platform, whatever was read or written. True when Close() would have written the document
    // (something changed since the open), so that a caller can say what a save would do.
    bool Discard() noexcept;

    // What the open found at the location: a profile it loaded, no file, or something that did
    // not load as a profile (kUnparseable also when the XML component could not be created).
    xml::XmlDocument::LoadResult Found() const { return found_; }
    // Why the open found no profile it could load (kUnparseable), in words for the operator;
    // empty otherwise.
    const std::string& LoadFailure() const { return loadFailure_; }

  private:
    using Node = xml::XmlDocument::Node;

    struct KeyWrite {
        std::string section;
        std::string key;
        std::string text;
    };

    // The key's text; nothing when it is missing or empty, and an empty key is removed.
    std::optional<std::string> KeyText(const std::string& section, const std::string& key);
    Node FindSection(const std::string& section);
    Node FindKey(const std::string& section, const std::string& key);
    Node FindOrCreateKey(const std::string& section, const std::string& key, bool& created);
    bool ApplyWrite(const KeyWrite& write);
    void EnsureRoot();
    void Save(platform::ProfileSave& outcome);
    bool SaveAgainOverOtherWriter(platform::ProfileSave& outcome);

    std::unique_ptr<xml::XmlDocument> document_;
    std::string location_;
    bool ntFamily_;
    // False when a file is at the location that did not load as a document: it stays untouched,
    // and loadFailure_ says why.
    bool mayReplaceFile_ = false;
    std::string loadFailure_;
    xml::XmlDocument::LoadResult found_ = xml::XmlDocument::LoadResult::kUnparseable;
    // Whether the document differs from the file as loaded.
    bool changed_ = false;
    bool closed_ = false;
    platform::ProfileSave outcome_;
    // The section found last, and its name.
    std::string sectionName_;
    Node sectionNode_ = nullptr;
    // Every write, in order, so that they can be applied again to a profile that another writer
    // saved while this store was open.
    std::vector<KeyWrite> writes_;
};

}  // namespace profile
