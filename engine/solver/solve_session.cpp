/*
 * Carries out one numbered action on a model: generating, solving, reporting or exporting it.
 * SOLVER is the entry and may be entered again while it runs, because SOLVEIT hands the solve code
 * a callback that calls SOLVER with action -1; SOLVEDEPTH tells the outermost call from nested
 * ones. Only the outermost call opens and closes the run, which saves the options and API
 * overrides and later puts them back. In between, the model is generated by GENMODEL or by the
 * action's own MODELGEN step, optionally checked against its bounds, and then passed to the
 * action. Results travel through the shared state, chiefly SOLSTATUS, KBESTSTORED and the block
 * handles, so the order of these steps matters.
 */
#include "engine/solver/solve_session.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "engine/compiler/generation_driver.h"
#include "engine/compiler/model_generator.h"
#include "engine/compiler/model_outline.h"
#include "engine/core/file_units.h"
#include "engine/datalinks/database_link.h"
#include "engine/datalinks/solver_log.h"
#include "engine/solver/user_function.h"
#include "engine/datalinks/spreadsheet_link.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/small_reports.h"
#include "engine/core/timers.h"
#include "engine/generate/scalar_store.h"
#include "engine/messages/errmsh.h"
#include "engine/reports/output_operations.h"
#include "engine/reports/formulation_report.h"
#include "engine/reports/solution_report.h"
#include "engine/solver/derived_models.h"
#include "engine/solver/matrix_picture.h"
#include "engine/solver/model_export.h"
#include "engine/solver/multiple_solutions.h"
#include "engine/solver/parameter_commands.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/solve_info.h"
#include "engine/solver/solve_model.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"
#include "engine/solver/vector_model.h"

