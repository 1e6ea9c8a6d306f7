/*
 * Keeps the growable arrays in which a generated model is collected: instruction words in SCINSTR,
 * constants in SCNUMBERS and pairs of row and property code for the constraints. Each has a count
 * and a capacity in the state, and the arrays grow when an addition does not fit. Room for words
 * must be reserved with RESERVESCALARINS before they are appended, since appending does not check.
 * SETCONPROPS later passes the collected pairs to the solver model, and NEWSOLVERMODEL replaces
 * that model with an empty one.
 */
#include "engine/generate/scalar_store.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/generate/scalar_code.h"
#include "engine/solver/solver_call_layer.h"

// Installed by the data-link layer when it is built into the engine.
extern "C" std::int32_t SETLOGCALLBACKS(KSMTYPE* state) __attribute__((weak));

namespace {

// Element type codes for ALLOCARRAY: the word and pair arrays use kBytes4, the constants kBytes8.
constexpr std::int32_t kBytes1 = 1, kBytes4 = 2, kBytes8 = 6;

// Grows (or shrinks) a heap array to n elements; the rounded count, or -1 on failure.
std::int32_t resize(std::int32_t type, std::int32_t n, std::int64_t* array) {
    std::int32_t status = 0;
    ALLOCARRAY(&type, &n, array, &status);
    return status == 0 ? n : -1;
}

void trace(KSMTYPE* state, const std::string& line) {
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
    PRINTB();
}

}  // namespace

// There is no bounds check: the caller must have reserved the word.
void appendScalarWord(KSMTYPE* state, std::int32_t word) {
    heapElems<std::int32_t>(state->SCINSTR)[state->SCINSCOUNT++] = word;
}

std::int32_t appendScalarConstant(std::int32_t* pool, KSMTYPE* state, double x) {
    // Two words are reserved, the PUSHNUM code and the index that APPENDSCALARNUM adds after it.
    // If the constant cannot be stored, the code word is withdrawn so that no PUSHNUM is left
    // without its operand.
    std::int32_t room = 2, status = 0;
    RESERVESCALARINS(pool, state, &room, &status);
    if (status != 0) return status;
    appendScalarWord(state, scode::PUSHNUM);
    APPENDSCALARNUM(pool, state, &x, &status);
    if (status != 0) --state->SCINSCOUNT;  // take back the code word
    return status;
}

// Frees the model arrays and clears their counts, so the next append allocates afresh. The
// property pairs have their own release, FREECONPROP.
extern "C" void RLSSCALARINS(std::int32_t*, KSMTYPE* state) {
    state->SCINSCAP = state->SCINSCOUNT = 0;
    state->SCNUMCAP = state->SCNUMCOUNT = 0;
    state->SCNUMBASE = 0;
    for (std::int64_t* a : {&state->SCNUMBERS, &state->SCROWTYPE, &state->SCVARTYPE,
                            &state->SCLOWER, &state->SCUPPER, &state->SCINSTR, &state->SCROWBEG,
                            &state->SCROWLEN, &state->SCROWMAP})
        FREEALLOC(a);
}

extern "C" void APPENDSCALARNUM(std::int32_t*, KSMTYPE* state, const double* x,
                                std::int32_t* status) {
    if (state->SCNUMCOUNT >= state->SCNUMCAP) {
        // Capacity goes 0, 1024, 2048 and so on. The product is 64-bit, so a size beyond int32 is
        // seen and refused with status 2 before anything is stored.
        const std::int64_t want = std::max<std::int64_t>(2LL * state->SCNUMCAP, 1024);
        const std::int32_t got =
            want > INT32_MAX ? -1 : resize(kBytes8, static_cast<std::int32_t>(want),
                                           &state->SCNUMBERS);
        if (got < 0) {
            *status = 2;
            return;
        }
        state->SCNUMCAP = got;
    }
    heapElems<double>(state->SCNUMBERS)[state->SCNUMCOUNT++] = *x;
    // The operand is the index across the whole model, not within this array: with SCNUMBASE 5 the
    // first constant gives 1 + 5 - 1 = 5. The word is appended without a check, so the caller must
    // have reserved it.
    appendScalarWord(state, state->SCNUMCOUNT + state->SCNUMBASE - 1);
    *status = 0;
}

