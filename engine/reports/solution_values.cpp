/*
 * Reads the pair of results of one variable or row out of the pool, with 0 for an entry that its
 * block does not hold. Both entry points go through realAt, whose bounds check lets callers ask
 * for a number without knowing whether its block is filled. GETROWVALS also gives the slack its
 * sign.
 */
#include "engine/reports/solution_values.h"

#include <cmath>

#include "engine/core/pool.h"
#include "engine/reports/alter_and_values.h"

namespace {

bool holds(const KSMTYPE* s, std::int32_t h, std::int64_t i, std::int64_t wordsPerEntry) {
    // BLKSIZE counts 32-bit words, so entry 5 of a block of doubles needs 10. The 64-bit index
    // keeps the product from overflowing.
    return h >= 1 && h <= KSM_MAXHANDLES && i >= 1 && s->BLKSIZE[h] >= i * wordsPerEntry;
}

double realAt(std::int32_t* pool, KSMTYPE* s, std::int32_t h, std::int32_t i) {
    return holds(s, h, i, 2) ? blockPtr<double>(pool, s, h)[i - 1] : 0.0;
}

}  // namespace

extern "C" void GETVARVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* v, double* value,
                           double* reducedCost, std::int32_t* tolerance) {
    *value = realAt(pool, state, state->VARVALUES, *v);
    *reducedCost = realAt(pool, state, state->VARREDCOST, *v);
    if ((*tolerance & 1) != 0) {
        ZEROTOL(state, value);
        ZEROTOL(state, reducedCost);
    }
}

extern "C" void GETROWVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, double* slack,
                           double* dualPrice, std::int32_t* tolerance) {
    const bool tol = (*tolerance & 1) != 0;
    *slack = realAt(pool, state, state->ROWSLACKS, *row);
    if (tol) ZEROTOL(state, slack);
    if (state->SOLUTIONOK > 0 && holds(state, state->ROWSENSES, *row, 1)) {
        const std::int32_t sense = blockPtr<std::int32_t>(pool, state, state->ROWSENSES)[*row - 1];
        // Sense 0 makes a nonzero slack negative whatever its stored sign, while sense -1 flips
        // it: a stored -2 stays -2 under the first and becomes 2 under the second. The zero tests
        // avoid a -0.0.
        if (sense == 0 && *slack != 0) *slack = -std::fabs(*slack);
        else if (sense == -1 && *slack != 0) *slack = -*slack;
    }
    *dualPrice = 0.0;
    if (state->OPTIONCOPIES.DUALCO >= 1) {
        *dualPrice = realAt(pool, state, state->ROWDUALS, *row);
        if (tol) ZEROTOL(state, dualPrice);
    }
}
