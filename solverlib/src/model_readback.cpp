// Reading the loaded model back: dimensions, the linear part, quadratic and nonlinear
// structure, instruction lists, types, names, special sets and semicontinuous data.
#include <algorithm>
#include <new>
#include <span>
#include <vector>

#include <omp.h>

#include "environment.h"
#include "model_store.h"
#include "solverlib/include/zumra.h"

using namespace zumra;

namespace {

// Copies a loaded model out into caller-supplied arrays, mostly as flat lists with starts and
// lengths. Its entry points reach the ModelStore through withModel, and nearly all of them only
// read it; asking for name pointers also fills in missing names. Output pointers are mostly
// optional and a null one is skipped, so a caller can fetch sizes first and call again with
// arrays. The arrays carry no capacity, so the caller must size them from the counts reported
// here. The linear entries of a row come from one merge of its linear and nonlinear columns, which
// keeps counts, row-wise reads and column-wise reads in agreement.
std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// Calls f(term) for each of a row's entries in the linear part: every column it uses, with
// its linear coefficient (0 where the column occurs only in the non-affine part), sorted by
// column. Both lists are sorted, so they are merged in place: readers ask once per row.
template <class F>
void forEachLpEntry(const Row& row, F&& f) {
    // For example, linear terms (1, 4.0) and (3, 2.0) with nonlinear columns 1 and 2 give (1,
    // 4.0), (2, 0.0), (3, 2.0).
    const RowAnalysis& a = row.analysis;
    auto lin = a.linear.begin();
    auto nl = a.nonlinearColumns.begin();
    while (lin != a.linear.end() || nl != a.nonlinearColumns.end()) {
        // The end tests come first in each condition, so neither iterator is dereferenced once its
        // list has run out.
        if (nl == a.nonlinearColumns.end() || (lin != a.linear.end() && lin->column < *nl)) {
            f(*lin++);
        } else if (lin == a.linear.end() || *nl < lin->column) {
            f(LinearTerm{*nl++, 0.0});
        } else {
            // The column is in both lists: it is passed once, with its linear coefficient, and
            // both iterators move on. Advancing only one would report the column a second time.
            f(*lin++);
            ++nl;
        }
    }
}

// The number of those entries, without making them.
std::size_t lpEntryCount(const Row& row) {
    const RowAnalysis& a = row.analysis;
    // Without nonlinear columns the merge would yield just the linear terms, so their number is
    // the answer and the walk is skipped.
    if (a.nonlinearColumns.empty()) return a.linear.size();
    std::size_t n = 0;
    forEachLpEntry(row, [&n](const LinearTerm&) { ++n; });
    return n;
}

// A row of kind Nonlinear reports 0 as its right-hand side, and other rows report row.rhs(). The
// readers of right-hand sides all go through here, so a row gives the same value whichever call
// asks for it.
double rhsOf(const Row& row) { return row.analysis.kind == RowKind::Nonlinear ? 0.0 : row.rhs(); }

// Counts nonlinear columns only for rows of kind Nonlinear. Another kind of row gives 0 even when
// its nonlinearColumns list is filled, which matches what ZSgetNLPData writes, so these counts can
// size its arrays. lpEntryCount, in contrast, looks at that list whatever the kind.
std::int32_t nonlinearCount(const Row& row) {
    return row.analysis.kind == RowKind::Nonlinear
               ? static_cast<std::int32_t>(row.analysis.nonlinearColumns.size())
               : 0;
}

// The library's quadratic coefficient: a square is written as 0.5 * coef * x * x.
double qcCoef(const QuadraticTerm& q) { return q.col1 == q.col2 ? 2.0 * q.coef : q.coef; }

// Fills names that were never loaded, so that name pointers have something to point at.
void nameEverything(ModelStore& s) {
    for (std::int32_t i = 0; i < s.numRows(); ++i)
        if (s.rows[at(i)].name.empty()) s.rows[at(i)].name = s.rowName(i);
    // colNames may hold fewer strings than there are columns, so it is brought to full length
    // before being indexed. This can move the strings, so pointers may be taken only after this
    // function has finished.
    s.colNames.resize(s.lower.size());
    for (std::int32_t j = 0; j < s.numColumns(); ++j)
        if (s.colNames[at(j)].empty()) s.colNames[at(j)] = s.columnName(j);
}

// Rows first .. first + count - 1's right-hand sides and types, from index 0.
void readRows(const ModelStore& s, std::int32_t first, std::int32_t count, double* rhs, char* contype) {
    // The range is not checked here: callers must pass first and count that lie within the rows.
    // Output index 0 belongs to row first, not to row 0 of the model.
    const std::span<const Row> rows(s.rows.data() + at(first), at(count));
    if (rhs)
        for (std::size_t i = 0; i < rows.size(); ++i) rhs[i] = rhsOf(rows[i]);
    if (contype)
        for (std::size_t i = 0; i < rows.size(); ++i) contype[i] = rows[i].type;
}

}  // namespace

