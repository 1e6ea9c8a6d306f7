// What the last solves of a model left: values, statuses and counters, read by the
// information and solution calls. Every solver fills the part of its kind.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "callbacks.h"

namespace zumra {

class Model;

// The last continuous solve (LP, QP, NLP; also a multistart or global run).
struct ContinuousResult {
    bool solved = false;      // a solve ran since the model was loaded
    std::int32_t status = 0;  // ZS_STATUS_*; meaningful when solved
    std::int32_t method = 0;  // ZS_METHOD_* that produced the point
    double objective = 0.0;   // the user's objective, constant included
    double dualObjective = 0.0;
    double primalInfeasibility = 0.0;
    double dualInfeasibility = 0.0;
    std::int32_t simplexIterations = 0;
    std::int32_t barrierIterations = 0;
    std::int32_t nlpIterations = 0;
    bool barrierUnfinished = false;  // simplex finished what the barrier began
    double seconds = 0.0;
    std::vector<double> primal;             // per column
    std::vector<double> dual;               // per row: d objective / d right-hand side
    std::vector<double> slacks;             // per row, see slackOf
    std::vector<double> reducedCosts;       // per column: c_j - dual . A_j
    std::vector<std::int32_t> columnBasis;  // per column, basis status of the solver (LP only)
    std::vector<std::int32_t> rowBasis;     // per row
};

// The last integer solve.
struct IntegerResult {
    bool solved = false;
    std::int32_t status = 0;  // ZS_STATUS_*
    double objective = 0.0;   // of the best integer solution; meaningful when hasSolution
    double bound = 0.0;       // best bound proven
    bool hasSolution = false;
    std::int32_t branches = 0;
    std::int32_t activeNodes = 0;
    std::int32_t lpIterations = 0;
    double integralityInfeasibility = 0.0;
    double rowInfeasibility = 0.0;
    double seconds = 0.0;
    std::vector<double> primal;  // per column
    std::vector<double> slacks;  // per row
    // Filled on first request: the linear program with the integers fixed.
    bool fixedDualsDone = false;
    std::int32_t fixedDualsError = 0;
    std::vector<double> fixedPrimal, fixedDual, fixedReducedCosts;
    std::vector<std::int32_t> fixedColumnBasis, fixedRowBasis;
};

// The last global or multistart solve.
struct GlobalResult {
    bool solved = false;
    std::int32_t status = 0;
    double objective = 0.0;
    double bound = 0.0;
    std::int32_t bestRun = 0;  // 0-based run that found the point
    std::int32_t runs = 0;
};

// Ranges of the last linear solve, computed on first request.
struct Ranges {
    bool done = false;
    std::int32_t error = 0;
    std::vector<double> objDecrease, objIncrease;  // per column
    std::vector<double> rhsDecrease, rhsIncrease;  // per row
    std::vector<double> boundDecrease, boundIncrease;  // per column: its value's range
};

struct Solution {
    ContinuousResult lp;
    IntegerResult mip;
    GlobalResult gop;
    Ranges ranges;
    std::int32_t lastError = 0;  // error code of the last solve call
    CallbackContext callback;    // a callback in progress
    // Cached convexity of the quadratic parts: -1 not decided yet, 0 not proven, 1 convex.
    std::int8_t convex = -1;
    // Which result a plain status or objective query means: the last solve's kind.
    enum class Last : std::uint8_t { None, Continuous, Integer, Global } last = Last::None;
};

// A row f(x) REL 0 with value f: slack is -f for 'L' and 'E', f for 'G', so that a
// satisfied inequality has a slack of at least 0.
double slackOf(char type, double rowValue);

// The model's solution store, made on first use.
Solution& solutionOf(Model& model);
// Forgets every result (the model's problem changed).
void clearSolution(Model& model);

// Row values f_k(x) of every constraint of the model at x, and its objective value
// (constant included). Returns false when a row cannot be evaluated at x.
bool evaluateRows(const Model& model, std::span<const double> x, std::vector<double>& rowValues,
                  double& objective);

// Slacks (slackOf) of every row at x; the objective value goes to objective.
// Returns false when a row cannot be evaluated at x.
bool computeSlacks(const Model& model, std::span<const double> x, std::vector<double>& slacks,
                   double& objective);

// An information item (ZSgetInfo) of the model or of its last solve; the callback items
// only while a callback runs (2026 otherwise).
std::int32_t infoItem(const Model& model, std::int32_t item, void* result);

// Fills solution.ranges from the last linear solve (for an integer model: the linear program
// with the integers fixed). 0, 2015 without a basis to range, 2022 for a nonlinear model.
std::int32_t computeRanges(Model& model);
// The same for any model: a nonlinear one is ranged on its linearisation at the point of its
// last solve (for an integer model with the integers fixed there). 0, 2015 without such a
// point or when a row has no derivative there.
std::int32_t computeNonlinearRanges(Model& model);

// Fills the fixed* members of solution.mip: the linear program with the integer columns
// fixed at the best integer solution, solved. 0, 2015 without an integer solution, 2022 when
// the model is not linear.
std::int32_t computeFixedDuals(Model& model);

// Largest violation of the rows and bounds at x (0 when x is feasible).
double rowInfeasibility(const Model& model, std::span<const double> x);

}  // namespace zumra
