#include "engine/core/model_arrays.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/generate/thread_count.h"
#include "numerics/page_prefault.h"

namespace {

using Handle = std::int32_t KSMTYPE::*;

struct Column {
    Handle handle;
    std::int32_t type;
};

// Per-set int32 blocks, in table order; the set names live in the kind-1 name table.
constexpr std::array<Handle, 16> kSetBlocks = {
    &KSMTYPE::SETPARENTSTART, &KSMTYPE::SETATTRSTART, &KSMTYPE::SETMEMBERSTART,
    &KSMTYPE::SETVARBASE,     &KSMTYPE::SETKIND,      &KSMTYPE::SETREADY,
    &KSMTYPE::SETDEPSTART,    &KSMTYPE::SETCONDSTART, &KSMTYPE::SETTUPLEBLK,
    &KSMTYPE::SETCOUNT,       &KSMTYPE::SETTUPLECAP,  &KSMTYPE::SETSLOTBLK,
    &KSMTYPE::SETSLOTCNT,     &KSMTYPE::SETINSCOUNT,  &KSMTYPE::SETINSMAP,
    &KSMTYPE::SETINSMAPCAP,
};

// Below this many entries a team costs more than the filling it shares.
constexpr std::int64_t kParallelEntries = std::int64_t{1} << 16;
constexpr std::int64_t kChunkEntries = std::int64_t{1} << 15;

// Variable columns: the first seven always, the three stage columns while GENSTATE >= 0.
constexpr std::size_t kVarMainColumns = 7;
constexpr std::array<Column, 10> kVarColumns = {{
    {&KSMTYPE::VARFIXPASS, BT_INT},
    {&KSMTYPE::VARSTATUS, BT_INT},
    {&KSMTYPE::VARINTBLK, BT_INT},
    {&KSMTYPE::VARVALUES, BT_DOUBLE},
    {&KSMTYPE::VARREDCOST, BT_DOUBLE},
    {&KSMTYPE::VARLOWERBLK, BT_DOUBLE},
    {&KSMTYPE::VARUPPERBLK, BT_DOUBLE},
    {&KSMTYPE::VARSTAGE, BT_INT},
    {&KSMTYPE::VARSTAGEAUX, BT_INT},
    {&KSMTYPE::VARSTAGEKNOWN, BT_INT},
}};

constexpr std::array<Column, 9> kRowMainColumns = {{
    {&KSMTYPE::ROWORDER, BT_INT},
    {&KSMTYPE::ROWPOS, BT_INT},
    {&KSMTYPE::ROWTYPECODES, BT_INT},
    {&KSMTYPE::ROWCODESTART, BT_INT},
    {&KSMTYPE::ROWVARSTART, BT_INT},
    {&KSMTYPE::ROWEQVARS, BT_INT},
    {&KSMTYPE::ROWNAMEDROW, BT_INT},
    {&KSMTYPE::ROWDUALS, BT_DOUBLE},
    {&KSMTYPE::ROWAUXDBL, BT_DOUBLE},
}};
constexpr std::array<Handle, 3> kRowStageColumns = {
    &KSMTYPE::ROWSTAGE, &KSMTYPE::ROWSTAGESET, &KSMTYPE::ROWRNDFLAGS};

// Resizes (creates, or with n < 1 releases) one block; the caller's counts stay untouched
// because SETBLK writes the granted size back into its own copy.
std::int32_t resizeBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int64_t n,
                         std::int32_t& handle) {
    if (n > std::numeric_limits<std::int32_t>::max()) return BLK_NOMEMORY;
    std::int32_t t = type;
    auto count = static_cast<std::int32_t>(n);
    std::int32_t status = 0;
    SETBLK(&t, &count, pool, state, &handle, &status);
    return status;
}

void keepFirst(std::int32_t& first, std::int32_t status) {
    if (first == 0 && status != 0) first = status;
}

bool stageColumnsPresent(const KSMTYPE* state) { return state->GENSTATE >= 0; }

