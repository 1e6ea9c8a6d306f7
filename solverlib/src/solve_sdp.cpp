// The cone path: semi-definite blocks, and quadratic rows that are second-order or rotated
// cones, solved by DSDP. Each cone becomes the linear matrix inequality of its arrow
// matrix; the columns are DSDP's free variables y, so the model is DSDP's own problem
// max b.y subject to C - sum A_j y_j positive semi-definite and the linear rows.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// DSDP's declarations only: the library itself, with LAPACK, BLAS and the Fortran run time
// beneath it, is opened on the first semi-definite solve (dsdpLibrary below).
#include <dlfcn.h>
extern "C" {
#include <dsdp/dsdp5.h>
}

#include "environment.h"
#include "modules.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "solvers.h"

namespace zumra {

namespace {

// DSDP's entries, from its library opened once per process; null (and the failure noted
// for the error text) when it cannot be opened or lacks one of them.
struct DsdpLibrary {
    decltype(&::DSDPComputeX) DSDPComputeX = nullptr;
    decltype(&::DSDPCreate) DSDPCreate = nullptr;
    decltype(&::DSDPCreateBCone) DSDPCreateBCone = nullptr;
    decltype(&::DSDPCreateLPCone) DSDPCreateLPCone = nullptr;
    decltype(&::DSDPCreateSDPCone) DSDPCreateSDPCone = nullptr;
    decltype(&::DSDPDestroy) DSDPDestroy = nullptr;
    decltype(&::DSDPGetIts) DSDPGetIts = nullptr;
    decltype(&::DSDPGetPObjective) DSDPGetPObjective = nullptr;
    decltype(&::DSDPGetR) DSDPGetR = nullptr;
    decltype(&::DSDPGetSolutionType) DSDPGetSolutionType = nullptr;
    decltype(&::DSDPGetY) DSDPGetY = nullptr;
    decltype(&::DSDPGetYBounds) DSDPGetYBounds = nullptr;
    decltype(&::DSDPSetDualObjective) DSDPSetDualObjective = nullptr;
    decltype(&::DSDPSetGapTolerance) DSDPSetGapTolerance = nullptr;
    decltype(&::DSDPSetPotentialParameter) DSDPSetPotentialParameter = nullptr;
    decltype(&::DSDPSetup) DSDPSetup = nullptr;
    decltype(&::DSDPSolve) DSDPSolve = nullptr;
    decltype(&::DSDPStopReason) DSDPStopReason = nullptr;
    decltype(&::BConeAllocateBounds) BConeAllocateBounds = nullptr;
    decltype(&::BConeCopyX) BConeCopyX = nullptr;
    decltype(&::BConeSetLowerBound) BConeSetLowerBound = nullptr;
    decltype(&::BConeSetUpperBound) BConeSetUpperBound = nullptr;
    decltype(&::LPConeGetXArray) LPConeGetXArray = nullptr;
    decltype(&::LPConeSetData) LPConeSetData = nullptr;
    decltype(&::SDPConeGetXArray) SDPConeGetXArray = nullptr;
    decltype(&::SDPConeSetASparseVecMat) SDPConeSetASparseVecMat = nullptr;
    decltype(&::SDPConeSetBlockSize) SDPConeSetBlockSize = nullptr;
};

#ifndef ZUMRA_DSDP_LIBRARY
#error "ZUMRA_DSDP_LIBRARY names DSDP's library file, ZUMRA_DSDP_PATH where it was found"
#endif

const DsdpLibrary* dsdpLibrary() {
    static const DsdpLibrary* const loaded = []() -> const DsdpLibrary* {
        static DsdpLibrary l;
        std::string failure;
        // Where the loader finds it (installed), else where the build found it.
        void* handle = openModule({ZUMRA_DSDP_LIBRARY, ZUMRA_DSDP_PATH}, failure);
        if (handle == nullptr) {
            noteModuleFailure(failure);
            return nullptr;
        }
        bool complete = true;
        const auto bind = [&](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle, name));
            if (entry == nullptr) {
                if (complete) failure = std::string(ZUMRA_DSDP_LIBRARY) + ": no " + name;
                complete = false;
            }
        };
        bind(l.DSDPComputeX, "DSDPComputeX");
        bind(l.DSDPCreate, "DSDPCreate");
        bind(l.DSDPCreateBCone, "DSDPCreateBCone");
        bind(l.DSDPCreateLPCone, "DSDPCreateLPCone");
        bind(l.DSDPCreateSDPCone, "DSDPCreateSDPCone");
        bind(l.DSDPDestroy, "DSDPDestroy");
        bind(l.DSDPGetIts, "DSDPGetIts");
        bind(l.DSDPGetPObjective, "DSDPGetPObjective");
        bind(l.DSDPGetR, "DSDPGetR");
        bind(l.DSDPGetSolutionType, "DSDPGetSolutionType");
        bind(l.DSDPGetY, "DSDPGetY");
        bind(l.DSDPGetYBounds, "DSDPGetYBounds");
        bind(l.DSDPSetDualObjective, "DSDPSetDualObjective");
        bind(l.DSDPSetGapTolerance, "DSDPSetGapTolerance");
        bind(l.DSDPSetPotentialParameter, "DSDPSetPotentialParameter");
        bind(l.DSDPSetup, "DSDPSetup");
        bind(l.DSDPSolve, "DSDPSolve");
        bind(l.DSDPStopReason, "DSDPStopReason");
        bind(l.BConeAllocateBounds, "BConeAllocateBounds");
        bind(l.BConeCopyX, "BConeCopyX");
        bind(l.BConeSetLowerBound, "BConeSetLowerBound");
        bind(l.BConeSetUpperBound, "BConeSetUpperBound");
        bind(l.LPConeGetXArray, "LPConeGetXArray");
        bind(l.LPConeSetData, "LPConeSetData");
        bind(l.SDPConeGetXArray, "SDPConeGetXArray");
        bind(l.SDPConeSetASparseVecMat, "SDPConeSetASparseVecMat");
        bind(l.SDPConeSetBlockSize, "SDPConeSetBlockSize");
        if (!complete) {
            noteModuleFailure(failure);
            return nullptr;
        }
        return &l;
    }();
    return loaded;
}

// An affine matrix entry: sum coef * x[column], column -1 the constant.
struct Term {
    std::int32_t column;
    double coef;
};

// A symmetric matrix of affine entries, (i, j) with i >= j.
struct AffineMatrix {
    std::int32_t size = 0;
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<Term>> entries;
    void add(std::int32_t i, std::int32_t j, std::int32_t column, double coef) {
        if (i < j) std::swap(i, j);
        entries[{i, j}].push_back({column, coef});
    }
};

