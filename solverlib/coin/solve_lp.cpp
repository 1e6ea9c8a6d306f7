// Linear programs through the simplex (primal or dual) or the barrier, and linear rows with
// a convex quadratic objective; the pieces shared with the integer solver.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include <ClpDualRowDantzig.hpp>
#include <ClpDummyMatrix.hpp>
#include <ClpDualRowSteepest.hpp>
#include <ClpPrimalColumnSteepest.hpp>
#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinHelperFunctions.hpp>

#include "callbacks.h"
#include "environment.h"
#include "autodiff.h"
#include "linear_problem.h"
#include "solution.h"
#include "solvers.h"
#include "tape.h"

namespace zumra {

namespace {

constexpr double kFeasibilityCheck = 1e-6;
// A relative gap in the unscaled rows beyond which a scaled answer is solved again
// unscaled, and beyond which an answer is no answer.
constexpr double kUnscaledCheck = 1e-6;
constexpr double kUnscaledFailure = 1e-3;
constexpr double kHugeViolation = 1e300;
// How near a bound a nonlinear solver's point counts as on it.
constexpr double kBoundTolerance = 1e-6;

double toClpBound(double v) {
    if (v >= ZS_INFINITY) return COIN_DBL_MAX;
    if (v <= -ZS_INFINITY) return -COIN_DBL_MAX;
    return v;
}

// The simplex's quadratic code prints a few lines of its own to standard output: they go
// nowhere while it runs, unless the model's log is asked for.
class QuietStandardOutput {
public:
    explicit QuietStandardOutput(bool quiet) {
        if (!quiet) return;
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || sink < 0 || ::dup2(sink, STDOUT_FILENO) < 0) {
            if (saved_ >= 0) ::close(saved_);
            saved_ = -1;
        }
        if (sink >= 0) ::close(sink);
    }
    ~QuietStandardOutput() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int saved_ = -1;
};

// Iterates that ran past the library's infinity: the objective falls without end.
bool diverged(const ContinuousResult& r, double sense) {
    if (sense * r.objective <= -ZS_INFINITY) return true;
    for (double v : r.primal)
        if (!(std::fabs(v) < ZS_INFINITY)) return true;
    return false;
}

double elapsedSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

namespace {

// The value and gradient (one entry per column, dense) of a row at x.
bool rowTangent(const Model& model, const Row& row, std::span<const double> x, double& value,
                std::vector<double>& gradient) {
    gradient.assign(x.size(), 0.0);
    TapeStatus status = TapeStatus::Ok;
    std::int32_t errorWord = -1;
    const Tape tape = Tape::compile(row.code.words(), model.store.numbers, status, errorWord);
    if (status != TapeStatus::Ok) return false;
    const RowDerivatives derivatives(tape);
    const auto columns = derivatives.columns();
    std::vector<double> grad(columns.size());
    EvalHooks hooks;
    hooks.user = [&model](std::span<const double> args, double& result) {
        return callUserFunction(model, args, result);
    };
    AdWorkspace ws;
    if (derivatives.gradient(x, value, grad, &hooks, ws) != TapeStatus::Ok || !std::isfinite(value))
        return false;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (!std::isfinite(grad[k])) return false;
        gradient[static_cast<std::size_t>(columns[k])] += grad[k];
    }
    return true;
}

// lo <= a.x <= hi for a row a.x REL rhs, as Row::linearBounds gives it.
void boundsOf(const Row& row, double rhs, double& lo, double& hi) {
    Row shape;
    shape.type = row.type;
    shape.range = row.range;
    shape.analysis.constant = -rhs;
    shape.linearBounds(lo, hi);
}

std::int32_t buildProblem(const Model& model, bool allowQuadratic, std::span<const double> point,
                          LinearProblem& lp);

}  // namespace

std::int32_t buildLinearProblem(const Model& model, bool allowQuadratic, LinearProblem& lp) {
    return buildProblem(model, allowQuadratic, {}, lp);
}

std::int32_t buildLinearisation(const Model& model, std::span<const double> x, LinearProblem& lp) {
    if (x.size() < static_cast<std::size_t>(model.store.numColumns())) return ZS_ERR_NO_SOLUTION;
    return buildProblem(model, false, x.first(static_cast<std::size_t>(model.store.numColumns())), lp);
}

