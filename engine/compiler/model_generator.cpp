/*
 * Turns a compiled model into a scalar model and loads it into the solver library. MODELGEN
 * repeats generateOnce until it is done or has failed. Each pass drops the data generated before,
 * opens a new solver model, resets the variable tables, asks for runtime values, runs the
 * structural analyser, puts the columns in their final order and hands over to loadGeneratedModel.
 * When the analyser finds non-unique roots, the pass can mark those variables as kept and ask for
 * a restart. The state lives in KSMTYPE and in pool blocks reached by handle, and the late steps
 * read the tables as the analyser left them, so their order matters.
 */
#include "engine/compiler/model_generator.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/compiler/generated_model_load.h"
#include "engine/compiler/generator_support.h"
#include "engine/compiler/interrupt_polling.h"
#include "engine/compiler/code_listing.h"
#include "engine/core/direct_members.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/model_dumps.h"
#include "engine/core/model_release.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/runtime_prompts.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/symbol_tables.h"
#include "numerics/page_prefault.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/structural_analyser.h"
#include "engine/generate/thread_count.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/solver/solver_environment.h"
#include "engine/solver/stochastic_data_report.h"

namespace {

constexpr std::int32_t NOT_SOLVED = 12;
// The analyser status that need not end generation: it either restarts the pass or, once its
// message is shown, lets the pass go on.
constexpr std::int32_t NONUNIQUE = 41;

// Structural analyser statuses 1..152 and their messages (0 = not listed).
constexpr std::array<std::int16_t, 153> kStruckMessages = {
    0,   62,  63,  65,  70,  269, 67,  69,  0,   353, 71,  279, 73,  74,  75,  64,  0,   68,
    87,  0,   225, 175, 121, 221, 0,   217, 184, 222, 236, 216, 212, 257, 258, 261, 90,  109,
    262, 267, 268, 72,  147, 66,  33,  143, 226, 149, 30,  48,  53,  227, 54,  164, 34,  36,
    27,  163, 177, 154, 40,  159, 102, 133, 141, 142, 167, 162, 166, 126, 38,  45,  124, 16,
    55,  56,  57,  29,  156, 59,  138, 139, 7,   144, 107, 283, 286, 287, 288, 289, 290, 291,
    292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 312, 313, 314, 320, 85,  255, 306,
    183, 224, 105, 149, 47,  329, 330, 331, 335, 338, 339, 100, 247, 315, 355, 356, 358, 361,
    191, 94,  365, 366, 238, 239, 240, 368, 369, 370, 371, 186, 187, 188, 373, 360, 154, 154,
    376, 377, 379, 380, 381, 382, 384, 383, 386};

void writeLine(KSMTYPE* state, const std::string& text, bool flush) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
    if (flush) PRINTB();
}

// Takes the number by value, so callers can pass constants although ERRMSH wants an address.
void show(std::int32_t* pool, KSMTYPE* state, std::int32_t n) { ERRMSH(pool, state, &n); }

// Asks for at least one element, so an empty list (n = 0) still gets a block. The element type is
// the caller's: KEEPVARMARK is sized here as characters.
bool sizeInts(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t n,
              std::int32_t& h) {
    std::int32_t t = type, count = n < 1 ? 1 : n, status = 0;
    SETBLK(&t, &count, pool, state, &h, &status);
    // A block cut to the free memory holds less than asked: as short as no block.
    return status == BLK_DONE;
}

template <class T>
T* elems(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    // A handle of 0 or less gives null, which callers use to skip an optional block.
    return h > 0 ? blockPtr<T>(pool, state, h) : nullptr;
}

// One generation attempt; Restart asks for another with more variables kept.
enum class Attempt { Done, Failed, Restart };

// Fails with message n and runs the common end.
Attempt fail(std::int32_t* pool, KSMTYPE* state, std::int32_t n) {
    // Callers pass message 0 when a block could not be sized.
    show(pool, state, n);
    return Attempt::Failed;
}

// Polls for a user interrupt. On true the message has already been shown, so the caller returns
// Failed without adding another.
bool interrupted(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t n = interruptMessage(POLLINTERRUPT(state));
    if (n == 0) return false;
    show(pool, state, n);
    return true;
}