bool lowerBoundedAtZero(const ModelStore& s, std::int32_t j) {
    return s.lower[static_cast<std::size_t>(j)] >= 0.0;
}

// The arrow matrix of a quadratic row that is a cone, or false when it is none:
// sum a_i x_i^2 + c <= 0 (c < 0) is |z| <= sqrt(-c); sum a_i x_i^2 - b t^2 + c <= 0 with
// t >= 0 is |z| <= sqrt(b) t; sum a_i x_i^2 - b u v + c <= 0 with u, v >= 0 is
// |z|^2 <= b u v. Here z holds sqrt(a_i) x_i, and sqrt(c) for a constant c >= 0 beside a
// t or u v (x y >= 1 is the rotated cone 1 <= x y).
bool coneMatrix(const ModelStore& s, const Row& row, AffineMatrix& m) {
    const RowAnalysis& a = row.analysis;
    if (a.kind != RowKind::Quadratic || !a.linear.empty() || row.range != 0.0) return false;
    if (row.type != 'L' && row.type != 'G') return false;
    const double sign = row.type == 'L' ? 1.0 : -1.0;
    std::vector<Term> z;
    const QuadraticTerm* negative = nullptr;
    for (const QuadraticTerm& q : a.quadratic) {
        const double c = sign * q.coef;
        if (q.col1 == q.col2 && c > 0.0) {
            z.push_back({q.col1, std::sqrt(c)});
        } else if (c < 0.0 && negative == nullptr) {
            negative = &q;
        } else {
            return false;
        }
    }
    const double c = sign * a.constant;
    if (negative == nullptr) {
        // A ball: needs room, -c > 0.
        if (z.empty() || !(c < 0.0)) return false;
        const auto k = static_cast<std::int32_t>(z.size());
        const double r = std::sqrt(-c);
        m.size = k + 1;
        for (std::int32_t i = 0; i <= k; ++i) m.add(i, i, -1, r);
        for (std::int32_t i = 0; i < k; ++i)
            m.add(i + 1, 0, z[static_cast<std::size_t>(i)].column, z[static_cast<std::size_t>(i)].coef);
        return true;
    }
    // |z|^2 - |c| <= b t^2 is no cone; a constant c > 0 joins z as sqrt(c).
    if (c < 0.0) return false;
    if (c > 0.0) z.push_back({-1, std::sqrt(c)});
    if (z.empty()) return false;
    const double b = -sign * negative->coef;
    const auto kk = static_cast<std::int32_t>(z.size());
    m.size = kk + 1;
    for (std::int32_t i = 0; i < kk; ++i)
        m.add(i + 1, 0, z[static_cast<std::size_t>(i)].column, z[static_cast<std::size_t>(i)].coef);
    const std::int32_t u = negative->col1, v = negative->col2;
    if (!lowerBoundedAtZero(s, u) || !lowerBoundedAtZero(s, v)) return false;
    if (u == v) {
        const double r = std::sqrt(b);
        for (std::int32_t i = 0; i <= kk; ++i) m.add(i, i, u, r);
    } else {
        m.add(0, 0, u, b);
        for (std::int32_t i = 1; i <= kk; ++i) m.add(i, i, v, 1.0);
    }
    return true;
}

// DSDP keeps pointers into these until it is destroyed.
struct DsdpData {
    std::vector<std::vector<int>> index;
    std::vector<std::vector<double>> value;
    std::vector<int> lpBegin, lpRow;
    std::vector<double> lpValue;
};

struct DsdpHandle {
    const DsdpLibrary& ds;
    DSDP dsdp = nullptr;
    explicit DsdpHandle(const DsdpLibrary& library) : ds(library) {}
    DsdpHandle(const DsdpHandle&) = delete;
    DsdpHandle& operator=(const DsdpHandle&) = delete;
    ~DsdpHandle() {
        if (dsdp != nullptr) ds.DSDPDestroy(dsdp);
    }
};

// The gradient of a quadratic row at x, over all columns.
std::vector<double> gradientAt(const Row& row, std::span<const double> x, std::size_t n) {
    std::vector<double> g(n, 0.0);
    for (const LinearTerm& t : row.analysis.linear) g[static_cast<std::size_t>(t.column)] += t.coef;
    for (const QuadraticTerm& q : row.analysis.quadratic) {
        const auto a = static_cast<std::size_t>(q.col1), b = static_cast<std::size_t>(q.col2);
        g[a] += q.coef * x[b];
        g[b] += q.coef * x[a];
    }
    return g;
}

// Whether every quadratic row is a cone row, and whether one of them needs the cone
// path: a norm bound against a constant is convex as it stands and stays with the
// quadratic solvers unless the model needs the cone path anyway.
struct ConeRows {
    bool all = true;
    bool needed = false;
};

ConeRows coneRows(const ModelStore& s) {
    ConeRows k;
    for (const Row& r : s.rows) {
        if (r.analysis.kind != RowKind::Quadratic) continue;
        AffineMatrix m;
        if (!coneMatrix(s, r, m)) return {false, false};
        for (const QuadraticTerm& q : r.analysis.quadratic)
            k.needed = k.needed || (r.type == 'L' ? q.coef < 0.0 : q.coef > 0.0);
    }
    return k;
}

}  // namespace

bool conePathFits(const ModelStore& s) {
    const ModelContent c = s.content();
    if (c.discrete() || c.nonlinearRows > 0 || c.quadraticObjective || c.nonlinearObjective)
        return false;
    const ConeRows k = coneRows(s);
    return k.all && (k.needed || c.semidefiniteBlocks > 0);
}

bool coneRowsFit(const ModelStore& s) {
    const ConeRows k = coneRows(s);
    return k.all && k.needed;
}

