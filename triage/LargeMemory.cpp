#include "triage/LargeMemory.h"

#include <new>

#if defined(__linux__)
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

uintptr_t RoundUp(uintptr_t value, uintptr_t unit)
{
    return (value + unit - 1) / unit * unit;
}

size_t MappedSize(size_t bytes)
{
    return RoundUp(bytes, static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)));
}
} // namespace

void* AllocateLarge(size_t bytes)
{
    // Mapped with a large page's worth to spare, then trimmed to begin on a large page's bound.
    const size_t size = MappedSize(bytes);
    void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto base = reinterpret_cast<uintptr_t>(mapped);
    const size_t before = RoundUp(base, kLargePage) - base;
    char* const start = static_cast<char*>(mapped) + before;
    if (before > 0)
        munmap(mapped, before);
    if (kLargePage > before)
        munmap(start + size, kLargePage - before);
    // Only advice: without it, or where it is refused, the memory is the same.
    madvise(start, size, MADV_HUGEPAGE);
    return start;
}

void FreeLarge(void* memory, size_t bytes)
{
    munmap(memory, MappedSize(bytes));
}
#else
void* AllocateLarge(size_t bytes)
{
    return ::operator new(bytes);
}

void FreeLarge(void* memory, size_t)
{
    ::operator delete(memory);
}
#endif
