// Mixed-integer linear programs by branch and cut, with special ordered sets, semicontinuous
// columns, priorities, a starting solution, cutoff, gaps and limits; and the linear program
// with the integers fixed that gives the duals of an integer solution.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CbcSOS.hpp>
#include <CbcSimpleInteger.hpp>
#include <CbcSolver.hpp>
#include <CbcTree.hpp>
#include <OsiClpSolverInterface.hpp>

#include "callbacks.h"
#include "environment.h"
#include "linear_problem.h"
#include "solution.h"
#include "solvers.h"

namespace zumra {

namespace {

constexpr double kIntegrality = 1e-6;
constexpr double kPointTolerance = 1e-5;
// Binaries one all-different group may take: members times values.
constexpr std::int64_t kAllDifferentLimit = 1000000;

bool isIntegerColumn(char type) {
    return type == 'I' || type == 'B';
}

double elapsedSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Reports the search to the model's callbacks and applies the limits the solver has no
// parameter for; a stop request from any callback ends the search at its next event.
class SearchProgress : public CbcEventHandler {
public:
    SearchProgress(Model* model, double sense, double constant, std::shared_ptr<bool> stop,
                   std::shared_ptr<bool> limitHit, double iterationLimit)
        : model_z(model),
          sense_(sense),
          constant_(constant),
          stop_(std::move(stop)),
          limitHit_(std::move(limitHit)),
          iterationLimit_(iterationLimit) {}

    CbcAction event(CbcEvent whichEvent) override {
        if (*stop_) return stop;
        const CbcModel* cbc = getModel();
        if (cbc == nullptr) return noAction;
        if (iterationLimit_ > 0 && cbc->getIterationCount() >= iterationLimit_) {
            *limitHit_ = true;
            return stop;
        }
        if (!hasProgressCallback(*model_z)) return noAction;
        const bool newSolution = whichEvent == solution || whichEvent == heuristicSolution;
        if (!newSolution && whichEvent != node && whichEvent != treeStatus) return noAction;
        const auto now = std::chrono::steady_clock::now();
        if (!newSolution && last_.time_since_epoch().count() != 0 &&
            now - last_ < std::chrono::milliseconds(20))
            return noAction;
        last_ = now;
        Progress p;
        const bool has = cbc->bestSolution() != nullptr;
        p.status = has ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
        p.iterations = cbc->getIterationCount();
        p.branches = cbc->getNodeCount();
        p.activeNodes = cbc->tree() != nullptr ? cbc->tree()->size() : 0;
        p.bestObjective =
            has ? sense_ * cbc->getMinimizationObjValue() + constant_ : ZS_INFINITE_VALUE;
        p.objective = p.bestObjective;
        p.bound = sense_ * cbc->getBestPossibleObjValue() + constant_;
        p.infeasibility = 0.0;
        std::span<const double> point;
        if (has) point = {cbc->bestSolution(), static_cast<std::size_t>(cbc->getNumCols())};
        bool stopNow = reportProgress(*model_z, ZS_LOC_MIP, p, point);
        if (newSolution)
            stopNow = reportProgress(*model_z, ZS_LOC_MIP_NEW_SOLUTION, p, point) || stopNow;
        if (stopNow) {
            *stop_ = true;
            return stop;
        }
        return noAction;
    }

