// Irreducible infeasible and unbounded sets of linear and integer-linear models, found by
// deletion filters: start from a set known to be infeasible (or unbounded), try to drop each
// member in turn and keep the drop whenever what is left still has no solution.
//
// Infeasibility: the members are the rows, the finite bounds and the integrality
// requirements. Each test solves a feasibility problem (no objective) with the members
// that are off relaxed; a linear test warm-starts one simplex from the last basis, an
// integer test first tries its relaxation and runs the branch and cut only when that is
// feasible. The Farkas ray of the first infeasible relaxation narrows the start.
//
// Unboundedness: a model that is feasible is unbounded exactly when its recession cone holds
// a ray d with c.d < 0, and bounding column j takes away the rays with d_j != 0. So the
// filter runs over the columns of one small linear program in d.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <vector>

#include <CbcModel.hpp>
#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinHelperFunctions.hpp>
#include <OsiClpSolverInterface.hpp>

#include "callbacks.h"
#include "environment.h"
#include "linear_problem.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "coin_entries.h"
#include "solvers.h"

namespace zumra {

namespace {

constexpr double kTol = 1e-7;
constexpr double kRayTol = 1e-9;
constexpr int kIntegerTestNodes = 1000;

// What ZSgetIIS and ZSgetIUS hand out, per model.
struct IisResult {
    std::vector<std::int32_t> sufRows, necRows;
    std::vector<std::int32_t> sufCols, necCols, sufTypes, necTypes;
};
struct IusResult {
    std::vector<std::int32_t> suf, nec;
};
struct Results {
    std::weak_ptr<Model> owner;
    bool hasIis = false, hasIus = false;
    IisResult iis;
    IusResult ius;
};

std::mutex& resultsMutex() {
    static std::mutex m;
    return m;
}

std::map<ZSmodel, Results>& resultTable() {
    static std::map<ZSmodel, Results> table;
    return table;
}

// The entry of a live model; entries of deleted models are dropped on the way.
Results& resultsOf(const std::shared_ptr<Model>& model) {
    auto& table = resultTable();
    for (auto it = table.begin(); it != table.end();) {
        if (it->second.owner.expired())
            it = table.erase(it);
        else
            ++it;
    }
    Results& r = table[model->handle];
    if (r.owner.lock() != model) r = Results{};
    r.owner = model;
    return r;
}

bool levelHas(std::int32_t level, std::int32_t part) {
    return level <= 0 || (level & part) != 0;
}

double clpBound(double v) {
    if (v >= ZS_INFINITY) return COIN_DBL_MAX;
    if (v <= -ZS_INFINITY) return -COIN_DBL_MAX;
    return v;
}

bool finite(double v) { return std::fabs(v) < 1e30; }

bool isIntegerColumn(char t) { return t == 'I' || t == 'B'; }

// Stops of a search: the callback, the iteration limit, the time limit.
class SearchBudget {
public:
    SearchBudget(Model& model, std::int32_t status)
        : model_(model), status_(status), start_(std::chrono::steady_clock::now()) {
        const double it = model.doubleParam(ZS_DPARAM_SOLVER_ITRLMT);
        iterationLimit_ = it > 0 ? it : -1.0;
        const double t = model.doubleParam(ZS_IPARAM_SOLVER_TIMLMT);
        timeLimit_ = t > 0 ? t : -1.0;
    }
    void addIterations(std::int64_t n) { iterations_ += n; }
    // 0 to go on, else the code that ends the search.
    std::int32_t check(std::int32_t members) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        Progress p;
        p.status = status_;
        p.iterations = static_cast<std::int32_t>(std::min<std::int64_t>(iterations_, 2147483640));
        p.infeasibility = members;
        p.seconds = seconds;
        if (reportProgress(model_, ZS_LOC_IIS, p)) return ZS_ERR_INTERRUPTED;
        if (iterationLimit_ > 0 && static_cast<double>(iterations_) >= iterationLimit_)
            return ZS_ERR_ITERATION_LIMIT;
        if (timeLimit_ > 0 && seconds >= timeLimit_) return ZS_ERR_TIME_LIMIT;
        return ZS_OK;
    }

private:
    Model& model_;
    std::int32_t status_;  // what the model is found to be, for the callback
    std::chrono::steady_clock::time_point start_;
    double iterationLimit_ = -1.0, timeLimit_ = -1.0;
    std::int64_t iterations_ = 0;
};

// One simplex reused by the tests of a search, warm from the last basis.
class FeasibilitySolver {
public:
    FeasibilitySolver(Model& model, const LinearProblem& lp)
        : log_(&model),
          cold_(model.intParam(ZS_IPARAM_IIS_COLD_SOLVER)),
          warm_(model.intParam(ZS_IPARAM_IIS_WARM_SOLVER)) {
        clp_.passInMessageHandler(&log_);
        clp_.loadProblem(lp.matrix, lp.colLower.data(), lp.colUpper.data(), nullptr,
                         lp.rowLower.data(), lp.rowUpper.data());
        clp_.setOptimizationDirection(1.0);
        const double feas = model.doubleParam(ZS_DPARAM_LP_PRIMAL_FEASTOL);
        if (feas > 0 && feas < 1) clp_.setPrimalTolerance(feas);
    }

