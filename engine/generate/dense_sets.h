// The shape of a primitive set, or of a computed set whose members are every combination
// of its parents' members, for the paths that address such sets' members and elements by
// arithmetic.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/ksmtype.h"

struct DenseShape {
    static constexpr std::int32_t MAXDIM = 8;
    std::int32_t set = 0;
    std::int32_t dim = 0;  // 0: not such a set
    std::int32_t varBase = 0;
    std::int32_t attrs = 0;
    std::int32_t memberStart = 0;
    std::array<std::int32_t, MAXDIM> counts{};
    std::array<std::int64_t, MAXDIM> strides{};  // members per step of each position

    // The member (1-based) whose index values are values[0..dim-1]; 0 when one is not a
    // whole number within its parent.
    std::int64_t member(const double* values) const {
        std::int64_t p = 1;
        for (std::int32_t j = 0; j < dim; ++j) {
            const double v = values[j];
            if (!(v >= 1) || v > counts[static_cast<std::size_t>(j)]) return 0;
            const auto t = static_cast<std::int64_t>(v);
            if (static_cast<double>(t) != v) return 0;
            p += (t - 1) * strides[static_cast<std::size_t>(j)];
        }
        return p;
    }
    // Variable slot of attribute e (e >= 1) of member p; 0 when out of range.
    std::int32_t slot(std::int64_t p, std::int32_t e) const {
        const std::int64_t v = std::int64_t{varBase} + (p - 1) * attrs + e - 1;
        return v >= 1 && v <= 2147483647 ? static_cast<std::int32_t>(v) : 0;
    }
    // The index values of member m, the last position varying fastest.
    template <class Out>
    void tuple(std::int64_t m, Out&& out) const {
        for (std::int32_t j = 0; j < dim; ++j) {
            const std::int64_t stride = strides[static_cast<std::size_t>(j)];
            out(j, static_cast<std::int32_t>((m - 1) / stride + 1));
            m = (m - 1) % stride + 1;
        }
    }
};

// The shape of set q (shape.set = q; shape.dim = 0 when q is not a computed set of
// 1..MAXDIM positions over every combination of its parents' members).
DenseShape denseShapeOf(std::int32_t* pool, const KSMTYPE* state, std::int32_t q);
