// The next-best integer solution: the model is solved again with one no-good row per
// solution found so far, each demanding that at least one binary column flips. The rows
// live only for the search; the model's own rows, and the per-row results the caller
// reads, keep their sizes.
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "environment.h"
#include "model_store.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "solvers.h"

namespace zumra {

namespace {

constexpr double kBinaryTolerance = 1e-6;

// A column that can only be 0 or 1 in an integer solution.
bool isBinaryColumn(const ModelStore& s, std::size_t j) {
    if (s.type[j] == 'B') return true;
    return s.type[j] == 'I' && s.lower[j] >= -kBinaryTolerance &&
           s.upper[j] <= 1.0 + kBinaryTolerance;
}

bool hasBinaryColumn(const ModelStore& s) {
    for (std::size_t j = 0; j < s.type.size(); ++j)
        if (isBinaryColumn(s, j)) return true;
    return false;
}

std::vector<std::uint8_t> patternOf(const ModelStore& s, const std::vector<double>& x) {
    std::vector<std::uint8_t> p(s.type.size(), 0);
    for (std::size_t j = 0; j < p.size() && j < x.size(); ++j)
        if (isBinaryColumn(s, j) && x[j] > 0.5) p[j] = 1;
    return p;
}

// sum over p_j = 0 of x_j  -  sum over p_j = 1 of x_j  >=  1 - (number of p_j = 1).
void addNoGoodRow(ModelStore& s, const std::vector<std::uint8_t>& pattern) {
    std::vector<LinearTerm> terms;
    double ones = 0.0;
    for (std::size_t j = 0; j < pattern.size(); ++j) {
        if (!isBinaryColumn(s, j)) continue;
        const bool one = pattern[j] != 0;
        terms.push_back({static_cast<std::int32_t>(j), one ? -1.0 : 1.0});
        if (one) ones += 1.0;
    }
    Row row;
    row.type = 'G';
    s.setAffineRow(row, terms, 1.0 - ones);
    s.rows.push_back(std::move(row));
}

template <typename T>
void trim(std::vector<T>& v, std::size_t n) {
    if (v.size() > n) v.resize(n);
}

// Takes the search's rows out again, whatever way the solve ended.
class TemporaryRows {
public:
    explicit TemporaryRows(Model& model)
        : model_(model), rows_(model.store.rows.size()), numbers_(model.store.numbers.size()) {}
    TemporaryRows(const TemporaryRows&) = delete;
    TemporaryRows& operator=(const TemporaryRows&) = delete;
    ~TemporaryRows() {
        ModelStore& s = model_.store;
        s.rows.resize(rows_);
        s.numbers.resize(numbers_);
        if (!model_.solution) return;
        Solution& sol = *model_.solution;
        trim(sol.mip.slacks, rows_);
        trim(sol.mip.fixedDual, rows_);
        trim(sol.mip.fixedRowBasis, rows_);
        trim(sol.lp.dual, rows_);
        trim(sol.lp.slacks, rows_);
        trim(sol.lp.rowBasis, rows_);
        sol.ranges = Ranges{};
    }

private:
    Model& model_;
    std::size_t rows_;
    std::size_t numbers_;
};

// No further solution: the current result says so, and later calls keep saying it.
void markExhausted(Model& model) {
    Solution& sol = solutionOf(model);
    IntegerResult& r = sol.mip;
    r.status = ZS_STATUS_INFEASIBLE;
    r.hasSolution = false;
    sol.lp.status = ZS_STATUS_INFEASIBLE;
    sol.last = Solution::Last::Integer;
    model.store.kbest.exhausted = true;
    model.store.kbest.lastPoint.clear();
}

std::int32_t nextBest(ZSmodel handle, std::int32_t* status) {
    auto m = findModel(handle);
    if (!m) return ZS_ERR_INVALID_HANDLE;
    Model& model = *m;
    ModelStore& s = model.store;
    if (!s.loaded) return ZS_ERR_NOT_LOADED;
    const ModelContent c = s.content();
    // General integer columns are optimised afresh under each new binary pattern.
    if (!c.discrete() || !c.linear()) return ZS_ERR_NOT_AVAILABLE;

    Solution& sol = solutionOf(model);
    const IntegerResult& last = sol.mip;
    ModelStore::KBestState& kb = s.kbest;
    if (last.solved && last.hasSolution) {
        // A solve since our last search starts the exclusions afresh.
        if (last.primal != kb.lastPoint) {
            kb.excluded.clear();
            kb.exhausted = false;
        }
        std::vector<std::uint8_t> p = patternOf(s, last.primal);
        bool known = false;
        for (const auto& q : kb.excluded) known = known || q == p;
        if (!known) kb.excluded.push_back(std::move(p));
    } else if (!kb.exhausted) {
        return ZS_ERR_NO_SOLUTION;
    }

    std::int32_t st = ZS_STATUS_UNKNOWN;
    std::int32_t rc = ZS_OK;
    if (kb.exhausted || !hasBinaryColumn(s)) {
        // Every solution agrees on no binary column at all: none can differ.
        markExhausted(model);
        st = ZS_STATUS_INFEASIBLE;
    } else {
        {
            TemporaryRows guard(model);
            for (const auto& p : kb.excluded) addNoGoodRow(s, p);
            rc = solveMilp(model, st);
        }
        if (sol.mip.hasSolution) {
            kb.lastPoint = sol.mip.primal;
        } else if (st == ZS_STATUS_INFEASIBLE) {
            markExhausted(model);
        } else {
            kb.lastPoint.clear();
        }
    }
    sol.lastError = rc;
    if (status != nullptr) *status = st;
    return rc;
}

}  // namespace

}  // namespace zumra

extern "C" int32_t ZSgetNextBestMIPSol(ZSmodel model, int32_t* status) {
    try {
        return zumra::nextBest(model, status);
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}