    // 1 feasible, 0 infeasible, -1 undecided. The ray of an infeasible answer is left in
    // the simplex when the dual method found it.
    int solve(std::span<const double> colLo, std::span<const double> colUp,
              std::span<const double> rowLo, std::span<const double> rowUp,
              SearchBudget& budget) {
        for (std::size_t j = 0; j < colLo.size(); ++j)
            if (colLo[j] > colUp[j] + kTol) return 0;
        for (std::size_t i = 0; i < rowLo.size(); ++i)
            if (rowLo[i] > rowUp[i] + kTol) return 0;
        if (colLo.empty()) {
            for (std::size_t i = 0; i < rowLo.size(); ++i)
                if (rowLo[i] > kTol || rowUp[i] < -kTol) return 0;
            return 1;
        }
        clp_.chgColumnLower(colLo.data());
        clp_.chgColumnUpper(colUp.data());
        clp_.chgRowLower(rowLo.data());
        clp_.chgRowUpper(rowUp.data());
        const std::int32_t method = solved_ ? warm_ : cold_;
        if (!solved_ && method == ZS_METHOD_BARRIER) {
            ClpSolve options;
            options.setSolveType(ClpSolve::useBarrier);
            options.setPresolveType(ClpSolve::presolveOff);
            clp_.initialSolve(options);
        } else if (method == ZS_METHOD_PRIMAL) {
            clp_.primal();
        } else {
            clp_.dual();
        }
        solved_ = true;
        budget.addIterations(clp_.numberIterations());
        switch (clp_.problemStatus()) {
            case 0: return 1;
            case 1: return 0;
            case 2: return 1;  // no objective: cannot happen, but a ray means a point
            default: break;
        }
        // A stalled warm start gets one cold retry.
        clp_.allSlackBasis(true);
        clp_.dual(0);
        budget.addIterations(clp_.numberIterations());
        if (clp_.problemStatus() == 0) return 1;
        if (clp_.problemStatus() == 1) return 0;
        return -1;
    }