extern "C" {

// Finds the cone by scanning the rows and counting those that coneFormOf accepts, so cone numbers
// follow row order and start at 0. Each call starts from the first row again, so reading all cones
// one by one repeats the scan.
int32_t ZSgetConeDatai(ZSmodel handle, int32_t cone, int32_t* row, char* type,
                       int32_t* nmembers, int32_t* members) {
    return withModel(handle, [&](Model& m) {
        const ModelStore& s = m.store;
        ConeForm form;
        for (std::int32_t i = 0, k = 0; i < s.numRows(); ++i) {
            // k goes up only for rows that are cones, because || skips k++ when coneFormOf returns
            // false. If rows 2 and 5 are the cones, cone 1 passes over row 2 with k at 0 and stops
            // at row 5.
            if (!coneFormOf(s, s.rows[static_cast<std::size_t>(i)], form) || k++ != cone) continue;
            if (row) *row = i;
            if (type) *type = form.type;
            if (nmembers) *nmembers = static_cast<std::int32_t>(form.members.size());
            if (members) std::copy(form.members.begin(), form.members.end(), members);
            return ZS_OK;
        }
        // Reached when cone is negative or not below the number of cones. None of the outputs has
        // been written by then.
        return ZS_ERR_INVALID_INDEX;
    });
}

// Gives the sizes a caller needs for the arrays of the other readers, such as nonzeros for
// ZSgetLPData, quadraticTerms for ZSgetQCData, and codeWords and constants for ZSgetInstruct.
int32_t ZSgetDimensions(ZSmodel handle, int32_t* nvars, int32_t* ncons, int32_t* ncones,
                        int32_t* nonzeros, int32_t* coneNonzeros, int32_t* nlpConsNonzeros,
                        int32_t* nlpObjNonzeros, int32_t* quadraticTerms, int32_t* codeWords,
                        int32_t* constants, int32_t* objNonzeros) {
    return withModel(handle, [&](Model& m) {
        const ModelStore& s = m.store;
        // The sums are kept in 64 bits so that a total too large for the 32-bit outputs can be
        // noticed below instead of wrapping.
        std::int64_t nz = 0, nlp = 0, quad = 0, words = 0;
        // A model of many short rows is read at memory speed: the rows side by side.
        const auto nrows = static_cast<std::int64_t>(s.rows.size());
#pragma omp parallel for schedule(static) reduction(+ : nz, nlp, quad, words) if (nrows > (1 << 13))
        // The threads only read the rows, and each adds to its own copies of the four sums, which
        // the reduction combines at the end. Anything else accumulated in this loop must be added
        // to the reduction clause too.
        for (std::int64_t i = 0; i < nrows; ++i) {
            const Row& r = s.rows[static_cast<std::size_t>(i)];
            nz += static_cast<std::int64_t>(lpEntryCount(r));
            nlp += nonlinearCount(r);
            quad += static_cast<std::int64_t>(r.analysis.quadratic.size());
            words += static_cast<std::int64_t>(r.code.size());
        }
        std::int32_t objNl = 0, objLin = 0;
        // The objective's quadratic terms and code words join the totals, because ZSgetQCData and
        // ZSgetInstruct write the objective along with the rows. Its linear and nonlinear columns
        // stay in separate counts and are not part of nonzeros.
        if (s.hasObjective) {
            objNl = nonlinearCount(s.objective);
            objLin = static_cast<std::int32_t>(s.objective.analysis.linear.size());
            quad += static_cast<std::int64_t>(s.objective.analysis.quadratic.size());
            words += static_cast<std::int64_t>(s.objective.code.size());
        }
        // This test comes before the first output is written, so a refused call leaves the
        // caller's variables as they were. nlp needs no test of its own: each nonlinear column
        // also yields an entry counted in nz, so it cannot exceed nz.
        if (nz > INT32_MAX || words > INT32_MAX) return ZS_ERR_NO_MEMORY;
        if (nvars) *nvars = s.numColumns();
        if (ncons) *ncons = s.numRows();
        if (ncones) {
            ConeForm cone;
            *ncones = static_cast<std::int32_t>(std::count_if(
                s.rows.begin(), s.rows.end(), [&](const Row& r) { return coneFormOf(s, r, cone); }));
        }
        if (nonzeros) *nonzeros = static_cast<std::int32_t>(nz);
        // No separate entries are reported for cones: a cone is recognised from an ordinary row,
        // and that row's entries are already in nonzeros.
        if (coneNonzeros) *coneNonzeros = 0;
        if (nlpConsNonzeros) *nlpConsNonzeros = static_cast<std::int32_t>(nlp);
        if (nlpObjNonzeros) *nlpObjNonzeros = objNl;
        if (quadraticTerms) *quadraticTerms = static_cast<std::int32_t>(quad);
        if (codeWords) *codeWords = static_cast<std::int32_t>(words);
        if (constants) *constants = static_cast<std::int32_t>(s.numbers.size());
        if (objNonzeros) *objNonzeros = objLin;
        return ZS_OK;
    });
}

// Writes the linear part column by column. cost, lower and upper take one value per column,
// colStart one more than that, and values and rowIndex as many as the nonzeros reported by
// ZSgetDimensions.
int32_t ZSgetLPData(ZSmodel handle, int32_t* objsense, double* objconst, double* cost,
                    double* rhs, char* contype, int32_t* colStart, int32_t* colLength,
                    double* values, int32_t* rowIndex, double* lower, double* upper) {
    return withModel(handle, [&](Model& m) {
        const ModelStore& s = m.store;
        const std::int32_t n = s.numColumns();
        if (objsense) *objsense = s.objSense;
        // The constant is reported only for an objective that exists and is not of kind Nonlinear;
        // otherwise it is 0.
        if (objconst)
            *objconst = s.hasObjective && s.objective.analysis.kind != RowKind::Nonlinear
                            ? s.objective.analysis.constant
                            : 0.0;
        if (cost) {
            const std::span<const LinearTerm> terms =
                s.hasObjective ? std::span<const LinearTerm>(s.objective.analysis.linear) : std::span<const LinearTerm>();
            // A large objective's terms, in column order each column once (as the analysis
            // leaves them), are set side by side, each thread over its own columns; the
            // order is checked side by side first.
            const auto byColumn = [](const LinearTerm& a, const LinearTerm& b) { return a.column < b.column; };
            // The plain way, which needs no order in the terms: clear the whole array, then write
            // each term. Were a column listed twice, the later term would win.
            const auto setAll = [&] {
                std::fill(cost, cost + n, 0.0);
                for (const auto& t : terms) cost[t.column] = t.coef;
            };
            // Up to 65536 columns a single thread does the work, and no parallel region is opened.
            if (n > (1 << 16)) {
                std::int32_t ordered = 1;
#pragma omp parallel
                {
                    const auto parts = static_cast<std::size_t>(omp_get_num_threads());
                    const auto k = static_cast<std::size_t>(omp_get_thread_num());
                    // The terms are cut into contiguous shares without gaps or overlap. With 10
                    // terms and 4 threads the shares are 0-1, 2-4, 5-6 and 7-9.
                    const std::size_t a = terms.size() * k / parts, b = terms.size() * (k + 1) / parts;
                    bool inOrder = true;
                    // Each term is compared with the one before it, even when that one is in the
                    // previous thread's share, so the borders between shares are checked too. Only
                    // term 0 has no predecessor, hence the start at 1 or later. The comparison is
                    // strict, so a repeated column also counts as out of order.
                    for (std::size_t i = std::max<std::size_t>(a, 1); i < b && inOrder; ++i)
                        inOrder = terms[i - 1].column < terms[i].column;
                    if (!inOrder) {
#pragma omp atomic write
                        // Several threads may store here at once, so the write is atomic. They all
                        // store the same 0, so it does not matter which comes last.
                        ordered = 0;
                    }
#pragma omp barrier
                    // The barrier above lets a thread read the verdict only after the others have
                    // finished checking. All threads therefore read the same value and take the
                    // same branch, which the single construct below relies on.
                    std::int32_t all = 0;
#pragma omp atomic read
                    all = ordered;
                    if (all != 0) {
                        // The product is formed in 64 bits, since n times the thread number can
                        // exceed 32. With n = 100000 and 8 threads, thread 3 takes columns 37500
                        // up to but not including 50000.
                        const auto from = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * static_cast<std::int64_t>(k) / static_cast<std::int64_t>(parts));
                        const auto to = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * static_cast<std::int64_t>(k + 1) / static_cast<std::int64_t>(parts));
                        std::fill(cost + from, cost + to, 0.0);
                        // Jumps to the first term at or after this thread's first column. The
                        // binary search is valid only because the order was confirmed above. Each
                        // thread writes just cost[from] to cost[to - 1], so no two threads touch
                        // the same element.
                        auto t = std::lower_bound(terms.begin(), terms.end(), LinearTerm{from, 0.0}, byColumn);
                        for (; t != terms.end() && t->column < to; ++t) cost[t->column] = t->coef;
                    } else {
#pragma omp single
                        // One thread fills the entire array while the others wait at the end of
                        // the single construct.
                        setAll();
                    }
                }
            } else {
                setAll();
            }
        }
        readRows(s, 0, s.numRows(), rhs, contype);
        if (lower) std::copy(s.lower.begin(), s.lower.end(), lower);
        if (upper) std::copy(s.upper.begin(), s.upper.end(), upper);
        if (colStart || colLength || values || rowIndex) {
            // Column-wise from the rows, which are read twice rather than copied.
            std::vector<std::int32_t> count(at(n) + 1, 0);
            // Counts are stored one place to the right, so that the running sum below turns
            // count[j] into the start of column j and count[n] into the total. With 3 columns and
            // rows using {0, 2} and {2}, count goes from 0, 1, 0, 2 to 0, 1, 1, 3.
            for (const Row& r : s.rows)
                forEachLpEntry(r, [&](const LinearTerm& t) { ++count[at(t.column) + 1]; });
            for (std::int32_t j = 0; j < n; ++j) count[at(j) + 1] += count[at(j)];
            // All n + 1 values are copied, so colStart[n] is the total number of entries.
            if (colStart) std::copy(count.begin(), count.end(), colStart);
            if (colLength)
                for (std::int32_t j = 0; j < n; ++j) colLength[j] = count[at(j) + 1] - count[at(j)];
            // Holds the next free position of each column, beginning at the column's start. The
            // final total is left out because it belongs to no column.
            std::vector<std::int32_t> next(count.begin(), count.end() - 1);
            for (std::size_t i = 0; i < s.rows.size(); ++i) {
                // This second pass must visit the same entries as the counting pass, or positions
                // would run into the next column. Rows are taken in ascending order, so the row
                // indexes within a column ascend as well.
                forEachLpEntry(s.rows[i], [&](const LinearTerm& t) {
                    const std::int32_t k = next[at(t.column)]++;
                    if (values) values[k] = t.coef;
                    if (rowIndex) rowIndex[k] = static_cast<std::int32_t>(i);
                });
            }
        }
        return ZS_OK;
    });
}

