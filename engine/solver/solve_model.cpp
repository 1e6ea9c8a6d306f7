/*
 * Solves the model already loaded in the library and brings its answer back into the engine's pool
 * blocks. solveLoaded runs the whole sequence: reset the progress, choose a solve class, set
 * parameters, starting point, callbacks and limits, run one solve routine, sort out interrupts and
 * error codes, then call readSolution. CALLSOLVER picks the library routine from the model class,
 * and raceLinearMethods calls it on several copies and keeps the first to succeed. ZSMODELHANDLE,
 * SOLSTATUS and PROGRESSWORDS in KSMTYPE are shared by these steps, so their order matters.
 */
#include "engine/solver/solve_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <cstring>
#include <string>
#include <vector>

#include <omp.h>

#include "engine/compiler/interrupt_polling.h"
#include "engine/core/host.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/solver_param_settings.h"
#include "engine/core/timers.h"
#include "engine/eval/row_solving.h"
#include "engine/generate/range_fetch.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solve_info.h"
#include "engine/solver/solver_environment.h"
#include "engine/solver/solver_parameters.h"
#include "engine/solver/stochastic_report.h"
#include "engine/solver/starting_points.h"

namespace {

constexpr std::int32_t ERR_LIBRARY = 191;
constexpr std::int32_t ERR_NO_MEMORY = 0;
constexpr std::int32_t ERR_PRIMAL2 = 276;
constexpr std::int32_t ERR_POSDMIXED = 398;
constexpr std::int32_t ERR_POSDINTEGER = 430;
constexpr std::int32_t ERR_UNLOADED = 378;
constexpr std::int32_t ERR_NO_NEXT_BEST = 391;

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void libraryError(std::int32_t* pool, KSMTYPE* state, std::int32_t code,
                  std::string_view routine) {
    recordLibraryFailure(state, code, routine);
    message(pool, state, ERR_LIBRARY);
}

void putLine(KSMTYPE* state, std::string_view text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

// Members of variable sets and all-different groups make a model an integer one too.
bool integerModel(const KSMTYPE* state) {
    return state->INTVARCOUNT > 0 || state->SOSMEMBERCOUNT > 0 || state->ALLDIFFCOUNT > 0;
}

bool nonlinearModel(const KSMTYPE* state) {
    return state->GENNLCONS > 0 || state->NLPMODEL > 0 || state->MODELCLASS >= 4;
}

// Reports a positive interrupt state; true when there was one.
bool reportInterrupt(std::int32_t* pool, KSMTYPE* state, std::int32_t interrupt) {
    if (interrupt <= 0) return false;
    message(pool, state, interruptMessage(interrupt));
    return true;
}

// The library method of a per-core option value (Primal2 has none of its own).
std::int32_t methodOf(std::int32_t core) {
    return core >= 1 && core <= 3 ? core : 0;
}

std::int32_t iterationItem(std::int32_t method) { return method == 3 ? 11209 : 11210; }

// Grows block h to at least n elements of type; false when memory is short.
bool ensureBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t* h,
                 std::int32_t n) {
    // BLKSIZE is in units of four bytes: a size of 10 is 40 bytes, enough for five 8-byte
    // elements. A handle out of range or a block without size counts as holding none, so it is
    // allocated.
    const std::int64_t have = (*h >= 1 && *h <= KSM_MAXHANDLES && state->BLKSIZE[*h] > 0)
                                  ? state->BLKSIZE[*h] * 4 / ELSIZE(type)
                                  : 0;
    if (have >= n) return true;
    std::int32_t count = std::max(n, 1), status = 0;
    SETBLK(&type, &count, pool, state, h, &status);
    return status == 0;
}

// Copies the library's solution into the engine's variable and row vectors.
void readSolution(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t nvars = 0, ncons = 0;
    std::array<std::int32_t, 8> rest{};
    // On failure the flags SOLUTIONOK and DUALSOK stay at the zero solveLoaded gave them.
    if (ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &nvars, &ncons, &rest[0], &rest[1], &rest[2],
                        &rest[3], &rest[4], &rest[5], &rest[6], &rest[7]) != 0)
        return;
    // The reports walk rows 1..LASTROW: make it cover every row of the generated model.
    {
        const std::int32_t* order = blockPtr<std::int32_t>(pool, state, state->ROWORDER);
        for (std::int32_t u = 1; u <= state->LASTGENROW; ++u)
            state->LASTROW = std::max(state->LASTROW, order[u - 1]);
    }
    const std::int32_t lastRow = std::max(state->LASTROW, 0);
    // The arrays are reached by row number, so they are sized by LASTROW and not by the library's
    // row count, which leaves out rows that never got there.
    if (!ensureBlock(pool, state, BT_DOUBLE, &state->ROWSLACKS, lastRow + 1) ||
        !ensureBlock(pool, state, BT_INT, &state->ROWSENSES, lastRow + 1) ||
        !ensureBlock(pool, state, BT_DOUBLE, &state->ROWDUALS, lastRow + 1)) {
        message(pool, state, ERR_NO_MEMORY);
        return;
    }
    // The spare element keeps data() valid for a model without variables or rows.
    std::vector<double> primal(static_cast<std::size_t>(nvars) + 1, 0.0),
        reduced(primal.size(), 0.0), slacks(static_cast<std::size_t>(ncons) + 1, 0.0),
        duals(slacks.size(), 0.0);
    const std::int64_t* model = &state->ZSMODELHANDLE;
    const bool wantDuals = state->OPTIONCOPIES.DUALCO > 0;
    bool primalOk = false, dualOk = false;
    if (integerModel(state)) {
        primalOk = ZSGETMIPSOLUTION(model, primal.data()) == 0;
        ZSGETMIPSLACKS(model, slacks.data());
        if (wantDuals) {
            dualOk = ZSGETDUALMIPSOLUTION(model, duals.data()) == 0;
            ZSGETDUALMIPSOLUTION2(model, reduced.data());
        }
    } else {
        primalOk = ZSGETPRIMALSOLUTION(model, primal.data()) == 0;
        ZSGETSLACKS(model, slacks.data());
        if (wantDuals) {
            dualOk = ZSGETDUALSOLUTION(model, duals.data()) == 0;
            ZSGETREDUCEDCOSTS(model, reduced.data());
        }
    }
    // The two are zeroed together, so reduced costs are not kept from a solve whose dual prices
    // are not available.
    if (!dualOk) {
        std::fill(duals.begin(), duals.end(), 0.0);
        std::fill(reduced.begin(), reduced.end(), 0.0);
    }