    // The rows with a nonzero multiplier in the last infeasibility ray, and the columns
    // those rows touch with a nonzero combined coefficient; false when no ray is at hand.
    bool raySupport(const LinearProblem& lp, std::vector<char>& rows, std::vector<char>& cols) {
        if (clp_.problemStatus() != 1 || clp_.numberRows() == 0) return false;
        std::unique_ptr<double[]> ray(clp_.infeasibilityRay(false));
        if (!ray) return false;
        const auto m = static_cast<std::size_t>(lp.rows);
        const auto n = static_cast<std::size_t>(lp.columns);
        rows.assign(m, 0);
        cols.assign(n, 0);
        double scale = 0.0;
        for (std::size_t i = 0; i < m; ++i) scale = std::max(scale, std::fabs(ray[i]));
        if (!(scale > 0.0)) return false;
        std::vector<double> combined(n, 0.0);
        const CoinPackedMatrix& a = lp.matrix;
        for (std::size_t j = 0; j < n; ++j) {
            const CoinBigIndex from = a.getVectorStarts()[j];
            const CoinBigIndex to = from + a.getVectorLengths()[j];
            for (CoinBigIndex k = from; k < to; ++k)
                combined[j] += ray[static_cast<std::size_t>(a.getIndices()[k])] *
                               a.getElements()[k];
        }
        for (std::size_t i = 0; i < m; ++i) rows[i] = std::fabs(ray[i]) > kRayTol * scale;
        for (std::size_t j = 0; j < n; ++j) cols[j] = std::fabs(combined[j]) > kRayTol * scale;
        return true;
    }

private:
    ModelLogHandler log_;
    ClpSimplex clp_;
    std::int32_t cold_, warm_;
    bool solved_ = false;
};

// True when some enforced row cannot be met by integers: a row whose free columns are all
// integer with whole coefficients takes only multiples of their greatest common divisor
// (plus what its fixed columns add), and no multiple may lie within its bounds. A branch
// and bound over unbounded integers never proves this; without it a bound such a row does
// not need would stay in the set.
bool latticeInfeasible(const CoinPackedMatrix& byRow, const std::vector<double>& lo,
                       const std::vector<double>& up, const std::vector<double>& rlo,
                       const std::vector<double>& rup, const std::vector<char>& integer) {
    constexpr double kWhole = 1e-9, kLargest = 1e12, kSlack = 1e-6;
    const int* index = byRow.getIndices();
    const double* value = byRow.getElements();
    for (int i = 0; i < byRow.getMajorDim(); ++i) {
        const auto r = static_cast<std::size_t>(i);
        if (rlo[r] <= -COIN_DBL_MAX && rup[r] >= COIN_DBL_MAX) continue;
        std::int64_t g = 0;
        double constant = 0;
        bool lattice = true;
        const CoinBigIndex start = byRow.getVectorStarts()[i];
        for (CoinBigIndex k = start; k < start + byRow.getVectorLengths()[i] && lattice; ++k) {
            const auto j = static_cast<std::size_t>(index[k]);
            const double a = value[k];
            if (a == 0) continue;
            if (lo[j] == up[j]) {
                constant += a * lo[j];
            } else if (!integer[j] || std::fabs(a) > kLargest ||
                       std::fabs(a - std::round(a)) > kWhole * std::max(1.0, std::fabs(a))) {
                lattice = false;
            } else {
                g = std::gcd(g, static_cast<std::int64_t>(std::llround(std::fabs(a))));
            }
        }
        if (!lattice || g == 0) continue;
        const double step = static_cast<double>(g);
        const double low = rlo[r] <= -COIN_DBL_MAX ? -COIN_DBL_MAX : rlo[r] - constant;
        const double high = rup[r] >= COIN_DBL_MAX ? COIN_DBL_MAX : rup[r] - constant;
        if (low <= -COIN_DBL_MAX || high >= COIN_DBL_MAX) continue;
        if (std::ceil((low - kSlack) / step) * step > high + kSlack) return true;
    }
    return false;
}

enum class MemberKind : std::uint8_t { Row, Bound, Integrality };

struct Member {
    MemberKind kind;
    std::int32_t index;  // row or column
    std::int32_t type;   // ZS_BOUND_* for bounds and integrality
};

class InfeasibilitySearch {
public:
    InfeasibilitySearch(Model& model, const LinearProblem& lp, std::int32_t level)
        : model_(model), lp_(lp), budget_(model, ZS_STATUS_INFEASIBLE), clp_(model, lp) {
        byRow_.reverseOrderedCopyOf(lp.matrix);
        const ModelStore& s = model.store;
        const ModelContent c = s.content();
        hardDiscrete_ = c.sets > 0 || c.semicontinuous > 0;
        const auto n = static_cast<std::size_t>(lp.columns);
        ownLo_.resize(n);
        ownUp_.resize(n);
        semicontinuous_.assign(n, 0);
        for (std::size_t j = 0; j < n; ++j) {
            // A binary's box belongs to its integrality; its own bounds are the loaded ones.
            ownLo_[j] = s.type[j] == 'B' ? clpBound(s.lower[j]) : lp.colLower[j];
            ownUp_[j] = s.type[j] == 'B' ? clpBound(s.upper[j]) : lp.colUpper[j];
        }
        // A semicontinuous column may also be 0: its box is part of the integer structure
        // and stays as the integer solver builds it.
        for (const SemiContinuous& sc : s.semicontinuous) {
            const auto j = static_cast<std::size_t>(sc.column);
            semicontinuous_[j] = 1;
            ownLo_[j] = std::min(0.0, clpBound(sc.lower));
            ownUp_[j] = std::max(0.0, clpBound(sc.upper));
        }
        for (std::int32_t i = 0; i < lp.rows; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (finite(lp.rowLower[k]) || finite(lp.rowUpper[k]))
                members_.push_back({MemberKind::Row, i, 0});
        }
        bounds_ = levelHas(level, ZS_IIS_BOUNDS);
        integrality_ = levelHas(level, ZS_IIS_INTEGRALITY);
        for (std::int32_t j = 0; j < lp.columns; ++j) {
            const auto k = static_cast<std::size_t>(j);
            const bool lo = finite(ownLo_[k]), up = finite(ownUp_[k]);
            if (!bounds_) break;
            if (semicontinuous_[k]) continue;
            if (lo && up && ownLo_[k] == ownUp_[k]) {
                members_.push_back({MemberKind::Bound, j, ZS_BOUND_FIXED});
                continue;
            }
            if (lo) members_.push_back({MemberKind::Bound, j, ZS_BOUND_LOWER});
            if (up) members_.push_back({MemberKind::Bound, j, ZS_BOUND_UPPER});
        }
        for (std::int32_t j = 0; j < lp.columns; ++j)
            if (integrality_ && isIntegerColumn(s.type[static_cast<std::size_t>(j)]))
                members_.push_back({MemberKind::Integrality, j, ZS_BOUND_INTEGER});
        // Bounds are tried first, then integrality, then rows: what is left leans on rows.
        std::stable_sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) {
            auto rank = [](MemberKind k) {
                return k == MemberKind::Bound ? 0 : k == MemberKind::Integrality ? 1 : 2;
            };
            return rank(a.kind) < rank(b.kind);
        });
        on_.assign(members_.size(), 1);
    }

    // 0, or the code that stopped the search early; result filled in either case.
    std::int32_t run(std::int32_t level, IisResult& result) {
        result = IisResult{};
        const int whole = test(on_);
        if (whole != 0) return ZS_OK;  // feasible, or not decided: nothing to show
        std::int32_t rc = narrow();
        if (rc == ZS_OK) rc = filter();
        if (rc == ZS_OK && levelHas(level, ZS_IIS_SUFFICIENT)) rc = split(result);
        if (rc != ZS_OK || !levelHas(level, ZS_IIS_SUFFICIENT)) sufficient_.assign(members_.size(), 0);
        collect(result);
        return rc;
    }