int32_t ZSgetLPDataRange(ZSmodel handle, int32_t first, int32_t count, double* rhs, char* contype) {
    return withModel(handle, [&](Model& m) {
        // Comparing count with what remains after first avoids the sum first + count, which could
        // overflow. With 10 rows, first 8 and count 3 is refused because 3 > 2, while first 10
        // with count 0 is accepted and writes nothing.
        if (first < 0 || count < 0 || count > m.store.numRows() - first) return ZS_ERR_INVALID_INDEX;
        readRows(m.store, first, count, rhs, contype);
        return ZS_OK;
    });
}

// Reads one row. nnz counts the entries with coefficient 0 for columns found only in the
// non-affine part, so it is the length needed for cols and values.
int32_t ZSgetLPConstraintDatai(ZSmodel handle, int32_t row, char* type, double* rhs,
                               int32_t* nnz, int32_t* cols, double* values) {
    return withModel(handle, [&](Model& m) {
        if (row < 0 || row >= m.store.numRows()) return ZS_ERR_INVALID_INDEX;
        const Row& r = m.store.rows[at(row)];
        if (type) *type = r.type;
        if (rhs) *rhs = rhsOf(r);
        // Readers call this once per row of a large model: an affine row is not copied.
        if (nnz) *nnz = static_cast<std::int32_t>(lpEntryCount(r));
        if (cols || values) {
            std::size_t k = 0;
            forEachLpEntry(r, [&](const LinearTerm& t) {
                if (cols) cols[k] = t.column;
                if (values) values[k] = t.coef;
                ++k;
            });
        }
        return ZS_OK;
    });
}

