/*
 * Computes the value, gradient and Hessian entries of one row from its tape. The constructor walks
 * the nodes once to find which depend on a column, which column pairs can have curvature, and
 * which columns can share a Hessian sweep. At a point, a forward pass evaluates the tape and
 * stores the local partials of the active nodes; a reverse pass turns these into adjoints, which
 * at the variable nodes are the gradient. A Hessian adds, per column group, a tangent pass and a
 * second reverse pass over the same stored data. Per-point state lives in the caller's workspace,
 * so forward must succeed before reverse runs.
 */
#include "solverlib/src/autodiff.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "solverlib/src/row_functions.h"

namespace zumra {

namespace {

// How an operation's value moves with its arguments.
enum class Local : std::uint8_t {
  Zero,     // piecewise constant: derivative 0 (one-sided at the jumps)
  Linear,   // piecewise linear: first partials only
  Smooth,   // first and second partials by formula
  Numeric,  // central differences
};

// The class decides a node's whole treatment: Zero nodes never become active and cut the chain,
// Linear nodes get no local Hessian, Smooth and Numeric ones do. An operation added to Linear or
// Smooth also needs a case in formulaPartials, whose default gives zero partials. An unlisted
// operation falls to Numeric and is probed through applyOp.
Local localKind(std::int32_t op) {
  switch (op) {
    case code::EQUAL:
    case code::NOTEQUAL:
    case code::LTOREQ:
    case code::GTOREQ:
    case code::LTHAN:
    case code::GTHAN:
    case code::AND:
    case code::OR:
    case code::NOT:
    case code::SIGN:
    case code::FLOOR:
    case code::INT:
    case code::TRUNC:
    case code::RAND:
    case code::EP_ROUND:
    case code::EP_ROUNDUP:
    case code::EP_ROUNDDOWN:
      return Local::Zero;
    case code::PLUS:
    case code::MINUS:
    case code::NEGATE:
    case code::POSATE:
    case code::PERCENT:
    case code::ABS:
    case code::MIN:
    case code::MAX:
    case code::IF:
    case code::MOD:
    case code::WRAP:
    case code::MULTINV:
    case code::EP_RADIANS:
    case code::EP_DEGREES:
      return Local::Linear;
    case code::MULTIPLY:
    case code::DIVIDE:
    case code::POWER:
    case code::EP_SIGNPOWER:
    case code::SQRT:
    case code::LN:
    case code::LOG10:
    case code::EXP:
    case code::SIN:
    case code::COS:
    case code::TAN:
    case code::ATAN:
    case code::ASIN:
    case code::ACOS:
    case code::ATAN2:
    case code::SINH:
    case code::COSH:
    case code::TANH:
    case code::ASINH:
    case code::ACOSH:
    case code::ATANH:
    case code::SQR:
    case code::LOGB:
    case code::PSN:
    case code::PSL:
    case code::NORMSDENS:
    case code::NORMSINV:
    case code::NORMINV:
    case code::EXPOINV:
    case code::UNIFINV:
    case code::EP_ERF:
      return Local::Smooth;
    default:
      return Local::Numeric;
  }
}

// Which pairs of arguments have a second partial that may be nonzero.
bool secondPairPossible(std::int32_t op, std::int32_t k, std::int32_t l) {
  // A false answer removes the pair from the pattern for good, so it must hold at every point.
  // Answering true for a pair that is really zero only costs a larger pattern.
  switch (op) {
    case code::MULTIPLY:
      return k != l;
    case code::DIVIDE:
      return k != 0 || l != 0;
    case code::UNIFINV:
      // The value is linear in p and in each bound separately, so only p paired with a bound has
      // curvature: (1,0) and (2,0) pass, (0,0) and (2,1) do not.
      return (k == 0) != (l == 0);
    default:
      return true;
  }
}

constexpr double kInvSqrt2Pi = 0.3989422804014327;
// Stands for a partial that does not exist at the point; the finiteness test in forward turns it
// into NumericError.
constexpr double kInf = std::numeric_limits<double>::infinity();

double normalDensity(double z) { return kInvSqrt2Pi * std::exp(-0.5 * z * z); }

// First partials g (and second h, n x n row-major, when given) of a smooth or linear
// operation at arguments a with value v.
void formulaPartials(std::int32_t op, std::span<const double> a, double v, std::span<double> g,
                     double* h) {
  const std::size_t n = a.size();
  // Writes both mirrored entries, so each pair is given once. Entries left unmentioned, such as
  // (0,0) of a product, rely on forward having zeroed the block beforehand. In a gradient call h
  // is null and this does nothing.
  auto H = [&](std::size_t k, std::size_t l, double val) {
    if (h != nullptr) {
      h[k * n + l] = val;
      h[l * n + k] = val;
    }
  };
  const double x = n > 0 ? a[0] : 0.0;
  const double y = n > 1 ? a[1] : 0.0;
  switch (op) {
    case code::PLUS:
      g[0] = 1.0;
      g[1] = 1.0;
      return;
    case code::MINUS:
      g[0] = 1.0;
      g[1] = -1.0;
      return;
    case code::NEGATE:
      g[0] = -1.0;
      return;
    case code::POSATE:
      g[0] = 1.0;
      return;
    case code::PERCENT:
      g[0] = 0.01;
      return;
    case code::EP_RADIANS:
      g[0] = std::numbers::pi / 180.0;
      return;
    case code::EP_DEGREES:
      g[0] = 180.0 / std::numbers::pi;
      return;
    case code::ABS:
      g[0] = x < 0.0 ? -1.0 : 1.0;  // the right-hand derivative at 0
      return;
    case code::MIN:
    case code::MAX: {
      // With ties the first argument equal to v takes the whole derivative, so the partials still
      // sum to 1. For the minimum of (3, 1, 1), v is 1 and pick moves to index 1, then stays there
      // because a[pick] already equals v.
      std::size_t pick = 0;
      for (std::size_t k = 0; k < n; ++k) {
        g[k] = 0.0;
        if (a[k] == v && a[pick] != v) pick = k;
      }
      g[pick] = 1.0;
      return;
    }
    case code::IF: {
      const bool first = x != 0.0 || std::isnan(x);
      g[0] = 0.0;
      g[1] = first ? 1.0 : 0.0;
      g[2] = first ? 0.0 : 1.0;
      return;
    }
    case code::MOD:
    case code::WRAP:
      // v = x - k y with k whole on each piece
      g[0] = 1.0;
      // The whole multiple is recovered from the result instead of being computed again, and round
      // removes the division's rounding error. For x = 7, y = 3, v = 1 this is -round(6 / 3) = -2.
      // A zero y gives 0 instead of a division by zero.
      g[1] = y != 0.0 ? -std::round((x - v) / y) : 0.0;
      return;
    case code::MULTINV: {
      // the outcome picked moves the value; the probabilities only jump it
      const std::size_t m = (n - 1) / 2;
      // The outcomes sit in the last m slots: with n = 7, m is 3 and they are a[4] to a[6]. When
      // several equal v, the first one alone takes the derivative, and the break keeps the
      // partials from summing to more than 1.
      for (std::size_t k = 0; k < n; ++k) g[k] = 0.0;
      for (std::size_t k = 0; k < m; ++k)
        if (a[1 + m + k] == v) {
          g[1 + m + k] = 1.0;
          break;
        }
      return;
    }
    case code::MULTIPLY:
      g[0] = y;
      g[1] = x;
      H(0, 1, 1.0);
      return;
    case code::DIVIDE:
      g[0] = 1.0 / y;
      g[1] = -x / (y * y);
      H(0, 1, -1.0 / (y * y));
      H(1, 1, 2.0 * x / (y * y * y));
      return;
    case code::POWER:
    case code::EP_SIGNPOWER: {
      // value s*|x|^y with s the sign for SIGNPOWER, the power's own rule otherwise
      const double ax = op == code::EP_SIGNPOWER ? std::fabs(x) : x;
      const double s = op == code::EP_SIGNPOWER && x < 0.0 ? -1.0 : 1.0;
      // Handled apart because the logarithm and the division by ax below break down at a zero
      // base. The cases follow the exponent: y = 1 gives slope 1, y = 2 gives slope 0 and
      // curvature 2s. For y = 1.5 the slope is 0 but the curvature infinite, so a gradient of x
      // succeeds there while a Hessian ends in NumericError.
      if (ax == 0.0) {
        const double d1 = y == 1.0 ? 1.0 : (y > 1.0 ? 0.0 : kInf);
        g[0] = d1;
        g[1] = 0.0;
        H(0, 0, y == 2.0 ? 2.0 * s : (y > 2.0 || y == 1.0 ? 0.0 : kInf));
        H(0, 1, 0.0);
        H(1, 1, 0.0);
        return;
      }
      const double p1 = std::pow(ax, y - 1.0);  // |x|^(y-1) (for POWER x may be negative)
      // A negative base has no real logarithm, so 0 takes its place and the partial in the
      // exponent becomes 0 instead of NaN.
      const double lnx = ax > 0.0 ? std::log(ax) : 0.0;
      // d/dx of x^y is y x^(y-1) also for a negative base and whole y; for SIGNPOWER
      // d/dx of s|x|^y is y|x|^(y-1).
      g[0] = y * p1;
      g[1] = v * lnx;
      // Dividing p1 by ax gives the power y - 2 without a second pow. For POWER with x = -2 and y
      // = 3, p1 = 4 and p2 = -2, so the slope is 12 and the curvature 3 * 2 * -2 = -12, which is
      // 6x.
      const double p2 = ax != 0.0 ? p1 / ax : 0.0;
      H(0, 0, (op == code::EP_SIGNPOWER ? s : 1.0) * y * (y - 1.0) * p2);
      // The sign plays no part here: the slope y|x|^(y-1) of a signed power is the same for both
      // signs of x, and so is its derivative in y.
      H(0, 1, (op == code::EP_SIGNPOWER ? 1.0 : 1.0) * p1 * (1.0 + y * lnx));
      H(1, 1, v * lnx * lnx);
      return;
    }
    case code::SQRT:
      // Reuses v as the root. At x = 0 the division gives infinity, which forward reports as
      // NumericError.
      g[0] = 0.5 / v;
      H(0, 0, -0.25 / (v * x));
      return;
    case code::LN:
      g[0] = 1.0 / x;
      H(0, 0, -1.0 / (x * x));
      return;
    case code::LOG10:
      g[0] = 1.0 / (x * std::numbers::ln10);
      H(0, 0, -1.0 / (x * x * std::numbers::ln10));
      return;
    case code::EXP:
      g[0] = v;
      H(0, 0, v);
      return;
    case code::SIN:
      g[0] = std::cos(x);
      H(0, 0, -v);
      return;
    case code::COS:
      g[0] = -std::sin(x);
      H(0, 0, -v);
      return;
    case code::TAN:
      // Written in v, since 1 + tan^2 equals 1 / cos^2; this saves a second trigonometric call.
      // TANH below uses its value the same way.
      g[0] = 1.0 + v * v;
      H(0, 0, 2.0 * v * (1.0 + v * v));
      return;
    case code::ATAN:
      g[0] = 1.0 / (1.0 + x * x);
      H(0, 0, -2.0 * x / ((1.0 + x * x) * (1.0 + x * x)));
      return;
    case code::ASIN:
    case code::ACOS: {
      const double sgn = op == code::ASIN ? 1.0 : -1.0;
      const double q = 1.0 - x * x;
      g[0] = sgn / std::sqrt(q);
      H(0, 0, sgn * x / (q * std::sqrt(q)));
      return;
    }
    case code::ATAN2: {
      // v = atan2(y, x)
      const double r2 = x * x + y * y;
      g[0] = -y / r2;
      g[1] = x / r2;
      H(0, 0, 2.0 * x * y / (r2 * r2));
      H(1, 1, -2.0 * x * y / (r2 * r2));
      H(0, 1, (y * y - x * x) / (r2 * r2));
      return;
    }
    case code::SINH:
      g[0] = std::cosh(x);
      H(0, 0, v);
      return;
    case code::COSH:
      g[0] = std::sinh(x);
      H(0, 0, v);
      return;
    case code::TANH:
      g[0] = 1.0 - v * v;
      H(0, 0, -2.0 * v * (1.0 - v * v));
      return;
    case code::ASINH: {
      const double q = x * x + 1.0;
      g[0] = 1.0 / std::sqrt(q);
      H(0, 0, -x / (q * std::sqrt(q)));
      return;
    }
    case code::ACOSH: {
      const double q = x * x - 1.0;
      g[0] = 1.0 / std::sqrt(q);
      H(0, 0, -x / (q * std::sqrt(q)));
      return;
    }
    case code::ATANH: {
      const double q = 1.0 - x * x;
      g[0] = 1.0 / q;
      H(0, 0, 2.0 * x / (q * q));
      return;
    }
    case code::SQR:
      g[0] = 2.0 * x;
      H(0, 0, 2.0);
      return;
    case code::LOGB: {
      const double lx = std::log(x);
      const double lb = std::log(y);
      g[0] = 1.0 / (x * lb);
      g[1] = -lx / (y * lb * lb);
      H(0, 0, -1.0 / (x * x * lb));
      H(0, 1, -1.0 / (x * y * lb * lb));
      H(1, 1, lx * (lb + 2.0) / (y * y * lb * lb * lb));
      return;
    }
    case code::EP_ERF: {  // erf
      const double d = 2.0 / std::sqrt(std::numbers::pi) * std::exp(-x * x);
      g[0] = d;
      H(0, 0, -2.0 * x * d);
      return;
    }
    case code::PSN:
      g[0] = normalDensity(x);
      H(0, 0, -x * normalDensity(x));
      return;
    case code::PSL:
      // d/dx [phi - x (1 - Phi)] = Phi - 1
      g[0] = 0.5 * std::erfc(-x / std::numbers::sqrt2) - 1.0;
      H(0, 0, normalDensity(x));
      return;
    case code::NORMSDENS:
      g[0] = -x * normalDensity(x);
      H(0, 0, (x * x - 1.0) * normalDensity(x));
      return;
    case code::NORMSINV: {
      const double d = normalDensity(v);
      // Rule for an inverse function: the slope of the quantile is one over the density at the
      // quantile. Differentiating again gives v / d^2, because the density's own slope is -v d.
      g[0] = 1.0 / d;
      H(0, 0, v / (d * d));
      return;
    }
    case code::NORMINV: {
      // v = mean + sd z(p)
      const double sd = a[2];
      // Gets z back from the result, which avoids evaluating the inverse normal again; y is the
      // mean.
      const double z = sd != 0.0 ? (v - y) / sd : 0.0;
      const double d = normalDensity(z);
      g[0] = sd / d;
      g[1] = 1.0;
      g[2] = z;
      H(0, 0, sd * z / (d * d));
      H(0, 1, 0.0);
      H(0, 2, 1.0 / d);
      H(1, 1, 0.0);
      H(1, 2, 0.0);
      H(2, 2, 0.0);
      return;
    }
    case code::EXPOINV: {
      // v = -mean ln(1 - p)
      const double q = std::max(1.0 - x, 1e-11);
      g[0] = y / q;
      g[1] = -std::log(q);
      H(0, 0, y / (q * q));
      H(0, 1, 1.0 / q);
      H(1, 1, 0.0);
      return;
    }
    case code::UNIFINV: {
      // v = a + (b - a) p
      g[0] = a[2] - y;
      g[1] = 1.0 - x;
      g[2] = x;
      H(0, 0, 0.0);
      H(0, 1, -1.0);
      H(0, 2, 1.0);
      H(1, 1, 0.0);
      H(1, 2, 0.0);
      H(2, 2, 0.0);
      return;
    }
    default:
      for (auto& e : g) e = 0.0;
      return;
  }
}

// Central differences of an operation with no formula, in its active arguments.
void numericPartials(std::int32_t op, std::span<const double> a0, double v,
                     std::span<const std::uint8_t> act, std::span<double> g, double* h,
                     const EvalHooks* hooks, std::vector<double>& a) {
  const std::size_t n = a0.size();
  // The probes change a, never a0, so the two must be separate buffers; forward passes ws.args for
  // one and ws.argValues for the other. Each probe must put a back, because f reads the whole
  // vector.
  a.assign(a0.begin(), a0.end());
  auto f = [&](double& out) { return applyOp(op, a, out, hooks) == TapeStatus::Ok; };
  for (std::size_t k = 0; k < n; ++k) {
    g[k] = 0.0;
    if (!act[k]) continue;
    // Second differences divide rounding error by step squared, so they need a wider step than
    // first differences. The step grows with the argument: at 500 it is 0.05 with a Hessian and
    // 0.0005 without.
    const double step = (h != nullptr ? 1e-4 : 1e-6) * std::max(1.0, std::fabs(a0[k]));
    double fp = 0.0;
    double fm = 0.0;
    a[k] = a0[k] + step;
    const bool okp = f(fp);
    a[k] = a0[k] - step;
    const bool okm = f(fm);
    a[k] = a0[k];
    // If one probe leaves the operation's domain, a one-sided difference against v is used and the
    // curvature is set to 0. If both fail, slope and curvature are 0.
    if (okp && okm) {
      g[k] = (fp - fm) / (2.0 * step);
      if (h != nullptr) h[k * n + k] = (fp - 2.0 * v + fm) / (step * step);
    } else if (okp) {
      g[k] = (fp - v) / step;
      if (h != nullptr) h[k * n + k] = 0.0;
    } else if (okm) {
      g[k] = (v - fm) / step;
      if (h != nullptr) h[k * n + k] = 0.0;
    } else if (h != nullptr) {
      h[k * n + k] = 0.0;
    }
  }
  if (h == nullptr) return;
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t l = k + 1; l < n; ++l) {
      double val = 0.0;
      if (act[k] && act[l]) {
        const double sk = 1e-4 * std::max(1.0, std::fabs(a0[k]));
        const double sl = 1e-4 * std::max(1.0, std::fabs(a0[l]));
        double f4[4] = {0.0, 0.0, 0.0, 0.0};
        bool allOk = true;
        const double dk[4] = {sk, sk, -sk, -sk};
        const double dl[4] = {sl, -sl, sl, -sl};
        // The four corners (+,+), (+,-), (-,+), (-,-) combine so that constant, linear and pure
        // square terms cancel, leaving the mixed one. For f = x*y the sum is 4 sk sl, so val is 1.
        // One failed corner leaves val at 0.
        for (int q = 0; q < 4 && allOk; ++q) {
          a[k] = a0[k] + dk[q];
          a[l] = a0[l] + dl[q];
          allOk = f(f4[q]);
        }
        a[k] = a0[k];
        a[l] = a0[l];
        if (allOk) val = (f4[0] - f4[1] - f4[2] + f4[3]) / (4.0 * sk * sl);
      }
      h[k * n + l] = val;
      h[l * n + k] = val;
    }
}

}  // namespace

