// The elementary operations of a row on numbers (arithmetic, powers, logarithms, the
// trigonometric and hyperbolic functions) with the solver library's domain rules: the
// library evaluates rows with them, and the generator folds constants with them, so a
// folded coefficient is the number the library would have computed.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "numerics/scalar_codes.h"

namespace elementary {

inline constexpr double kInfinity = 1e307;
inline constexpr double kExpLimit = 706.89362355713710;  // ln 1e307

enum class Result : std::uint8_t { Ok, Domain, NotElementary };

namespace detail {

inline bool isWhole(double y) { return std::isfinite(y) && y == std::trunc(y); }

// 0^y only for y > 0, a negative base only to a whole power, nothing beyond kInfinity.
inline Result power(double x, double y, double& r) {
    if (x == 0.0) {
        if (!(y > 0.0)) return Result::Domain;
        r = 0.0;
        return Result::Ok;
    }
    if (x < 0.0) {
        if (!isWhole(y)) return Result::Domain;
        const double p = std::pow(-x, y);
        if (!(std::fabs(p) <= kInfinity)) return Result::Domain;
        r = std::fmod(std::fabs(y), 2.0) == 1.0 ? -p : p;
        return Result::Ok;
    }
    const double p = std::pow(x, y);
    if (!(p <= kInfinity)) return Result::Domain;
    r = p;
    return Result::Ok;
}

inline Result given(bool defined, double v, double& r) {
    if (!defined) return Result::Domain;
    r = v;
    return Result::Ok;
}

}  // namespace detail

// Value of the instruction code on a (last argument last); NotElementary for codes
// outside this family or with the wrong number of arguments. Inline: the library's row
// evaluation asks it of every operation.
inline Result value(std::int32_t code, std::span<const double> a, double& r) {
    namespace c = scalar_codes;
    if (a.size() == 1) {
        const double x = a[0];
        switch (code) {
        case c::NEGATE: return detail::given(true, -x, r);
        case c::ABS: return detail::given(true, std::fabs(x), r);
        case c::SQRT: return detail::given(x >= 0.0, x >= 0.0 ? std::sqrt(x) : 0.0, r);
        case c::LOG10: return detail::given(x > 1e-30, x > 1e-30 ? std::log10(x) : 0.0, r);
        case c::LN: return detail::given(x > 1e-30, x > 1e-30 ? std::log(x) : 0.0, r);
        case c::SIN: return detail::given(true, std::sin(x), r);
        case c::COS: return detail::given(true, std::cos(x), r);
        case c::TAN: return detail::given(true, std::tan(x), r);
        case c::ATAN: return detail::given(true, std::atan(x), r);
        case c::ASIN: return detail::given(std::fabs(x) <= 1.0, std::fabs(x) <= 1.0 ? std::asin(x) : 0.0, r);
        case c::ACOS: return detail::given(std::fabs(x) <= 1.0, std::fabs(x) <= 1.0 ? std::acos(x) : 0.0, r);
        case c::SINH: return detail::given(true, std::sinh(x), r);
        case c::COSH: return detail::given(true, std::cosh(x), r);
        case c::TANH: return detail::given(true, std::tanh(x), r);
        case c::ASINH: return detail::given(true, std::asinh(x), r);
        case c::ACOSH: return detail::given(x >= 1.0, x >= 1.0 ? std::acosh(x) : 0.0, r);
        case c::ATANH: return detail::given(std::fabs(x) < 1.0, std::fabs(x) < 1.0 ? std::atanh(x) : 0.0, r);
        case c::EXP:
            if (x < -kExpLimit) return detail::given(true, 0.0, r);
            return detail::given(x <= kExpLimit, x <= kExpLimit ? std::exp(x) : 0.0, r);
        case c::SQR: return detail::given(true, x * x, r);
        case c::SIGN: return detail::given(true, x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0), r);
        case c::TRUNC: return detail::given(true, std::trunc(x), r);
        default: return Result::NotElementary;
        }
    }
    if (a.size() == 2) {
        const double x = a[0], y = a[1];
        switch (code) {
        case c::PLUS: return detail::given(true, x + y, r);
        case c::MINUS: return detail::given(true, x - y, r);
        case c::MULTIPLY: return detail::given(true, x * y, r);
        case c::DIVIDE:
            if (std::fabs(y) < 1.0 && std::fabs(x) > kInfinity * std::fabs(y)) return Result::Domain;
            return detail::given(y != 0.0, y != 0.0 ? x / y : 0.0, r);
        case c::POWER: return detail::power(x, y, r);
        case c::EP_SIGNPOWER: {
            const Result s = detail::power(std::fabs(x), y, r);
            if (s == Result::Ok && x < 0.0) r = -r;
            return s;
        }
        case c::ATAN2: return detail::given(!(x == 0.0 && y == 0.0), std::atan2(y, x), r);
        default: return Result::NotElementary;
        }
    }
    return Result::NotElementary;
}

}  // namespace elementary