int32_t ZSgetLPConstraintDataRange(ZSmodel handle, int32_t first, int32_t count, int32_t* nnz,
                                   int32_t* cols, double* values) {
    return withModel(handle, [&](Model& m) {
        if (first < 0 || count < 0 || count > m.store.numRows() - first) return ZS_ERR_INVALID_INDEX;
        // k runs on across the rows, so their entries lie end to end in cols and values. With row
        // lengths 2, 0 and 3, the third row's entries start at index 2; the caller finds the
        // starts by adding up nnz.
        std::size_t k = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const Row& r = m.store.rows[at(first + i)];
            if (nnz) nnz[i] = static_cast<std::int32_t>(lpEntryCount(r));
            if (!cols && !values) continue;
            forEachLpEntry(r, [&](const LinearTerm& t) {
                if (cols) cols[k] = t.column;
                if (values) values[k] = t.coef;
                ++k;
            });
        }
        return ZS_OK;
    });
}

int32_t ZSgetConstraintDatai(ZSmodel handle, int32_t row, char* type, char* isNonlinear,
                             double* rhs) {
    return withModel(handle, [&](Model& m) {
        if (row < 0 || row >= m.store.numRows()) return ZS_ERR_INVALID_INDEX;
        const Row& r = m.store.rows[at(row)];
        if (type) *type = r.type;
        // The flag is set for a row that is not affine. rowFlags in ZSgetNLPData instead tests for
        // the kind Nonlinear, so the two need not agree on a row.
        if (isNonlinear) *isNonlinear = r.isAffine() ? 0 : 1;
        if (rhs) *rhs = rhsOf(r);
        return ZS_OK;
    });
}

