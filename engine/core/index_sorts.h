// Index sorts: the engine orders elements by permuting a vector of 1-based element
// indexes, never the keys themselves. Numeric keys are n*k doubles in element order
// (column c of element i is entry k*(i-1)+c); text keys are n*k NUL-terminated texts.
#pragma once

#include <cstdint>

extern "C" {
// Ascending by k numeric key columns; result(j) = the element standing j-th.
// Returns 1, or 0 when a work vector cannot be had (result untouched).
std::int32_t SORTIDXR8(std::int32_t* n, std::int32_t* k, const double* keys, double* result);
// The same by k text key columns, the texts stored back to back.
std::int32_t SORTIDXSTR(std::int32_t* n, std::int32_t* k, const char* keys, double* result);
// Dense ranks of n texts stored back to back: equal texts share a rank, 1 the smallest.
std::int32_t RANKSTR(const char* texts, std::int32_t* n, double* ranks);

// Quicksorts of an index vector v(1..m) by the keys its entries name.
void QSORTR8K(std::int32_t* m, std::int32_t* k, const double* keys, std::int32_t* v);
void QSORTSTRK(std::int32_t* m, std::int32_t* k, const char* const* keys, std::int32_t* v);
void QSORTSTR(std::int32_t* m, std::int32_t* k, const char* const* keys, std::int32_t* v);
void QSORTR8(std::int32_t* m, std::int32_t* k, const double* keys, std::int32_t* v);
// Sorts keys(1..count) ascending, moving addresses(1..count) with them.
void QSORTPTR(void** addresses, std::int32_t* keys, std::int32_t* count);

// -1, 0 or 1 as element a's keys precede, equal or follow element b's.
std::int32_t CMPR8K(std::int32_t* a, std::int32_t* b, std::int32_t* k, const double* keys);
std::int32_t CMPSTRK(std::int32_t* a, std::int32_t* b, std::int32_t* k, const char* const* keys);
std::int32_t CMPSTR(std::int32_t* a, std::int32_t* b, const char* const* list);

// Compares the k int32 values from 1-based position offa of a with those from offb of b:
// result 1 when a's tuple is greater, -1 when smaller, 0 when equal.
void TUPLECMP(const std::int32_t* a, std::int32_t* offa, const std::int32_t* b,
              std::int32_t* offb, std::int32_t* k, std::int32_t* result);
// Max-heap of index vector v(1..n) by the integer key tuples that its entries locate.
void HEAPSORT(std::int32_t* n, std::int32_t* k, std::int32_t* v, const std::int32_t* keys);
// Moves the root to position n and restores the heap on 1..n-1.
void HEAPTAKE(std::int32_t* n, std::int32_t* k, std::int32_t* v, const std::int32_t* keys);
}