namespace {

// Message numbers passed to ERRMSH. Zero is a message of its own here, not a sign of success.
constexpr std::int32_t ERR_NO_MEMORY = 0;
constexpr std::int32_t ERR_INTERNAL = 9999;
constexpr std::int32_t ERR_NOT_SUPPORTED = 152;
constexpr std::int32_t ERR_INTEGRALITY = 350;
constexpr std::int32_t ERR_BOUNDS = 349;
constexpr std::int32_t kHalfBig = 2147483640 / 2;

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void putLine(KSMTYPE* state, std::string_view text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

// Actions for which SOLVER itself calls GENMODEL before the switch. Action 26 is also in
// generatesBelow, since its case runs MODELGEN as well.
bool inGroupG(std::int32_t a) {
    return (a >= 0 && a <= 7) || a == 12 || a == 13 || a == 14 || a == 16 || a == 19 ||
           (a >= 22 && a <= 26);
}

// The actions whose own step generates the model (the calc section's solve among them).
bool generatesBelow(std::int32_t a) {
    return a == 8 || a == 9 || a == 10 || a == 11 || a == 18 || a == 21 || a == 26;
}

// For the group G actions listed here, SOLVER holds LNRISE at 1 during GENMODEL when TRACELEVEL is
// 0, then puts the user's value back.
bool withoutLinearization(std::int32_t a) {
    return a == 1 || a == 3 || a == 6 || a == 7 || (a >= 9 && a <= 12) ||
           (a >= 14 && a <= 20) || (a >= 22 && a <= 26);
}

bool status(const KSMTYPE* state, SolveStatus s) { return state->SOLSTATUS == statusCode(s); }

// Statuses after which no solution report is printed.
bool reportable(const KSMTYPE* state) {
    // These three statuses suppress only the full report; the summary and the output operations
    // still run in reportSolve and ENDRUN.
    return !status(state, SolveStatus::Unknown) && !status(state, SolveStatus::InfOrUnb) &&
           !status(state, SolveStatus::NumErr);
}

void fullReport(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t all = -1, headingLen = 0, selectionLen = 0, show = -1, stoc = 0;
    OUTSOL(pool, state, &all, "", &headingLen, "", &selectionLen, &show, &stoc);
}

// Summary and report after one solve, as actions 0, 8 and 27 give them.
void reportSolve(std::int32_t* pool, KSMTYPE* state, bool excludeLoaded) {
    // The summary and the output operations run at any OUTLEVEL; the full report needs OUTLEVEL 0
    // and a reportable status. Action 0 passes excludeLoaded as true, so a model that was merely
    // loaded or unloaded prints no report there.
    RESULTSUMMARY(pool, state);
    std::int32_t outputStatus = 0;
    OUTPUTOPS(pool, state, &outputStatus);
    bool print = reportable(state) && state->OPTIONCOPIES.OUTLEVEL == 0;
    if (excludeLoaded && (status(state, SolveStatus::Loaded) || status(state, SolveStatus::Unloaded)))
        print = false;
    if (print) {
        TIMERSTOP(state);
        fullReport(pool, state);
    }
}

// The number of the generated model's binary variables.
std::int32_t binaries(const KSMTYPE* state) { return state->BINVARCOUNT; }

// Releases the solver model that carries the K-best exclusions and forgets the
// generation snapshot, so that the next action generates afresh; the generated model's
// vectors stay for restoring and reporting stored solutions.
void dropSolverModel(KSMTYPE* state) {
    // The handle and the snapshot fields are zeroed along with the release, so later code does not
    // take a deleted model or text for a live one.
    if (state->ZSMODELHANDLE != 0) ZSDELETEMODEL(&state->ZSMODELHANDLE);
    state->ZSMODELHANDLE = 0;
    releaseSnapshot(state, &state->GENTEXT);
    state->GENTEXT = 0;
    state->GENTEXTLEN = 0;
}

// `refused`: the library gave its reason for finding no next solution; no cause follows it.
// The library's "no next-best search for this model" message.
constexpr std::int32_t kNoNextBest = 391;

// Says why the search ended, using the status of the last solve as the caller saved it, because
// SOLSTATUS may since describe the restored first solution. The local optimum note is independent
// of the cause and is printed even after a refusal.
void kbestTermination(KSMTYPE* state, std::int32_t stored, std::int32_t lastStatus,
                      std::int32_t localOptima, bool refused) {
    const OptionCopies& o = state->OPTIONCOPIES;
    if (o.OUTLEVEL <= 1 && !refused) {
        const bool objective = state->OBJROW != 0;
        const auto is = [&](SolveStatus s) { return lastStatus == statusCode(s); };
        std::string_view cause;
        // The limit is tested first because a full store leaves the good status of its last
        // solution behind. With KBESTS 5, three stored and a last status of Infeasible, this test
        // fails and the next one reports that no feasible solution was found.
        if (stored >= o.KBESTS)
            cause = " K-Best termination cause: Solution limit reached.";
        else if (is(SolveStatus::LocalInfeas) || is(SolveStatus::Infeasible))
            cause = " K-Best termination cause: No feasible solution found.";
        else if (objective && !is(SolveStatus::Optimal) && !is(SolveStatus::LocalOpt) &&
                 !is(SolveStatus::BasicOpt))
            cause = " K-Best termination cause: Optimal solution not found.";
        else if (objective || is(SolveStatus::Feasible))
            cause = " K-Best termination cause: Solution not found.";
        else
            cause = " K-Best termination cause: No feasible solution found.";
        putLine(state, cause);
        putLine(state, "");
        PRINTB();
    }
    if (localOptima > 0) {
        putLine(state, " * Local optimal solutions found. The solution *");
        putLine(state, " * set may not be the true K-Best set.         *");
        putLine(state, "");
        PRINTB();
    }
}

struct Dimensions {
    std::int32_t rows = 0, nonzeros = 0;
};

// Row and nonzero counts of the library's model, or zeros when the call fails. kbestLoop uses only
// the difference of two readings, so two failed readings count as no growth.
Dimensions dimensions(KSMTYPE* state) {
    std::int32_t nvars = 0;
    Dimensions d;
    std::int32_t rest[7] = {};
    if (ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &nvars, &d.rows, &d.nonzeros, &rest[0], &rest[1],
                        &rest[2], &rest[3], &rest[4], &rest[5], &rest[6]) != 0)
        return {};
    return d;
}

// The K-best loop of action 0; false when memory ran out.
bool kbestLoop(std::int32_t* pool, KSMTYPE* state) {
    // Solves once, then alternates storing the current solution and solving for the next until the
    // status no longer qualifies or KBESTS solutions are held. The limit works through
    // KBESTSTORED, which SAVEMULTISOL has to advance. DUALCO stays 0 when the loop returns.
    OptionCopies& o = state->OPTIONCOPIES;
    state->KBESTSTORED = 0;
    o.DUALCO = 0;
    SOLVEIT(pool, state);
    std::int32_t localOptima = 0;
    bool refused = false;
    while (KBESTCONTINUE(state) != 0 && state->KBESTSTORED < o.KBESTS) {
        // OROUTE is 1 only while the summary is written; the full report below runs with the
        // user's value again.
        const std::int32_t route = o.OROUTE;
        o.OROUTE = 1;
        RESULTSUMMARY(pool, state);
        PRINTB();
        o.OROUTE = route;
        // The callable build reports every solution it finds; the desktop only when tracing.
        if (state->TRACELEVEL > 0 || (ISAPIBUILD() != 0 && state->TRACELEVEL >= 0))
            fullReport(pool, state);
        std::int32_t st = 0;
        SAVEMULTISOL(pool, state, &st);
        if (st > 0) return false;
        if (status(state, SolveStatus::LocalOpt)) ++localOptima;
        // Read after the solution is stored and before the next solve, so that the difference to
        // the later reading covers that solve alone.
        const Dimensions before = dimensions(state);
        // When the solution just stored fills the limit, no further solve is made. The status then
        // stays good and the loop ends on the count.
        if (state->KBESTSTORED < o.KBESTS) {
            // The message of this solve alone tells whether the library refused.
            const std::int32_t prior = std::exchange(state->LASTERRNO, 0);
            // LASTERRNO was cleared just before, so a value found afterwards comes from this
            // solve. If the solve reported nothing, the earlier number is put back and is not
            // lost.
            SOLVEIT(pool, state);
            refused = state->LASTERRNO == kNoNextBest;
            if (state->LASTERRNO == 0) state->LASTERRNO = prior;
        }
        const Dimensions after = dimensions(state);
        // The exclusions of earlier solutions grow the library's model.
        std::int32_t code = -2, rows = state->NUMROWS + (after.rows - before.rows);
        // Only the growth is added to the generated model's own count, as the library's total may
        // differ from it. With NUMROWS 10 and library rows going from 12 to 13, the display gets
        // 11. Code -2 carries rows and -3 nonzeros.
        STATUPD(&state->ENVSLOT, &code, &rows);
        code = -3;
        std::int32_t nonzeros = state->GENNONZEROS + (after.nonzeros - before.nonzeros);
        state->PROGRESSWORDS[7] = nonzeros;
        STATUPD(&state->ENVSLOT, &code, &nonzeros);
    }
    // Both values are taken before the restore below, which can change the current status; the
    // termination message needs what the search itself ended with.
    const std::int32_t stored = state->KBESTSTORED;
    const std::int32_t lastStatus = state->SOLSTATUS;
    // Solution 1 is made current again; with only one stored this also undoes what the
    // fruitless search for a next one left in the status.
    if (stored >= 1) {
        std::int32_t first = 1, st = 0;
        RESTOREMULTISOL(pool, state, &first, &st);
        if (st > 0) return false;
        state->SOLUTIONOK = 1;
    }
    // With nothing stored the loop body never ran, so no summary has been given yet. The failed
    // first solve gets its summary here and no termination cause.
    if (stored == 0) {
        RESULTSUMMARY(pool, state);
        return true;
    }
    const std::int32_t route = o.OROUTE;
    o.OROUTE = 1;
    kbestTermination(state, stored, lastStatus, localOptima, refused);
    o.OROUTE = route;
    SELECTMULTIMIPSOLUTION(nullptr);
    return true;
}

// Action -1: a quiet solve of the model already in the solver.
void quietSolve(std::int32_t* pool, KSMTYPE* state) {
    // A nested call does not reach closeRun, which restores options only for the outermost run, so
    // the four options changed here must be put back by hand. OUTLEVEL 3 is above the levels at
    // which this file prints reports and termination causes.
    OptionCopies& o = state->OPTIONCOPIES;
    const std::int32_t reduce = o.REDUCE, level = o.OUTLEVEL, regen = o.MREGEN,
                       cores = o.LCORES;
    o.REDUCE = 0;
    o.OUTLEVEL = 3;
    o.MREGEN = 0;
    o.LCORES = 1;
    SOLVEIT(pool, state);
    o.REDUCE = reduce;
    o.OUTLEVEL = level;
    o.MREGEN = regen;
    o.LCORES = cores;
}

// Action 27: one more K-best solution of the model in the solver.
void nextBest(std::int32_t* pool, KSMTYPE* state) {
    OptionCopies& o = state->OPTIONCOPIES;
    // The solve sees a limit of 1 and one solution already stored, whatever the real counts are.
    // Both are restored before reporting, so the numbers of the earlier K-best run survive.
    const std::int32_t kbests = o.KBESTS, stored = state->KBESTSTORED;
    o.KBESTS = 1;
    state->KBESTSTORED = 1;
    SOLVEIT(pool, state);
    o.KBESTS = kbests;
    state->KBESTSTORED = stored;
    reportSolve(pool, state, false);
}

// Outermost entry work; false ends the call (result false).
bool openRun(std::int32_t* pool, KSMTYPE* state, bool& outOfMemory) {
    // Sets the per-run flags back, saves what the run may change, and makes sure the solver
    // environment exists. When memory runs out it returns true with outOfMemory set, so the caller
    // must test both.
    state->INTERRUPTSTATUS = 0;
    // A new run may report its own limit or interrupt again.
    state->ONCECOUNT = 0;
    state->RESOLVEGUARD = 0;
    state->PARAMERRSHOWN = 0;
    state->APIPARNOTICE = 0;
    forgetUserValue(state);
    std::int32_t code = 0, value = 0;
    STATUPD(&state->ENVSLOT, &code, &value);
    // The block is created on first need, with room for 1000 integers, and kept for later runs.
    if (state->CODEBLOCK < 1) {
        std::int32_t type = BT_INT, n = 1000, st = 0;
        SETBLK(&type, &n, pool, state, &state->CODEBLOCK, &st);
        if (st > 0) {
            outOfMemory = true;
            return true;
        }
    }
    state->SAVEDCODEBLOCK = state->CODEBLOCK;
    // The options are saved before the model is generated or solved, so closeRun can undo what the
    // run sets.
    SAVEOPTIONS(pool, state, &state->OPTSNAPINT, &state->OPTSNAPREAL);
    // The overrides are kept as a count and a separate copy of their block, so the run may change
    // the live block freely. If the copy fails, both saved values become zero.
    state->SAVEDOVRCOUNT = state->APIOVRCOUNT;
    state->SAVEDOVRBLK = 0;
    if (state->APIOVRBLK > 0) {
        std::int32_t st = 0;
        COPYBLK(pool, state, &state->APIOVRBLK, &state->SAVEDOVRBLK, &st);
        if (st != 0) {
            state->SAVEDOVRBLK = 0;
            state->SAVEDOVRCOUNT = 0;
        }
    }
    if (state->OPTIONCOPIES.SOLVLG > 0) {
        std::int32_t append = 0, keep = 0, level = state->OPTIONCOPIES.SOLVLG;
        // The level is passed through a local copy, so the option itself cannot be altered by the
        // call. Failing to open the log ends the run with a message.
        const std::int32_t rc = OPENSOLVERLOG(state, "CON", &append, &keep, &level);
        if (rc != 0) {
            message(pool, state, rc == 2 ? 191 : 7);
            return false;
        }
    }
    // The environment is created once and reused by later runs while its handle is nonzero.
    // CREATEZUMRA reports success as 1, not 0.
    if (state->ZSENVHANDLE == 0 && CREATEZUMRA(state) != 1) {
        message(pool, state, 191);
        return false;
    }
    INITUNITS(state);
    return true;
}

// The model browser's lists after a run that compiled the model anew.
void rebuildBrowser(std::int32_t* pool, KSMTYPE* state) {
    TRIMOUTLINE(pool, state);
    std::int32_t status = 0;
    BUILDOBJVIEW(pool, state, &status);
    TRIMOBJVIEW(pool, state);
    if (state->OLDSYNTAX == 0) NEWOUTLINESREADY();
}

// Undoes openRun. SOLVER also calls it when openRun failed partway, so it must cope with a run
// that was only partly set up.
void closeRun(std::int32_t* pool, KSMTYPE* state, bool browser) {
    std::int32_t code = 0, value = 1;
    STATUPD(&state->ENVSLOT, &code, &value);
    std::int32_t unit0 = 0;
    CLOSEUNITS(state, &unit0);
    RESTOREOPTIONS(pool, state, &state->OPTSNAPINT, &state->OPTSNAPREAL);
    // Overrides added during the run are dropped here: with 2 saved and 3 now, the counts differ
    // and the saved state returns. The live block is released first, then APIOVRBLK takes over the
    // saved handle, which is zeroed so that the block keeps one owner.
    if (state->SAVEDOVRBLK > 0 || state->SAVEDOVRCOUNT != state->APIOVRCOUNT) {
        if (state->APIOVRBLK > 0) RLSBLK(state, &state->APIOVRBLK);
        state->APIOVRBLK = state->SAVEDOVRBLK;
        state->APIOVRCOUNT = state->SAVEDOVRCOUNT;
        state->SAVEDOVRBLK = 0;
    }
    if (browser) rebuildBrowser(pool, state);
    TIMERSTOP(state);
    RESETINTERRUPT(state);
    CLOSESOLVERLOG(state);
    // The run's data source and workbooks stay open only while its outermost solve lasts.
    ODBCCLOSE(state);
    sheetlink::close(state);
}

}  // namespace