RowDerivatives::RowDerivatives(const Tape& tape) : tape_(&tape) {
  const auto& nodes = tape.nodes();
  const auto& cols = tape.columns();
  active_.assign(nodes.size(), 0);
  colPos_.assign(nodes.size(), -1);
  secondStart_.assign(nodes.size(), -1);

  // Columns each node's value moves with (as positions in cols).
  std::vector<std::vector<std::int32_t>> dep(nodes.size());
  std::vector<HessianEntry> pairs;
  std::size_t compactAt = 4096;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const TapeNode& n = nodes[i];
    if (n.op == code::PUSHVAR) {
      // The search gives a true position only because cols is sorted and holds the operand of each
      // PUSHVAR node.
      const auto it = std::lower_bound(cols.begin(), cols.end(), n.operand);
      colPos_[i] = static_cast<std::int32_t>(it - cols.begin());
      active_[i] = 1;
      dep[i] = {colPos_[i]};
      continue;
    }
    if (n.argCount == 0) continue;
    const auto args = tape.argsOf(n);
    const Local kind = localKind(n.op);
    bool any = false;
    for (std::int32_t a : args) any = any || active_[static_cast<std::size_t>(a)];
    // Nothing can flow through such a node, so it stays inactive and later passes skip it. Its
    // arguments' lists are dropped to free memory.
    if (!any || kind == Local::Zero) {
      for (std::int32_t a : args)
        if (nodes[static_cast<std::size_t>(a)].op != code::PUSHVAR)
          dep[static_cast<std::size_t>(a)].clear();
      continue;
    }
    active_[i] = 1;
    if (kind == Local::Smooth || kind == Local::Numeric) {
      // Reserves an n by n block in the shared array ws.second. Only nodes with curvature of their
      // own get one.
      secondStart_[i] = static_cast<std::int32_t>(secondSize_);
      secondSize_ += static_cast<std::size_t>(n.argCount) * static_cast<std::size_t>(n.argCount);
      for (std::int32_t k = 0; k < n.argCount; ++k)
        for (std::int32_t l = 0; l <= k; ++l) {
          const auto ak = static_cast<std::size_t>(args[static_cast<std::size_t>(k)]);
          const auto al = static_cast<std::size_t>(args[static_cast<std::size_t>(l)]);
          // Curvature at a node couples each column below argument k with each below l. Linear
          // nodes add no pairs, since those of their arguments were recorded when the arguments
          // were visited.
          if (!active_[ak] || !active_[al] || !secondPairPossible(n.op, k, l)) continue;
          for (std::int32_t p : dep[ak])
            for (std::int32_t q : dep[al]) pairs.emplace_back(std::max(p, q), std::min(p, q));
        }
      // the same pairs come again and again in long products; keep the list short
      if (pairs.size() > compactAt) {
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        // Waiting until the list doubles keeps the sorting cost in proportion to the pairs added.
        // If 5000 pairs shrink to 3000, the next pass comes after 6000.
        compactAt = std::max<std::size_t>(4096, 2 * pairs.size());
      }
    }
    std::vector<std::int32_t> mine;
    for (std::size_t k = 0; k < args.size(); ++k) {
      const auto a = static_cast<std::size_t>(args[k]);
      if (n.op == code::IF && k == 0) continue;  // the condition only selects
      if (!active_[a]) continue;
      // A variable's list is copied, since other nodes may read the same variable. Other lists are
      // moved or cleared after use, which requires that no later node takes the same argument.
      if (nodes[a].op == code::PUSHVAR) {
        mergeColumns(mine, dep[a]);
      } else if (mine.empty()) {
        mine = std::move(dep[a]);
      } else {
        mergeColumns(mine, dep[a]);
        dep[a].clear();
      }
    }
    for (std::int32_t a : args)
      if (nodes[static_cast<std::size_t>(a)].op != code::PUSHVAR)
        dep[static_cast<std::size_t>(a)].clear();
    dep[i] = std::move(mine);
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  // Group columns so that no two in a group share a row of the pattern: one sweep then
  // recovers every entry of the group's columns.
  const std::size_t nc = cols.size();
  // Mirrors the lower triangle, so nbr[j] holds all pattern rows of column j, the diagonal
  // included.
  std::vector<std::vector<std::int32_t>> nbr(nc);
  for (const auto& [i, j] : pairs) {
    nbr[static_cast<std::size_t>(i)].push_back(j);
    if (i != j) nbr[static_cast<std::size_t>(j)].push_back(i);
  }
  std::vector<std::int32_t> color(nc, -1);
  // A dense pattern gains nothing from grouping: one sweep per column.
  const bool dense = pairs.size() * 4 > nc * nc;
  for (std::size_t j = 0; j < nc; ++j) {
    // Such a column appears in no pattern entry, so its color stays -1 and is never looked up.
    if (nbr[j].empty()) continue;
    if (dense) {
      color[j] = static_cast<std::int32_t>(groups_.size());
      groups_.push_back({static_cast<std::int32_t>(j)});
      continue;
    }
    // colors taken by columns that share a pattern row with j
    std::vector<std::int32_t> taken;
    for (std::int32_t r : nbr[j])
      for (std::int32_t k : nbr[static_cast<std::size_t>(r)])
        if (k != static_cast<std::int32_t>(j) && color[static_cast<std::size_t>(k)] >= 0)
          taken.push_back(color[static_cast<std::size_t>(k)]);
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    // Finds the smallest free color in the sorted list: taken colors 0, 1, 3 stop the loop at c =
    // 2. A purely diagonal pattern over 5 columns has no conflicts and ends up as a single group.
    std::int32_t c = 0;
    for (std::int32_t t : taken) {
      if (t != c) break;
      ++c;
    }
    color[j] = c;
    if (static_cast<std::size_t>(c) >= groups_.size())
      groups_.resize(static_cast<std::size_t>(c) + 1);
    groups_[static_cast<std::size_t>(c)].push_back(static_cast<std::int32_t>(j));
  }

  pattern_.reserve(pairs.size());
  // Entry (i, j) is read from the sweep of column j's group at component i. No other column of
  // that group touches row i, so the value there belongs to j alone. Positions become column
  // numbers in the pattern, and sorted cols keep the order.
  for (const auto& [i, j] : pairs) {
    pattern_.emplace_back(cols[static_cast<std::size_t>(i)], cols[static_cast<std::size_t>(j)]);
    entryGroup_.push_back(color[static_cast<std::size_t>(j)]);
    entryComponent_.push_back(i);
  }
}

