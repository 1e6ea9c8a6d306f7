// Stochastic programs held beside a model: stages, random parameters and their
// distributions, the scenario tree, the deterministic equivalent and the scenario results.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "solverlib/include/zumra.h"

namespace zumra {

class Model;

namespace stoc {

// The random parameters one distribution governs. A discrete block lists joint outcomes
// (probs[k], values[k * params.size() + i]); a parametric one holds one parameter.
struct Distribution {
    std::vector<std::int32_t> params;  // 0-based random parameter indexes
    bool discrete = false;
    std::int32_t type = 0;             // ZS_DIST_* of a parametric distribution
    std::vector<double> args;
    std::vector<double> probs;
    std::vector<double> values;
};

struct ChanceSet {
    char sense = 'L';
    double probability = 1.0;
    double weight = 0.0;
    std::vector<std::int32_t> rows;  // 0-based constraints
};

// One node of the scenario tree: its stage, parent (-1 for the root), unconditional
// probability and the values of the random parameters of its stage.
struct Node {
    std::int32_t stage = 0;
    std::int32_t parent = -1;
    double probability = 1.0;
    std::vector<std::pair<std::int32_t, double>> values;
};

struct Tree {
    std::vector<Node> nodes;          // parents before children, root first
    std::vector<std::int32_t> leaves; // one per scenario, in scenario order
    // The ancestor of node n at stage s (n itself at its own stage).
    std::int32_t ancestor(std::int32_t n, std::int32_t s) const;
    // The value of every random parameter along the path of leaf `scenario`.
    std::vector<double> outcomes(std::int32_t scenario, std::int32_t nparams) const;
};

struct ScenarioResult {
    double probability = 0.0;
    double objective = 0.0;
    std::vector<double> outcomes, primal, dual, reducedCosts, slacks;
    bool hasDuals = false;
};

struct StocModel {
    std::int32_t numStages = 0;
    std::vector<std::int32_t> varStage;   // per column; -1 not loaded
    std::vector<std::int32_t> conStage;   // per constraint; -1 not loaded
    std::vector<std::int32_t> parStage;   // per random parameter
    std::vector<std::int32_t> sampleSizes;  // per stage; 0 or less: not given
    std::vector<Distribution> distributions;
    std::int32_t correlationType = -1;
    std::vector<std::int32_t> corrFirst, corrSecond;
    std::vector<double> corrValue;
    std::vector<ChanceSet> chance;

    bool solved = false;
    std::int32_t status = ZS_STATUS_UNKNOWN;
    double expected = 0.0;
    Tree tree;
    std::vector<ScenarioResult> scenarios;
    std::vector<std::int32_t> deteqDims;  // constraints, variables, integers, nonzeros
    // The measures of the solve; NaN where a solve gave no value. waitAndSee: each scenario
    // solved alone, weighted; meanValue: the program with every random parameter at its
    // mean; meanPolicy: the whole program with the stage-0 columns fixed at the mean
    // value program's solution.
    double waitAndSee = 0.0, meanValue = 0.0, meanPolicy = 0.0;
    std::int32_t waitAndSeeStatus = ZS_STATUS_UNKNOWN;
    std::int32_t failedScenario = -1;
};

// The stochastic data of a model, created on request; null when it has none.
std::shared_ptr<StocModel> find(ZSmodel model);
std::shared_ptr<StocModel> obtain(ZSmodel model);
void forget(ZSmodel model);

// Stage of column j: the loaded one, else the last stage.
std::int32_t columnStage(const StocModel& sp, std::int32_t j);

// Stage of every constraint: the loaded one, raised to the latest stage of the columns
// and random parameters its list uses.
std::vector<std::int32_t> rowStages(const Model& model, const StocModel& sp);

// The scenario tree: per stage the outcomes of its distributions, every discrete block
// enumerated unless the stage has a sample size (then `size` equiprobable draws from a
// stream seeded by `seed`); a stage with a parametric distribution and no sample size
// draws defaultSize. 0 or a library error code.
std::int32_t buildTree(const StocModel& sp, std::int32_t seed, std::int32_t defaultSize,
                       Tree& tree);

// The scenario count: that of the last solve, else that of the tree, built when missing.
// 0 or a library error code.
std::int32_t scenarioCount(Model& m, StocModel& sp, std::int32_t& count);

// The deterministic equivalent over `leaves` of the tree (all of them for the whole
// program, one for a scenario model): one copy of each stage's columns and rows per node,
// the random parameters replaced by their values, the objective the probability-weighted
// sum over the leaves (weights renormalised over the leaves chosen). colOf[n][j] gives the
// equivalent's column of core column j at node n (-1 where the node does not hold it) and
// rowOf[n][i] that of constraint i.
struct Equivalent {
    std::vector<std::vector<std::int32_t>> colOf, rowOf;
    std::int32_t columns = 0, rows = 0;
};
// fixStageZero, when given, holds a value per core column: the stage-0 columns are fixed there.
std::int32_t buildEquivalent(const Model& core, const StocModel& sp, const Tree& tree,
                             std::span<const std::int32_t> leaves, ZSmodel target,
                             Equivalent& eq, std::span<const double> fixStageZero = {});

}  // namespace stoc
}  // namespace zumra