// The sets the selected submodels use.
bool computeSets(std::int32_t* pool, KSMTYPE* state, std::int32_t nsub, const std::int32_t* subs) {
    // Round 0 takes entry 1 of the submodel tables, the later rounds entry subs[r - 1] + 1. With
    // one submodel numbered 3, entries 1 and 4 are visited; with nsub = 0, just entry 1.
    for (std::int32_t r = 0; r <= nsub; ++r) {
        const std::int32_t e = r == 0 ? 1 : subs[r - 1] + 1;
        // Without the tables there is nothing to compute, which counts as success.
        if (state->SUBMSETCOUNT <= 0 || state->SUBMSETFLAGS <= 0) return true;
        if (e < 1 || e > state->SUBMSETCAP) continue;
        const std::int32_t count = elems<std::int32_t>(pool, state, state->SUBMSETCOUNT)[e - 1];
        const std::int32_t flagsBlock = elems<std::int32_t>(pool, state, state->SUBMSETFLAGS)[e - 1];
        for (std::int32_t t = 1; t <= count && flagsBlock > 0; ++t) {
            // Flag t of the block tells whether this entry uses set t. The block is looked up
            // again by handle in each round, so no pool pointer is held across RESOLVEOBJ.
            if (elems<std::int32_t>(pool, state, flagsBlock)[t - 1] <= 0) continue;
            if (state->TRACELEVEL > 1)
                writeLine(state,
                          "FOR SUBM: " + std::to_string(r - 1) + " ALLOCATING SET IN GENERATOR: " +
                              std::to_string(r - 1) + " " + msgfmt::symbolName(pool, state, SYMKIND_SET, t),
                          true);
            // RESOLVEOBJ gets a copy by address, so the loop counter cannot change under it.
            std::int32_t q = t, status = 0;
            RESOLVEOBJ(pool, state, &q, &status);
            if (status > 0) {
                state->ERRINT2 = t;
                show(pool, state, 177);
                return false;
            }
        }
    }
    return true;
}

// Only the fixed variables stay in each row's list.
bool keepFixedInRowLists(std::int32_t* pool, KSMTYPE* state) {
    // Compacts the lists in place; writing never overtakes reading, because at most one entry is
    // kept for each one read. With GENBASE = 2, columns in variable order, and rows {5, 1} and {2,
    // 7} starting at 1 and 3, the list becomes {1, 2} with starts 1, 2 and the closing 3.
    if (state->ROWVARLIST <= 0 || state->ROWVARSTART <= 0) return true;
    std::int32_t* list = elems<std::int32_t>(pool, state, state->ROWVARLIST);
    std::int32_t* start = elems<std::int32_t>(pool, state, state->ROWVARSTART);
    const std::int32_t* colPos = elems<std::int32_t>(pool, state, state->VARCOLPOS);
    std::int32_t used = 0;
    // Without fixed variables nothing is kept: a model of many rows need not have every
    // entry of its lists looked at, one thread after the other.
    const std::int32_t nv = state->NUMVARSTOTAL;
    // The positions are checked as well as GENBASE, because the test below keeps a variable whose
    // position is at most GENBASE: with GENBASE = 0, a position below 1 would still be kept.
    const bool noneKept = state->GENBASE < 1 && std::all_of(colPos, colPos + std::max(nv, 0),
                                                             [](std::int32_t p) { return p >= 1; });
    for (std::int32_t r = 1; r <= state->LASTGENROW && noneKept; ++r) start[r - 1] = 1;
    for (std::int32_t r = 1; r <= state->LASTGENROW && !noneKept; ++r) {
        // Both bounds are read before this row's start is overwritten. start[r] still holds its
        // old value, since each round writes its own row's start and no later one.
        const std::int32_t from = start[r - 1], to = start[r] - 1;
        start[r - 1] = used + 1;
        for (std::int32_t k = from; k <= to; ++k) {
            const std::int32_t v = list[k - 1];
            if (colPos[v - 1] <= state->GENBASE) list[used++] = v;
        }
    }
    // Closes the last row: row r spans start[r - 1] to start[r] - 1, so one start is needed beyond
    // the last row.
    start[state->LASTGENROW] = used + 1;
    state->ROWVARCOUNT = used;
    // Resizing comes after the last use of list and start; the pointers needed below are fetched
    // after it.
    if (!sizeInts(pool, state, BT_INT, used, state->ROWVARLIST)) return false;
    state->ROWVARCAP = used < 1 ? 1 : used;
    // The first GENBASE columns hold the fixed variables, and their reduced costs are cleared. A
    // session without this block skips the step.
    if (double* cost = elems<double>(pool, state, state->VARREDCOST)) {
        const std::int32_t* map = elems<std::int32_t>(pool, state, state->COLVARMAP);
        for (std::int32_t i = 1; i <= state->GENBASE; ++i) cost[map[i - 1] - 1] = 0.0;
    }
    return true;
}