    // The library gives rates of change of the objective; the reports show a dual price as
    // the objective's improvement per unit of right-hand side and a reduced cost as its
    // worsening per unit of the variable.
    double dualSign = 1.0, costSign = 1.0;
    // For a minimised objective a library dual of 2 becomes -2 and reduced costs keep their sign;
    // for a maximised one duals stay and a reduced cost of -3 becomes 3. Without a valid objective
    // row both signs stay 1.
    if (state->OBJROW > 0 && state->OBJROW <= lastRow) {
        const bool minimise =
            blockPtr<std::int32_t>(pool, state, state->ROWTYPECODES)[state->OBJROW - 1] < 0;
        (minimise ? dualSign : costSign) = -1.0;
    }
    for (double& d : duals) d *= dualSign;
    for (double& d : reduced) d *= costSign;

    const std::int32_t columns = std::min(state->COLCOUNT, nvars);
    // Library column j is entry GENBASE + j of the map, counted from 1: with GENBASE 3, column 1
    // is the fourth entry.
    const std::int32_t* colVar = blockPtr<std::int32_t>(pool, state, state->COLVARMAP) + state->GENBASE;
    double* values = blockPtr<double>(pool, state, state->VARVALUES);
    double* costs = state->VARREDCOST > 0 ? blockPtr<double>(pool, state, state->VARREDCOST) : nullptr;
    for (std::int32_t j = 1; j <= columns; ++j) {
        const std::int32_t v = colVar[j - 1];
        if (v < 1 || v > state->VARCOUNT) continue;
        // A failed primal read leaves the old values in place, while reduced costs are written in
        // either case, as zeros when there are no duals.
        if (primalOk) values[v - 1] = primal[static_cast<std::size_t>(j - 1)];
        if (costs != nullptr) costs[v - 1] = reduced[static_cast<std::size_t>(j - 1)];
    }

