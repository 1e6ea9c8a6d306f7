/*
 * Evaluates one operation code on a span of operand values and answers with a status beside the
 * number. The operand count is checked first, so the code for each operation can index its
 * operands freely. Operations of fixed arity are then offered to the elementary functions, and
 * what those do not know goes to a switch over the numeric kernels and last to the table of
 * distribution functions. The kernels take addresses and are given local copies, which leaves the
 * caller's operands unchanged. Nothing is kept here between calls, not even for random numbers,
 * which depend on their seed alone.
 */
#include "solverlib/src/row_functions.h"

#include <cmath>
#include <numbers>

#include "numerics/distributions.h"
#include "numerics/elementary_functions.h"
#include "numerics/language_arithmetic.h"
#include "numerics/inverse_and_rounding.h"
#include "solverlib/src/distribution_functions.h"
#include "solverlib/src/tape.h"

namespace zumra {

namespace {

// The status decides whether the value counts; the 0.0 beside Domain and Unknown is only a filler.
OpResult ok(double v) { return {OpStatus::Ok, v}; }
OpResult domain() { return {OpStatus::Domain, 0.0}; }
OpResult unknown() { return {OpStatus::Unknown, 0.0}; }

// @RAND: two congruential steps modulo 2^31 - 1 on the seed's fractional part.
double randgen(double seed) {
  // Sign and whole part are dropped, so the seeds 0.25, 1.25 and -1.25 all give the same number.
  double u = std::fabs(seed);
  u -= std::floor(u);
  auto s = static_cast<std::int64_t>(u * 2147483648.0);
  constexpr std::int64_t m = 2147483647;
  // Zero and m are both 0 modulo m and would stay 0 through every step, so they start from 1
  // instead. Seed 0 thus runs 1, 21309, 742938285 and returns about 0.34596.
  if (s < 1 || s == m) s = 1;
  // 64 bits are needed: the products reach about 7.5e13 before the remainder is taken.
  s = (21309 * s) % m;
  s = (34865 * s) % m;
  // Scales by 2^-31. As s lies between 1 and m - 1, the result is strictly between 0 and 1.
  return static_cast<double>(s) * 4.656612873077393e-10;
}

double phi(double z) {
  double p = 0.0;
  double w = 0.0;
  PNORMCDF(&z, &p, &w);
  return p;
}

// A kernel's penalty marks a value outside its domain.
OpResult penalised(double v, double floor) { return v < floor ? domain() : ok(v); }

// False for NaN as well, since both comparisons fail.
bool isProbability(double p) { return p >= 0.0 && p <= 1.0; }

}  // namespace

// MIN, MAX and MULTINV take any number of operands and have no case here; evalOp recognises them
// before it looks at the arity. A code that the distribution table does not know either gives -1.
int opArity(std::int32_t c) {
  switch (c) {
    case code::PI:
    case code::E:
    case code::TRUE_:
      return 0;
    case code::NOT:
    case code::PERCENT:
    case code::POSATE:
    case code::NEGATE:
    case code::ABS:
    case code::SQRT:
    case code::LOG10:
    case code::LN:
    case code::SIN:
    case code::COS:
    case code::TAN:
    case code::ATAN:
    case code::ASIN:
    case code::ACOS:
    case code::EXP:
    case code::PSN:
    case code::PSL:
    case code::LGM:
    case code::SIGN:
    case code::FLOOR:
    case code::RAND:
    case code::NORMSDENS:
    case code::SQR:
    case code::SINH:
    case code::COSH:
    case code::TANH:
    case code::ASINH:
    case code::ACOSH:
    case code::ATANH:
    case code::TRUNC:
    case code::NORMSINV:
    case code::INT:
    case code::EP_RADIANS:
    case code::EP_DEGREES:
    case code::EP_ERF:
      return 1;
    case code::PLUS:
    case code::MINUS:
    case code::MULTIPLY:
    case code::DIVIDE:
    case code::POWER:
    case code::EQUAL:
    case code::NOTEQUAL:
    case code::LTOREQ:
    case code::GTOREQ:
    case code::LTHAN:
    case code::GTHAN:
    case code::AND:
    case code::OR:
    case code::ATAN2:
    case code::MOD:
    case code::FPA:
    case code::FPL:
    case code::PEL:
    case code::PEB:
    case code::PPS:
    case code::PPL:
    case code::PTD:
    case code::PCX:
    case code::WRAP:
    case code::EXPOINV:
    case code::LOGB:
    case code::EP_ROUND:
    case code::EP_ROUNDUP:
    case code::EP_ROUNDDOWN:
    case code::EP_LMTD:
    case code::EP_RLMTD:
    case code::EP_SIGNPOWER:
      return 2;
    case code::IF:
    case code::PBN:
    case code::PFS:
    case code::PFD:
    case code::NORMINV:
    case code::UNIFINV:
    case code::EP_PBN:
      return 3;
    case code::PHG:
    case code::TRIAINV:
      return 4;
    default:
      break;
  }
  if (const DistributionOp* d = distributionOp(c)) return d->arguments;
  return -1;
}

OpResult evalOp(std::int32_t c, std::span<const double> a) {
  const auto arity = opArity(c);
  const bool variadic = c == code::MIN || c == code::MAX || c == code::MULTINV;
  // The conditional covers the whole test: a variadic code needs at least one operand, any other
  // exactly its arity. PLUS with three operands is therefore Unknown, not Domain.
  if (variadic ? a.empty() : arity < 0 || static_cast<std::size_t>(arity) != a.size())
    return unknown();
  // Arithmetic, roots and trigonometric codes have an arity above but no case in the switch below,
  // so this call is what answers them. Only NotElementary lets evaluation go on.
  if (double r = 0.0; !variadic) switch (elementary::value(c, a, r)) {
      case elementary::Result::Ok:
        return ok(r);
      case elementary::Result::Domain:
        return domain();
      case elementary::Result::NotElementary:
        break;
    }
  // The zeros merely stand in for operands the operation does not have. Third and fourth operands
  // are read straight from a, which the arity check allows.
  const double x = a.empty() ? 0.0 : a[0];
  const double y = a.size() > 1 ? a[1] : 0.0;
  switch (c) {
    case code::PI:
      return ok(std::numbers::pi);
    case code::E:
      return ok(std::numbers::e);
    case code::TRUE_:
      return ok(1.0);
    // Comparisons are exact, with no tolerance. With a NaN operand all of them give 0 except
    // NOTEQUAL, which gives 1.
    case code::EQUAL:
      return ok(x == y ? 1.0 : 0.0);
    case code::NOTEQUAL:
      return ok(x != y ? 1.0 : 0.0);
    case code::LTOREQ:
      return ok(x <= y ? 1.0 : 0.0);
    case code::GTOREQ:
      return ok(x >= y ? 1.0 : 0.0);
    case code::LTHAN:
      return ok(x < y ? 1.0 : 0.0);
    case code::GTHAN:
      return ok(x > y ? 1.0 : 0.0);
    // Any nonzero operand counts as true, and so does NaN, because NaN != 0.0 holds.
    case code::AND:
      return ok(x != 0.0 && y != 0.0 ? 1.0 : 0.0);
    case code::OR:
      return ok(x != 0.0 || y != 0.0 ? 1.0 : 0.0);
    case code::NOT:
      return ok(x == 0.0 ? 1.0 : 0.0);
    case code::PERCENT:
      return ok(x / 100.0);
    case code::POSATE:
      return ok(x);
    case code::FLOOR: {
      double v = x;
      double r = 0.0;
      std::int32_t w = 0;
      INTPARTF(&v, &r, &w);
      return ok(r);
    }
    case code::INT: {
      // Written as a negated "less than" so that NaN is refused too. The bound lies just inside
      // the range of a 32-bit integer.
      if (!(std::fabs(x) < 2147483640.0)) return domain();
      double v = x;
      return ok(INTF(&v));
    }
    case code::MOD: {
      if (std::fabs(y) < 1e-30) return domain();
      double v = x;
      double d = y;
      double r = 0.0;
      MODULOF(&v, &d, &r);
      return ok(r);
    }
    // Brings x into the range from 1 up to but not including 1 + y, so whole numbers cycle through
    // 1 to y. With y = 7, x = 8 gives 1; x = 0 gives fmod(-1, 7) + 1 = 0, which is below 1 and is
    // raised to 7.
    case code::WRAP: {
      if (!(y > 1e-30)) return domain();
      double r = std::fmod(x - 1.0, y) + 1.0;
      if (r < 1.0) r += y;
      return ok(r);
    }
    // x is the argument and y the base, so (8, 2) gives 3. Base 1 is refused because its
    // logarithm, the divisor, is 0.
    case code::LOGB:
      if (!(x > 0.0) || !(y > 0.0) || y == 1.0) return domain();
      return ok(std::log(x) / std::log(y));
    case code::EP_ROUND:
    case code::EP_ROUNDUP:
    case code::EP_ROUNDDOWN: {
      double v = x;
      double n = y;
      return ok(c == code::EP_ROUND     ? ROUNDF(&v, &n)
                : c == code::EP_ROUNDUP ? ROUNDUPF(&v, &n)
                                        : ROUNDDOWNF(&v, &n));
    }
    case code::EP_RADIANS:
      return ok(x * std::numbers::pi / 180.0);
    case code::EP_DEGREES:
      return ok(x * 180.0 / std::numbers::pi);
    case code::EP_ERF:
      return ok(CERF(x));
    case code::IF:
      // A NaN condition takes the first branch. Both branches arrive as values already computed.
      return ok(x != 0.0 || std::isnan(x) ? a[1] : a[2]);
    case code::FPA:
      if (x < 0.0 || y < 0.0) return domain();
      // The formula below would divide 0 by 0 here; its limit as the rate x goes to 0 is y. For x
      // = 0.1 and y = 2 the formula gives (1 - 1/1.21) / 0.1, about 1.7355.
      if (x == 0.0) return ok(y);
      return ok((1.0 - std::pow(1.0 + x, -y)) / x);
    case code::FPL:
      if (x < 0.0 || y < 0.0) return domain();
      return ok(std::pow(1.0 + x, -y));
    case code::PSN:
      return ok(phi(x));
    case code::PSL:
      // The expected excess of a standard normal variable over x: the density at x less x times
      // the upper tail. At x = 0 only the density remains, about 0.3989.
      return ok(0.3989422803 * std::exp(-x * x / 2.0) - x * (1.0 - phi(x)));
    case code::LGM: {
      double v = x;
      double r = 0.0;
      double err = 0.0;
      LGAMMA(&v, &r, &err);
      return err >= 1e-30 ? domain() : ok(r);
    }
    case code::PEL:
    case code::PEB: {
      double load = x;
      double servers = y;
      double r = 0.0;
      double w = 0.0;
      if (c == code::PEL)
        ERLLOSS(&load, &servers, &r, &w);
      else
        ERLBUSY(&load, &servers, &r, &w);
      // The floor just below zero lets a negative of rounding size pass as a value; anything lower
      // is taken as the kernel's penalty.
      return penalised(r, -1e-30);
    }
    case code::PPS:
    case code::PPL: {
      double lambda = x;
      double v = y;
      double f = 0.0;
      double w1 = 0.0;
      double w2 = 0.0;
      double loss = 0.0;
      double w3 = 0.0;
      // One call yields both the distribution function and the loss; the code picks which is
      // returned and tested for a penalty.
      POISCDF(&lambda, &v, &f, &w1, &w2, &loss, &w3);
      return penalised(c == code::PPS ? f : loss, -1e-30);
    }
    case code::PTD: {
      double nu = x;
      double v = y;
      double r = 0.0;
      double w = 0.0;
      // The operands come as degrees of freedom, then value, but this kernel wants the value
      // first. CHISQCDF below keeps the operand order.
      TDISTCDF(&v, &nu, &r, &w);
      return penalised(r, -1e-30);
    }
    case code::PCX: {
      double nu = x;
      double v = y;
      double r = 0.0;
      double w = 0.0;
      CHISQCDF(&nu, &v, &r, &w);
      return penalised(r, -1e-30);
    }
    case code::PBN: {  // binomial distribution function (N, P, X)
      if (!(x >= 0.0) || !isProbability(y)) return domain();
      double n = x;
      double p = y;
      double v = a[2];
      double r = 0.0;
      double w = 0.0;
      BINOCDF(&n, &p, &v, &r, &w);
      return penalised(r, 0.0);
    }
    // Same kernel as PBN, with the first two operands the other way round: probability, then
    // number of trials.
    case code::EP_PBN: {  // @PBN(p, n, x)
      double p = x;
      double n = y;
      double v = a[2];
      double r = 0.0;
      double w = 0.0;
      BINOCDF(&n, &p, &v, &r, &w);
      return penalised(r, 0.0);
    }
    case code::PFS: {  // @PFS(load, servers, sources)
      double load = x;
      double servers = y;
      double sources = a[2];
      double r = 0.0;
      double w = 0.0;
      // The kernel takes the load last, while it is the first operand.
      FINSOURCE(&servers, &sources, &load, &r, &w);
      return penalised(r, 0.0);
    }
    case code::PFD: {
      double nu1 = x;
      double nu2 = y;
      double v = a[2];
      double r = 0.0;
      double w = 0.0;
      FDISTCDF(&nu1, &nu2, &v, &r, &w);
      return penalised(r, 0.0);
    }
    case code::PHG: {
      double bigN = x;
      double k = y;
      double n = a[2];
      double v = a[3];
      double r = 0.0;
      double w = 0.0;
      HYPGCDF(&bigN, &k, &n, &v, &r, &w);
      return penalised(r, -1e-30);
    }
    case code::RAND:
      return ok(randgen(x));
    case code::MIN:
    case code::MAX: {
      double r = a[0];
      // fmax and fmin pass over NaN when the other side is a number, so MAX of NaN and 3 is 3; NaN
      // comes out only when all operands are NaN.
      for (double v : a) r = c == code::MAX ? std::fmax(r, v) : std::fmin(r, v);
      return ok(r);
    }
    case code::NORMSDENS: {
      double v = x;
      return ok(NORMSDENSF(&v));
    }
    case code::NORMSINV: {
      if (!isProbability(x)) return domain();
      double p = x;
      return ok(NORMSINVF(&p));
    }
    case code::NORMINV: {
      // A deviation of 0 passes this test, while a negative or NaN one does not. The kernel can
      // still refuse through err.
      if (!isProbability(x) || !(a[2] >= 0.0)) return domain();
      double p = x;
      double mean = y;
      double sd = a[2];
      std::int32_t err = 0;
      const double r = NORMINVF(&p, &mean, &sd, &err);
      return err != 0 ? domain() : ok(r);
    }
    case code::TRIAINV: {
      // Requires low <= mode <= high, with equal values allowed; a NaN among them fails the
      // comparisons.
      if (!isProbability(x) || !(y <= a[2]) || !(a[2] <= a[3])) return domain();
      double p = x;
      double low = y;
      double mode = a[2];
      double high = a[3];
      return ok(TRIANINVF(&p, &low, &mode, &high));
    }
    case code::EXPOINV: {
      if (!isProbability(x) || !(y >= 0.0)) return domain();
      double p = x;
      double mean = y;
      std::int32_t err = 0;
      const double r = EXPOINVF(&p, &mean, &err);
      return err != 0 ? domain() : ok(r);
    }
    case code::UNIFINV: {
      if (!isProbability(x) || !(y <= a[2])) return domain();
      double p = x;
      double lo = y;
      double hi = a[2];
      std::int32_t err = 0;
      const double r = UNIFINVF(&p, &lo, &hi, &err);
      return err != 0 ? domain() : ok(r);
    }
    case code::MULTINV: {
      // p, then m probabilities, then m outcomes
      if (a.size() < 3 || a.size() % 2 == 0) return domain();
      const std::size_t m = (a.size() - 1) / 2;
      const double p = a[0];
      if (!isProbability(p)) return domain();
      double sum = 0.0;
      std::size_t used = 0;
      // Adds probabilities until the sum reaches p, then takes the outcome at that position. For p
      // = 0.6, probabilities 0.5, 0.3, 0.2 and outcomes 10, 20, 30, the sum reaches 0.8 at the
      // second, used is 2 and a[5] = 20 is returned. If the sum stays below p, the last outcome is
      // taken. Probabilities after the stopping point are not looked at.
      while (used < m) {
        const double pi = a[1 + used];
        if (!isProbability(pi)) return domain();
        sum += pi;
        ++used;
        if (sum >= p) break;
      }
      return ok(a[1 + m + (used == 0 ? 0 : used - 1)]);
    }
    case code::EP_LMTD:
    case code::EP_RLMTD: {
      double l = x;
      double r = y;
      double v = 0.0;
      // Here r is the second operand and v receives the result; any nonzero return of the kernel
      // ends as Domain.
      const std::int32_t err = c == code::EP_LMTD ? LMTDF(&l, &r, &v) : RLMTDF(&l, &r, &v);
      return err % 2 == 1 ? domain() : err != 0 ? domain() : ok(v);
    }
    default:
      break;
  }
  // The last operand is the point or probability to evaluate at, and those before it are the
  // distribution's parameters.
  if (const DistributionOp* d = distributionOp(c)) {
    double r = 0.0;
    const auto params = a.first(a.size() - 1);
    if (!distributionValue(d->type, d->kind, params, a.back(), r)) return domain();
    return ok(r);
  }
  return unknown();
}

}  // namespace zumra
