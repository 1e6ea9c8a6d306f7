// Stratified uniform sampling for @QRAND: tables whose rows cover the unit cube evenly,
// with each of n equal slices of (0, 1) used once in every column.
#pragma once

#include <cstdint>

extern "C" {
// The seed for a user's seed argument: |x| as an integer, capped at 2147483640; 0 gives 777.
std::int32_t QRANDSEED(double* x);
// The next uniform number in (0, 1); advances the seed (a zero seed stays 0).
double QRANDNEXT(std::int32_t* seed);
// Fills table (n rows of d values, row-major) with the seed advanced in place. The caller
// provides counts (d int32) and values (n doubles) as work storage. n < 1 does nothing.
// Returns 0.
std::int32_t QRANDFILL(std::int32_t n, std::int32_t d, double* table, std::int32_t* seed,
                       std::int32_t* counts, double* values);
std::int32_t QRANDFILLF(std::int32_t* n, std::int32_t* d, double* table, std::int32_t* seed,
                        std::int32_t* counts, double* values);
}
