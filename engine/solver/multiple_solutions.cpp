/*
 * Keeps integer solutions in parallel pool blocks, one entry or vector slice per solution, and
 * copies them to and from the engine's current-solution fields. SAVEMULTISOL appends,
 * RESTOREMULTISOL writes one solution back, two readers fetch the objective values or one variable
 * across the store, and RLSMULTISOL empties it. KBESTSTORED is the shared count that bounds the
 * reads. Slices are located from the present VARCOUNT and LASTROW, which are not stored with them,
 * so both must stay unchanged from the first save to the last read.
 */
#include "engine/solver/multiple_solutions.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace {

// The range test runs first, so an unset handle of 0 is never used to index BLKSIZE.
bool hasBlock(const KSMTYPE* state, std::int32_t h) {
    return h >= 1 && h <= KSM_MAXHANDLES && state->BLKSIZE[h] > 0;
}

// Elements of type T a block holds (0 for no block).
template <class T>
std::int64_t elements(const KSMTYPE* state, std::int32_t h) {
    if (!hasBlock(state, h)) return 0;
    // BLKSIZE counts 4-byte words: a size of 10 is 40 bytes, which holds 10 integers or 5 doubles.
    return state->BLKSIZE[h] * 4 / static_cast<std::int64_t>(sizeof(T));
}

// The vector lengths of one solution.
std::int32_t varLength(const KSMTYPE* state) { return std::max(state->VARCOUNT, 0); }
// One more than LASTROW, so at least 1, whereas varLength can be 0.
std::int32_t rowLength(const KSMTYPE* state) { return std::max(state->LASTROW, 0) + 1; }

// Grows block h to at least n elements of the given type; SETBLK's status.
std::int32_t grow(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t* h,
                  std::int64_t n) {
    const std::int64_t have =
        type == BT_DOUBLE ? elements<double>(state, *h) : elements<std::int32_t>(state, *h);
    if (hasBlock(state, *h) && have >= n) return 0;
    // A length of 0 still asks for one element, so that a model without variables also gets a
    // block behind each handle.
    std::int32_t count = static_cast<std::int32_t>(std::max<std::int64_t>(n, 1));
    std::int32_t status = 0;
    SETBLK(&type, &count, pool, state, h, &status);
    return status;
}

// Copies len doubles from block `from` (starting at element fromAt, 1-based) into block
// `to` at element toAt; what the source lacks becomes 0.
void copyDoubles(std::int32_t* pool, KSMTYPE* state, std::int32_t from, std::int64_t fromAt,
                 std::int32_t to, std::int64_t toAt, std::int64_t len) {
    // Only the existence of the target is tested, not its size, so callers must grow it to toAt -
    // 1 + len elements first.
    if (!hasBlock(state, to) || len <= 0) return;
    double* dst = blockPtr<double>(pool, state, to) + (toAt - 1);
    // With 5 doubles in the source, fromAt 4 and len 3, two elements are left to copy and the
    // third becomes 0. A missing source holds 0 elements and the whole range is zeroed.
    const std::int64_t avail =
        std::clamp<std::int64_t>(elements<double>(state, from) - (fromAt - 1), 0, len);
    if (avail > 0) {
        const double* src = blockPtr<double>(pool, state, from) + (fromAt - 1);
        std::memmove(dst, src, static_cast<std::size_t>(avail) * sizeof(double));
    }
    std::fill(dst + avail, dst + len, 0.0);
}

}  // namespace