    CbcEventHandler* clone() const override { return new SearchProgress(*this); }

private:
    Model* model_z;
    double sense_;
    double constant_;
    std::shared_ptr<bool> stop_;
    std::shared_ptr<bool> limitHit_;
    double iterationLimit_;
    std::chrono::steady_clock::time_point last_{};
};

// Branching priorities: ours put higher values first, the search's lower ones.
void applyPriorities(const ModelStore& s, CbcModel& cbc) {
    if (std::all_of(s.priority.begin(), s.priority.end(), [](std::int32_t p) { return p == 0; }))
        return;
    const std::int32_t top = *std::max_element(s.priority.begin(), s.priority.end());
    for (int i = 0; i < cbc.numberObjects(); ++i) {
        OsiObject* any = cbc.modifiableObject(i);
        auto* obj = dynamic_cast<CbcSimpleInteger*>(any);
        if (obj == nullptr) {
            // Special sets come after every prioritised column.
            if (any != nullptr) any->setPriority(2 + top);
            continue;
        }
        // Columns the search adds itself (semicontinuous indicators) have no priority.
        const auto col = static_cast<std::size_t>(obj->columnNumber());
        obj->setPriority(1 + top - (col < s.priority.size() ? std::max(0, s.priority[col]) : 0));
    }
}

// Special sets as branching objects.
std::int32_t addObjects(const ModelStore& s, CbcModel& cbc) {
    std::vector<std::unique_ptr<CbcObject>> owned;
    int id = 0;
    for (const SpecialSet& set : s.sets) {
        // SOS3 and cardinality sets are rows over binaries (setRows), not branching objects.
        int type = 0;
        if (set.type == ZS_SET_SOS1) type = 1;
        if (set.type == ZS_SET_SOS2) type = 2;
        if (type == 0) continue;
        if (set.members.empty()) continue;
        std::vector<double> weights = set.weights;
        if (weights.size() != set.members.size()) {
            weights.resize(set.members.size());
            for (std::size_t k = 0; k < weights.size(); ++k)
                weights[k] = static_cast<double>(k + 1);
        }
        owned.push_back(std::make_unique<CbcSOS>(&cbc, static_cast<int>(set.members.size()),
                                                 set.members.data(), weights.data(), id++, type));
    }
    if (owned.empty()) return ZS_OK;
    std::vector<CbcObject*> raw;
    raw.reserve(owned.size());
    for (auto& o : owned) raw.push_back(o.get());
    cbc.addObjects(static_cast<int>(raw.size()), raw.data());
    return ZS_OK;
}

// With 0 inside [lower, upper] a semicontinuous column is plainly continuous.
bool needsIndicator(const SemiContinuous& sc) { return sc.lower > 0.0; }

// The bounds the rows imply for each column, from the columns' own bounds by the usual
// activity argument, in two passes; a side stays infinite when nothing bounds it.
void impliedBounds(const OsiSolverInterface& solver, std::vector<double>& lo,
                   std::vector<double>& hi) {
    const int n = solver.getNumCols();
    lo.assign(solver.getColLower(), solver.getColLower() + n);
    hi.assign(solver.getColUpper(), solver.getColUpper() + n);
    const CoinPackedMatrix& m = *solver.getMatrixByRow();
    const auto infinite = [](double v) { return std::fabs(v) >= ZS_INFINITY; };
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < solver.getNumRows(); ++i) {
            const CoinShallowPackedVector row = m.getVector(i);
            const int* idx = row.getIndices();
            const double* el = row.getElements();
            // Least and greatest activity, with the count of infinite contributions.
            double least = 0.0, most = 0.0;
            int leastOpen = 0, mostOpen = 0;
            const auto low = [&](int k) { return el[k] > 0 ? lo[idx[k]] : hi[idx[k]]; };
            const auto high = [&](int k) { return el[k] > 0 ? hi[idx[k]] : lo[idx[k]]; };
            for (int k = 0; k < row.getNumElements(); ++k) {
                if (infinite(low(k))) ++leastOpen;
                else least += el[k] * low(k);
                if (infinite(high(k))) ++mostOpen;
                else most += el[k] * high(k);
            }
            const double rowUp = solver.getRowUpper()[i], rowLow = solver.getRowLower()[i];
            for (int k = 0; k < row.getNumElements(); ++k) {
                const double a = el[k];
                if (a == 0.0) continue;
                const int j = idx[k];
                // The others' least activity bounds a.x_j from above by rowUp - that.
                const bool ownLeastOpen = infinite(low(k));
                if (!infinite(rowUp) && leastOpen - (ownLeastOpen ? 1 : 0) == 0) {
                    const double rest = least - (ownLeastOpen ? 0.0 : a * low(k));
                    const double bound = (rowUp - rest) / a;
                    if (a > 0) hi[j] = std::min(hi[j], bound);
                    else lo[j] = std::max(lo[j], bound);
                }
                const bool ownMostOpen = infinite(high(k));
                if (!infinite(rowLow) && mostOpen - (ownMostOpen ? 1 : 0) == 0) {
                    const double rest = most - (ownMostOpen ? 0.0 : a * high(k));
                    const double bound = (rowLow - rest) / a;
                    if (a > 0) lo[j] = std::max(lo[j], bound);
                    else hi[j] = std::min(hi[j], bound);
                }
            }
        }
    }
}