namespace {

// The cone |z| <= sqrt(b) t as sqrt(|z|^2 + e^2) - e - sqrt(b) t <= 0, and |z|^2 <= b u v
// as sqrt(4 |z|^2 + (b u - v)^2 + e^2) - e - (b u + v) <= 0: convex and smooth everywhere,
// which the branch and bound's local solves need (the quadratic form is not convex, and
// the norm has no derivative at 0). e moves the boundary by less than e.
constexpr double kSmoothing = 1e-7;

struct CodeBuilder {
    ModelStore& s;
    std::vector<std::int32_t> words;
    void num(double v) {
        words.push_back(ZS_OP_PUSHNUM);
        words.push_back(static_cast<std::int32_t>(s.numbers.size()));
        s.numbers.push_back(v);
    }
    void var(std::int32_t j) {
        words.push_back(ZS_OP_PUSHVAR);
        words.push_back(j);
    }
    void op(std::int32_t code) { words.push_back(code); }
    // c * x_j, or c alone for j = -1
    void term(double c, std::int32_t j) {
        num(c);
        if (j < 0) return;
        var(j);
        op(ZS_OP_MULTIPLY);
    }
    void square() {
        num(2.0);
        op(ZS_OP_POWER);
    }
};

// A cone row sign * (sum z_k^2 - b t^2) <= 0 (u = v = t) or sign * (sum z_k^2 - b u v) <= 0,
// z_k = coef x_k (column -1 a constant), as smoothCone rewrites it.
struct ConeParts {
    std::vector<Term> z;
    double b = 0.0;
    std::int32_t u = -1, v = -1;
};

bool conePartsOf(const Row& row, ConeParts& p) {
    const RowAnalysis& a = row.analysis;
    if (a.kind != RowKind::Quadratic || !a.linear.empty() || row.range != 0.0) return false;
    if (row.type != 'L' && row.type != 'G') return false;
    const double sign = row.type == 'L' ? 1.0 : -1.0;
    const QuadraticTerm* negative = nullptr;
    p = ConeParts{};
    for (const QuadraticTerm& q : a.quadratic) {
        const double c = sign * q.coef;
        if (q.col1 == q.col2 && c > 0.0)
            p.z.push_back({q.col1, std::sqrt(c)});
        else if (c < 0.0 && negative == nullptr)
            negative = &q;
        else
            return false;
    }
    if (negative == nullptr) return false;  // a ball is convex as it stands
    const double c = sign * a.constant;
    if (c < 0.0) return false;
    if (c > 0.0) p.z.push_back({-1, std::sqrt(c)});
    p.b = -sign * negative->coef;
    p.u = negative->col1;
    p.v = negative->col2;
    return true;
}

// The gradient of the smooth form at x, over all columns.
std::vector<double> smoothGradient(const ConeParts& p, std::span<const double> x, std::size_t n) {
    std::vector<double> g(n, 0.0);
    const auto at = [&](std::int32_t j) { return j < 0 ? 1.0 : x[static_cast<std::size_t>(j)]; };
    const double scale = p.u == p.v ? 1.0 : 4.0;
    double sum = kSmoothing * kSmoothing;
    for (const Term& t : p.z) sum += scale * t.coef * t.coef * at(t.column) * at(t.column);
    const double w = p.b * at(p.u) - at(p.v);
    if (p.u != p.v) sum += w * w;
    const double root = std::sqrt(sum);
    for (const Term& t : p.z)
        if (t.column >= 0)
            g[static_cast<std::size_t>(t.column)] += scale * t.coef * t.coef * at(t.column) / root;
    if (p.u == p.v) {
        g[static_cast<std::size_t>(p.u)] -= std::sqrt(p.b);
    } else {
        g[static_cast<std::size_t>(p.u)] += p.b * w / root - p.b;
        g[static_cast<std::size_t>(p.v)] += -w / root - 1.0;
    }
    return g;
}

// The smooth row of a cone row ('L' f <= 0).
bool smoothCone(ModelStore& s, const Row& row, Row& out) {
    ConeParts p;
    if (!conePartsOf(row, p)) return false;
    CodeBuilder k{s, {}};
    bool first = true;
    const auto plus = [&] {
        if (!first) k.op(ZS_OP_PLUS);
        first = false;
    };
    const double scale = p.u == p.v ? 1.0 : 2.0;
    for (const Term& t : p.z) {
        k.term(scale * t.coef, t.column);
        k.square();
        plus();
    }
    if (p.u != p.v) {
        // (b u - v)^2
        k.term(p.b, p.u);
        k.var(p.v);
        k.op(ZS_OP_MINUS);
        k.square();
        plus();
    }
    k.num(kSmoothing * kSmoothing);
    k.op(ZS_OP_PLUS);
    k.op(ZS_OP_SQRT);
    k.num(kSmoothing);
    k.op(ZS_OP_MINUS);
    if (p.u == p.v) {
        k.term(std::sqrt(p.b), p.u);
        k.op(ZS_OP_MINUS);
    } else {
        k.term(p.b, p.u);
        k.op(ZS_OP_MINUS);
        k.var(p.v);
        k.op(ZS_OP_MINUS);
    }
    out = Row{};
    out.type = 'L';
    out.name = row.name;
    out.property = row.property;
    out.code.assign(k.words);
    std::vector<double> point = s.startPoint();
    for (double& v : point) v = std::max(v, 1.0);
    return analyseRow(k.words, s.numbers, point, out.analysis) == ZS_OK;
}

// An interior point method leaves multipliers of the order of its tolerance on rows and
// bounds that do not bind: they are zeros.
void dropNoise(std::vector<double>& v) {
    for (double& x : v)
        if (std::fabs(x) < 1e-7) x = 0.0;
}

// Duals found on the smooth rows, for the rows as the model has them: the multiplier
// times the gradient is the same, the gradients differ in length.
void rescaleConeDuals(const ModelStore& s, std::span<const double> x, std::vector<double>& dual) {
    if (dual.size() != s.rows.size()) return;
    const auto n = static_cast<std::size_t>(s.numColumns());
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        ConeParts p;
        if (dual[i] == 0.0 || !conePartsOf(s.rows[i], p)) continue;
        const std::vector<double> g = smoothGradient(p, x, n);
        const std::vector<double> f = gradientAt(s.rows[i], x, n);
        double gf = 0.0, ff = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            gf += g[j] * f[j];
            ff += f[j] * f[j];
        }
        dual[i] = ff > 0.0 ? dual[i] * gf / ff : 0.0;
    }
}

}  // namespace

