// The linear-programming dual of a loaded linear model, built as a model of its own.
//
// Every dual variable is kept at or above 0 where it is signed, so that the dual reads the
// way it is usually written: a row's dual enters with the row's coefficients when the row
// pushes the objective the way the primal's sense wants (>= rows when minimising, <= rows
// when maximising), with the coefficients negated otherwise; equality rows give free
// variables. A finite bound other than 0 gets a dual variable of its own; a bound at 0
// only turns the column's dual row into an inequality. Solving the dual gives the
// primal's objective value, its objective constant included.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "environment.h"
#include "model_store.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "unique_names.h"

using namespace zumra;

namespace {

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// One dual variable: its objective coefficient, its bounds and its name; its coefficients
// in the dual rows sit in the per-column term lists.
struct DualColumn {
    double cost = 0.0;
    bool free = false;
    std::string name;
};

bool dualizable(const ModelStore& s) {
    const ModelContent c = s.content();
    if (c.discrete() || !c.linear()) return false;
    for (const Row& r : s.rows)
        if (!r.isAffine()) return false;
    return !s.hasObjective || s.objective.analysis.kind == RowKind::Constant ||
           s.objective.analysis.kind == RowKind::Affine;
}

void buildDual(const ModelStore& p, ModelStore& d) {
    const bool maximise = p.hasObjective && p.objSense == ZS_MAX;
    const std::int32_t n = p.numColumns();

    // Dual rows first: their names are claimed before the variables choose theirs.
    std::set<std::string> taken;
    std::vector<std::string> rowNames(at(n));
    for (std::int32_t j = 0; j < n; ++j) rowNames[at(j)] = uniqueName(taken, p.columnName(j));
    const std::string objName = p.objName.empty() ? std::string() : uniqueName(taken, p.objName);

    std::vector<DualColumn> cols;
    std::vector<std::vector<LinearTerm>> terms(at(n));  // per dual row
    auto addColumn = [&](double cost, bool free, const std::string& base) {
        cols.push_back({cost, free, uniqueName(taken, base)});
        return static_cast<std::int32_t>(cols.size() - 1);
    };
    // A signed dual of a row side: +1 enters with the row's coefficients, -1 negated.
    auto addRowSide = [&](const Row& row, double rhs, double orientation, bool free,
                          const std::string& name) {
        const std::int32_t k = addColumn(orientation * rhs, free, name);
        for (const LinearTerm& t : row.analysis.linear)
            terms[at(t.column)].push_back({k, orientation * t.coef});
    };

    for (std::int32_t i = 0; i < p.numRows(); ++i) {
        const Row& row = p.rows[at(i)];
        const std::string name = p.rowName(i);
        // The side on which a row helps the objective: >= when minimising, <= when
        // maximising.
        const double natural = maximise ? -1.0 : 1.0;
        if (row.range != 0.0) {
            double lo = 0.0, hi = 0.0;
            row.linearBounds(lo, hi);
            addRowSide(row, lo, natural, false, name + "_LO");
            addRowSide(row, hi, -natural, false, name + "_UP");
            continue;
        }
        switch (row.type) {
        case 'E': addRowSide(row, row.rhs(), 1.0, true, name); break;
        case 'G': addRowSide(row, row.rhs(), natural, false, name); break;
        default: addRowSide(row, row.rhs(), -natural, false, name); break;
        }
    }

    // Column j's dual row: its rows' duals, plus a dual for each finite bound that is not
    // 0, against the column's cost. Minimising, the lower bound's dual enters with +1 and
    // the upper bound's with -1, and the dual objective gains lower * w - upper * v;
    // maximising, both signs turn.
    std::vector<double> cost(at(n), 0.0);
    if (p.hasObjective)
        for (const LinearTerm& t : p.objective.analysis.linear) cost[at(t.column)] += t.coef;
    const double turn = maximise ? -1.0 : 1.0;
    std::vector<char> relation(at(n), 'E');
    for (std::int32_t j = 0; j < n; ++j) {
        const double lo = p.lower[at(j)], hi = p.upper[at(j)];
        const bool lowerAtZero = !isInfinite(lo) && lo == 0.0;
        const bool upperAtZero = !isInfinite(hi) && hi == 0.0;
        const std::string col = p.columnName(j);
        if (!isInfinite(lo) && lo != 0.0) {
            const std::int32_t k = addColumn(turn * lo, false, "LB_" + col);
            terms[at(j)].push_back({k, turn});
        }
        if (!isInfinite(hi) && hi != 0.0) {
            const std::int32_t k = addColumn(-turn * hi, false, "UB_" + col);
            terms[at(j)].push_back({k, -turn});
        }
        // A bound at 0 is a slack of the dual row: minimising, a lower one leaves
        // a.y <= c and an upper one a.y >= c.
        if (lowerAtZero && upperAtZero)
            relation[at(j)] = 'N';  // the column is fixed at 0: nothing to state
        else if (lowerAtZero)
            relation[at(j)] = maximise ? 'G' : 'L';
        else if (upperAtZero)
            relation[at(j)] = maximise ? 'L' : 'G';
    }

    d.resizeColumns(static_cast<std::int32_t>(cols.size()));
    for (std::size_t k = 0; k < cols.size(); ++k) {
        d.lower[k] = cols[k].free ? -ZS_INFINITE_VALUE : 0.0;
        d.upper[k] = ZS_INFINITE_VALUE;
        if (!cols[k].name.empty()) d.setColumnName(static_cast<std::int32_t>(k), cols[k].name);
    }
    for (std::int32_t j = 0; j < n; ++j) {
        if (relation[at(j)] == 'N') continue;
        // A column in no row, whose cost does not break its dual row 0 REL cost, states
        // nothing either; one whose cost does (an unbounded primal) keeps its row.
        const double c = cost[at(j)];
        if (terms[at(j)].empty() && ((relation[at(j)] == 'L' && c >= 0.0) ||
                                     (relation[at(j)] == 'G' && c <= 0.0) ||
                                     (relation[at(j)] == 'E' && c == 0.0)))
            continue;
        Row row;
        row.type = relation[at(j)];
        d.setAffineRow(row, terms[at(j)], cost[at(j)]);
        row.name = rowNames[at(j)];
        d.rows.push_back(std::move(row));
    }
    std::vector<LinearTerm> objTerms;
    for (std::size_t k = 0; k < cols.size(); ++k)
        if (cols[k].cost != 0.0) objTerms.push_back({static_cast<std::int32_t>(k), cols[k].cost});
    d.hasObjective = true;
    d.objSense = maximise ? ZS_MIN : ZS_MAX;
    d.setQuadraticRow(d.objective, objTerms, {},
                      p.hasObjective ? p.objective.analysis.constant : 0.0);
    d.objName = objName;
    d.title = p.title;
    d.loaded = true;
}

}  // namespace

extern "C" {

int32_t ZSgetDualModel(ZSmodel primal, ZSmodel dual) {
    try {
        auto from = findModel(primal);
        auto to = findModel(dual);
        if (!from || !to) return ZS_ERR_INVALID_HANDLE;
        if (from == to) return ZS_ERR_INVALID_ARGUMENT;
        if (!from->store.loaded) return ZS_ERR_NOT_LOADED;
        if (!dualizable(from->store)) return ZS_ERR_NOT_AVAILABLE;
        ModelStore built;
        buildDual(from->store, built);
        to->store = std::move(built);
        to->hasErrorRow = false;
        to->rowWiseOpen = false;
        clearSolution(*to);
        return ZS_OK;
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

}  // extern "C"
