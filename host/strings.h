// The host's reference-counted string object, as it lies in the host's records and arrives as an
// argument: one pointer to the character data, with a header directly before the data that names
// the string manager owning the block, the text's length, the room allocated and the reference
// count. The header's four fields are pointer-wide (32 bits in the 32-bit Windows build).
//
// A string that belongs to the host is only ever allocated and freed through the manager named in
// its own header, so that the host's memory stays the host's.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace host {

class HostStringManager;

// The header that stands directly before a host string's character data.
struct HostStringHeader {
    HostStringManager* manager;  // allocates and frees this block
    std::intptr_t dataLength;    // characters of text, without the terminating NUL
    std::intptr_t allocLength;   // characters the block has room for, without the NUL
    std::intptr_t refs;          // strings sharing the block; negative means locked
};
static_assert(sizeof(HostStringHeader) == 4 * sizeof(void*));

// The host's string manager. Its virtual table holds exactly these five entries in this order;
// in the 32-bit Windows build they are ordinary (thiscall) member functions.
class HostStringManager {
  public:
    // A block with room for allocLength characters of charSize bytes (plus the NUL), with the
    // reference count 1 and this manager in its header; nullptr when out of memory.
    virtual HostStringHeader* Allocate(int allocLength, int charSize) noexcept = 0;
    virtual void Free(HostStringHeader* header) noexcept = 0;
    virtual HostStringHeader* Reallocate(HostStringHeader* header, int allocLength,
                                         int charSize) noexcept = 0;
    // The shared empty string; its count is above 1 and it is never freed.
    virtual HostStringHeader* GetNilString() noexcept = 0;
    virtual HostStringManager* Clone() noexcept = 0;

  protected:
    // Never destroyed through this interface: a virtual destructor would add table entries.
    HostStringManager() = default;
    HostStringManager(const HostStringManager&) = default;
    HostStringManager& operator=(const HostStringManager&) = default;
    ~HostStringManager() = default;
};

// The string object itself: exactly one pointer, passed and stored as the host does.
struct HostString {
    char* data;
};
static_assert(std::is_trivially_copyable_v<HostString>);
static_assert(sizeof(HostString) == sizeof(char*));

// The header of a string's block (the string's data must not be null).
inline HostStringHeader* HeaderOf(const HostString& s) {
    return reinterpret_cast<HostStringHeader*>(s.data) - 1;
}
// The character data of a block.
inline char* DataOf(HostStringHeader* header) {
    return reinterpret_cast<char*>(header + 1);
}

// Gives the string the text. When its block is shared with another string or too small, a new
// block comes from the manager in the string's header and the old one is released; otherwise
// the text is copied in place. Returns false, leaving the string as it was, when the string has
// no data, its manager is missing or no block could be had.
bool AssignHostString(HostString& s, std::string_view text) noexcept;

// The string's text; empty for a string without data.
std::string_view HostStringText(const HostString& s) noexcept;

// Drops the string's reference to its block: the count goes down, and at zero the block goes back
// to its manager. The shared empty string, whose count stays above 1, is never freed. Afterwards
// the string has no data.
void ReleaseHostString(HostString& s) noexcept;

}  // namespace host
