#include "engine/core/session_entry.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "engine/core/command_input.h"
#include "engine/core/command_processor.h"
#include "engine/core/config.h"
#include "engine/core/model_release.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "numerics/page_prefault.h"
#include "engine/datalinks/database_link.h"
#include "engine/datalinks/spreadsheet_link.h"
#include "engine/messages/errmsh.h"
#include "engine/reports/banner.h"
#include "engine/solver/session_commands.h"

namespace {
constexpr std::int64_t WORDSPERMEGABYTE = 262144;
constexpr std::int64_t PROBEWORDS = 64000;
constexpr std::int64_t SEARCHSTEP = 10000;

// From malloc, whose failure is an answer (an allocation beyond the machine comes back
// empty, also under the address sanitizer, which ends the process on a failed new).
struct FreeWords {
    void operator()(std::int32_t* p) const { std::free(p); }
};
using PoolMemory = std::unique_ptr<std::int32_t[], FreeWords>;

PoolMemory allocateWords(std::int64_t words) {
    if (words <= 0 || static_cast<std::uint64_t>(words) > SIZE_MAX / sizeof(std::int32_t)) return {};
    return PoolMemory(static_cast<std::int32_t*>(std::malloc(static_cast<std::size_t>(words) * sizeof(std::int32_t))));
}

// Each trial is released before the next, so the search never holds two blocks. The
// block's address is looked at through a volatile: an allocation freed unused may be
// optimised away, and every size would then seem to fit.
bool canAllocate(std::int64_t words) {
    const PoolMemory block = allocateWords(words);
    std::int32_t* volatile address = block.get();
    return address != nullptr;
}

// The pool itself; memory taken by others since the search costs a little of its size.
PoolMemory allocatePool(std::int64_t& words) {
    PoolMemory pool = allocateWords(words);
    while (pool == nullptr && words > PROBEWORDS) {
        words = std::max(PROBEWORDS, words / 10 * 9 / 8 * 8);
        pool = allocateWords(words);
    }
    // The model's lists fill the pool from end to end: huge pages save a fault every 4 KB
    // of them, and pages never touched still cost nothing.
    if (pool != nullptr) adviseHugePages(pool.get(), static_cast<std::size_t>(words) * sizeof(std::int32_t));
    return pool;
}

// Fixed heap thresholds: the default ones rise with every large block freed, after which
// the heaps of the worker threads keep megabytes each of free memory for the rest of a
// run; with a dozen threads that is tens of megabytes at the peak of a large model.
void tuneHeap() {
    constexpr int kThreshold = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
    mallopt(M_TRIM_THRESHOLD, kThreshold);
}

void writeLine(KSMTYPE* state, const std::string& text) {
    PUTLINE(state, &state->CUROUTPUT, text.c_str(), static_cast<std::int32_t>(text.size()));
}

void writeBanner(KSMTYPE* state) {
    writeLine(state, versionBannerLine());
    writeLine(state, "");
}

void readConfiguration(std::int32_t* pool, KSMTYPE* state) {
    char dir1[KSM_TEXTLEN] = {};
    char dir2[KSM_TEXTLEN] = {};
    std::int32_t dirlen = 260;
    std::int32_t exists = 0;
    std::int32_t err = 0;
    GETCONFIG(state, dir1, dir2, &dirlen, &exists, &err);
    if (err >= 1) {
        std::int32_t error = 132;
        ERRMSH(pool, state, &error);
    }
}

// The start-up command file changes what a session runs, so say which one was taken.
void takeStartupFile(KSMTYPE* state) {
    if (state->NOAUTOTAKE > 0) return;
    const std::int32_t depth = state->TAKEDEPTH;
    AUTOTAKE(state);
    if (state->TAKEDEPTH <= depth || state->OPTIONCOPIES.OUTLEVEL >= 2) return;
    std::string path = "AUTOKM.DAT";
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (!ec) path = (cwd / path).string();
    writeLine(state, " Running start-up commands from: " + path);
}

void endSession(KSMTYPE* state) {
    for (std::int32_t levels = state->DIVERTDEPTH; levels > 0; --levels) DORVRT(state);
    CLOSETAKES(state);
    ODBCCLOSE(state);
    sheetlink::close(state);
    if (state->POOLADDR != nullptr) RLSCOMPANDGEN(state->POOLADDR, state);
    FREELIBRARY(state);
}
}  // namespace

std::int64_t choosePoolWords(std::int64_t requestWords, bool (*probe)(std::int64_t words)) {
    if (!probe(PROBEWORDS)) return 0;
    if (requestWords > PROBEWORDS && probe(requestWords)) return requestWords / 8 * 8;
    if (requestWords <= PROBEWORDS) return requestWords / 8 * 8;
    std::int64_t low = PROBEWORDS;
    std::int64_t high = requestWords;
    while (high - low > SEARCHSTEP) {
        const std::int64_t mid = (low + high) / 2;
        if (probe(mid)) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return static_cast<std::int64_t>(0.9 * static_cast<double>(low)) / 8 * 8;
}

extern "C" std::int32_t KESMO(KSMTYPE* state, std::int64_t* envHandle) {
    std::int32_t result = 0;
    PoolMemory pool;
    try {
        state->ZSMODELHANDLE = 0;
        state->POOLADDR = nullptr;
        writeBanner(state);
        // The run's first solution summary would print the same line again.
        state->BANNERSHOWN = 1;
        std::int32_t noPool = 0;
        readConfiguration(&noPool, state);
        state->CMDINPUT = state->CONSOLECHANNEL;

        tuneHeap();
        const std::int64_t request =
            WORDSPERMEGABYTE * std::max<std::int64_t>(state->OPTIONCOPIES.MXMEMB, 0);
        std::int64_t words = choosePoolWords(request, canAllocate);
        pool = allocatePool(words);
        if (pool != nullptr) {
            state->POOLWORDS = words;
            INTMEM(pool.get(), state);
            state->POOLADDR = pool.get();
            takeStartupFile(state);
            COMMND(pool.get(), state, envHandle);
            endSession(state);
            result = 1;
        }
    } catch (...) {
        // Nothing may cross into the caller; what the session opened is closed below.
        try {
            endSession(state);
        } catch (...) {
        }
    }
    state->POOLADDR = nullptr;
    pool.reset();
    return result;
}