namespace {

// With a point, every row that is not affine (and the objective) becomes its tangent there.
std::int32_t buildProblem(const Model& model, bool allowQuadratic, std::span<const double> point,
                          LinearProblem& lp) {
    const ModelStore& s = model.store;
    const bool linearise = !point.empty();
    std::vector<double> gradient;
    lp = LinearProblem{};
    lp.columns = s.numColumns();
    lp.rows = s.numRows();
    lp.sense = s.hasObjective && s.objSense < 0 ? -1.0 : 1.0;
    const auto n = static_cast<std::size_t>(lp.columns);
    const auto m = static_cast<std::size_t>(lp.rows);
    lp.colLower.resize(n);
    lp.colUpper.resize(n);
    lp.cost.assign(n, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
        double lo = s.lower[j];
        double hi = s.upper[j];
        if (s.type[j] == 'B') {
            lo = std::max(lo, 0.0);
            hi = std::min(hi, 1.0);
        }
        lp.colLower[j] = toClpBound(lo);
        lp.colUpper[j] = toClpBound(hi);
    }
    if (s.hasObjective && linearise && !s.objective.isAffine()) {
        double value = 0.0;
        if (!rowTangent(model, s.objective, point, value, gradient)) return ZS_ERR_NO_SOLUTION;
        lp.objConstant = value;
        for (std::size_t j = 0; j < n; ++j) {
            lp.cost[j] = lp.sense * gradient[j];
            lp.objConstant -= gradient[j] * point[j];
        }
    } else if (s.hasObjective) {
        const RowAnalysis& a = s.objective.analysis;
        if (a.kind == RowKind::Nonlinear) return ZS_ERR_NOT_AVAILABLE;
        if (a.kind == RowKind::Quadratic && !allowQuadratic) return ZS_ERR_NOT_AVAILABLE;
        lp.objConstant = a.constant;
        for (const LinearTerm& t : a.linear)
            lp.cost[static_cast<std::size_t>(t.column)] += lp.sense * t.coef;
        if (a.kind == RowKind::Quadratic) {
            // 0.5 x'Qx with Q symmetric: a square term c x_j^2 is Q_jj = 2c, a product c x_i x_j
            // is Q_ij = Q_ji = c; each column keeps its entries with row index >= its own.
            std::vector<std::vector<std::pair<std::int32_t, double>>> byColumn(n);
            for (const QuadraticTerm& q : a.quadratic) {
                const std::int32_t c1 = std::min(q.col1, q.col2);
                const std::int32_t c2 = std::max(q.col1, q.col2);
                const double v = lp.sense * (c1 == c2 ? 2.0 * q.coef : q.coef);
                byColumn[static_cast<std::size_t>(c1)].emplace_back(c2, v);
            }
            lp.qStart.assign(n + 1, 0);
            for (std::size_t j = 0; j < n; ++j) {
                auto& col = byColumn[j];
                std::sort(col.begin(), col.end());
                for (std::size_t k = 0; k < col.size(); ++k) {
                    if (!lp.qIndex.empty() && k > 0 && col[k].first == col[k - 1].first) {
                        lp.qValue.back() += col[k].second;
                        continue;
                    }
                    lp.qIndex.push_back(col[k].first);
                    lp.qValue.push_back(col[k].second);
                }
                lp.qStart[j + 1] = static_cast<std::int32_t>(lp.qIndex.size());
            }
        }
    }
    lp.rowLower.resize(m);
    lp.rowUpper.resize(m);
    // Column-ordered by a counting pass: the triplet constructor sorts, and on a million
    // columns that costs more than reading the whole file.
    // The arrays become the matrix's own (it frees them with delete[]): no copy of a
    // million columns' worth.
    auto start = std::make_unique<CoinBigIndex[]>(n + 1);
    // Tangent rows of a linearised model, kept by row for the filling pass.
    std::vector<std::pair<std::size_t, std::vector<std::pair<int, double>>>> tangents;
    for (std::size_t i = 0; i < m; ++i) {
        const Row& r = s.rows[i];
        if (!r.isAffine() && linearise) {
            // f(x) + g.(y - x) REL 0 is g.y REL g.x - f(x).
            double value = 0.0;
            if (!rowTangent(model, r, point, value, gradient)) return ZS_ERR_NO_SOLUTION;
            double rhs = -value;
            std::vector<std::pair<int, double>> terms;
            for (std::size_t j = 0; j < n; ++j) {
                if (gradient[j] == 0.0) continue;
                rhs += gradient[j] * point[j];
                terms.emplace_back(static_cast<int>(j), gradient[j]);
                ++start[j + 1];
            }
            tangents.emplace_back(i, std::move(terms));
            double lo = 0.0;
            double hi = 0.0;
            boundsOf(r, rhs, lo, hi);
            lp.rowLower[i] = toClpBound(lo);
            lp.rowUpper[i] = toClpBound(hi);
            continue;
        }
        if (!r.isAffine()) return ZS_ERR_NOT_AVAILABLE;
        for (const LinearTerm& t : r.analysis.linear)
            ++start[static_cast<std::size_t>(t.column) + 1];
    }
    for (std::size_t j = 0; j < n; ++j) start[j + 1] += start[j];
    const auto nonzeros = static_cast<std::size_t>(start[n]);
    auto index = std::make_unique_for_overwrite<int[]>(nonzeros);
    auto value = std::make_unique_for_overwrite<double[]>(nonzeros);
    // Each column's start serves as its fill cursor, and ends on the next column's start.
    CoinBigIndex* next = start.get();
    auto tangent = tangents.begin();
    for (std::size_t i = 0; i < m; ++i) {
        if (tangent != tangents.end() && tangent->first == i) {
            for (const auto& [j, g] : tangent->second) {
                const auto k = static_cast<std::size_t>(next[static_cast<std::size_t>(j)]++);
                index[k] = static_cast<int>(i);
                value[k] = g;
            }
            ++tangent;
            continue;
        }
        const Row& r = s.rows[i];
        double lo = 0.0;
        double hi = 0.0;
        r.linearBounds(lo, hi);
        lp.rowLower[i] = toClpBound(lo);
        lp.rowUpper[i] = toClpBound(hi);
        for (const LinearTerm& t : r.analysis.linear) {
            const auto k = static_cast<std::size_t>(next[static_cast<std::size_t>(t.column)]++);
            index[k] = static_cast<int>(i);
            value[k] = static_cast<double>(t.coef);  // a copy: the term is packed
        }
    }
    for (std::size_t j = n; j > 0; --j) start[j] = start[j - 1];
    start[0] = 0;
    double* elements = value.release();
    int* indices = index.release();
    CoinBigIndex* starts = start.release();
    int* lengths = nullptr;
    lp.matrix.assignMatrix(true, lp.rows, lp.columns, static_cast<CoinBigIndex>(nonzeros),
                           elements, indices, starts, lengths);
    return ZS_OK;
}

}  // namespace

