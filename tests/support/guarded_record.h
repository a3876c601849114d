// A host record in memory of its own whose pages the plug-in may not write are mapped read-only:
// a stray store stops the process at the instruction that made it, with no comparison needed.
// The record ends where its mapping ends and the page after it is not mapped at all, so that a
// read or write past its end stops the process too.
//
// The host itself changes its fields through HostWrite, which opens the pages concerned for the
// length of the copy.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/records.h"

namespace testsupport {

class GuardedRecord {
  public:
    // A zeroed record of size bytes in which only [writableOffset, writableOffset + width) may be
    // written by the plug-in (its whole page stays writable); a width of 0 leaves none writable.
    GuardedRecord(std::size_t size, std::size_t writableOffset, std::size_t writableWidth)
        : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))), size_(size) {
        const std::size_t pages = (size + page_ - 1) / page_;
        mapped_ = (pages + 1) * page_;
        void* base =
            ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            std::fprintf(stderr, "cannot map a host record of %zu bytes\n", size);
            std::abort();
        }
        base_ = static_cast<std::uint8_t*>(base);
        record_ = base_ + pages * page_ - size;
        if (writableWidth > 0) {
            writableFirst_ = PageOf(writableOffset);
            writableLast_ = PageOf(writableOffset + writableWidth - 1);
            hasWritable_ = true;
        }
        ::mprotect(base_ + pages * page_, page_, PROT_NONE);
        Protect(0, size_);
    }
    ~GuardedRecord() { ::munmap(base_, mapped_); }
    GuardedRecord(const GuardedRecord&) = delete;
    GuardedRecord& operator=(const GuardedRecord&) = delete;

    std::uint8_t* data() { return record_; }
    const std::uint8_t* data() const { return record_; }
    std::size_t size() const { return size_; }

    // The host changes bytes of its own record.
    void HostWrite(std::size_t offset, const void* bytes, std::size_t n) {
        if (n == 0) {
            return;
        }
        Open(offset, n);
        std::memcpy(record_ + offset, bytes, n);
        Protect(offset, n);
    }
    template <typename T>
    void HostStore(host::records::Field<T> field, T value) {
        HostWrite(field.offset, &value, sizeof value);
    }

  private:
    // The page index (from the mapping's start) of record offset at.
    std::uintptr_t PageOf(std::size_t at) const {
        return static_cast<std::uintptr_t>(record_ + at - base_) / page_;
    }
    void Open(std::size_t offset, std::size_t n) {
        const std::uintptr_t first = PageOf(offset);
        const std::uintptr_t last = PageOf(offset + n - 1);
        ::mprotect(base_ + first * page_, (last - first + 1) * page_, PROT_READ | PROT_WRITE);
    }
    // Pages of [offset, offset + n) back to read-only, except the plug-in's writable ones.
    void Protect(std::size_t offset, std::size_t n) {
        const std::uintptr_t first = PageOf(offset);
        const std::uintptr_t last = PageOf(offset + n - 1);
        for (std::uintptr_t p = first; p <= last; ++p) {
            const bool writable = hasWritable_ && p >= writableFirst_ && p <= writableLast_;
            ::mprotect(base_ + p * page_, page_, writable ? PROT_READ | PROT_WRITE : PROT_READ);
        }
    }

    std::size_t page_;
    std::size_t size_;
    std::size_t mapped_ = 0;
    std::uint8_t* base_ = nullptr;
    std::uint8_t* record_ = nullptr;
    std::uintptr_t writableFirst_ = 0;
    std::uintptr_t writableLast_ = 0;
    bool hasWritable_ = false;
};

}  // namespace testsupport
