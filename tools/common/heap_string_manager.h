// A host-side string manager for hosts of our own (the host simulator, the tests): it hands out
// host string blocks from the heap, keeps the shared empty string, and counts what it allocates
// and frees so that a test can see every block go back exactly once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "host/strings.h"

namespace tools {

class HeapStringManager final : public host::HostStringManager {
  public:
    HeapStringManager() noexcept { nil_.header = host::HostStringHeader{this, 0, 0, 2}; }
    HeapStringManager(const HeapStringManager&) = delete;
    HeapStringManager& operator=(const HeapStringManager&) = delete;
    ~HeapStringManager() = default;

    host::HostStringHeader* Allocate(int allocLength, int charSize) noexcept override {
        if (allocLength < 0 || charSize < 1 || failNext_) {
            failNext_ = false;
            return nullptr;
        }
        const std::size_t bytes =
            sizeof(host::HostStringHeader) +
            (static_cast<std::size_t>(allocLength) + 1) * static_cast<std::size_t>(charSize);
        void* block = std::malloc(bytes);
        if (block == nullptr) {
            return nullptr;
        }
        auto* header = new (block) host::HostStringHeader{this, 0, allocLength, 1};
        host::DataOf(header)[0] = '\0';
        ++allocations_;
        return header;
    }

    void Free(host::HostStringHeader* header) noexcept override {
        if (header == &nil_.header) {
            ++nilFrees_;  // a fault of the caller: the shared empty string is never freed
            return;
        }
        if (header != nullptr) {
            ++frees_;
            std::free(header);
        }
    }

    host::HostStringHeader* Reallocate(host::HostStringHeader* header, int allocLength,
                                       int charSize) noexcept override {
        if (header == nullptr || header == &nil_.header) {
            return Allocate(allocLength, charSize);
        }
        if (allocLength < 0 || charSize < 1) {
            return nullptr;
        }
        const std::size_t bytes =
            sizeof(host::HostStringHeader) +
            (static_cast<std::size_t>(allocLength) + 1) * static_cast<std::size_t>(charSize);
        void* block = std::realloc(header, bytes);
        if (block == nullptr) {
            return nullptr;
        }
        auto* fresh = static_cast<host::HostStringHeader*>(block);
        fresh->allocLength = allocLength;
        return fresh;
    }

    host::HostStringHeader* GetNilString() noexcept override {
        ++nil_.header.refs;
        return &nil_.header;
    }

    host::HostStringManager* Clone() noexcept override { return this; }

    // A new string holding the text (the shared empty string for empty text); a string with no
    // data if the block cannot be had.
    host::HostString Make(std::string_view text) noexcept {
        if (text.empty()) {
            return {host::DataOf(GetNilString())};
        }
        host::HostStringHeader* header = Allocate(static_cast<int>(text.size()), 1);
        if (header == nullptr) {
            return {nullptr};
        }
        std::memcpy(host::DataOf(header), text.data(), text.size());
        host::DataOf(header)[text.size()] = '\0';
        header->dataLength = static_cast<std::intptr_t>(text.size());
        return {host::DataOf(header)};
    }

    // A second string sharing the block of s, as the host's string copy does.
    static host::HostString Share(host::HostString s) noexcept {
        if (s.data != nullptr) {
            ++host::HeaderOf(s)->refs;
        }
        return s;
    }

    // The shared empty string's header, for tests that look at its count.
    const host::HostStringHeader& Nil() const noexcept { return nil_.header; }
    bool IsNil(host::HostString s) const noexcept {
        return s.data != nullptr && host::HeaderOf(s) == &nil_.header;
    }

    // Makes the next Allocate fail, as when the host is out of memory.
    void FailNextAllocation() noexcept { failNext_ = true; }

    long Allocations() const noexcept { return allocations_; }
    long Frees() const noexcept { return frees_; }
    long Live() const noexcept { return allocations_ - frees_; }
    long NilFrees() const noexcept { return nilFrees_; }

  private:
    // The empty string's header with its data directly behind it.
    struct NilBlock {
        host::HostStringHeader header;
        char data[sizeof(void*)] = {};
    };
    static_assert(offsetof(NilBlock, data) == sizeof(host::HostStringHeader));

    NilBlock nil_{};
    long allocations_ = 0;
    long frees_ = 0;
    long nilFrees_ = 0;
    bool failNext_ = false;
};

}  // namespace tools
