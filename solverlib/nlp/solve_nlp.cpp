// Nonlinear models: one interior-point solve (Ipopt) over exact derivatives of the rows'
// instruction lists, multistart runs of it, and nonlinear branch and bound (Bonmin) for
// models with integer variables.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <BonBonminSetup.hpp>
#include <BonCbc.hpp>
#include <BonTMINLP.hpp>
#include <BonTNLPSolver.hpp>
#include <CoinHelperFunctions.hpp>
#include <IpIpoptApplication.hpp>
#include <IpIpoptData.hpp>
#include <IpJournalist.hpp>
#include <IpTNLP.hpp>

#include "solverlib/include/zumra.h"
#include "solverlib/src/autodiff.h"
#include "solverlib/src/callbacks.h"
#include "solverlib/src/environment.h"
#include "solverlib/src/model_store.h"
#include "solverlib/src/solution.h"
#include "solverlib/src/solvers.h"
#include "solverlib/src/tape.h"

namespace zumra {

namespace {

using Ipopt::Index;
using Ipopt::Number;

constexpr double kIpoptInf = 1e19;
// A point whose rows and bounds are violated by no more than this is feasible: the
// solver's own tolerance with room for its relaxed bounds.
double feasibilityTolerance(const Model& model) {
  return std::max(1e-6, 10.0 * model.doubleParam(ZS_DPARAM_NLP_FEASTOL));
}

// Ipopt and its linear solver keep process-wide state; one solve at a time.
std::mutex& ipoptMutex() {
  static std::mutex m;
  return m;
}

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The smallest positive of the values, or -1 when none is positive.
double firstLimit(std::initializer_list<double> values) {
  double best = -1.0;
  for (double v : values)
    if (v > 0.0 && (best < 0.0 || v < best)) best = v;
  return best;
}

double toIpoptBound(double v) {
  if (isInfinite(v)) return v < 0.0 ? -kIpoptInf : kIpoptInf;
  return v;
}

// Ownership as Ipopt's and Bonmin's interfaces require: reference-counted objects.
template <typename T, typename... Args>
Ipopt::SmartPtr<T> makeShared(Args&&... args) {
  return Ipopt::SmartPtr<T>(new T(std::forward<Args>(args)...));
}

// One row (or the objective) as the solver evaluates it.
struct RowEval {
  RowKind kind = RowKind::Constant;
  double constant = 0.0;
  std::vector<std::int32_t> cols;  // columns of its gradient, sorted
  std::vector<double> lin;         // linear coefficient per cols entry
  std::vector<QuadraticTerm> quad;
  std::vector<std::int32_t> quadPos1, quadPos2;  // positions in cols of the quad columns
  std::unique_ptr<Tape> tape;                    // nonlinear rows
  std::unique_ptr<RowDerivatives> der;
  std::vector<HessianEntry> hess;  // its Hessian entries (i >= j)
  std::vector<double> hessConst;   // quadratic rows: the constant entries
  std::vector<Index> hessIndex;    // position of each entry in the Lagrangian's
  std::vector<double> grad;        // scratch, per cols entry
  std::vector<double> hbuf;        // scratch, per hess entry
};

// The model's continuous problem for Ipopt: min sense * f(x) s.t. gl <= g(x) <= gu.
class NlpProblem {
 public:
  explicit NlpProblem(Model& model) : model_(model) {}

  // withSemicontinuous: each semicontinuous column gets a binary that switches it on, and
  // the two rows that tie them; without it the columns are taken as plain ones.
  std::int32_t build(bool withSemicontinuous = false);

  Model& model() { return model_; }
  Index n() const { return n_; }
  // The model's own columns (the first ones); n() adds the switches of semicontinuous ones.
  Index modelColumns() const { return nModel_; }
  // Switch k belongs to the model column switched[k]; its column is modelColumns() + k.
  const std::vector<std::int32_t>& switched() const { return switched_; }
  // Starts of the switches and value binaries from the model columns' values in x.
  void auxiliaryStart(std::vector<double>& x) const {
    const auto first = static_cast<std::size_t>(nModel_);
    x.resize(static_cast<std::size_t>(n_), 0.0);
    for (std::size_t k = 0; k < switched_.size(); ++k)
      x[first + k] = x[static_cast<std::size_t>(switched_[k])] != 0.0 ? 1.0 : 0.0;
    for (std::size_t k = 0; k < valued_.size(); ++k)
      x[first + switched_.size() + k] =
          std::round(x[static_cast<std::size_t>(valued_[k].first)]) == valued_[k].second ? 1.0
                                                                                          : 0.0;
  }
  Index m() const { return m_; }
  double sense() const { return sense_; }
  std::vector<double> xl, xu, gl, gu;
  std::vector<double> start;
  std::vector<char> types;

  Index jacobianSize() const { return static_cast<Index>(jacRow_.size()); }
  Index hessianSize() const { return static_cast<Index>(hessRow_.size()); }
  void jacobianStructure(Index* iRow, Index* jCol) const;
  void hessianStructure(Index* iRow, Index* jCol) const;

  bool objective(const Number* x, Number& f);
  bool objectiveGradient(const Number* x, Number* grad);
  bool constraints(const Number* x, Number* g);
  bool jacobian(const Number* x, Number* values);
  bool hessian(const Number* x, Number objFactor, const Number* lambda, Number* values);

  // What both solver adapters answer alike: sizes, bounds, and the sparse derivatives
  // (their structure when values is null, as the solvers ask for it).
  void sizes(Index& n, Index& m, Index& nnzJac, Index& nnzHess) const {
    n = n_;
    m = m_;
    nnzJac = jacobianSize();
    nnzHess = hessianSize();
  }
  void copyBounds(Index n, Number* xlOut, Number* xuOut, Index m, Number* glOut,
                  Number* guOut) const {
    std::copy(xl.begin(), xl.begin() + n, xlOut);
    std::copy(xu.begin(), xu.begin() + n, xuOut);
    std::copy(gl.begin(), gl.begin() + m, glOut);
    std::copy(gu.begin(), gu.begin() + m, guOut);
  }
  bool jacobianEntries(const Number* x, Index* iRow, Index* jCol, Number* values) {
    if (values == nullptr) {
      jacobianStructure(iRow, jCol);
      return true;
    }
    return jacobian(x, values);
  }
  bool hessianEntries(const Number* x, Number objFactor, const Number* lambda, Index* iRow,
                      Index* jCol, Number* values) {
    if (values == nullptr) {
      hessianStructure(iRow, jCol);
      return true;
    }
    return hessian(x, objFactor, lambda, values);
  }

  // c_j - sum_k dual_k d f_k / d x_j at x, in the user's sense (duals per model row).
  // False when a row has no gradient there.
  bool reducedCosts(std::span<const double> x, std::span<const double> dual,
                    std::vector<double>& out);
  // Every row and bound holds at x, within tol.
  bool feasible(std::span<const double> x, double tol) const;
  // The model's row behind the solver's row i (constant rows are left out).
  std::int32_t modelRow(Index i) const { return rowOf_[static_cast<std::size_t>(i)]; }
  // Every column fixed by its bounds: the start is the only point.
  bool allFixed() const {
    for (std::size_t j = 0; j < xl.size(); ++j)
      if (xl[j] != xu[j]) return false;
    return true;
  }
  // A row without columns that does not hold: no point can be feasible.
  bool constantRowViolated() const { return constantViolated_; }

 private:
  std::int32_t prepare(const Row& row, RowEval& e);
  bool value(RowEval& e, std::span<const double> x, double& v);
  bool gradient(RowEval& e, std::span<const double> x, double& v);
  bool addHessian(RowEval& e, std::span<const double> x, double w, Number* values);