extern "C" void SOLVEIT(std::int32_t* pool, KSMTYPE* state) {
    // The lambda captures nothing, so it converts to the plain function pointer QuietResolve. Its
    // flags are 0 and the depth is already above 1 when SOLVEIT runs inside SOLVER, so the nested
    // call neither touches the timer nor opens a run.
    solveLoaded(pool, state, [](std::int32_t* p, KSMTYPE* s) {
        std::int32_t action = -1, nsub = 0, outline = 0, option = 0, len = 0, flags = 0;
        std::int32_t sub[1] = {0};
        SOLVER(p, s, &action, &nsub, sub, &outline, &option, "", &len, &flags);
    });
}

extern "C" std::int32_t KBESTCONTINUE(KSMTYPE* state) {
    if (status(state, SolveStatus::Optimal) || status(state, SolveStatus::BasicOpt) ||
        status(state, SolveStatus::LocalOpt))
        return -1;
    // A merely feasible point is a full answer only when the model has no objective row. With an
    // objective, Feasible ends the K-best search. As elsewhere here, -1 stands for true.
    return status(state, SolveStatus::Feasible) && state->OBJROW == 0 ? -1 : 0;
}

extern "C" void SAVEOPTIONS(std::int32_t* pool, KSMTYPE* state, std::int32_t* hInt,
                            std::int32_t* hReal) {
    // COLLECTPARAMS must come first, as the copies below are taken from the parameter tables.
    // These tables count from 1, so element 0 is not saved. If either block cannot be had, both
    // are given up and no copy is made.
    COLLECTPARAMS(state);
    std::int32_t n = KSM_NUMPARAMS, type = BT_INT, st1 = 0, st2 = 0;
    *hInt = *hReal = 0;
    SETBLK(&type, &n, pool, state, hInt, &st1);
    n = KSM_NUMPARAMS;
    type = BT_DOUBLE;
    if (st1 == 0) SETBLK(&type, &n, pool, state, hReal, &st2);
    if (st1 != 0 || st2 != 0) {
        RLSBLK(state, hInt);
        RLSBLK(state, hReal);
        return;
    }
    std::memcpy(blockPtr<std::int32_t>(pool, state, *hInt), &state->PARAMIVAL[1],
                sizeof(std::int32_t) * KSM_NUMPARAMS);
    std::memcpy(blockPtr<double>(pool, state, *hReal), &state->PARAMDVAL[1],
                sizeof(double) * KSM_NUMPARAMS);
}