std::size_t varColumnCount(const KSMTYPE* state) {
    return stageColumnsPresent(state) ? kVarColumns.size() : kVarMainColumns;
}

template <class T>
T* column(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    return h > 0 ? blockPtr<T>(pool, state, h) : nullptr;
}

// Addresses of the variable columns, taken once no allocation can intervene.
struct VarView {
    std::array<void*, kVarColumns.size()> at{};
    std::size_t columns = 0;

    VarView(std::int32_t* pool, const KSMTYPE* state,
            const std::array<std::int32_t, kVarColumns.size()>& handles, std::size_t ncol)
        : columns(ncol) {
        for (std::size_t c = 0; c < ncol; ++c) {
            at[c] = handles[c] > 0 ? static_cast<void*>(pool + (state->BLKSTART[handles[c]] - 1))
                                   : nullptr;
        }
    }

    // The values a new, unset entry receives; the bounds are left to whoever sets them.
    void initEntry(std::int32_t i, double initValue) const {
        const auto k = static_cast<std::size_t>(i - 1);
        setInt(0, k, GROWLIMIT);
        setInt(1, k, 0);
        setInt(2, k, 0);
        setDouble(3, k, initValue);
        setDouble(4, k, 0.0);
        if (columns > kVarMainColumns) {
            setInt(7, k, GROWLIMIT);
            setInt(8, k, 0);
        }
    }

    // initEntry for entries first..last, a column at a time, shared among `threads`.
    void initEntries(std::int32_t first, std::int32_t last, double initValue,
                     std::int32_t threads) const {
        if (last < first) return;
        const std::int64_t n = std::int64_t{last} - first + 1;
        if (n < kParallelEntries || threads <= 1) {
            initRange(first - 1, n, initValue);
            return;
        }
        // Chunks taken in turn: a thread the system holds back delays only its own.
        const std::int64_t chunks = (n + kChunkEntries - 1) / kChunkEntries;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        for (std::int64_t chunk = 0; chunk < chunks; ++chunk) {
            const std::int64_t begin = chunk * kChunkEntries;
            initRange(first - 1 + begin, std::min(n - begin, kChunkEntries), initValue);
        }
    }

    static bool movesInShares(std::int32_t n, std::int32_t shift, std::int32_t threads) {
        return shift >= n && n >= kParallelEntries && threads > 1;
    }

    // Entries first..first+n-1 move up by shift in every column, the ranges may overlap;
    // ranges apart are copied in shares on `threads`.
    void moveUp(std::int32_t first, std::int32_t n, std::int32_t shift, std::int32_t threads) const {
        if (n < 1 || shift < 1) return;
        const auto k = static_cast<std::size_t>(first - 1);
        const auto m = static_cast<std::size_t>(n);
        if (movesInShares(n, shift, threads)) {
            const std::int64_t chunks = (std::int64_t{n} + kChunkEntries - 1) / kChunkEntries;
#pragma omp parallel for collapse(2) schedule(dynamic, 1) num_threads(threads)
            for (std::size_t c = 0; c < columns; ++c) {
                for (std::int64_t chunk = 0; chunk < chunks; ++chunk) {
                    if (at[c] == nullptr) continue;
                    const std::size_t size = kVarColumns[c].type == BT_DOUBLE ? sizeof(double) : sizeof(std::int32_t);
                    const auto begin = static_cast<std::size_t>(chunk * kChunkEntries);
                    const std::size_t len = std::min(m - begin, static_cast<std::size_t>(kChunkEntries));
                    char* base = static_cast<char*>(at[c]) + (k + begin) * size;
                    std::memcpy(base + static_cast<std::size_t>(shift) * size, base, len * size);
                }
            }
            return;
        }
        for (std::size_t c = 0; c < columns; ++c) {
            if (at[c] == nullptr) continue;
            if (kVarColumns[c].type == BT_DOUBLE) {
                double* p = static_cast<double*>(at[c]) + k;
                std::copy_backward(p, p + m, p + m + shift);
            } else {
                std::int32_t* p = static_cast<std::int32_t*>(at[c]) + k;
                std::copy_backward(p, p + m, p + m + shift);
            }
        }
    }

