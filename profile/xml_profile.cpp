// The profile store on the small XML document interface.
#include "profile/xml_profile.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "profile/key_text.h"

namespace profile {

namespace {

// Room made at the first write for the writes of a whole configuration (the settings' 42 keys).
constexpr std::size_t kUsualWrites = 64;

// A value as a key holds it: decimal, a minus sign when negative, no leading zeros or blanks.
std::string Formatted(std::int32_t value) {
    char buffer[16];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

bool LeftoverLooks::First(const std::string& location) {
    for (const std::string& looked : looked_) {
        if (looked == location) {
            return false;
        }
    }
    looked_.push_back(location);
    return true;
}

XmlProfile::XmlProfile(std::string location, bool ntFamily, LeftoverLooks* looks)
    : document_(xml::CreateXmlDocument()), ntFamily_(ntFamily) {
    outcome_.path = location;
    if (ntFamily) {
        location_ = std::move(location);
    }
    bool looked = false;
    if (!location_.empty()) {
        try {
            looked = looks == nullptr || looks->First(location_);
        } catch (...) {
            looked = true;  // no room to remember it: looked for at every open
        }
        if (looked) {
            xml::RemoveStaleSaveFiles(location_);
        }
    }
    if (!document_) {
        return;
    }
    // No file (or no location) is an empty profile that the close may create; a file that is
    // there but did not load must survive the close unchanged.
    found_ = document_->Load(location_);
    if (found_ == xml::XmlDocument::LoadResult::kNoFile && !looked && !location_.empty()) {
        // A profile missing beside the backup of a replacement killed half-way goes back first.
        xml::RemoveStaleSaveFiles(location_);
        found_ = document_->Load(location_);
    }
    mayReplaceFile_ = found_ != xml::XmlDocument::LoadResult::kUnparseable;
    if (!mayReplaceFile_) {
        loadFailure_ = document_->LoadFailure();
    }
    EnsureRoot();
}

XmlProfile::~XmlProfile() {
    Close();
}

void XmlProfile::EnsureRoot() {
    if (document_->Root() == nullptr) {
        document_->AppendChild(nullptr, document_->CreateElement("profile"));
    }
}

// The section element, remembered for the keys that follow: the settings share one section,
// and the store never removes a section.
XmlProfile::Node XmlProfile::FindSection(const std::string& section) {
    if (sectionNode_ != nullptr && section == sectionName_) {
        return sectionNode_;
    }
    const Node root = document_->Root();
    const Node found = root == nullptr ? nullptr : document_->FirstChildElement(root, section);
    if (found != nullptr) {
        sectionName_ = section;
        sectionNode_ = found;
    }
    return found;
}

XmlProfile::Node XmlProfile::FindKey(const std::string& section, const std::string& key) {
    const Node sectionNode = FindSection(section);
    if (sectionNode == nullptr) {
        return nullptr;
    }
    return document_->FirstChildElement(sectionNode, key);
}

XmlProfile::Node XmlProfile::FindOrCreateKey(const std::string& section, const std::string& key,
                                             bool& created) {
    created = false;
    const Node root = document_->Root();
    if (root == nullptr) {
        return nullptr;
    }
    Node sectionNode = FindSection(section);
    if (sectionNode == nullptr) {
        sectionNode = document_->AppendChild(root, document_->CreateElement(section));
        if (sectionNode == nullptr) {
            return nullptr;
        }
        created = true;
        return document_->AppendChild(sectionNode, document_->CreateElement(key));
    }
    const Node keyNode = document_->FirstChildElement(sectionNode, key);
    if (keyNode != nullptr) {
        return keyNode;
    }
    created = true;
    return document_->AppendChild(sectionNode, document_->CreateElement(key));
}

std::optional<std::string> XmlProfile::KeyText(const std::string& section, const std::string& key) {
    if (!document_ || closed_) {
        return std::nullopt;
    }
    try {
        const Node keyNode = FindKey(section, key);
        if (keyNode == nullptr) {
            return std::nullopt;
        }
        std::string text = document_->Text(keyNode);
        if (text.empty()) {
            // An empty key holds no setting: it leaves the file at the close.
            document_->Remove(keyNode);
            changed_ = true;
            return std::nullopt;
        }
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

std::int32_t XmlProfile::ReadInt(const std::string& section, const std::string& key,
                                 std::int32_t defaultValue) {
    const std::optional<std::string> text = KeyText(section, key);
    return text ? ParseLenient(*text).value_or(0) : defaultValue;
}

std::optional<std::int32_t> XmlProfile::ReadNumber(const std::string& section,
                                                   const std::string& key) {
    const std::optional<std::string> text = KeyText(section, key);
    return text ? ParseLenient(*text) : std::nullopt;
}

bool XmlProfile::ApplyWrite(const KeyWrite& write) {
    bool created = false;
    const Node keyNode = FindOrCreateKey(write.section, write.key, created);
    if (created) {
        changed_ = true;
    }
    if (keyNode == nullptr) {
        return false;
    }
    // A key that already holds the value (as its text reads, without the white space around
    // it) is left as the file has it.
    if (created || document_->Text(keyNode) != write.text) {
        document_->SetText(keyNode, write.text);
        changed_ = true;
    }
    return true;
}

bool XmlProfile::WriteInt(const std::string& section, const std::string& key, std::int32_t value) {
    if (closed_) {
        return false;
    }
    if (!document_) {
        changed_ = true;  // a setting that cannot be kept: the close reports it lost
        return false;
    }
    try {
        KeyWrite write{section, key, Formatted(value)};
        const bool written = ApplyWrite(write);
        if (writes_.empty()) {
            writes_.reserve(kUsualWrites);
        }
        writes_.push_back(std::move(write));
        return written;
    } catch (...) {
        changed_ = true;
        return false;
    }
}

const platform::ProfileSave& XmlProfile::Close() noexcept {
    if (closed_) {
        return outcome_;
    }
    closed_ = true;
    try {
        Save(outcome_);
    } catch (...) {
        outcome_.outcome = platform::ProfileSave::Outcome::kFailed;
        outcome_.reason = "there was not enough memory to save it";
    }
    try {
        platform::NoteProfileSave(outcome_);
    } catch (...) {
    }
    document_.reset();
    return outcome_;
}

bool XmlProfile::Discard() noexcept {
    if (closed_) {
        return false;
    }
    closed_ = true;
    document_.reset();
    return changed_;
}

// The close's save. Nothing changed: the file is left as it is. A change that cannot reach the
// file (no XML component, no location, a file that did not load as a profile, with the reason
// the load gave) is reported, and
// the file is left as it is. Otherwise the document replaces the file; when another writer saved
// the profile while this store was open, the backend does not overwrite it, and the settings
// written here are applied once more to the profile as it is now, so that neither the other
// writer's changes nor these settings are lost.
void XmlProfile::Save(platform::ProfileSave& outcome) {
    using Outcome = platform::ProfileSave::Outcome;
    outcome.outcome = Outcome::kFailed;
    if (!changed_) {
        outcome.outcome = Outcome::kUnchanged;
        return;
    }
    if (!document_) {
        outcome.reason = "the XML component could not be created";
        return;
    }
    if (location_.empty()) {
        outcome.reason = ntFamily_ ? "the host has not named its profile yet"
                                   : "settings are not stored on this version of Windows";
        return;
    }
    if (!mayReplaceFile_) {
        outcome.reason = loadFailure_;
        return;
    }
    const xml::XmlDocument::SaveResult saved = document_->SaveAndRelease(location_);
    using Status = xml::XmlDocument::SaveResult::Status;
    if (saved.status == Status::kSaved) {
        outcome.outcome = Outcome::kWritten;
        return;
    }
    if (saved.status == Status::kChangedSinceLoad && !writes_.empty() &&
        SaveAgainOverOtherWriter(outcome)) {
        return;
    }
    if (outcome.reason.empty()) {
        outcome.reason = saved.reason;
    }
}

// The profile another writer saved, loaded afresh with this store's writes applied to it, and
// saved when they change it. True when that settled the outcome.
bool XmlProfile::SaveAgainOverOtherWriter(platform::ProfileSave& outcome) {
    using Outcome = platform::ProfileSave::Outcome;
    document_ = xml::CreateXmlDocument();
    sectionNode_ = nullptr;
    if (!document_ || document_->Load(location_) != xml::XmlDocument::LoadResult::kLoaded) {
        outcome.reason =
            "another program replaced the profile with a file that is no readable profile; it "
            "was left as it is";
        return false;
    }
    changed_ = false;
    for (const KeyWrite& write : writes_) {
        ApplyWrite(write);
    }
    if (!changed_) {
        outcome.outcome = Outcome::kUnchanged;  // the other writer's profile holds them already
        return true;
    }
    const xml::XmlDocument::SaveResult saved = document_->SaveAndRelease(location_);
    if (saved) {
        outcome.outcome = Outcome::kWritten;
        return true;
    }
    outcome.reason = saved.reason;
    return false;
}

}  // namespace profile