// SOS3 sets (exactly one member, a binary, is 1) become a row over their members; a
// cardinality set (at most k members nonzero) gets a binary indicator z_j per member with
// l_j z_j <= x_j <= u_j z_j and a row sum z_j <= k, l_j and u_j the member's bounds or,
// where it has none, the bounds its rows imply. The indicators are columns after the
// model's own. 2022 when a member of a cardinality set has no finite bound on a side it
// may move to.
std::int32_t setRows(const ModelStore& s, OsiClpSolverInterface& solver) {
    std::vector<double> impliedLow, impliedHigh;
    if (std::any_of(s.sets.begin(), s.sets.end(),
                    [](const SpecialSet& set) { return set.type == ZS_SET_CARD; }))
        impliedBounds(solver, impliedLow, impliedHigh);
    for (const SpecialSet& set : s.sets) {
        if (set.type == ZS_SET_SOS3) {
            std::vector<double> ones(set.members.size(), 1.0);
            for (std::int32_t col : set.members) {
                solver.setInteger(col);
                solver.setColLower(col, std::max(0.0, solver.getColLower()[col]));
                solver.setColUpper(col, std::min(1.0, solver.getColUpper()[col]));
            }
            solver.addRow(static_cast<int>(set.members.size()), set.members.data(), ones.data(),
                          1.0, 1.0);
        }
        if (set.type != ZS_SET_CARD) continue;
        std::vector<int> indicators;
        for (std::int32_t col : set.members) {
            const double lo = impliedLow[static_cast<std::size_t>(col)];
            const double hi = impliedHigh[static_cast<std::size_t>(col)];
            if (lo < 0 && lo <= -ZS_INFINITY) return ZS_ERR_NOT_AVAILABLE;
            if (hi > 0 && hi >= ZS_INFINITY) return ZS_ERR_NOT_AVAILABLE;
            const int z = solver.getNumCols();
            solver.addCol(0, nullptr, nullptr, 0.0, 1.0, 0.0);
            solver.setInteger(z);
            indicators.push_back(z);
            const int cols[2] = {col, z};
            if (hi > 0) {
                const double up[2] = {1.0, -hi};
                solver.addRow(2, cols, up, -COIN_DBL_MAX, 0.0);
            }
            if (lo < 0) {
                const double down[2] = {1.0, -lo};
                solver.addRow(2, cols, down, 0.0, COIN_DBL_MAX);
            }
        }
        std::vector<double> ones(indicators.size(), 1.0);
        solver.addRow(static_cast<int>(indicators.size()), indicators.data(), ones.data(),
                      -COIN_DBL_MAX, std::max(0, set.cardinality));
    }
    // An all-different group: a binary y(i, v) per member i and value v of the range, with
    // sum_v y(i, v) = 1, x_i = sum_v v y(i, v) and sum_i y(i, v) <= 1.
    for (const AllDifferent& group : s.allDifferent) {
        const std::int64_t values = std::int64_t{group.high} - group.low + 1;
        if (values * static_cast<std::int64_t>(group.members.size()) > kAllDifferentLimit)
            return ZS_ERR_NOT_AVAILABLE;
        std::vector<std::vector<int>> byValue(static_cast<std::size_t>(values));
        for (std::int32_t col : group.members) {
            solver.setInteger(col);
            solver.setColLower(col, std::max<double>(group.low, solver.getColLower()[col]));
            solver.setColUpper(col, std::min<double>(group.high, solver.getColUpper()[col]));
            std::vector<int> cols = {col}, ones;
            std::vector<double> link = {1.0};
            for (std::int64_t k = 0; k < values; ++k) {
                const int y = solver.getNumCols();
                solver.addCol(0, nullptr, nullptr, 0.0, 1.0, 0.0);
                solver.setInteger(y);
                cols.push_back(y);
                link.push_back(-static_cast<double>(group.low + k));
                ones.push_back(y);
                byValue[static_cast<std::size_t>(k)].push_back(y);
            }
            std::vector<double> unit(ones.size(), 1.0);
            solver.addRow(static_cast<int>(ones.size()), ones.data(), unit.data(), 1.0, 1.0);
            solver.addRow(static_cast<int>(cols.size()), cols.data(), link.data(), 0.0, 0.0);
        }
        for (const std::vector<int>& same : byValue) {
            std::vector<double> unit(same.size(), 1.0);
            solver.addRow(static_cast<int>(same.size()), same.data(), unit.data(), -COIN_DBL_MAX,
                          1.0);
        }
    }
    // A semicontinuous column with lower > 0 gets an indicator z: l z <= x <= u z. Lot-size
    // branching objects assert on relaxation values between 0 and the lower bound, so rows
    // it is; they need a finite upper bound.
    for (const SemiContinuous& sc : s.semicontinuous) {
        if (!needsIndicator(sc)) continue;
        if (sc.upper >= ZS_INFINITY) return ZS_ERR_NOT_AVAILABLE;
        const int z = solver.getNumCols();
        solver.addCol(0, nullptr, nullptr, 0.0, 1.0, 0.0);
        solver.setInteger(z);
        const int cols[2] = {sc.column, z};
        const double up[2] = {1.0, -sc.upper};
        solver.addRow(2, cols, up, -COIN_DBL_MAX, 0.0);
        const double down[2] = {1.0, -sc.lower};
        solver.addRow(2, cols, down, 0.0, COIN_DBL_MAX);
    }
    return ZS_OK;
}