    void copyEntry(const VarView& from, std::int32_t src, std::int32_t dst) const {
        const auto s = static_cast<std::size_t>(src - 1);
        const auto d = static_cast<std::size_t>(dst - 1);
        for (std::size_t c = 0; c < columns; ++c) {
            if (at[c] == nullptr || from.at[c] == nullptr) continue;
            if (kVarColumns[c].type == BT_DOUBLE) {
                static_cast<double*>(at[c])[d] = static_cast<const double*>(from.at[c])[s];
            } else {
                static_cast<std::int32_t*>(at[c])[d] =
                    static_cast<const std::int32_t*>(from.at[c])[s];
            }
        }
    }

  private:
    // Entries k..k+n-1 (0-based) as initEntry leaves them.
    void initRange(std::int64_t k, std::int64_t n, double initValue) const {
        fillInts(0, k, n, GROWLIMIT);
        fillInts(1, k, n, 0);
        fillInts(2, k, n, 0);
        fillDoubles(3, k, n, initValue);
        fillDoubles(4, k, n, 0.0);
        if (columns > kVarMainColumns) {
            fillInts(7, k, n, GROWLIMIT);
            fillInts(8, k, n, 0);
        }
    }
    void fillInts(std::size_t c, std::int64_t k, std::int64_t n, std::int32_t v) const {
        if (c < columns && at[c] != nullptr)
            std::fill_n(static_cast<std::int32_t*>(at[c]) + k, n, v);
    }
    void fillDoubles(std::size_t c, std::int64_t k, std::int64_t n, double v) const {
        if (c < columns && at[c] != nullptr) std::fill_n(static_cast<double*>(at[c]) + k, n, v);
    }
    void setInt(std::size_t c, std::size_t k, std::int32_t v) const {
        if (c < columns && at[c] != nullptr) static_cast<std::int32_t*>(at[c])[k] = v;
    }
    void setDouble(std::size_t c, std::size_t k, double v) const {
        if (c < columns && at[c] != nullptr) static_cast<double*>(at[c])[k] = v;
    }
};

std::array<std::int32_t, kVarColumns.size()> varHandles(const KSMTYPE* state) {
    std::array<std::int32_t, kVarColumns.size()> h{};
    for (std::size_t c = 0; c < kVarColumns.size(); ++c) h[c] = state->*kVarColumns[c].handle;
    return h;
}

// Attributes defined on set q: the next set's attribute start less q's own.
std::int32_t attributesOf(const KSMTYPE* state, const std::int32_t* attrStart, std::int32_t q) {
    if (attrStart == nullptr) return 0;
    const std::int32_t next = q < state->SETCAP ? attrStart[q]
                                                : state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
    return std::max(0, next - attrStart[q - 1]);
}

// Raises stored references to moved attribute variables by `shift`.
void raiseVarList(std::int32_t* pool, const KSMTYPE* state, std::int32_t list, std::int32_t count,
                  std::int32_t shift) {
    auto* entries = column<std::int32_t>(pool, state, list);
    if (entries == nullptr) return;
    for (std::int32_t i = 0; i < count; ++i) {
        if (entries[i] > state->NUMSCALARS) entries[i] += shift;
    }
}

// Old variable index -> new index after a rebuild, for the lists that name variables.
void remapVarList(std::int32_t* pool, const KSMTYPE* state, std::int32_t list, std::int32_t count,
                  const std::vector<std::int32_t>& moved) {
    auto* entries = column<std::int32_t>(pool, state, list);
    if (entries == nullptr) return;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t v = entries[i];
        if (v >= 1 && static_cast<std::size_t>(v) < moved.size() && moved[v] > 0) {
            entries[i] = moved[v];
        }
    }
}

struct SetPlacement {
    std::int32_t set = 0;
    std::int32_t newBase = 0;
    std::int32_t attrs = 0;
    std::int32_t members = 0;
};

}  // namespace

