// Solving LM(x, b) = a for x within bounds, LM the logarithmic mean or its reciprocal,
// by a safeguarded secant and regula-falsi search driven by reverse communication.
#pragma once

#include <cstdint>

// ROOTBRACKET's status when 2000 steps pass without convergence.
inline constexpr std::int32_t ROOT_NO_CONVERGENCE = 2349;

// Phases of a search (state[3]); ROOTSTEP sets the first on its first call.
inline constexpr std::int32_t ROOTSTEP_STOP = 0;
inline constexpr std::int32_t ROOTSTEP_SEARCH = 1;   // no bracket yet
inline constexpr std::int32_t ROOTSTEP_BRACKET = 2;  // A and B lie on either side of the root

// What one search keeps between steps besides its points: owned by the caller, so that
// searches may run side by side. Value-initialise it before the first step.
struct RootStepWork {
    std::int32_t started;
    std::int32_t keptSide;  // sign of the bracket end kept by the last bracketed step
};

extern "C" {
// Solves LM(x, b) = a over [low, high], LM = LOGMEAN for mode 0, else LOGMEANINV. x holds
// the start on entry and the solution on success. Returns 0, or ROOT_NO_CONVERGENCE with
// x unchanged.
std::int32_t ROOTBRACKET(std::int32_t* mode, double* a, double* b, double* low, double* high,
                         double* x);
// One proposal. Slot 0 of points, residuals and steps is the newest point, slot 1 the
// retained point A (the best so far), slot 2 the retained point B; state[0..2] are their
// signs (-1 residual above zero, +1 below, 0 no usable residual: outside the bounds or not
// evaluable) and state[3] the phase. A step entry is the point's step length; for a point
// without a usable residual, its signed distance from the region wanted. The caller
// evaluates the proposal left in points[0] until the phase comes back as ROOTSTEP_STOP,
// when points[0] holds the root. Returns 0.
std::int32_t ROOTSTEP(double* points, double* residuals, double* steps, std::int32_t* state,
                      RootStepWork* work);
}