namespace {

// True when the cone rows and linear rows leave a direction d along which the linear
// objective falls for ever: d moves no set, semicontinuous or quadratic-objective column,
// stays inside every bound that is finite and in every row's recession cone. DSDP decides
// it, as min sense * c.d subject to those and sense * c.d >= -1. Integer columns may move:
// a rational direction keeps them integer at multiples of its common denominator.
std::int32_t solveSdpWith(Model& model, std::int32_t& status, bool rayCheck);

bool coneRay(const Model& model) {
    const ModelStore& s = model.store;
    const std::int32_t n = s.numColumns();
    Model ray;
    ray.env = model.env;
    ModelStore& r = ray.store;
    r.resizeColumns(n);
    std::vector<bool> fixed(static_cast<std::size_t>(n), false);
    for (std::int32_t j = 0; j < n; ++j) {
        const auto u = static_cast<std::size_t>(j);
        r.lower[u] = isInfinite(s.lower[u]) ? -ZS_INFINITE_VALUE : 0.0;
        r.upper[u] = isInfinite(s.upper[u]) ? ZS_INFINITE_VALUE : 0.0;
    }
    for (const SpecialSet& set : s.sets)
        for (const std::int32_t j : set.members) fixed[static_cast<std::size_t>(j)] = true;
    for (const AllDifferent& a : s.allDifferent)
        for (const std::int32_t j : a.members) fixed[static_cast<std::size_t>(j)] = true;
    for (const SemiContinuous& sc : s.semicontinuous)
        fixed[static_cast<std::size_t>(sc.column)] = true;
    for (const QuadraticTerm& q : s.objective.analysis.quadratic)
        fixed[static_cast<std::size_t>(q.col1)] = fixed[static_cast<std::size_t>(q.col2)] = true;
    const double sense = s.objSense < 0 ? -1.0 : 1.0;
    std::vector<LinearTerm> objective;
    for (const LinearTerm& t : s.objective.analysis.linear)
        objective.push_back({t.column, sense * t.coef});
    for (const Row& row : s.rows) {
        if (row.isAffine()) {
            double lo = 0.0, hi = 0.0;
            row.linearBounds(lo, hi);
            // an equality stays one, which DSDP's path eliminates
            const bool equal = lo == hi;
            for (int side = 0; side < (equal ? 1 : 2); ++side) {
                if (isInfinite(side == 0 ? lo : hi)) continue;
                Row rec;
                rec.type = equal ? 'E' : side == 0 ? 'G' : 'L';
                r.setAffineRow(rec, row.analysis.linear, 0.0);
                r.rows.push_back(std::move(rec));
            }
            continue;
        }
        AffineMatrix m;
        if (row.analysis.kind != RowKind::Quadratic || !coneMatrix(s, row, m)) return false;
        bool negative = false;
        for (const QuadraticTerm& q : row.analysis.quadratic)
            negative = negative || (row.type == 'L' ? q.coef < 0.0 : q.coef > 0.0);
        if (!negative) {
            // a ball bounds its columns
            for (const QuadraticTerm& q : row.analysis.quadratic)
                fixed[static_cast<std::size_t>(q.col1)] = fixed[static_cast<std::size_t>(q.col2)] = true;
            continue;
        }
        Row rec;
        rec.type = row.type;
        r.setQuadraticRow(rec, {}, row.analysis.quadratic, 0.0);
        r.rows.push_back(std::move(rec));
    }
    for (std::int32_t j = 0; j < n; ++j)
        if (fixed[static_cast<std::size_t>(j)])
            r.lower[static_cast<std::size_t>(j)] = r.upper[static_cast<std::size_t>(j)] = 0.0;
    Row floor;
    floor.type = 'G';
    r.setAffineRow(floor, objective, -1.0);
    r.rows.push_back(std::move(floor));
    r.hasObjective = true;
    r.objSense = ZS_MIN;
    r.setAffineRow(r.objective, objective, 0.0);
    r.loaded = true;
    std::int32_t status = ZS_STATUS_UNKNOWN;
    // Any direction that holds and lowers the objective will do, optimal or not.
    if (solveSdpWith(ray, status, false) != ZS_OK ||
        (status != ZS_STATUS_OPTIMAL && status != ZS_STATUS_FEASIBLE))
        return false;
    return solutionOf(ray).lp.objective < -0.5;
}

}  // namespace

namespace {

// The cone rows of a model in their smooth form while it lives.
class SmoothCones {
public:
    explicit SmoothCones(ModelStore& s) : s_(s), numbers_(s.numbers.size()) {
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            Row smooth;
            if (s.rows[i].analysis.kind != RowKind::Quadratic || !smoothCone(s, s.rows[i], smooth))
                continue;
            kept_.emplace_back(i, std::move(s.rows[i]));
            s.rows[i] = std::move(smooth);
        }
    }
    ~SmoothCones() {
        for (auto& [i, row] : kept_) s_.rows[i] = std::move(row);
        s_.numbers.resize(numbers_);
    }
    SmoothCones(const SmoothCones&) = delete;
    SmoothCones& operator=(const SmoothCones&) = delete;

private:
    ModelStore& s_;
    std::size_t numbers_;
    std::vector<std::pair<std::size_t, Row>> kept_;
};

// Runs `solve` on the model in its smooth form with no objective (a search for any point
// that holds every row), then gives the objective back; what `solve` answers.
template <class Solve>
bool pointWithoutObjective(Model& model, Solve solve) {
    ModelStore& s = model.store;
    const SmoothCones smooth(s);
    Row objective = std::move(s.objective);
    s.objective = Row{};
    s.setAffineRow(s.objective, {}, 0.0);
    std::int32_t feasible = ZS_STATUS_UNKNOWN;
    const bool point = solve(feasible);
    s.objective = std::move(objective);
    return point;
}

}  // namespace

std::int32_t solveConeMinlp(Model& model, std::int32_t& status) {
    ModelStore& s = model.store;
    std::int32_t rc = ZS_OK;
    {
        const SmoothCones smooth(s);
        rc = solveMinlp(model, status);
    }
    Solution& sol = solutionOf(model);
    // The branch and bound drops nodes that diverge, and so cannot tell an unbounded
    // model, and may even take the best of the rest for an optimum: a feasible point and a
    // ray from it that the cones leave open tell, the point found with no objective when
    // the search found none.
    if (rc == ZS_OK && status != ZS_STATUS_INFEASIBLE && coneRay(model)) {
        bool point = sol.mip.hasSolution;
        if (!point)
            point = pointWithoutObjective(model, [&](std::int32_t& feasible) {
                return solveMinlp(model, feasible) == ZS_OK && sol.mip.hasSolution;
            });
        sol.mip = IntegerResult{};
        sol.mip.solved = true;
        sol.mip.status = status = point ? ZS_STATUS_UNBOUNDED : ZS_STATUS_INFEASIBLE_OR_UNBOUNDED;
    }
    // Rows are reported as the model has them; a convex model's local optimum is its optimum.
    IntegerResult& r = sol.mip;
    if (r.hasSolution) {
        double objective = 0.0;
        computeSlacks(model, r.primal, r.slacks, objective);
        r.rowInfeasibility = rowInfeasibility(model, r.primal);
        rescaleConeDuals(s, r.fixedPrimal.size() == r.primal.size() ? r.fixedPrimal : r.primal,
                         r.fixedDual);
        dropNoise(r.fixedDual);
        dropNoise(r.fixedReducedCosts);
    }
    if (r.status == ZS_STATUS_LOCAL_OPTIMAL) r.status = ZS_STATUS_OPTIMAL;
    if (status == ZS_STATUS_LOCAL_OPTIMAL) status = ZS_STATUS_OPTIMAL;
    return rc;
}

