/*
 * Connects a model's state record to the solver library: it opens and closes the library
 * environment, serves the callbacks made during a solve, and reads the outcome back afterwards.
 * The parts share one KSMTYPE record, whose PROGRESSWORDS and PROGRESSVALUES arrays gather the
 * progress figures that POSTSOLVESTATUS hands on from index 1. The callbacks fill those arrays as
 * the library runs and answer with a stop code built from SOLVESTOP, INTERRUPTSTATUS or
 * PROGRESSWORDS[6]. Once the solve ends, GETSOLVESTATUS overwrites several of the same slots with
 * final values, so it relies on SOLVECLASS and the model handle still describing that solve.
 */
#include "engine/solver/solver_environment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <omp.h>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/solver/solve_info.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Put in the bound and objective slots when the solve class has neither to show.
constexpr double kNoValue = 1e307;

// Library information items.
constexpr std::int32_t CB_OBJ = 11700, CB_PINFEAS = 11701, CB_BEST = 11702, CB_ITER = 11703,
                       CB_BOUND = 11704, CB_STATUS = 11705, CB_STEPS = 11707,
                       CB_ACTIVE = 11708;
constexpr std::int32_t GEN_PERCENT = 11800, GEN_NONZ = 11801, GEN_NONZ_NL = 11802,
                       GEN_VAR_NL = 11804;

// Doubles as the "no value" result for objective, bound and infeasibility when a read fails.
double minusInfinity(const KSMTYPE* state) { return -state->BOUNDLIMIT; }

// Members of variable sets and all-different groups are solved as integers.
bool hasIntegers(const KSMTYPE* state) {
    return state->INTVARCOUNT > 0 || state->SOSMEMBERCOUNT > 0 || state->ALLDIFFCOUNT > 0;
}

// Solve classes for which the callback reads step and active counts, and whose final objective is
// also copied to PROGRESSVALUES[4].
bool branching(std::int32_t solveClass) {
    return solveClass == 1 || solveClass == 2 || solveClass == 3 || solveClass == 7;
}

// A double information item of the model; false when the read failed.
bool infoReal(const KSMTYPE* state, std::int32_t item, double& value) {
    // Reads into a local, so on failure the caller's value stays as it was; GETBESTBOUND and the
    // objective loop depend on that to keep their defaults.
    double v = 0;
    if (ZSGETINFOD(&state->ZSMODELHANDLE, &item, &v) != 0) return false;
    value = v;
    return true;
}

// The result every solve callback gives: stop on a race winner or the front end's request.
std::int32_t stopDecision(const KSMTYPE* state) {
    // A race stop is tested first and gives -1 whatever the front end asked for; otherwise a
    // request of 1 in word 6 becomes -1, and 0 lets the solve go on.
    if (state->SOLVESTOP >= 1) return -1;
    return -state->PROGRESSWORDS[6];
}

}  // namespace

// Returns 1 with a fresh environment, or 0 with the library's code in ERRINT1. An environment
// still held is deleted first so that it isn't leaked, and the model handle is cleared because a
// model belongs to its environment.
extern "C" std::int32_t CREATEZUMRA(KSMTYPE* state) {
    state->ZSMODELHANDLE = 0;
    if (state->ZSENVHANDLE != 0) ZSDELETEENV(&state->ZSENVHANDLE);
    std::int32_t error = 0;
    const std::int32_t product = 0;
    const std::int64_t env = ZSCREATEENVPRODCODE(&error, &product);
    if (error != 0) {
        state->ZSENVHANDLE = 0;
        state->ERRINT1 = error;
        return 0;
    }
    state->ZSENVHANDLE = env;
    return 1;
}

extern "C" std::int32_t DELETEZUMRA(KSMTYPE* state) {
    if (state->ZSENVHANDLE == 0) return 0;
    // The handle is zeroed whether or not the delete works, so a second call returns 0 early
    // instead of passing a stale handle to the library.
    if (ZSDELETEENV(&state->ZSENVHANDLE) != 0) {
        state->ZSENVHANDLE = 0;
        return 0;
    }
    state->ZSENVHANDLE = 0;
    return 1;
}