// Writes the quadratic terms of the whole model as parallel lists, one position per term.
// Coefficients pass through qcCoef, so a stored term 3 * x * x is reported as 6.
int32_t ZSgetQCData(ZSmodel handle, int32_t* rows, int32_t* var1, int32_t* var2,
                    double* coef) {
    return withModel(handle, [&](Model& m) {
        const ModelStore& s = m.store;
        std::size_t k = 0;
        auto emit = [&](const Row& r, std::int32_t index) {
            for (const auto& q : r.analysis.quadratic) {
                if (rows) rows[k] = index;
                if (var1) var1[k] = q.col1;
                if (var2) var2[k] = q.col2;
                if (coef) coef[k] = qcCoef(q);
                ++k;
            }
        };
        // The objective's terms come first and carry the row index -1, the same number that
        // selects the objective in ZSgetQCDatai.
        if (s.hasObjective) emit(s.objective, -1);
        for (std::int32_t i = 0; i < s.numRows(); ++i) emit(s.rows[at(i)], i);
        return ZS_OK;
    });
}

int32_t ZSgetQCDatai(ZSmodel handle, int32_t row, int32_t* nterms, int32_t* var1,
                     int32_t* var2, double* coef) {
    return withModel(handle, [&](Model& m) {
        const ModelStore& s = m.store;
        if (row < -1 || row >= s.numRows()) return ZS_ERR_INVALID_INDEX;
        // Row -1 stands for the objective. A model without one is not an error: the call reports 0
        // terms and succeeds.
        const Row* r = row < 0 ? (s.hasObjective ? &s.objective : nullptr) : &s.rows[at(row)];
        if (!r) {
            if (nterms) *nterms = 0;
            return ZS_OK;
        }
        const auto& quad = r->analysis.quadratic;
        if (nterms) *nterms = static_cast<std::int32_t>(quad.size());
        for (std::size_t k = 0; k < quad.size(); ++k) {
            if (var1) var1[k] = quad[k].col1;
            if (var2) var2[k] = quad[k].col2;
            if (coef) coef[k] = qcCoef(quad[k]);
        }
        return ZS_OK;
    });
}