bool presolveCanTake(const LinearProblem& lp) {
    constexpr double kPresolveLarge = 1e20;
    auto fits = [](double v) {
        return std::fabs(v) <= kPresolveLarge || std::fabs(v) >= COIN_DBL_MAX;
    };
    return std::all_of(lp.rowLower.begin(), lp.rowLower.end(), fits) &&
           std::all_of(lp.rowUpper.begin(), lp.rowUpper.end(), fits);
}

namespace {

void loadQuadraticPart(ClpSimplex& clp, const LinearProblem& lp) {
    clp.setOptimizationDirection(1.0);
    if (!lp.qStart.empty())
        clp.loadQuadraticObjective(lp.columns, lp.qStart.data(), lp.qIndex.data(),
                                   lp.qValue.data());
}

}  // namespace

void loadLinearProblem(ClpSimplex& clp, const LinearProblem& lp) {
    clp.loadProblem(lp.matrix, lp.colLower.data(), lp.colUpper.data(), lp.cost.data(),
                    lp.rowLower.data(), lp.rowUpper.data());
    loadQuadraticPart(clp, lp);
}

void handOverLinearProblem(ClpSimplex& clp, LinearProblem& lp) {
    // Loaded with a stand-in of the right shape that holds nothing, then given lp's own:
    // the solver does not change the matrix it holds.
    const ClpDummyMatrix shape(lp.columns, lp.rows, 0);
    clp.loadProblem(shape, lp.colLower.data(), lp.colUpper.data(), lp.cost.data(),
                    lp.rowLower.data(), lp.rowUpper.data());
    auto matrix = std::make_unique<CoinPackedMatrix>();
    matrix->swap(lp.matrix);
    clp.replaceMatrix(matrix.release(), true);
    loadQuadraticPart(clp, lp);
}

ModelLogHandler::ModelLogHandler(const Model* model) : model_(model) {
    setLogLevel(model != nullptr && model->hasLog() ? 1 : 0);
}

int ModelLogHandler::print() {
    if (model_ != nullptr) model_->log(messageBuffer());
    return 0;
}

CoinMessageHandler* ModelLogHandler::clone() const {
    return new ModelLogHandler(*this);
}

ClpProgressHandler::ClpProgressHandler(Model* model, std::int32_t location, double sense,
                                       double constant, std::shared_ptr<bool> stopRequested,
                                       bool mayStop)
    : model_(model),
      location_(location),
      sense_(sense),
      constant_(constant),
      stop_(std::move(stopRequested)),
      mayStop_(mayStop) {}

int ClpProgressHandler::event(Event whichEvent) {
    if (whichEvent != endOfIteration || model_ == nullptr || simplex() == nullptr) return -1;
    if (*stop_) return mayStop_ ? 0 : -1;
    if (!hasProgressCallback(*model_)) return -1;
    // The callbacks post to a window: a few times a second is plenty.
    const auto now = std::chrono::steady_clock::now();
    if (last_.time_since_epoch().count() != 0 && now - last_ < std::chrono::milliseconds(20))
        return -1;
    last_ = now;
    Progress p;
    const ClpSimplex* clp = simplex();
    p.iterations = clp->numberIterations();
    p.objective = sense_ * clp->rawObjectiveValue() + constant_;
    p.infeasibility = clp->sumPrimalInfeasibilities();
    p.status = p.infeasibility <= kFeasibilityCheck ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
    p.method = location_ == ZS_LOC_DUAL ? ZS_METHOD_DUAL : ZS_METHOD_PRIMAL;
    if (reportProgress(*model_, location_, p)) {
        *stop_ = true;
        return mayStop_ ? 0 : -1;
    }
    return -1;
}

