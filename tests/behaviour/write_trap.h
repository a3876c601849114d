// What a write trap notes: the whole pages of a record are made read-only, and the handler of a
// write fault there notes the write, opens the page and single-steps the writing instruction;
// after the step the page is closed again. The handlers (a signal handler natively, a vectored
// exception handler under wine) see only this fixed storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace behaviour {

struct WriteTrap {
    std::uintptr_t record = 0;
    std::uintptr_t begin = 0;  // the whole pages: [begin, end)
    std::uintptr_t end = 0;
    std::uintptr_t page = 0;
    std::uintptr_t open[2] = {};  // pages opened for the instruction being stepped
    std::size_t offsets[4096] = {};
    std::size_t count = 0;
    bool overflow = false;

    // A fresh trap on the whole pages of [data, data + size).
    void Set(const void* data, std::size_t size, std::uintptr_t pageSize) {
        *this = WriteTrap{};
        record = reinterpret_cast<std::uintptr_t>(data);
        page = pageSize;
        begin = (record + page - 1) & ~(page - 1);
        end = (record + size) & ~(page - 1);
    }
    bool Holds(std::uintptr_t at) const { return at >= begin && at < end; }
    std::size_t Length() const { return static_cast<std::size_t>(end - begin); }

    // Notes the write at `at`; the page it is in, which the handler opens for the step.
    std::uintptr_t Note(std::uintptr_t at) {
        if (count < std::size(offsets)) {
            offsets[count++] = at - record;
        } else {
            overflow = true;
        }
        const std::uintptr_t opened = at & ~(page - 1);
        open[open[0] == 0 ? 0 : 1] = opened;
        return opened;
    }

    std::vector<std::size_t> Offsets() const { return {offsets, offsets + count}; }
};

}  // namespace behaviour
