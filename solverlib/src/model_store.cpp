// The stored problem: defaults, starting points, content summary and rows built from
// linear data.
#include "model_store.h"

#include <algorithm>

#include "solverlib/include/zumra.h"

namespace zumra {

// Keeps the column arrays and turns linear or quadratic terms into rows held in two matching
// forms: a postfix instruction list and a sorted, merged analysis. The instruction lists address
// constants by their place in the shared numbers array, so building a row changes the store as
// well as the row. Bounds, content counts and cone detection read the analysis and leave the list
// alone. Columns have to be sized before names, starting values or cone rows refer to them,
// because column indices are used here without a range check.
void Row::linearBounds(double& lo, double& hi) const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double b = rhs();
    const double r = std::fabs(range);
    switch (type) {
        // The sign of the range does not matter for 'L' and 'G'. With rhs 10 and range -4, 'L'
        // gives [6, 10] and 'G' gives [10, 14]; a zero range leaves the far side infinite.
        case 'L':
            lo = range != 0.0 ? b - r : -inf;
            hi = b;
            break;
        case 'G':
            lo = b;
            hi = range != 0.0 ? b + r : inf;
            break;
        // Here the sign picks the side that opens: rhs 10 with range -4 gives [6, 10], with range
        // 4 gives [10, 14], and with 0 both bounds are 10.
        case 'E':
            lo = range < 0.0 ? b + range : b;
            hi = range > 0.0 ? b + range : b;
            break;
        default:
            lo = -inf;
            hi = inf;
            break;
    }
}

// A negative n counts as zero. Existing column values are overwritten, not kept, while rows and
// numbers stay as they are.
void ModelStore::resizeColumns(std::int32_t n) {
    const auto size = static_cast<std::size_t>(std::max(n, 0));
    // Reserving all four arrays first means the assigns below never reallocate, so no allocation
    // can throw inside the parallel region, where an exception may not leave its section.
    reserveBacked(lower, size);
    reserveBacked(upper, size);
    reserveBacked(type, size);
    reserveBacked(start, size);
    // The room is there already: each array is filled by a thread of its own.
#pragma omp parallel sections if (size > (std::size_t{1} << 16))
    {
#pragma omp section
        lower.assign(size, 0.0);
#pragma omp section
        upper.assign(size, ZS_INFINITE_VALUE);
#pragma omp section
        type.assign(size, 'C');
#pragma omp section
        start.assign(size, notGiven);
    }
    // Emptied rather than resized: an empty list already reads as no name, no MIP start and
    // priority 0 for every column.
    colNames.clear();
    mipStart.clear();
    priority.clear();
}

// The list takes its length from the current column count, so names are given after resizeColumns,
// which would clear them; j must be below that count.
void ModelStore::setColumnName(std::int32_t j, std::string name) {
    if (colNames.size() != lower.size()) colNames.resize(lower.size());
    colNames[static_cast<std::size_t>(j)] = std::move(name);
}

// A start that was not given is NaN and becomes 0 before the bounds apply: with bounds [2, 5] the
// result is 2, and a loaded start of 7 gives 5.
double ModelStore::startValue(std::int32_t j) const {
    const auto u = static_cast<std::size_t>(j);
    return startValueOf(start[u], lower[u], upper[u]);
}

std::vector<double> ModelStore::startPoint() const {
    std::vector<double> x(lower.size());
    for (std::int32_t j = 0; j < numColumns(); ++j) x[static_cast<std::size_t>(j)] = startValue(j);
    return x;
}