ClpEventHandler* ClpProgressHandler::clone() const {
    return new ClpProgressHandler(*this);
}

double positiveMin(double a, double b) {
    if (a > 0 && b > 0) return std::min(a, b);
    if (a > 0) return a;
    if (b > 0) return b;
    return -1.0;
}

void readLinearSolution(const Model& model, const LinearProblem& lp, ClpSimplex& clp,
                        ContinuousResult& result) {
    const auto n = static_cast<std::size_t>(lp.columns);
    const auto m = static_cast<std::size_t>(lp.rows);
    const double* x = clp.primalColumnSolution();
    const double* y = clp.dualRowSolution();
    const double* d = clp.dualColumnSolution();
    const double* act = clp.primalRowSolution();
    result.primal.assign(x, x + n);
    result.dual.resize(m);
    result.reducedCosts.resize(n);
    result.slacks.resize(m);
    result.rowBasis.resize(m);
    result.columnBasis.resize(n);
    for (std::size_t i = 0; i < m; ++i) {
        result.dual[i] = lp.sense * y[i];
        const Row& r = model.store.rows[i];
        result.slacks[i] = slackOf(r.type, act[i] - r.rhs());
        result.rowBasis[i] = static_cast<std::int32_t>(clp.getRowStatus(static_cast<int>(i)));
    }
    for (std::size_t j = 0; j < n; ++j) {
        result.reducedCosts[j] = lp.sense * d[j];
        result.columnBasis[j] = static_cast<std::int32_t>(clp.getColumnStatus(static_cast<int>(j)));
    }
    double obj = 0.0;
    for (std::size_t j = 0; j < n; ++j) obj += lp.cost[j] * x[j];
    if (!lp.qStart.empty()) {
        for (std::size_t j = 0; j < n; ++j)
            for (auto k = lp.qStart[j]; k < lp.qStart[j + 1]; ++k) {
                const auto i = static_cast<std::size_t>(lp.qIndex[static_cast<std::size_t>(k)]);
                const double q = lp.qValue[static_cast<std::size_t>(k)];
                obj += (i == j ? 0.5 : 1.0) * q * x[i] * x[j];
            }
    }
    result.objective = lp.sense * obj + lp.objConstant;
    result.dualObjective = lp.sense * clp.rawObjectiveValue() + lp.objConstant;
    result.primalInfeasibility = clp.sumPrimalInfeasibilities();
    result.dualInfeasibility = clp.sumDualInfeasibilities();
}

