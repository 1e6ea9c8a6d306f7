// The one check of a model's numbers before any solver sees them: the simplex asserts on an
// infinite bound where it must hold, and takes no coefficient beyond its limits.
#include <algorithm>
#include <cmath>
#include <span>

#include <omp.h>

#include "environment.h"
#include "model_store.h"
#include "solverlib/include/zumra.h"

namespace zumra {

namespace {

// A lower bound that cannot be met: +infinity (or no number).
std::int32_t lowerKind(double v) {
    if (std::isnan(v)) return ZS_VALUE_NOT_A_NUMBER;
    return v >= ZS_INFINITY ? ZS_VALUE_WRONG_SIDE : 0;
}
std::int32_t upperKind(double v) {
    if (std::isnan(v)) return ZS_VALUE_NOT_A_NUMBER;
    return v <= -ZS_INFINITY ? ZS_VALUE_WRONG_SIDE : 0;
}

std::int32_t coefficientKind(double v, bool objective) {
    if (std::isnan(v)) return ZS_VALUE_NOT_A_NUMBER;
    const double a = std::fabs(v);
    if (objective ? !(a < ZS_OBJ_COEF_LIMIT) : a > ZS_ROW_COEF_LIMIT) return ZS_VALUE_COEFFICIENT;
    return 0;
}

// The first fault of a row (or the objective); kind 0 when none.
ValueFault rowFault(const Row& r, std::int32_t index, bool objective) {
    ValueFault f;
    f.row = index;
    const RowAnalysis& a = r.analysis;
    if (!objective && r.isAffine()) {
        double lo = 0.0, hi = 0.0;
        r.linearBounds(lo, hi);
        const std::int32_t k = std::max(lowerKind(lo), upperKind(hi));
        if (k != 0) {
            f.kind = k;
            f.value = lowerKind(lo) != 0 ? lo : hi;
            return f;
        }
    }
    // A nonlinear or quadratic row goes to the interior point solver, which takes any
    // finite number.
    const bool nonlinear = a.kind == RowKind::Nonlinear || (!objective && a.kind == RowKind::Quadratic);
    const std::span<const LinearTerm> terms = a.linear;
    const auto termKind = [&](const LinearTerm& t) {
        return nonlinear ? (std::isfinite(t.coef) ? 0 : ZS_VALUE_NOT_A_NUMBER)
                         : coefficientKind(t.coef, objective);
    };
    // A long row (the objective of a large model often holds a term per column) is read
    // on the model's threads; the first faulty term in column order decides.
    // (A region that is not started costs nothing; one on a single thread is still started,
    // which would cost more than a short row's check.)
    const auto n = static_cast<std::int64_t>(terms.size());
    std::int64_t first = n;
    if (n > (1 << 15) && !omp_in_parallel()) {
#pragma omp parallel for schedule(static) reduction(min : first)
        for (std::int64_t t = 0; t < n; ++t)
            if (termKind(terms[static_cast<std::size_t>(t)]) != 0) first = std::min(first, t);
    } else {
        for (std::int64_t t = 0; t < n && first == n; ++t)
            if (termKind(terms[static_cast<std::size_t>(t)]) != 0) first = t;
    }
    if (first < n) {
        const LinearTerm& t = terms[static_cast<std::size_t>(first)];
        f.kind = termKind(t);
        f.column = t.column;
        f.value = t.coef;
        return f;
    }
    if (objective || a.kind == RowKind::Quadratic) {
        for (const QuadraticTerm& q : a.quadratic) {
            // Quadratic rows go to the nonlinear solver, which needs only numbers.
            const std::int32_t k = objective ? coefficientKind(q.coef, true)
                                             : (std::isfinite(q.coef) ? 0 : ZS_VALUE_NOT_A_NUMBER);
            if (k != 0) {
                f.kind = k;
                f.column = q.col1;
                f.value = q.coef;
                return f;
            }
        }
    }
    return f;
}

}  // namespace

std::int32_t checkValues(const ModelStore& store, ValueFault& fault) {
    fault = ValueFault{};
    const std::int32_t n = store.numColumns();
    std::int32_t firstColumn = n;
#pragma omp parallel for schedule(static) reduction(min : firstColumn) if (n > (1 << 16))
    for (std::int32_t j = 0; j < n; ++j) {
        const auto u = static_cast<std::size_t>(j);
        if (lowerKind(store.lower[u]) != 0 || upperKind(store.upper[u]) != 0)
            firstColumn = std::min(firstColumn, j);
    }
    if (firstColumn < n) {
        const auto u = static_cast<std::size_t>(firstColumn);
        const double lo = store.lower[u], hi = store.upper[u];
        fault.column = firstColumn;
        fault.kind = std::max(lowerKind(lo), upperKind(hi));
        fault.value = lowerKind(lo) != 0 ? lo : hi;
    } else {
        if (store.hasObjective) fault = rowFault(store.objective, -1, true);
        const std::int32_t m = store.numRows();
        std::int32_t firstRow = m;
        // A few long rows are worth the threads as much as many short ones.
        bool many = m > (1 << 12);
        if (fault.kind == 0 && !many && m > 1) {
            std::size_t terms = 0;
            for (const Row& r : store.rows) terms += r.analysis.linear.size();
            many = terms > (std::size_t{1} << 16);
        }
        const std::int32_t chunk = m > (1 << 16) ? 1024 : std::max(1, m / (64 * std::max(1, omp_get_max_threads())));
        if (fault.kind == 0) {
#pragma omp parallel for schedule(dynamic, chunk) reduction(min : firstRow) if (many)
            for (std::int32_t i = 0; i < m; ++i)
                if (rowFault(store.rows[static_cast<std::size_t>(i)], i, false).kind != 0)
                    firstRow = std::min(firstRow, i);
        }
        if (firstRow < m) fault = rowFault(store.rows[static_cast<std::size_t>(firstRow)], firstRow, false);
    }
    if (fault.kind == 0) {
        fault = ValueFault{};
        return ZS_OK;
    }
    if (fault.row != -2) fault.rowName = fault.row == -1 ? store.objName : store.rowName(fault.row);
    if (fault.column >= 0) fault.columnName = store.columnName(fault.column);
    return ZS_ERR_VALUE_OUT_OF_RANGE;
}

std::int32_t finishLoad(Model& model) {
    model.hasValueFault = checkValues(model.store, model.valueFault) != ZS_OK;
    if (model.hasValueFault) return ZS_ERR_VALUE_OUT_OF_RANGE;
    model.store.loaded = true;
    return ZS_OK;
}

}  // namespace zumra

extern "C" {

int32_t ZSgetValueFault(ZSmodel handle, int32_t* row, int32_t* column, double* value,
                        int32_t* kind, char* rowName, char* columnName, int32_t nameCapacity) {
    return zumra::withModel(handle, [&](zumra::Model& model) {
        if (!model.hasValueFault) return ZS_ERR_NOT_AVAILABLE;
        const zumra::ValueFault& f = model.valueFault;
        if (row) *row = f.row;
        if (column) *column = f.column;
        if (value) *value = f.value;
        if (kind) *kind = f.kind;
        zumra::copyText(f.rowName, rowName, nameCapacity);
        zumra::copyText(f.columnName, columnName, nameCapacity);
        return ZS_OK;
    });
}

}  // extern "C"