extern "C" void RESTOREOPTIONS(std::int32_t* pool, KSMTYPE* state, std::int32_t* hInt,
                               std::int32_t* hReal) {
    // Both blocks are needed, since half a set of options would mix two states. With OLDSYNTAX
    // set, the run's option changes stay in force, but the blocks are still released.
    // APPLYPARAMTABLE follows the copy because the tables alone are not the option fields.
    if (*hInt > 0 && *hReal > 0 && state->OLDSYNTAX == 0) {
        std::memcpy(&state->PARAMIVAL[1], blockPtr<std::int32_t>(pool, state, *hInt),
                    sizeof(std::int32_t) * KSM_NUMPARAMS);
        std::memcpy(&state->PARAMDVAL[1], blockPtr<double>(pool, state, *hReal),
                    sizeof(double) * KSM_NUMPARAMS);
        APPLYPARAMTABLE(state);
    }
    RLSBLK(state, hInt);
    RLSBLK(state, hReal);
}

extern "C" std::int32_t CHKINTSTART(std::int32_t* pool, KSMTYPE* state) {
    // Checks the current variable values against integrality and bounds, stopping at the first
    // failure. It returns 0 after giving a message and -1 when nothing failed, which includes a
    // model with no variables or no values.
    const std::int32_t n = state->NUMSCALARS;
    if (n < 1 || state->VARVALUES < 1) return -1;
    const double* values = blockPtr<double>(pool, state, state->VARVALUES);
    const std::int32_t* isInt =
        state->VARINTBLK > 0 ? blockPtr<std::int32_t>(pool, state, state->VARINTBLK) : nullptr;
    const double* lower = blockPtr<double>(pool, state, state->VARLOWERBLK);
    const double* upper = blockPtr<double>(pool, state, state->VARUPPERBLK);
    const double tol = state->OPTIONCOPIES.FLFTOL;
    for (std::int32_t v = 1; v <= n; ++v) {
        const double x = values[v - 1];
        // Without a VARINTBLK no variable is tested for integrality. Values of magnitude
        // 2147483640 or more are refused for integer variables whatever their fraction.
        if (isInt != nullptr && isInt[v - 1] != 0 &&
            (std::fabs(x) >= 2147483640.0 ||
             std::fabs(x - std::trunc(x)) > state->OPTIONCOPIES.ABSINT)) {
            state->ERRINT1 = v;
            message(pool, state, ERR_INTEGRALITY);
            return 0;
        }
        const double lo = lower[v - 1], up = upper[v - 1];
        // This pair of bounds is skipped: with an upper bound that low, an ordinary value such as
        // 0 would fail the test below.
        if (lo == 0.0 && up == -1e307) continue;
        // FLFTOL widens both bounds. With a tolerance of 0.001 and a lower bound of 0, a value of
        // -0.0005 passes and -0.01 is reported with the variable, its value and its bounds.
        if (x < lo - tol || x > up + tol) {
            state->ERRINT1 = v;
            state->ERRREAL1 = x;
            state->ERRREAL2 = lo;
            state->ERRREAL3 = up;
            message(pool, state, ERR_BOUNDS);
            return 0;
        }
    }
    return -1;
}