// Lists, column by column, the rows of kind Nonlinear in which a column is nonlinear, using the
// same count, running sum and placement as ZSgetLPData. The objective's columns are listed
// separately and are not part of the column lists.
int32_t ZSgetNLPData(ZSmodel handle, int32_t* colStart, int32_t* colLength, int32_t* rowIndex,
                     int32_t* nobjCols, int32_t* objCols, char* rowFlags, char* colFlags) {
    return withModel(handle, [&](Model& m) {
        const ModelStore& s = m.store;
        const std::int32_t n = s.numColumns();
        std::vector<std::int32_t> count(at(n) + 1, 0);
        for (const Row& r : s.rows)
            if (r.analysis.kind == RowKind::Nonlinear)
                for (std::int32_t c : r.analysis.nonlinearColumns) ++count[at(c) + 1];
        for (std::int32_t j = 0; j < n; ++j) count[at(j) + 1] += count[at(j)];
        if (colStart) std::copy(count.begin(), count.end(), colStart);
        if (colLength)
            for (std::int32_t j = 0; j < n; ++j) colLength[j] = count[at(j) + 1] - count[at(j)];
        // A column is flagged once it occurs nonlinearly in a row or in the objective. The flags
        // are gathered locally from both places and copied out at the end, if asked for.
        std::vector<char> flags(at(n), 0);
        std::vector<std::int32_t> next(count.begin(), count.end() - 1);
        for (std::int32_t i = 0; i < s.numRows(); ++i) {
            const Row& r = s.rows[at(i)];
            const bool nl = r.analysis.kind == RowKind::Nonlinear;
            if (rowFlags) rowFlags[i] = nl ? 1 : 0;
            // Only after the row's flag has been written may other rows be left out, so that
            // rowFlags has a value for each row.
            if (!nl) continue;
            for (std::int32_t c : r.analysis.nonlinearColumns) {
                const std::int32_t k = next[at(c)]++;
                if (rowIndex) rowIndex[k] = i;
                flags[at(c)] = 1;
            }
        }
        const bool objNl = s.hasObjective && s.objective.analysis.kind == RowKind::Nonlinear;
        const auto& oc = s.objective.analysis.nonlinearColumns;
        if (nobjCols) *nobjCols = objNl ? static_cast<std::int32_t>(oc.size()) : 0;
        if (objNl) {
            for (std::size_t k = 0; k < oc.size(); ++k) {
                if (objCols) objCols[k] = oc[k];
                flags[at(oc[k])] = 1;
            }
        }
        if (colFlags) std::copy(flags.begin(), flags.end(), colFlags);
        return ZS_OK;
    });
}

// Gives the nonlinear columns of the objective together with their linear coefficients. For an
// objective that is absent or not of kind Nonlinear it reports 0 columns and leaves the arrays
// untouched.
int32_t ZSgetNLPObjectiveData(ZSmodel handle, int32_t* nobjCols, int32_t* objCols,
                              double* linearCoef) {
    return withModel(handle, [&](Model& m) {
        const ModelStore& s = m.store;
        const bool objNl = s.hasObjective && s.objective.analysis.kind == RowKind::Nonlinear;
        const auto& a = s.objective.analysis;
        if (nobjCols) *nobjCols = objNl ? static_cast<std::int32_t>(a.nonlinearColumns.size()) : 0;
        if (!objNl) return ZS_OK;
        for (std::size_t k = 0; k < a.nonlinearColumns.size(); ++k) {
            const std::int32_t c = a.nonlinearColumns[k];
            if (objCols) objCols[k] = c;
            if (linearCoef) {
                auto it = std::lower_bound(
                    a.linear.begin(), a.linear.end(), c,
                    [](const LinearTerm& t, std::int32_t col) { return t.column < col; });
                // lower_bound stops at the first term not below c, which may be a different column
                // or the end, so both are checked. With linear terms (0, 3.0) and (4, 2.5),
                // nonlinear columns 1 and 4 get 0.0 and 2.5.
                linearCoef[k] = it != a.linear.end() && it->column == c ? it->coef : 0.0;
            }
        }
        return ZS_OK;
    });
}

