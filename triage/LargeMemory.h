#pragma once
#include <cstddef>

// Memory asked for in pieces of megabytes, as the reports waiting in memory are kept. Where the system gives
// large pages for the asking (Linux), a piece is laid on them, so that filling it costs the system a few faults
// rather than one every 4 KB; elsewhere it is ordinary memory.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* memory, size_t bytes);

template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    explicit LargeAllocator(const LargeAllocator<U>&)
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(AllocateLarge(count * sizeof(T))); }
    void deallocate(T* memory, size_t count) { FreeLarge(memory, count * sizeof(T)); }
    bool operator==(const LargeAllocator&) const = default;
};
