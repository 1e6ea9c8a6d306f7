// The stores through which every reader of outside data puts set members and attribute
// values into the compiled model. They print nothing: each reports a status and leaves the
// names and numbers for the caller's message in the state block (ERRINT1 the message
// argument, ERRINT2 the failing object or slot, ERRTEXT a name).
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Store modes of STOREVARVAL, STOREVARVALS and STORELISTVALS.
inline constexpr std::int32_t STORE_SET = 0;     // only slots that are not fixed
inline constexpr std::int32_t STORE_FIX = 1;     // fails on a slot fixed by data
inline constexpr std::int32_t STORE_SETFIX = 2;  // always, and fixes
// Status a variable slot gets when data fixes it, and the mark of a slot without one.
inline constexpr std::int32_t VARFIXEDBYDATA = 6;
inline constexpr std::int32_t VARNOMARK = 2147483640;

extern "C" {
// Members of set *q (which must have none yet) from names *first..*first+*n-1 of the
// 64-character name block *nameBlk. Status 0 done, 1 no memory, 2 the set has members,
// 3 *n not a multiple of the dimension, 4 a name not in its parent set (ERRTEXT), 5 a
// dependency failed (ERRINT1), 6 a member given twice.
void LOADSETMEMBERS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* nameBlk,
                    std::int32_t* first, std::int32_t* n, std::int32_t* status);
// Values of one variable slot (*single != 0) or of every member of attribute *target.
// Status 0, or 1 when mode 1 met a fixed slot (ERRINT2 = that slot).
void STOREVARVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* target, std::int32_t* single,
                  const double* values, std::int32_t* mode, std::int32_t* status);
void STOREVARVAL(std::int32_t* pool, KSMTYPE* state, std::int32_t* slot, const double* value,
                 std::int32_t* mode, std::int32_t* status);
// Values of *n objects in turn from the double block *valueBlk: kind (block *kindBlk) 4 or
// more an attribute, else one variable slot (block *objBlk). Status as STOREVARVALS.
void STORELISTVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* valueBlk, std::int32_t* objBlk,
                   std::int32_t* kindBlk, std::int32_t* n, std::int32_t* mode,
                   std::int32_t* status);
// A table of *records records of *items columns: kind 4 member names of a primitive set,
// 5 names of one position of a derived set, else attribute values. Status 0 done, 1 no
// memory or a dependency failed, 2 a name not in its parent set (ERRTEXT), 3 a dependency
// failed while adding a member, 4 a member given twice.
void STOREVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* objBlk, std::int32_t* strideBlk,
                 std::int32_t* kindBlk, std::int32_t* partnerBlk, std::int32_t* nameBlk,
                 std::int32_t* valueBlk, std::int32_t* records, std::int32_t* items,
                 std::int32_t* mode, std::int32_t* status);
// Unconditional stores that fix the slots and give them the caller's mark.
void SETATTRVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* a, const double* values,
                 std::int32_t* n, std::int32_t* mark);
void SETVARVAL(std::int32_t* pool, KSMTYPE* state, std::int32_t* slot, const double* value,
               std::int32_t* mark);
// Member count of the set at index position *k of set *q; 0 for a position out of range.
std::int32_t SETPOSSIZE(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* k);
}

// The set that attribute a is declared with, 0 when none; first and count receive the
// set's first attribute and its number of attributes.
std::int32_t attributeSet(std::int32_t* pool, const KSMTYPE* state, std::int32_t a,
                          std::int32_t* first = nullptr, std::int32_t* count = nullptr);
// Dimension of set q: 1 for a primitive set.
std::int32_t setDimension(std::int32_t* pool, const KSMTYPE* state, std::int32_t q);
// The primitive set of index position k (1-based) of set q; q itself when q is primitive.
std::int32_t positionSet(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t k);
// Turns text into a member name in place: leading blanks dropped, at most 64 characters,
// upper case, anything but A-Z, 0-9 and "_" made "_". Returns the new length.
std::int32_t makeMemberName(char* text, std::int32_t length);
// Number of attributes declared with set q.
std::int32_t attributeCount(std::int32_t* pool, const KSMTYPE* state, std::int32_t q);