extern "C" void POSTSOLVESTATUS(KSMTYPE* state) {
    NWATSUPC(&state->ENVSLOT, &state->PROGRESSWORDS[1], &state->PROGRESSVALUES[1]);
}

// Copies the library's current figures into the progress arrays, posts them, and returns the stop
// decision. Each figure is stored only if its read succeeds, so a failed read leaves the previous
// value on show.
extern "C" std::int32_t SOLVECALLBACK(std::uint64_t model, std::int32_t location,
                                      void* userData) {
    auto* state = static_cast<KSMTYPE*>(userData);
    if (state == nullptr) return 0;
    // Only the solve's own thread collects and posts; racing copies just learn to stop.
    if (omp_get_thread_num() == 0) {
        const auto handle = static_cast<std::int64_t>(model);
        std::int32_t* words = state->PROGRESSWORDS;
        double* values = state->PROGRESSVALUES;
        words[3] = state->SOLVECLASS;
        words[15] = state->MODELCLASS;
        std::int32_t iv = 0;
        double dv = 0;
        auto readInt = [&](std::int32_t item, std::int32_t& out) {
            return ZSGETCALLBACKINFO2(&handle, &location, &item, &out) == 0;
        };
        auto readReal = [&](std::int32_t item, double& out) {
            return ZSGETCALLBACKINFO(&handle, &location, &item, &out) == 0;
        };
        if (readInt(CB_STATUS, iv)) {
            words[1] = iv;
            state->SOLSTATUS = iv;
        }
        // The maximum keeps the displayed count from dropping when the library reports a smaller
        // number, as a later subsolve may: 500 followed by 20 still shows 500.
        if (readInt(CB_ITER, iv)) words[4] = std::max(words[4], iv);
        if (readReal(CB_PINFEAS, dv)) values[1] = dv;
        if (state->OBJROW != 0 && readReal(CB_OBJ, dv)) values[2] = dv;
        if (branching(state->SOLVECLASS)) {
            if (readInt(CB_STEPS, iv)) words[5] = std::max(words[5], iv);
            // SUBSOLVER is -1 between the start and end locations handled below, and -1 has its
            // low bit set, so best and bound values from those side solves don't replace the main
            // solve's. Class 2 takes its best value only at location 13.
            if ((state->SUBSOLVER & 1) == 0) {
                if ((state->SOLVECLASS != 2 || location == 13) && readReal(CB_BEST, dv))
                    values[4] = dv;
                if (readReal(CB_BOUND, dv)) values[3] = dv;
            }
            if (readInt(CB_ACTIVE, iv)) words[12] = iv;
        } else if (state->SOLVECLASS == 5) {
            if (readReal(CB_BOUND, dv)) values[3] = dv;
            if (readReal(CB_BEST, dv)) values[4] = dv;
        } else {
            values[3] = values[4] = kNoValue;
            words[5] = words[12] = -1;
        }
        // Locations 22 and 24 open a side solve and put up its message; 23 and 25 close it,
        // clearing the message and letting best and bound updates resume.
        if (location == 22 || location == 24) {
            state->SUBSOLVER = -1;
            KSBREMV();
            std::int32_t none = 0;
            KSBPOST(state, &none,
                    location == 22 ? " Running wait-and-see solver ..."
                                   : " Running benchmark solver ...");
        } else if (location == 23 || location == 25) {
            state->SUBSOLVER = 0;
            KSBREMV();
        }
        // Runs after the raw status has gone to SOLSTATUS, so only the posted word is forced into
        // 1 to 14; a raw 0 is posted as Unknown.
        if (words[1] < 1 || words[1] > 14) words[1] = statusCode(SolveStatus::Unknown);
        POSTSOLVESTATUS(state);
        const std::int32_t last = 0;
        STATUSREPORT(state, &last);
    }
    const std::int32_t result = stopDecision(state);
    // Only the user's request is an interrupt; a race's stop after a winner is not.
    if (result != 0 && state->SOLVESTOP < 1 && ISAPIBUILD() != 0 && state->INTERRUPTSTATUS < 1)
        state->INTERRUPTSTATUS = 1;
    return result;
}