extern "C" {

std::int32_t GROWCAP(std::int32_t* capacity, std::int32_t* need) {
    constexpr std::int64_t step = GROWLIMIT / 16;
    const std::int64_t old = *capacity;
    const std::int64_t d = old + *need;
    std::int64_t grown = d < step ? 2 * d : std::max(d, old + step);
    grown = std::min<std::int64_t>(grown, GROWLIMIT);
    *capacity = static_cast<std::int32_t>(grown);
    return grown - old >= *need ? -1 : 0;
}

void DOUBLECAP(std::int32_t* capacity) {
    *capacity = *capacity > GROWLIMIT / 2 ? GROWLIMIT : 2 * *capacity;
}

void PUTI4AT(std::int32_t* array, std::int32_t* i, std::int32_t* value) { array[*i - 1] = *value; }

void GETI4AT(std::int32_t* array, std::int32_t* i, std::int32_t* value) { *value = array[*i - 1]; }

void ADDSETSLOTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    const std::int64_t grown = std::int64_t{std::max(state->SETCAP, 0)} + SETSLOTSTEP;
    std::int32_t first = 0;
    SYMTAB& names = state->SYMTABS[SYMKIND_SET];
    const std::int32_t nameStatus =
        resizeBlock(pool, state, BT_INT8, grown * NAMESLOTWORDS, names.NAMEBLK);
    if (nameStatus == 0) names.NAMECAP = static_cast<std::int32_t>(grown);
    keepFirst(first, nameStatus);
    for (Handle h : kSetBlocks) keepFirst(first, resizeBlock(pool, state, BT_INT, grown, state->*h));
    if (first == 0) state->SETCAP = static_cast<std::int32_t>(grown);
    *status = first;
}

void ALLOCVARBLKS(std::int32_t* pool, KSMTYPE* state, std::int32_t* n, std::int32_t* status) {
    std::int32_t first = 0;
    const bool withStages = stageColumnsPresent(state) || *n < 1;
    const std::size_t ncol = withStages ? kVarColumns.size() : kVarMainColumns;
    if (*n > 0) {
        std::array<BlockGrowth, kVarColumns.size()> growth{};
        for (std::size_t c = 0; c < ncol; ++c)
            growth[c] = {state->*kVarColumns[c].handle, kVarColumns[c].type, *n};
        backBlockGrowth(pool, state, std::span(growth.data(), ncol));
    }
    for (std::size_t c = 0; c < ncol; ++c) {
        keepFirst(first, resizeBlock(pool, state, kVarColumns[c].type, *n,
                                     state->*kVarColumns[c].handle));
    }
    *status = first;
}

void ALLOCROWBLKS(std::int32_t* pool, KSMTYPE* state, std::int32_t* n, std::int32_t* status) {
    std::int32_t first = 0;
    const bool stages = stageColumnsPresent(state) || *n < 1;
    const bool blocks = state->BLOCKROWCOUNT > 0 || *n < 1;
    if (*n > 0) {
        // In the order of the calls below.
        std::array<BlockGrowth, 2 + kRowMainColumns.size() + kRowStageColumns.size()> growth{};
        std::size_t k = 0;
        growth[k++] = {state->ROWINDEXSTART, BT_INT, std::int64_t{*n} + 1};
        for (const Column& c : kRowMainColumns) growth[k++] = {state->*c.handle, c.type, *n};
        if (stages)
            for (Handle h : kRowStageColumns) growth[k++] = {state->*h, BT_INT, *n};
        if (blocks) growth[k++] = {state->ROWBLOCK, BT_INT, *n};
        backBlockGrowth(pool, state, std::span(growth.data(), k));
    }
    keepFirst(first, resizeBlock(pool, state, BT_INT, std::int64_t{*n} + 1, state->ROWINDEXSTART));
    for (const Column& c : kRowMainColumns) {
        keepFirst(first, resizeBlock(pool, state, c.type, *n, state->*c.handle));
    }
    if (stages) {
        for (Handle h : kRowStageColumns) {
            keepFirst(first, resizeBlock(pool, state, BT_INT, *n, state->*h));
        }
    }
    if (blocks) {
        keepFirst(first, resizeBlock(pool, state, BT_INT, *n, state->ROWBLOCK));
    }
    *status = first;
}

void ADDROWSLOTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* request, std::int32_t* status) {
    std::int32_t n = std::max(*request, 256);
    const std::int32_t old = std::max(state->ROWCAP, 0);
    *status = 0;
    // A small request never shrinks the tables: trimming is ALLOCROWBLKS's job.
    if (n <= old) return;
    ALLOCROWBLKS(pool, state, &n, status);
    if (*status != 0) return;
    state->ROWCAP = n;
    auto* duals = column<double>(pool, state, state->ROWDUALS);
    auto* aux = column<double>(pool, state, state->ROWAUXDBL);
    const bool stages = stageColumnsPresent(state);
    auto* stage = stages ? column<std::int32_t>(pool, state, state->ROWSTAGE) : nullptr;
    auto* stageSet = stages ? column<std::int32_t>(pool, state, state->ROWSTAGESET) : nullptr;
    auto* blocks = state->BLOCKROWCOUNT > 0 ? column<std::int32_t>(pool, state, state->ROWBLOCK)
                                            : nullptr;
    for (std::int32_t r = old; r < n; ++r) {
        if (duals) duals[r] = 0.0;
        if (aux) aux[r] = 0.0;
        if (stage) stage[r] = GROWLIMIT;
        if (stageSet) stageSet[r] = 0;
        if (blocks) blocks[r] = 0;
    }
}

void ADDVARSLOTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* request, std::int32_t* status) {
    if (state->GROWNCOUNT > 0) {
        *status = rebuildVarLayout(pool, state, *request) == 0 ? 0 : 2;
        return;
    }
    const std::int32_t a = std::max(state->VARCOUNT, 0);
    const std::int64_t needed = std::int64_t{a} + std::max(*request, 256);
    if (needed > GROWLIMIT) {
        *status = 2;
        return;
    }
    // Half as many again where there is room: each growth moves every column of the table,
    // and a model of many scalar variables (an imported file) asks for them one at a time.
    const std::int64_t roomy = std::min<std::int64_t>(std::int64_t{a} + a / 2, GROWLIMIT);
    auto b = static_cast<std::int32_t>(std::max(needed, roomy));
    std::int32_t allocStatus = 0;
    ALLOCVARBLKS(pool, state, &b, &allocStatus);
    if (allocStatus != 0 && b > needed) {
        b = static_cast<std::int32_t>(needed);
        ALLOCVARBLKS(pool, state, &b, &allocStatus);
    }
    if (allocStatus != 0) {
        // The count follows the blocks only once they all have room for it.
        *status = 2;
        return;
    }
    state->VARCOUNT = b;
    const VarView vars(pool, state, varHandles(state), varColumnCount(state));
    const std::int32_t threads = GETNUMTHREADS(state);
    vars.initEntries(a + 1, b, state->VARINITVALUE, threads);

    const std::int32_t shift = b - a;
    const std::int32_t k = std::clamp(state->NUMVECVARS, 0, a);
    if (a > 0 && k > 0) {
        // Attribute variables stay at the top: move them up, every column; the slots they
        // leave below their new place start afresh.
        vars.moveUp(a - k + 1, k, shift, threads);
        vars.initEntries(a - k + 1, a - k + std::min(shift, k), state->VARINITVALUE, threads);
        auto* bases = column<std::int32_t>(pool, state, state->SETVARBASE);
        const std::int32_t nsets = std::min(state->NUMSETS, state->SETCAP);
        for (std::int32_t q = 0; bases != nullptr && q < nsets; ++q) {
            if (bases[q] > 0) bases[q] += shift;
        }
        auto* maps = column<std::int32_t>(pool, state, state->SETINSMAP);
        auto* inserted = column<std::int32_t>(pool, state, state->SETINSCOUNT);
        auto* mapCaps = column<std::int32_t>(pool, state, state->SETINSMAPCAP);
        for (std::int32_t q = 0; maps && inserted && mapCaps && q < nsets; ++q) {
            if (maps[q] > 0) {
                raiseVarList(pool, state, maps[q], std::min(inserted[q], mapCaps[q]), shift);
            }
        }
        raiseVarList(pool, state, state->RTDATALIST, state->RTDATACOUNT, shift);
        raiseVarList(pool, state, state->RTSTARTLIST, state->RTSTARTCOUNT, shift);
    }
    *status = 0;
}