namespace {

// An affine function of DSDP's variables: constant + sum coef * y[k] (k 0-based).
struct Affine {
    double constant = 0.0;
    std::map<std::int32_t, double> terms;
    void add(const Affine& a, double scale) {
        constant += scale * a.constant;
        for (const auto& [k, c] : a.terms) {
            const double v = (terms[k] += scale * c);
            if (v == 0.0) terms.erase(k);
        }
    }
};

// Columns as affine functions of the columns that remain once the equality rows are used
// to eliminate one column each: DSDP's interior method needs a strict interior, which an
// equality written as two inequalities never has.
struct Elimination {
    std::vector<Affine> column;    // per model column, over model columns
    std::vector<bool> eliminated;
    bool inconsistent = false;     // an equality row reduced to a nonzero constant

    explicit Elimination(const ModelStore& s) {
        const std::int32_t m = s.numColumns();
        column.resize(static_cast<std::size_t>(m));
        eliminated.assign(static_cast<std::size_t>(m), false);
        for (std::int32_t j = 0; j < m; ++j) column[static_cast<std::size_t>(j)].terms[j] = 1.0;
        for (const Row& r : s.rows) {
            if (r.semidefinite || !r.isAffine() || r.type != 'E' || r.range != 0.0) continue;
            Affine e = of(r.analysis.linear, r.analysis.constant);
            std::int32_t pivot = -1;
            double best = 0.0;
            for (const auto& [k, c] : e.terms)
                if (std::fabs(c) > best) {
                    best = std::fabs(c);
                    pivot = k;
                }
            if (pivot < 0 || best < 1e-9) {
                if (std::fabs(e.constant) > 1e-7) inconsistent = true;
                continue;
            }
            // x[pivot] = -(e - c x[pivot]) / c
            const double c = e.terms[pivot];
            e.terms.erase(pivot);
            Affine value;
            value.add(e, -1.0 / c);
            for (Affine& a : column) {
                const auto it = a.terms.find(pivot);
                if (it == a.terms.end()) continue;
                const double w = it->second;
                a.terms.erase(it);
                a.add(value, w);
            }
            eliminated[static_cast<std::size_t>(pivot)] = true;
        }
    }
    Affine of(std::span<const LinearTerm> linear, double constant) const {
        Affine e;
        e.constant = constant;
        for (const LinearTerm& t : linear) e.add(column[static_cast<std::size_t>(t.column)], t.coef);
        return e;
    }
};

}  // namespace