std::span<const std::int32_t> RowDerivatives::columns() const {
  if (tape_ == nullptr) return {};
  return tape_->columns();
}

TapeStatus RowDerivatives::value(std::span<const double> x, double& v, const EvalHooks* hooks,
                                 AdWorkspace& ws) const {
  // A default-constructed object has no tape.
  if (tape_ == nullptr) return TapeStatus::Malformed;
  return tape_->evaluate(x, v, hooks, &ws.values);
}

TapeStatus RowDerivatives::forward(std::span<const double> x, const EvalHooks* hooks,
                                   AdWorkspace& ws, bool second) const {
  double v = 0.0;
  const TapeStatus s = tape_->evaluate(x, v, hooks, &ws.values);
  if (s != TapeStatus::Ok) return s;
  const auto& nodes = tape_->nodes();
  const auto& argIdx = tape_->args();
  // Slots of inactive nodes keep this 0.
  ws.partials.assign(argIdx.size(), 0.0);
  if (second) ws.second.assign(secondSize_, 0.0);
  std::vector<std::uint8_t>& act = ws.argActive;
  std::vector<double>& argv = ws.argValues;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const TapeNode& n = nodes[i];
    if (!active_[i] || n.argCount == 0) continue;
    const auto args = tape_->argsOf(n);
    const std::size_t na = args.size();
    argv.resize(na);
    act.resize(na);
    for (std::size_t k = 0; k < na; ++k) {
      argv[k] = ws.values[static_cast<std::size_t>(args[k])];
      act[k] = active_[static_cast<std::size_t>(args[k])];
    }
    std::span<double> g(ws.partials.data() + n.firstArg, na);
    // A null h tells the partial routines to skip curvature, and numericPartials to use its finer
    // step.
    double* h = second && secondStart_[i] >= 0 ? ws.second.data() + secondStart_[i] : nullptr;
    const Local kind = localKind(n.op);
    if (kind == Local::Numeric)
      numericPartials(n.op, argv, ws.values[i], act, g, h, hooks, ws.args);
    else
      formulaPartials(n.op, argv, ws.values[i], g, h);
    for (std::size_t k = 0; k < na; ++k) {
      // Must come before the finiteness test: an infinite partial for a constant argument has no
      // effect on the gradient and should not fail the point.
      if (!act[k]) g[k] = 0.0;
      if (!std::isfinite(g[k])) return TapeStatus::NumericError;
    }
    if (h != nullptr)
      for (std::size_t k = 0; k < na * na; ++k)
        if (!std::isfinite(h[k])) return TapeStatus::NumericError;
  }
  return TapeStatus::Ok;
}