private:
    // 1 feasible, 0 infeasible, -1 undecided, with the members in `on` enforced.
    int test(const std::vector<char>& on) {
        const auto n = static_cast<std::size_t>(lp_.columns);
        const auto m = static_cast<std::size_t>(lp_.rows);
        std::vector<double> lo(n, -COIN_DBL_MAX), up(n, COIN_DBL_MAX);
        std::vector<double> rlo(m, -COIN_DBL_MAX), rup(m, COIN_DBL_MAX);
        std::vector<char> integer(n, 0);
        for (std::size_t j = 0; j < n; ++j)
            if (!bounds_ || semicontinuous_[j]) {
                lo[j] = ownLo_[j];
                up[j] = ownUp_[j];
            }
        for (std::size_t j = 0; j < n; ++j)
            if (!integrality_ && isIntegerColumn(model_.store.type[j])) integer[j] = 1;
        for (std::size_t k = 0; k < members_.size(); ++k) {
            if (!on[k]) continue;
            const Member& mb = members_[k];
            const auto x = static_cast<std::size_t>(mb.index);
            switch (mb.kind) {
                case MemberKind::Row:
                    rlo[x] = lp_.rowLower[x];
                    rup[x] = lp_.rowUpper[x];
                    break;
                case MemberKind::Bound:
                    if (mb.type != ZS_BOUND_UPPER) lo[x] = ownLo_[x];
                    if (mb.type != ZS_BOUND_LOWER) up[x] = ownUp_[x];
                    break;
                case MemberKind::Integrality: integer[x] = 1; break;
            }
        }
        bool search = hardDiscrete_;
        for (std::size_t j = 0; j < n; ++j) {
            if (!integer[j]) continue;
            search = true;
            if (model_.store.type[j] == 'B') {
                lo[j] = std::max(lo[j], 0.0);
                up[j] = std::min(up[j], 1.0);
            }
        }
        const int relaxed = clp_.solve(lo, up, rlo, rup, budget_);
        if (relaxed != 1 || !search) return relaxed;
        return integerTest(lo, up, rlo, rup, integer);
    }

    // The integer test. Integer columns alone go to a plain branch and bound with a node
    // limit (free integers can keep a search going without end): a test it cannot decide
    // stays undecided, and its member stays in the set. Special sets and semicontinuous
    // columns need the library's full integer solver, on a copy cut down to the members.
    int integerTest(const std::vector<double>& lo, const std::vector<double>& up,
                    const std::vector<double>& rlo, const std::vector<double>& rup,
                    const std::vector<char>& integer) {
        if (latticeInfeasible(byRow_, lo, up, rlo, rup, integer)) return 0;
        if (!hardDiscrete_) {
            OsiClpSolverInterface solver;
            solver.messageHandler()->setLogLevel(0);
            const std::vector<double> zero(lo.size(), 0.0);
            solver.loadProblem(lp_.matrix, lo.data(), up.data(), zero.data(), rlo.data(),
                               rup.data());
            for (std::size_t j = 0; j < integer.size(); ++j)
                if (integer[j]) solver.setInteger(static_cast<int>(j));
            // The rows that are off go, rather than stay as free rows.
            std::vector<int> off;
            for (std::size_t i = 0; i < rlo.size(); ++i)
                if (rlo[i] <= -COIN_DBL_MAX && rup[i] >= COIN_DBL_MAX)
                    off.push_back(static_cast<int>(i));
            if (!off.empty()) solver.deleteRows(static_cast<int>(off.size()), off.data());
            CbcModel cbc(solver);
            // Plain branching: strong branching's hot starts trip over small problems.
            cbc.setNumberStrong(0);
            cbc.setNumberBeforeTrust(0);
            cbc.setLogLevel(0);
            cbc.messageHandler()->setLogLevel(0);
            cbc.solver()->messageHandler()->setLogLevel(0);
            cbc.setMaximumNodes(kIntegerTestNodes);
            cbc.branchAndBound();
            budget_.addIterations(cbc.getIterationCount());
            if (cbc.bestSolution() != nullptr) return 1;
            return cbc.isProvenInfeasible() ? 0 : -1;
        }
        Model copy;
        copy.env = model_.env;
        copy.params.assign(model_.params.all());
        ModelStore& s = copy.store;
        s = model_.store;
        s.hasObjective = false;
        s.objective = Row{};
        s.kbest = ModelStore::KBestState{};
        auto unclp = [](double v) {
            return v >= COIN_DBL_MAX ? ZS_INFINITE_VALUE
                   : v <= -COIN_DBL_MAX ? -ZS_INFINITE_VALUE
                                        : v;
        };
        for (std::size_t j = 0; j < lo.size(); ++j) {
            s.lower[j] = unclp(lo[j]);
            s.upper[j] = unclp(up[j]);
            if (!integer[j]) s.type[j] = 'C';
        }
        std::vector<Row> kept;
        for (std::size_t i = 0; i < rlo.size(); ++i)
            if (rlo[i] > -COIN_DBL_MAX || rup[i] < COIN_DBL_MAX) kept.push_back(s.rows[i]);
        s.rows = std::move(kept);
        std::int32_t status = ZS_STATUS_UNKNOWN;
        solveMilp(copy, status);
        if (copy.solution) budget_.addIterations(copy.solution->mip.lpIterations);
        if (status == ZS_STATUS_INFEASIBLE) return 0;
        if (status == ZS_STATUS_OPTIMAL || status == ZS_STATUS_FEASIBLE) return 1;
        return -1;
    }

    // Keeps only the members the Farkas ray of the whole relaxation uses, when that part
    // alone is still infeasible.
    std::int32_t narrow() {
        bool discrete = hardDiscrete_;
        for (const Member& mb : members_)
            if (mb.kind == MemberKind::Integrality) discrete = true;
        std::vector<char> relaxed = on_;
        if (discrete) {
            // Without integrality an infeasible relaxation drops every requirement at once.
            for (std::size_t k = 0; k < members_.size(); ++k)
                if (members_[k].kind == MemberKind::Integrality) relaxed[k] = 0;
            if (hardDiscrete_ || test(relaxed) != 0) return ZS_OK;
            on_ = relaxed;
        }
        if (const std::int32_t rc = budget_.check(count()); rc != ZS_OK) return rc;
        std::vector<char> rows, cols;
        if (test(on_) != 0 || !clp_.raySupport(lp_, rows, cols)) return ZS_OK;
        std::vector<char> part = on_;
        for (std::size_t k = 0; k < members_.size(); ++k) {
            const Member& mb = members_[k];
            const auto x = static_cast<std::size_t>(mb.index);
            if (mb.kind == MemberKind::Row && !rows[x]) part[k] = 0;
            if (mb.kind == MemberKind::Bound && !cols[x]) part[k] = 0;
        }
        if (test(part) == 0) on_ = part;
        return ZS_OK;
    }

    std::int32_t filter() {
        for (std::size_t k = 0; k < members_.size(); ++k) {
            if (!on_[k]) continue;
            if (const std::int32_t rc = budget_.check(count()); rc != ZS_OK) return rc;
            on_[k] = 0;
            if (test(on_) != 0) on_[k] = 1;  // needed (or not provably droppable)
        }
        return ZS_OK;
    }

    std::int32_t split(IisResult&) {
        sufficient_.assign(members_.size(), 0);
        for (std::size_t k = 0; k < members_.size(); ++k) {
            if (!on_[k]) continue;
            if (const std::int32_t rc = budget_.check(count()); rc != ZS_OK) return rc;
            std::vector<char> all(members_.size(), 1);
            all[k] = 0;
            sufficient_[k] = test(all) == 1;
        }
        return ZS_OK;
    }

    void collect(IisResult& r) const {
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t k = 0; k < members_.size(); ++k) {
                if (!on_[k] || (sufficient_[k] != 0) != (pass == 0)) continue;
                const Member& mb = members_[k];
                if (mb.kind == MemberKind::Row) {
                    (pass == 0 ? r.sufRows : r.necRows).push_back(mb.index);
                } else {
                    (pass == 0 ? r.sufCols : r.necCols).push_back(mb.index);
                    (pass == 0 ? r.sufTypes : r.necTypes).push_back(mb.type);
                }
            }
    }

    std::int32_t count() const {
        return static_cast<std::int32_t>(std::count(on_.begin(), on_.end(), 1));
    }

    Model& model_;
    const LinearProblem& lp_;
    CoinPackedMatrix byRow_;
    SearchBudget budget_;
    FeasibilitySolver clp_;
    std::vector<double> ownLo_, ownUp_;
    std::vector<char> semicontinuous_;
    std::vector<Member> members_;
    std::vector<char> on_, sufficient_;
    bool hardDiscrete_ = false, bounds_ = true, integrality_ = true;
};

