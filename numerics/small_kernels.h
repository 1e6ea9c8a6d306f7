// Small self-contained routines: an index heap, a name shortener and an upper-caser.
#pragma once

#include <cstdint>

extern "C" {
// Turns idx(1..n) into a max-heap on key(idx(i)); spare is not read.
void HEAPBUILD(std::int32_t* n, std::int32_t* spare, std::int32_t* idx, const std::int32_t* key);
// n >= 2: moves the top to position n and restores the heap over 1..n-1; the caller
// decreases n. n < 2: nothing.
void HEAPPOP(std::int32_t* n, std::int32_t* spare, std::int32_t* idx, const std::int32_t* key);
// Shortens name(1..len) to at most 8 characters (see small_kernels.cpp); shortened := 1
// when characters beyond the blanks and the closing parenthesis had to go. Returns the
// new length, also left in len.
std::int32_t SHORTNAME8(char* name, std::int32_t* spare, std::int32_t* len,
                        std::int32_t* shortened);
// out := in upper-cased (a..z only).
void UPCASEC(char* out, std::int32_t* spare, const char* in);
}
