// The solution store of a model and the information and solution calls that read it.
#include "solution.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "environment.h"
#include "solverlib/include/zumra.h"
#include "solvers.h"
#include "tape.h"

namespace zumra {

// Results live in one store per model that is created on demand, while readers only look at it and
// report a missing result as an error or as an unsolved status. Row values come from a closed form
// or a compiled tape, and slacks and the worst violation are derived from them. Information
// requests are sorted by item code into callback progress, integer values and floating-point
// values. The exported calls share one pattern: inside an exception barrier they resolve the
// handle, check that the needed result exists, then copy it out. Ranges and fixed-integer duals
// are requested from their compute functions before copying.
double slackOf(char type, double rowValue) {
    return type == 'G' ? rowValue : -rowValue;
}

// Creates the store if the model has none, so the reference is valid on return. The const readers
// below use model.solution.get() instead, because asking for a result must not create an empty
// store.
Solution& solutionOf(Model& model) {
    if (!model.solution) model.solution = std::make_shared<Solution>();
    return *model.solution;
}

// Drops the whole store, so the callback context, the cached convexity and the last-solve kind go
// along with the results. A reference taken earlier from solutionOf must not be used afterwards
// unless something else still shares ownership of the store.
void clearSolution(Model& model) {
    model.solution.reset();
}

namespace {

// Value of a row whose analysis gives it in closed form.
double closedFormValue(const RowAnalysis& a, std::span<const double> x) {
    // The constant already has the right-hand side folded in, so the result compares with 0. With
    // constant -4, a term 2*x0 and a term 1*x0*x1, the point (1, 3) gives -4 + 2 + 3 = 1, which
    // violates an 'L' row by 1.
    double v = a.constant;
    for (const LinearTerm& t : a.linear) v += t.coef * x[static_cast<std::size_t>(t.column)];
    // A square needs no special case: col1 and col2 are then the same column, and the coefficient
    // is applied once to the product.
    for (const QuadraticTerm& q : a.quadratic)
        v += q.coef * x[static_cast<std::size_t>(q.col1)] * x[static_cast<std::size_t>(q.col2)];
    return v;
}

// Gives the value of one row or of the objective at x. False means a nonlinear row failed to
// compile, failed to evaluate or gave a non-finite number; value may have been written even then,
// so test the result first. x must cover every column the row uses, which evaluateRows checks
// beforehand.
bool rowValue(const Model& model, const Row& row, std::span<const double> x, double& value) {
    if (row.analysis.kind != RowKind::Nonlinear) {
        value = closedFormValue(row.analysis, x);
        return true;
    }
    TapeStatus status = TapeStatus::Ok;
    std::int32_t errorWord = -1;
    // The tape is compiled anew on each call and not kept, so evaluating nonlinear rows repeatedly
    // pays for compilation each time.
    const Tape tape = Tape::compile(row.code.words(), model.store.numbers, status, errorWord);
    if (status != TapeStatus::Ok) return false;
    EvalHooks hooks;
    // The hook lets the tape call back into the model's user functions. It captures the model by
    // reference, which is enough because hooks lives only until this evaluation ends.
    hooks.user = [&model](std::span<const double> args, double& result) {
        return callUserFunction(model, args, result);
    };
    // A tape can finish normally and still produce an infinity or NaN. Such a value counts as a
    // failed evaluation, so it does not reach the comparisons in rowInfeasibility.
    return tape.evaluate(x, value, &hooks) == TapeStatus::Ok && std::isfinite(value);
}

}  // namespace

bool evaluateRows(const Model& model, std::span<const double> x, std::vector<double>& rowValues,
                  double& objective) {
    const ModelStore& s = model.store;
    // Sized before the length check, so rowValues has one entry per constraint even when the
    // function returns false.
    rowValues.resize(static_cast<std::size_t>(s.numRows()));
    objective = 0.0;
    // The row code indexes x by column without a bounds check, so a point shorter than the column
    // count is refused here. A longer one is accepted and its extra entries are ignored.
    if (x.size() < static_cast<std::size_t>(s.numColumns())) return false;
    bool ok = true;
    if (s.hasObjective) ok = rowValue(model, s.objective, x, objective);
    // A failing row clears ok but does not stop the loop, so the remaining rows still get their
    // values. The flag also covers the objective and does not tell which one failed.
    for (std::size_t i = 0; i < rowValues.size(); ++i)
        if (!rowValue(model, s.rows[i], x, rowValues[i])) ok = false;
    return ok;
}

bool computeSlacks(const Model& model, std::span<const double> x, std::vector<double>& slacks,
                   double& objective) {
    std::vector<double> values;
    const bool ok = evaluateRows(model, x, values, objective);
    slacks.resize(values.size());
    // For a row x + y <= 10 at x + y = 7 the value is -3 and the 'L' slack is 3; for x + y >= 10
    // the value is again -3 but the 'G' slack is -3, a violation. Slacks are filled even when ok
    // is false, so the caller has to check the result before using them.
    for (std::size_t i = 0; i < values.size(); ++i)
        slacks[i] = slackOf(model.store.rows[i].type, values[i]);
    return ok;
}

// Takes the maximum of the violations, not their sum, and starts from 0 so satisfied rows
// contribute nothing. Integrality of integer columns is not part of the measure.
double rowInfeasibility(const Model& model, std::span<const double> x) {
    const ModelStore& s = model.store;
    std::vector<double> values;
    double objective = 0.0;
    // A point that cannot be evaluated is treated as infinitely infeasible, which ranks it behind
    // any point with a finite violation. This includes a point where only the objective fails, and
    // one that is too short, so the loops below can index x freely.
    if (!evaluateRows(model, x, values, objective)) return ZS_INFINITE_VALUE;
    double worst = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Row& r = s.rows[i];
        double lo = 0.0;
        double hi = 0.0;
        // A nonzero range gives the row two sides, so the one-sided tests by type do not apply and
        // are skipped.
        if (r.range != 0.0) {
            // a.x against the range the file gave; values[i] is a.x - rhs.
            r.linearBounds(lo, hi);
            // Adding the right-hand side back undoes the shift in the row value. With rhs 10 and
            // value -3, ax is 7; against bounds 8 and 12 the lower side is violated by 8 - 7 = 1,
            // while 7 - 12 is negative and has no effect.
            const double ax = values[i] + r.rhs();
            worst = std::max({worst, lo - ax, ax - hi});
            continue;
        }
        const double v = values[i];
        // The row reads value REL 0, so a positive value breaks 'L', a negative one breaks 'G' and
        // either sign breaks 'E'. Other type letters add no violation.
        if (r.type == 'L') worst = std::max(worst, v);
        if (r.type == 'G') worst = std::max(worst, -v);
        if (r.type == 'E') worst = std::max(worst, std::fabs(v));
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(s.numColumns()); ++j) {
        // Infinite bounds are skipped because they stand for no bound at all and cannot be
        // violated.
        if (!isInfinite(s.lower[j])) worst = std::max(worst, s.lower[j] - x[j]);
        if (!isInfinite(s.upper[j])) worst = std::max(worst, x[j] - s.upper[j]);
    }
    return worst;
}

