// The profile store on the small XML document interface.
#include "profile/xml_profile.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace profile {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A key's text as a number: leading blanks skipped, one optional sign, then decimal digits up to
// the first other character. Text without digits there reads as 0; a number beyond the 32-bit
// range reads as the nearest 32-bit value.
std::int32_t ParseLenient(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kMaxMagnitude =
        -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kMaxMagnitude) {
            magnitude = kMaxMagnitude;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// A value as a key holds it: decimal, a minus sign when negative, no leading zeros or blanks.
std::string Formatted(std::int32_t value) {
    char buffer[16];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

XmlProfile::XmlProfile(std::string location, bool ntFamily)
    : document_(platform::CreateXmlDocument()) {
    if (ntFamily) {
        location_ = std::move(location);
    }
    if (!document_) {
        return;
    }
    // No file (or no location) is an empty profile that the close may create; a file that is
    // there but did not load must survive the close unchanged.
    mayReplaceFile_ = document_->Load(location_) != platform::XmlDocument::LoadResult::kUnparseable;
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

XmlProfile::Node XmlProfile::FindKey(const std::string& section, const std::string& key) {
    const Node root = document_->Root();
    if (root == nullptr) {
        return nullptr;
    }
    const Node sectionNode = document_->FirstChildElement(root, section);
    if (sectionNode == nullptr) {
        return nullptr;
    }
    return document_->FirstChildElement(sectionNode, key);
}

XmlProfile::Node XmlProfile::FindOrCreateKey(const std::string& section, const std::string& key) {
    const Node root = document_->Root();
    if (root == nullptr) {
        return nullptr;
    }
    Node sectionNode = document_->FirstChildElement(root, section);
    if (sectionNode == nullptr) {
        sectionNode = document_->AppendChild(root, document_->CreateElement(section));
        if (sectionNode == nullptr) {
            return nullptr;
        }
        return document_->AppendChild(sectionNode, document_->CreateElement(key));
    }
    const Node keyNode = document_->FirstChildElement(sectionNode, key);
    if (keyNode != nullptr) {
        return keyNode;
    }
    return document_->AppendChild(sectionNode, document_->CreateElement(key));
}

std::int32_t XmlProfile::ReadInt(const std::string& section, const std::string& key,
                                 std::int32_t defaultValue) {
    if (!document_) {
        return defaultValue;
    }
    try {
        const Node keyNode = FindKey(section, key);
        if (keyNode == nullptr) {
            return defaultValue;
        }
        const std::string text = document_->Text(keyNode);
        if (text.empty()) {
            // An empty key holds no setting: it leaves the file at the close.
            document_->Remove(keyNode);
            return defaultValue;
        }
        return ParseLenient(text);
    } catch (...) {
        return defaultValue;
    }
}

bool XmlProfile::ApplyWrite(const KeyWrite& write) {
    const Node keyNode = FindOrCreateKey(write.section, write.key);
    if (keyNode == nullptr) {
        return false;
    }
    document_->SetText(keyNode, write.text);
    return true;
}

bool XmlProfile::WriteInt(const std::string& section, const std::string& key, std::int32_t value) {
    if (!document_) {
        return false;
    }
    try {
        KeyWrite write{section, key, Formatted(value)};
        const bool written = ApplyWrite(write);
        writes_.push_back(std::move(write));
        return written;
    } catch (...) {
        return false;
    }
}

// The close saves the whole document over the profile. A save can fail because another writer
// saved the profile while this store was open (the backend does not overwrite a profile that
// changed since it was loaded). Then the settings written here are applied once more to the
// profile as it is now, and that is saved, so that neither the other writer's changes nor these
// settings are lost. Any other failure leaves the file as it was.
void XmlProfile::Close() noexcept {
    try {
        if (!document_ || location_.empty() || !mayReplaceFile_) {
            return;
        }
        if (document_->Save(location_) || writes_.empty()) {
            return;
        }
        document_ = platform::CreateXmlDocument();
        if (!document_ ||
            document_->Load(location_) != platform::XmlDocument::LoadResult::kLoaded) {
            return;
        }
        EnsureRoot();
        for (const KeyWrite& write : writes_) {
            ApplyWrite(write);
        }
        document_->Save(location_);
    } catch (...) {
    }
}

}  // namespace profile