namespace {

// Limits and tolerances of the model's parameters.
void applyLpParameters(const Model& model, ClpSimplex& clp) {
    const double timeLimit = positiveMin(model.doubleParam(ZS_IPARAM_LP_TIMLMT),
                                         model.doubleParam(ZS_IPARAM_SOLVER_TIMLMT));
    if (timeLimit > 0) clp.setMaximumSeconds(timeLimit);
    double iterLimit = positiveMin(model.doubleParam(ZS_IPARAM_LP_ITRLMT),
                                   model.doubleParam(ZS_DPARAM_SOLVER_ITRLMT));
    if (iterLimit > 0) clp.setMaximumIterations(static_cast<int>(std::min(iterLimit, 2.0e9)));
    const double feas = model.doubleParam(ZS_DPARAM_LP_PRIMAL_FEASTOL);
    if (feas > 0 && feas < 1) clp.setPrimalTolerance(feas);
    const double opt = model.doubleParam(ZS_DPARAM_LP_OPTTOL);
    if (opt > 0 && opt < 1) clp.setDualTolerance(opt);
    const int refactor = model.intParam(ZS_IPARAM_SPLEX_REFACFRQ);
    if (refactor > 0) clp.setFactorizationFrequency(refactor);
    clp.scaling(model.intParam(ZS_IPARAM_LP_SCALE) != 0 ? 3 : 0);
    // Perturb from the start, as the clp program does: Clp's own default perturbs only once
    // the dual stalls, and on a degenerate transportation model it then takes five times
    // the iterations.
    clp.setPerturbation(50);
    // Pricing: -1 leaves the solver's own choice.
    switch (model.intParam(ZS_IPARAM_SPLEX_PPRICING)) {
        case 0: {
            ClpPrimalColumnSteepest partial(2);
            clp.setPrimalColumnPivotAlgorithm(partial);
            break;
        }
        case 1: {
            ClpPrimalColumnSteepest devex(0);
            clp.setPrimalColumnPivotAlgorithm(devex);
            break;
        }
        default: break;
    }
    const int dualPricing = model.intParam(ZS_IPARAM_SPLEX_DPRICING);
    if (dualPricing == 0) {
        ClpDualRowDantzig dantzig;
        clp.setDualRowPivotAlgorithm(dantzig);
    } else if (dualPricing >= 1 && dualPricing <= 3) {
        ClpDualRowSteepest steepest(dualPricing);
        clp.setDualRowPivotAlgorithm(steepest);
    }
}

// The library status of a finished (or stopped) simplex or barrier solve.
std::int32_t lpStatus(const ClpSimplex& clp, bool basic, bool stoppedByCallback) {
    const bool feasible = clp.sumPrimalInfeasibilities() <= kFeasibilityCheck &&
                          clp.numberPrimalInfeasibilities() == 0;
    if (stoppedByCallback) return feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
    switch (clp.problemStatus()) {
        case 0: return basic ? ZS_STATUS_BASIC_OPTIMAL : ZS_STATUS_OPTIMAL;
        case 1: return ZS_STATUS_INFEASIBLE;
        case 2: return feasible ? ZS_STATUS_UNBOUNDED : ZS_STATUS_INFEASIBLE_OR_UNBOUNDED;
        case 3: return feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
        case 4: return ZS_STATUS_NUMERICAL_ERROR;
        default: return feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
    }
}

// How far the answer fails in the model as given: the largest gap, relative to the row's
// size, between a row's activity recomputed from the columns' values and the solver's, or
// between it and the row's bounds. Scaling a matrix whose coefficients span many orders
// (1e24*X + Y over 1e20*X + Y <= 45) can end in an "optimum" whose unscaled point is
// another one, or no point of the model at all.
double unscaledViolation(const LinearProblem& lp, ClpSimplex& clp) {
    const auto m = static_cast<std::size_t>(lp.rows);
    const double* x = clp.primalColumnSolution();
    const double* act = clp.primalRowSolution();
    std::vector<double> ax(m, 0.0);
    const CoinPackedMatrix& a = *clp.matrix();
    const CoinBigIndex* start = a.getVectorStarts();
    const int* length = a.getVectorLengths();
    const int* index = a.getIndices();
    const double* value = a.getElements();
    std::vector<double> scale(m, 1.0);  // the largest term of each row
    double worst = 0.0;
    for (int j = 0; j < a.getNumCols(); ++j)
        for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
            const auto i = static_cast<std::size_t>(index[k]);
            const double term = value[k] * x[j];
            ax[i] += term;
            scale[i] = std::max(scale[i], std::fabs(term));
        }
    for (std::size_t i = 0; i < m; ++i) {
        double size = scale[i];
        for (const double bound : {lp.rowLower[i], lp.rowUpper[i]})
            if (std::fabs(bound) < 1e30) size = std::max(size, std::fabs(bound));
        if (!std::isfinite(ax[i]) || !std::isfinite(act[i])) return kHugeViolation;
        const double gap = std::max({std::fabs(ax[i] - act[i]), lp.rowLower[i] - ax[i],
                                     ax[i] - lp.rowUpper[i]});
        worst = std::max(worst, gap / size);
    }
    return worst;
}

// A model with no columns: its rows are constants, feasible or not.
std::int32_t solveEmpty(Model& model, std::int32_t& status) {
    Solution& sol = solutionOf(model);
    ContinuousResult& r = sol.lp;
    r = ContinuousResult{};
    r.solved = true;
    const ModelStore& s = model.store;
    r.slacks.resize(static_cast<std::size_t>(s.numRows()));
    r.dual.assign(r.slacks.size(), 0.0);
    r.rowBasis.assign(r.slacks.size(), 1);
    bool feasible = true;
    for (std::size_t i = 0; i < r.slacks.size(); ++i) {
        const Row& row = s.rows[i];
        r.slacks[i] = slackOf(row.type, row.analysis.constant);
        const double sl = r.slacks[i];
        if (row.type == 'E' ? std::fabs(sl) > kFeasibilityCheck : sl < -kFeasibilityCheck)
            feasible = false;
    }
    r.objective = s.hasObjective ? s.objective.analysis.constant : 0.0;
    r.dualObjective = r.objective;
    r.status = feasible ? ZS_STATUS_OPTIMAL : ZS_STATUS_INFEASIBLE;
    sol.last = Solution::Last::Continuous;
    status = r.status;
    return ZS_OK;
}