    const std::int32_t* order = blockPtr<std::int32_t>(pool, state, state->ROWORDER);
    const std::int32_t* types = blockPtr<std::int32_t>(pool, state, state->ROWTYPECODES);
    double* rowValues = blockPtr<double>(pool, state, state->ROWSLACKS);
    std::int32_t* senses = blockPtr<std::int32_t>(pool, state, state->ROWSENSES);
    double* rowDuals = blockPtr<double>(pool, state, state->ROWDUALS);
    // Rows the structural analysis solved never reach the library: their slack is the
    // residual at the fixed point (zero up to rounding) and their dual price is zero.
    for (std::int32_t u = 1; u <= state->GENBASE && u <= state->LASTGENROW; ++u) {
        std::int32_t r = order[u - 1];
        if (r < 1 || r > lastRow) continue;
        double residual = 0.0, extra = 0.0;
        std::int32_t rc = 0;
        ROWVALUE(pool, state, &r, &residual, &rc, &extra);
        senses[r - 1] = 0;
        // ROWVALUE's residual is negated to give a slack; a failed or non-finite evaluation counts
        // as zero.
        rowValues[r - 1] = rc == 0 && std::isfinite(residual) ? -residual : 0.0;
        rowDuals[r - 1] = 0.0;
        // The evaluation may move pool blocks.
        order = blockPtr<std::int32_t>(pool, state, state->ROWORDER);
        rowValues = blockPtr<double>(pool, state, state->ROWSLACKS);
        senses = blockPtr<std::int32_t>(pool, state, state->ROWSENSES);
        rowDuals = blockPtr<double>(pool, state, state->ROWDUALS);
    }
    types = blockPtr<std::int32_t>(pool, state, state->ROWTYPECODES);
    // i moves on only for rows that are library constraints. With SCDUMMYROW 0 and the rows A,
    // objective, B, A takes library row 0, the objective takes none and B takes row 1; counting
    // the objective would shift the rows after it.
    std::int32_t i = state->SCDUMMYROW;  // library row of the next model row
    for (std::int32_t u = state->GENBASE + 1; u <= state->LASTGENROW; ++u) {
        const std::int32_t r = order[u - 1];
        if (r < 1 || r > lastRow) continue;
        const std::int32_t t = types[r - 1];
        senses[r - 1] = t == 1 ? 1 : t == -1 ? -1 : 0;
        if (r == state->OBJROW) {
            senses[r - 1] = 1;  // shown as it stands
            rowValues[r - 1] = state->LASTOBJECTIVE;
            rowDuals[r - 1] = 1.0;
            continue;
        }
        if (i < ncons) {
            // The library's slack is positive on the feasible side; the reports keep a
            // greater-than row's value with the opposite sign.
            const double slack = slacks[static_cast<std::size_t>(i)];
            // A greater-than row with slack 4 is stored as -4.
            rowValues[r - 1] = t == -1 ? -slack : slack;
            rowDuals[r - 1] = duals[static_cast<std::size_t>(i)];
        }
        ++i;
    }
    state->SOLUTIONOK = primalOk ? 1 : 0;
    state->DUALSOK = dualOk ? 1 : 0;
    state->REPORTOK |= 1;
}

// The dump files a traced solve leaves in the current folder.
void writeDumps(std::int32_t* pool, KSMTYPE* state) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    if (state->TRACELEVEL >= 1) {
        const std::int32_t format = 1;
        if (std::int32_t rc = ZSWRITEMPSFILE(model, "KESMO.MPS", &format))
            libraryError(pool, state, rc, "ZSwriteMPSFile");
        if (std::int32_t rc = ZSWRITEZUMRAFILE(model, "KESMO.ZTX"))
            libraryError(pool, state, rc, "ZSwriteZUMRAFile");
        if (std::int32_t rc = ZSWRITEMODELPARAMETER(model, "KESMO.PAR"))
            libraryError(pool, state, rc, "ZSwriteModelParameter");
        ZSWRITEMPIFILE(model, "KESMO.MPI");
    }
    // Bit 0 of SOLVERPARSET asks for a parameter file of its own, whatever the trace level; the
    // name may be blank-padded, and one of only blanks writes nothing.
    if ((state->SOLVERPARSET & 1) != 0 && state->SOLVERPARFILE[0] != '\0') {
        std::string name(state->SOLVERPARFILE, strnlen(state->SOLVERPARFILE, KSM_TEXTLEN));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!name.empty()) {
            if (std::int32_t rc = ZSWRITEMODELPARAMETER(model, name.c_str()))
                libraryError(pool, state, rc, "ZSwriteModelParameter");
        }
    }
}