extern "C" void SAVEMULTISOL(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    // The new solution's 1-based number; the per-solution blocks need k elements and the vector
    // blocks k times the vector length.
    const std::int32_t k = state->KBESTSTORED + 1;
    const std::int32_t nv = varLength(state), nr = rowLength(state);
    *status = 0;
    const std::array<std::int32_t*, 4> ints = {&state->MSSTATUS, &state->MSDUALCO,
                                               &state->MSSTEPS, &state->MSITERS};
    const std::array<std::int32_t*, 3> reals = {&state->MSOBJ, &state->MSBOUND,
                                                &state->MSINFEAS};
    // All eleven blocks are sized before the first value is written, and KBESTSTORED is raised
    // last. An early return therefore leaves the stored solutions counted as before, even if some
    // blocks have already grown.
    for (std::int32_t* h : ints)
        if ((*status = grow(pool, state, BT_INT, h, k)) > 0) return;
    for (std::int32_t* h : reals)
        if ((*status = grow(pool, state, BT_DOUBLE, h, k)) > 0) return;
    const std::array<std::pair<std::int32_t*, std::int64_t>, 4> vectors = {
        std::pair{&state->MSVARVALS, std::int64_t{nv}}, {&state->MSREDCOST, nv},
        {&state->MSROWVALS, nr}, {&state->MSROWDUALS, nr}};
    for (const auto& [h, len] : vectors)
        if ((*status = grow(pool, state, BT_DOUBLE, h, std::int64_t{k} * len)) > 0) return;

    // Block addresses are looked up only now, so none is held across a SETBLK call.
    blockPtr<std::int32_t>(pool, state, state->MSSTATUS)[k - 1] = state->SOLSTATUS;
    blockPtr<std::int32_t>(pool, state, state->MSDUALCO)[k - 1] = state->OPTIONCOPIES.DUALCO;
    blockPtr<std::int32_t>(pool, state, state->MSSTEPS)[k - 1] = state->PROGRESSWORDS[5];
    blockPtr<std::int32_t>(pool, state, state->MSITERS)[k - 1] = state->PROGRESSWORDS[4];
    blockPtr<double>(pool, state, state->MSOBJ)[k - 1] = state->LASTOBJECTIVE;
    blockPtr<double>(pool, state, state->MSBOUND)[k - 1] = state->LASTBOUND;
    blockPtr<double>(pool, state, state->MSINFEAS)[k - 1] = state->LASTINFEAS;
    // Slices lie end to end and start at a 1-based element: with nv = 3, solution 1 begins at 1
    // and solution 2 at 4.
    const std::int64_t vAt = std::int64_t{k - 1} * nv + 1, rAt = std::int64_t{k - 1} * nr + 1;
    copyDoubles(pool, state, state->VARVALUES, 1, state->MSVARVALS, vAt, nv);
    copyDoubles(pool, state, state->VARREDCOST, 1, state->MSREDCOST, vAt, nv);
    // MSROWVALS holds the row slacks; RESTOREMULTISOL copies it back into ROWSLACKS.
    copyDoubles(pool, state, state->ROWSLACKS, 1, state->MSROWVALS, rAt, nr);
    copyDoubles(pool, state, state->ROWDUALS, 1, state->MSROWDUALS, rAt, nr);
    state->KBESTSTORED = k;
}