namespace {

enum class ItemType { Int, Double, Unknown };

// Decides which type infoItem writes through the caller's untyped pointer, and which function
// reads the value. A new item has to be listed here as well as in the switch that reads it,
// otherwise infoItem rejects it as unknown.
ItemType itemType(std::int32_t item) {
    switch (item) {
        case ZS_IINFO_NUM_VARS:
        case ZS_IINFO_NUM_CONS:
        case ZS_IINFO_NUM_CONT:
        case ZS_IINFO_NUM_NONZ:
        case ZS_IINFO_NUM_INT:
        case ZS_IINFO_NUM_BIN:
        case ZS_IINFO_NUM_SETS:
        case ZS_IINFO_NUM_SEMICONT:
        case ZS_IINFO_NUM_NONLINEAR_CONS:
        case ZS_IINFO_NUM_NONLINEAR_VARS:
        case ZS_IINFO_NUM_QUADRATIC_CONS:
        case ZS_IINFO_NUM_INSTRUCTIONS:
        case ZS_IINFO_MODEL_STATUS:
        case ZS_IINFO_SIM_ITER:
        case ZS_IINFO_METHOD:
        case ZS_IINFO_BAR_ITER:
        case ZS_IINFO_SIMPLEX_ITER:
        case ZS_IINFO_NLP_ITER:
        case ZS_IINFO_BAR_UNFINISHED:
        case ZS_IINFO_MSW_BEST:
        case ZS_IINFO_MSW_RUNS:
        case ZS_IINFO_MIP_STATUS:
        case ZS_IINFO_MIP_BRANCHCOUNT:
        case ZS_IINFO_MIP_ACTIVENODES:
        case ZS_IINFO_MIP_LPITER:
        case ZS_IINFO_GOP_STATUS:
        case ZS_IINFO_MODEL_TYPE:
        case ZS_IINFO_CB_ITER:
        case ZS_IINFO_CB_STATUS:
        case ZS_IINFO_CB_METHOD:
        case ZS_IINFO_CB_BRANCHES:
        case ZS_IINFO_CB_ACTIVE_NODES:
        case ZS_IINFO_GEN_NONZ:
        case ZS_IINFO_GEN_NONZ_NL:
        case ZS_IINFO_GEN_VAR_NL: return ItemType::Int;
        case ZS_DINFO_POBJ:
        case ZS_DINFO_DOBJ:
        case ZS_DINFO_PINFEAS:
        case ZS_DINFO_DINFEAS:
        case ZS_DINFO_SOLVE_TIME:
        case ZS_DINFO_MIP_OBJ:
        case ZS_DINFO_MIP_BESTBOUND:
        case ZS_DINFO_MIP_RELGAP:
        case ZS_DINFO_MIP_ABSGAP:
        case ZS_DINFO_MIP_INTPINF:
        case ZS_DINFO_MIP_PINFEAS:
        case ZS_DINFO_GOP_OBJ:
        case ZS_DINFO_GOP_BESTBOUND:
        case ZS_DINFO_CB_OBJ:
        case ZS_DINFO_CB_PINFEAS:
        case ZS_DINFO_CB_BEST_OBJ:
        case ZS_DINFO_CB_BOUND:
        case ZS_DINFO_CB_TIME:
        case ZS_DINFO_GEN_PERCENT: return ItemType::Double;
        default: return ItemType::Unknown;
    }
}

// The status reported in place of a solver status when the solve in question has not run; it tells
// only whether a problem has been loaded.
std::int32_t unsolvedStatus(const Model& model) {
    return model.store.loaded ? ZS_STATUS_LOADED : ZS_STATUS_UNLOADED;
}

// Columns in nonlinear rows or a nonlinear objective.
std::int32_t nonlinearColumnCount(const ModelStore& s) {
    // Marks columns instead of adding up list lengths, so a column that appears in two nonlinear
    // rows and the objective counts once. Quadratic rows are skipped, since only the Nonlinear
    // kind contributes.
    std::vector<char> mark(static_cast<std::size_t>(s.numColumns()), 0);
    auto add = [&mark](const Row& r) {
        if (r.analysis.kind != RowKind::Nonlinear) return;
        for (std::int32_t c : r.analysis.nonlinearColumns)
            if (c >= 0 && static_cast<std::size_t>(c) < mark.size())
                mark[static_cast<std::size_t>(c)] = 1;
    };
    if (s.hasObjective) add(s.objective);
    for (const Row& r : s.rows) add(r);
    return static_cast<std::int32_t>(std::count(mark.begin(), mark.end(), 1));
}

// Reads an integer item, returning false for a code it does not handle. These items need no
// earlier solve: counters fall back to their defaults and statuses to unsolvedStatus.
bool intInfo(const Model& model, const Solution* sol, std::int32_t item, std::int32_t& v) {
    const ModelStore& s = model.store;
    const ModelContent c = s.content();
    const Solution empty;
    // A default-constructed result stands in when there is no store, so the cases below need no
    // null checks. Before any solve the iteration items therefore read 0.
    const Solution& r = sol != nullptr ? *sol : empty;
    switch (item) {
        case ZS_IINFO_NUM_VARS: v = s.numColumns(); return true;
        case ZS_IINFO_NUM_CONS: v = s.numRows(); return true;
        case ZS_IINFO_NUM_CONT:
            v = static_cast<std::int32_t>(std::count(s.type.begin(), s.type.end(), 'C'));
            return true;
        case ZS_IINFO_NUM_NONZ: v = static_cast<std::int32_t>(s.linearNonzeros()); return true;
        case ZS_IINFO_NUM_INT: v = c.integers; return true;
        case ZS_IINFO_NUM_BIN: v = c.binaries; return true;
        case ZS_IINFO_NUM_SETS: v = c.sets; return true;
        case ZS_IINFO_NUM_SEMICONT: v = c.semicontinuous; return true;
        case ZS_IINFO_NUM_NONLINEAR_CONS: v = c.nonlinearRows; return true;
        case ZS_IINFO_NUM_NONLINEAR_VARS: v = nonlinearColumnCount(s); return true;
        case ZS_IINFO_NUM_QUADRATIC_CONS: v = c.quadraticRows; return true;
        case ZS_IINFO_NUM_INSTRUCTIONS: {
            // Adds up the code length of the objective and all rows, counted in words.
            std::size_t words = s.hasObjective ? s.objective.code.size() : 0;
            for (const Row& row : s.rows) words += row.code.size();
            // The sum is held in size_t and capped at the largest 32-bit signed integer, because
            // the narrowing cast could not represent a larger one.
            v = static_cast<std::int32_t>(std::min<std::size_t>(words, 2147483647));
            return true;
        }
        case ZS_IINFO_MODEL_STATUS:
            v = r.lp.solved ? r.lp.status : unsolvedStatus(model);
            return true;
        case ZS_IINFO_SIM_ITER:
            // The total over the three algorithms, so a barrier run completed by simplex reports
            // both shares. The separate items below give each part.
            v = r.lp.simplexIterations + r.lp.barrierIterations + r.lp.nlpIterations;
            return true;
        case ZS_IINFO_METHOD: v = r.lp.method; return true;
        case ZS_IINFO_BAR_ITER: v = r.lp.barrierIterations; return true;
        case ZS_IINFO_SIMPLEX_ITER: v = r.lp.simplexIterations; return true;
        case ZS_IINFO_NLP_ITER: v = r.lp.nlpIterations; return true;
        case ZS_IINFO_BAR_UNFINISHED: v = r.lp.barrierUnfinished ? 1 : 0; return true;
        // Runs are numbered from 0, so 0 can mean the first run or no run at all; the run count
        // tells the two apart.
        case ZS_IINFO_MSW_BEST: v = r.gop.bestRun; return true;
        case ZS_IINFO_MSW_RUNS: v = r.gop.runs; return true;
        case ZS_IINFO_MIP_STATUS:
            v = r.mip.solved ? r.mip.status : unsolvedStatus(model);
            return true;
        case ZS_IINFO_MIP_BRANCHCOUNT: v = r.mip.branches; return true;
        case ZS_IINFO_MIP_ACTIVENODES: v = r.mip.activeNodes; return true;
        case ZS_IINFO_MIP_LPITER: v = r.mip.lpIterations; return true;
        case ZS_IINFO_GOP_STATUS:
            v = r.gop.solved ? r.gop.status : unsolvedStatus(model);
            return true;
        case ZS_IINFO_MODEL_TYPE: v = modelType(model); return true;
        default: return false;
    }
}

// 0, or 2015 when the item has no value yet.
std::int32_t doubleInfo(const Model& model, const Solution* sol, std::int32_t item, double& v) {
    if (sol == nullptr) {
        (void)model;
        return ZS_ERR_NO_SOLUTION;
    }
    const Solution& r = *sol;
    switch (item) {
        case ZS_DINFO_POBJ:
        case ZS_DINFO_DOBJ:
        case ZS_DINFO_PINFEAS:
        case ZS_DINFO_DINFEAS:
        case ZS_DINFO_SOLVE_TIME:
            if (!r.lp.solved) return ZS_ERR_NO_SOLUTION;
            v = item == ZS_DINFO_POBJ      ? r.lp.objective
                : item == ZS_DINFO_DOBJ    ? r.lp.dualObjective
                : item == ZS_DINFO_PINFEAS ? r.lp.primalInfeasibility
                : item == ZS_DINFO_DINFEAS ? r.lp.dualInfeasibility
                                           : r.lp.seconds;
            return ZS_OK;
        case ZS_DINFO_MIP_OBJ:
        case ZS_DINFO_MIP_INTPINF:
        case ZS_DINFO_MIP_PINFEAS:
            // A finished integer solve may have found no integer point, so both flags are needed
            // before values that describe such a point are given out.
            if (!r.mip.solved || !r.mip.hasSolution) return ZS_ERR_NO_SOLUTION;
            v = item == ZS_DINFO_MIP_OBJ       ? r.mip.objective
                : item == ZS_DINFO_MIP_INTPINF ? r.mip.integralityInfeasibility
                                               : r.mip.rowInfeasibility;
            return ZS_OK;
        case ZS_DINFO_MIP_BESTBOUND:
            // The bound does not depend on an integer point, so a completed solve is enough here.
            if (!r.mip.solved) return ZS_ERR_NO_SOLUTION;
            v = r.mip.bound;
            return ZS_OK;
        case ZS_DINFO_MIP_ABSGAP:
        case ZS_DINFO_MIP_RELGAP: {
            if (!r.mip.solved || !r.mip.hasSolution) return ZS_ERR_NO_SOLUTION;
            // The absolute value makes the gap the same for minimisation and maximisation.
            // Objective 100 with bound 95 gives an absolute gap of 5 and a relative gap of 5 / 100
            // = 0.05.
            const double gap = std::fabs(r.mip.objective - r.mip.bound);
            // The floor of 1e-10 prevents a division by zero. With objective 0 and bound 0.5 the
            // relative gap becomes 0.5 / 1e-10 = 5e9, large but finite.
            v = item == ZS_DINFO_MIP_ABSGAP ? gap
                                            : gap / std::max(1e-10, std::fabs(r.mip.objective));
            return ZS_OK;
        }
        case ZS_DINFO_GOP_OBJ:
        case ZS_DINFO_GOP_BESTBOUND:
            if (!r.gop.solved) return ZS_ERR_NO_SOLUTION;
            v = item == ZS_DINFO_GOP_OBJ ? r.gop.objective : r.gop.bound;
            return ZS_OK;
        default: return ZS_ERR_INVALID_INFO_ITEM;
    }
}

bool isCallbackItem(std::int32_t item) {
    return item >= 11700 && item <= 11709;
}

// Runs the body of an exported call and turns exceptions into error codes, because an exception
// must not escape into a C caller. The bad_alloc handler has to come first, as a catch-all must be
// the last handler.
template <typename F>
std::int32_t guarded(F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

// Copies a result vector to the caller's array (nothing for null).
std::int32_t give(const std::vector<double>& v, double* out) {
    // No length is passed, so the caller's array must hold v.size() doubles: one per column or one
    // per row, depending on the vector. An empty vector copies nothing and still yields ZS_OK.
    if (out != nullptr && !v.empty()) std::memcpy(out, v.data(), v.size() * sizeof(double));
    return ZS_OK;
}

// The last field selects which of the three results answers, so an older result of another kind is
// not reported. A store that exists without a recorded solve falls to the default case.
std::int32_t lastStatus(const Model& model) {
    const Solution* sol = model.solution.get();
    if (sol == nullptr) return unsolvedStatus(model);
    switch (sol->last) {
        case Solution::Last::Continuous: return sol->lp.status;
        case Solution::Last::Integer: return sol->mip.status;
        case Solution::Last::Global: return sol->gop.status;
        default: return unsolvedStatus(model);
    }
}

}  // namespace

// An item of the model or of its last solve; callback items only inside a callback.
std::int32_t infoItem(const Model& model, std::int32_t item, void* result) {
    // The order of checks fixes the error returned: a null result pointer is reported first, then
    // an unknown item, then a callback item asked for outside a callback.
    if (result == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    const Solution* sol = model.solution.get();
    const ItemType type = itemType(item);
    if (type == ItemType::Unknown) return ZS_ERR_INVALID_INFO_ITEM;
    // These codes must be handled before the split by type, since intInfo and doubleInfo have no
    // cases for them and would answer that the item is invalid.
    if (isCallbackItem(item) || (item >= 11800 && item <= 11804)) {
        if (sol == nullptr || !sol->callback.active) return ZS_ERR_NOT_IN_CALLBACK;
        const Progress& p = sol->callback.progress;
        switch (item) {
            case ZS_DINFO_CB_OBJ: *static_cast<double*>(result) = p.objective; return ZS_OK;
            case ZS_DINFO_CB_PINFEAS: *static_cast<double*>(result) = p.infeasibility; return ZS_OK;
            case ZS_DINFO_CB_BEST_OBJ:
                *static_cast<double*>(result) = p.bestObjective;
                return ZS_OK;
            case ZS_IINFO_CB_ITER: *static_cast<std::int32_t*>(result) = p.iterations; return ZS_OK;
            case ZS_DINFO_CB_BOUND: *static_cast<double*>(result) = p.bound; return ZS_OK;
            case ZS_IINFO_CB_STATUS: *static_cast<std::int32_t*>(result) = p.status; return ZS_OK;
            case ZS_IINFO_CB_METHOD: *static_cast<std::int32_t*>(result) = p.method; return ZS_OK;
            case ZS_IINFO_CB_BRANCHES:
                *static_cast<std::int32_t*>(result) = p.branches;
                return ZS_OK;
            case ZS_IINFO_CB_ACTIVE_NODES:
                *static_cast<std::int32_t*>(result) = p.activeNodes;
                return ZS_OK;
            case ZS_DINFO_CB_TIME: *static_cast<double*>(result) = p.seconds; return ZS_OK;
            default: return ZS_ERR_NOT_AVAILABLE;  // generation items: no generation phase here
        }
    }
    if (type == ItemType::Int) {
        std::int32_t v = 0;
        if (!intInfo(model, sol, item, v)) return ZS_ERR_INVALID_INFO_ITEM;
        *static_cast<std::int32_t*>(result) = v;
        return ZS_OK;
    }
    // The value goes through a local, so the caller's variable keeps its old content when the item
    // has no value yet.
    double v = 0.0;
    const std::int32_t rc = doubleInfo(model, sol, item, v);
    if (rc == ZS_OK) *static_cast<double*>(result) = v;
    return rc;
}

}  // namespace zumra

using zumra::findModel;
using zumra::guarded;
using zumra::Model;
using zumra::Solution;

extern "C" {

// The memory behind result must match the item: a 32-bit integer for count and status items, a
// double for the others.
int32_t ZSgetInfo(ZSmodel model, int32_t item, void* result) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        return zumra::infoItem(*m, item, result);
    });
}