// Copies the instruction lists into one code array, the objective's first and then the rows' in
// order, and records where each begins. The remaining outputs are the constants, types, bounds and
// start values.
int32_t ZSgetInstruct(ZSmodel handle, int32_t* objsense, char* contype, char* vartype,
                      int32_t* code, int32_t* lsize, double* numval, double* varval,
                      int32_t* objsbegin, int32_t* objslength, int32_t* conbegin,
                      int32_t* conlength, double* lower, double* upper) {
    return withModel(handle, [&](Model& m) {
        const ModelStore& s = m.store;
        if (objsense) *objsense = s.objSense;
        std::int32_t pos = 0;
        // pos advances even when code is null, so a call for the sizes alone gets the same begins
        // and lsize as a full one. An objective of 5 words followed by rows of 3 and 4 gives
        // begins 0, 5 and 8, and lsize 12.
        auto put = [&](const Row& r, int32_t* begin, int32_t* length) {
            if (begin) *begin = pos;
            if (length) *length = static_cast<std::int32_t>(r.code.size());
            if (code) r.code.copyTo(code + pos);
            pos += static_cast<std::int32_t>(r.code.size());
        };
        // Without an objective, objsbegin and objslength are left unwritten and the first row
        // starts at 0.
        if (s.hasObjective) put(s.objective, objsbegin, objslength);
        for (std::int32_t i = 0; i < s.numRows(); ++i) {
            const Row& r = s.rows[at(i)];
            if (contype) contype[i] = r.type;
            put(r, conbegin ? conbegin + i : nullptr, conlength ? conlength + i : nullptr);
        }
        if (lsize) *lsize = pos;
        if (vartype) std::copy(s.type.begin(), s.type.end(), vartype);
        if (numval) std::copy(s.numbers.begin(), s.numbers.end(), numval);
        if (varval)
            for (std::int32_t j = 0; j < s.numColumns(); ++j) varval[j] = s.startValue(j);
        if (lower) std::copy(s.lower.begin(), s.lower.end(), lower);
        if (upper) std::copy(s.upper.begin(), s.upper.end(), upper);
        return ZS_OK;
    });
}

int32_t ZSgetVarType(ZSmodel handle, char* vartype) {
    return withModel(handle, [&](Model& m) {
        if (!vartype) return ZS_ERR_INVALID_ARGUMENT;
        std::copy(m.store.type.begin(), m.store.type.end(), vartype);
        return ZS_OK;
    });
}

int32_t ZSgetVariableNameJ(ZSmodel handle, int32_t column, char* name, int32_t capacity) {
    return withModel(handle, [&](Model& m) {
        // The buffer is checked before the index, so a call with both wrong gets
        // ZS_ERR_INVALID_ARGUMENT.
        if (!name || capacity < 1) return ZS_ERR_INVALID_ARGUMENT;
        if (column < 0 || column >= m.store.numColumns()) return ZS_ERR_INVALID_INDEX;
        copyText(m.store.columnName(column), name, capacity);
        return ZS_OK;
    });
}

int32_t ZSgetConstraintNameI(ZSmodel handle, int32_t row, char* name, int32_t capacity) {
    return withModel(handle, [&](Model& m) {
        if (!name || capacity < 1) return ZS_ERR_INVALID_ARGUMENT;
        if (row < 0 || row >= m.store.numRows()) return ZS_ERR_INVALID_INDEX;
        copyText(m.store.rowName(row), name, capacity);
        return ZS_OK;
    });
}