// The linear method SOLVEL asks for.
std::int32_t singleMethod(const KSMTYPE* state) {
    const std::int32_t m = state->OPTIONCOPIES.SOLVEL;
    return m >= 0 && m <= 3 ? m : 0;
}

std::string_view methodName(std::int32_t method) {
    switch (method) {
    case 1: return "PRIMAL SIMPLEX #1";
    case 2: return "DUAL SIMPLEX";
    case 3: return "BARRIER";
    default: return "PRIMAL SIMPLEX #2";
    }
}

// The library stops at the iteration limit without a code of its own: a solve that ended
// without a final status after using up its iterations was stopped by the limit.
constexpr std::int32_t kIterationLimit = 2016;

bool iterationLimitReached(KSMTYPE* state) {
    const std::int32_t limit = state->OPTIONCOPIES.ITRLIM;
    if (limit <= 0) return false;
    // These statuses are final answers, so a solve that ends with one just as the count reaches
    // the limit is not reported as stopped. Feasible, near-optimal, cutoff and unknown results go
    // on to the count.
    switch (state->SOLSTATUS) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 9: return false;
    default: break;
    }
    std::int32_t iterations = state->PROGRESSWORDS[4];
    // The largest count decides: with a limit of 100 and counts of 40, 100 and 0 the result is
    // true. An item the library cannot give is passed over.
    for (std::int32_t item : {11206, 11305, 11211}) {
        std::int32_t v = 0;
        if (ZSGETINFO(&state->ZSMODELHANDLE, &item, &v) == 0) iterations = std::max(iterations, v);
    }
    return iterations >= limit;
}

}  // namespace

extern "C" void FILLVALUES(std::int32_t* n, double* values, double* value) {
    // A negative count fills nothing.
    std::fill(values, values + std::max(*n, 0), *value);
}

// Race workers call this inside the parallel region, so the store is atomic; the flag stays up
// until it is reset, as raceLinearMethods does before its loop.
extern "C" void SETSOLVESTOP(KSMTYPE* state) {
#pragma omp atomic write
    state->SOLVESTOP = 1;
}

// Returns -1 when integer and binary variables together cover every column, otherwise 0. With 5
// variables, 3 integer and 2 binary give -1, while 2 and 2 give 0. A failed query also returns 0,
// so callers have to look at *err to tell the two apart.
extern "C" std::int32_t ALLINTEGER(KSMTYPE* state, std::int32_t* err) {
    std::int32_t nvars = 0, ncons = 0;
    std::array<std::int32_t, 8> rest{};
    *err = ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &nvars, &ncons, &rest[0], &rest[1], &rest[2],
                           &rest[3], &rest[4], &rest[5], &rest[6], &rest[7]);
    if (*err != 0) {
        recordLibraryFailure(state, *err, "ZSgetDimensions");
        return 0;
    }
    std::int32_t ints = 0, bins = 0, item = 11013;
    if ((*err = ZSGETINFO(&state->ZSMODELHANDLE, &item, &ints)) == 0) {
        item = 11014;
        *err = ZSGETINFO(&state->ZSMODELHANDLE, &item, &bins);
    }
    if (*err != 0) {
        recordLibraryFailure(state, *err, "ZSgetInfo");
        return 0;
    }
    return ints + bins >= nvars ? -1 : 0;
}