void RowDerivatives::reverse(AdWorkspace& ws) const {
  const auto& nodes = tape_->nodes();
  const auto& argIdx = tape_->args();
  ws.adjoint.assign(nodes.size(), 0.0);
  // The last node holds the row's value, so the tape must not be empty.
  ws.adjoint.back() = 1.0;
  // Arguments come before the nodes that use them, so going backwards a node's adjoint is complete
  // before it is passed on.
  for (std::size_t i = nodes.size(); i-- > 0;) {
    const TapeNode& n = nodes[i];
    const double w = ws.adjoint[i];
    if (w == 0.0 || !active_[i]) continue;
    for (std::int32_t k = 0; k < n.argCount; ++k) {
      const auto slot = static_cast<std::size_t>(n.firstArg + k);
      ws.adjoint[static_cast<std::size_t>(argIdx[slot])] += w * ws.partials[slot];
    }
  }
}

TapeStatus RowDerivatives::gradient(std::span<const double> x, double& v, std::span<double> grad,
                                    const EvalHooks* hooks, AdWorkspace& ws) const {
  if (tape_ == nullptr) return TapeStatus::Malformed;
  const TapeStatus s = forward(x, hooks, ws, false);
  if (s != TapeStatus::Ok) return s;
  // v and grad are written only after forward succeeds, so a failed call leaves both as they were.
  v = ws.values.back();
  reverse(ws);
  std::fill(grad.begin(), grad.end(), 0.0);
  // Assigns rather than adds, which relies on one PUSHVAR node per column.
  for (std::size_t i = 0; i < colPos_.size(); ++i)
    if (colPos_[i] >= 0) grad[static_cast<std::size_t>(colPos_[i])] = ws.adjoint[i];
  return TapeStatus::Ok;
}