// The recession problem: min c.d over the rays of the feasible region, with c.d >= -1.
class RaySearch {
public:
    RaySearch(Model& model, const LinearProblem& lp)
        : budget_(model, ZS_STATUS_UNBOUNDED), log_(&model), lp_(lp) {
        const auto n = static_cast<std::size_t>(lp.columns);
        const auto m = static_cast<std::size_t>(lp.rows);
        lo_.resize(n);
        up_.resize(n);
        for (std::size_t j = 0; j < n; ++j) {
            lo_[j] = lp.colLower[j] > -COIN_DBL_MAX ? 0.0 : -COIN_DBL_MAX;
            up_[j] = lp.colUpper[j] < COIN_DBL_MAX ? 0.0 : COIN_DBL_MAX;
        }
        CoinPackedMatrix a = lp.matrix;
        std::vector<double> rlo(m + 1), rup(m + 1);
        for (std::size_t i = 0; i < m; ++i) {
            rlo[i] = lp.rowLower[i] > -COIN_DBL_MAX ? 0.0 : -COIN_DBL_MAX;
            rup[i] = lp.rowUpper[i] < COIN_DBL_MAX ? 0.0 : COIN_DBL_MAX;
        }
        // The normalising row c.d >= -1.
        std::vector<int> idx;
        std::vector<double> val;
        for (std::size_t j = 0; j < n; ++j)
            if (lp.cost[j] != 0.0) {
                idx.push_back(static_cast<int>(j));
                val.push_back(lp.cost[j]);
            }
        a.appendRow(static_cast<int>(idx.size()), idx.data(), val.data());
        rlo[m] = -1.0;
        rup[m] = COIN_DBL_MAX;
        clp_.passInMessageHandler(&log_);
        clp_.loadProblem(a, lo_.data(), up_.data(), lp.cost.data(), rlo.data(), rup.data());
        clp_.setOptimizationDirection(1.0);
    }

