// Samplers: one distribution with its parameters, evaluated through the distribution
// functions and drawn from a seeded stream.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "solverlib/include/zumra.h"
#include "solverlib/src/distribution_functions.h"
#include "solverlib/src/environment.h"

namespace {

// How many parameter places a distribution reads; 0 for an unknown type.
std::int32_t parameterCount(std::int32_t type) {
    // Read in two places: ZSsampCreate refuses a type with count 0, and evaluate passes on just
    // this many parameters. A new distribution needs its case here before a sampler of it can be
    // created.
    switch (type) {
    case ZS_DIST_CHI_SQUARE: case ZS_DIST_EXPONENTIAL: case ZS_DIST_STUDENT_T:
    case ZS_DIST_STABLE: case ZS_DIST_GEOMETRIC: case ZS_DIST_POISSON:
    case ZS_DIST_LOGARITHMIC:
        return 1;
    case ZS_DIST_BETA: case ZS_DIST_CAUCHY: case ZS_DIST_F: case ZS_DIST_GAMMA:
    case ZS_DIST_GUMBEL: case ZS_DIST_LAPLACE: case ZS_DIST_LOGNORMAL: case ZS_DIST_LOGISTIC:
    case ZS_DIST_NORMAL: case ZS_DIST_PARETO: case ZS_DIST_UNIFORM: case ZS_DIST_WEIBULL:
    case ZS_DIST_BINOMIAL: case ZS_DIST_NEGATIVE_BINOMIAL:
        return 2;
    case ZS_DIST_TRIANGULAR: case ZS_DIST_BETA_BINOMIAL: case ZS_DIST_HYPERGEOMETRIC:
        return 3;
    default:
        return 0;
    }
}

// splitmix64: small, fast and good enough for sampling; the state is the whole stream.
class Stream {
public:
    // The step through uint32 stops sign extension: seed -1 gives state 0x00000000FFFFFFFF, not
    // all ones.
    void seed(std::int32_t s) { state_ = static_cast<std::uint64_t>(static_cast<std::uint32_t>(s)); }
    // A uniform number in (0, 1), never 0 or 1.
    double next() {
        // The state moves on before it is mixed, so seed 0 doesn't start by mixing a zero state.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return (static_cast<double>(z >> 11) + 0.5) * 0x1.0p-53;
    }

private:
    // A sampler that was never seeded draws the same numbers as one seeded with 1.
    std::uint64_t state_ = 1;
};

// The mutex guards params and stream. The type is set before the sampler enters the registry and
// stays fixed afterwards.
struct Sampler {
    std::int32_t type = 0;
    std::array<double, 3> params{};
    Stream stream;
    std::mutex mutex;
};

struct Registry {
    // Guards the map and next. It is held for the lookup or change alone, not while a sampler
    // evaluates or draws.
    std::mutex mutex;
    std::map<ZSsampler, std::shared_ptr<Sampler>> samplers;
    // Far from the environment and model handles, so that a mixed-up handle is refused.
    ZSsampler next = 0x5A00000000000001ULL;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Returns a shared owner, so a sampler deleted by another thread stays alive until the call using
// it ends.
std::shared_ptr<Sampler> find(ZSsampler h) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.samplers.find(h);
    return it == r.samplers.end() ? nullptr : it->second;
}

// Runs body with the sampler locked, so calls on one sampler take turns while different samplers
// run side by side. The mutex isn't recursive: body must not enter withSampler for the same
// handle. Exceptions become error codes here, because none may leave the C functions.
template <typename F>
std::int32_t withSampler(ZSsampler h, F&& body) {
    try {
        auto s = find(h);
        if (!s) return ZS_ERR_INVALID_HANDLE;
        // Declared after s, so the mutex is unlocked before the last owner can destroy it.
        std::lock_guard lock(s->mutex);
        return body(*s);
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

bool evaluate(const Sampler& s, std::int32_t func, double x, double& result) {
    const auto n = static_cast<std::size_t>(parameterCount(s.type));
    return zumra::distributionValue(s.type, func, std::span<const double>(s.params.data(), n), x,
                                    result);
}

}  // namespace

extern "C" {

ZSsampler ZSsampCreate(ZSenv env, int32_t type, int32_t* errorcode) {
    int32_t code = ZS_OK;
    ZSsampler handle = 0;
    try {
        // Environment 0 is accepted as none given; any other must be found. The sampler keeps no
        // link to it.
        if (env != 0 && !zumra::findEnv(env)) {
            code = ZS_ERR_INVALID_HANDLE;
        } else if (parameterCount(type) == 0) {
            code = ZS_ERR_INVALID_ARGUMENT;
        } else {
            auto s = std::make_shared<Sampler>();
            s->type = type;
            Registry& r = registry();
            std::lock_guard lock(r.mutex);
            // Numbers only count up, so a deleted handle isn't given out again.
            handle = r.next++;
            r.samplers.emplace(handle, std::move(s));
        }
    } catch (const std::bad_alloc&) {
        code = ZS_ERR_NO_MEMORY;
        // emplace may throw after the number was taken, so the handle is cleared again.
        handle = 0;
    } catch (...) {
        code = ZS_ERR_SOLVER_FAILURE;
        handle = 0;
    }
    if (errorcode) *errorcode = code;
    return handle;
}

int32_t ZSsampDelete(ZSsampler* sampler) {
    if (!sampler) return ZS_ERR_INVALID_ARGUMENT;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The caller's variable is zeroed only on success; other copies of the handle get
    // ZS_ERR_INVALID_HANDLE from then on.
    if (r.samplers.erase(*sampler) == 0) return ZS_ERR_INVALID_HANDLE;
    *sampler = 0;
    return ZS_OK;
}

int32_t ZSsampSetDistrParam(ZSsampler sampler, int32_t place, double value) {
    return withSampler(sampler, [&](Sampler& s) {
        // Checked against the array, not the type: a two-parameter distribution accepts place 2,
        // but evaluate never passes it on.
        if (place < 0 || place > 2) return ZS_ERR_INVALID_INDEX;
        s.params[static_cast<std::size_t>(place)] = value;
        return ZS_OK;
    });
}

int32_t ZSsampGetDistrParam(ZSsampler sampler, int32_t place, double* value) {
    return withSampler(sampler, [&](Sampler& s) {
        if (place < 0 || place > 2) return ZS_ERR_INVALID_INDEX;
        if (!value) return ZS_ERR_INVALID_ARGUMENT;
        *value = s.params[static_cast<std::size_t>(place)];
        return ZS_OK;
    });
}

int32_t ZSsampEvalDistr(ZSsampler sampler, int32_t func, double x, double* result) {
    return withSampler(sampler, [&](Sampler& s) {
        if (func < ZS_DISTFUNC_PDF || func > ZS_DISTFUNC_INV || !result)
            return ZS_ERR_INVALID_ARGUMENT;
        // A local result leaves the caller's value untouched when evaluation fails.
        double r = 0;
        if (!std::isfinite(x) || !evaluate(s, func, x, r) || !std::isfinite(r))
            return ZS_ERR_INVALID_ARGUMENT;
        *result = r;
        return ZS_OK;
    });
}

int32_t ZSsampSetSeed(ZSsampler sampler, int32_t seed) {
    return withSampler(sampler, [&](Sampler& s) {
        s.stream.seed(seed);
        return ZS_OK;
    });
}

int32_t ZSsampGenerate(ZSsampler sampler, int32_t method, int32_t n, double* values) {
    return withSampler(sampler, [&](Sampler& s) {
        if (n < 0 || (n > 0 && !values)) return ZS_ERR_INVALID_ARGUMENT;
        if (method != ZS_SAMP_MONTECARLO && method != ZS_SAMP_LATINSQUARE)
            return ZS_ERR_INVALID_ARGUMENT;
        std::vector<double> u(static_cast<std::size_t>(n));
        for (double& v : u) v = s.stream.next();
        if (method == ZS_SAMP_LATINSQUARE) {
            // Slice k of (0, 1) holds u[k]; then the slices are put in random order.
            for (std::int32_t k = 0; k < n; ++k) u[static_cast<std::size_t>(k)] = (k + u[static_cast<std::size_t>(k)]) / n;
            // Fisher-Yates from the end. For n = 4 it draws three more numbers, so a Latin square
            // call uses seven where Monte Carlo uses four.
            for (std::int32_t k = n - 1; k > 0; --k) {
                // Picks a place from 0 to k: k = 3 and a draw of 0.6 give 2.4, so 2. The min below
                // covers a product that rounds up to k + 1.
                const auto j = static_cast<std::int32_t>(s.stream.next() * (k + 1));
                std::swap(u[static_cast<std::size_t>(k)], u[static_cast<std::size_t>(std::min(j, k))]);
            }
        }
        // Values are collected here first, so a failed inverse leaves the caller's array
        // unchanged. The stream has still moved on, and a repeated call draws other numbers.
        std::vector<double> out(u.size());
        for (std::size_t k = 0; k < u.size(); ++k)
            if (!evaluate(s, ZS_DISTFUNC_INV, u[k], out[k]) || !std::isfinite(out[k]))
                return ZS_ERR_INVALID_ARGUMENT;
        std::copy(out.begin(), out.end(), values);
        return ZS_OK;
    });
}

}  // extern "C"