// Saves an incumbent: the objective always, the variable values only if the pool and both blocks
// prove usable. Columns are library order and variables are model order, so values go through the
// COLVARMAP block.
extern "C" void MIPSTORE(std::int32_t* pool, KSMTYPE* state, const double* objective,
                         const double* primal, const std::int32_t* count) {
    state->MIPINCUMBENTOBJ = *objective;
    if (pool == nullptr || primal == nullptr) return;
    const std::int32_t columns = std::min(state->COLCOUNT, *count);
    const std::int32_t map = state->COLVARMAP, vals = state->VARVALUES;
    if (map < 1 || map > KSM_MAXHANDLES || vals < 1 || vals > KSM_MAXHANDLES) return;
    // The sums are widened to 64 bits so that large models can't overflow the test. The value
    // block needs two size units for each variable because it holds doubles.
    if (state->BLKSIZE[map] < std::int64_t{state->GENBASE} + columns ||
        state->BLKSIZE[vals] < 2 * std::int64_t{state->VARCOUNT})
        return;
    const std::int32_t* colVar = blockPtr<std::int32_t>(pool, state, map) + state->GENBASE;
    double* values = blockPtr<double>(pool, state, vals);
    for (std::int32_t j = 1; j <= columns; ++j) {
        // Map entries are 1-based: if the first entry is 3, primal[0] goes to values[2]. Entries
        // outside 1 to VARCOUNT are skipped, which leaves those values untouched.
        const std::int32_t v = colVar[j - 1];
        if (v >= 1 && v <= state->VARCOUNT) values[v - 1] = primal[j - 1];
    }
}

// Fetches the new incumbent from the library and passes it to MIPSTORE. The stop code is returned
// on every thread, but only thread 0 writes to the shared state.
std::int32_t storeIncumbent(std::uint64_t model, std::int32_t location, KSMTYPE* state) {
    if (state == nullptr) return 0;
    if (omp_get_thread_num() == 0) {
        const auto handle = static_cast<std::int64_t>(model);
        std::int32_t nv = 0, nc = 0;
        std::array<std::int32_t, 8> rest{};
        double objective = 0;
        std::int32_t item = CB_BEST;
        // The order of these tests matters: nv is filled by the first call and checked before it
        // sizes the buffer. An objective at or beyond BOUNDLIMIT means there is no real incumbent
        // to store.
        if (ZSGETDIMENSIONS(&handle, &nv, &nc, &rest[0], &rest[1], &rest[2], &rest[3], &rest[4],
                            &rest[5], &rest[6], &rest[7]) == 0 &&
            nv > 0 && ZSGETCALLBACKINFO(&handle, &location, &item, &objective) == 0 &&
            std::fabs(objective) < state->BOUNDLIMIT) {
            std::vector<double> primal(static_cast<std::size_t>(nv));
            if (ZSGETCALLBACKSOLUTION(&handle, primal.data()) == 0)
                MIPSTORE(state->POOLADDR, state, &objective, primal.data(), &nv);
        }
    }
    return state->INTERRUPTSTATUS > 0 ? -1 : -state->PROGRESSWORDS[6];
}