// The solver takes lp's matrix.
std::int32_t runClp(Model& model, LinearProblem& lp, std::int32_t method,
                    std::int32_t& status) {
    const auto t0 = std::chrono::steady_clock::now();
    ModelLogHandler log(&model);
    ClpSimplex clp;
    clp.passInMessageHandler(&log);
    handOverLinearProblem(clp, lp);
    applyLpParameters(model, clp);
    auto stop = std::make_shared<bool>(false);
    const std::int32_t location = method == ZS_METHOD_DUAL      ? ZS_LOC_DUAL
                                  : method == ZS_METHOD_BARRIER ? ZS_LOC_BARRIER
                                                                : ZS_LOC_PRIMAL;
    ClpProgressHandler progress(&model, location, lp.sense, lp.objConstant, stop, true);
    clp.passInEventHandler(&progress);

    const bool quadratic = !lp.qStart.empty();
    // The quadratic primal ends with a status after this many iterations unless asked
    // for fewer.
    constexpr int kQuadraticIterations = 100000;
    if (quadratic) clp.setMaximumIterations(std::min(clp.maximumIterations(), kQuadraticIterations));
    const bool presolve = model.intParam(ZS_IPARAM_LP_PRESOLVE) != 0 && presolveCanTake(lp);
    ClpSolve options;
    options.setPresolveType(presolve ? ClpSolve::presolveOn : ClpSolve::presolveOff);
    bool basic = true;
    std::int32_t usedMethod = method;
    switch (method) {
        case ZS_METHOD_PRIMAL: options.setSolveType(ClpSolve::usePrimal); break;
        case ZS_METHOD_DUAL:
            options.setSolveType(quadratic ? ClpSolve::usePrimal : ClpSolve::useDual);
            break;
        case ZS_METHOD_BARRIER:
            if (model.intParam(ZS_IPARAM_LP_CROSSOVER) != 0 || quadratic) {
                options.setSolveType(ClpSolve::useBarrier);
            } else {
                options.setSolveType(ClpSolve::useBarrierNoCross);
                basic = false;
            }
            break;
        default:
            // The clp program's own default: Clp's automatic choice (the dual simplex for
            // nearly every LP, the primal with its crash where the choice finds it better)
            // after presolve, scaled and perturbed as above; on the sample and generated
            // models it takes the same iterations as that program.
            options.setSolveType(quadratic ? ClpSolve::usePrimal : ClpSolve::automatic);
            usedMethod = quadratic ? ZS_METHOD_PRIMAL : ZS_METHOD_DUAL;
            break;
    }
    if (quadratic) basic = false;
    // A primal start keeps its choice of crash but never sprints: on a model with many
    // more columns than rows whose slack basis is infeasible, Clp's sprint adds artificial
    // columns and then reads the column lengths of the matrix without them past its end,
    // printing to standard output a count that depends on what lies there. Without it the
    // column-heavy models take as long.
    constexpr int kPrimalStart = 1;
    constexpr int kInitiativeButNoSprint = 6;
    options.setSpecialOption(kPrimalStart, kInitiativeButNoSprint);
    {
        const QuietStandardOutput quiet(quadratic && !model.hasLog());
        clp.initialSolve(options);
    }
    // A stop from a callback inside the presolved problem leaves no status of its own.
    bool stopped = *stop;
    bool unsound = false;
    if (!quadratic && !stopped && clp.problemStatus() == 0) {
        const double scaled = unscaledViolation(lp, clp);
        if (scaled > kUnscaledCheck) {
            // again on the matrix as it is, and the better of the two answers kept
            ClpSimplex first(clp);
            lp.matrix.swap(*clp.matrix());
            loadLinearProblem(clp, lp);
            clp.scaling(0);
            clp.initialSolve(options);
            stopped = *stop;
            const double unscaled =
                clp.problemStatus() == 0 ? unscaledViolation(lp, clp) : kHugeViolation;
            if (!stopped && unscaled >= scaled) clp = first;
            unsound = !stopped && std::min(scaled, unscaled) > kUnscaledFailure;
        }
    }

    Solution& sol = solutionOf(model);
    ContinuousResult& r = sol.lp;
    r = ContinuousResult{};
    r.solved = true;
    r.method = usedMethod;
    readLinearSolution(model, lp, clp, r);
    r.status = unsound ? ZS_STATUS_NUMERICAL_ERROR : lpStatus(clp, basic, stopped);
    // The quadratic primal may end "optimal" on a point that ran off along a ray.
    if (quadratic && !stopped && (r.status == ZS_STATUS_OPTIMAL || r.status == ZS_STATUS_FEASIBLE) &&
        diverged(r, lp.sense))
        r.status = ZS_STATUS_UNBOUNDED;
    if (method == ZS_METHOD_BARRIER) {
        r.barrierIterations = clp.numberIterations();
    } else {
        r.simplexIterations = clp.numberIterations();
    }
    r.seconds = elapsedSince(t0);
    sol.last = Solution::Last::Continuous;
    sol.ranges = Ranges{};

    Progress p;
    p.status = r.status;
    p.iterations = clp.numberIterations();
    p.objective = r.objective;
    p.infeasibility = r.primalInfeasibility;
    p.method = usedMethod;
    p.seconds = r.seconds;
    const bool stopAtEnd = reportProgress(model, location, p, r.primal);
    status = r.status;
    return stopped || stopAtEnd ? ZS_ERR_INTERRUPTED : ZS_OK;
}

}  // namespace