// Parameters (status 5 and 6) move to the end of the column list, the first one last.
void parametersToEnd(std::int32_t* pool, KSMTYPE* state) {
    // The first GENBASE columns keep their places; just the n columns after them are reordered. If
    // these are variables 10, 20, 30, 40 and 20 and 40 are parameters, the result is 10, 30, 40,
    // 20, and COLCOUNT becomes 2.
    const std::int32_t base = state->GENBASE, n = state->NUMVARSTOTAL - base;
    const auto size = static_cast<std::size_t>(n > 0 ? n : 0);
    // Every entry is written below: no zeros first.
    const auto order = std::make_unique_for_overwrite<std::int32_t[]>(std::max<std::size_t>(size, 1));
    std::int32_t* map = elems<std::int32_t>(pool, state, state->COLVARMAP);
    std::int32_t* colPos = elems<std::int32_t>(pool, state, state->VARCOLPOS);
    const std::int32_t* status = elems<std::int32_t>(pool, state, state->VARSTATUS);
    const auto isParameter = [status](std::int32_t v) { return status[v - 1] == 5 || status[v - 1] == 6; };
    // A large model's columns are split in pieces, each counted and then placed on its own
    // thread: the parameters before a piece tell where its entries go.
    constexpr std::int32_t kPiece = 1 << 15;
    // Rounded up: 70000 columns make 3 pieces. More than two pieces, that is more than 65536
    // columns, are needed before several threads are used.
    const std::int32_t pieces = (n + kPiece - 1) / kPiece;
    const std::int32_t threads = pieces > 2 ? GETNUMTHREADS(state) : 1;
    if (size > (std::size_t{1} << 16)) prefaultPages(order.get(), size * sizeof(std::int32_t), threads);
    // One entry more than there are pieces. The count of piece p is stored at p + 1, so after the
    // running sum before[p] is the number of parameters ahead of piece p and the last entry is the
    // total. Counts 2, 0, 5 become 0, 2, 2, 7.
    std::vector<std::int32_t> before(static_cast<std::size_t>(std::max(pieces, 0)) + 1, 0);
    // A large model has a million parameters: the window hears of every 1024th and the
    // last, with the columns then left between the two ends.
    constexpr std::int32_t kReportEvery = 1024;
    // Slot k / 1024 takes the report of the k-th parameter, so k = 1 and 1025 use slots 0 and 1.
    // The extra last slot belongs to the final parameter and cannot clash with these.
    std::vector<std::int32_t> left(size / kReportEvery + 2, 0);
    std::int32_t total = 0;
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
#pragma omp for schedule(static)
        for (std::int32_t p = 0; p < pieces; ++p) {
            std::int32_t count = 0;
            for (std::int32_t i = p * kPiece; i < std::min(n, (p + 1) * kPiece); ++i) count += isParameter(map[base + i]) ? 1 : 0;
            before[static_cast<std::size_t>(p) + 1] = count;
        }
#pragma omp single
        {
            // One thread sums between two implicit barriers: the counts are complete before it
            // starts, and no entry is placed before it ends.
            for (std::int32_t p = 0; p < pieces; ++p) before[static_cast<std::size_t>(p) + 1] += before[static_cast<std::size_t>(p)];
            total = pieces > 0 ? before[static_cast<std::size_t>(pieces)] : 0;
        }
#pragma omp for schedule(static)
        for (std::int32_t p = 0; p < pieces; ++p) {
            // Starting from the parameters ahead of the piece gives each entry the slot that a
            // single pass over all columns would give it, so no two threads write the same slot.
            std::int32_t moved = before[static_cast<std::size_t>(p)];
            for (std::int32_t i = p * kPiece; i < std::min(n, (p + 1) * kPiece); ++i) {
                const std::int32_t v = map[base + i];
                if (!isParameter(v)) {
                    order[static_cast<std::size_t>(i - moved)] = v;
                    continue;
                }
                // The k-th parameter (from 1) goes k from the end, i - moved columns before it.
                const std::int32_t k = ++moved, remaining = n - k - (i - (k - 1));
                // For the example of four columns, variable 20 has i = 1 and k = 1, goes to slot 3
                // and leaves 4 - 1 - 1 = 2 columns between the ends.
                order[static_cast<std::size_t>(n - k)] = v;
                if (k % kReportEvery == 1) left[static_cast<std::size_t>(k / kReportEvery)] = remaining;
                // Just one k equals the total, so a single thread writes this slot.
                if (k == total) left.back() = remaining;
            }
        }
#pragma omp for schedule(static)
        // The copy back waits for the barrier after the placing loop, which still reads map. It
        // also keeps VARCOLPOS the inverse of COLVARMAP.
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::int32_t v = order[static_cast<std::size_t>(j - 1)];
            map[base + j - 1] = v;
            colPos[v - 1] = base + j;
        }
    }
    // The reports were collected by the threads and are sent here by one thread, in order of k.
    // For 3000 parameters these are k = 1, 1025 and 2049, followed by the last one below.
    for (std::int32_t k = 1; k <= total; k += kReportEvery) {
        std::int32_t code = 1, value = left[static_cast<std::size_t>(k / kReportEvery)];
        STATUPD(&state->ENVSLOT, &code, &value);
    }
    // When the total leaves remainder 1, as 1025 does, the loop above has already reported the
    // last parameter.
    if (total > 0 && total % kReportEvery != 1) {
        std::int32_t code = 1, value = left.back();
        STATUPD(&state->ENVSLOT, &code, &value);
    }
    // From here on COLCOUNT covers the columns after the fixed ones and before the parameters.
    state->COLCOUNT = n - total;
    std::int32_t code = -1, value = state->COLCOUNT;
    STATUPD(&state->ENVSLOT, &code, &value);
    code = -2;
    value = state->LASTGENROW - state->GENBASE;
    STATUPD(&state->ENVSLOT, &code, &value);
}