void FIXVARLAYOUT(std::int32_t* pool, KSMTYPE* state, std::int32_t* request, std::int32_t* status) {
    *status = 0;
    if (state->GROWNCOUNT <= 0) return;
    if (rebuildVarLayout(pool, state, *request) != 0) *status = 1;
}

}  // extern "C"

void forgetModelArrayBlocks(KSMTYPE* state) {
    for (Handle h : kSetBlocks) state->*h = 0;
    state->SETCAP = 0;
    for (const Column& c : kVarColumns) state->*c.handle = 0;
    state->VARCOUNT = state->NUMVECVARS = state->GROWNCOUNT = 0;
    state->RTDATALIST = state->RTDATACOUNT = state->RTSTARTLIST = state->RTSTARTCOUNT = 0;
    state->ROWINDEXSTART = 0;
    for (const Column& c : kRowMainColumns) state->*c.handle = 0;
    for (Handle h : kRowStageColumns) state->*h = 0;
    state->ROWBLOCK = state->BLOCKROWCOUNT = 0;
    state->ROWCAP = 0;
}

namespace {

std::int32_t rebuildLayout(std::int32_t* pool, KSMTYPE* state, std::int32_t request) {
    const std::int32_t oldCount = std::max(state->VARCOUNT, 0);
    const std::int64_t wanted = std::int64_t{oldCount} + std::max(request, 0);
    if (wanted > GROWLIMIT) return BLK_NOMEMORY;
    const auto total = static_cast<std::int32_t>(wanted);
    if (total == 0) {
        state->GROWNCOUNT = 0;
        return 0;
    }
    const std::int32_t scalars = std::clamp(state->NUMSCALARS, 0, total);
    const std::size_t ncol = varColumnCount(state);

    // Plan the layout from the top down before anything is allocated.
    const auto* attrStart = column<std::int32_t>(pool, state, state->SETATTRSTART);
    const auto* counts = column<std::int32_t>(pool, state, state->SETCOUNT);
    const auto* bases = column<std::int32_t>(pool, state, state->SETVARBASE);
    const auto* inserted = column<std::int32_t>(pool, state, state->SETINSCOUNT);
    const std::int32_t nsets =
        (attrStart && counts && bases) ? std::min(state->NUMSETS, state->SETCAP) : 0;
    std::vector<SetPlacement> plan;
    std::int64_t cursor = std::int64_t{total} + 1;
    for (std::int32_t q = nsets; q >= 1; --q) {
        const std::int32_t grown = inserted ? std::max(inserted[q - 1], 0) : 0;
        if (bases[q - 1] <= 0 && grown == 0) continue;  // not laid out yet
        SetPlacement p{q, 0, attributesOf(state, attrStart, q), std::max(counts[q - 1], 0)};
        const std::int64_t size = std::int64_t{p.attrs} * p.members;
        cursor -= size;
        p.newBase = size > 0 ? static_cast<std::int32_t>(cursor) : 0;
        plan.push_back(p);
    }
    if (cursor - 1 < scalars) return BLK_NOMEMORY;  // the top area would run into the scalars
    // Work lists first: nothing may throw once the new blocks exist.
    std::vector<std::int32_t> moved(static_cast<std::size_t>(oldCount) + 1, 0);
    std::vector<std::int32_t> releasedMaps;
    releasedMaps.reserve(plan.size());

    // Fresh blocks beside the old ones; the old ones stay untouched until the copy is done.
    const auto oldHandles = varHandles(state);
    for (std::size_t c = 0; c < ncol; ++c) state->*kVarColumns[c].handle = 0;
    std::int32_t n = total;
    std::int32_t allocStatus = 0;
    ALLOCVARBLKS(pool, state, &n, &allocStatus);
    if (allocStatus != 0) {
        for (std::size_t c = 0; c < ncol; ++c) {
            RLSBLK(state, &(state->*kVarColumns[c].handle));
            state->*kVarColumns[c].handle = oldHandles[c];
        }
        return allocStatus;
    }

    // No allocation from here on, so addresses stay valid.
    const VarView from(pool, state, oldHandles, ncol);
    const VarView to(pool, state, varHandles(state), ncol);
    const double init = state->VARINITVALUE;
    auto place = [&](std::int32_t src, std::int32_t dst) {
        if (src >= 1 && src <= oldCount) {
            to.copyEntry(from, src, dst);
            moved[src] = dst;
        } else {
            to.initEntry(dst, init);
        }
    };

    auto* maps = column<std::int32_t>(pool, state, state->SETINSMAP);
    auto* mapCaps = column<std::int32_t>(pool, state, state->SETINSMAPCAP);
    auto* newBases = column<std::int32_t>(pool, state, state->SETVARBASE);
    auto* grownCounts = column<std::int32_t>(pool, state, state->SETINSCOUNT);
    for (const SetPlacement& p : plan) {
        const std::int32_t q = p.set;
        const std::int32_t grown = grownCounts ? std::clamp(grownCounts[q - 1], 0, p.members) : 0;
        const std::int32_t laidOut = p.members - grown;
        const std::int32_t oldBase = newBases[q - 1];
        const std::int32_t mapHandle = maps ? maps[q - 1] : 0;
        const std::int32_t* map = column<std::int32_t>(pool, state, mapHandle);
        const std::int32_t mapCap = mapCaps ? mapCaps[q - 1] : 0;
        for (std::int32_t m = 1; m <= p.members; ++m) {
            std::int32_t src = 0;
            if (m <= laidOut) {
                if (oldBase > 0) src = oldBase + (m - 1) * p.attrs;
            } else if (map != nullptr && m - laidOut <= mapCap) {
                src = map[m - laidOut - 1];
            }
            const std::int32_t dst = p.newBase + (m - 1) * p.attrs;
            for (std::int32_t e = 0; e < p.attrs; ++e) place(src > 0 ? src + e : 0, dst + e);
        }
        newBases[q - 1] = p.newBase;
        if (grown > 0 || mapHandle > 0) {
            if (grownCounts) grownCounts[q - 1] = 0;
            if (mapHandle > 0) releasedMaps.push_back(q);
        }
    }
    for (std::int32_t i = 1; i <= scalars; ++i) place(i, i);
    const auto lowest = static_cast<std::int32_t>(cursor);
    const std::int32_t threads = GETNUMTHREADS(state);
    to.initEntries(scalars + 1, lowest - 1, init, threads);

    remapVarList(pool, state, state->RTDATALIST, state->RTDATACOUNT, moved);
    remapVarList(pool, state, state->RTSTARTLIST, state->RTSTARTCOUNT, moved);

    for (std::int32_t q : releasedMaps) {
        // RLSBLK moves nothing, so the per-set addresses stay good.
        std::int32_t h = maps[q - 1];
        RLSBLK(state, &h);
        maps[q - 1] = 0;
        if (mapCaps) mapCaps[q - 1] = 0;
    }
    for (std::size_t c = 0; c < ncol; ++c) {
        std::int32_t h = oldHandles[c];
        RLSBLK(state, &h);
    }
    state->VARCOUNT = total;
    state->NUMVECVARS = total + 1 - lowest;
    state->GROWNCOUNT = 0;
    return 0;
}

}  // namespace

std::int32_t rebuildVarLayout(std::int32_t* pool, KSMTYPE* state, std::int32_t request) {
    try {
        return rebuildLayout(pool, state, request);
    } catch (const std::bad_alloc&) {
        return BLK_NOMEMORY;
    }
}