extern "C" std::int32_t SPGENCALLBACK(std::uint64_t model, std::int32_t location,
                                      void* userData) {
    auto* state = static_cast<KSMTYPE*>(userData);
    if (state == nullptr) return 0;
    const auto handle = static_cast<std::int64_t>(model);
    std::int32_t* words = state->PROGRESSWORDS;
    // For a model without stages, a call about some other model handle must not disturb the
    // counts; it just runs WINDOZ and passes on the stop request.
    if (handle != state->ZSMODELHANDLE && state->STOCSTAGES == 0) {
        WINDOZ();
        return -words[6];
    }
    std::int32_t iv = 0;
    double dv = 0;
    std::int32_t item = GEN_NONZ;
    if (ZSGETCALLBACKINFO2(&handle, &location, &item, &iv) == 0) words[7] = std::max(iv, 0);
    item = GEN_NONZ_NL;
    if (ZSGETCALLBACKINFO2(&handle, &location, &item, &iv) == 0) words[8] = iv;
    item = GEN_VAR_NL;
    if (ZSGETCALLBACKINFO2(&handle, &location, &item, &iv) == 0) words[10] = iv;
    words[9] = state->GENNLCONS;
    item = GEN_PERCENT;
    if (ZSGETCALLBACKINFO(&handle, &location, &item, &dv) == 0) {
        state->PROGRESSVALUES[5] = dv;
        // The 0.01 makes up for rounding just under a whole number before truncation: 41.995 gives
        // 42, while 41.5 still gives 41.
        std::int32_t step = dv == 0.0 ? 0 : static_cast<std::int32_t>(dv + 0.01);
        KSBUPDT(&step);
    }
    // Locations 7, 8 and 9 become 1, 2 and 3, and others 0; a staged model always shows 2. The
    // word is reset after the call, so it holds a value only while WATSUPGEN runs.
    words[11] = location == 7 ? 1 : location == 8 ? 2 : location == 9 ? 3 : 0;
    if (state->STOCSTAGES > 0) words[11] = 2;
    WATSUPGEN(&state->ENVSLOT, &words[1]);
    words[11] = 0;
    return -words[6];
}

// Reports the race stop alone, with its sign turned negative, unlike INTERRUPTCB2, which hands
// back INTERRUPTSTATUS unchanged.
extern "C" std::int32_t INTERRUPTCB(std::uint64_t, std::int32_t, void* userData) {
    WINDOZ();
    const auto* state = static_cast<const KSMTYPE*>(userData);
    return state == nullptr ? 0 : -state->SOLVESTOP;
}

extern "C" std::int32_t INTERRUPTCB2(std::uint64_t, std::int32_t, void* userData) {
    WINDOZ();
    const auto* state = static_cast<const KSMTYPE*>(userData);
    return state == nullptr ? 0 : state->INTERRUPTSTATUS;
}

// Reads the library's final status, folds it into the codes used here, and stores it in both
// SOLSTATUS and PROGRESSWORDS[1]. Returns 0 or the library's error code, in which case the status
// is Unknown. A model with no rows and no variables is feasible without asking the library.
extern "C" std::int32_t READSOLVESTATUS(KSMTYPE* state) {
    if (state->NUMROWS < 1 && state->NUMVARS < 1) {
        state->PROGRESSWORDS[1] = state->SOLSTATUS = statusCode(SolveStatus::Feasible);
        return 0;
    }
    std::int32_t item = state->SOLVECLASS == 1 ? 11605 : !hasIntegers(state) ? 11205 : 11300;
    std::int32_t status = 0, rc = 0;
    if (state->GENSTATE >= 0) {
        // A stochastic program's status is that of the whole program; an infeasible or
        // unbounded one names the scenario that is so on its own.
        std::int32_t index = 0;
        double v = 0;
        item = 13218;
        rc = ZSGETSTOCINFO(&state->ZSMODELHANDLE, &item, &index, &v);
        status = static_cast<std::int32_t>(v);
        if (rc == 0 && (status == 3 || status == 4 || status == 9)) {
            item = 13286;
            // The library counts scenarios from 0 and the state from 1, so 2 is stored as 3. A
            // negative answer is stored as 0, and a failed read as -1.
            state->INFEASSCENARIO = ZSGETSTOCINFO(&state->ZSMODELHANDLE, &item, &index, &v) != 0 ? -1
                                    : v < 0                                                   ? 0
                                                  : static_cast<std::int32_t>(v) + 1;
        }
    } else {
        rc = ZSGETINFO(&state->ZSMODELHANDLE, &item, &status);
    }
    if (rc != 0) {
        state->PROGRESSWORDS[1] = state->SOLSTATUS = statusCode(SolveStatus::Unknown);
        return rc;
    }
    // The order of these rewrites matters. This test precedes the folding of 13 and 14 into 12, so
    // those two never turn into 9. Likewise 2 and 7 become 1 before the objective test, so a 7 on
    // a model without an objective row ends as 5.
    if (status == 12 && state->GENNLCONS > 0 && !hasIntegers(state) &&
        (state->SOLVECLASS == 4 || state->SOLVECLASS == 2))
        status = 9;
    if (status == 13 || status == 14) status = 12;
    if (status == 2 || status == 7) status = 1;
    if ((status == 1 || status == 8) && state->OBJROW == 0) status = 5;
    state->PROGRESSWORDS[1] = state->SOLSTATUS = status;
    return 0;
}