int32_t ZSgetPrimalSolution(ZSmodel model, double* primal) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        // Only the solved flag is tested, not the status, so callers should query the status to
        // learn what kind of point they receive. A null array still gets these checks, which makes
        // it a way to ask whether a result exists.
        if (!m->solution || !m->solution->lp.solved) return ZS_ERR_NO_SOLUTION;
        return zumra::give(m->solution->lp.primal, primal);
    });
}

int32_t ZSgetDualSolution(ZSmodel model, double* dual) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (!m->solution || !m->solution->lp.solved) return ZS_ERR_NO_SOLUTION;
        return zumra::give(m->solution->lp.dual, dual);
    });
}

int32_t ZSgetSlacks(ZSmodel model, double* slacks) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (!m->solution || !m->solution->lp.solved) return ZS_ERR_NO_SOLUTION;
        // Returns the slacks stored by the solve; nothing is evaluated here.
        return zumra::give(m->solution->lp.slacks, slacks);
    });
}

int32_t ZSgetReducedCosts(ZSmodel model, double* redcosts) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (!m->solution || !m->solution->lp.solved) return ZS_ERR_NO_SOLUTION;
        return zumra::give(m->solution->lp.reducedCosts, redcosts);
    });
}

int32_t ZSgetMIPSolution(ZSmodel model, double* primal) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        // The store must be tested first, since the two flags are read through it. Both are needed
        // because a solve can end without an integer point.
        if (!m->solution || !m->solution->mip.solved || !m->solution->mip.hasSolution)
            return ZS_ERR_NO_SOLUTION;
        return zumra::give(m->solution->mip.primal, primal);
    });
}

