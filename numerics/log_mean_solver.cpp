#include "numerics/log_mean_solver.h"

#include <algorithm>
#include <cmath>

#include "numerics/inverse_and_rounding.h"

namespace {

// Tolerances of the step rule, as single-precision constants.
constexpr double kTiny = static_cast<float>(1e-17);
constexpr double kRelative = static_cast<float>(1e-14);
constexpr double kPush = static_cast<float>(1e-6);

constexpr int kNewest = 0;
constexpr int kA = 1;
constexpr int kB = 2;
constexpr int kPhase = 3;

constexpr int kMaxSteps = 2000;
constexpr double kZeroResidual = 1e-10;

struct Points {
    double* x;
    double* f;
    double* d;
    std::int32_t* s;

    void copy(int to, int from) {
        x[to] = x[from];
        f[to] = f[from];
        d[to] = d[from];
        s[to] = s[from];
    }
    void swap(int i, int j) {
        std::swap(x[i], x[j]);
        std::swap(f[i], f[j]);
        std::swap(d[i], d[j]);
        std::swap(s[i], s[j]);
    }
};

// The regula-falsi point of the bracket ends A and B, or their midpoint when it does not
// fall strictly inside.
double falsePosition(const Points& p) {
    const double lo = std::min(p.x[kA], p.x[kB]);
    const double hi = std::max(p.x[kA], p.x[kB]);
    const double c = (p.f[kA] * p.x[kB] - p.f[kB] * p.x[kA]) / (p.f[kA] - p.f[kB]);
    if (c > lo && c < hi) return c;
    return lo + (hi - lo) / 2.0;
}

void bracketStep(Points& p, std::int32_t* state, RootStepWork* work) {
    if (p.s[kNewest] != 0) {
        // The newest point replaces the end of its own sign; when the same end stays twice
        // in a row its residual is halved (the Illinois rule).
        const int replaced = p.s[kNewest] == p.s[kA] ? kA : kB;
        const int kept = replaced == kA ? kB : kA;
        p.copy(replaced, kNewest);
        if (work->keptSide == p.s[kept]) {
            p.f[kept] /= 2.0;
        } else {
            work->keptSide = p.s[kept];
        }
    }
    const double width = std::fabs(p.x[kA] - p.x[kB]);
    const double size = std::max(std::fabs(p.x[kA]), std::fabs(p.x[kB]));
    if (width <= kRelative * size || width <= kTiny) {
        p.x[kNewest] = std::fabs(p.f[kA]) <= std::fabs(p.f[kB]) ? p.x[kA] : p.x[kB];
        state[kPhase] = ROOTSTEP_STOP;
        return;
    }
    if (p.s[kNewest] == 0) {
        // No residual inside the bracket: back off towards the better end.
        const int better = std::fabs(p.f[kA]) <= std::fabs(p.f[kB]) ? kA : kB;
        p.x[kNewest] = 0.75 * p.x[better] + 0.25 * p.x[kNewest];
        return;
    }
    p.x[kNewest] = falsePosition(p);
}

void searchStep(Points& p, std::int32_t* state, RootStepWork* work) {
    const double x0 = p.x[kNewest];
    if (p.s[kNewest] == 0) {
        if (p.s[kA] != 0) {
            // Pull back towards the best point known.
            p.x[kNewest] = 0.75 * p.x[kA] + 0.25 * x0;
        } else if (p.d[kNewest] != 0) {
            p.x[kNewest] = x0 - p.d[kNewest];
        } else {
            p.x[kNewest] = (x0 + p.x[kA]) / 2.0;
        }
        return;
    }
    for (const int end : {kA, kB}) {
        if (p.s[end] != 0 && p.s[end] != p.s[kNewest]) {
            // A change of sign: the root lies between.
            if (end == kB) p.copy(kA, kB);
            p.copy(kB, kNewest);
            state[kPhase] = ROOTSTEP_BRACKET;
            work->keptSide = 0;
            p.x[kNewest] = falsePosition(p);
            return;
        }
    }
    if (p.s[kA] == 0) {
        // The only usable point so far: halve the way to the failed one.
        const double failed = p.x[kA];
        p.copy(kB, kA);
        p.copy(kA, kNewest);
        p.x[kNewest] = (p.x[kA] + failed) / 2.0;
        return;
    }
    // Same side: a secant step from the two best points, A the better of them.
    double next = 0;
    const double df = p.f[kNewest] - p.f[kA];
    if (std::fabs(df) <= kTiny) {
        next = x0 == 0 ? 16.0 : -4.0 * x0;
    } else {
        next = (p.f[kNewest] * p.x[kA] - p.f[kA] * x0) / df;
    }
    p.copy(kB, kNewest);
    if (std::fabs(p.f[kB]) < std::fabs(p.f[kA])) p.swap(kA, kB);
    if (next == p.x[kA] || next == p.x[kB]) {
        // No movement left in the secant: push it off the point it repeats.
        next += kPush * (std::fabs(next) + 1.0) * (p.x[kA] >= p.x[kB] ? 1.0 : -1.0);
    }
    p.x[kNewest] = next;
}

}  // namespace