// Counts from the column types and from each row's stored kind, without reading any instruction
// list, so it is only as current as those analyses.
ModelContent ModelStore::content() const {
    ModelContent c;
    std::int32_t integers = 0, binaries = 0;
    const auto ncols = static_cast<std::int64_t>(type.size());
#pragma omp parallel for schedule(static) reduction(+ : integers, binaries) if (ncols > (1 << 16))
    for (std::int64_t j = 0; j < ncols; ++j) {
        const char t = type[static_cast<std::size_t>(j)];
        integers += t == 'I' ? 1 : 0;
        binaries += t == 'B' ? 1 : 0;
    }
    c.integers = integers;
    c.binaries = binaries;
    c.sets = static_cast<std::int32_t>(sets.size() + allDifferent.size());
    c.semicontinuous = static_cast<std::int32_t>(semicontinuous.size());
    c.semidefiniteBlocks = static_cast<std::int32_t>(semidefinite.size());
    // Without an objective both flags keep their default of false; a constant or affine objective
    // also leaves both false.
    if (hasObjective) {
        c.quadraticObjective = objective.analysis.kind == RowKind::Quadratic;
        c.nonlinearObjective = objective.analysis.kind == RowKind::Nonlinear;
    }
    // A model of many short rows is read at memory speed: the rows side by side.
    std::int32_t quadratic = 0, nonlinear = 0;
    const auto n = static_cast<std::int64_t>(rows.size());
#pragma omp parallel for schedule(static) reduction(+ : quadratic, nonlinear) if (n > (1 << 13))
    for (std::int64_t i = 0; i < n; ++i) {
        const RowKind kind = rows[static_cast<std::size_t>(i)].analysis.kind;
        if (kind == RowKind::Quadratic) ++quadratic;
        if (kind == RowKind::Nonlinear) ++nonlinear;
    }
    c.quadraticRows = quadratic;
    c.nonlinearRows = nonlinear;
    return c;
}

// Covers linear terms of rows of every kind, including those split off a nonlinear row. Quadratic
// terms and the objective are not counted.
std::int64_t ModelStore::linearNonzeros() const {
    std::int64_t n = 0;
    for (const Row& r : rows) n += static_cast<std::int64_t>(r.analysis.linear.size());
    return n;
}

