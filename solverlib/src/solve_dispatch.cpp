// The solve entries: each chooses the solver from what the model holds, whichever entry the
// caller used, so that a model is never solved by a method that does not fit it.
#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <span>
#include <vector>

#include "environment.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "solvers.h"

namespace zumra {

namespace {

// Beyond this many columns in one quadratic part the dense test is too dear: not proven.
constexpr std::size_t kConvexityColumnLimit = 600;

// True when the Hessian of sign * (the terms) is positive semidefinite.
bool semidefinite(std::span<const QuadraticTerm> terms, double sign) {
    std::map<std::int32_t, std::size_t> index;
    for (const QuadraticTerm& q : terms) {
        index.emplace(q.col1, 0);
        index.emplace(q.col2, 0);
    }
    if (index.size() > kConvexityColumnLimit) return false;
    std::size_t k = 0;
    for (auto& [col, pos] : index) pos = k++;
    std::vector<double> h(k * k, 0.0);
    double scale = 0.0;
    for (const QuadraticTerm& q : terms) {
        const std::size_t a = index[q.col1];
        const std::size_t b = index[q.col2];
        if (a == b) {
            h[a * k + a] += 2.0 * sign * q.coef;
        } else {
            h[a * k + b] += sign * q.coef;
            h[b * k + a] += sign * q.coef;
        }
        scale = std::max(scale, std::fabs(q.coef));
    }
    // Cholesky with a small shift; a pivot that falls below -tolerance means indefinite.
    const double tol = 1e-9 * std::max(scale, 1.0);
    for (std::size_t j = 0; j < k; ++j) {
        double d = h[j * k + j];
        for (std::size_t p = 0; p < j; ++p) d -= h[j * k + p] * h[j * k + p];
        if (d < -tol) return false;
        if (d <= tol) {
            // A zero pivot: the rest of its column must vanish too.
            for (std::size_t i = j + 1; i < k; ++i) {
                double v = h[i * k + j];
                for (std::size_t p = 0; p < j; ++p) v -= h[i * k + p] * h[j * k + p];
                if (std::fabs(v) > std::sqrt(tol)) return false;
                h[i * k + j] = 0.0;
            }
            h[j * k + j] = 0.0;
            continue;
        }
        const double root = std::sqrt(d);
        h[j * k + j] = root;
        for (std::size_t i = j + 1; i < k; ++i) {
            double v = h[i * k + j];
            for (std::size_t p = 0; p < j; ++p) v -= h[i * k + p] * h[j * k + p];
            h[i * k + j] = v / root;
        }
    }
    return true;
}

bool decideConvex(const Model& model) {
    const ModelStore& s = model.store;
    if (s.hasObjective) {
        const RowAnalysis& a = s.objective.analysis;
        if (a.kind == RowKind::Nonlinear) return false;
        if (a.kind == RowKind::Quadratic && !semidefinite(a.quadratic, s.objSense < 0 ? -1.0 : 1.0))
            return false;
    }
    for (const Row& r : s.rows) {
        if (r.analysis.kind == RowKind::Nonlinear) return false;
        if (r.analysis.kind != RowKind::Quadratic) continue;
        if (r.type == 'E' || r.range != 0.0) return false;
        if (!semidefinite(r.analysis.quadratic, r.type == 'L' ? 1.0 : -1.0)) return false;
    }
    return true;
}

// The simplex's quadratic code can loop inside one step, past every limit and stop request,
// when the objective's linear part dwarfs its quadratic part; such a QP goes to the
// interior point solver, which keeps to them.
bool simplexTakesQuadratic(const ModelStore& s) {
    constexpr double kLargestRatio = 1e12;
    const RowAnalysis& a = s.objective.analysis;
    double linear = 0.0, quadratic = 0.0;
    for (const LinearTerm& t : a.linear) linear = std::max(linear, std::fabs(t.coef));
    for (const QuadraticTerm& q : a.quadratic) quadratic = std::max(quadratic, std::fabs(q.coef));
    return quadratic > 0.0 && linear <= kLargestRatio * quadratic;
}

// Cone rows beside linear ones, under a linear or convex quadratic objective: convex as a
// whole, so a local solve over the cones' smooth form finds the optimum. (Continuous with
// a linear objective, the model has gone to DSDP before this is asked.)
bool convexConeModel(const ModelStore& s, const ModelContent& c) {
    return c.semidefiniteBlocks == 0 && c.nonlinearRows == 0 && !c.nonlinearObjective &&
           coneRowsFit(s) &&
           (!c.quadraticObjective ||
            semidefinite(s.objective.analysis.quadratic, s.objSense < 0 ? -1.0 : 1.0));
}

enum class Entry { Optimize, OptimizeQP, SolveMIP, SolveGOP };

// The branch and bound drops a node whose relaxation diverges, and so finds nothing at all
// in an unbounded integer model: its continuous relaxation tells, solved exactly when the
// objective is convex quadratic and by a local solve otherwise. The integer result stays
// the one reported.
void checkUnboundedRelaxation(Model& model, std::int32_t& status, bool convexQuadratic) {
    Solution& sol = solutionOf(model);
    if (sol.mip.hasSolution ||
        (status != ZS_STATUS_UNKNOWN && status != ZS_STATUS_INFEASIBLE_OR_UNBOUNDED))
        return;
    const Solution::Last last = sol.last;
    const ContinuousResult continuous = sol.lp;
    const GlobalResult global = sol.gop;
    std::int32_t relaxed = ZS_STATUS_UNKNOWN;
    const std::int32_t rc = convexQuadratic ? solveQp(model, relaxed) : solveNlp(model, relaxed);
    sol.lp = continuous;
    sol.gop = global;
    sol.last = last;
    if (rc != ZS_OK || relaxed != ZS_STATUS_UNBOUNDED) return;
    sol.mip.status = ZS_STATUS_UNBOUNDED;
    if (last == Solution::Last::Global) sol.gop.status = ZS_STATUS_UNBOUNDED;
    status = ZS_STATUS_UNBOUNDED;
}

// A global answer from an exact solve: the solver's own optimum is global.
void reportAsGlobal(Solution& sol) {
    GlobalResult& g = sol.gop;
    g = GlobalResult{};
    g.solved = true;
    g.runs = 1;
    if (sol.last == Solution::Last::Integer) {
        g.status = sol.mip.status;
        g.objective = sol.mip.hasSolution ? sol.mip.objective : ZS_INFINITE_VALUE;
        g.bound = sol.mip.bound;
    } else {
        g.status = sol.lp.status;
        g.objective = sol.lp.objective;
        g.bound = sol.lp.objective;
    }
    sol.last = Solution::Last::Global;
}

std::int32_t solveByContent(ZSmodel handle, Entry entry, std::int32_t method,
                            std::int32_t* status) {
    try {
        auto m = findModel(handle);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        Model& model = *m;
        const ThreadScope threads(model);
        if (!model.store.loaded) return ZS_ERR_NOT_LOADED;
        const ModelContent c = model.store.content();
        std::int32_t st = ZS_STATUS_UNKNOWN;
        std::int32_t rc = ZS_OK;
        bool exact = true;
        if (c.semidefiniteBlocks > 0 && !conePathFits(model.store)) {
            // DSDP takes continuous models with linear and cone rows only.
            rc = ZS_ERR_NOT_AVAILABLE;
        } else if (conePathFits(model.store)) {
            rc = solveSdp(model, st);
        } else if (convexConeModel(model.store, c)) {
            rc = c.discrete() ? solveConeMinlp(model, st) : solveConeNlp(model, st);
        } else if (c.discrete()) {
            if (c.linear()) {
                rc = solveMilp(model, st);
            } else {
                // The global entry wants its own result items filled; solveGop does that.
                rc = entry == Entry::SolveGOP ? solveGop(model, st) : solveMinlp(model, st);
                exact = false;
                if (rc == ZS_OK)
                    checkUnboundedRelaxation(
                        model, st, c.quadraticOnlyInObjective() && quadraticConvex(model));
            }
        } else if (c.linear()) {
            rc = solveLp(model, method, st);
        } else if (c.quadraticOnlyInObjective() && quadraticConvex(model) &&
                   simplexTakesQuadratic(model.store)) {
            rc = solveQp(model, st);
        } else if (entry == Entry::SolveGOP) {
            rc = solveGop(model, st);
            exact = false;
        } else {
            rc = solveNlp(model, st);
            exact = false;
        }
        Solution& sol = solutionOf(model);
        sol.lastError = rc;
        if (entry == Entry::SolveGOP && exact && (rc == ZS_OK || rc == ZS_ERR_INTERRUPTED)) {
            reportAsGlobal(sol);
            st = sol.gop.status;
        }
        if (status != nullptr) *status = st;
        return rc;
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

}  // namespace

bool quadraticConvex(const Model& model) {
    // The cache lives in the solution store, which a load clears.
    Solution& sol = solutionOf(const_cast<Model&>(model));
    if (sol.convex < 0) sol.convex = decideConvex(model) ? 1 : 0;
    return sol.convex == 1;
}

std::int32_t modelType(const Model& model) {
    const ModelContent c = model.store.content();
    const bool nonlinear = c.nonlinearObjective || c.nonlinearRows > 0;
    const bool quadratic = c.quadraticObjective || c.quadraticRows > 0;
    if (nonlinear) return c.discrete() ? ZS_MODELTYPE_MINLP : ZS_MODELTYPE_NLP;
    if (c.semidefiniteBlocks > 0) return c.discrete() ? ZS_MODELTYPE_MICONE : ZS_MODELTYPE_CONE;
    if (conePathFits(model.store)) return ZS_MODELTYPE_CONE;
    if (convexConeModel(model.store, c))
        return c.discrete() ? ZS_MODELTYPE_MICONE : ZS_MODELTYPE_CONE;
    if (quadratic) {
        const bool convex = quadraticConvex(model);
        if (c.discrete()) return convex ? ZS_MODELTYPE_CONVEX_MIQP : ZS_MODELTYPE_MIQP;
        return convex ? ZS_MODELTYPE_CONVEX_QP : ZS_MODELTYPE_QP;
    }
    return c.discrete() ? ZS_MODELTYPE_MILP : ZS_MODELTYPE_LP;
}

}  // namespace zumra

extern "C" {

int32_t ZSoptimize(ZSmodel model, int32_t method, int32_t* status) {
    return zumra::solveByContent(model, zumra::Entry::Optimize, method, status);
}

int32_t ZSoptimizeQP(ZSmodel model, int32_t* status) {
    return zumra::solveByContent(model, zumra::Entry::OptimizeQP, ZS_METHOD_FREE, status);
}

int32_t ZSsolveMIP(ZSmodel model, int32_t* status) {
    return zumra::solveByContent(model, zumra::Entry::SolveMIP, ZS_METHOD_FREE, status);
}

int32_t ZSsolveGOP(ZSmodel model, int32_t* status) {
    return zumra::solveByContent(model, zumra::Entry::SolveGOP, ZS_METHOD_FREE, status);
}

}  // extern "C"