// One pass over all steps. KEEPVARMARK and KEEPVARCOUNT carry the variables to be kept from a pass
// that ends in Restart to the next one.
Attempt generateOnce(std::int32_t* pool, KSMTYPE* state, std::int32_t* nsub, std::int32_t* subs) {
    // Set before anything can fail, so an early return does not leave the status of an earlier
    // solve standing.
    state->SOLSTATUS = NOT_SOLVED;
    state->NEGPRIORITY = 0;
    if (interrupted(pool, state)) return Attempt::Failed;
    RLSGENERATED(pool, state);
    // CLRAPI forces a new environment even if one exists. Otherwise one is created just when the
    // handle is 0, and later generations use it again.
    if (state->OPTIONCOPIES.CLRAPI > 0) {
        if (CREATEZUMRA(state) != 1) return fail(pool, state, 191);
        if (state->OPTIONCOPIES.OUTLEVEL < 1) writeLine(state, " API environment cleared.", false);
    } else if (state->ZSENVHANDLE == 0 && CREATEZUMRA(state) != 1) {
        // The first generation of a session has no environment yet.
        return fail(pool, state, 191);
    }
    // Needs the environment from above. The two calls report differently: CREATEZUMRA returns 1 on
    // success, while here a value above 0 is a failure.
    if (NEWSOLVERMODEL(state) > 0) return fail(pool, state, 191);
    // computeSets has shown its own message when it returns false, so none is added.
    if (*nsub >= 0 && !computeSets(pool, state, *nsub, subs)) return Attempt::Failed;
    SLIDEVECTORS(pool, state);
    // Every term finds its members by their index values; the sets stay as they are now
    // until the model is loaded.
    const DirectMembers directMembers(pool, state);

    const std::int32_t nv = state->NUMVARSTOTAL;
    if (!sizeInts(pool, state, BT_INT, nv, state->COLVARMAP) ||
        !sizeInts(pool, state, BT_INT, nv, state->VARCOLPOS))
        return fail(pool, state, 0);
    {
        std::int32_t* map = elems<std::int32_t>(pool, state, state->COLVARMAP);
        std::int32_t* colPos = elems<std::int32_t>(pool, state, state->VARCOLPOS);
        std::int32_t* status = elems<std::int32_t>(pool, state, state->VARSTATUS);
        std::int32_t* intFlags = elems<std::int32_t>(pool, state, state->VARINTBLK);
        // Each variable's own entries only: a large model's are set on all threads.
        const std::int32_t threads = GETNUMTHREADS(state);
#pragma omp parallel for schedule(static) num_threads(threads) if (nv > (1 << 16) && threads > 1)
        // Columns start in variable order, with the two maps as inverses of each other. Status 4
        // goes back to 0; other statuses stay, among them the 5 and 6 that mark parameters.
        for (std::int32_t v = 1; v <= nv; ++v) {
            map[v - 1] = v;
            colPos[v - 1] = v;
            if (status != nullptr && status[v - 1] == 4) status[v - 1] = 0;
            if (intFlags != nullptr) intFlags[v - 1] = 0;
            INITVARBNDS(pool, state, &v);
        }
    }
    if (state->RTDATACOUNT > 0) {
        std::int32_t which = 1, status = 0;
        ASKRTVALUES(pool, state, &which, &status);
        // The list and its count are cleared before the status is looked at. A prompt that failed
        // leaves nothing behind, and a restarted pass does not ask for the same values again.
        if (state->RTDATALIST > 0) RLSBLK(state, &state->RTDATALIST);
        state->RTDATALIST = 0;
        state->RTDATACOUNT = 0;
        // Status 1 gets its message here; for other positive statuses the pass ends without adding
        // one.
        if (status == 1) return fail(pool, state, 73);
        if (status > 0) return Attempt::Failed;
    }
    // Starting values given as "?" are asked here, not only when the solve begins: the
    // structural analysis already evaluates the rows at the starting point.
    if (state->RTSTARTCOUNT > 0) {
        std::int32_t which = 2, status = 0;
        ASKRTVALUES(pool, state, &which, &status);
        if (state->RTSTARTLIST > 0) RLSBLK(state, &state->RTSTARTLIST);
        state->RTSTARTLIST = 0;
        state->RTSTARTCOUNT = 0;
        if (status == 1) return fail(pool, state, 73);
        if (status > 0) return Attempt::Failed;
    }
    if (state->TRACELEVEL > 0) {
        DUMPDERIVEDSETS(pool, state);
        LISTSUBMODEL(pool, state);
        DUMPPROCS(pool, state);
        writeLine(state, "", true);
        if (state->TRACELEVEL > 1) {
            writeLine(state, "", false);
            writeLine(state,
                      "  SET HASH COLLISIONS=" + std::to_string(state->SETHASHCOLL) +
                          "   TOTAL LOOKUPS=" + std::to_string(state->SETHASHLOOKUPS) +
                          "   SET REHASHSES=" + std::to_string(state->SETHASHREHASH),
                      false);
            writeLine(state, "", false);
        }
    }
    if (state->OPTIONCOPIES.CHKDUP == 1) {
        if (state->TRACELEVEL > 1) writeLine(state, "CHECK FOR DUPE NAMES...", true);
        CHKMEMBERNAMES(pool, state);
    }
    if (state->TRACELEVEL > 1) writeLine(state, "CALL STRUCTURAL ANALYZER...", true);

    std::int32_t other = 0, nerr = 0;
    STRUCK_P(pool, state, nsub, subs, &other, &nerr);

    // At least one recorded variable is required, because a restart that keeps nothing more would
    // repeat the same pass.
    if (nerr == NONUNIQUE && state->NONUNIQUECOUNT > 0 && state->OPTIONCOPIES.SUBOUT > 0) {
        if (state->TRACELEVEL > 0) writeLine(state, "NON-UNIQUE ROOTS FOUND...RESTARTING REDUCTION...", true);
        // The marks are created and cleared at the first restart of a MODELGEN call. Later
        // restarts add to them, so variables kept earlier stay kept.
        if (state->KEEPVARCOUNT <= 0) {
            if (!sizeInts(pool, state, BT_CHAR, nv, state->KEEPVARMARK)) return fail(pool, state, 0);
            char* marks = elems<char>(pool, state, state->KEEPVARMARK);
            for (std::int32_t v = 1; v <= nv; ++v) marks[v - 1] = 0;
        }
        for (std::int32_t k = 1; k <= state->NONUNIQUECOUNT; ++k) {
            // The variable is the second number of each pair: pair 1 is read at index 1, pair 2 at
            // index 3.
            std::int32_t v = elems<std::int32_t>(pool, state, state->NONUNIQUEPAIRS)[2 * k - 1];
            elems<char>(pool, state, state->KEEPVARMARK)[v - 1] = 1;
            if (state->TRACELEVEL > 0)
                writeLine(state, "UNABLE TO SUB OUT " + msgfmt::variableName(pool, state, v, 200) +
                                     " DUE TO NON-UNIQUE ROOTS...",
                          true);
        }
        // Adds up recorded pairs, so a variable named twice counts twice. A value above 0 tells
        // the next pass that the marks exist.
        state->KEEPVARCOUNT += state->NONUNIQUECOUNT;
        state->NONUNIQUECOUNT = 0;
        return Attempt::Restart;
    }
    if (state->TRACELEVEL > 1) {
        writeLine(state, "BACK FROM STRUCTURAL ANALYZER, NERR:" + std::to_string(nerr), false);
        writeLine(state, "FIXED VARIABLE COUNT:" + std::to_string(state->GENBASE), true);
    }
    if (interrupted(pool, state)) return Attempt::Failed;
    if (nerr > 0) {
        // Stays 1 when the pass fails here; it is put back to 0 when generation goes on after
        // NONUNIQUE.
        state->SHOWPARSELINE = 1;
        STRUCKMSG(pool, state, &nerr);
        if (nerr != NONUNIQUE) return Attempt::Failed;
        state->SHOWPARSELINE = 0;
    }
    state->LINEMARK = 0;
    if (state->TRACELEVEL > 1) writeLine(state, "FREEING UP UNUSED CONSTRAINT SPACE...", true);
    // One more than the rows, matching the closing start that keepFixedInRowLists writes beyond
    // the last row.
    state->ROWCAP = state->LASTGENROW + 1;
    {
        std::int32_t status = 0;
        ALLOCROWBLKS(pool, state, &state->ROWCAP, &status);
        if (status != 0) return fail(pool, state, 0);
    }
    if (state->TRACELEVEL > 1) writeLine(state, "SEPARATING EXP & FIXED COL LISTS...", true);
    if (!keepFixedInRowLists(pool, state)) return fail(pool, state, 0);
    if (state->TRACELEVEL > 1) writeLine(state, "PERMUTING PARAMS TO END OF VAR LISTS...", true);
    parametersToEnd(pool, state);
    if (interrupted(pool, state)) return Attempt::Failed;
    if (state->TRACELEVEL > 1) {
        writeLine(state, "FINAL EXPLICIT VAR COUNT:" + std::to_string(state->COLCOUNT), false);
        writeLine(state, "FINAL EXPLICIT ROW COUNT:" + std::to_string(state->LASTGENROW - state->GENBASE),
                  false);
        writeLine(state, "CALL MATRIX GENERATOR...", true);
    }
    if (state->TRACELEVEL > 0) SPDATAREPORT(pool, state);
    WINDOZ();
    if (interrupted(pool, state)) return Attempt::Failed;
    return loadGeneratedModel(pool, state) ? Attempt::Done : Attempt::Failed;
}

}  // namespace

