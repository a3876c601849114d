// The process's operator new and delete, counting every allocation. The executable is linked so
// that the plug-in library, loaded later, binds its allocations to these too.
#include "tests/reliability/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Shared by all the operators below: each form of new ends in Allocate or AllocateAligned, which
// count only successes, and each form of delete ends in Free. Both counters are
// constant-initialized, so allocations made by other static initializers are counted too.
std::atomic<long> allocations{0};
std::atomic<long> frees{0};

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which the callers would take for exhaustion, so an empty request
    // asks for one byte.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment for aligned_alloc: 20 bytes at 16 become 32. Zero
    // stays 0, so the next line requests one full alignment unit.
    const std::size_t rounded = (size + align - 1) / align * align;
    void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded);
    if (p != nullptr) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

// Takes memory from both allocators, as std::free accepts either. Null is legal to delete and was
// never counted, so it is skipped.
void Free(void* p) {
    if (p != nullptr) {
        frees.fetch_add(1, std::memory_order_relaxed);
        std::free(p);
    }
}

}  // namespace

namespace reliability {

long AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

long LiveAllocations() {
    // Two separate loads, so the difference is exact only while no other thread allocates or
    // frees.
    return allocations.load(std::memory_order_relaxed) - frees.load(std::memory_order_relaxed);
}

}  // namespace reliability

void* operator new(std::size_t size) {
    void* p = Allocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t size) {
    // Forwarding gives the array form the same throw and a single count.
    return operator new(size);
}
// Must report failure as null, so it bypasses the throwing form.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    void* p = AllocateAligned(size, alignment);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}
// A new expression calls the nothrow deletes itself when the constructor throws.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Free(p);
}
// Size and alignment go unused because std::free needs only the pointer.
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Free(p);
}
