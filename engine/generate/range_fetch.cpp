/*
 * Fetches the sensitivity ranges of variables and rows from the solver library into four pool
 * blocks owned by the state. GETRANGES installs the interrupt callback, if one is linked in,
 * around the fetch and removes it whatever the outcome. After success the blocks stay allocated
 * until RLSRANGES; a failure releases them before returning, with status 1 for allocation and 3
 * for a library error.
 */
#include "engine/generate/range_fetch.h"

#include <algorithm>
#include <string_view>

#include "engine/core/pool.h"
#include "engine/solver/solver_call_layer.h"

// The front end's responsiveness callback, when the engine carries it.
extern "C" std::int32_t INTERRUPTCB2(std::uint64_t model, std::int32_t location,
                                     void* userData) __attribute__((weak));

namespace {

void releaseBlocks(KSMTYPE* state) {
    for (std::int32_t* h : {&state->VARRANGEA, &state->VARRANGEB, &state->ROWRANGEA,
                            &state->ROWRANGEB})
        RLSBLK(state, h);
}

bool allocate(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t vars = std::max(state->GENVARS, 1), rows = std::max(state->GENROWS + 1, 1);
    struct Want {
        std::int32_t* handle;
        std::int32_t count;
    } wants[] = {{&state->VARRANGEA, vars}, {&state->VARRANGEB, vars},
                 {&state->ROWRANGEA, rows}, {&state->ROWRANGEB, rows}};
    for (const Want& w : wants) {
        std::int32_t type = 6, n = w.count, status = 0;
        SETBLK(&type, &n, pool, state, w.handle, &status);
        // SETBLK can hand back a changed n, so a block shorter than requested counts as a failure
        // too.
        if (status != 0 || n < w.count) return false;
    }
    return true;
}

std::int32_t fetch(std::int32_t* pool, KSMTYPE* state) {
    if (!allocate(pool, state)) {
        releaseBlocks(state);
        return 1;
    }
    const std::int64_t* model = &state->ZSMODELHANDLE;
    // The addresses are taken once all four blocks exist, so none is held across a SETBLK call.
    double* va = blockPtr<double>(pool, state, state->VARRANGEA);
    double* vb = blockPtr<double>(pool, state, state->VARRANGEB);
    // With GENROWS = 3 the block has four elements and the library gets the address of the second;
    // the first is not filled here.
    double* ra = blockPtr<double>(pool, state, state->ROWRANGEA) + 1;  // element 2 on
    double* rb = blockPtr<double>(pool, state, state->ROWRANGEB) + 1;
    std::int32_t rc = 0;
    std::string_view routine;
    if (state->NLPMODEL != 0) {
        // Status 0 here means the blocks exist but no ranges were fetched into them.
        if (state->NLPRANGESKIP > 0) return 0;
        const std::int32_t on = 1, off = 0;
        rc = ZSGETNLPRANGES(model, &on, ra, rb, &on, va, vb, &off, nullptr, nullptr);
        routine = "ZSgetNLPRanges";
    } else {
        rc = ZSGETOBJECTIVERANGES(model, va, vb);
        routine = "ZSgetObjectiveRanges";
        // Only a positive code is a failure. The row ranges are skipped after one, so rc and
        // routine still name the call that failed.
        if (rc <= 0) {
            rc = ZSGETCONSTRAINTRANGES(model, ra, rb);
            routine = "ZSgetConstraintRanges";
        }
    }
    if (rc > 0) {
        recordLibraryFailure(state, rc, routine);
        releaseBlocks(state);
        return 3;
    }
    return 0;
}

}  // namespace

extern "C" void RLSRANGES(KSMTYPE* state) { releaseBlocks(state); }

extern "C" void GETRANGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    if (INTERRUPTCB2 != nullptr) ZSSETCALLBACK(&state->ZSMODELHANDLE, INTERRUPTCB2, state);
    *status = fetch(pool, state);
    if (INTERRUPTCB2 != nullptr) ZSSETCALLBACK(&state->ZSMODELHANDLE, nullptr, nullptr);
}
