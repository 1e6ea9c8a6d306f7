#include "numerics/stratified_sampling.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::int32_t kModulus = 2147483647;  // 2^31 - 1

// s := a*s mod (2^31 - 1) within 32-bit integers: a*s - floor(s/q)*M in wrapping
// arithmetic, with q = floor(M/a).
std::int32_t congruentialStep(std::int32_t s, std::int32_t a, std::int32_t q) {
    const std::uint32_t wrapped = static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(s) -
                                  static_cast<std::uint32_t>(s / q) *
                                      static_cast<std::uint32_t>(kModulus);
    std::int32_t next = static_cast<std::int32_t>(wrapped);
    if (next < 0) next += kModulus;
    return next;
}

// Strata counts k_1..k_d for a block of at most `rows` rows; returns the block's row count
// m = k_1 * .. * k_d.
std::int32_t chooseStrata(std::int32_t rows, std::int32_t d, std::int32_t* k) {
    for (std::int32_t j = 0; j < d; ++j) k[j] = 1;
    if (d == 1) {
        k[0] = rows;
        return rows;
    }
    std::int64_t m = 1;
    for (bool changed = true; changed;) {
        changed = false;
        for (std::int32_t j = 0; j < d; ++j) {
            const std::int64_t grown = (m / k[j]) * (k[j] + 1);
            if (grown <= rows) {
                ++k[j];
                m = grown;
                changed = true;
            }
        }
    }
    // Trading a stratum of the second column for two of the first may fit more rows.
    if (k[1] > 2) {
        const std::int64_t e = (m / (static_cast<std::int64_t>(k[0]) * k[1])) * (k[0] + 2) *
                               (k[1] - 1);
        if (m < e && e <= rows) {
            k[0] += 2;
            k[1] -= 1;
            m = e;
        }
    }
    return static_cast<std::int32_t>(m);
}

// Fills rows first..first+m-1 of the table as one block over the strata k.
void fillBlock(std::int32_t first, std::int32_t m, std::int32_t d, const std::int32_t* k,
               double* table, std::int32_t* seed, double* values) {
    std::int64_t runLength = 1;  // c = k_1 * .. * k_(j-1)
    for (std::int32_t j = 0; j < d; ++j) {
        for (std::int32_t i = 0; i < m; ++i) values[i] = (QRANDNEXT(seed) + i) / m;
        // A single column draws from all of its slices at once, so that its values come
        // in random order rather than slice by slice.
        const std::int32_t groups = d == 1 ? 1 : k[j];
        const std::int32_t groupSize = m / groups;
        for (std::int32_t t = 0; t < m; ++t) {
            // Row t lies in stratum floor(t/c) mod k_j and is the (cycle*c + offset)-th row
            // to draw from that stratum's values.
            const std::int64_t run = t / runLength;
            const std::int32_t group = static_cast<std::int32_t>(run % groups);
            const std::int64_t cycle = run / groups;
            const std::int64_t taken = cycle * runLength + t % runLength;
            const std::int32_t remaining = groupSize - static_cast<std::int32_t>(taken);
            double* slice = values + static_cast<std::int64_t>(group) * groupSize;
            std::int32_t pick = static_cast<std::int32_t>(QRANDNEXT(seed) * remaining);
            if (pick >= remaining) pick = remaining - 1;
            table[static_cast<std::int64_t>(first + t) * d + j] = slice[pick];
            slice[pick] = slice[remaining - 1];
        }
        runLength *= groups;
    }
}

}  // namespace

extern "C" {

std::int32_t QRANDSEED(double* x) {
    const double a = std::fabs(*x);
    if (!(a < 2147483640.0)) return std::isnan(a) ? 777 : 2147483640;
    const auto seed = static_cast<std::int32_t>(a);
    return seed == 0 ? 777 : seed;
}

double QRANDNEXT(std::int32_t* seed) {
    std::int32_t s = congruentialStep(*seed, 21309, 100778);
    s = congruentialStep(s, 34865, 61594);
    *seed = s;
    return s * 4.656612875e-10;
}

std::int32_t QRANDFILL(std::int32_t n, std::int32_t d, double* table, std::int32_t* seed,
                       std::int32_t* counts, double* values) {
    if (n < 1 || d < 1) return 0;
    for (std::int32_t first = 0; first < n;) {
        const std::int32_t m = chooseStrata(n - first, d, counts);
        fillBlock(first, m, d, counts, table, seed, values);
        first += m;
    }
    return 0;
}

std::int32_t QRANDFILLF(std::int32_t* n, std::int32_t* d, double* table, std::int32_t* seed,
                        std::int32_t* counts, double* values) {
    return QRANDFILL(*n, *d, table, seed, counts, values);
}

}  // extern "C"
