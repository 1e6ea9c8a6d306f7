// Correlations are induced on the sampled marginals by reordering them: van der Waerden
// scores, shuffled per parameter, are given the target correlation through two Cholesky
// factors, and each parameter's sorted draws take the ranks of its score column. Rank
// and Kendall coefficients are first turned into the normal-score correlations they
// imply.
#include "solverlib/src/correlated_sampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

#include "solverlib/include/zumra.h"
#include "solverlib/src/distribution_functions.h"
#include "solverlib/src/stochastic.h"

namespace zumra::stoc {
namespace {

using Matrix = std::vector<std::vector<double>>;

// Lower-triangular L with L L' = a; false when a is not positive definite.
bool cholesky(const Matrix& a, Matrix& l) {
    const auto n = static_cast<std::int32_t>(a.size());
    l.assign(a.size(), std::vector<double>(a.size(), 0.0));
    // An empty matrix counts as positive definite, so positiveDefinite answers true for an empty
    // list of pairs.
    if (n == 0) return true;
    std::vector<double> flat, factor(a.size() * a.size());
    // The matrices passed in are symmetric, so laying them out by rows or by columns gives the
    // same array. The factor is not symmetric, and it is read back by rows below.
    for (const auto& row : a) flat.insert(flat.end(), row.begin(), row.end());
    std::int32_t info = 0;
    if (ZSgetMatrixCholFactor(n, 'L', flat.data(), factor.data(), &info) != ZS_OK) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        std::copy_n(factor.begin() + static_cast<std::ptrdiff_t>(i * a.size()), a.size(), l[i].begin());
    return true;
}

// x = L^-1 b for lower-triangular L.
std::vector<double> forward(const Matrix& l, const std::vector<double>& b) {
    // Forward substitution: x[i] needs the entries before it, so the order is fixed, and the
    // diagonal must not be zero. With L = (1, 0; 0.5, 0.5) and b = (1, 2), x is 1, then (2 - 0.5)
    // / 0.5 = 3.
    std::vector<double> x(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        double s = b[i];
        for (std::size_t k = 0; k < i; ++k) s -= l[i][k] * x[k];
        x[i] = s / l[i][i];
    }
    return x;
}

double normalScoreCorrelation(std::int32_t type, double c) {
    if (type == 1) return std::sin(std::numbers::pi * c / 2);      // Kendall
    if (type == 2) return 2 * std::sin(std::numbers::pi * c / 6);  // Spearman
    return c;
}

// Answers -1 for a parameter outside parStage, so it matches no real stage.
std::int32_t stageOf(const StocModel& sp, std::int32_t p) {
    return p >= 0 && static_cast<std::size_t>(p) < sp.parStage.size() ? sp.parStage[static_cast<std::size_t>(p)] : -1;
}

// The target matrix of the pairs over their parameters in first-seen order.
Matrix targetMatrix(std::int32_t type, std::span<const std::int32_t> first, std::span<const std::int32_t> second,
                    std::span<const double> coefficient, std::vector<std::int32_t>& params) {
    auto slot = [&](std::int32_t p) {
        const auto at = std::find(params.begin(), params.end(), p);
        if (at != params.end()) return static_cast<std::size_t>(at - params.begin());
        params.push_back(p);
        return params.size() - 1;
    };
    std::vector<std::pair<std::size_t, std::size_t>> at;
    for (std::size_t k = 0; k < coefficient.size(); ++k) at.emplace_back(slot(first[k]), slot(second[k]));
    // The size is known only once every pair has been given its slots, hence the second pass.
    // Pairs that are not listed stay at 0: (4, 7) and (7, 2) give a 3 by 3 matrix where 4 and 2
    // are uncorrelated. When a pair is repeated, the last coefficient holds.
    Matrix m(params.size(), std::vector<double>(params.size(), 0.0));
    for (std::size_t i = 0; i < params.size(); ++i) m[i][i] = 1;
    for (std::size_t k = 0; k < at.size(); ++k)
        m[at[k].first][at[k].second] = m[at[k].second][at[k].first] = normalScoreCorrelation(type, coefficient[k]);
    return m;
}

}  // namespace

// Tests the matrix after conversion to normal-score correlations, the same one correlateSamples
// factors, and not the raw coefficients.
bool positiveDefinite(std::int32_t type, std::span<const std::int32_t> first, std::span<const std::int32_t> second,
                      std::span<const double> coefficient) {
    std::vector<std::int32_t> params;
    Matrix l;
    return cholesky(targetMatrix(type, first, second, coefficient, params), l);
}

// One end in the stage is enough, so a pair across two stages counts for both; correlateSamples
// then refuses it.
bool stageHasCorrelations(const StocModel& sp, std::int32_t stage) {
    for (std::size_t k = 0; k < sp.corrValue.size(); ++k)
        if (stageOf(sp, sp.corrFirst[k]) == stage || stageOf(sp, sp.corrSecond[k]) == stage) return true;
    return false;
}

// Each sample is one draw, a list of parameter and value pairs, and is changed in place. Values
// only move between draws within a parameter, so its marginal stays the same. Writing starts after
// the last check, so an error leaves the samples untouched.
std::int32_t correlateSamples(const StocModel& sp, std::int32_t stage, std::int32_t seed,
                              std::vector<std::vector<std::pair<std::int32_t, double>>*>& samples) {
    std::vector<std::int32_t> first, second;
    std::vector<double> coefficients;
    for (std::size_t k = 0; k < sp.corrValue.size(); ++k) {
        const std::int32_t a = sp.corrFirst[k], b = sp.corrSecond[k];
        const bool here = stageOf(sp, a) == stage, there = stageOf(sp, b) == stage;
        if (here != there) return ZS_ERR_INVALID_ARGUMENT;
        if (!here) continue;
        first.push_back(a);
        second.push_back(b);
        coefficients.push_back(sp.corrValue[k]);
    }
    std::vector<std::int32_t> params;
    const Matrix target = targetMatrix(sp.correlationType, first, second, coefficients, params);
    if (params.empty() || samples.empty()) return ZS_OK;
    // Parameters drawn together from one joint distribution are refused, because reordering one of
    // them alone would tear apart values that belong together.
    for (const Distribution& d : sp.distributions)
        if (d.params.size() > 1)
            for (std::int32_t p : d.params)
                if (std::find(params.begin(), params.end(), p) != params.end()) return ZS_ERR_INVALID_ARGUMENT;

    const std::size_t m = params.size(), n = samples.size();
    Matrix lt;
    if (!cholesky(target, lt)) return ZS_ERR_INVALID_ARGUMENT;
    // The normal scores are symmetric about zero, so each shuffled column sums to zero and n draws
    // give at most n - 1 independent columns. With 3 draws and 3 parameters, the correlation
    // matrix e would be singular.
    if (n <= m) return ZS_ERR_NOT_AVAILABLE;

    // Where each parameter stands in a draw's list.
    std::vector<std::size_t> position(m);
    // Positions are looked up in the first draw and used for all, so every draw must list its
    // parameters in the same order.
    const auto& draw0 = *samples[0];
    for (std::size_t j = 0; j < m; ++j) {
        const auto at = std::find_if(draw0.begin(), draw0.end(), [&](const auto& e) { return e.first == params[j]; });
        if (at == draw0.end()) return ZS_ERR_INVALID_ARGUMENT;
        position[j] = static_cast<std::size_t>(at - draw0.begin());
    }

    std::vector<double> scores(n);
    const std::vector<double> normal = {0.0, 1.0};
    // Dividing by n + 1 keeps the probabilities strictly between 0 and 1, where the inverse is
    // finite. Four draws use 0.2, 0.4, 0.6 and 0.8, giving scores of about -0.84, -0.25, 0.25 and
    // 0.84.
    for (std::size_t i = 0; i < n; ++i)
        if (!distributionValue(ZS_DIST_NORMAL, kDistInverse, normal, static_cast<double>(i + 1) / static_cast<double>(n + 1), scores[i]))
            return ZS_ERR_NOT_AVAILABLE;
    // Unsigned arithmetic wraps, so a negative or large seed is well defined. The stage is added
    // so that stages sharing a seed shuffle differently.
    std::mt19937 gen(static_cast<std::uint32_t>(seed) * 2654435761u + static_cast<std::uint32_t>(stage));
    Matrix r(n, std::vector<double>(m));
    for (std::size_t j = 0; j < m; ++j) {
        std::vector<double> col = scores;
        std::shuffle(col.begin(), col.end(), gen);
        for (std::size_t i = 0; i < n; ++i) r[i][j] = col[i];
    }
    // The shuffled scores' own correlation, taken out before the target is put in.
    Matrix e(m, std::vector<double>(m, 0.0)), le;
    // Every column holds the same scores, so they share this sum of squares, and dividing by it
    // gives e a diagonal of 1.
    const double ss = std::inner_product(scores.begin(), scores.end(), scores.begin(), 0.0);
    for (std::size_t a = 0; a < m; ++a)
        for (std::size_t b = 0; b < m; ++b) {
            double s = 0;
            for (std::size_t i = 0; i < n; ++i) s += r[i][a] * r[i][b];
            e[a][b] = s / ss;
        }
    if (!cholesky(e, le)) return ZS_ERR_NOT_AVAILABLE;
    Matrix t(n, std::vector<double>(m));
    for (std::size_t i = 0; i < n; ++i) {
        // Solving with le makes the columns uncorrelated within this very sample, not just on
        // average; multiplying by lt then gives them the target correlation.
        const std::vector<double> z = forward(le, r[i]);
        for (std::size_t a = 0; a < m; ++a) {
            double s = 0;
            for (std::size_t b = 0; b <= a; ++b) s += lt[a][b] * z[b];
            t[i][a] = s;
        }
    }
    for (std::size_t j = 0; j < m; ++j) {
        std::vector<double> values(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = (*samples[i])[position[j]].second;
        std::sort(values.begin(), values.end());
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return t[a][j] < t[b][j]; });
        // The draw with the smallest score takes the smallest value, and so on up. Scores (0.3,
        // -1.2, 0.8) with values (5, 9, 7) give order 1, 0, 2, and the draws end up with (7, 5,
        // 9).
        for (std::size_t rank = 0; rank < n; ++rank) (*samples[order[rank]])[position[j]].second = values[rank];
    }
    return ZS_OK;
}

}  // namespace zumra::stoc