    // True when a ray with c.d < 0 is left with the columns in `on` free to move.
    bool unbounded(const std::vector<char>& on, std::vector<double>* ray = nullptr) {
        const auto n = lo_.size();
        std::vector<double> lo(n, 0.0), up(n, 0.0);
        for (std::size_t j = 0; j < n; ++j)
            if (on[j]) {
                lo[j] = lo_[j];
                up[j] = up_[j];
            }
        clp_.chgColumnLower(lo.data());
        clp_.chgColumnUpper(up.data());
        clp_.primal();
        budget_.addIterations(clp_.numberIterations());
        if (clp_.problemStatus() != 0) return false;
        const double* d = clp_.primalColumnSolution();
        double value = 0.0;
        for (std::size_t j = 0; j < n; ++j) value += lp_.cost[j] * d[j];
        if (ray != nullptr) ray->assign(d, d + n);
        return value < -0.5;
    }

    // Columns that can carry a ray at all.
    bool movable(std::size_t j) const { return lo_[j] < 0.0 || up_[j] > 0.0; }

    SearchBudget& budget() { return budget_; }

private:
    SearchBudget budget_;
    ModelLogHandler log_;
    const LinearProblem& lp_;
    ClpSimplex clp_;
    std::vector<double> lo_, up_;
};

