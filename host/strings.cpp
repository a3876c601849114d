// Assignment and release of the host's reference-counted strings, done the way the host's own
// string class does them, so that a string the plug-in touches stays valid for the host.
#include "host/strings.h"

#include <climits>
#include <cstring>

namespace host {
namespace {

void ReleaseBlock(HostStringHeader* header) noexcept {
    // A locked block (negative count) is held by one string only and goes back at release too.
    if (--header->refs <= 0 && header->manager != nullptr) {
        header->manager->Free(header);
    }
}

}  // namespace

bool AssignHostString(HostString& s, std::string_view text) noexcept {
    if (s.data == nullptr || text.size() > static_cast<std::size_t>(INT_MAX) - 1) {
        return false;
    }
    HostStringHeader* old = HeaderOf(s);
    const auto length = static_cast<std::intptr_t>(text.size());
    const bool shared = old->refs > 1;
    if (!shared && old->allocLength >= length) {
        // The block is this string's alone and large enough; text may lie inside it.
        std::memmove(s.data, text.data(), text.size());
        s.data[text.size()] = '\0';
        old->dataLength = length;
        return true;
    }
    HostStringManager* manager = old->manager;
    if (manager == nullptr) {
        return false;
    }
    HostStringHeader* fresh = manager->Allocate(static_cast<int>(length), 1);
    if (fresh == nullptr || fresh->allocLength < length) {
        if (fresh != nullptr) {
            ReleaseBlock(fresh);
        }
        return false;
    }
    // Copy before the old block goes: the text may be the old block's own.
    char* data = DataOf(fresh);
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    fresh->dataLength = length;
    s.data = data;
    ReleaseBlock(old);
    return true;
}

std::string_view HostStringText(const HostString& s) noexcept {
    if (s.data == nullptr) {
        return {};
    }
    const std::intptr_t length = HeaderOf(s)->dataLength;
    if (length <= 0) {
        return {};
    }
    return {s.data, static_cast<std::size_t>(length)};
}

void ReleaseHostString(HostString& s) noexcept {
    if (s.data == nullptr) {
        return;
    }
    ReleaseBlock(HeaderOf(s));
    s.data = nullptr;
}

}  // namespace host
