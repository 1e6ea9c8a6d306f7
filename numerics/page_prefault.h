// Backing fresh memory before first use, spread over threads, and giving back memory whose
// contents are done with before it is freed.
#pragma once

#include <cstddef>
#include <cstdint>

// Asks the system to back [begin, begin + bytes) with writable pages now, in slices over
// `threads` threads; the contents are left as they are. Memory already backed costs only
// the walk. Where the system cannot do it, the pages are backed on first touch as usual.
void prefaultPages(void* begin, std::size_t bytes, std::int32_t threads);

// Gives the whole pages inside [begin, begin + bytes) back to the system: they read as
// zero afterwards. Pages only partly inside are kept, so a block's neighbours and its
// allocator's bookkeeping are untouched.
void releasePages(void* begin, std::size_t bytes);