extern "C" {

std::int32_t ROOTSTEP(double* points, double* residuals, double* steps, std::int32_t* state,
                      RootStepWork* work) {
    Points p{points, residuals, steps, state};
    if (!work->started) {
        work->started = 1;
        p.s[kB] = 0;
        p.x[kB] = p.x[kA];
        p.f[kB] = p.f[kA];
        p.d[kB] = p.d[kA];
        state[kPhase] = ROOTSTEP_SEARCH;
    }
    const double f0 = p.f[kNewest];
    if (p.s[kNewest] != 0 && std::fabs(f0) <= (std::fabs(p.x[kNewest]) + 1.0) * kTiny &&
        f0 <= kRelative) {
        state[kPhase] = ROOTSTEP_STOP;
        return 0;
    }
    if (state[kPhase] == ROOTSTEP_BRACKET) {
        bracketStep(p, state, work);
    } else {
        searchStep(p, state, work);
    }
    return 0;
}

std::int32_t ROOTBRACKET(std::int32_t* mode, double* a, double* b, double* low, double* high,
                         double* x) {
    const double lo = *low;
    const double hi = *high;
    if (!(lo <= hi)) return ROOT_NO_CONVERGENCE;
    const bool reciprocal = *mode != 0;
    const auto residual = [&](double v) {
        return (reciprocal ? LOGMEANINV(v, *b) : LOGMEAN(v, *b)) - *a;
    };

    double points[3] = {};
    double residuals[3] = {};
    double steps[3] = {};
    std::int32_t state[4] = {};
    RootStepWork work{};
    // Records point `slot` at v: its sign (-1 above zero, +1 below, 0 none usable) and
    // step length. Returns true when v solves the equation.
    const auto evaluate = [&](int slot, double v) {
        points[slot] = v;
        const double r = residual(v);
        residuals[slot] = std::isfinite(r) ? r : 0.0;
        if (!std::isfinite(r)) {
            state[slot] = 0;
            steps[slot] = v - (lo + hi) / 2.0;
            return false;
        }
        if (std::fabs(r) <= kZeroResidual) return true;
        state[slot] = r > 0 ? -1 : 1;
        steps[slot] = r > 0 ? v - hi : v - lo;
        return false;
    };

    double start = *x;
    if (!(start >= lo && start <= hi)) start = (lo + hi) / 2.0;
    if (evaluate(kNewest, start)) {
        *x = start;
        return 0;
    }
    if (evaluate(kA, lo)) {
        *x = lo;
        return 0;
    }
    std::int32_t result = 0;
    for (int step = 2; step < kMaxSteps; ++step) {
        result = ROOTSTEP(points, residuals, steps, state, &work);
        if (state[kPhase] == ROOTSTEP_STOP) {
            *x = points[kNewest];
            return result;
        }
        const double v = points[kNewest];
        if (v < lo || v > hi) {
            // Never evaluated outside the bounds: unusable, at its distance from them.
            state[kNewest] = 0;
            residuals[kNewest] = 0;
            steps[kNewest] = v < lo ? v - lo : v - hi;
            continue;
        }
        if (evaluate(kNewest, v)) {
            *x = v;
            return 0;
        }
    }
    return ROOT_NO_CONVERGENCE;
}

}  // extern "C"