// Translates the library's model type into MODELCLASS and progress word 15. It does nothing while
// TRACKCLASS is 0, and a type not listed leaves the class as it was. Types 20 and 22 share their
// class with 11 and 16 but also mark CONVEXQP.
extern "C" std::int32_t MAPSOLVERSTATUS(KSMTYPE* state) {
    if (state->TRACKCLASS == 0) return 0;
    std::int32_t item = 12956, type = 0;
    const std::int32_t rc = ZSGETINFO(&state->ZSMODELHANDLE, &item, &type);
    if (rc != 0) return recordLibraryFailure(state, rc, "ZSgetInfo");
    std::int32_t code = 0;
    bool integerForm = false;
    switch (type) {
    case 11:
    case 20:
        code = 4;
        if (type == 20) state->CONVEXQP = -1;
        break;
    case 12: code = 10; break;
    case 14:
    case 21: code = 7; break;
    case 16:
    case 22:
        integerForm = true;
        code = 5;
        if (type == 22) state->CONVEXQP = -1;
        break;
    case 17: integerForm = true, code = 11; break;
    case 19:
    case 23: integerForm = true, code = 8; break;
    default: return 0;
    }
    // Integer forms come in pairs, code for all-integer and code + 1 for mixed: type 16 gives 5
    // when ALLINTEGER answers -1 and 6 otherwise.
    if (integerForm) {
        std::int32_t err = 0;
        if (ALLINTEGER(state, &err) == 0) {
            // Mixed form; a failed check leaves the progress word as it was.
            state->MODELCLASS = code + 1;
            if (err == 0) state->PROGRESSWORDS[15] = code + 1;
            return 0;
        }
    }
    state->MODELCLASS = code;
    state->PROGRESSWORDS[15] = code;
    return 0;
}

extern "C" std::int32_t GETSOLVESTATUSX(KSMTYPE* state, std::int64_t* model,
                                        std::int32_t* status) {
    // Integer models keep their status under a different item from continuous ones, and
    // integerModel also counts variable sets and all-different groups as integer.
    std::int32_t item = !integerModel(state) ? 11205 : 11300;
    const std::int32_t rc = ZSGETINFO(model, &item, status);
    if (rc != 0) *status = statusCode(SolveStatus::Unknown);
    return rc;
}

extern "C" std::int32_t CALLSOLVER(KSMTYPE* state, std::int64_t* model, std::int32_t* method,
                                   std::int32_t* status) {
    if (state->TRACELEVEL > 0) ZSWRITEMODELPARAMETER(model, "KESMO.PAR");
    *status = statusCode(SolveStatus::Unknown);
    state->CONVEXQP = 0;
    std::int32_t rc = 0;
    const std::int32_t cls = state->MODELCLASS;
    // These classes are tested first, so an integer model in one of them goes to ZSOPTIMIZEQP and
    // not to ZSSOLVEMIP.
    if ((cls >= 4 && cls <= 6) || (cls >= 10 && cls <= 12)) {
        rc = ZSOPTIMIZEQP(model, status);
        // Only the session's own model updates the class; a copy used in a race must not change
        // it.
        if (rc == 0 && model == &state->ZSMODELHANDLE) MAPSOLVERSTATUS(state);
    } else if (integerModel(state)) {
        rc = ZSSOLVEMIP(model, status);
    } else {
        // The parameters are set again only on the master thread outside a parallel region,
        // because SETSOLVERPARAMS takes the shared state and not a copy's handle.
        if (state->OPTIONCOPIES.MTMODE == 2 && cls == 1 && omp_get_thread_num() == 0 &&
            omp_in_parallel() == 0)
            SETSOLVERPARAMS(state);
        rc = ZSOPTIMIZE(model, method, status);
    }
    // Workers of a race leave the interrupt state to the caller's thread.
    if (omp_in_parallel() == 0) CHKINTERRUPT(state, &rc);
    return rc;
}

