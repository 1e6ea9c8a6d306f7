// Backing fresh memory before first use, and giving back memory whose contents are done
// with before it is freed.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

// A block from this size up holds at least one whole aligned 2 MB page wherever it starts;
// a smaller one would often hold none, and each advice costs a system call.
inline constexpr std::size_t kHugePageBlock = std::size_t{4} << 20;

// Asks the system for huge pages over the whole aligned 2 MB pages inside [begin, begin +
// bytes) when the range is at least kHugePageBlock: a large fresh list written from start
// to end then takes a fault every 2 MB instead of every 4 KB. Only the pages inside the
// range are advised, so neighbouring blocks are untouched; a system without huge pages
// refuses, and the range is backed as usual.
inline void adviseHugePages(void* begin, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (bytes < kHugePageBlock) return;
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (b + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (b + bytes) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Asks the system to back [begin, begin + bytes) with writable pages now, on the calling
// thread, when `writers` (the threads that will write the range) is one: one call costs
// less than a fault per page. A range that several threads will write is left alone: each
// writer faults in the pages it writes as it goes, on its own thread, where a team woken
// only to back them would cost every thread a wake-up and keep the pages of a range
// written only in part. A large range asks for huge pages either way (adviseHugePages).
// The contents are left as they are; where the system cannot back pages ahead, they are
// backed on first touch as usual.
void prefaultPages(void* begin, std::size_t bytes, std::int32_t writers);

// Backs [begin, begin + bytes), fresh memory that holds no objects yet, on the calling
// thread: in one request where the system can, else one write a page.
void backFreshPages(void* begin, std::size_t bytes);

// Backs fresh memory that holds no objects yet on all the threads the thread setting
// allows, for a range then filled on one thread, which would otherwise take every page
// fault itself, on huge pages where the range is large. Each thread backs whole 2 MB-aligned
// pieces, so that no two threads fault under one page table. On one thread, or for a range
// inside one piece, as prefaultPages does for one writer.
void prefaultPagesOnThreads(void* begin, std::size_t bytes);
// The same on at most `threads` threads (a session's own count).
void prefaultPagesOnThreads(void* begin, std::size_t bytes, std::int32_t threads);

// Gives the whole pages inside [begin, begin + bytes) back to the system: they read as
// zero afterwards. Pages only partly inside are kept, so a block's neighbours and its
// allocator's bookkeeping are untouched.
void releasePages(void* begin, std::size_t bytes);
