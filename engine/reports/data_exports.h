// Values and display names of one attribute or one named row for a calling program, and
// the gathering of a named row's generated rows.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ksmtype.h"

namespace dataexp {
// The scalar rows generated for named row q, in row order; status 0, 2 when q is not a
// named row or no model is generated, 3 more than 32 index positions.
std::int32_t namedRows(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                       std::vector<std::int32_t>& rows);
}  // namespace dataexp

extern "C" {
// Named row q: *count generated rows, their numbers in a new int32 block *rowBlock and
// their slacks in a new double block *valueBlock (both released by the caller). Status 0,
// 1 no memory, 2 not a named row of a generated model, 3 over 32 index positions.
void GATHERVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* count,
                  std::int32_t* rowBlock, std::int32_t* valueBlock, std::int32_t* status);

std::int32_t GETATTRLENGTH(std::int32_t* pool, KSMTYPE* state, const char* name,
                           std::int32_t* len, std::int32_t* index);
std::int32_t ATTRSIZE(std::int32_t* pool, KSMTYPE* state, std::int32_t* q);
// Bit 0 of *flags drops values below the output zero tolerance.
void GETATTRVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* flags,
                   std::int32_t* count, double* values, std::int32_t* status);
std::int32_t GETATTRNAMES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, char* names,
                          std::int32_t* capacity, std::int32_t* flags, std::int32_t* count,
                          std::int32_t* overflow);
std::int32_t GETROWLENGTH(std::int32_t* pool, KSMTYPE* state, const char* name,
                          std::int32_t* len, std::int32_t* index);
void GETROWVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* flags,
                  std::int32_t* count, double* values, std::int32_t* status);
void GETROWNAMES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, char* names,
                 std::int32_t* capacity, std::int32_t* flags, std::int32_t* count,
                 std::int32_t* status);
}