namespace {

// The operand is the index the value is about to get, so the size must be read before the push.
// Equal values are not shared, and building a row again adds new entries while its old ones
// remain.
void pushNumber(ModelStore& store, std::vector<std::int32_t>& code, double value) {
    code.push_back(ZS_OP_PUSHNUM);
    code.push_back(static_cast<std::int32_t>(store.numbers.size()));
    store.numbers.push_back(value);
}

// Appends "+ coef * x" to a list that already holds a value (or starts it when empty).
void appendProduct(ModelStore& store, std::vector<std::int32_t>& code, bool first, double coef,
                   std::int32_t col1, std::int32_t col2) {
    // A coefficient of 1 needs neither a number nor a multiply. For coef 3 on columns 0 and 1 the
    // list is push 3, push x0, multiply, push x1, multiply; a col2 of -1 marks a linear term.
    if (coef != 1.0) pushNumber(store, code, coef);
    code.push_back(ZS_OP_PUSHVAR);
    code.push_back(col1);
    if (coef != 1.0) code.push_back(ZS_OP_MULTIPLY);
    if (col2 >= 0) {
        code.push_back(ZS_OP_PUSHVAR);
        code.push_back(col2);
        code.push_back(ZS_OP_MULTIPLY);
    }
    // The plus joins this product to the sum already on the stack. The first product has nothing
    // beneath it, so a plus there would lack an operand.
    if (!first) code.push_back(ZS_OP_PLUS);
}

std::vector<std::int32_t> columnsOf(std::span<const LinearTerm> terms,
                                    std::span<const QuadraticTerm> quad) {
    std::vector<std::int32_t> cols;
    for (const auto& t : terms) cols.push_back(t.column);
    for (const auto& q : quad) {
        cols.push_back(q.col1);
        cols.push_back(q.col2);
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    return cols;
}

}  // namespace

// The right-hand side moves to the left as a constant, which Row::rhs() negates back: 3x <= 5 is
// stored as 3x - 5 <= 0.
void ModelStore::setAffineRow(Row& row, std::span<const LinearTerm> terms, double rhs) {
    setQuadraticRow(row, terms, {}, -rhs);
}

// Replaces only the row's code and analysis; its type, range, name and property stay with the
// caller. Both forms are made from the same cleaned terms, so they describe the same function.
void ModelStore::setQuadraticRow(Row& row, std::span<const LinearTerm> terms,
                                 std::span<const QuadraticTerm> quad, double constant) {
    RowAnalysis a;
    a.linear.reserve(terms.size());
    for (const auto& t : terms)
        if (t.coef != 0.0) a.linear.push_back(t);
    // A file's rows come in column order already.
    const auto byColumn = [](const LinearTerm& x, const LinearTerm& y) { return x.column < y.column; };
    if (!std::is_sorted(a.linear.begin(), a.linear.end(), byColumn))
        std::sort(a.linear.begin(), a.linear.end(), byColumn);
    // Merge repeated columns.
    std::vector<LinearTerm> merged;
    merged.reserve(a.linear.size());
    for (const auto& t : a.linear) {
        if (!merged.empty() && merged.back().column == t.column)
            merged.back().coef += t.coef;
        else
            merged.push_back(t);
    }
    // Zeros are dropped again after merging because repeated terms can cancel, as 2x and -2x do.
    std::erase_if(merged, [](const LinearTerm& t) { return t.coef == 0.0; });
    a.linear = std::move(merged);

    for (auto q : quad) {
        // Ordering the pair lets x1*x0 and x0*x1 merge into one term. The loop works on a copy, so
        // the caller's terms are untouched.
        if (q.col1 > q.col2) std::swap(q.col1, q.col2);
        if (q.coef != 0.0) a.quadratic.push_back(q);
    }
    std::sort(a.quadratic.begin(), a.quadratic.end(), [](const auto& x, const auto& y) {
        return x.col1 != y.col1 ? x.col1 < y.col1 : x.col2 < y.col2;
    });
    std::vector<QuadraticTerm> qmerged;
    for (const auto& q : a.quadratic) {
        if (!qmerged.empty() && qmerged.back().col1 == q.col1 && qmerged.back().col2 == q.col2)
            qmerged.back().coef += q.coef;
        else
            qmerged.push_back(q);
    }
    std::erase_if(qmerged, [](const QuadraticTerm& q) { return q.coef == 0.0; });
    a.quadratic = std::move(qmerged);

    a.constant = constant;
    // Chosen after cancellation, so a row whose quadratic terms sum to zero is classed as affine,
    // or as constant when no linear term is left either.
    a.kind = !a.quadratic.empty() ? RowKind::Quadratic
             : !a.linear.empty()  ? RowKind::Affine
                                  : RowKind::Constant;
    // columnsAreLinear stays false in this fresh analysis, so usedColumns() reads this list, which
    // must therefore be filled for affine rows too.
    a.columns = columnsOf(a.linear, a.quadratic);
    for (const auto& q : a.quadratic) {
        a.nonlinearColumns.push_back(q.col1);
        a.nonlinearColumns.push_back(q.col2);
    }
    std::sort(a.nonlinearColumns.begin(), a.nonlinearColumns.end());
    a.nonlinearColumns.erase(std::unique(a.nonlinearColumns.begin(), a.nonlinearColumns.end()),
                             a.nonlinearColumns.end());

    std::vector<std::int32_t> code;
    bool first = true;
    for (const auto& t : a.linear) {
        appendProduct(*this, code, first, t.coef, t.column, -1);
        first = false;
    }
    for (const auto& q : a.quadratic) {
        // A square holds coef * x * x, as the term says.
        appendProduct(*this, code, first, q.coef, q.col1, q.col2);
        first = false;
    }
    // With no terms the constant is pushed even when it is 0, since the list must leave a value.
    // After terms, a zero constant is left out.
    if (first) {
        pushNumber(*this, code, constant);
    } else if (constant != 0.0) {
        pushNumber(*this, code, constant);
        code.push_back(ZS_OP_PLUS);
    }
    row.code.assign(code);
    row.analysis = std::move(a);
}

std::string ModelStore::rowName(std::int32_t i) const {
    const RareText& n = rows[static_cast<std::size_t>(i)].name;
    if (!n.empty()) return n.str();
    std::string made(1, 'R');
    made += std::to_string(i + 1);
    return made;
}

// The size check covers a model without any column names, where colNames is empty. Made names
// count from 1, so column 0 reads C1.
std::string ModelStore::columnName(std::int32_t j) const {
    const auto u = static_cast<std::size_t>(j);
    if (u < colNames.size() && !colNames[u].empty()) return colNames[u];
    std::string made(1, 'C');
    made += std::to_string(j + 1);
    return made;
}

namespace {
constexpr std::int32_t kConvexRow = 3;  // the property of a row written with <C=
}  // namespace

// Matches exact coefficients only, so a scaled cone is refused. x1^2 + x2^2 - x0^2 <= 0 gives 'Q'
// with members 0, 1, 2, provided x0 has a nonnegative lower bound. out is written only on success.
bool coneFormOf(const ModelStore& s, const Row& row, ConeForm& out) {
    const RowAnalysis& a = row.analysis;
    if (row.property != kConvexRow || row.type != 'L' || row.range != 0.0 ||
        a.kind != RowKind::Quadratic || !a.linear.empty() || a.constant != 0.0)
        return false;
    std::vector<std::int32_t> heads, rest;
    char type = 0;
    for (const QuadraticTerm& q : a.quadratic) {
        if (q.col1 == q.col2 && q.coef == 1.0) {
            rest.push_back(q.col1);
        } else if (type == 0 && q.col1 == q.col2 && q.coef == -1.0) {
            type = 'Q';
            heads = {q.col1};
        } else if (type == 0 && q.col1 != q.col2 && q.coef == -2.0) {
            type = 'R';
            heads = {q.col1, q.col2};
        } else {
            return false;
        }
    }
    if (type == 0 || rest.empty()) return false;
    // A head must be nonnegative and may not also appear squared: x0^2 - 2 x0 x1 is refused
    // because x0 would be both head and member. The negated comparison turns away a NaN bound as
    // well.
    for (const std::int32_t h : heads)
        if (!(s.lower[static_cast<std::size_t>(h)] >= 0.0) ||
            std::find(rest.begin(), rest.end(), h) != rest.end())
            return false;
    out.type = type;
    out.members = std::move(heads);
    out.members.insert(out.members.end(), rest.begin(), rest.end());
    return true;
}

// Expects the heads first in members, two for 'R' and one otherwise, and columns that already
// exist. The row it builds has the type, property and coefficients coneFormOf looks for.
void addConeRow(ModelStore& s, const ConeForm& cone, std::string name) {
    const std::size_t heads = cone.type == 'R' ? 2 : 1;
    std::vector<QuadraticTerm> quad;
    if (heads == 2)
        quad.push_back({cone.members[0], cone.members[1], -2.0});
    else
        quad.push_back({cone.members[0], cone.members[0], -1.0});
    for (std::size_t k = heads; k < cone.members.size(); ++k)
        quad.push_back({cone.members[k], cone.members[k], 1.0});
    for (std::size_t k = 0; k < heads; ++k) {
        double& lo = s.lower[static_cast<std::size_t>(cone.members[k])];
        // Only ever raises the bound: -5 becomes 0, while 2 stays 2.
        lo = std::max(lo, 0.0);
    }
    Row row;
    row.type = 'L';
    s.setQuadraticRow(row, {}, quad, 0.0);
    row.name = std::move(name);
    row.property = kConvexRow;
    s.rows.push_back(std::move(row));
}

}  // namespace zumra
