// Backing fresh memory before first use, and giving back memory whose contents are done
// with before it is freed.
#pragma once

#include <cstddef>
#include <cstdint>

// Asks the system to back [begin, begin + bytes) with writable pages now, on the calling
// thread, when `writers` (the threads that will write the range) is one: one call costs
// less than a fault per page. A range that several threads will write is left alone: each
// writer faults in the pages it writes as it goes, on its own thread, where a team woken
// only to back them would cost every thread a wake-up and keep the pages of a range
// written only in part. The contents are left as they are; where the system cannot back
// pages ahead, they are backed on first touch as usual.
void prefaultPages(void* begin, std::size_t bytes, std::int32_t writers);

// Backs fresh memory that holds no objects yet on all the threads the thread setting
// allows, one write a page, for a range then filled on one thread, which would otherwise
// take every page fault itself. On one thread, as prefaultPages does for one writer.
void prefaultPagesOnThreads(void* begin, std::size_t bytes);

// Gives the whole pages inside [begin, begin + bytes) back to the system: they read as
// zero afterwards. Pages only partly inside are kept, so a block's neighbours and its
// allocator's bookkeeping are untouched.
void releasePages(void* begin, std::size_t bytes);
