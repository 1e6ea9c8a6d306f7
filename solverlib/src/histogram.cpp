// Histograms of a data vector: equal-width bins over a range.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "solverlib/include/zumra.h"
#include "solverlib/src/environment.h"

int32_t ZSgetHistogram(ZSenv env, int32_t n, const double* values, double low, double high,
                       int32_t capacity, int32_t* bins, int32_t* counts, double* edges) {
    try {
        if (env != 0 && !zumra::findEnv(env)) return ZS_ERR_INVALID_HANDLE;
        if (n < 1 || values == nullptr || bins == nullptr || counts == nullptr ||
            edges == nullptr || capacity < 1)
            return ZS_ERR_INVALID_ARGUMENT;
        for (int32_t i = 0; i < n; ++i)
            if (!std::isfinite(values[i])) return ZS_ERR_INVALID_ARGUMENT;
        if (!(low < high)) {
            const auto [lo, hi] = std::minmax_element(values, values + n);
            low = *lo;
            high = *hi;
            if (!(low < high)) high = low + 1.0;  // every value alike: one unit-wide range
        }
        // Sturges' rule when the caller leaves the count to us.
        int32_t k = *bins;
        if (k < 1) k = 1 + static_cast<int32_t>(std::ceil(std::log2(static_cast<double>(n))));
        k = std::min(k, capacity);
        const double width = (high - low) / k;
        for (int32_t j = 0; j < k; ++j) counts[j] = 0;
        for (int32_t j = 0; j <= k; ++j) edges[j] = low + width * j;
        edges[k] = high;
        for (int32_t i = 0; i < n; ++i) {
            const double x = values[i];
            if (x < low || x > high) continue;
            auto j = static_cast<int32_t>((x - low) / width);
            counts[std::clamp(j, 0, k - 1)] += 1;  // the top edge belongs to the last bin
        }
        *bins = k;
        return ZS_OK;
    } catch (...) {
        return ZS_ERR_NO_MEMORY;
    }
}
