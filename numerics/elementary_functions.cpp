/*
 * Evaluates one scalar operation, selected first by the number of operands and then by its code.
 * Domain reports operands without an acceptable result, NotElementary a code not handled for that
 * operand count. In both cases r keeps its old value, so callers must check the result before
 * reading it.
 */
#include "numerics/elementary_functions.h"

#include <cmath>

#include "numerics/scalar_codes.h"

namespace elementary {

namespace {

bool isWhole(double y) { return std::isfinite(y) && y == std::trunc(y); }

// 0^y only for y > 0, a negative base only to a whole power, nothing beyond kInfinity.
Result power(double x, double y, double& r) {
    if (x == 0.0) {
        if (!(y > 0.0)) return Result::Domain;
        r = 0.0;
        return Result::Ok;
    }
    if (x < 0.0) {
        if (!isWhole(y)) return Result::Domain;
        const double p = std::pow(-x, y);
        // The negated comparison also rejects NaN, which p > kInfinity would let through.
        if (!(std::fabs(p) <= kInfinity)) return Result::Domain;
        // The power was taken of -x, so an odd exponent restores the sign: (-2)^3 gives 8, then
        // -8. fabs keeps the remainder at +1 for negative odd exponents.
        r = std::fmod(std::fabs(y), 2.0) == 1.0 ? -p : p;
        return Result::Ok;
    }
    const double p = std::pow(x, y);
    if (!(p <= kInfinity)) return Result::Domain;
    r = p;
    return Result::Ok;
}

// v is evaluated before the call even when defined is false, so callers repeat the condition to
// keep invalid arguments out of the library functions.
Result given(bool defined, double v, double& r) {
    if (!defined) return Result::Domain;
    r = v;
    return Result::Ok;
}

}  // namespace

Result value(std::int32_t code, std::span<const double> a, double& r) {
    namespace c = scalar_codes;
    if (a.size() == 1) {
        const double x = a[0];
        switch (code) {
        case c::NEGATE: return given(true, -x, r);
        case c::ABS: return given(true, std::fabs(x), r);
        case c::SQRT: return given(x >= 0.0, x >= 0.0 ? std::sqrt(x) : 0.0, r);
        case c::LOG10: return given(x > 1e-30, x > 1e-30 ? std::log10(x) : 0.0, r);
        case c::LN: return given(x > 1e-30, x > 1e-30 ? std::log(x) : 0.0, r);
        case c::SIN: return given(true, std::sin(x), r);
        case c::COS: return given(true, std::cos(x), r);
        case c::TAN: return given(true, std::tan(x), r);
        case c::ATAN: return given(true, std::atan(x), r);
        case c::ASIN: return given(std::fabs(x) <= 1.0, std::fabs(x) <= 1.0 ? std::asin(x) : 0.0, r);
        case c::ACOS: return given(std::fabs(x) <= 1.0, std::fabs(x) <= 1.0 ? std::acos(x) : 0.0, r);
        case c::SINH: return given(true, std::sinh(x), r);
        case c::COSH: return given(true, std::cosh(x), r);
        case c::TANH: return given(true, std::tanh(x), r);
        case c::ASINH: return given(true, std::asinh(x), r);
        case c::ACOSH: return given(x >= 1.0, x >= 1.0 ? std::acosh(x) : 0.0, r);
        case c::ATANH: return given(std::fabs(x) < 1.0, std::fabs(x) < 1.0 ? std::atanh(x) : 0.0, r);
        case c::EXP:
            // Too small an exponent yields 0 and counts as Ok; too large a one is a Domain result.
            if (x < -kExpLimit) return given(true, 0.0, r);
            return given(x <= kExpLimit, x <= kExpLimit ? std::exp(x) : 0.0, r);
        case c::SQR: return given(true, x * x, r);
        case c::SIGN: return given(true, x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0), r);
        case c::TRUNC: return given(true, std::trunc(x), r);
        default: return Result::NotElementary;
        }
    }
    if (a.size() == 2) {
        const double x = a[0], y = a[1];
        switch (code) {
        case c::PLUS: return given(true, x + y, r);
        case c::MINUS: return given(true, x - y, r);
        case c::MULTIPLY: return given(true, x * y, r);
        case c::DIVIDE:
            // 0 / 0 passes this test because 0 > 0 is false; the next line rejects it.
            if (std::fabs(y) < 1.0 && std::fabs(x) > kInfinity * std::fabs(y)) return Result::Domain;
            return given(y != 0.0, y != 0.0 ? x / y : 0.0, r);
        case c::POWER: return power(x, y, r);
        case c::EP_SIGNPOWER: {
            // Taking |x| admits fractional exponents for negative x; the sign returns afterwards,
            // so -4 with 0.5 gives -2.
            const Result s = power(std::fabs(x), y, r);
            if (s == Result::Ok && x < 0.0) r = -r;
            return s;
        }
        case c::ATAN2: return given(!(x == 0.0 && y == 0.0), std::atan2(y, x), r);
        default: return Result::NotElementary;
        }
    }
    return Result::NotElementary;
}

}  // namespace elementary