namespace {

// What the dual recovery needs of a DSDP solve.
struct DsdpDual {
    const std::vector<AffineMatrix>& blocks;
    const std::vector<std::int32_t>& blockRow;
    const std::vector<std::pair<std::int32_t, double>>& lpOrigin;
    const Elimination& elim;
    const std::vector<std::int32_t>& var;
    SDPCone sdp;
    LPCone lp;
    BCone bc;
    std::int32_t m;
    double sense;
};


// Solves the small dense system (rows of `a` as equations' columns) a' l = r by least
// squares, through the normal equations with a tiny shift.
std::vector<double> leastSquares(const std::vector<std::vector<double>>& a,
                                 const std::vector<double>& r) {
    const std::size_t k = a.size();
    std::vector<double> h(k * k, 0.0), rhs(k, 0.0);
    for (std::size_t p = 0; p < k; ++p) {
        for (std::size_t q = 0; q < k; ++q)
            for (std::size_t j = 0; j < r.size(); ++j) h[p * k + q] += a[p][j] * a[q][j];
        for (std::size_t j = 0; j < r.size(); ++j) rhs[p] += a[p][j] * r[j];
        h[p * k + p] += 1e-12;
    }
    // Gaussian elimination with partial pivoting.
    std::vector<double> l(k, 0.0);
    std::vector<std::size_t> order(k);
    for (std::size_t p = 0; p < k; ++p) order[p] = p;
    for (std::size_t c = 0; c < k; ++c) {
        std::size_t best = c;
        for (std::size_t p = c + 1; p < k; ++p)
            if (std::fabs(h[p * k + c]) > std::fabs(h[best * k + c])) best = p;
        if (std::fabs(h[best * k + c]) < 1e-14) continue;
        if (best != c) {
            for (std::size_t q = 0; q < k; ++q) std::swap(h[c * k + q], h[best * k + q]);
            std::swap(rhs[c], rhs[best]);
        }
        for (std::size_t p = c + 1; p < k; ++p) {
            const double f = h[p * k + c] / h[c * k + c];
            for (std::size_t q = c; q < k; ++q) h[p * k + q] -= f * h[c * k + q];
            rhs[p] -= f * rhs[c];
        }
    }
    for (std::size_t c = k; c-- > 0;) {
        if (std::fabs(h[c * k + c]) < 1e-14) continue;
        double v = rhs[c];
        for (std::size_t q = c + 1; q < k; ++q) v -= h[c * k + q] * l[q];
        l[c] = v / h[c * k + c];
    }
    return l;
}

// Row duals (d objective / d right-hand side) and reduced costs (c - duals . gradients),
// as the linear path gives them, from DSDP's dual solution. Stationarity in the model's
// columns reads sense * c = the sum of every constraint's share, each share a multiplier
// times its row's gradient: the shares of the linear rows, bounds and cones come from
// DSDP's X, those of the equality rows that were eliminated are what is left.
void recoverDuals(const DsdpLibrary& ds, const Model& model, const DsdpDual& d,
                  ContinuousResult& r) {
    const ModelStore& s = model.store;
    const auto n = static_cast<std::size_t>(s.numColumns());
    std::vector<double> cost(n, 0.0);
    if (s.hasObjective)
        for (const LinearTerm& t : s.objective.analysis.linear)
            cost[static_cast<std::size_t>(t.column)] += t.coef;
    std::vector<double> left(n);  // sense * c less the shares found so far
    for (std::size_t j = 0; j < n; ++j) left[j] = d.sense * cost[j];

    if (d.lp != nullptr) {
        double* x = nullptr;
        int size = 0;
        if (ds.LPConeGetXArray(d.lp, &x, &size) == 0 && x != nullptr) {
            for (int k = 0; k < size && static_cast<std::size_t>(k) < d.lpOrigin.size(); ++k) {
                const auto [origin, dir] = d.lpOrigin[static_cast<std::size_t>(k)];
                const double share = dir * x[k];
                if (origin >= 0) {
                    r.dual[static_cast<std::size_t>(origin)] += d.sense * share;
                    for (const LinearTerm& t : s.rows[static_cast<std::size_t>(origin)].analysis.linear)
                        left[static_cast<std::size_t>(t.column)] -= share * t.coef;
                } else {
                    left[static_cast<std::size_t>(-1 - origin)] -= share;
                }
            }
        }
    }
    if (d.bc != nullptr && d.m > 0) {
        std::vector<double> xl(static_cast<std::size_t>(d.m), 0.0), xu(xl);
        if (ds.BConeCopyX(d.bc, xl.data(), xu.data(), d.m) == 0)
            for (std::size_t j = 0; j < n; ++j)
                if (const std::int32_t v = d.var[j]; v > 0)
                    left[j] -= xl[static_cast<std::size_t>(v - 1)] - xu[static_cast<std::size_t>(v - 1)];
    }
    std::vector<double> blockShare(n, 0.0);  // of the semi-definite blocks, which have no dual
    if (d.sdp != nullptr) {
        for (std::size_t b = 0; b < d.blocks.size(); ++b) {
            double* x = nullptr;
            int size = 0;
            if (ds.SDPConeGetXArray(d.sdp, static_cast<int>(b), &x, &size) != 0 || x == nullptr) continue;
            // The block's share: <M_j, X> per column, off-diagonal entries counted twice.
            std::vector<double> w(n, 0.0);
            for (const auto& [ij, terms] : d.blocks[b].entries) {
                const int packed = ij.first * (ij.first + 1) / 2 + ij.second;
                if (packed >= size) continue;
                const double weight = ij.first == ij.second ? 1.0 : 2.0;
                for (const Term& t : terms)
                    if (t.column >= 0) w[static_cast<std::size_t>(t.column)] += weight * t.coef * x[packed];
            }
            for (std::size_t j = 0; j < n; ++j) left[j] -= w[j];
            const std::int32_t row = d.blockRow[b];
            if (row < 0) {
                for (std::size_t j = 0; j < n; ++j) blockShare[j] += w[j];
                continue;
            }
            const std::vector<double> g = gradientAt(s.rows[static_cast<std::size_t>(row)], r.primal, n);
            double gw = 0.0, gg = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                gw += g[j] * w[j];
                gg += g[j] * g[j];
            }
            if (gg > 0.0) r.dual[static_cast<std::size_t>(row)] = d.sense * gw / gg;
        }
    }
    std::vector<std::int32_t> equalities;
    std::vector<std::vector<double>> rows;
    for (std::int32_t i = 0; i < s.numRows(); ++i) {
        const Row& row = s.rows[static_cast<std::size_t>(i)];
        if (row.semidefinite || !row.isAffine() || row.type != 'E' || row.range != 0.0) continue;
        std::vector<double> a(n, 0.0);
        for (const LinearTerm& t : row.analysis.linear) a[static_cast<std::size_t>(t.column)] = t.coef;
        equalities.push_back(i);
        rows.push_back(std::move(a));
    }
    if (!equalities.empty()) {
        const std::vector<double> l = leastSquares(rows, left);
        for (std::size_t k = 0; k < equalities.size(); ++k)
            r.dual[static_cast<std::size_t>(equalities[k])] = d.sense * l[k];
    }
    // Reduced costs from the duals, the linear path's definition.
    std::vector<double> rc = cost;
    for (std::int32_t i = 0; i < s.numRows(); ++i) {
        const double y = r.dual[static_cast<std::size_t>(i)];
        const Row& row = s.rows[static_cast<std::size_t>(i)];
        if (y == 0.0 || row.semidefinite) continue;
        const std::vector<double> g = gradientAt(row, r.primal, n);
        for (std::size_t j = 0; j < n; ++j) rc[j] -= y * g[j];
    }
    for (std::size_t j = 0; j < n; ++j) rc[j] -= d.sense * blockShare[j];
    for (std::size_t j = 0; j < n; ++j)
        r.reducedCosts[j] = std::fabs(rc[j]) < 1e-7 * (1.0 + std::fabs(cost[j])) ? 0.0 : rc[j];
}

}  // namespace

namespace {

std::int32_t solveSdpWith(Model& model, std::int32_t& status, bool rayCheck) {
    const auto t0 = std::chrono::steady_clock::now();
    const ModelStore& s = model.store;
    const std::int32_t n = s.numColumns();
    if (n == 0) return ZS_ERR_NOT_AVAILABLE;

    std::vector<AffineMatrix> blocks;
    std::vector<std::int32_t> blockRow;  // the cone row of a block, -1 a semi-definite one
    for (const SemidefiniteBlock& b : s.semidefinite) {
        AffineMatrix a;
        a.size = b.size;
        for (const SemidefiniteBlock::Entry& e : b.entries) a.add(e.i, e.j, e.column, 1.0);
        blocks.push_back(std::move(a));
        blockRow.push_back(-1);
    }
    for (std::int32_t i = 0; i < s.numRows(); ++i) {
        const Row& r = s.rows[static_cast<std::size_t>(i)];
        if (r.analysis.kind != RowKind::Quadratic) continue;
        AffineMatrix a;
        if (!coneMatrix(s, r, a)) return ZS_ERR_NOT_AVAILABLE;
        blocks.push_back(std::move(a));
        blockRow.push_back(i);
    }

    const DsdpLibrary* library = dsdpLibrary();
    if (library == nullptr) {
        model.log("DSDP not available: " + lastModuleFailure());
        return ZS_ERR_MODULE_MISSING;
    }
    const DsdpLibrary& ds = *library;

    const Elimination elim(s);
    // DSDP's variables: the columns that remain, 1-based.
    std::vector<std::int32_t> var(static_cast<std::size_t>(n), 0);
    std::int32_t m = 0;
    for (std::int32_t j = 0; j < n; ++j)
        if (!elim.eliminated[static_cast<std::size_t>(j)]) var[static_cast<std::size_t>(j)] = ++m;

    DsdpHandle h(ds);
    if (ds.DSDPCreate(std::max(m, 1), &h.dsdp) != 0) return ZS_ERR_NO_MEMORY;
    DSDP dsdp = h.dsdp;
    const double sense = s.hasObjective && s.objSense < 0 ? -1.0 : 1.0;
    std::vector<double> dsdpCost(static_cast<std::size_t>(m) + 1, 0.0);  // DSDP's b, 1-based
    if (s.hasObjective) {
        const Affine obj = elim.of(s.objective.analysis.linear, 0.0);
        for (const auto& [k, c] : obj.terms) {
            const std::int32_t v = var[static_cast<std::size_t>(k)];
            dsdpCost[static_cast<std::size_t>(v)] = -sense * c;
            ds.DSDPSetDualObjective(dsdp, v, -sense * c);
        }
    }

    DsdpData data;
    SDPCone sdp = nullptr;
    if (!blocks.empty()) {
        if (ds.DSDPCreateSDPCone(dsdp, static_cast<int>(blocks.size()), &sdp) != 0)
            return ZS_ERR_SOLVER_FAILURE;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const AffineMatrix& a = blocks[b];
            ds.SDPConeSetBlockSize(sdp, static_cast<int>(b), a.size);
            // Per variable (0 the constant C = M0, k the variable's A_k = -M_k).
            std::map<std::int32_t, std::map<int, double>> perVar;
            for (const auto& [ij, terms] : a.entries) {
                const int packed = ij.first * (ij.first + 1) / 2 + ij.second;
                for (const Term& t : terms) {
                    if (t.column < 0) {
                        perVar[0][packed] += t.coef;
                        continue;
                    }
                    const Affine& e = elim.column[static_cast<std::size_t>(t.column)];
                    perVar[0][packed] += t.coef * e.constant;
                    for (const auto& [k, c] : e.terms)
                        perVar[var[static_cast<std::size_t>(k)]][packed] -= t.coef * c;
                }
            }
            for (const auto& [v, entries] : perVar) {
                std::vector<int> idx;
                std::vector<double> val;
                for (const auto& [p, x] : entries)
                    if (x != 0.0) {
                        idx.push_back(p);
                        val.push_back(x);
                    }
                if (idx.empty()) continue;
                data.index.push_back(std::move(idx));
                data.value.push_back(std::move(val));
                ds.SDPConeSetASparseVecMat(sdp, static_cast<int>(b), v, a.size, 1.0, 0,
                                        data.index.back().data(), data.value.back().data(),
                                        static_cast<int>(data.index.back().size()));
            }
        }
    }