extern "C" void RESTOREMULTISOL(std::int32_t* pool, KSMTYPE* state, std::int32_t* k,
                                std::int32_t* status) {
    const std::int32_t n = state->KBESTSTORED;
    // This also covers an empty store: with n = 0 every *k is refused and the current solution
    // stays untouched.
    if (*k < 1 || *k > n) {
        *status = 2;
        return;
    }
    *status = 0;
    const std::int32_t i = *k - 1;
    state->SOLSTATUS = blockPtr<std::int32_t>(pool, state, state->MSSTATUS)[i];
    // The progress words and values repeat the solution's figures, so they are set along with the
    // fields they mirror.
    state->PROGRESSWORDS[1] = state->SOLSTATUS;
    state->OPTIONCOPIES.DUALCO = blockPtr<std::int32_t>(pool, state, state->MSDUALCO)[i];
    state->LASTOBJECTIVE = blockPtr<double>(pool, state, state->MSOBJ)[i];
    state->LASTINFEAS = blockPtr<double>(pool, state, state->MSINFEAS)[i];
    state->LASTBOUND = blockPtr<double>(pool, state, state->MSBOUND)[i];
    // A stored solution shows the iterations its own solve took.
    state->LASTITERS = blockPtr<std::int32_t>(pool, state, state->MSITERS)[i];
    state->PROGRESSWORDS[4] = state->LASTITERS;
    state->PROGRESSWORDS[5] = blockPtr<std::int32_t>(pool, state, state->MSSTEPS)[i];
    state->PROGRESSVALUES[1] = state->LASTINFEAS;
    state->PROGRESSVALUES[2] = state->LASTOBJECTIVE;
    state->PROGRESSVALUES[3] = state->LASTBOUND;

    const std::int32_t nv = varLength(state), nr = rowLength(state);
    // The current vectors may be missing or too short by now, and copyDoubles does not check its
    // target's size, so they are sized here first.
    const std::array<std::pair<std::int32_t*, std::int32_t>, 4> targets = {
        std::pair{&state->VARVALUES, nv}, {&state->VARREDCOST, nv},
        {&state->ROWDUALS, nr}, {&state->ROWSLACKS, nr}};
    for (const auto& [h, len] : targets)
        if ((*status = grow(pool, state, BT_DOUBLE, h, len)) > 0) return;
    const std::int64_t vAt = std::int64_t{i} * nv + 1, rAt = std::int64_t{i} * nr + 1;
    copyDoubles(pool, state, state->MSVARVALS, vAt, state->VARVALUES, 1, nv);
    copyDoubles(pool, state, state->MSREDCOST, vAt, state->VARREDCOST, 1, nv);
    copyDoubles(pool, state, state->MSROWVALS, rAt, state->ROWSLACKS, 1, nr);
    copyDoubles(pool, state, state->MSROWDUALS, rAt, state->ROWDUALS, 1, nr);
}

extern "C" void GETMULTIMIPOBJVALS(std::int32_t* pool, KSMTYPE* state, double* values) {
    // The caller's array needs room for KBESTSTORED doubles; an empty store writes nothing.
    for (std::int32_t k = 1; k <= state->KBESTSTORED; ++k)
        values[k - 1] = blockPtr<double>(pool, state, state->MSOBJ)[k - 1];
}

extern "C" std::int32_t GETMULTIMIPTRADEOFFS(std::int32_t* pool, KSMTYPE* state,
                                             const char* name, std::int32_t* nameLen,
                                             double* values) {
    // The lookup key is upper case and blank-padded to 64 characters, with no NUL at its end. Only
    // a to z are folded, and a NUL in the name ends it before nameLen does.
    char key[64];
    std::memset(key, ' ', sizeof key);
    const std::size_t n = static_cast<std::size_t>(std::clamp(*nameLen, 0, 64));
    for (std::size_t c = 0; c < n && name[c] != '\0'; ++c) {
        const char ch = name[c];
        key[c] = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    std::int32_t kind = 0, index = 0;
    FINDNAME(pool, state, key, &kind, &index);
    // Checked before any write, so values stays as it was when the name is not accepted.
    if (kind != 5 || index < 1 || index > varLength(state)) return 0;
    const std::int32_t nv = varLength(state);
    // Steps through the store one slice at a time: with nv = 3 and index 2, the zero-based offsets
    // are 1, 4, 7.
    for (std::int32_t k = 1; k <= state->KBESTSTORED; ++k)
        values[k - 1] =
            blockPtr<double>(pool, state, state->MSVARVALS)[std::int64_t{k - 1} * nv + index - 1];
    return -1;
}

extern "C" void RLSMULTISOL(KSMTYPE* state) {
    for (std::int32_t* h :
         {&state->MSSTATUS, &state->MSDUALCO, &state->MSSTEPS, &state->MSITERS, &state->MSOBJ,
          &state->MSBOUND, &state->MSINFEAS, &state->MSVARVALS, &state->MSREDCOST,
          &state->MSROWVALS, &state->MSROWDUALS})
        RLSBLK(state, h);
    // With the count at 0, RESTOREMULTISOL refuses every number and the next save starts again at
    // solution 1.
    state->KBESTSTORED = 0;
}