// Each core with a method of its own works on a copy of the model, and the first to return code 0
// wins. Its copy takes the place of ZSMODELHANDLE, so from then on queries for the solution go to
// the winner; when none succeeds the old handle stays and a nonzero code is returned.
std::int32_t raceLinearMethods(KSMTYPE* state, const std::int32_t* cores, std::int32_t count,
                               std::int32_t* status) {
    std::vector<std::int64_t> copies(static_cast<std::size_t>(count), 0);
    // Codes start at -1 so that a core which is skipped is neither a winner nor counted among the
    // positive error codes below.
    std::vector<std::int32_t> methods(copies.size(), 0), codes(copies.size(), -1),
        statuses(copies.size(), statusCode(SolveStatus::Unknown));
    const bool primal2 =
        std::any_of(cores, cores + count, [](std::int32_t c) { return c == 4; });
    for (std::int32_t k = 0; k < count; ++k) methods[static_cast<std::size_t>(k)] = methodOf(cores[k]);
    std::int32_t winner = -1;
    state->SOLVESTOP = 0;
    // NTHRDS is held between 1 and count: with three cores, 8 gives 3 threads, 2 gives 2 and 0
    // gives 3.
    const int threads = std::clamp(state->OPTIONCOPIES.NTHRDS > 0 ? state->OPTIONCOPIES.NTHRDS
                                                                   : count,
                                   1, count);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::int32_t k = 0; k < count; ++k) {
        const auto ks = static_cast<std::size_t>(k);
        // Primal2 has method 0 and gets no copy; its part is played by the barrier copy, for which
        // parameter 1261 is set below.
        if (methods[ks] == 0) continue;
        std::int32_t err = 0;
        copies[ks] = ZSCOPYMODEL(&state->ZSMODELHANDLE, &err);
        if (err != 0 || copies[ks] == 0) {
            // 2001 fills in when the library gives no handle but reports no error, so that the
            // failure still shows as a positive code.
            codes[ks] = err != 0 ? err : 2001;
            continue;
        }
        // Every copy can be told to stop once another has won.
        ZSSETCALLBACK(&copies[ks], SOLVECALLBACK, state);
        if (methods[ks] == 3 && primal2) {
            const std::int32_t code = 1261, one = 1;
            ZSSETMODELINTPARAMETER(&copies[ks], &code, &one);
        }
        codes[ks] = CALLSOLVER(state, &copies[ks], &methods[ks], &statuses[ks]);
#pragma omp critical(kesmo_race_winner)
        {
            // The critical section makes the test and the store one step, so two cores finishing
            // together cannot both win. Code 2023 raises the stop flag without making this core
            // the winner.
            if (winner < 0 && codes[ks] == 0) {
                winner = k;
                SETSOLVESTOP(state);
            } else if (codes[ks] == 2023) {
                SETSOLVESTOP(state);
            }
        }
    }
    std::int32_t rc = 0;
    if (winner >= 0) {
        const auto w = static_cast<std::size_t>(winner);
        std::int32_t shown = methods[w];
        // The barrier copy is reported as PRIMAL SIMPLEX #2 when Primal2 was listed and item 11224
        // is nonzero.
        if (shown == 3 && primal2) {
            std::int32_t item = 11224, unfinished = 0;
            if (ZSGETINFO(&copies[w], &item, &unfinished) == 0 && unfinished != 0) shown = 4;
        }
        if (state->OPTIONCOPIES.OUTLEVEL < 2) {
            const std::string_view name = methodName(shown);
            std::memset(state->FIRSTMETHOD, ' ', 32);
            std::memcpy(state->FIRSTMETHOD, name.data(), std::min<std::size_t>(name.size(), 32));
            state->FIRSTMETHOD[32] = '\0';
        }
        // The count is read before the swap, since copies[w] holds the old model afterwards.
        std::int32_t item = iterationItem(methods[w]), iters = 0;
        if (ZSGETINFO(&copies[w], &item, &iters) == 0) state->PROGRESSWORDS[4] = iters;
        // Swapping, not assigning, leaves the old handle in copies, where the loop at the end
        // deletes it with the losing copies.
        std::swap(state->ZSMODELHANDLE, copies[w]);
        *status = statuses[w];
        rc = codes[w];
    } else {
        // No core succeeded: the model from before the race stays current.
        rc = 0;
        // The last positive code is the one returned; 2001 covers the case of no positive code at
        // all.
        for (std::int32_t c : codes)
            if (c > 0) rc = c;
        if (rc == 0) rc = 2001;
        *status = statusCode(SolveStatus::Unknown);
    }
    for (std::int64_t& h : copies)
        if (h != 0) ZSDELETEMODEL(&h);
    return rc;
}