extern "C" void GETBESTBOUND(KSMTYPE* state, double* bound) {
    *bound = minusInfinity(state);
    // Classes other than 1, 3 and 7 have no bound item here and keep minus infinity, as does a
    // failed read.
    std::int32_t item = 0;
    if (state->SOLVECLASS == 1)
        item = 11604;
    else if (state->SOLVECLASS == 3 || state->SOLVECLASS == 7)
        item = 11302;
    else
        return;
    double v = 0;
    if (infoReal(state, item, v)) *bound = v;
}

// Gathers the final status, objective, bound and infeasibility, then posts them as the last
// report. Call it while the solved model's handle is still valid, since nearly every figure is
// read from it.
extern "C" void GETSOLVESTATUS(KSMTYPE* state) {
    if (READSOLVESTATUS(state) != 0)
        state->PROGRESSWORDS[1] = state->SOLSTATUS = statusCode(SolveStatus::Unknown);
    const double minf = minusInfinity(state);
    const std::int32_t cls = state->SOLVECLASS;
    const std::int32_t objItem = (cls == 3 || cls == 7) ? 11301 : cls == 1 ? 11600 : 11201;
    double v = 0;
    state->LASTOBJECTIVE = minf;
    // The solve class names the item; a library that solved the model by another route
    // keeps the objective under that route's item.
    for (std::int32_t item : {objItem, 11301, 11600, 11201}) {
        if (infoReal(state, item, v)) {
            state->LASTOBJECTIVE = v;
            break;
        }
    }
    GETBESTBOUND(state, &state->LASTBOUND);
    if (!hasIntegers(state)) {
        state->LASTINFEAS = infoReal(state, 11203, v) ? v : minf;
    } else {
        double a = 0, b = 0;
        // Both parts must be readable; if either fails, the sum would be misleading and minus
        // infinity is stored.
        state->LASTINFEAS =
            infoReal(state, 11353, a) && infoReal(state, 11354, b) ? a + b : minf;
    }
    double* values = state->PROGRESSVALUES;
    std::int32_t* words = state->PROGRESSWORDS;
    values[1] = state->LASTINFEAS;
    values[2] = state->LASTOBJECTIVE;
    values[3] = state->LASTBOUND;
    state->LASTITERS = words[4];
    if (branching(cls)) values[4] = state->LASTOBJECTIVE;
    if (cls == 2) {
        std::int32_t item = 11238, best = 0;
        // Turns the library's 0-based index into a 1-based one, leaving 0 to mean that none is
        // known.
        state->BESTMSSTEP =
            ZSGETINFO(&state->ZSMODELHANDLE, &item, &best) == 0 ? best + 1 : 0;
    }
    // Word 2 is raised only around this post, which sets the final report apart from those sent by
    // SOLVECALLBACK, and is lowered for the next solve.
    words[2] = 1;
    words[13] = 0;
    POSTSOLVESTATUS(state);
    words[2] = 0;
    const std::int32_t last = 1;
    STATUSREPORT(state, &last);
}

// Returns -1 for yes and 0 for no, so test against zero rather than 1. After READSOLVESTATUS,
// library codes 2 and 7 are already folded into 1 or 5 and therefore pass.
extern "C" std::int32_t SOLUTIONSTATUSOK(KSMTYPE* state) {
    switch (state->SOLSTATUS) {
    case 1:
    case 4:
    case 5:
    case 8:
    case 10:
        return -1;
    default:
        return 0;
    }
}
