// The solvers behind ZSoptimize, ZSoptimizeQP, ZSsolveMIP and ZSsolveGOP. Each solves
// the model as loaded, fills model's solution (solution.h) and its status, reports progress
// through reportProgress (callbacks.h), and returns a library error code: 2023 when a
// callback stopped it (the best point found is kept), 2016/2017 never (limits are statuses).
#pragma once

#include <cstdint>

namespace zumra {

class Model;
struct ModelStore;

// ZS_MODELTYPE_* of the model's content; a convex type only when convexity is proven.
std::int32_t modelType(const Model& model);
// True when every quadratic part is convex in its direction (objective convex when
// minimised, concave when maximised; 'L' rows convex, 'G' rows concave, no quadratic 'E'
// row) and nothing is otherwise nonlinear. Decided once per load and cached in the solution.
bool quadraticConvex(const Model& model);

// Linear program through the simplex or barrier (method ZS_METHOD_*).
std::int32_t solveLp(Model& model, std::int32_t method, std::int32_t& status);
// Linear rows with a convex quadratic objective.
std::int32_t solveQp(Model& model, std::int32_t& status);
// Mixed-integer linear program by branch and cut.
std::int32_t solveMilp(Model& model, std::int32_t& status);

// True when the model belongs on the cone path: continuous, a linear objective, and besides
// linear rows only semi-definite blocks and quadratic rows that are second-order or rotated
// cones, with at least one block or one cone that is not a plain convex quadratic row.
bool conePathFits(const ModelStore& store);
// Such a model by DSDP; 2022 when a row is neither linear nor a cone.
std::int32_t solveSdp(Model& model, std::int32_t& status);

// True when every quadratic row is a cone or a convex ball, and one at least a cone.
bool coneRowsFit(const ModelStore& store);
// An integer model whose quadratic rows are cones (coneRowsFit), with a linear or convex
// quadratic objective: branch and bound over the cones in a smooth convex form; its
// local optimum is the optimum.
std::int32_t solveConeMinlp(Model& model, std::int32_t& status);
// The same continuous, for a convex quadratic objective that DSDP does not take.
std::int32_t solveConeNlp(Model& model, std::int32_t& status);

// Nonlinear (or quadratic that the QP path does not take) continuous model: one local solve.
std::int32_t solveNlp(Model& model, std::int32_t& status);
// Integer model with nonlinear or quadratic parts.
std::int32_t solveMinlp(Model& model, std::int32_t& status);
// Several local solves from different starts; the best point is reported as local unless
// the model is known convex. Fills the global result and, with the best point, the
// continuous one; solveNlp's own multistart also sets gop.bestRun and gop.runs.
std::int32_t solveGop(Model& model, std::int32_t& status);

}  // namespace zumra