extern "C" void RESERVESCALARINS(std::int32_t*, KSMTYPE* state, const std::int32_t* n,
                                 std::int32_t* status) {
    *status = 0;
    // The sum is 64-bit so that it cannot wrap and look as if it fitted.
    const std::int64_t need = std::int64_t{state->SCINSCOUNT} + *n;
    if (need <= state->SCINSCAP) return;
    std::int64_t want = 0;
    if (state->SCINSCAP < 240000000) {
        // Doubling includes the request, so one step is enough: capacity 1024 with n = 100 asks
        // for 2248 words.
        want = std::max<std::int64_t>(2 * (std::int64_t{state->SCINSCAP} + *n), 1024);
    } else {
        // Past this size grow by a tenth, not by doubling a multi-gigabyte array.
        const float grown = static_cast<float>(need) * 1.1f;
        want = static_cast<std::int64_t>(grown);
    }
    const std::int32_t got =
        want > INT32_MAX ? -1 : resize(kBytes4, static_cast<std::int32_t>(want), &state->SCINSTR);
    // On failure the capacity and count stay as they were, so the words already collected remain
    // usable.
    if (got < 0) {
        if (state->TRACELEVEL > 0)
            trace(state, " UNSUCCESSFUL SCALAR INS ALLOCATION OF: " + std::to_string(want));
        *status = 2;
        return;
    }
    state->SCINSCAP = got;
    if (state->TRACELEVEL > 0)
        trace(state, " SUCCESSFUL SCALAR INS ALLOCATION OF: " + std::to_string(want));
}

extern "C" void ADDCONPROP(std::int32_t*, KSMTYPE* state, const std::int32_t* row,
                           const std::int32_t* code, std::int32_t* status) {
    if (state->CONPROPCOUNT >= state->CONPROPCAP) {
        const std::int32_t want = std::max(2 * state->CONPROPCAP, 256);
        // The two arrays run in parallel and share one capacity, the smaller of the two. If the
        // second cannot grow, CONPROPCAP keeps its old value, which both arrays still cover, and a
        // later call tries again.
        const std::int32_t a = resize(kBytes4, want, &state->CONPROPROWS);
        const std::int32_t b = a < 0 ? -1 : resize(kBytes4, want, &state->CONPROPCODES);
        if (b < 0) {
            *status = 1;
            return;
        }
        state->CONPROPCAP = std::min(a, b);
    }
    heapElems<std::int32_t>(state->CONPROPROWS)[state->CONPROPCOUNT] = *row;
    heapElems<std::int32_t>(state->CONPROPCODES)[state->CONPROPCOUNT] = *code;
    ++state->CONPROPCOUNT;
    *status = 0;
}

extern "C" void TRIMCONPROP(KSMTYPE* state) {
    if (state->CONPROPCAP <= 0) {
        FREECONPROP(state);
        return;
    }
    const std::int32_t a = resize(kBytes4, state->CONPROPCOUNT, &state->CONPROPROWS);
    const std::int32_t b = resize(kBytes4, state->CONPROPCOUNT, &state->CONPROPCODES);
    // A failed shrink keeps the larger array, which still holds every pair.
    if (a > 0 && b > 0) state->CONPROPCAP = std::min(a, b);
}

extern "C" void FREECONPROP(KSMTYPE* state) {
    FREEALLOC(&state->CONPROPROWS);
    FREEALLOC(&state->CONPROPCODES);
    state->CONPROPCOUNT = state->CONPROPCAP = 0;
}

extern "C" void SETCONPROPS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    const auto* rows = heapElems<std::int32_t>(state->CONPROPROWS);
    const auto* codes = heapElems<std::int32_t>(state->CONPROPCODES);
    for (std::int32_t i = 0; i < state->CONPROPCOUNT; ++i) {
        // ROWPOS gives a 1-based position while the solver's constraint index is 0-based. With
        // GENBASE 10, an objective row and no dummy, position 13 gives 13 - 10 - 1 - 1 = 1. This
        // holds only while the objective stands ahead of the constraints, as the row-wise load
        // arranges.
        const std::int32_t p = blockPtr<std::int32_t>(pool, state, state->ROWPOS)[rows[i] - 1];
        // The dummy constraint comes first when there is one.
        std::int32_t index =
            p - state->GENBASE - 1 - (state->OBJROW != 0 ? 1 : 0) + state->SCDUMMYROW;
        std::int32_t property = codes[i] == 1 ? 3 : codes[i] == 2 ? 4 : -100;
        const std::int32_t rc = ZSSETCONSTRAINTPROPERTY(&state->ZSMODELHANDLE, &index, &property);
        *status = rc;
        // A positive code ends the walk with the remaining pairs not set; the caller finds it in
        // status.
        if (rc > 0) return;
    }
}

extern "C" std::int32_t NEWSOLVERMODEL(KSMTYPE* state) {
    if (state->ZSMODELHANDLE != 0) {
        // A copy is passed, so if the deletion fails the state still has the old handle, and
        // status 3 comes with the library's code in ERRINT1.
        std::int64_t old = state->ZSMODELHANDLE;
        const std::int32_t rc = ZSDELETEMODEL(&old);
        if (rc != 0) {
            state->ERRINT1 = rc;
            return 3;
        }
    }
    state->ZSMODELHANDLE = 0;
    std::int32_t error = 0;
    state->ZSMODELHANDLE = ZSCREATEMODEL(&state->ZSENVHANDLE, &error);
    if (error != 0) return 1;
    // The weak symbol has a null address when nothing defines it, and then this step is skipped.
    // After status 2 the new model stays in ZSMODELHANDLE, where the next call deletes it.
    if (SETLOGCALLBACKS != nullptr && SETLOGCALLBACKS(state) == 1) return 2;
    return 0;
}
