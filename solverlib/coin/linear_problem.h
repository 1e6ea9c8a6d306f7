// A model's affine rows and bounds in the form the simplex and branch-and-cut solvers take,
// always as a minimisation (a maximised objective is negated), and the pieces every linear
// solve shares: the log bridge, the progress hook and the reading of a finished LP.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinPackedMatrix.hpp>

namespace zumra {

class Model;
struct ContinuousResult;

struct LinearProblem {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    double sense = 1.0;        // the user's: 1 minimise, -1 maximise
    double objConstant = 0.0;  // in the user's sense
    std::vector<double> colLower, colUpper;
    std::vector<double> cost;  // minimised: sense * the user's coefficients
    std::vector<double> rowLower, rowUpper;
    CoinPackedMatrix matrix;  // column-ordered
    // Quadratic objective terms (minimised form), upper triangle, column-ordered; empty when none.
    std::vector<std::int32_t> qStart, qIndex;
    std::vector<double> qValue;
};

// Builds the problem from the model's store. Returns 0, or 2022 when a row is not affine
// (or the objective not affine/quadratic when allowQuadratic).
std::int32_t buildLinearProblem(const Model& model, bool allowQuadratic, LinearProblem& lp);
// The problem linearised at x: affine rows as they are, every other row and the objective
// replaced by its tangent at x. 2015 when a row has no value or derivative there.
std::int32_t buildLinearisation(const Model& model, std::span<const double> x, LinearProblem& lp);

// Loads it into a simplex solver (quadratic part included).
void loadLinearProblem(ClpSimplex& clp, const LinearProblem& lp);
// The same, the solver taking lp's matrix instead of a copy (lp's becomes empty).
void handOverLinearProblem(ClpSimplex& clp, LinearProblem& lp);

// Whether the solver's presolve can take the problem: it asserts that every finite row
// bound is within 1e20, and a failed assertion ends the process.
bool presolveCanTake(const LinearProblem& lp);

// Sends a solver's messages to the model's log.
class ModelLogHandler : public CoinMessageHandler {
public:
    explicit ModelLogHandler(const Model* model);
    ModelLogHandler(const ModelLogHandler&) = default;
    ModelLogHandler& operator=(const ModelLogHandler&) = default;
    int print() override;
    CoinMessageHandler* clone() const override;

private:
    const Model* model_;
};

// Reports simplex progress to the model's callbacks. When a callback asks to stop, the
// request is remembered in stopRequested; the LP stops only when mayStop (inside branch and
// cut, the search stops at its next node instead).
class ClpProgressHandler : public ClpEventHandler {
public:
    ClpProgressHandler(Model* model, std::int32_t location, double sense, double constant,
                       std::shared_ptr<bool> stopRequested, bool mayStop);
    int event(Event whichEvent) override;
    ClpEventHandler* clone() const override;

private:
    Model* model_;
    std::int32_t location_;
    double sense_;
    double constant_;
    std::shared_ptr<bool> stop_;
    bool mayStop_;
    std::chrono::steady_clock::time_point last_{};
};

// The smallest positive of a and b, -1 when neither is positive.
double positiveMin(double a, double b);

// Reads x, duals, reduced costs, slacks, basis and objective of a solved LP into result,
// in the user's sense.
void readLinearSolution(const Model& model, const LinearProblem& lp, ClpSimplex& clp,
                        ContinuousResult& result);

struct ModelStore;
// Fixes the decisions of an integer solution x in lp: integer columns at their rounded
// values, set members and semicontinuous columns at 0 where x has them at 0.
void fixDecisions(const ModelStore& store, std::span<const double> x, LinearProblem& lp);

}  // namespace zumra