// A start for the indicator columns, in the order setRows adds them: 1 where the column
// is nonzero.
void extendStart(const ModelStore& s, std::vector<double>& x) {
    auto indicator = [&x](std::int32_t col) {
        x.push_back(std::fabs(x[static_cast<std::size_t>(col)]) > kIntegrality ? 1.0 : 0.0);
    };
    for (const SpecialSet& set : s.sets)
        if (set.type == ZS_SET_CARD)
            for (std::int32_t col : set.members) indicator(col);
    for (const AllDifferent& group : s.allDifferent)
        for (std::int32_t col : group.members) {
            const double v = std::round(x[static_cast<std::size_t>(col)]);
            for (std::int32_t k = group.low; k <= group.high; ++k) x.push_back(v == k ? 1.0 : 0.0);
        }
    for (const SemiContinuous& sc : s.semicontinuous)
        if (needsIndicator(sc)) indicator(sc.column);
}

bool hasSetObjects(const ModelStore& s) {
    return std::any_of(s.sets.begin(), s.sets.end(), [](const SpecialSet& set) {
        return set.type == ZS_SET_SOS1 || set.type == ZS_SET_SOS2;
    });
}

// The objective of a start that meets bounds, rows, integrality and the sets; nothing for
// any other.
std::optional<double> startObjective(const OsiSolverInterface& solver, const ModelStore& s,
                                     const std::vector<double>& x) {
    constexpr double tol = 1e-6;
    const int n = solver.getNumCols();
    if (static_cast<int>(x.size()) != n) return std::nullopt;
    const double* lo = solver.getColLower();
    const double* up = solver.getColUpper();
    const double* cost = solver.getObjCoefficients();
    double objective = 0.0;
    for (int j = 0; j < n; ++j) {
        const double v = x[static_cast<std::size_t>(j)];
        if (!std::isfinite(v) || v < lo[j] - tol || v > up[j] + tol) return std::nullopt;
        if (solver.isInteger(j) && std::fabs(v - std::round(v)) > tol) return std::nullopt;
        objective += cost[j] * v;
    }
    std::vector<double> activity(static_cast<std::size_t>(solver.getNumRows()), 0.0);
    solver.getMatrixByCol()->times(x.data(), activity.data());
    for (int i = 0; i < solver.getNumRows(); ++i) {
        const double a = activity[static_cast<std::size_t>(i)];
        const double slack = tol * std::max(1.0, std::fabs(a));
        if (a < solver.getRowLower()[i] - slack || a > solver.getRowUpper()[i] + slack)
            return std::nullopt;
    }
    for (const SpecialSet& set : s.sets) {
        if (set.type != ZS_SET_SOS1 && set.type != ZS_SET_SOS2) continue;
        std::size_t first = set.members.size(), count = 0;
        for (std::size_t k = 0; k < set.members.size(); ++k) {
            if (std::fabs(x[static_cast<std::size_t>(set.members[k])]) <= kIntegrality) continue;
            if (count == 0) first = k;
            ++count;
            // SOS2: at most two nonzero members, and next to each other.
            if (set.type == ZS_SET_SOS1 ? count > 1 : (count > 2 || k > first + 1))
                return std::nullopt;
        }
    }
    return objective;
}