int32_t ZSgetMIPSlacks(ZSmodel model, double* slacks) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (!m->solution || !m->solution->mip.solved || !m->solution->mip.hasSolution)
            return ZS_ERR_NO_SOLUTION;
        return zumra::give(m->solution->mip.slacks, slacks);
    });
}

int32_t ZSgetDualMIPsolution(ZSmodel model, double* primal, double* dual, double* redcosts,
                             int32_t* cstatus, int32_t* rstatus) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (!m->solution || !m->solution->mip.solved || !m->solution->mip.hasSolution)
            return ZS_ERR_NO_SOLUTION;
        // Has to run before the copies, as it fills the fixed members on first request. On an
        // error the call returns at once and none of the five arrays is touched.
        const std::int32_t rc = zumra::computeFixedDuals(*m);
        if (rc != ZS_OK) return rc;
        const zumra::IntegerResult& r = m->solution->mip;
        zumra::give(r.fixedPrimal, primal);
        zumra::give(r.fixedDual, dual);
        zumra::give(r.fixedReducedCosts, redcosts);
        // The basis arrays are integers and cannot go through give, so the null check is repeated
        // here.
        if (cstatus != nullptr)
            std::copy(r.fixedColumnBasis.begin(), r.fixedColumnBasis.end(), cstatus);
        if (rstatus != nullptr) std::copy(r.fixedRowBasis.begin(), r.fixedRowBasis.end(), rstatus);
        return ZS_OK;
    });
}