// True when the rows and bounds of lp admit a point.
bool feasibleRegion(Model& model, const LinearProblem& lp) {
    if (lp.columns == 0) return true;
    SearchBudget budget(model, ZS_STATUS_UNKNOWN);
    FeasibilitySolver solver(model, lp);
    return solver.solve(lp.colLower, lp.colUpper, lp.rowLower, lp.rowUpper, budget) == 1;
}

std::int32_t findIus(Model& model, std::int32_t level, IusResult& result) {
    result = IusResult{};
    LinearProblem lp;
    if (const std::int32_t rc = buildLinearProblem(model, false, lp); rc != ZS_OK) return rc;
    const auto n = static_cast<std::size_t>(lp.columns);
    if (n == 0 || !feasibleRegion(model, lp)) return ZS_OK;
    RaySearch rays(model, lp);
    std::vector<char> on(n, 0);
    for (std::size_t j = 0; j < n; ++j) on[j] = rays.movable(j);
    std::vector<double> ray;
    if (!rays.unbounded(on, &ray)) return ZS_OK;
    // The ray found already shows which columns are enough to start from.
    double scale = 0.0;
    for (double v : ray) scale = std::max(scale, std::fabs(v));
    std::vector<char> support(n, 0);
    for (std::size_t j = 0; j < n; ++j) support[j] = on[j] && std::fabs(ray[j]) > kRayTol * scale;
    if (rays.unbounded(support)) on = support;
    std::int32_t rc = ZS_OK;
    for (std::size_t j = 0; j < n && rc == ZS_OK; ++j) {
        if (!on[j]) continue;
        rc = rays.budget().check(static_cast<std::int32_t>(std::count(on.begin(), on.end(), 1)));
        if (rc != ZS_OK) break;
        on[j] = 0;
        if (!rays.unbounded(on)) on[j] = 1;
    }
    std::vector<char> sufficient(n, 0);
    if (rc == ZS_OK && levelHas(level, ZS_IIS_SUFFICIENT)) {
        for (std::size_t j = 0; j < n; ++j) {
            if (!on[j]) continue;
            rc = rays.budget().check(0);
            if (rc != ZS_OK) break;
            std::vector<char> all(n, 0);
            for (std::size_t k = 0; k < n; ++k) all[k] = rays.movable(k);
            all[j] = 0;
            sufficient[j] = !rays.unbounded(all);
        }
        if (rc != ZS_OK) sufficient.assign(n, 0);
    }
    for (std::size_t j = 0; j < n; ++j)
        if (on[j]) (sufficient[j] ? result.suf : result.nec).push_back(static_cast<std::int32_t>(j));
    return rc;
}

std::int32_t findIis(Model& model, std::int32_t level, IisResult& result) {
    result = IisResult{};
    const ModelContent c = model.store.content();
    // Feasibility does not depend on the objective: a nonlinear one is simply left out.
    if (c.quadraticRows > 0 || c.nonlinearRows > 0) return ZS_ERR_NOT_AVAILABLE;
    Model linear;
    const Model* source = &model;
    if (c.nonlinearObjective || c.quadraticObjective) {
        linear.env = model.env;
        linear.store = model.store;
        linear.store.hasObjective = false;
        linear.store.objective = Row{};
        source = &linear;
    }
    LinearProblem lp;
    if (const std::int32_t rc = buildLinearProblem(*source, false, lp); rc != ZS_OK) return rc;
    InfeasibilitySearch search(model, lp, level);
    return search.run(level, result);
}

