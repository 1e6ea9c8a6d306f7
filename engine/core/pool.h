// The memory pool and its block manager: every session vector is a block of 4-byte pool
// words named by a handle. A block may move whenever any block is created or grows, so
// callers keep handles and take addresses anew after every call that may allocate.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/ksmtype.h"

// Block element types (codes 1..8) and their sizes in bytes.
inline constexpr std::int32_t BT_CHAR = 1;
inline constexpr std::int32_t BT_INT = 2;   // IWORD, the pool's own word
inline constexpr std::int32_t BT_INT2 = 3;
inline constexpr std::int32_t BT_INT4 = 4;
inline constexpr std::int32_t BT_REAL4 = 5;
inline constexpr std::int32_t BT_DOUBLE = 6;
inline constexpr std::int32_t BT_INT8 = 7;
inline constexpr std::int32_t BT_EIGHT = 8;
inline constexpr std::int32_t IWORD = BT_INT;
inline constexpr std::int32_t GRANULE = 8;

// Statuses of SETBLK, GETBLK and COPYBLK.
inline constexpr std::int32_t BLK_DONE = 0;
inline constexpr std::int32_t BLK_CUT = 1;
inline constexpr std::int32_t BLK_NOMEMORY = 2;
inline constexpr std::int32_t BLK_NOHANDLE = 3;
// A handle that holds no block (or a sentinel, or one out of range), or an element type
// outside 1..8: nothing was changed.
inline constexpr std::int32_t BLK_BADHANDLE = 9999;

// Element size in bytes of a block type; 0 for a code outside 1..8.
std::int32_t ELSIZE(std::int32_t type);

// Zeroes every block handle and count the state block keeps, releasing nothing: INTMEM
// calls it once the pool is forgotten. A new handle field of the state block goes here.
void forgetPoolBlocks(KSMTYPE* state);

extern "C" {
void KESMHEAPSZ(KSMTYPE* state, std::int64_t* bytes);
void INTMEM(std::int32_t* pool, KSMTYPE* state);
// h < 1 creates, n < 1 releases, else resizes; n comes back as granted. Status 0 done,
// 1 cut to the free memory, 2 no memory, 3 no free handle, 9999 bad handle or type.
void SETBLK(std::int32_t* type, std::int32_t* n, std::int32_t* pool, KSMTYPE* state,
            std::int32_t* h, std::int32_t* status);
void GETBLK(std::int32_t* type, std::int32_t* n, std::int32_t* pool, KSMTYPE* state,
            std::int32_t* h, std::int32_t* status);
// Releases block h and sets h to 0; h < 1, or a handle that holds no block, only clears h.
void RLSBLK(KSMTYPE* state, std::int32_t* h);
void CMPACT(std::int32_t* pool, KSMTYPE* state);
void MOVBLK(std::int32_t* pool, KSMTYPE* state, std::int64_t* target, std::int64_t* source,
            std::int64_t* count);
void COPYBLK(std::int32_t* pool, KSMTYPE* state, std::int32_t* source, std::int32_t* target,
             std::int32_t* status);
// True (all bits set, -1) when both blocks exist, have the same size and equal words.
std::int32_t COMPB(std::int32_t* pool, KSMTYPE* state, std::int32_t* h1, std::int32_t* h2);
// Byte address of block h's first word (0 for a handle that holds no block); valid until
// the next call that may allocate.
void GETBLKADDR(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int64_t* address);
void MEMSTATS(KSMTYPE* state);
void DUMPBLKS(KSMTYPE* state);
void DEBUGMEMF();
}

// A block's size to come: the handle (< 1 for a block still to be created), its element
// type and count, as SETBLK will be asked.
struct BlockGrowth {
    std::int32_t handle = 0;
    std::int32_t type = IWORD;
    std::int64_t count = 0;
};

// Before a run of SETBLK calls that grows large blocks, in this order: backs on the
// threads the never-written pages the grown blocks will land on, so that their copies
// and first fills do not take every fresh page's clearing on one thread. Only words
// above every block ever placed are touched, and only as many as the blocks will take;
// where the placement cannot be foreseen the look-ahead stops. Only the reach mark
// (REACHEDWORDS) moves: no block, handle or count.
void backBlockGrowth(std::int32_t* pool, KSMTYPE* state, std::span<const BlockGrowth> growth);

// Typed address of a block's first element; valid until the next call that may allocate.
template <class T>
inline T* blockPtr(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    return reinterpret_cast<T*>(pool + (state->BLKSTART[h] - 1));
}