int32_t ZSgetSolutionStatus(ZSmodel model, int32_t* status) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (status == nullptr) return ZS_ERR_INVALID_ARGUMENT;
        *status = zumra::lastStatus(*m);
        return ZS_OK;
    });
}

int32_t ZSgetMIPSolutionStatus(ZSmodel model, int32_t* status) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (status == nullptr) return ZS_ERR_INVALID_ARGUMENT;
        // Reads the integer result whatever kind of solve came last, unlike ZSgetSolutionStatus.
        // Without an integer solve the call still succeeds and gives the loaded or unloaded
        // status.
        const Solution* sol = m->solution.get();
        *status = sol != nullptr && sol->mip.solved ? sol->mip.status : zumra::unsolvedStatus(*m);
        return ZS_OK;
    });
}

int32_t ZSgetObjective(ZSmodel model, double* objective) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (objective == nullptr) return ZS_ERR_INVALID_ARGUMENT;
        const Solution* sol = m->solution.get();
        if (sol == nullptr) return ZS_ERR_NO_SOLUTION;
        // The objective comes from the most recent kind of solve only. If that was an integer
        // solve without a solution, the call reports no solution and does not fall back to an
        // earlier continuous result.
        switch (sol->last) {
            case Solution::Last::Continuous:
                if (!sol->lp.solved) return ZS_ERR_NO_SOLUTION;
                *objective = sol->lp.objective;
                return ZS_OK;
            case Solution::Last::Integer:
                if (!sol->mip.hasSolution) return ZS_ERR_NO_SOLUTION;
                *objective = sol->mip.objective;
                return ZS_OK;
            case Solution::Last::Global: *objective = sol->gop.objective; return ZS_OK;
            default: return ZS_ERR_NO_SOLUTION;
        }
    });
}