// The model must be in ZSMODELHANDLE already. Error returns leave SOLUTIONOK and DUALSOK at 0, and
// those after the "Solving" notice was posted call KSBREMV first; a new exit has to do the same.
void solveLoaded(std::int32_t* pool, KSMTYPE* state, QuietResolve resolve) {
    RESETSOLVEINFO(state);
    std::memset(state->FIRSTMETHOD, ' ', 32);
    state->FIRSTMETHOD[32] = '\0';
    state->SUBSOLVER = 0;
    state->SOLUTIONOK = state->DUALSOK = 0;
    RLSRANGES(state);
    // The debugger and branch and price set their own class; every other solve takes it
    // from the model at hand.
    if (state->SOLVECLASS != 5 && state->SOLVECLASS != 7)
        state->SOLVECLASS = state->OPTIONCOPIES.GLOBAL == 1 && nonlinearModel(state) ? 1
                            : integerModel(state)                                 ? 3
                                                                                  : 4;
    state->TRACKCLASS = 1;

    if (reportInterrupt(pool, state, POLLINTERRUPT(state))) return;
    SAVEMODELTEXT(pool, state, &state->SOLVETEXT, &state->SOLVETEXTLEN);
    std::int32_t none = 0;
    KSBPOST(state, &none, " Solving ...");

    SETSOLVERPARAMS(state);
    READAPIPARFILE(pool, state);
    std::int32_t startStatus = 0;
    PASSSTART(pool, state, &startStatus);
    if (startStatus == 1) {
        KSBREMV();
        return;
    }
    writeDumps(pool, state);

    const std::int64_t* model = &state->ZSMODELHANDLE;
    for (auto [install, routine, callback] :
         {std::tuple{&ZSSETCALLBACK, "ZSsetCallback", &SOLVECALLBACK},
          {&ZSSETMIPCALLBACK, "ZSsetMIPCallback", &MIPNEWSOLUTION},
          {&ZSSETGOPCALLBACK, "ZSsetGOPCallback", &SOLVECALLBACK}}) {
        if (std::int32_t rc = install(model, callback, state)) {
            libraryError(pool, state, rc, routine);
            KSBREMV();
            return;
        }
    }
    std::int32_t limits = 0;
    SETSOLVERLIMITS(state, &limits);

    std::int32_t rc = 0, status = statusCode(SolveStatus::Unknown);
    std::string_view routine = "ZSoptimize";
    // The first condition that holds picks the routine: GENSTATE, then an integer model, then a
    // nonlinear one; only a plain linear model can reach the race. The name in routine is kept for
    // the error message.
    if (state->GENSTATE >= 0) {
        rc = ZSSOLVESP(model, &status);
        routine = "ZSsolveSP";
    } else if (integerModel(state)) {
        if (state->KBESTSTORED >= 1) {
            rc = ZSGETNEXTBESTMIPSOL(model, &status);
            routine = "ZSgetNextBestMIPSol";
        } else if (state->SOLVECLASS == 1) {
            rc = ZSSOLVEGOP(model, &status);
            routine = "ZSsolveGOP";
        } else {
            std::int32_t method = 0;
            rc = CALLSOLVER(state, &state->ZSMODELHANDLE, &method, &status);
            routine = "ZSsolveMIP";
        }
        MAPSOLVERSTATUS(state);
        double objective = 0, bound = 0, best = 0;
        if (rc == 0) ZSGETCURRENTMIPSOLUTIONINFO(model, &objective, &bound, &best);
    } else if (nonlinearModel(state)) {
        if (state->SOLVECLASS == 1) {
            rc = ZSSOLVEGOP(model, &status);
            routine = "ZSsolveGOP";
        } else {
            std::int32_t method = singleMethod(state);
            rc = CALLSOLVER(state, &state->ZSMODELHANDLE, &method, &status);
        }
        MAPSOLVERSTATUS(state);
    } else if (state->OPTIONCOPIES.LCORES >= 2) {
        const OptionCopies& o = state->OPTIONCOPIES;
        const std::array<std::int32_t, 4> all = {o.LCORE1, o.LCORE2, o.LCORE3, o.LCORE4};
        // Only the first LCORES entries are looked at: with 2, a barrier in LCORE3 does not count
        // for the Primal2 check.
        const std::int32_t count = std::min(o.LCORES, 4);
        const bool wantsPrimal2 =
            std::any_of(all.begin(), all.begin() + count, [](std::int32_t c) { return c == 4; });
        const bool hasBarrier =
            std::any_of(all.begin(), all.begin() + count, [](std::int32_t c) { return c == 3; });
        if (wantsPrimal2 && !hasBarrier) {
            message(pool, state, ERR_PRIMAL2);
            state->SOLSTATUS = state->PROGRESSWORDS[1] = statusCode(SolveStatus::Unknown);
            KSBREMV();
            return;
        }
        rc = raceLinearMethods(state, all.data(), count, &status);
        // CHKINTERRUPT was left out inside the race, so the returned code is passed to it once
        // here.
        CHKINTERRUPT(state, &rc);
        // The winning copy is the current model now: it reports to the session.
        ZSSETCALLBACK(model, SOLVECALLBACK, state);
    } else {
        std::int32_t method = singleMethod(state);
        rc = CALLSOLVER(state, &state->ZSMODELHANDLE, &method, &status);
    }

    GETSOLVESTATUS(state);
    // The limit is passed on as code 2016 before the poll, so that the poll can see it; the status
    // has to be fetched first because iterationLimitReached reads SOLSTATUS.
    if (iterationLimitReached(state)) CHKINTERRUPT(state, &kIterationLimit);
    const std::int32_t interrupt = POLLINTERRUPT(state);
    KSBREMV();
    if (interrupt > 0) {
        // The best solution found so far is kept and read back below.
        reportInterrupt(pool, state, interrupt);
    } else if (rc == 2018 || rc == 2038) {
        state->SOLSTATUS = state->PROGRESSWORDS[1] = statusCode(SolveStatus::Unknown);
        message(pool, state, rc == 2018 ? 198 : 274);
        return;
    } else if (rc == 2022 && state->POSDCOUNT > 0) {
        // The cone path takes no integers and no other nonlinear rows.
        state->SOLSTATUS = state->PROGRESSWORDS[1] = statusCode(SolveStatus::Unknown);
        message(pool, state, integerModel(state) ? ERR_POSDINTEGER : ERR_POSDMIXED);
        return;
    } else if (rc != 0 && rc != 2016 && rc != 2017 && rc != 2023) {
        // Codes 2016, 2017 and 2023 do not get here: they go on to the steps below like a success.
        if (rc == ZSERR_NOTAVAILABLE && routine == "ZSgetNextBestMIPSol")
            message(pool, state, ERR_NO_NEXT_BEST);
        else
            libraryError(pool, state, rc, routine);
        // The failed solve found nothing: what an earlier one found is not its answer, and
        // a loop over solves must not take that solution again.
        state->SOLSTATUS = state->PROGRESSWORDS[1] = statusCode(SolveStatus::Unknown);
        return;
    }

    // An "infeasible or unbounded" answer is settled by one quiet re-solve without
    // presolve; the guard keeps that re-solve from asking again.
    if (state->SOLSTATUS == statusCode(SolveStatus::InfOrUnb) && state->RESOLVEGUARD == 0 &&
        interrupt <= 0) {
        // With the guard up, a nested solve that again answers InfOrUnb falls through instead of
        // re-solving without end. This outer call returns without reading the solution itself.
        state->RESOLVEGUARD = 1;
        resolve(pool, state);
        state->RESOLVEGUARD = 0;
        TIMERRESET(state);
        return;
    }
    if (state->SOLSTATUS == statusCode(SolveStatus::Unloaded)) {
        message(pool, state, ERR_UNLOADED);
        return;
    }
    // Cleared only now, after the poll above has used the requests, so that a stop does not carry
    // over into the next solve.
    RESETINTERRUPT(state);
    GETSOLVESTATUS(state);

    // A blank first character means no race winner was recorded, as the field is filled with
    // blanks at the start of the solve.
    if (state->FIRSTMETHOD[0] != ' ' && state->FIRSTMETHOD[0] != '\0') {
        std::string name(state->FIRSTMETHOD, 32);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        putLine(state, " First returning solver: " + name);
        PRINTB();
    }
    readSolution(pool, state);
    if (state->GENSTATE >= 0) {
        std::int32_t st = 0;
        SPSTORERESULTS(pool, state, &st);
    }
}