int32_t ZSgetNameData(ZSmodel handle, char* title, int32_t titleCapacity, char* objName,
                      int32_t objNameCapacity, const char** conNames, const char** varNames) {
    return withModel(handle, [&](Model& m) {
        ModelStore& s = m.store;
        copyText(s.title, title, titleCapacity);
        // An objective without a name is reported as OBJ. The substitute is not stored, unlike the
        // row and column names filled in below.
        copyText(s.objName.empty() ? std::string("OBJ") : s.objName, objName, objNameCapacity);
        // Must run before the pointers are taken, since it may assign or move the strings. It is
        // skipped when no name pointers are wanted, so such a call leaves the stored names
        // unchanged.
        if (conNames || varNames) nameEverything(s);
        // The caller gets pointers into the model's own strings, not copies. It must not free
        // them, and they hold only as long as those strings are neither changed nor moved.
        if (conNames)
            for (std::int32_t i = 0; i < s.numRows(); ++i) conNames[i] = s.rows[at(i)].name.c_str();
        if (varNames)
            for (std::int32_t j = 0; j < s.numColumns(); ++j) varNames[j] = s.colNames[at(j)].c_str();
        return ZS_OK;
    });
}

// Writes the special sets with their members and weights end to end. Sets of 2 and 3 members give
// begins 0 and 2 and nmembers 5; begins has no closing entry, so the last set's end comes from
// counts.
int32_t ZSgetSETSData(ZSmodel handle, int32_t* nsets, int32_t* nmembers, char* types,
                      int32_t* cards, int32_t* counts, int32_t* begins, int32_t* indexes,
                      double* weights) {
    return withModel(handle, [&](Model& m) {
        const auto& sets = m.store.sets;
        std::int32_t pos = 0;
        for (std::size_t k = 0; k < sets.size(); ++k) {
            const SpecialSet& set = sets[k];
            if (types) types[k] = set.type;
            if (cards) cards[k] = set.cardinality;
            if (counts) counts[k] = static_cast<std::int32_t>(set.members.size());
            if (begins) begins[k] = pos;
            for (std::size_t i = 0; i < set.members.size(); ++i) {
                if (indexes) indexes[at(pos) + i] = set.members[i];
                // Weights are read by member position, so a set must hold at least as many weights
                // as members.
                if (weights) weights[at(pos) + i] = set.weights[i];
            }
            pos += static_cast<std::int32_t>(set.members.size());
        }
        if (nsets) *nsets = static_cast<std::int32_t>(sets.size());
        if (nmembers) *nmembers = pos;
        return ZS_OK;
    });
}

// Lists only the semicontinuous columns: position k in the three arrays describes the k-th entry
// of the list, and indexes[k] says which column that is.
int32_t ZSgetSemiContData(ZSmodel handle, int32_t* count, int32_t* indexes, double* lower,
                          double* upper) {
    return withModel(handle, [&](Model& m) {
        const auto& list = m.store.semicontinuous;
        if (count) *count = static_cast<std::int32_t>(list.size());
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (indexes) indexes[k] = list[k].column;
            if (lower) lower[k] = list[k].lower;
            if (upper) upper[k] = list[k].upper;
        }
        return ZS_OK;
    });
}

// Here the array is the only output, so a null pointer is an error rather than something to skip.
// It receives one value per column.
int32_t ZSgetVarStartPoint(ZSmodel handle, double* values) {
    return withModel(handle, [&](Model& m) {
        if (!values) return ZS_ERR_INVALID_ARGUMENT;
        for (std::int32_t j = 0; j < m.store.numColumns(); ++j) values[j] = m.store.startValue(j);
        return ZS_OK;
    });
}

int32_t ZSgetVarPriorities(ZSmodel handle, int32_t* priorities) {
    return withModel(handle, [&](Model& m) {
        if (!priorities) return ZS_ERR_INVALID_ARGUMENT;
        const auto& p = m.store.priority;
        // An empty priority list means none were stored, and each column is then reported with
        // priority 0, so the caller's array is filled in either case.
        if (p.empty()) std::fill(priorities, priorities + m.store.numColumns(), 0);
        else std::copy(p.begin(), p.end(), priorities);
        return ZS_OK;
    });
}

}  // extern "C"