int32_t ZSgetCurrentMIPSolutionInfo(ZSmodel model, double* objective, double* bound,
                                    double* bestObjective) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        const Solution* sol = m->solution.get();
        if (sol == nullptr || !sol->mip.solved) return ZS_ERR_NO_SOLUTION;
        // Once an integer solve has run, a missing integer point is not an error here: both
        // objectives are set to this infinite value while the bound is still delivered. Each
        // output is optional.
        const double none = ZS_INFINITE_VALUE;
        if (objective != nullptr) *objective = sol->mip.hasSolution ? sol->mip.objective : none;
        if (bound != nullptr) *bound = sol->mip.bound;
        if (bestObjective != nullptr)
            *bestObjective = sol->mip.hasSolution ? sol->mip.objective : none;
        return ZS_OK;
    });
}

int32_t ZSgetObjectiveRanges(ZSmodel model, double* decrease, double* increase) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        // m->solution is dereferenced below without a check, which relies on ZS_OK meaning that
        // the store exists and its ranges are filled. Keep the early return ahead of the copies.
        const std::int32_t rc = zumra::computeRanges(*m);
        if (rc != ZS_OK) return rc;
        zumra::give(m->solution->ranges.objDecrease, decrease);
        zumra::give(m->solution->ranges.objIncrease, increase);
        return ZS_OK;
    });
}