// Options for the solver's driver, as its command words.
class DriverOptions {
public:
    void add(const char* name, const char* value) {
        words_.emplace_back(name);
        words_.emplace_back(value);
    }
    void add(const char* name, double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        add(name, text);
    }
    void add(const char* name, int value) { add(name, std::to_string(value).c_str()); }
    std::vector<std::string> words() const { return words_; }

private:
    std::vector<std::string> words_;
};

// The driver sets a small problem up to cut each node's relaxation down in place before
// re-solving it, and that reduction fails an internal check on some tiny models (a
// singleton row beside a column open above aborts the process). Just before the search,
// the relaxation is told to keep its rays whole, which also keeps it from being cut down.
int driverCallback(CbcModel* search, int whereFrom) {
    constexpr int beforeSearch = 3;
    constexpr unsigned int keepWhole = 0x200000;
    if (whereFrom != beforeSearch || search == nullptr) return 0;
    if (auto* osi = dynamic_cast<OsiClpSolverInterface*>(search->solver())) {
        ClpSimplex* clp = osi->getModelPtr();
        clp->setSpecialOptions(clp->specialOptions() | keepWhole);
    }
    return 0;
}

// True when the model (or its environment) gives the parameter a value of its own.
bool isSet(const Model& model, std::int32_t code) {
    const ParamInfo* info = findParam(code);
    return info == nullptr || model.doubleParam(code) != info->defaultValue;
}

// The driver's option reading keeps process-wide state: one search starts at a time.
std::mutex& driverMutex() {
    static std::mutex m;
    return m;
}

void runSearch(CbcModel& cbc, const DriverOptions& options, CbcSolverUsefulData& driver) {
    std::vector<std::string> words{"zumra64"};
    for (const std::string& w : options.words()) words.push_back(w);
    words.emplace_back("-solve");
    words.emplace_back("-quit");
    std::vector<const char*> argv;
    argv.reserve(words.size());
    for (const std::string& w : words) argv.push_back(w.c_str());
    const std::lock_guard<std::mutex> lock(driverMutex());
    CbcMain1(static_cast<int>(argv.size()), argv.data(), cbc, driverCallback, driver);
}

std::vector<double> mipStartPoint(const ModelStore& s, bool& complete) {
    const auto n = static_cast<std::size_t>(s.numColumns());
    std::vector<double> x(n, 0.0);
    complete = n > 0;
    for (std::size_t j = 0; j < n; ++j) {
        double v = s.mipStartOf(static_cast<std::int32_t>(j));
        if (std::isnan(v)) v = s.start[j];
        if (std::isnan(v)) {
            complete = false;
            break;
        }
        x[j] = isIntegerColumn(s.type[j]) ? std::round(v) : v;
    }
    return x;
}

void fillIntegerResult(Model& model, const LinearProblem& lp, const double* x, IntegerResult& r) {
    const ModelStore& s = model.store;
    const auto n = static_cast<std::size_t>(lp.columns);
    r.primal.assign(x, x + n);
    double objective = 0.0;
    computeSlacks(model, r.primal, r.slacks, objective);
    r.objective = objective;
    double worst = 0.0;
    for (std::size_t j = 0; j < n; ++j)
        if (isIntegerColumn(s.type[j])) worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
    r.integralityInfeasibility = worst;
    r.rowInfeasibility = rowInfeasibility(model, r.primal);
}

}  // namespace

void fixDecisions(const ModelStore& s, std::span<const double> x, LinearProblem& lp) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(lp.columns); ++j) {
        if (!isIntegerColumn(s.type[j])) continue;
        const double v = std::round(x[j]);
        lp.colLower[j] = v;
        lp.colUpper[j] = v;
    }
    for (const SpecialSet& set : s.sets)
        for (std::int32_t col : set.members) {
            const auto j = static_cast<std::size_t>(col);
            if (set.type == ZS_SET_SOS3) {
                lp.colLower[j] = lp.colUpper[j] = std::round(x[j]);
            } else if (std::fabs(x[j]) <= kIntegrality) {
                lp.colLower[j] = 0.0;
                lp.colUpper[j] = 0.0;
            }
        }
    for (const SemiContinuous& sc : s.semicontinuous) {
        const auto j = static_cast<std::size_t>(sc.column);
        if (std::fabs(x[j]) <= kIntegrality) {
            lp.colLower[j] = 0.0;
            lp.colUpper[j] = 0.0;
        } else {
            lp.colLower[j] = sc.lower;
            lp.colUpper[j] = sc.upper >= ZS_INFINITY ? COIN_DBL_MAX : sc.upper;
        }
    }
}