  Model& model_;
  Index n_ = 0;
  Index nModel_ = 0;
  Index m_ = 0;
  std::vector<std::int32_t> switched_;
  // The value binaries of all-different groups, after the switches: column
  // modelColumns() + switched().size() + k is 1 when model column valued_[k].first takes
  // the value valued_[k].second.
  std::vector<std::pair<std::int32_t, std::int32_t>> valued_;
  double sense_ = 1.0;
  bool hasObjective_ = false;
  RowEval obj_;
  std::vector<RowEval> rows_;
  std::vector<std::int32_t> rowOf_;
  bool constantViolated_ = false;
  std::vector<Index> jacRow_, jacCol_;
  std::vector<Index> hessRow_, hessCol_;
  EvalHooks hooks_;
  AdWorkspace ws_;
};

std::int32_t NlpProblem::prepare(const Row& row, RowEval& e) {
  const RowAnalysis& a = row.analysis;
  e.kind = a.kind;
  e.constant = a.constant;
  if (a.kind == RowKind::Nonlinear) {
    TapeStatus status = TapeStatus::Ok;
    std::int32_t word = -1;
    e.tape = std::make_unique<Tape>(Tape::compile(row.code.words(), model_.store.numbers, status, word));
    if (status == TapeStatus::Unsupported) return ZS_ERR_UNKNOWN_INSTRUCTION;
    if (status != TapeStatus::Ok) return ZS_ERR_MALFORMED_INSTRUCTIONS;
    e.der = std::make_unique<RowDerivatives>(*e.tape);
    e.cols.assign(e.der->columns().begin(), e.der->columns().end());
    e.hess = e.der->hessianPattern();
  } else {
    for (const LinearTerm& t : a.linear) e.cols.push_back(t.column);
    for (const QuadraticTerm& q : a.quadratic) {
      e.cols.push_back(q.col1);
      e.cols.push_back(q.col2);
    }
    std::sort(e.cols.begin(), e.cols.end());
    e.cols.erase(std::unique(e.cols.begin(), e.cols.end()), e.cols.end());
    auto pos = [&](std::int32_t c) {
      return static_cast<std::int32_t>(std::lower_bound(e.cols.begin(), e.cols.end(), c) -
                                       e.cols.begin());
    };
    e.lin.assign(e.cols.size(), 0.0);
    for (const LinearTerm& t : a.linear) e.lin[static_cast<std::size_t>(pos(t.column))] += t.coef;
    e.quad = a.quadratic.vector();
    std::vector<std::pair<HessianEntry, double>> entries;
    for (const QuadraticTerm& q : e.quad) {
      e.quadPos1.push_back(pos(q.col1));
      e.quadPos2.push_back(pos(q.col2));
      const std::int32_t hi = std::max(q.col1, q.col2);
      const std::int32_t lo = std::min(q.col1, q.col2);
      entries.push_back({{hi, lo}, q.col1 == q.col2 ? 2.0 * q.coef : q.coef});
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [k, v] : entries) {
      if (!e.hess.empty() && e.hess.back() == k) {
        e.hessConst.back() += v;
      } else {
        e.hess.push_back(k);
        e.hessConst.push_back(v);
      }
    }
  }
  for (std::int32_t c : e.cols)
    if (c < 0 || c >= n_) return ZS_ERR_MALFORMED_INSTRUCTIONS;
  e.grad.assign(e.cols.size(), 0.0);
  e.hbuf.assign(e.hess.size(), 0.0);
  return ZS_OK;
}

std::int32_t NlpProblem::build(bool withSemicontinuous) {
  const ModelStore& s = model_.store;
  n_ = s.numColumns();
  nModel_ = n_;
  m_ = 0;
  sense_ = s.objSense < 0 ? -1.0 : 1.0;
  hasObjective_ = s.hasObjective;
  hooks_.user = [this](std::span<const double> args, double& result) {
    return callUserFunction(model_, args, result);
  };
  xl.resize(static_cast<std::size_t>(n_));
  xu.resize(static_cast<std::size_t>(n_));
  types.assign(s.type.begin(), s.type.end());
  for (Index j = 0; j < n_; ++j) {
    double lo = s.lower[static_cast<std::size_t>(j)];
    double hi = s.upper[static_cast<std::size_t>(j)];
    if (types[static_cast<std::size_t>(j)] == 'B') {
      lo = std::max(lo, 0.0);
      hi = std::min(hi, 1.0);
    }
    xl[static_cast<std::size_t>(j)] = toIpoptBound(lo);
    xu[static_cast<std::size_t>(j)] = toIpoptBound(hi);
  }
  start = s.startPoint();
  for (Index j = 0; j < n_; ++j) {
    auto& v = start[static_cast<std::size_t>(j)];
    v = std::clamp(v, xl[static_cast<std::size_t>(j)], xu[static_cast<std::size_t>(j)]);
  }

  if (hasObjective_) {
    if (const std::int32_t rc = prepare(s.objective, obj_); rc != ZS_OK) return rc;
  }
  // Rows that hold no column are settled here: the solver sees only the others.
  rows_.reserve(static_cast<std::size_t>(m_));
  for (std::int32_t k = 0; k < s.numRows(); ++k) {
    const Row& row = s.rows[static_cast<std::size_t>(k)];
    // f(x) = a.x - rhs: the bounds of a.x shifted by the right-hand side
    double lo = 0.0;
    double hi = 0.0;
    row.linearBounds(lo, hi);
    const double rhs = row.rhs();
    if (row.analysis.kind == RowKind::Constant) {
      const double v = row.analysis.constant;
      const double tol = feasibilityTolerance(model_);
      if ((std::isfinite(lo) && v < lo - rhs - tol) || (std::isfinite(hi) && v > hi - rhs + tol))
        constantViolated_ = true;
      continue;
    }
    RowEval e;
    if (const std::int32_t rc = prepare(row, e); rc != ZS_OK) return rc;
    const auto i = static_cast<Index>(rows_.size());
    gl.push_back(std::isfinite(lo) ? lo - rhs : -kIpoptInf);
    gu.push_back(std::isfinite(hi) ? hi - rhs : kIpoptInf);
    for (std::int32_t c : e.cols) {
      jacRow_.push_back(i);
      jacCol_.push_back(c);
    }
    rows_.push_back(std::move(e));
    rowOf_.push_back(k);
  }
  if (withSemicontinuous) {
    // x = 0 or lo <= x <= hi: lo z <= x <= hi z with a binary z
    for (const SemiContinuous& sc : s.semicontinuous) {
      if (sc.column < 0 || sc.column >= nModel_) return ZS_ERR_INVALID_INDEX;
      if (isInfinite(sc.lower) || isInfinite(sc.upper) || sc.lower > sc.upper)
        return ZS_ERR_NOT_AVAILABLE;
      const auto j = static_cast<std::size_t>(sc.column);
      xl[j] = std::min(sc.lower, 0.0);
      xu[j] = std::max(sc.upper, 0.0);
      start[j] = std::clamp(start[j], xl[j], xu[j]);
      if (sc.lower <= 0.0 && sc.upper >= 0.0) continue;  // the interval holds 0 already
      const Index z = n_++;
      switched_.push_back(sc.column);
      xl.push_back(0.0);
      xu.push_back(1.0);
      types.push_back('B');
      start.push_back(start[j] != 0.0 ? 1.0 : 0.0);
      for (const double bound : {sc.upper, sc.lower}) {
        RowEval e;
        e.kind = RowKind::Affine;
        e.cols = {sc.column, z};
        e.lin = {1.0, -bound};
        e.grad.assign(2, 0.0);
        const auto i = static_cast<Index>(rows_.size());
        gl.push_back(bound == sc.upper ? -kIpoptInf : 0.0);
        gu.push_back(bound == sc.upper ? 0.0 : kIpoptInf);
        jacRow_.push_back(i);
        jacCol_.push_back(sc.column);
        jacRow_.push_back(i);
        jacCol_.push_back(z);
        rows_.push_back(std::move(e));
        rowOf_.push_back(-1);
      }
    }
    // Rows of binaries for the sets the search has no objects for: an SOS3 set is binary
    // members summing to 1; a cardinality set switches each member like a semicontinuous
    // column, lo z <= x <= hi z, with sum z <= k.
    const auto affineRow = [&](std::vector<std::int32_t> cols, std::vector<double> lin,
                               double lo, double hi) {
      RowEval e;
      e.kind = RowKind::Affine;
      const auto i = static_cast<Index>(rows_.size());
      for (std::int32_t c : cols) {
        jacRow_.push_back(i);
        jacCol_.push_back(c);
      }
      e.grad.assign(cols.size(), 0.0);
      e.cols = std::move(cols);
      e.lin = std::move(lin);
      gl.push_back(lo);
      gu.push_back(hi);
      rows_.push_back(std::move(e));
      rowOf_.push_back(-1);
    };
    for (const SpecialSet& set : s.sets) {
      if (set.type != ZS_SET_SOS3 && set.type != ZS_SET_CARD) continue;
      for (std::int32_t col : set.members)
        if (col < 0 || col >= nModel_) return ZS_ERR_INVALID_INDEX;
      if (set.type == ZS_SET_SOS3) {
        for (std::int32_t col : set.members) {
          const auto j = static_cast<std::size_t>(col);
          types[j] = 'B';
          xl[j] = std::max(xl[j], 0.0);
          xu[j] = std::min(xu[j], 1.0);
          start[j] = std::clamp(start[j], xl[j], xu[j]);
        }
        affineRow(set.members, std::vector<double>(set.members.size(), 1.0), 1.0, 1.0);
        continue;
      }
      std::vector<std::int32_t> switches;
      for (std::int32_t col : set.members) {
        const auto j = static_cast<std::size_t>(col);
        if ((xl[j] < 0.0 && xl[j] <= -kIpoptInf) || (xu[j] > 0.0 && xu[j] >= kIpoptInf))
          return ZS_ERR_NOT_AVAILABLE;
        const Index z = n_++;
        switched_.push_back(col);
        xl.push_back(0.0);
        xu.push_back(1.0);
        types.push_back('B');
        start.push_back(start[j] != 0.0 ? 1.0 : 0.0);
        if (xu[j] > 0.0) affineRow({col, z}, {1.0, -xu[j]}, -kIpoptInf, 0.0);
        if (xl[j] < 0.0) affineRow({col, z}, {1.0, -xl[j]}, 0.0, kIpoptInf);
        switches.push_back(z);
      }
      affineRow(switches, std::vector<double>(switches.size(), 1.0), -kIpoptInf,
                std::max(0, set.cardinality));
    }
    // An all-different group: a binary y(i, v) per member i and value v, with
    // sum_v y(i, v) = 1, x_i = sum_v v y(i, v) and sum_i y(i, v) <= 1.
    for (const AllDifferent& group : s.allDifferent) {
      const std::int64_t values = std::int64_t{group.high} - group.low + 1;
      if (values * static_cast<std::int64_t>(group.members.size()) > 100000)
        return ZS_ERR_NOT_AVAILABLE;
      std::vector<std::vector<std::int32_t>> byValue(static_cast<std::size_t>(values));
      for (std::int32_t col : group.members) {
        if (col < 0 || col >= nModel_) return ZS_ERR_INVALID_INDEX;
        const auto j = static_cast<std::size_t>(col);
        types[j] = 'I';
        xl[j] = std::max<double>(xl[j], group.low);
        xu[j] = std::min<double>(xu[j], group.high);
        start[j] = std::clamp(std::round(start[j]), xl[j], xu[j]);
        std::vector<std::int32_t> cols = {col}, ones;
        std::vector<double> link = {1.0};
        for (std::int64_t k = 0; k < values; ++k) {
          const auto v = static_cast<std::int32_t>(group.low + k);
          const Index y = n_++;
          valued_.emplace_back(col, v);
          xl.push_back(0.0);
          xu.push_back(1.0);
          types.push_back('B');
          start.push_back(start[j] == v ? 1.0 : 0.0);
          cols.push_back(y);
          link.push_back(-static_cast<double>(v));
          ones.push_back(y);
          byValue[static_cast<std::size_t>(k)].push_back(y);
        }
        affineRow(ones, std::vector<double>(ones.size(), 1.0), 1.0, 1.0);
        affineRow(cols, link, 0.0, 0.0);
      }
      for (const auto& same : byValue)
        affineRow(same, std::vector<double>(same.size(), 1.0), -kIpoptInf, 1.0);
    }
  }
  m_ = static_cast<Index>(rows_.size());

  // The Lagrangian's Hessian: every row's entries, merged.
  std::vector<HessianEntry> all;
  if (hasObjective_) all.insert(all.end(), obj_.hess.begin(), obj_.hess.end());
  for (const RowEval& e : rows_) all.insert(all.end(), e.hess.begin(), e.hess.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  for (const auto& [i, j] : all) {
    hessRow_.push_back(i);
    hessCol_.push_back(j);
  }
  auto index = [&](RowEval& e) {
    e.hessIndex.clear();
    for (const HessianEntry& h : e.hess)
      e.hessIndex.push_back(
          static_cast<Index>(std::lower_bound(all.begin(), all.end(), h) - all.begin()));
  };
  if (hasObjective_) index(obj_);
  for (RowEval& e : rows_) index(e);
  return ZS_OK;
}

void NlpProblem::jacobianStructure(Index* iRow, Index* jCol) const {
  std::copy(jacRow_.begin(), jacRow_.end(), iRow);
  std::copy(jacCol_.begin(), jacCol_.end(), jCol);
}

void NlpProblem::hessianStructure(Index* iRow, Index* jCol) const {
  std::copy(hessRow_.begin(), hessRow_.end(), iRow);
  std::copy(hessCol_.begin(), hessCol_.end(), jCol);
}

bool NlpProblem::value(RowEval& e, std::span<const double> x, double& v) {
  if (e.kind == RowKind::Nonlinear)
    return e.der->value(x, v, &hooks_, ws_) == TapeStatus::Ok && std::isfinite(v);
  v = e.constant;
  for (std::size_t k = 0; k < e.cols.size(); ++k)
    v += e.lin[k] * x[static_cast<std::size_t>(e.cols[k])];
  for (const QuadraticTerm& q : e.quad)
    v += q.coef * x[static_cast<std::size_t>(q.col1)] * x[static_cast<std::size_t>(q.col2)];
  return std::isfinite(v);
}

bool NlpProblem::gradient(RowEval& e, std::span<const double> x, double& v) {
  if (e.kind == RowKind::Nonlinear)
    return e.der->gradient(x, v, e.grad, &hooks_, ws_) == TapeStatus::Ok;
  std::copy(e.lin.begin(), e.lin.end(), e.grad.begin());
  for (std::size_t t = 0; t < e.quad.size(); ++t) {
    const QuadraticTerm& q = e.quad[t];
    e.grad[static_cast<std::size_t>(e.quadPos1[t])] += q.coef * x[static_cast<std::size_t>(q.col2)];
    e.grad[static_cast<std::size_t>(e.quadPos2[t])] += q.coef * x[static_cast<std::size_t>(q.col1)];
  }
  return value(e, x, v);
}

bool NlpProblem::addHessian(RowEval& e, std::span<const double> x, double w, Number* values) {
  if (w == 0.0 || e.hess.empty()) return true;
  if (e.kind == RowKind::Nonlinear) {
    std::fill(e.hbuf.begin(), e.hbuf.end(), 0.0);
    if (e.der->addHessian(x, w, e.hbuf, &hooks_, ws_) != TapeStatus::Ok) return false;
    for (std::size_t k = 0; k < e.hbuf.size(); ++k)
      values[static_cast<std::size_t>(e.hessIndex[k])] += e.hbuf[k];
    return true;
  }
  for (std::size_t k = 0; k < e.hessConst.size(); ++k)
    values[static_cast<std::size_t>(e.hessIndex[k])] += w * e.hessConst[k];
  return true;
}

bool NlpProblem::objective(const Number* x, Number& f) {
  if (!hasObjective_) {
    f = 0.0;
    return true;
  }
  double v = 0.0;
  if (!value(obj_, {x, static_cast<std::size_t>(n_)}, v)) return false;
  f = sense_ * v;
  return true;
}

bool NlpProblem::objectiveGradient(const Number* x, Number* grad) {
  std::fill(grad, grad + n_, 0.0);
  if (!hasObjective_) return true;
  double v = 0.0;
  if (!gradient(obj_, {x, static_cast<std::size_t>(n_)}, v)) return false;
  for (std::size_t k = 0; k < obj_.cols.size(); ++k) {
    if (!std::isfinite(obj_.grad[k])) return false;
    grad[obj_.cols[k]] = sense_ * obj_.grad[k];
  }
  return true;
}

bool NlpProblem::constraints(const Number* x, Number* g) {
  const std::span<const double> xs(x, static_cast<std::size_t>(n_));
  for (Index i = 0; i < m_; ++i)
    if (!value(rows_[static_cast<std::size_t>(i)], xs, g[i])) return false;
  return true;
}

bool NlpProblem::jacobian(const Number* x, Number* values) {
  const std::span<const double> xs(x, static_cast<std::size_t>(n_));
  std::size_t k = 0;
  for (RowEval& e : rows_) {
    double v = 0.0;
    if (!gradient(e, xs, v)) return false;
    for (double d : e.grad) {
      if (!std::isfinite(d)) return false;
      values[k++] = d;
    }
  }
  return true;
}

bool NlpProblem::hessian(const Number* x, Number objFactor, const Number* lambda, Number* values) {
  const std::span<const double> xs(x, static_cast<std::size_t>(n_));
  std::fill(values, values + hessRow_.size(), 0.0);
  if (hasObjective_ && !addHessian(obj_, xs, objFactor * sense_, values)) return false;
  for (Index i = 0; i < m_; ++i)
    if (!addHessian(rows_[static_cast<std::size_t>(i)], xs, lambda[i], values)) return false;
  for (std::size_t k = 0; k < hessRow_.size(); ++k)
    if (!std::isfinite(values[k])) return false;
  return true;
}

bool NlpProblem::feasible(std::span<const double> x, double tol) const {
  if (x.size() < static_cast<std::size_t>(nModel_)) return false;
  return rowInfeasibility(model_, x) <= tol;
}

bool NlpProblem::reducedCosts(std::span<const double> x, std::span<const double> dual,
                              std::vector<double>& out) {
  out.assign(static_cast<std::size_t>(nModel_), 0.0);
  if (x.size() < static_cast<std::size_t>(nModel_)) return false;
  double v = 0.0;
  if (hasObjective_) {
    if (!gradient(obj_, x, v)) return false;
    for (std::size_t k = 0; k < obj_.cols.size(); ++k)
      out[static_cast<std::size_t>(obj_.cols[k])] = obj_.grad[k];
  }
  for (Index i = 0; i < m_; ++i) {
    const std::int32_t row = rowOf_[static_cast<std::size_t>(i)];
    if (row < 0) continue;  // a semicontinuous switch's row
    const double d = dual[static_cast<std::size_t>(row)];
    if (d == 0.0) continue;
    RowEval& e = rows_[static_cast<std::size_t>(i)];
    if (!gradient(e, x, v)) return false;
    for (std::size_t k = 0; k < e.cols.size(); ++k)
      out[static_cast<std::size_t>(e.cols[k])] -= d * e.grad[k];
  }
  for (double r : out)
    if (!std::isfinite(r)) return false;
  return true;
}

// Ipopt's output into the model's log, line by line.
class LogJournal : public Ipopt::Journal {
 public:
  explicit LogJournal(const Model& model)
      : Ipopt::Journal("zumra", Ipopt::J_ITERSUMMARY), model_(model) {}

 protected:
  void PrintImpl(Ipopt::EJournalCategory, Ipopt::EJournalLevel, const char* str) override {
    append(str);
  }
  void PrintfImpl(Ipopt::EJournalCategory, Ipopt::EJournalLevel, const char* format,
                  va_list ap) override {
    std::array<char, 4096> buf{};
    std::vsnprintf(buf.data(), buf.size(), format, ap);
    append(buf.data());
  }
  void FlushBufferImpl() override {
    if (!pending_.empty()) model_.log(pending_);
    pending_.clear();
  }

 private:
  void append(const char* s) {
    for (; *s != '\0'; ++s) {
      if (*s == '\n') {
        model_.log(pending_);
        pending_.clear();
      } else {
        pending_.push_back(*s);
      }
    }
  }
  const Model& model_;
  std::string pending_;
};

// What one Ipopt run found.
struct RunResult {
  bool haveSolution = false;
  Ipopt::SolverReturn status = Ipopt::UNASSIGNED;
  std::vector<double> x, zl, zu, lambda;
  double objective = 0.0;  // the user's
  std::int32_t iterations = 0;
  double dualInfeasibility = 0.0;
  bool stoppedByCallback = false;
  bool timeLimit = false;
  bool runaway = false;  // stopped on feasible iterates whose objective runs off
  bool stalled = false;  // stopped after a long stretch without progress
};

// Limits and progress shared by the runs of one solve.
struct RunControl {
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  double timeLimit = -1.0;  // seconds, -1 none
  double iterationLimit = -1.0;  // over every run of the solve, -1 none
  std::int32_t location = ZS_LOC_NLP;
  std::int32_t iterationsBefore = 0;
  double bestObjective = ZS_INFINITE_VALUE;  // best of earlier runs, the user's
};

class IpoptAdapter : public Ipopt::TNLP {
 public:
  IpoptAdapter(NlpProblem& p, std::span<const double> start, RunControl& control, RunResult& out)
      : p_(p), start_(start.begin(), start.end()), control_(control), out_(out) {}

  bool get_nlp_info(Index& n, Index& m, Index& nnzJac, Index& nnzHess,
                    IndexStyleEnum& style) override {
    p_.sizes(n, m, nnzJac, nnzHess);
    style = C_STYLE;
    return true;
  }
  bool get_bounds_info(Index n, Number* xl, Number* xu, Index m, Number* gl, Number* gu) override {
    p_.copyBounds(n, xl, xu, m, gl, gu);
    return true;
  }
  bool get_starting_point(Index n, bool initX, Number* x, bool initZ, Number*, Number*, Index,
                          bool initLambda, Number*) override {
    if (initZ || initLambda) return false;
    if (initX) std::copy(start_.begin(), start_.begin() + n, x);
    return true;
  }
  bool eval_f(Index, const Number* x, bool, Number& f) override { return p_.objective(x, f); }
  bool eval_grad_f(Index, const Number* x, bool, Number* g) override {
    return p_.objectiveGradient(x, g);
  }
  bool eval_g(Index, const Number* x, bool, Index, Number* g) override {
    return p_.constraints(x, g);
  }
  bool eval_jac_g(Index, const Number* x, bool, Index, Index, Index* iRow, Index* jCol,
                  Number* values) override {
    return p_.jacobianEntries(x, iRow, jCol, values);
  }
  bool eval_h(Index, const Number* x, bool, Number objFactor, Index, const Number* lambda, bool,
              Index, Index* iRow, Index* jCol, Number* values) override {
    return p_.hessianEntries(x, objFactor, lambda, iRow, jCol, values);
  }
  void finalize_solution(Ipopt::SolverReturn status, Index n, const Number* x, const Number* zl,
                         const Number* zu, Index m, const Number*, const Number* lambda,
                         Number objValue, const Ipopt::IpoptData*,
                         Ipopt::IpoptCalculatedQuantities*) override {
    out_.status = status;
    if (x == nullptr) return;
    out_.haveSolution = true;
    out_.x.assign(x, x + n);
    out_.zl.assign(zl, zl + n);
    out_.zu.assign(zu, zu + n);
    out_.lambda.assign(lambda, lambda + m);
    out_.objective = p_.sense() * objValue;
  }
  bool intermediate_callback(Ipopt::AlgorithmMode mode, Index iter, Number objValue,
                             Number infPr, Number infDu, Number mu, Number, Number, Number,
                             Number, Index, const Ipopt::IpoptData* data,
                             Ipopt::IpoptCalculatedQuantities*) override {
    out_.iterations = iter;
    out_.dualInfeasibility = infDu;
    const double elapsed = seconds(control_.t0);
    if (control_.timeLimit > 0.0 && elapsed > control_.timeLimit) {
      out_.timeLimit = true;
      return false;
    }
    if (runningOff(objValue, infPr, data)) {
      out_.runaway = true;
      return false;
    }
    if (mode == Ipopt::RegularMode && stalled(iter, objValue, infPr, infDu, mu)) {
      out_.stalled = true;
      return false;
    }
    if (!hasProgressCallback(p_.model())) return true;
    Progress pr;
    pr.method = ZS_METHOD_NLP;
    pr.iterations = control_.iterationsBefore + iter;
    pr.objective = p_.sense() * objValue;
    pr.infeasibility = infPr;
    pr.status = infPr <= feasibilityTolerance(p_.model()) ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
    pr.bestObjective = control_.bestObjective;
    pr.seconds = elapsed;
    if (reportProgress(p_.model(), control_.location, pr)) {
      out_.stoppedByCallback = true;
      return false;
    }
    return true;
  }

 private:
  NlpProblem& p_;
  std::vector<double> start_;
  RunControl& control_;
  RunResult& out_;
  double runawayFrom_ = 0.0;  // the first objective of a run-off point, 0 before
  double farOut_ = 0.0;       // where a point has run off, 0 before the first look

  // The measures at the start of the current stall window.
  struct Window {
    Index first = -1;
    double objective = 0.0, primal = 0.0, dual = 0.0, mu = 0.0;
  };
  Window window_;

  // A run none of whose measures (objective, primal and dual infeasibility, barrier
  // parameter) has got clearly better over a long stretch of iterations goes nowhere:
  // ended here, it keeps its point and an honest status instead of running on to its limit.
  bool stalled(Index iter, double objective, double primal, double dual, double mu) {
    constexpr Index stretch = 100;
    constexpr double clearly = 0.9;  // a tenth off an infeasibility or the barrier
    const auto restart = [&] { window_ = {iter, objective, primal, dual, mu}; };
    if (window_.first < 0 || iter < window_.first) {
      restart();
      return false;
    }
    const Window& w = window_;
    const double tol = feasibilityTolerance(p_.model());
    const bool better =
        objective < w.objective - 1e-6 * std::max(1.0, std::fabs(w.objective)) ||
        (w.primal > tol && primal < clearly * w.primal) || dual < clearly * w.dual ||
        mu < clearly * w.mu;
    if (better) {
      restart();
      return false;
    }
    return iter - w.first >= stretch;
  }

  // The largest magnitude the model itself gives: its numbers, finite bounds and start.
  double modelScale() const {
    double scale = 1.0;
    auto take = [&scale](double v, double infinity) {
      if (std::isfinite(v) && std::fabs(v) < infinity) scale = std::max(scale, std::fabs(v));
    };
    for (double v : p_.model().store.numbers) take(v, ZS_INFINITY);
    for (double v : p_.xl) take(v, kIpoptInf);
    for (double v : p_.xu) take(v, kIpoptInf);
    for (double v : start_) take(v, ZS_INFINITY);
    return scale;
  }

  // Feasible iterates far out, beyond the model's own numbers (or past the library's
  // infinity), whose objective keeps falling a thousandfold: unbounded, with nothing more
  // to learn from further iterations. Far out, the rows' values are only as exact as their
  // magnitude allows, so feasibility is judged relative to it; a bounded optimum of that
  // scale settles instead.
  bool runningOff(double objValue, double infPr, const Ipopt::IpoptData* data) {
    if (farOut_ == 0.0) farOut_ = std::min(1e8 * modelScale(), ZS_INFINITY);
    if (objValue > -farOut_ || data == nullptr || !IsValid(data->curr())) return false;
    const double reach = data->curr()->x()->Amax();
    if (!(reach >= farOut_)) return false;
    if (!(infPr <= feasibilityTolerance(p_.model()) * reach)) return false;
    if (runawayFrom_ == 0.0) runawayFrom_ = objValue;
    return objValue <= 1e3 * runawayFrom_;
  }
};

// No second-order corrections: a correction extrapolates the rows' values at the trial point
// linearly from the current one, and through a steeply curved row (@EXP(X) >= 7 from X = 0)
// it throws the point far into the region where the row is flat, from where the solver
// only finds "locally infeasible". The filter's watchdog deals with the slow steps the
// corrections would save.
void setCorrectionOptions(Ipopt::OptionsList& o) { o.SetIntegerValue("max_soc", 0); }

// The iteration limit of a solve: the smallest the engine set, else none (-1).
double iterationLimit(const Model& model) {
  const double limit =
      firstLimit({model.doubleParam(ZS_IPARAM_NLP_ITRLMT), model.doubleParam(ZS_IPARAM_ITRLMT),
                  model.doubleParam(ZS_DPARAM_SOLVER_ITRLMT)});
  // the largest count stands for no limit
  return limit > 0.0 && limit < 2147483640.0 ? limit : -1.0;
}

// Without a limit of the model's own, a run that wanders still ends here, with a status;
// the count grows with the model, from a small model's few hundred.
constexpr Index kDefaultRunIterations = 3000;
Index runIterations(const NlpProblem& p) {
  const double grown = 500.0 + 5.0 * (static_cast<double>(p.n()) + p.m());
  return static_cast<Index>(std::min<double>(kDefaultRunIterations, grown));
}
// and a branch and bound over the relaxations' iterations together
constexpr double kDefaultSearchIterations = 1e6;

void setIpoptOptions(Ipopt::OptionsList& o, const Model& model, Index maxIter) {
  o.SetStringValue("sb", "yes");
  o.SetIntegerValue("print_level", model.hasLog() ? 5 : 0);
  o.SetStringValue("hessian_approximation", "exact");
  setCorrectionOptions(o);
  o.SetNumericValue("tol", model.doubleParam(ZS_DPARAM_NLP_OPTTOL));
  o.SetNumericValue("constr_viol_tol", model.doubleParam(ZS_DPARAM_NLP_FEASTOL));
  o.SetIntegerValue("max_iter", maxIter);
  // the time limit is kept on the wall clock by the iteration callback: the process's CPU
  // time also counts other threads' work
}

// One Ipopt run from start.
void runIpopt(NlpProblem& p, std::span<const double> start, RunControl& control, RunResult& out) {
  out = RunResult{};
  auto app = makeShared<Ipopt::IpoptApplication>(false, false);
  if (p.model().hasLog()) {
    Ipopt::SmartPtr<Ipopt::Journal> j = makeShared<LogJournal>(p.model());
    j->SetAllPrintLevels(Ipopt::J_ITERSUMMARY);
    app->Jnlst()->AddJournal(j);
  }
  // a limit of the model's own holds for all the runs of a solve together
  Index maxIter = runIterations(p);
  if (control.iterationLimit > 0.0)
    maxIter = static_cast<Index>(
        std::clamp(control.iterationLimit - control.iterationsBefore, 0.0, 2147483640.0));
  setIpoptOptions(*app->Options(), p.model(), maxIter);
  if (app->Initialize("") != Ipopt::Solve_Succeeded) {
    out.status = Ipopt::INVALID_OPTION;
    return;
  }
  Ipopt::SmartPtr<Ipopt::TNLP> tnlp = makeShared<IpoptAdapter>(p, start, control, out);
  const Ipopt::ApplicationReturnStatus rc = app->OptimizeTNLP(tnlp);
  if (!out.haveSolution && rc == Ipopt::Not_Enough_Degrees_Of_Freedom) {
    // no freedom left to move: the start is the only point there is
    out.x.assign(start.begin(), start.end());
  }
}

// The model's status for what a run found; sense is the objective's (1 minimise).
std::int32_t runStatus(const RunResult& r, bool feasible, bool convex, double sense) {
  if (r.stoppedByCallback || r.timeLimit) return feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
  // feasible points whose objective has run off beyond any model's scale
  if (r.runaway) return ZS_STATUS_UNBOUNDED;
  const bool runaway = feasible && sense * r.objective < -1e30;
  switch (r.status) {
    case Ipopt::SUCCESS:
    case Ipopt::STOP_AT_ACCEPTABLE_POINT:
    case Ipopt::STOP_AT_TINY_STEP:
      if (!feasible) return ZS_STATUS_LOCAL_INFEASIBLE;
      if (r.status == Ipopt::STOP_AT_TINY_STEP) return ZS_STATUS_FEASIBLE;
      return convex ? ZS_STATUS_OPTIMAL : ZS_STATUS_LOCAL_OPTIMAL;
    case Ipopt::LOCAL_INFEASIBILITY:
      return convex ? ZS_STATUS_INFEASIBLE : ZS_STATUS_LOCAL_INFEASIBLE;
    case Ipopt::DIVERGING_ITERATES:
      // feasible points running off to infinity while the objective improves
      return feasible ? ZS_STATUS_UNBOUNDED : ZS_STATUS_UNKNOWN;
    case Ipopt::RESTORATION_FAILURE:
    case Ipopt::ERROR_IN_STEP_COMPUTATION:
    case Ipopt::INVALID_NUMBER_DETECTED:
      if (runaway) return ZS_STATUS_UNBOUNDED;
      return feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_NUMERICAL_ERROR;
    case Ipopt::MAXITER_EXCEEDED:
    case Ipopt::CPUTIME_EXCEEDED:
      if (runaway) return ZS_STATUS_UNBOUNDED;
      return feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
    case Ipopt::FEASIBLE_POINT_FOUND:
    case Ipopt::USER_REQUESTED_STOP:
      if (runaway) return ZS_STATUS_UNBOUNDED;
      return feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
    default:
      return feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
  }
}

// Better point for the comparison of multistart runs: feasible first, then the objective
// in the user's sense.
bool better(bool feasA, double objA, bool feasB, double objB, double sense) {
  if (feasA != feasB) return feasA;
  return sense * objA < sense * objB;
}

// Fills the continuous result from a run's point.
void storeContinuous(Model& model, NlpProblem& p, const RunResult& r, std::int32_t status,
                     std::int32_t iterations, double secs) {
  Solution& sol = solutionOf(model);
  ContinuousResult& c = sol.lp;
  c = ContinuousResult{};
  c.solved = true;
  c.status = status;
  c.method = ZS_METHOD_NLP;
  c.nlpIterations = iterations;
  c.seconds = secs;
  const auto n = static_cast<std::size_t>(p.modelColumns());
  const auto m = static_cast<std::size_t>(p.m());
  const auto rows = static_cast<std::size_t>(model.store.numRows());
  c.primal = r.x;
  c.primal.resize(n, 0.0);
  double objective = 0.0;
  computeSlacks(model, c.primal, c.slacks, objective);
  c.objective = objective;
  c.dualObjective = c.objective;
  c.primalInfeasibility = rowInfeasibility(model, c.primal);
  c.dualInfeasibility = r.dualInfeasibility;
  c.dual.assign(rows, 0.0);
  c.reducedCosts.assign(n, 0.0);
  if (r.lambda.size() == m)
    for (std::size_t i = 0; i < m; ++i)
      if (const std::int32_t k = p.modelRow(static_cast<Index>(i)); k >= 0)
        c.dual[static_cast<std::size_t>(k)] = -p.sense() * r.lambda[i];
  // from the gradients themselves: the solver's bound multipliers leave out fixed columns
  if (!p.reducedCosts(c.primal, c.dual, c.reducedCosts) && r.zl.size() == n && r.zu.size() == n)
    for (std::size_t j = 0; j < n; ++j) c.reducedCosts[j] = p.sense() * (r.zl[j] - r.zu[j]);
  sol.last = Solution::Last::Continuous;
  sol.ranges = Ranges{};
}

// Starting points of the runs after the first: spread over the box of each variable,
// around the given start where the box is open.
std::vector<double> randomStart(const NlpProblem& p, std::mt19937_64& rng) {
  std::vector<double> x(static_cast<std::size_t>(p.n()));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::normal_distribution<double> g(0.0, 1.0);
  for (std::size_t j = 0; j < x.size(); ++j) {
    const double lo = p.xl[j];
    const double hi = p.xu[j];
    const double s = p.start[j];
    const double spread = 10.0 * std::max(1.0, std::fabs(s));
    const bool finLo = lo > -kIpoptInf;
    const bool finHi = hi < kIpoptInf;
    double v = 0.0;
    if (finLo && finHi) {
      const double a = std::max(lo, s - 1e3 * std::max(1.0, std::fabs(s)));
      const double b = std::min(hi, s + 1e3 * std::max(1.0, std::fabs(s)));
      v = a + (b - a) * u(rng);
    } else if (finLo) {
      v = lo + std::fabs(g(rng)) * spread;
    } else if (finHi) {
      v = hi - std::fabs(g(rng)) * spread;
    } else {
      v = s + g(rng) * spread;
    }
    x[j] = std::clamp(v, lo, hi);
  }
  return x;
}

// A model whose answer needs no solve: no columns (every row a constant), every column
// fixed, or a constant row that fails.
std::int32_t settleWithoutSolve(Model& model, NlpProblem& p, std::int32_t& status) {
  RunResult r;
  r.x = p.start;
  const bool feasible =
      !p.constantRowViolated() && p.feasible(p.start, feasibilityTolerance(model));
  status = feasible ? ZS_STATUS_OPTIMAL : ZS_STATUS_INFEASIBLE;
  storeContinuous(model, p, r, status, 0, 0.0);
  return ZS_OK;
}

// Runs Ipopt `runs` times (the first from the model's start) and keeps the best point.
std::int32_t multistart(Model& model, std::int32_t runs, bool global, std::int32_t& status) {
  NlpProblem p(model);
  if (const std::int32_t rc = p.build(); rc != ZS_OK) return rc;
  if (p.n() == 0 || p.allFixed() || p.constantRowViolated())
    return settleWithoutSolve(model, p, status);

  RunControl control;
  control.timeLimit =
      firstLimit({model.doubleParam(ZS_IPARAM_SOLVER_TIMLMT),
                  model.doubleParam(global ? ZS_IPARAM_GOP_TIMLIM : ZS_IPARAM_LP_TIMLMT)});
  control.iterationLimit = iterationLimit(model);
  control.location = runs > 1 ? ZS_LOC_MSW : ZS_LOC_NLP;
  const bool convex = quadraticConvex(model);

  std::lock_guard<std::mutex> lock(ipoptMutex());
  std::mt19937_64 rng(20240917u);
  RunResult best;
  bool bestFeasible = false;
  std::int32_t bestRun = -1;
  std::int32_t made = 0;
  std::int32_t iterations = 0;
  bool stopped = false;
  bool limitReached = false;
  for (std::int32_t run = 0; run < runs; ++run) {
    const std::vector<double> start = run == 0 ? p.start : randomStart(p, rng);
    RunResult r;
    control.iterationsBefore = iterations;
    runIpopt(p, start, control, r);
    ++made;
    iterations += r.iterations;
    const bool feasible = !r.x.empty() && p.feasible(r.x, feasibilityTolerance(model));
    if (!r.x.empty()) {
      double obj = 0.0;
      std::vector<double> slacks;
      computeSlacks(model, r.x, slacks, obj);
      r.objective = obj;
    }
    bool takes = !r.x.empty() &&
                 (bestRun < 0 || better(feasible, r.objective, bestFeasible, best.objective, p.sense()));
    // A run cut short by a limit or a stop takes the place of a finished local optimum only
    // when it is clearly better: a tie would lose what the finished run proved.
    const bool cut = r.timeLimit || r.stoppedByCallback;
    const bool bestFinished = bestRun >= 0 && !best.timeLimit && !best.stoppedByCallback;
    if (takes && cut && bestFinished && feasible == bestFeasible &&
        !(p.sense() * (r.objective - best.objective) < -1e-6 * (1.0 + std::fabs(best.objective))))
      takes = false;
    if (takes) {
      const bool improved = bestRun >= 0 || runs > 1;
      best = r;
      bestFeasible = feasible;
      bestRun = run;
      control.bestObjective = r.objective;
      if (improved && runs > 1 && feasible) {
        Progress pr;
        pr.method = ZS_METHOD_NLP;
        pr.iterations = iterations;
        pr.objective = r.objective;
        pr.bestObjective = r.objective;
        pr.infeasibility = 0.0;
        pr.status = ZS_STATUS_LOCAL_OPTIMAL;
        pr.seconds = seconds(control.t0);
        if (reportProgress(model, ZS_LOC_MSW_NEW_SOLUTION, pr, best.x)) stopped = true;
      }
    } else if (bestRun < 0) {
      best = r;
    }
    if (r.stoppedByCallback) stopped = true;
    if (r.timeLimit || (control.timeLimit > 0.0 && seconds(control.t0) > control.timeLimit))
      limitReached = true;
    if (control.iterationLimit > 0.0 && iterations >= control.iterationLimit) limitReached = true;
    if (stopped || limitReached) break;
    // a model proven convex has nothing more to find
    if (convex && feasible &&
        (r.status == Ipopt::SUCCESS || r.status == Ipopt::STOP_AT_ACCEPTABLE_POINT))
      break;
  }

  RunResult& r = best;
  const bool feasible = bestRun >= 0 && bestFeasible;
  std::int32_t st = 0;
  if (stopped || limitReached) {
    st = feasible ? ZS_STATUS_FEASIBLE : ZS_STATUS_UNKNOWN;
    // a run that finished before the stop keeps what it proved
    if (feasible && bestRun >= 0 && !r.stoppedByCallback && !r.timeLimit)
      st = runStatus(r, feasible, convex, p.sense());
  } else {
    st = runStatus(r, feasible, convex, p.sense());
  }
  storeContinuous(model, p, r, st, iterations, seconds(control.t0));
  Solution& sol = solutionOf(model);
  sol.gop = GlobalResult{};
  sol.gop.solved = true;
  sol.gop.status = st;
  sol.gop.objective = sol.lp.objective;
  // only a convex model's local optimum bounds the objective
  sol.gop.bound =
      convex && st == ZS_STATUS_OPTIMAL ? sol.lp.objective : -p.sense() * ZS_INFINITE_VALUE;
  sol.gop.bestRun = std::max(bestRun, 0);
  sol.gop.runs = made;
  if (global) sol.last = Solution::Last::Global;

  Progress pr;
  pr.method = ZS_METHOD_NLP;
  pr.status = st;
  pr.iterations = iterations;
  pr.objective = sol.lp.objective;
  pr.bestObjective = sol.lp.objective;
  pr.infeasibility = sol.lp.primalInfeasibility;
  pr.seconds = sol.lp.seconds;
  const bool stopAtEnd = !stopped && reportProgress(model, control.location, pr, sol.lp.primal);
  status = st;
  return stopped || stopAtEnd ? ZS_ERR_INTERRUPTED : ZS_OK;
}

// ---- Nonlinear branch and bound ----

class MinlpAdapter : public Bonmin::TMINLP {
 public:
  MinlpAdapter(NlpProblem& p, RunControl& control, Bonmin::Bab& bab)
      : p_(p), control_(control), bab_(bab) {
    const ModelStore& s = p.model().store;
    // The search frees these arrays itself (as new[] arrays): they are handed over as copies.
    std::vector<char> types;
    std::vector<int> prio, starts, idx;
    std::vector<double> weights;
    for (const SpecialSet& set : s.sets) {
      // cardinality and SOS3 sets are rows of the problem (NlpProblem::build)
      if (set.type != ZS_SET_SOS1 && set.type != ZS_SET_SOS2) continue;
      // a set too small to restrict anything is left out
      if (set.members.size() <= (set.type == ZS_SET_SOS2 ? 2u : 1u)) continue;
      types.push_back(static_cast<char>(set.type == ZS_SET_SOS2 ? 2 : 1));  // the type number
      prio.push_back(1);
      starts.push_back(static_cast<int>(idx.size()));
      for (std::size_t k = 0; k < set.members.size(); ++k) {
        idx.push_back(set.members[k]);
        weights.push_back(k < set.weights.size() ? set.weights[k] : static_cast<double>(k + 1));
      }
    }
    if (!types.empty()) {
      starts.push_back(static_cast<int>(idx.size()));
      sos_.num = static_cast<int>(types.size());
      sos_.numNz = static_cast<int>(idx.size());
      sos_.types = CoinCopyOfArray(types.data(), static_cast<int>(types.size()));
      sos_.priorities = CoinCopyOfArray(prio.data(), static_cast<int>(prio.size()));
      sos_.starts = CoinCopyOfArray(starts.data(), static_cast<int>(starts.size()));
      sos_.indices = CoinCopyOfArray(idx.data(), static_cast<int>(idx.size()));
      sos_.weights = CoinCopyOfArray(weights.data(), static_cast<int>(weights.size()));
    }
    // Our priorities branch higher first; the search branches on lower numbers first.
    const auto [lo, hi] = std::minmax_element(s.priority.begin(), s.priority.end());
    if (lo != s.priority.end() && *lo != *hi) {
      std::vector<int> order;
      for (std::int32_t v : s.priority) order.push_back(*hi - v + 1);
      // the switches of semicontinuous columns come last
      order.resize(static_cast<std::size_t>(p.n()), *hi - *lo + 2);
      branching_.size = static_cast<int>(order.size());
      branching_.priorities = CoinCopyOfArray(order.data(), branching_.size);
    }
  }

  bool get_variables_types(Index n, VariableType* t) override {
    for (Index j = 0; j < n; ++j) {
      const char c = p_.types[static_cast<std::size_t>(j)];
      t[j] = c == 'B' ? BINARY : c == 'I' ? INTEGER : CONTINUOUS;
    }
    return true;
  }
  bool get_variables_linearity(Index, Ipopt::TNLP::LinearityType*) override { return false; }
  bool get_constraints_linearity(Index, Ipopt::TNLP::LinearityType*) override { return false; }
  bool get_nlp_info(Index& n, Index& m, Index& nnzJac, Index& nnzHess,
                    Ipopt::TNLP::IndexStyleEnum& style) override {
    p_.sizes(n, m, nnzJac, nnzHess);
    style = Ipopt::TNLP::C_STYLE;
    return true;
  }
  bool get_bounds_info(Index n, Number* xl, Number* xu, Index m, Number* gl, Number* gu) override {
    p_.copyBounds(n, xl, xu, m, gl, gu);
    return true;
  }
  bool get_starting_point(Index n, bool initX, Number* x, bool initZ, Number*, Number*, Index,
                          bool initLambda, Number*) override {
    if (initZ || initLambda) return false;
    if (initX) std::copy(p_.start.begin(), p_.start.begin() + n, x);
    return true;
  }
  bool eval_f(Index, const Number* x, bool, Number& f) override {
    poll();
    return p_.objective(x, f);
  }
  bool eval_grad_f(Index, const Number* x, bool, Number* g) override {
    return p_.objectiveGradient(x, g);
  }
  bool eval_g(Index, const Number* x, bool, Index, Number* g) override {
    return p_.constraints(x, g);
  }
  bool eval_jac_g(Index, const Number* x, bool, Index, Index, Index* iRow, Index* jCol,
                  Number* values) override {
    return p_.jacobianEntries(x, iRow, jCol, values);
  }
  bool eval_h(Index, const Number* x, bool, Number objFactor, Index, const Number* lambda, bool,
              Index, Index* iRow, Index* jCol, Number* values) override {
    return p_.hessianEntries(x, objFactor, lambda, iRow, jCol, values);
  }
  void finalize_solution(TMINLP::SolverReturn status, Index n, const Number* x, Number) override {
    status_ = status;
    if (x != nullptr) solution_.assign(x, x + n);
  }
  const BranchingInfo* branchingInfo() const override {
    return branching_.priorities != nullptr ? &branching_ : nullptr;
  }
  const SosInfo* sosConstraints() const override { return sos_.num > 0 ? &sos_ : nullptr; }

  TMINLP::SolverReturn status() const { return status_; }
  bool stopped() const { return stopped_; }
  bool timeUp() const { return timeUp_; }
  const std::vector<double>& solution() const { return solution_; }
  std::int32_t evaluations() const { return evaluations_; }

 private:
  // The search has no progress hook of its own: the objective's evaluations carry it. A
  // stop ends the search at its next node; the relaxation under way runs to its end.
  void poll() {
    ++evaluations_;
    if (stopped_ || timeUp_) {
      bab_.model().sayEventHappened();
      return;
    }
    const double elapsed = seconds(control_.t0);
    // the search looks at its own clock only between nodes
    if (control_.timeLimit > 0.0 && elapsed > control_.timeLimit) {
      timeUp_ = true;
      bab_.model().sayEventHappened();
      return;
    }
    if (elapsed - lastReport_ < 0.2 && evaluations_ > 1) return;
    lastReport_ = elapsed;
    if (!hasProgressCallback(p_.model())) return;
    Progress pr;
    pr.method = ZS_METHOD_NLP;
    // The search's own count, as the final report gives it: objective evaluations would
    // make the reported iterations depend on how often this happens to run.
    pr.iterations = bab_.model().getIterationCount();
    pr.bestObjective = control_.bestObjective;
    pr.status = ZS_STATUS_UNKNOWN;
    pr.seconds = elapsed;
    if (reportProgress(p_.model(), ZS_LOC_MIP, pr)) {
      stopped_ = true;
      bab_.model().sayEventHappened();
    }
  }

  NlpProblem& p_;
  RunControl& control_;
  Bonmin::Bab& bab_;
  SosInfo sos_;
  BranchingInfo branching_;
  bool stopped_ = false;
  bool timeUp_ = false;
  TMINLP::SolverReturn status_ = TMINLP::MINLP_ERROR;
  std::vector<double> solution_;
  std::int32_t evaluations_ = 0;
  double lastReport_ = -1.0;
};

// Duals of the integer solution: the continuous problem with the integers fixed there.
void fixedDuals(Model& model, const std::vector<double>& x, const RunControl& search) {
  IntegerResult& mip = solutionOf(model).mip;
  NlpProblem p(model);
  if (p.build(true) != ZS_OK) return;
  // the integers where they are, and each semicontinuous column on or off as it is
  std::vector<double> start(x.begin(), x.begin() + std::min<std::ptrdiff_t>(
                                                     static_cast<std::ptrdiff_t>(x.size()),
                                                     static_cast<std::ptrdiff_t>(p.modelColumns())));
  p.auxiliaryStart(start);
  for (std::size_t j = 0; j < start.size(); ++j)
    if (p.types[j] != 'C') p.xl[j] = p.xu[j] = std::round(start[j]);
  if (p.allFixed()) {
    // nothing is left free (the interior point method would fail on it): the integer
    // point is the whole answer, and no row prices it
    mip.fixedDualsDone = true;
    mip.fixedPrimal = x;
    mip.fixedDual.assign(static_cast<std::size_t>(model.store.numRows()), 0.0);
    mip.fixedReducedCosts.assign(x.size(), 0.0);
    if (!p.reducedCosts(mip.fixedPrimal, mip.fixedDual, mip.fixedReducedCosts))
      mip.fixedReducedCosts.assign(x.size(), 0.0);
    return;
  }
  // what is left of the solve's time; the run's own iteration limit ends it otherwise
  RunControl control;
  if (search.timeLimit > 0.0) {
    control.timeLimit = search.timeLimit - seconds(search.t0);
    if (control.timeLimit <= 0.0) return;
  }
  RunResult r;
  runIpopt(p, start, control, r);
  mip.fixedDualsDone = true;
  if (!r.haveSolution) {
    mip.fixedDualsError = ZS_ERR_NO_SOLUTION;
    return;
  }
  const auto n = x.size();
  const auto m = static_cast<std::size_t>(p.m());
  mip.fixedPrimal.assign(r.x.begin(), r.x.begin() + static_cast<std::ptrdiff_t>(n));
  mip.fixedDual.assign(static_cast<std::size_t>(model.store.numRows()), 0.0);
  mip.fixedReducedCosts.assign(n, 0.0);
  for (std::size_t i = 0; i < m && i < r.lambda.size(); ++i)
    if (const std::int32_t k = p.modelRow(static_cast<Index>(i)); k >= 0)
      mip.fixedDual[static_cast<std::size_t>(k)] = -p.sense() * r.lambda[i];
  // the integer columns are fixed here: their reduced costs come from the gradients
  if (!p.reducedCosts(r.x, mip.fixedDual, mip.fixedReducedCosts))
    for (std::size_t j = 0; j < n && j < r.zl.size(); ++j)
      mip.fixedReducedCosts[j] = p.sense() * (r.zl[j] - r.zu[j]);
}

// The search stopped at a limit rather than finishing.
bool limitsSpent(Bonmin::Bab& bb, const RunControl& control, double secs) {
  if (control.timeLimit > 0.0 && secs >= control.timeLimit) return true;
  const double limit =
      control.iterationLimit > 0.0 ? control.iterationLimit : kDefaultSearchIterations;
  return bb.iterationCount() >= limit;
}

double integrality(const std::vector<double>& x, const std::vector<char>& types) {
  double worst = 0.0;
  for (std::size_t j = 0; j < x.size() && j < types.size(); ++j)
    if (types[j] != 'C') worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
  return worst;
}

}  // namespace

std::int32_t solveNlp(Model& model, std::int32_t& status) {
  try {
    const std::int32_t runs = std::max(1, model.intParam(ZS_IPARAM_NLP_MAXLOCALSEARCH));
    return multistart(model, runs, false, status);
  } catch (const std::bad_alloc&) {
    return ZS_ERR_NO_MEMORY;
  } catch (...) {
    return ZS_ERR_SOLVER_FAILURE;
  }
}

std::int32_t solveGop(Model& model, std::int32_t& status) {
  try {
    if (model.store.content().discrete()) {
      const std::int32_t rc = solveMinlp(model, status);
      Solution& sol = solutionOf(model);
      sol.gop = GlobalResult{};
      sol.gop.solved = sol.mip.solved;
      sol.gop.status = sol.mip.status;
      sol.gop.objective = sol.mip.objective;
      sol.gop.bound = sol.mip.bound;
      sol.gop.runs = 1;
      sol.last = Solution::Last::Global;
      return rc;
    }
    const std::int32_t param = model.intParam(ZS_IPARAM_NLP_MAXLOCALSEARCH);
    const std::int32_t runs = param >= 2 ? param : 10;
    return multistart(model, runs, true, status);
  } catch (const std::bad_alloc&) {
    return ZS_ERR_NO_MEMORY;
  } catch (...) {
    return ZS_ERR_SOLVER_FAILURE;
  }
}

std::int32_t solveMinlp(Model& model, std::int32_t& status) {
  try {
    const ModelStore& s = model.store;
    NlpProblem p(model);
    if (const std::int32_t rc = p.build(true); rc != ZS_OK) return rc;
    for (std::size_t j = 0; j < s.mipStart.size() && j < p.start.size(); ++j)
      if (!std::isnan(s.mipStart[j])) p.start[j] = std::clamp(s.mipStart[j], p.xl[j], p.xu[j]);
    p.auxiliaryStart(p.start);
    if (p.n() == 0 || p.allFixed() || p.constantRowViolated()) {
      Solution& sol = solutionOf(model);
      sol.mip = IntegerResult{};
      sol.mip.solved = true;
      const bool feasible =
          !p.constantRowViolated() && p.feasible(p.start, feasibilityTolerance(model));
      sol.mip.status = feasible ? ZS_STATUS_OPTIMAL : ZS_STATUS_INFEASIBLE;
      sol.mip.hasSolution = feasible;
      sol.mip.primal = p.start;
      double obj = 0.0;
      computeSlacks(model, sol.mip.primal, sol.mip.slacks, obj);
      sol.mip.objective = obj;
      sol.mip.bound = obj;
      sol.last = Solution::Last::Integer;
      status = sol.mip.status;
      return ZS_OK;
    }
    const bool convex = quadraticConvex(model);
    RunControl control;
    control.timeLimit = firstLimit(
        {model.doubleParam(ZS_IPARAM_SOLVER_TIMLMT), model.doubleParam(ZS_IPARAM_MIP_TIMLIM)});

    std::lock_guard<std::mutex> lock(ipoptMutex());
    Bonmin::BonminSetup bonmin;
    bonmin.initializeOptionsAndJournalist();
    bonmin.journalist()->DeleteAllJournals();
    // Counts as the options file read: otherwise a bonmin.opt in the working folder would
    // change the search behind the caller's back.
    bonmin.readOptionsString("");
    if (model.hasLog()) {
      Ipopt::SmartPtr<Ipopt::Journal> j = makeShared<LogJournal>(model);
      j->SetAllPrintLevels(Ipopt::J_SUMMARY);
      bonmin.journalist()->AddJournal(j);
    }
    Ipopt::OptionsList& o = *bonmin.options();
    // B-BB solves every node's relaxation by the interior point: sound without convexity
    o.SetStringValue("bonmin.algorithm", "B-BB");
    o.SetStringValue("sb", "yes");
    o.SetIntegerValue("print_level", 0);
    o.SetIntegerValue("bonmin.bb_log_level", 0);
    o.SetIntegerValue("bonmin.nlp_log_level", 0);
    o.SetIntegerValue("bonmin.lp_log_level", 0);
    o.SetIntegerValue("bonmin.milp_log_level", 0);
    o.SetIntegerValue("bonmin.oa_log_level", 0);
    o.SetIntegerValue("bonmin.fp_log_level", 0);
    o.SetNumericValue("bonmin.integer_tolerance",
                      std::clamp(model.doubleParam(ZS_DPARAM_MIP_INTTOL), 1e-9, 0.5));
    o.SetNumericValue("bonmin.allowable_gap",
                      std::max(0.0, model.doubleParam(ZS_DPARAM_MIP_ABSOPTTOL)));
    o.SetNumericValue("bonmin.allowable_fraction_gap",
                      std::max(0.0, model.doubleParam(ZS_DPARAM_MIP_RELOPTTOL)));
    if (control.timeLimit > 0.0) o.SetNumericValue("bonmin.time_limit", control.timeLimit);
    // every relaxation ends within its own count, and the search within the model's limit
    // over all of them, or a default that ends a search which goes on for ever
    control.iterationLimit = iterationLimit(model);
    const double searchIterations =
        control.iterationLimit > 0.0 ? control.iterationLimit : kDefaultSearchIterations;
    o.SetIntegerValue("bonmin.iteration_limit", static_cast<Index>(searchIterations));
    o.SetIntegerValue("max_iter",
                      static_cast<Index>(std::min<double>(searchIterations, runIterations(p))));
    setCorrectionOptions(o);
    o.SetNumericValue("tol", model.doubleParam(ZS_DPARAM_NLP_OPTTOL));
    o.SetNumericValue("constr_viol_tol", model.doubleParam(ZS_DPARAM_NLP_FEASTOL));

    // a relaxation that fails drops its node instead of ending the search
    o.SetStringValue("bonmin.nlp_failure_behavior", "fathom");
    // a fixed seed: the same model takes the same search on every run
    o.SetIntegerValue("bonmin.random_generator_seed", 1);
    // The MIP-diving heuristics read an array they never fill, so their result (and the
    // search's step count) changed with what the memory held before.
    o.SetStringValue("bonmin.heuristic_dive_MIP_fractional", "no");
    o.SetStringValue("bonmin.heuristic_dive_MIP_vectorLength", "no");

    Bonmin::Bab bb;
    auto tminlp = makeShared<MinlpAdapter>(p, control, bb);
    bool failed = false;
    try {
      bonmin.initialize(Ipopt::GetRawPtr(tminlp));
      bb(bonmin);
    } catch (Bonmin::TNLPSolver::UnsolvedError* e) {
      // thrown by address: the object is ours to free
      std::unique_ptr<Bonmin::TNLPSolver::UnsolvedError> owned(e);
      failed = true;
    } catch (...) {
      failed = true;
    }
    if (failed && !tminlp->stopped()) return ZS_ERR_SOLVER_FAILURE;

    Solution& sol = solutionOf(model);
    IntegerResult& mip = sol.mip;
    mip = IntegerResult{};
    mip.solved = true;
    mip.branches = bb.numNodes();
    mip.lpIterations = bb.iterationCount();
    mip.seconds = seconds(control.t0);
    const bool stopped = tminlp->stopped();
    const double* best = bb.bestSolution();
    if (best != nullptr) {
      mip.primal.assign(best, best + p.modelColumns());
      double obj = 0.0;
      computeSlacks(model, mip.primal, mip.slacks, obj);
      mip.objective = obj;
      mip.hasSolution = true;
      mip.integralityInfeasibility = integrality(mip.primal, p.types);
      mip.rowInfeasibility = rowInfeasibility(model, mip.primal);
    }
    const bool timeUp = tminlp->timeUp() || limitsSpent(bb, control, mip.seconds);
    switch (bb.mipStatus()) {
      case Bonmin::Bab::FeasibleOptimal:
        mip.status = stopped || timeUp ? ZS_STATUS_FEASIBLE
                     : convex          ? ZS_STATUS_OPTIMAL
                                       : ZS_STATUS_LOCAL_OPTIMAL;
        break;
      case Bonmin::Bab::ProvenInfeasible:
        mip.status = stopped || timeUp ? ZS_STATUS_UNKNOWN
                     : convex          ? ZS_STATUS_INFEASIBLE
                                       : ZS_STATUS_LOCAL_INFEASIBLE;
        break;
      case Bonmin::Bab::Feasible:
        mip.status = ZS_STATUS_FEASIBLE;
        break;
      case Bonmin::Bab::UnboundedOrInfeasible:
        mip.status = ZS_STATUS_INFEASIBLE_OR_UNBOUNDED;
        break;
      default:
        mip.status = ZS_STATUS_UNKNOWN;
        break;
    }
    if (mip.hasSolution && mip.rowInfeasibility > feasibilityTolerance(model))
      mip.status = ZS_STATUS_UNKNOWN;
    // a bound is proven only for a convex model
    mip.bound = convex && !stopped ? p.sense() * bb.bestBound() : -p.sense() * ZS_INFINITE_VALUE;
    if (!std::isfinite(mip.bound)) mip.bound = -p.sense() * ZS_INFINITE_VALUE;
    sol.last = Solution::Last::Integer;
    sol.ranges = Ranges{};
    if (mip.hasSolution && !stopped) fixedDuals(model, mip.primal, control);

    Progress pr;
    pr.method = ZS_METHOD_NLP;
    pr.status = mip.status;
    pr.iterations = mip.lpIterations;
    pr.branches = mip.branches;
    pr.objective = mip.hasSolution ? mip.objective : ZS_INFINITE_VALUE;
    pr.bestObjective = pr.objective;
    pr.bound = mip.bound;
    pr.infeasibility = mip.rowInfeasibility;
    pr.seconds = mip.seconds;
    const bool stopAtEnd = !stopped && reportProgress(model, ZS_LOC_MIP, pr, mip.primal);
    status = mip.status;
    return stopped || stopAtEnd ? ZS_ERR_INTERRUPTED : ZS_OK;
  } catch (const std::bad_alloc&) {
    return ZS_ERR_NO_MEMORY;
  } catch (...) {
    return ZS_ERR_SOLVER_FAILURE;
  }
}

}  // namespace zumra