int32_t ZSgetConstraintRanges(ZSmodel model, double* decrease, double* increase) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        // The same computation serves ZSgetObjectiveRanges; this call only picks the per-row
        // vectors from it.
        const std::int32_t rc = zumra::computeRanges(*m);
        if (rc != ZS_OK) return rc;
        zumra::give(m->solution->ranges.rhsDecrease, decrease);
        zumra::give(m->solution->ranges.rhsIncrease, increase);
        return ZS_OK;
    });
}

int32_t ZSgetNLPRanges(ZSmodel model, double* rowDecrease, double* rowIncrease, double* colDecrease,
                       double* colIncrease, double* boundDecrease, double* boundIncrease) {
    return guarded([&] {
        auto m = findModel(model);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        // Uses the linearising variant, so nonlinear models are accepted too. The results are read
        // from the same ranges member as in the two calls above, with the bound vectors in
        // addition.
        const std::int32_t rc = zumra::computeNonlinearRanges(*m);
        if (rc != ZS_OK) return rc;
        const zumra::Ranges& r = m->solution->ranges;
        zumra::give(r.rhsDecrease, rowDecrease);
        zumra::give(r.rhsIncrease, rowIncrease);
        zumra::give(r.objDecrease, colDecrease);
        zumra::give(r.objIncrease, colIncrease);
        zumra::give(r.boundDecrease, boundDecrease);
        zumra::give(r.boundIncrease, boundIncrease);
        return ZS_OK;
    });
}

}  // extern "C"