namespace {

double finiteOrInfinite(double v) {
    return v >= ZS_INFINITY ? ZS_INFINITE_VALUE : v;
}

// Ranges of lp at its optimum, reached again from the basis and point given (each may be
// empty). Rows are those of the model, in its order.
std::int32_t rangeProblem(Model& model, const LinearProblem& lp,
                          std::span<const std::int32_t> columnBasis,
                          std::span<const std::int32_t> rowBasis, std::span<const double> x,
                          Ranges& rg) {
    const ModelStore& s = model.store;
    const auto n = static_cast<std::size_t>(lp.columns);
    const auto m = static_cast<std::size_t>(lp.rows);
    rg.objDecrease.assign(n, 0.0);
    rg.objIncrease.assign(n, 0.0);
    rg.rhsDecrease.assign(m, 0.0);
    rg.rhsIncrease.assign(m, 0.0);
    rg.boundDecrease.assign(n, 0.0);
    rg.boundIncrease.assign(n, 0.0);
    if (n == 0) return ZS_OK;

    // Back to the optimal basis, unscaled, so that the tableau is at hand.
    ModelLogHandler log(&model);
    ClpSimplex clp;
    clp.passInMessageHandler(&log);
    loadLinearProblem(clp, lp);
    clp.scaling(0);
    if (columnBasis.size() == n && rowBasis.size() == m) {
        for (std::size_t j = 0; j < n; ++j)
            clp.setColumnStatus(static_cast<int>(j),
                                static_cast<ClpSimplex::Status>(columnBasis[j]));
        for (std::size_t i = 0; i < m; ++i)
            clp.setRowStatus(static_cast<int>(i), static_cast<ClpSimplex::Status>(rowBasis[i]));
    }
    if (x.size() == n) clp.setColSolution(x.data());
    clp.primal();
    if (clp.problemStatus() != 0) return ZS_ERR_NO_SOLUTION;

    std::vector<int> which(n);
    for (std::size_t j = 0; j < n; ++j) which[j] = static_cast<int>(j);
    std::vector<double> up(n), down(n);
    std::vector<int> upSeq(n), downSeq(n);
    if (clp.dualRanging(static_cast<int>(n), which.data(), up.data(), upSeq.data(), down.data(),
                        downSeq.data()) != 0)
        return ZS_ERR_NO_SOLUTION;
    for (std::size_t j = 0; j < n; ++j) {
        // The solver minimised sense * c: a rise of c is a fall of its coefficient when maximising.
        const double inc = lp.sense > 0 ? up[j] : down[j];
        const double dec = lp.sense > 0 ? down[j] : up[j];
        rg.objIncrease[j] = finiteOrInfinite(inc);
        rg.objDecrease[j] = finiteOrInfinite(dec);
    }

    // Right-hand sides: a binding row moves its bound as far as the basis allows; a row with
    // room moves until it binds. Column values likewise: one at a bound moves with it, one
    // between its bounds until it meets one.
    const double* act = clp.primalRowSolution();
    const double* value = clp.primalColumnSolution();
    std::vector<int> binding;
    for (std::size_t i = 0; i < m; ++i) {
        if (clp.getRowStatus(static_cast<int>(i)) != ClpSimplex::basic) {
            binding.push_back(static_cast<int>(n + i));
            continue;
        }
        const char type = s.rows[i].type;
        if (type == 'L') {
            rg.rhsIncrease[i] = ZS_INFINITE_VALUE;
            rg.rhsDecrease[i] = std::max(0.0, lp.rowUpper[i] - act[i]);
        } else if (type == 'G') {
            rg.rhsIncrease[i] = std::max(0.0, act[i] - lp.rowLower[i]);
            rg.rhsDecrease[i] = ZS_INFINITE_VALUE;
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (clp.getColumnStatus(static_cast<int>(j)) != ClpSimplex::basic) {
            binding.push_back(static_cast<int>(j));
            continue;
        }
        rg.boundDecrease[j] = lp.colLower[j] <= -COIN_DBL_MAX ? ZS_INFINITE_VALUE
                                                              : std::max(0.0, value[j] - lp.colLower[j]);
        rg.boundIncrease[j] = lp.colUpper[j] >= COIN_DBL_MAX ? ZS_INFINITE_VALUE
                                                             : std::max(0.0, lp.colUpper[j] - value[j]);
    }
    if (!binding.empty()) {
        const auto k = binding.size();
        std::vector<double> vUp(k), vDown(k);
        std::vector<int> sUp(k), sDown(k);
        if (clp.primalRanging(static_cast<int>(k), binding.data(), vUp.data(), sUp.data(),
                              vDown.data(), sDown.data()) != 0)
            return ZS_ERR_NO_SOLUTION;
        for (std::size_t t = 0; t < k; ++t) {
            const auto seq = static_cast<std::size_t>(binding[t]);
            if (seq < n) {
                rg.boundIncrease[seq] = finiteOrInfinite(vUp[t]);
                rg.boundDecrease[seq] = finiteOrInfinite(vDown[t]);
            } else {
                rg.rhsIncrease[seq - n] = finiteOrInfinite(vUp[t]);
                rg.rhsDecrease[seq - n] = finiteOrInfinite(vDown[t]);
            }
        }
    }
    return ZS_OK;
}

std::int32_t rangesOf(Model& model, Solution& sol, Ranges& rg) {
    const ModelStore& s = model.store;
    const ModelContent content = s.content();
    if (!content.linear()) return ZS_ERR_NOT_AVAILABLE;
    const bool optimal =
        sol.lp.status == ZS_STATUS_OPTIMAL || sol.lp.status == ZS_STATUS_BASIC_OPTIMAL;
    if (!sol.lp.solved || !optimal) return ZS_ERR_NO_SOLUTION;
    LinearProblem lp;
    if (const std::int32_t rc = buildLinearProblem(model, false, lp); rc != ZS_OK) return rc;
    if (content.discrete()) {
        if (!sol.mip.hasSolution) return ZS_ERR_NO_SOLUTION;
        fixDecisions(s, sol.mip.primal, lp);
    }
    return rangeProblem(model, lp, sol.lp.columnBasis, sol.lp.rowBasis, sol.lp.primal, rg);
}

// The basis a point suggests for lp: columns at a bound and rows at a side are nonbasic.
void basisAt(const LinearProblem& lp, std::span<const double> x,
             std::vector<std::int32_t>& columnBasis, std::vector<std::int32_t>& rowBasis) {
    const auto n = static_cast<std::size_t>(lp.columns);
    const auto m = static_cast<std::size_t>(lp.rows);
    const auto near = [](double a, double b) {
        return std::fabs(a - b) <= kBoundTolerance * std::max(1.0, std::fabs(b));
    };
    const auto status = [&](double v, double lo, double hi) {
        if (lo > -COIN_DBL_MAX && near(v, lo)) return ClpSimplex::atLowerBound;
        if (hi < COIN_DBL_MAX && near(v, hi)) return ClpSimplex::atUpperBound;
        return ClpSimplex::basic;
    };
    columnBasis.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        columnBasis[j] = status(x[j], lp.colLower[j], lp.colUpper[j]);
    std::vector<double> act(m, 0.0);
    lp.matrix.times(x.data(), act.data());
    rowBasis.resize(m);
    // A row's status names its slack's bound, the opposite of the activity's side.
    for (std::size_t i = 0; i < m; ++i) {
        const ClpSimplex::Status st = status(act[i], lp.rowLower[i], lp.rowUpper[i]);
        rowBasis[i] = st == ClpSimplex::atLowerBound   ? ClpSimplex::atUpperBound
                      : st == ClpSimplex::atUpperBound ? ClpSimplex::atLowerBound
                                                       : ClpSimplex::basic;
    }
}

// The ranges of a nonlinear model on its linearisation at the point the last solve found
// (integers fixed there): the rows and the objective replaced by their tangents.
std::int32_t nonlinearRangesOf(Model& model, Solution& sol, Ranges& rg) {
    const ModelStore& s = model.store;
    const bool integer = sol.last == Solution::Last::Integer;
    const std::vector<double>& x = integer ? sol.mip.primal : sol.lp.primal;
    if (integer && !sol.mip.hasSolution) return ZS_ERR_NO_SOLUTION;
    if (!integer) {
        const std::int32_t st = sol.lp.status;
        if (!sol.lp.solved || (st != ZS_STATUS_OPTIMAL && st != ZS_STATUS_BASIC_OPTIMAL &&
                               st != ZS_STATUS_LOCAL_OPTIMAL))
            return ZS_ERR_NO_SOLUTION;
    }
    LinearProblem lp;
    if (const std::int32_t rc = buildLinearisation(model, x, lp); rc != ZS_OK) return rc;
    if (s.content().discrete()) fixDecisions(s, x, lp);
    std::vector<std::int32_t> columnBasis, rowBasis;
    basisAt(lp, x, columnBasis, rowBasis);
    return rangeProblem(model, lp, columnBasis, rowBasis, x, rg);
}

}  // namespace

std::int32_t computeRanges(Model& model) {
    Solution& sol = solutionOf(model);
    Ranges& rg = sol.ranges;
    if (!rg.done) {
        rg.error = rangesOf(model, sol, rg);
        rg.done = true;
    }
    return rg.error;
}

std::int32_t computeNonlinearRanges(Model& model) {
    if (model.store.content().linear()) return computeRanges(model);
    Solution& sol = solutionOf(model);
    Ranges& rg = sol.ranges;
    if (!rg.done) {
        rg.error = nonlinearRangesOf(model, sol, rg);
        rg.done = true;
    }
    return rg.error;
}

std::int32_t solveLp(Model& model, std::int32_t method, std::int32_t& status) {
    if (model.store.numColumns() == 0) return solveEmpty(model, status);
    LinearProblem lp;
    if (const std::int32_t rc = buildLinearProblem(model, false, lp); rc != ZS_OK) return rc;
    return runClp(model, lp, method, status);
}

std::int32_t solveQp(Model& model, std::int32_t& status) {
    if (model.store.numColumns() == 0) return solveEmpty(model, status);
    LinearProblem lp;
    if (const std::int32_t rc = buildLinearProblem(model, true, lp); rc != ZS_OK) return rc;
    return runClp(model, lp, ZS_METHOD_FREE, status);
}

}  // namespace zumra