TapeStatus RowDerivatives::addHessian(std::span<const double> x, double weight,
                                      std::span<double> out, const EvalHooks* hooks,
                                      AdWorkspace& ws) const {
  if (tape_ == nullptr) return TapeStatus::Malformed;
  // Returns before evaluating anything, so a point where the row cannot be evaluated still gives
  // Ok here.
  if (pattern_.empty() || weight == 0.0) return TapeStatus::Ok;
  const TapeStatus s = forward(x, hooks, ws, true);
  if (s != TapeStatus::Ok) return s;
  reverse(ws);
  const auto& nodes = tape_->nodes();
  const auto& argIdx = tape_->args();
  const std::size_t nc = tape_->columns().size();
  // One row of nc components per group.
  ws.compressed.assign(groups_.size() * nc, 0.0);
  std::vector<std::uint8_t>& inGroup = ws.inGroup;
  inGroup.assign(nc, 0);
  for (std::size_t gi = 0; gi < groups_.size(); ++gi) {
    for (std::int32_t c : groups_[gi]) inGroup[static_cast<std::size_t>(c)] = 1;
    // forward tangents along the sum of the group's unit directions
    ws.tangent.assign(nodes.size(), 0.0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (!active_[i]) continue;
      if (colPos_[i] >= 0) {
        ws.tangent[i] = inGroup[static_cast<std::size_t>(colPos_[i])] ? 1.0 : 0.0;
        continue;
      }
      const TapeNode& n = nodes[i];
      // Chain rule: a node's tangent is the sum of its partials times its arguments' tangents,
      // already known because arguments come first.
      double t = 0.0;
      for (std::int32_t k = 0; k < n.argCount; ++k) {
        const auto slot = static_cast<std::size_t>(n.firstArg + k);
        t += ws.partials[slot] * ws.tangent[static_cast<std::size_t>(argIdx[slot])];
      }
      ws.tangent[i] = t;
    }
    // reverse sweep of the tangent's adjoints
    ws.tangentAdjoint.assign(nodes.size(), 0.0);
    for (std::size_t i = nodes.size(); i-- > 0;) {
      if (!active_[i]) continue;
      const TapeNode& n = nodes[i];
      if (n.argCount == 0) continue;
      const double ta = ws.tangentAdjoint[i];
      const double adj = ws.adjoint[i];
      const double* h = secondStart_[i] >= 0 ? ws.second.data() + secondStart_[i] : nullptr;
      const auto na = static_cast<std::size_t>(n.argCount);
      for (std::size_t k = 0; k < na; ++k) {
        const auto slot = static_cast<std::size_t>(n.firstArg) + k;
        const auto ak = static_cast<std::size_t>(argIdx[slot]);
        if (!active_[ak]) continue;
        // Differentiating the reverse step along the direction gives two terms: the tangent
        // adjoint through the first partials, and the plain adjoint times the local Hessian
        // applied to the arguments' tangents. No seed is needed at the last node, since its
        // adjoint is the constant 1.
        double add = ta * ws.partials[slot];
        if (h != nullptr && adj != 0.0) {
          double hv = 0.0;
          for (std::size_t l = 0; l < na; ++l)
            hv += h[k * na + l] * ws.tangent[static_cast<std::size_t>(
                                      argIdx[static_cast<std::size_t>(n.firstArg) + l])];
          add += adj * hv;
        }
        ws.tangentAdjoint[ak] += add;
      }
    }
    for (std::size_t i = 0; i < colPos_.size(); ++i)
      if (colPos_[i] >= 0)
        ws.compressed[gi * nc + static_cast<std::size_t>(colPos_[i])] = ws.tangentAdjoint[i];
    // Clears only the flags set for this group, ready for the next.
    for (std::int32_t c : groups_[gi]) inGroup[static_cast<std::size_t>(c)] = 0;
  }
  // Entries are added to out only here, so a failure in forward leaves it untouched. For x*y both
  // columns share one sweep with tangents (1, 1), compressed becomes (1, 1), and entry (1, 0)
  // reads component 1, giving weight * 1.
  for (std::size_t e = 0; e < pattern_.size(); ++e)
    out[e] += weight * ws.compressed[static_cast<std::size_t>(entryGroup_[e]) * nc +
                                     static_cast<std::size_t>(entryComponent_[e])];
  return TapeStatus::Ok;
}

}  // namespace zumra