    // Inequalities lo <= e <= hi as nonnegative components of C - A'y: the linear rows
    // that were not used up, and the bounds of the eliminated columns.
    std::vector<std::vector<std::pair<int, double>>> columns(static_cast<std::size_t>(m) + 1);
    int lpRows = 0;
    // Per LP row: the model row it holds (or -1 - j for a bound of eliminated column j),
    // and its direction.
    std::vector<std::pair<std::int32_t, double>> lpOrigin;
    const auto addRange = [&](const Affine& e, double lo, double hi, std::int32_t origin) {
        for (int side = 0; side < 2; ++side) {
            const double bound = side == 0 ? lo : hi;
            if (isInfinite(bound)) continue;
            const double dir = side == 0 ? 1.0 : -1.0;  // dir * (e - bound) >= 0
            lpOrigin.push_back({origin, dir});
            columns[0].push_back({lpRows, dir * (e.constant - bound)});
            for (const auto& [k, c] : e.terms)
                columns[static_cast<std::size_t>(var[static_cast<std::size_t>(k)])].push_back(
                    {lpRows, -dir * c});
            ++lpRows;
        }
    };
    for (std::int32_t i = 0; i < s.numRows(); ++i) {
        const Row& r = s.rows[static_cast<std::size_t>(i)];
        if (r.semidefinite || !r.isAffine()) continue;
        if (r.type == 'E' && r.range == 0.0) continue;
        double lo = 0.0, hi = 0.0;
        r.linearBounds(lo, hi);
        addRange(elim.of(r.analysis.linear, 0.0), lo, hi, i);
    }
    for (std::int32_t j = 0; j < n; ++j)
        if (elim.eliminated[static_cast<std::size_t>(j)])
            addRange(elim.column[static_cast<std::size_t>(j)], s.lower[static_cast<std::size_t>(j)],
                     s.upper[static_cast<std::size_t>(j)], -1 - j);
    LPCone lp = nullptr;
    if (lpRows > 0) {
        if (ds.DSDPCreateLPCone(dsdp, &lp) != 0) return ZS_ERR_SOLVER_FAILURE;
        data.lpBegin.push_back(0);
        for (auto& col : columns) {
            std::sort(col.begin(), col.end());
            for (const auto& [row, v] : col) {
                data.lpRow.push_back(row);
                data.lpValue.push_back(v);
            }
            data.lpBegin.push_back(static_cast<int>(data.lpRow.size()));
        }
        ds.LPConeSetData(lp, lpRows, data.lpBegin.data(), data.lpRow.data(), data.lpValue.data());
    }
    bool anyBound = false;
    for (std::int32_t j = 0; j < n; ++j)
        anyBound = anyBound || (var[static_cast<std::size_t>(j)] > 0 &&
                                (!isInfinite(s.lower[static_cast<std::size_t>(j)]) ||
                                 !isInfinite(s.upper[static_cast<std::size_t>(j)])));
    BCone bc = nullptr;
    if (anyBound) {
        if (ds.DSDPCreateBCone(dsdp, &bc) != 0) return ZS_ERR_SOLVER_FAILURE;
        ds.BConeAllocateBounds(bc, 2 * m);
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t v = var[static_cast<std::size_t>(j)];
            if (v == 0) continue;
            const double lo = s.lower[static_cast<std::size_t>(j)];
            const double hi = s.upper[static_cast<std::size_t>(j)];
            if (!isInfinite(lo)) ds.BConeSetLowerBound(bc, v, lo);
            if (!isInfinite(hi)) ds.BConeSetUpperBound(bc, v, hi);
        }
    }
    ds.DSDPSetGapTolerance(dsdp, 1e-8);
    // A smaller potential weight than DSDP's own keeps the last steps of a binding cone
    // from a numerical stop that leaves an earlier, less accurate point.
    ds.DSDPSetPotentialParameter(dsdp, 3.0);
    if (ds.DSDPSetup(dsdp) != 0) return ZS_ERR_SOLVER_FAILURE;
    const int solved = ds.DSDPSolve(dsdp);
    DSDPTerminationReason reason = CONTINUE_ITERATING;
    DSDPSolutionType type = DSDP_PDUNKNOWN;
    ds.DSDPStopReason(dsdp, &reason);
    ds.DSDPGetSolutionType(dsdp, &type);
    double infeasibility = 0.0;  // DSDP's r: how far the matrices are from semi-definite
    ds.DSDPGetR(dsdp, &infeasibility);

    Solution& sol = solutionOf(model);
    ContinuousResult& r = sol.lp;
    r = ContinuousResult{};
    r.solved = true;
    r.method = ZS_METHOD_BARRIER;
    std::vector<double> y(static_cast<std::size_t>(std::max(m, 1)), 0.0);
    ds.DSDPGetY(dsdp, y.data(), std::max(m, 1));
    // Short steps or a numerical stop near the end still leave an optimum when the point
    // handed back closes the gap to the primal bound (such a stop may hand back an
    // earlier point than the last one it measured).
    double primalBound = HUGE_VAL, dualValue = 0.0;
    ds.DSDPGetPObjective(dsdp, &primalBound);
    for (std::int32_t k = 1; k <= m; ++k)
        dualValue += dsdpCost[static_cast<std::size_t>(k)] * y[static_cast<std::size_t>(k - 1)];
    const bool gapClosed =
        std::fabs(primalBound - dualValue) <= 1e-6 * (1.0 + std::fabs(dualValue));
    r.primal.assign(static_cast<std::size_t>(n), 0.0);
    for (std::int32_t j = 0; j < n; ++j) {
        const Affine& e = elim.column[static_cast<std::size_t>(j)];
        double v = e.constant;
        for (const auto& [k, c] : e.terms)
            v += c * y[static_cast<std::size_t>(var[static_cast<std::size_t>(k)] - 1)];
        r.primal[static_cast<std::size_t>(j)] = v;
    }
    int its = 0;
    ds.DSDPGetIts(dsdp, &its);
    r.barrierIterations = its;
    double objective = 0.0;
    computeSlacks(model, r.primal, r.slacks, objective);
    r.objective = objective;
    r.dualObjective = objective;
    r.dual.assign(r.slacks.size(), 0.0);
    r.reducedCosts.assign(static_cast<std::size_t>(n), 0.0);
    if (solved == 0 && !elim.inconsistent && ds.DSDPComputeX(dsdp) == 0)
        recoverDuals(ds, model, {blocks, blockRow, lpOrigin, elim, var, sdp, lp, bc, m, sense}, r);
    r.primalInfeasibility = rowInfeasibility(model, r.primal);
    const bool matricesHold = infeasibility <= 1e-6;
    if (elim.inconsistent) {
        r.status = ZS_STATUS_INFEASIBLE;
    } else if (solved != 0) {
        r.status = ZS_STATUS_NUMERICAL_ERROR;
    } else if (type == DSDP_UNBOUNDED) {
        r.status = ZS_STATUS_UNBOUNDED;
    } else if (type == DSDP_INFEASIBLE || (reason == DSDP_CONVERGED && !matricesHold)) {
        r.status = ZS_STATUS_INFEASIBLE;
    } else if (type == DSDP_PDFEASIBLE && matricesHold &&
               (reason == DSDP_CONVERGED ||
                ((reason == DSDP_SMALL_STEPS || reason == DSDP_NUMERICAL_ERROR) && gapClosed &&
                 r.primalInfeasibility <= 1e-6))) {
        r.status = ZS_STATUS_OPTIMAL;
    } else {
        r.status = matricesHold && r.primalInfeasibility <= 1e-6 ? ZS_STATUS_FEASIBLE
                                                                 : ZS_STATUS_UNKNOWN;
    }
    // DSDP keeps its variables inside a box of its own: a point against the box is no
    // optimum, and a ray out of it makes the model unbounded.
    double yLow = 0.0, yHigh = 0.0;
    ds.DSDPGetYBounds(dsdp, &yLow, &yHigh);
    bool againstBox = false;
    for (std::int32_t k = 0; k < m; ++k) {
        const double v = y[static_cast<std::size_t>(k)];
        againstBox = againstBox || v <= 0.5 * yLow || v >= 0.5 * yHigh;
    }
    if (againstBox && (r.status == ZS_STATUS_OPTIMAL || r.status == ZS_STATUS_FEASIBLE)) {
        if (rayCheck && coneRay(model)) {
            r.status = ZS_STATUS_UNBOUNDED;
            r.dual.assign(r.dual.size(), 0.0);
            r.reducedCosts.assign(r.reducedCosts.size(), 0.0);
        } else if (r.status == ZS_STATUS_OPTIMAL) {
            r.status = ZS_STATUS_FEASIBLE;
        }
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sol.last = Solution::Last::Continuous;
    status = r.status;
    return ZS_OK;
}

}  // namespace