std::int32_t computeFixedDuals(Model& model) {
    Solution& sol = solutionOf(model);
    IntegerResult& r = sol.mip;
    if (r.fixedDualsDone) return r.fixedDualsError;
    if (!r.solved || !r.hasSolution) return ZS_ERR_NO_SOLUTION;
    if (!model.store.content().linear()) return ZS_ERR_NOT_AVAILABLE;
    LinearProblem lp;
    std::int32_t rc = buildLinearProblem(model, false, lp);
    if (rc == ZS_OK) {
        fixDecisions(model.store, r.primal, lp);
        ModelLogHandler log(&model);
        ClpSimplex clp;
        clp.passInMessageHandler(&log);
        loadLinearProblem(clp, lp);
        clp.setColSolution(r.primal.data());
        clp.dual();
        if (clp.problemStatus() != 0) clp.primal();
        if (clp.problemStatus() == 0) {
            ContinuousResult fixed;
            readLinearSolution(model, lp, clp, fixed);
            r.fixedPrimal = std::move(fixed.primal);
            r.fixedDual = std::move(fixed.dual);
            r.fixedReducedCosts = std::move(fixed.reducedCosts);
            r.fixedColumnBasis = std::move(fixed.columnBasis);
            r.fixedRowBasis = std::move(fixed.rowBasis);
        } else {
            rc = ZS_ERR_NO_SOLUTION;
        }
    }
    r.fixedDualsDone = true;
    r.fixedDualsError = rc;
    return rc;
}