template <typename F>
std::int32_t onLoadedModel(ZSmodel handle, F&& body) {
    try {
        auto m = findModel(handle);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        if (!m->store.loaded) return ZS_ERR_NOT_LOADED;
        return body(m);
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

void copyOut(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b,
             std::int32_t* out) {
    if (out == nullptr) return;
    std::copy(a.begin(), a.end(), out);
    std::copy(b.begin(), b.end(), out + a.size());
}

std::int32_t size(const std::vector<std::int32_t>& v) {
    return static_cast<std::int32_t>(v.size());
}

}  // namespace

}  // namespace zumra

// The library's entries of this file, called through the module's table.
namespace zumra::coin {

int32_t findIIS(ZSmodel model, int32_t level) {
    return zumra::onLoadedModel(model, [&](const std::shared_ptr<zumra::Model>& m) {
        zumra::IisResult found;
        const std::int32_t rc = zumra::findIis(*m, level, found);
        const std::lock_guard<std::mutex> lock(zumra::resultsMutex());
        zumra::Results& r = zumra::resultsOf(m);
        r.iis = std::move(found);
        r.hasIis = rc == ZS_OK || rc == ZS_ERR_INTERRUPTED || rc == ZS_ERR_ITERATION_LIMIT ||
                   rc == ZS_ERR_TIME_LIMIT;
        return rc;
    });
}

int32_t getIIS(ZSmodel model, int32_t* nSufRows, int32_t* nNecRows, int32_t* rows,
                 int32_t* nSufBounds, int32_t* nNecBounds, int32_t* cols, int32_t* boundTypes) {
    return zumra::onLoadedModel(model, [&](const std::shared_ptr<zumra::Model>& m) {
        const std::lock_guard<std::mutex> lock(zumra::resultsMutex());
        const zumra::Results& r = zumra::resultsOf(m);
        if (!r.hasIis) return ZS_ERR_NO_SOLUTION;
        const zumra::IisResult& s = r.iis;
        if (nSufRows != nullptr) *nSufRows = zumra::size(s.sufRows);
        if (nNecRows != nullptr) *nNecRows = zumra::size(s.necRows);
        if (nSufBounds != nullptr) *nSufBounds = zumra::size(s.sufCols);
        if (nNecBounds != nullptr) *nNecBounds = zumra::size(s.necCols);
        zumra::copyOut(s.sufRows, s.necRows, rows);
        zumra::copyOut(s.sufCols, s.necCols, cols);
        zumra::copyOut(s.sufTypes, s.necTypes, boundTypes);
        return ZS_OK;
    });
}

int32_t findIUS(ZSmodel model, int32_t level) {
    return zumra::onLoadedModel(model, [&](const std::shared_ptr<zumra::Model>& m) {
        zumra::IusResult found;
        const std::int32_t rc = zumra::findIus(*m, level, found);
        const std::lock_guard<std::mutex> lock(zumra::resultsMutex());
        zumra::Results& r = zumra::resultsOf(m);
        r.ius = std::move(found);
        r.hasIus = rc == ZS_OK || rc == ZS_ERR_INTERRUPTED || rc == ZS_ERR_ITERATION_LIMIT ||
                   rc == ZS_ERR_TIME_LIMIT;
        return rc;
    });
}

int32_t getIUS(ZSmodel model, int32_t* nSuf, int32_t* nNec, int32_t* cols) {
    return zumra::onLoadedModel(model, [&](const std::shared_ptr<zumra::Model>& m) {
        const std::lock_guard<std::mutex> lock(zumra::resultsMutex());
        const zumra::Results& r = zumra::resultsOf(m);
        if (!r.hasIus) return ZS_ERR_NO_SOLUTION;
        if (nSuf != nullptr) *nSuf = zumra::size(r.ius.suf);
        if (nNec != nullptr) *nNec = zumra::size(r.ius.nec);
        zumra::copyOut(r.ius.suf, r.ius.nec, cols);
        return ZS_OK;
    });
}

}  // namespace zumra::coin
