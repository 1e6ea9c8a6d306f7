// The problem a model holds: columns, rows as instruction lists with the analysis of each,
// the objective, special sets, semicontinuous data, starts and priorities.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/page_prefault.h"
#include "packed_code.h"

namespace zumra {

enum class RowKind : std::uint8_t { Constant, Affine, Quadratic, Nonlinear };

// Held by the million in a large model: packed to 12 bytes, the coefficient on a 4-byte
// boundary (which x86-64 reads at full speed).
#pragma pack(push, 4)
struct LinearTerm {
    std::int32_t column;
    double coef;
};
#pragma pack(pop)
static_assert(sizeof(LinearTerm) == 12);

// coef * x[col1] * x[col2], col1 <= col2 (a square when they are equal).
struct QuadraticTerm {
    std::int32_t col1;
    std::int32_t col2;
    double coef;
};

// A list that most rows leave empty: one pointer in the row, the elements apart when there
// are any. Reads like the vector it holds.
template <class T>
class RareList {
public:
    RareList() = default;
    RareList(const RareList& o) : v_(o.v_ ? std::make_unique<std::vector<T>>(*o.v_) : nullptr) {}
    RareList(RareList&&) noexcept = default;
    RareList(std::vector<T> v) { *this = std::move(v); }
    RareList& operator=(const RareList& o) {
        if (this != &o) v_ = o.v_ ? std::make_unique<std::vector<T>>(*o.v_) : nullptr;
        return *this;
    }
    RareList& operator=(RareList&&) noexcept = default;
    RareList& operator=(std::vector<T> v) {
        if (v.empty()) v_.reset();
        else v_ = std::make_unique<std::vector<T>>(std::move(v));
        return *this;
    }