std::int32_t solveMilp(Model& model, std::int32_t& status) {
    const auto t0 = std::chrono::steady_clock::now();
    const ModelStore& s = model.store;
    LinearProblem lp;
    if (const std::int32_t rc = buildLinearProblem(model, false, lp); rc != ZS_OK) return rc;
    // A semicontinuous column is 0 or in [lower, upper]: its box must hold both.
    for (const SemiContinuous& sc : s.semicontinuous) {
        const auto j = static_cast<std::size_t>(sc.column);
        lp.colLower[j] = std::min(0.0, sc.lower);
        lp.colUpper[j] = sc.upper >= ZS_INFINITY ? COIN_DBL_MAX : std::max(0.0, sc.upper);
    }

    ModelLogHandler log(&model);
    OsiClpSolverInterface solver;
    solver.passInMessageHandler(&log);
    solver.loadProblem(lp.matrix, lp.colLower.data(), lp.colUpper.data(), lp.cost.data(),
                       lp.rowLower.data(), lp.rowUpper.data());
    solver.setObjSense(1.0);
    for (int j = 0; j < lp.columns; ++j)
        if (isIntegerColumn(s.type[static_cast<std::size_t>(j)])) solver.setInteger(j);
    solver.setHintParam(OsiDoReducePrint, true, OsiHintTry);
    if (const std::int32_t rc = setRows(s, solver); rc != ZS_OK) return rc;
    const double feas = model.doubleParam(ZS_DPARAM_LP_PRIMAL_FEASTOL);
    if (feas > 0 && feas < 1) solver.setDblParam(OsiPrimalTolerance, feas);

    CbcModel cbc(solver);
    cbc.passInMessageHandler(&log);
    cbc.setLogLevel(model.hasLog() ? 1 : 0);
    cbc.solver()->messageHandler()->setLogLevel(0);
    cbc.findIntegers(false);
    CbcSolverUsefulData driver;
    driver.noPrinting_ = !model.hasLog();
    driver.useSignalHandler_ = false;  // a library leaves the process's signals alone
    CbcMain0(cbc, driver);
    if (const std::int32_t rc = addObjects(s, cbc); rc != ZS_OK) return rc;
    applyPriorities(s, cbc);

    // The search is the solver's own standard one (presolve, cuts, heuristics, strong
    // branching), given our limits and levels as its options.
    bool complete = false;
    std::vector<double> start = mipStartPoint(s, complete);
    DriverOptions options;
    options.add("-log", model.hasLog() ? 1 : 0);
    // The preprocessed search reports points of its own reduced problem, which mean nothing
    // to a callback; sets and priorities, too, are given on the model's own columns. A start
    // goes through the preprocessing by column name.
    const bool prioritised = std::any_of(s.priority.begin(), s.priority.end(),
                                         [](std::int32_t p) { return p != 0; });
    const bool presolvable = presolveCanTake(lp);
    const bool preprocess = model.intParam(ZS_IPARAM_MIP_PRELEVEL) != 0 &&
                            !hasProgressCallback(model) && !hasSetObjects(s) && !prioritised &&
                            presolvable;
    if (!preprocess) options.add("-preprocess", "off");
    if (!presolvable) options.add("-presolve", "off");
    if (model.intParam(ZS_IPARAM_MIP_CUTLEVEL_TOP) == 0) options.add("-cuts", "off");
    if (model.intParam(ZS_IPARAM_MIP_HEULEVEL) == 0) options.add("-heuristics", "off");
    const double timeLimit = positiveMin(model.doubleParam(ZS_IPARAM_MIP_TIMLIM),
                                         model.doubleParam(ZS_IPARAM_SOLVER_TIMLMT));
    if (timeLimit > 0) options.add("-seconds", timeLimit);
    const double iterationLimit = positiveMin(model.doubleParam(ZS_DPARAM_MIP_ITRLIM),
                                              model.doubleParam(ZS_DPARAM_SOLVER_ITRLMT));
    const double relGap = model.doubleParam(ZS_DPARAM_MIP_RELOPTTOL);
    if (relGap >= 0) options.add("-ratioGap", relGap);
    const double absGap = model.doubleParam(ZS_DPARAM_MIP_ABSOPTTOL);
    // A zero gap would ask for equality in floating point: keep the search's own floor.
    if (absGap >= 0) options.add("-allowableGap", std::max(absGap, 1e-10));
    // Left at their defaults, tolerance and strong branching stay the search's own.
    const double intTol = model.doubleParam(ZS_DPARAM_MIP_INTTOL);
    if (isSet(model, ZS_DPARAM_MIP_INTTOL) && intTol > 0 && intTol < 0.5)
        options.add("-integerTolerance", intTol);
    const int strong = model.intParam(ZS_IPARAM_MIP_STRONGBRANCHLEVEL);
    if (isSet(model, ZS_IPARAM_MIP_STRONGBRANCHLEVEL) && strong > 0)
        options.add("-strongBranching", std::min(strong, 100));
    if (model.intParam(ZS_IPARAM_MIP_USECUTOFFVAL) != 0) {
        const double cutoff = model.doubleParam(ZS_DPARAM_MIP_CUTOFFVAL);
        options.add("-cutoff", lp.sense * (cutoff - lp.objConstant));
    }
    auto stop = std::make_shared<bool>(false);
    auto limitHit = std::make_shared<bool>(false);
    SearchProgress search(&model, lp.sense, lp.objConstant, stop, limitHit, iterationLimit);
    cbc.passInEventHandler(&search);
    // The relaxations report their iterations too, and a stop waits for the next node.
    ClpProgressHandler lpProgress(&model, ZS_LOC_MIP, lp.sense, lp.objConstant, stop, false);
    if (auto* osi = dynamic_cast<OsiClpSolverInterface*>(cbc.solver()))
        osi->getModelPtr()->passInEventHandler(&lpProgress);

    if (complete) {
        extendStart(s, start);
        if (preprocess) {
            std::vector<std::pair<std::string, double>> named;
            named.reserve(start.size());
            for (std::size_t j = 0; j < start.size(); ++j)
                named.emplace_back(cbc.solver()->getColName(static_cast<int>(j)), start[j]);
            cbc.setMIPStart(named);
        } else if (!hasSetObjects(s)) {
            cbc.setBestSolution(start.data(), static_cast<int>(start.size()), COIN_DBL_MAX,
                                true);
        } else if (const auto objective = startObjective(*cbc.solver(), s, start)) {
            // The search's own check of a start runs the set objects' bound fixing on the
            // root problem and leaves it cut down: a start it is given here is checked.
            cbc.setBestSolution(start.data(), static_cast<int>(start.size()), *objective,
                                false);
        }
    }

    runSearch(cbc, options, driver);

    Solution& sol = solutionOf(model);
    IntegerResult& r = sol.mip;
    r = IntegerResult{};
    r.solved = true;
    const double* best = cbc.bestSolution();
    r.hasSolution = best != nullptr;
    const bool stopped = *stop;
    if (r.hasSolution) fillIntegerResult(model, lp, best, r);
    // A search stopped inside its presolve can leave a point of its reduced problem: only
    // a point that meets the model's rows and integrality is a solution.
    if (r.hasSolution && (r.rowInfeasibility > kPointTolerance ||
                          r.integralityInfeasibility > kPointTolerance)) {
        r = IntegerResult{};
        r.solved = true;
    }
    if (cbc.isProvenInfeasible()) {
        r.status = ZS_STATUS_INFEASIBLE;
        r.hasSolution = false;
    } else if (cbc.isContinuousUnbounded()) {
        r.status = r.hasSolution ? ZS_STATUS_UNBOUNDED : ZS_STATUS_INFEASIBLE_OR_UNBOUNDED;
    } else if (cbc.isProvenOptimal() && r.hasSolution && !stopped && !*limitHit) {
        r.status = ZS_STATUS_OPTIMAL;
    } else {
        r.status = r.hasSolution ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
    }
    const double bound = cbc.getBestPossibleObjValue();
    r.bound =
        std::fabs(bound) < 1e50 ? lp.sense * bound + lp.objConstant : -lp.sense * ZS_INFINITE_VALUE;
    if (r.status == ZS_STATUS_OPTIMAL && lp.sense * (r.bound - r.objective) > 0)
        r.bound = r.objective;  // a bound never passes the optimum it proves
    r.branches = cbc.getNodeCount();
    r.activeNodes = cbc.tree() != nullptr ? cbc.tree()->size() : 0;
    r.lpIterations = cbc.getIterationCount();
    r.seconds = elapsedSince(t0);
    sol.last = Solution::Last::Integer;
    sol.ranges = Ranges{};

    // The continuous values of an integer solution: the linear program with it fixed.
    ContinuousResult& c = sol.lp;
    c = ContinuousResult{};
    c.solved = true;
    c.status = r.status;
    c.method = ZS_METHOD_DUAL;
    c.simplexIterations = r.lpIterations;
    c.seconds = r.seconds;
    if (r.hasSolution && computeFixedDuals(model) == ZS_OK) {
        c.primal = r.primal;
        c.slacks = r.slacks;
        c.dual = r.fixedDual;
        c.reducedCosts = r.fixedReducedCosts;
        c.columnBasis = r.fixedColumnBasis;
        c.rowBasis = r.fixedRowBasis;
        c.objective = r.objective;
        c.dualObjective = r.objective;
        c.primalInfeasibility = r.rowInfeasibility;
    } else {
        const auto n = static_cast<std::size_t>(lp.columns);
        const auto m = static_cast<std::size_t>(lp.rows);
        c.primal = r.hasSolution ? r.primal : std::vector<double>(n, 0.0);
        c.reducedCosts.assign(n, 0.0);
        c.dual.assign(m, 0.0);
        c.slacks = r.hasSolution ? r.slacks : std::vector<double>(m, 0.0);
        c.objective = r.hasSolution ? r.objective : ZS_INFINITE_VALUE;
    }

    Progress p;
    p.status = r.status;
    p.iterations = r.lpIterations;
    p.branches = r.branches;
    p.activeNodes = r.activeNodes;
    p.objective = r.hasSolution ? r.objective : ZS_INFINITE_VALUE;
    p.bestObjective = p.objective;
    p.bound = r.bound;
    p.infeasibility = r.hasSolution ? r.rowInfeasibility : ZS_INFINITE_VALUE;
    p.seconds = r.seconds;
    const bool stopAtEnd = reportProgress(model, ZS_LOC_MIP, p, r.primal);
    status = r.status;
    return stopped || stopAtEnd ? ZS_ERR_INTERRUPTED : ZS_OK;
}

}  // namespace zumra