// The status is the index into the table: 41 gives message 66. Statuses outside the table, and
// unlisted ones such as 8, fall back to message 142.
std::int32_t struckMessage(std::int32_t nerr) {
    if (nerr >= 1 && nerr < static_cast<std::int32_t>(kStruckMessages.size())) {
        const std::int32_t n = kStruckMessages[static_cast<std::size_t>(nerr)];
        // Status 24 is listed as message 0, the generator's out-of-memory message.
        if (n != 0 || nerr == 24) return n;
    }
    return 142;
}

extern "C" {

// A fault found in a model row names the row's line, as at compile time.
void STRUCKMSG(std::int32_t* pool, KSMTYPE* state, std::int32_t* nerr) {
    // The flag is raised for the messages shown here and then gets its old value back, so later
    // messages are not affected.
    const std::int32_t inModel = state->ERRINMODEL;
    state->ERRINMODEL = 1;
    show(pool, state, struckMessage(*nerr));
    // Status 39 shows a second message when ERRINT3 holds a positive number.
    if (*nerr == 39 && state->ERRINT3 > 0) show(pool, state, 86);
    state->ERRINMODEL = inModel;
}

std::int32_t MODELGEN(std::int32_t* pool, KSMTYPE* state, std::int32_t* nsub,
                      std::int32_t* subs) {
    // Declared outside the try block, so it still stands while the handler ends the generation.
    const SessionTeam team(state);
    try {
        // Cleared here and not in generateOnce, since a restarted pass must still see the
        // variables marked by the one before.
        state->KEEPVARCOUNT = 0;
        Attempt a = Attempt::Restart;
        while (a == Attempt::Restart) a = generateOnce(pool, state, nsub, subs);
        const bool ok = a == Attempt::Done;
        endGeneration(pool, state, ok);
        return ok ? -1 : 0;
    } catch (...) {
        // Strings and vectors can throw when memory runs out. Such an exception must not leave
        // through the C interface, so it becomes message 0 and a return of 0.
        std::int32_t n = 0;
        ERRMSH(pool, state, &n);
        endGeneration(pool, state, false);
        return 0;
    }
}
}