    std::size_t size() const { return v_ ? v_->size() : 0; }
    bool empty() const { return !v_ || v_->empty(); }
    T* data() { return v_ ? v_->data() : nullptr; }
    const T* data() const { return v_ ? v_->data() : nullptr; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    T& operator[](std::size_t i) { return (*v_)[i]; }
    const T& operator[](std::size_t i) const { return (*v_)[i]; }
    T& front() { return v_->front(); }
    T& back() { return v_->back(); }
    const T& front() const { return v_->front(); }
    const T& back() const { return v_->back(); }

    void push_back(const T& x) { held().push_back(x); }
    template <class... A>
    T& emplace_back(A&&... a) { return held().emplace_back(std::forward<A>(a)...); }
    void reserve(std::size_t n) {
        if (n > 0) held().reserve(n);
    }
    void clear() { v_.reset(); }
    // Drops [first, last), pointers into this list.
    T* erase(T* first, T* last) {
        if (first == last) return first;
        const auto at = first - begin();
        v_->erase(v_->begin() + at, v_->begin() + (last - begin()));
        return begin() + at;
    }

    operator std::span<const T>() const { return {data(), size()}; }
    std::vector<T> vector() const { return v_ ? *v_ : std::vector<T>{}; }
    friend bool operator==(const RareList& a, const RareList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const RareList& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::vector<T>& held() {
        if (!v_) v_ = std::make_unique<std::vector<T>>();
        return *v_;
    }
    std::unique_ptr<std::vector<T>> v_;
};

// A text that most rows leave empty, held the same way.
class RareText {
public:
    RareText() = default;
    RareText(const RareText& o) : s_(o.s_ ? std::make_unique<std::string>(*o.s_) : nullptr) {}
    RareText(RareText&&) noexcept = default;
    RareText& operator=(const RareText& o) {
        if (this != &o) s_ = o.s_ ? std::make_unique<std::string>(*o.s_) : nullptr;
        return *this;
    }
    RareText& operator=(RareText&&) noexcept = default;
    RareText& operator=(std::string t) {
        if (t.empty()) s_.reset();
        else s_ = std::make_unique<std::string>(std::move(t));
        return *this;
    }
    RareText& operator=(const char* t) { return *this = std::string(t); }

    bool empty() const { return !s_ || s_->empty(); }
    std::size_t size() const { return s_ ? s_->size() : 0; }
    const char* c_str() const { return s_ ? s_->c_str() : ""; }
    std::string str() const { return s_ ? *s_ : std::string{}; }
    operator std::string_view() const { return s_ ? std::string_view(*s_) : std::string_view{}; }

private:
    std::unique_ptr<std::string> s_;
};

// What a row's instruction list computes, found once at load.
//  Constant:  f(x) = constant.
//  Affine:    f(x) = constant + sum linear.
//  Quadratic: f(x) = constant + sum linear + sum quadratic.
//  Nonlinear: anything else; linear may hold the additive linear terms that were split off
//             (coefficients exact) and constant 0; the list itself is what gets evaluated.
// Terms are sorted by column (pairs), merged, without zero coefficients.
struct RowAnalysis {
    RowKind kind = RowKind::Constant;
    bool columnsAreLinear = false;
    double constant = 0.0;
    std::vector<LinearTerm> linear;
    RareList<QuadraticTerm> quadratic;
    // Columns in the non-affine part (quadratic or nonlinear), sorted, distinct.
    RareList<std::int32_t> nonlinearColumns;
    // Every column the list pushes, sorted, distinct; left empty when they are just the
    // columns of `linear` (the common affine row), which usedColumns() gives either way.
    RareList<std::int32_t> columns;

    std::vector<std::int32_t> usedColumns() const {
        if (!columnsAreLinear) return columns.vector();
        std::vector<std::int32_t> out;
        out.reserve(linear.size());
        for (const LinearTerm& t : linear) out.push_back(t.column);
        return out;
    }
};

// Classifies one instruction list and extracts its terms; defined beside the evaluator
// (tape.cpp). PUSHNUM operands index `numbers`, PUSHVAR operands index `point`, the place
// where the list is evaluated once to check that it has a value. Returns 0, 2019 (an
// operation without a value at `point`: log of a negative, division by zero, ...),
// 11 (a value that is not finite), 2020 (an unknown code), 2021 (a malformed list).
std::int32_t analyseRow(std::span<const std::int32_t> code, std::span<const double> numbers,
                        std::span<const double> point, RowAnalysis& out);

// Held by the hundred thousand in a large model: the rare parts are out of line and the
// small fields share one word.
struct Row {
    // 'L' f(x) <= 0, 'G' f(x) >= 0, 'E' f(x) = 0. Unused for the objective.
    char type = 'E';
    // A semi-definite block's row: its list is not evaluated; its analysis is the constant 0.
    bool semidefinite = false;
    std::int32_t property = 0;  // 0 none (see ZSsetConstraintProperty)
    // Range of a row read from a model file, as such files give it: 'L' rhs - |range| <= a.x
    // <= rhs, 'G' rhs <= a.x <= rhs + |range|, 'E' between rhs and rhs + range. 0 none.
    double range = 0.0;
    // Postfix words; PUSHNUM operands index ModelStore::numbers.
    PackedCode code;
    RowAnalysis analysis;
    RareText name;  // empty: not named

    // The row as a.x REL rhs when affine.
    double rhs() const { return -analysis.constant; }
    bool isAffine() const {
        return analysis.kind == RowKind::Constant || analysis.kind == RowKind::Affine;
    }
    // lo <= a.x <= hi for an affine row, with +-infinity for an open side.
    void linearBounds(double& lo, double& hi) const;
};

struct SpecialSet {
    char type = '1';  // ZS_SET_SOS1 / SOS2 / SOS3 / CARD
    std::int32_t cardinality = 0;
    std::vector<std::int32_t> members;
    std::vector<double> weights;  // one per member
};

// Integer columns that take pairwise different values in [low, high].
struct AllDifferent {
    std::int32_t low = 0, high = 0;
    std::vector<std::int32_t> members;
};

struct SemiContinuous {
    std::int32_t column;
    double lower;
    double upper;
};

// A symmetric matrix of columns that must be positive semi-definite: element (i, j), i >= j,
// 0-based, is column `column` (an element given twice is the sum).
struct SemidefiniteBlock {
    struct Entry {
        std::int32_t column, i, j;
    };
    std::int32_t row = -1;  // the row that carries it
    std::int32_t size = 0;
    std::vector<Entry> entries;
};

// Rows and columns in blocks for a decomposition method; block 0 links the others.
struct BlockStructure {
    std::int32_t blocks = 0;  // 0: none loaded
    std::int32_t type = 0;    // 0 linking rows, 1 linking columns, 2 both
    std::vector<std::int32_t> rowBlock;
    std::vector<std::int32_t> colBlock;
};

// What kinds of structure a model holds; the solve chooses its solver from this.
struct ModelContent {
    std::int32_t integers = 0;   // 'I'
    std::int32_t binaries = 0;   // 'B'
    std::int32_t sets = 0;  // all-different groups included
    std::int32_t semicontinuous = 0;
    bool quadraticObjective = false;
    bool nonlinearObjective = false;
    std::int32_t quadraticRows = 0;
    std::int32_t nonlinearRows = 0;
    std::int32_t semidefiniteBlocks = 0;

    bool discrete() const { return integers + binaries + sets + semicontinuous > 0; }
    bool linear() const {
        return !quadraticObjective && !nonlinearObjective && quadraticRows == 0 &&
               nonlinearRows == 0 && semidefiniteBlocks == 0;
    }
    // Quadratic objective, affine rows.
    bool quadraticOnlyInObjective() const {
        return quadraticObjective && !nonlinearObjective && quadraticRows == 0 &&
               nonlinearRows == 0 && semidefiniteBlocks == 0;
    }
};

// Room for `size` entries in v, backed on the model's threads when it is large (by bytes:
// a model's row records are few but wide): a large model's lists are first written on one
// thread. Only the room past the entries already held is touched.
template <class T>
void reserveBacked(std::vector<T>& v, std::size_t size) {
    constexpr std::size_t kLarge = std::size_t{512} << 10;
    if (v.capacity() >= size) return;
    v.reserve(size);
    if (size * sizeof(T) >= kLarge)
        prefaultPagesOnThreads(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// The same for a vector that the calling thread alone then fills: backed on this thread,
// in one request rather than a fault a page.
template <class T>
void reserveBackedHere(std::vector<T>& v, std::size_t size) {
    if (v.capacity() >= size) return;
    v.reserve(size);
    if (v.capacity() > v.size()) prefaultPages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T), 1);
}

struct ModelStore {
    static constexpr double notGiven = std::numeric_limits<double>::quiet_NaN();

    bool loaded = false;
    std::string title;
    std::string rhsName, rangeName, boundName;

    // Columns.
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<char> type;  // 'C' 'B' 'I'
    // The lists below stay empty until something is loaded into them (a large generated
    // model has no column names, MIP start or priorities): empty reads as no name, no
    // value, priority 0 for every column.
    std::vector<std::string> colNames;  // empty entries: not named
    std::vector<double> start;     // notGiven where no value was loaded
    std::vector<double> mipStart;  // notGiven where no value was loaded
    std::vector<std::int32_t> priority;

    // Rows and the objective.
    std::vector<Row> rows;
    bool hasObjective = false;
    std::int32_t objSense = 1;  // 1 minimise, -1 maximise
    Row objective;              // its analysis; type unused
    std::string objName;

    // The constants the instruction lists address.
    std::vector<double> numbers;

    std::vector<SpecialSet> sets;
    std::vector<AllDifferent> allDifferent;
    std::vector<SemiContinuous> semicontinuous;
    std::vector<SemidefiniteBlock> semidefinite;
    BlockStructure blockStructure;

    // The next-best search: the 0/1 patterns of the integer solutions it excludes (one
    // value per column, only binary columns matter) and the point it found last, which
    // tells its own result apart from a fresh solve's. Kept out of the rows.
    struct KBestState {
        std::vector<std::vector<std::uint8_t>> excluded;
        std::vector<double> lastPoint;
        bool exhausted = false;  // the last search found no further solution
    };
    KBestState kbest;

    std::int32_t numColumns() const { return static_cast<std::int32_t>(lower.size()); }
    std::int32_t numRows() const { return static_cast<std::int32_t>(rows.size()); }

    // Sizes the column arrays for n columns with defaults (0, infinity, 'C', no start).
    void resizeColumns(std::int32_t n);
    // The starting value of column j: the loaded start, else 0, moved into the bounds.
    double startValue(std::int32_t j) const;
    // A start value `v` (notGiven: none) moved into the bounds lo and hi, as startValue does.
    static double startValueOf(double v, double lo, double hi);
    // The starting point of every column (startValue).
    std::vector<double> startPoint() const;
    ModelContent content() const;
    // Linear nonzeros of the constraints.
    std::int64_t linearNonzeros() const;

    // Builds a row's list from its linear form: sum coef * x - rhs (constants appended to
    // `numbers`), and sets its analysis to match. Used for rows of model files.
    void setAffineRow(Row& row, std::span<const LinearTerm> terms, double rhs);
    // The same with quadratic terms (objective of a quadratic model file).
    void setQuadraticRow(Row& row, std::span<const LinearTerm> terms,
                         std::span<const QuadraticTerm> quad, double constant);

    // Names column j, making the name list at the first name.
    void setColumnName(std::int32_t j, std::string name);
    // Column j's loaded MIP start, notGiven when none.
    double mipStartOf(std::int32_t j) const {
        const auto u = static_cast<std::size_t>(j);
        return u < mipStart.size() ? mipStart[u] : notGiven;
    }

    // Display names: the loaded name, else R<i+1> / C<j+1>.
    std::string rowName(std::int32_t i) const;
    std::string columnName(std::int32_t j) const;
};

// A row that is a cone as model files give them, marked convex (property 3): 'Q' is
// sum_{k>1} x_k^2 - x_1^2 <= 0 with x_1 >= 0, 'R' is sum_{k>2} x_k^2 - 2 x_1 x_2 <= 0 with
// x_1, x_2 >= 0. Members head first, the rest by column.
struct ConeForm {
    char type = 'Q';
    std::vector<std::int32_t> members;
};
bool coneFormOf(const ModelStore& s, const Row& row, ConeForm& out);
// Appends the row of such a cone, named `name`, and makes its heads nonnegative.
void addConeRow(ModelStore& s, const ConeForm& cone, std::string name);

inline bool isInfinite(double v) { return !(std::fabs(v) < 1.0e30); }

// Inline: the load asks it of every column of a large model.
inline double ModelStore::startValueOf(double v, double lo, double hi) {
    if (std::isnan(v)) v = 0.0;
    if (!isInfinite(lo) && v < lo) v = lo;
    if (!isInfinite(hi) && v > hi) v = hi;
    return v;
}

// A value no solver can take: an infinite bound or right-hand side on the side that must
// hold, a value that is not a number, a coefficient beyond the solvers' limits.
struct ValueFault {
    std::int32_t row = -2;     // 0-based, -1 the objective, -2 none (a column's bound)
    std::int32_t column = -1;  // 0-based, -1 none (a right-hand side)
    double value = 0.0;
    std::int32_t kind = 0;     // ZS_VALUE_*
    std::string rowName, columnName;  // display names, empty for none
};

// Looks at every bound, right-hand side and coefficient of a loaded store once; 0, or
// ZS_ERR_VALUE_OUT_OF_RANGE with the first fault (columns, then the objective, then the rows
// in order). Every load passes here before the store counts as loaded.
std::int32_t checkValues(const ModelStore& store, ValueFault& fault);

}  // namespace zumra