extern "C" void ENDRUN(std::int32_t* pool, KSMTYPE* state) {
    OptionCopies& o = state->OPTIONCOPIES;
    // OUTLEVEL is forced to 0 for the final output, then restored, so a quieter setting does not
    // hold it back. The full report comes before the output operations here, the reverse of
    // reportSolve.
    const std::int32_t level = o.OUTLEVEL;
    o.OUTLEVEL = 0;
    RESULTSUMMARY(pool, state);
    if (reportable(state)) fullReport(pool, state);
    std::int32_t outputStatus = 0;
    OUTPUTOPS(pool, state, &outputStatus);
    PRINTB();
    o.OUTLEVEL = level;
}

extern "C" std::int32_t SOLVER(std::int32_t* pool, KSMTYPE* state, std::int32_t* action,
                               std::int32_t* nsub, std::int32_t* subs, std::int32_t* outline,
                               std::int32_t* option, const char* name, std::int32_t* namelen,
                               std::int32_t* flags) {
    (void)name;
    (void)namelen;
    const std::int32_t act = *action;
    std::int32_t result = 0;
    bool outOfMemory = false;
    bool runOpened = false;
    // 0 once the model was compiled and generated anew.
    std::int32_t unchanged = -1;
    // Raised before anything can fail and lowered at the common exit, so code inside the block
    // must leave by break and never by return.
    ++state->SOLVEDEPTH;
    const bool outermost = state->SOLVEDEPTH == 1;
    // Bit 1 of flags starts the timer at any depth. Without it, only an outermost call resets the
    // timer, so a nested solve leaves the running time alone.
    if ((*flags & 1) != 0)
        TIMERSTART(state);
    else if (outermost)
        TIMERRESET(state);

    // Everything below breaks out of this block to the common exit.
    do {
        std::int32_t request = 0, st = 0;
        FIXVARLAYOUT(pool, state, &request, &st);
        if (st > 0) {
            outOfMemory = true;
            break;
        }
        state->SUBSOLVER = 0;
        // Submodel numbers count from 1; one smaller number in the list stops the whole action.
        bool badSub = false;
        for (std::int32_t i = 1; i <= *nsub; ++i)
            if (subs[i - 1] < 1) badSub = true;
        if (badSub) {
            message(pool, state, ERR_INTERNAL);
            break;
        }
        // Action 27 continues an earlier K-best run, so the count of stored solutions must outlive
        // the call.
        if (act != 27) state->KBESTSTORED = 0;
        state->LASTOBJECTIVE = state->LASTINFEAS = state->LASTBOUND = -state->BOUNDLIMIT;
        if (outermost) {
            // Set before openRun so that a failed opening is still closed. An exit above this
            // point leaves it false, and closeRun is then skipped.
            runOpened = true;
            if (!openRun(pool, state, outOfMemory)) break;
            if (outOfMemory) break;
        }
        if (act == 7 || act == 11) RLSGENERATED(pool, state);
        std::int32_t report = 1;
        if (CHKMODELTEXT(pool, state, &report) != 0) break;
        std::int32_t hide = 0;
        CLRSTS(&hide);
        const std::int32_t savedLinearization = state->OPTIONCOPIES.LNRISE;
        const bool noLinearization = withoutLinearization(act) && state->TRACELEVEL == 0;
        if (noLinearization) state->OPTIONCOPIES.LNRISE = 1;

        if (inGroupG(act)) {
            // Action 8 raises this count when the calc section solves while GENMODEL runs, so it
            // has to start from zero for the test after generation.
            state->CALCSOLVES = 0;
            // The flag covers just this GENMODEL call and is cleared right after it, whether or
            // not generation succeeded.
            if (act == 7) state->MPIEXPORT = 1;
            std::int32_t zero = 0, skipCompile = act == 13 ? 1 : 0, mode = *outline;
            result = GENMODEL(pool, state, &zero, subs, &skipCompile, &unchanged, &mode);
            state->MPIEXPORT = 0;
            if (state->OPTIONCOPIES.LOWMEM > 0 && act != 1 && act != 22) RLSSCALARINS(pool, state);
            if (result == 0) {
                // No solution came of a failed generation: its output operations, which
                // would write the values of none, do not run.
                RLSCOMPANDGEN(pool, state);
                std::int32_t rst = 0;
                RLSMODEL(pool, state, &rst);
                state->OPTIONCOPIES.LNRISE = savedLinearization;
                break;
            }
            state->OPTIONCOPIES.LNRISE = savedLinearization;
            // The calc section has already solved, so the action's own step is not run. OUTPUTOPS
            // is needed only for requests made since the last calc solve: with 2 in the snapshot
            // and 5 now it runs, with equal counts it does not.
            if (state->CALCSOLVES > 0) {
                if (state->OUTREQCOUNT != state->CALCSNAP[3]) {
                    std::int32_t outputStatus = 0;
                    OUTPUTOPS(pool, state, &outputStatus);
                }
                break;
            }
            // These actions are complete once the model is generated. For 13 the compile step was
            // skipped as well.
            if (act == 5 || act == 2 || act == 13 || act == 25) break;
        } else if (noLinearization) {
            state->OPTIONCOPIES.LNRISE = savedLinearization;
        }

        state->CMDLEN = 0;
        state->CMDCURSOR = 1;
        // The bounds are known once the model is generated: the actions that generate
        // below check after their generation.
        const bool forced = state->OPTIONCOPIES.FORCEB > 0;
        if (forced && act != -1 && !generatesBelow(act) && CHKINTSTART(pool, state) == 0) break;

        switch (act) {
        case -1:
            quietSolve(pool, state);
            result = 0;
            break;
        case 0:
            // The K-best loop needs a limit above 1 and at least one binary variable; other models
            // get a single solve even if KBESTS is set.
            if (state->OPTIONCOPIES.KBESTS > 1 && binaries(state) > 0) {
                if (!kbestLoop(pool, state)) outOfMemory = true;
            } else {
                SOLVEIT(pool, state);
                reportSolve(pool, state, true);
            }
            break;
        case 1:
        case 22:
            // The formulation report: the whole model, or (22) its nonlinear rows.
            if (state->NUMROWS > 0 || state->NUMVARS > 0) {
                const std::int32_t mode = act == 22 ? 1 : 0;
                FORMREPORT(pool, state, &mode);
            }
            break;
        case 9: {
            // A zero result means generation failed. A model with neither rows nor variables also
            // gets no report.
            result = MODELGEN(pool, state, nsub, subs);
            const std::int32_t mode = 0;
            if (result != 0 && (state->NUMROWS > 0 || state->NUMVARS > 0))
                FORMREPORT(pool, state, &mode);
            break;
        }
        case 4:
            if (state->NUMROWS > 0 || state->NUMVARS > 0) SHOWSTATS(pool, state);
            break;
        case 3:
        case 7: {
            const std::int32_t kind = act == 3 ? EXPORT_MPS : EXPORT_MPI, one = 1;
            WRITESMPS(pool, state, name, &one, &kind);
            break;
        }
        case 11:
        case 18: {
            result = MODELGEN(pool, state, nsub, subs);
            const std::int32_t kind = act == 18 ? EXPORT_MPS : EXPORT_MPI, one = 1;
            if (result != 0 && (state->NUMROWS > 0 || state->NUMVARS > 0))
                WRITESMPS(pool, state, name, &one, &kind);
            break;
        }
        case 8: {
            // Counted before generation, so the enclosing GENMODEL action sees that the calc
            // section asked for a solve even if this one fails.
            ++state->CALCSOLVES;
            result = MODELGEN(pool, state, nsub, subs);
            if (result == 0) break;
            if (forced && CHKINTSTART(pool, state) == 0) break;
            // The counts are taken after generation and before the solve, so the enclosing action
            // can later tell which output requests were added since.
            state->CALCSNAP[1] = state->NUMEXP;
            state->CALCSNAP[3] = state->OUTREQCOUNT;
            SOLVEIT(pool, state);
            reportSolve(pool, state, false);
            break;
        }
        case 21:
            result = MODELGEN(pool, state, nsub, subs);
            if (result != 0 && (state->NUMROWS > 0 || state->NUMVARS > 0)) SHOWSTATS(pool, state);
            break;
        case 26:
            result = MODELGEN(pool, state, nsub, subs);
            if (result != 0) FIXVARREPORT(pool, state);
            break;
        case 6:
        case 23:
        case 24: {
            std::int32_t mode = act == 6 ? 0 : act == 23 ? 1 : 2;
            DOPICTURE(pool, state, &mode, option);
            break;
        }
        case 10: {
            result = MODELGEN(pool, state, nsub, subs);
            std::int32_t mode = 0, none = 0;
            if (result != 0 && (state->NUMROWS > 0 || state->NUMVARS > 0))
                DOPICTURE(pool, state, &mode, &none);
            break;
        }
        case 14:
            result = GENVECTORMODEL(pool, state);
            break;
        case 12:
            GENDUALMODEL(pool, state);
            break;
        case 16:
            GENDETEQ(pool, state);
            break;
        case 19:
            GENSCENARIO(pool, state, option);
            break;
        case 15:
        case 17:
        case 20:
            // The derived models of the listed submodels.
            result = MODELGEN(pool, state, nsub, subs);
            if (result == 0 || (state->NUMROWS < 1 && state->NUMVARS < 1)) break;
            if (act == 15)
                GENDETEQ(pool, state);
            else if (act == 17)
                GENDUALMODEL(pool, state);
            else
                GENSCENARIO(pool, state, option);
            break;
        case 27:
            nextBest(pool, state);
            result = 0;
            break;
        default:
            // Reports, model files and model transforms of this action are not part of
            // the build.
            message(pool, state, ERR_NOT_SUPPORTED);
            break;
        }
    } while (false);

    // FIXVARLAYOUT, openRun and kbestLoop only set the flag; the message is given here once, after
    // the variable blocks have been allocated again.
    if (outOfMemory) {
        std::int32_t n = state->VARCOUNT, st = 0;
        ALLOCVARBLKS(pool, state, &n, &st);
        message(pool, state, ERR_NO_MEMORY);
    }
    std::int64_t freeWords = state->FREEWORDS, total = state->POOLWORDS;
    STSMEM(&freeWords, &total);
    std::int32_t bar = state->OPTIONCOPIES.STABAR;
    DISPLAYSTATUSBAR(&bar);
    // After a K-best run the solver model still holds exclusions that would distort a later solve.
    // Action 27 keeps it, because the next search builds on those exclusions.
    if (state->KBESTSTORED > 0 && act != 27) dropSolverModel(state);
    --state->SOLVEDEPTH;
    // A calc section that solved during the run changed the model whatever the comparison said.
    if (state->SOLVEDEPTH == 0 && runOpened)
        closeRun(pool, state, *outline > 0 && (unchanged == 0 || state->CALCSOLVES > 0));
    // Sent at every depth and after failures too, so the display gets the current model class.
    std::int32_t classCode = -8, model = state->MODELCLASS;
    STATUPD(&state->ENVSLOT, &classCode, &model);
    // RESTOREOPTIONS releases these when the run is closed; this also covers an outermost call
    // that ended before its run was opened.
    if (outermost) {
        RLSBLK(state, &state->OPTSNAPINT);
        RLSBLK(state, &state->OPTSNAPREAL);
    }
    return result;
}