std::int32_t solveSdp(Model& model, std::int32_t& status) {
    return solveSdpWith(model, status, true);
}

std::int32_t solveConeNlp(Model& model, std::int32_t& status) {
    ModelStore& s = model.store;
    std::int32_t rc = ZS_OK;
    {
        const SmoothCones smooth(s);
        rc = solveNlp(model, status);
    }
    ContinuousResult& r = solutionOf(model).lp;
    if (rc == ZS_OK && status != ZS_STATUS_OPTIMAL && status != ZS_STATUS_LOCAL_OPTIMAL &&
        status != ZS_STATUS_INFEASIBLE && status != ZS_STATUS_LOCAL_INFEASIBLE && coneRay(model)) {
        // Unbounded when it has a point: found with no objective.
        const bool had = status == ZS_STATUS_FEASIBLE || status == ZS_STATUS_UNBOUNDED;
        bool point = had;
        if (!point)
            point = pointWithoutObjective(model, [&](std::int32_t& feasible) {
                return solveNlp(model, feasible) == ZS_OK &&
                       (feasible == ZS_STATUS_OPTIMAL || feasible == ZS_STATUS_LOCAL_OPTIMAL ||
                        feasible == ZS_STATUS_FEASIBLE);
            });
        r.status = status = point ? ZS_STATUS_UNBOUNDED : ZS_STATUS_INFEASIBLE_OR_UNBOUNDED;
        r.dual.assign(r.dual.size(), 0.0);
        return rc;
    }
    if (r.primal.size() == static_cast<std::size_t>(s.numColumns())) {
        double objective = 0.0;
        computeSlacks(model, r.primal, r.slacks, objective);
        r.primalInfeasibility = rowInfeasibility(model, r.primal);
        rescaleConeDuals(s, r.primal, r.dual);
        dropNoise(r.dual);
        dropNoise(r.reducedCosts);
    }
    if (r.status == ZS_STATUS_LOCAL_OPTIMAL) r.status = ZS_STATUS_OPTIMAL;
    if (status == ZS_STATUS_LOCAL_OPTIMAL) status = ZS_STATUS_OPTIMAL;
    if (status == ZS_STATUS_LOCAL_INFEASIBLE) r.status = status = ZS_STATUS_INFEASIBLE;
    return rc;
}

}  // namespace zumra
