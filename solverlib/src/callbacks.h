// Callbacks of a model and what a running solve tells them.
#pragma once

#include <cstdint>
#include <span>

#include "solverlib/include/zumra.h"

namespace zumra {

class Model;

// What a running solve reports; the ZS_*INFO_CB_* items read it during a callback.
struct Progress {
    std::int32_t status = ZS_STATUS_UNKNOWN;
    std::int32_t method = 0;
    std::int32_t iterations = 0;
    std::int32_t branches = 0;
    std::int32_t activeNodes = 0;
    double objective = ZS_INFINITE_VALUE;
    double infeasibility = ZS_INFINITE_VALUE;
    double bestObjective = ZS_INFINITE_VALUE;  // best integer or multistart objective
    double bound = -ZS_INFINITE_VALUE;         // best bound
    double seconds = 0.0;
};

// The state of a callback in progress, so that the callback-information calls can answer;
// it lives in the model's Solution.
struct CallbackContext {
    bool active = false;
    std::int32_t location = 0;
    Progress progress;
    std::span<const double> point;  // the current point, when the solver has one
};

// Publishes progress at location and calls the model's progress callback (and, at
// ZS_LOC_MIP_NEW_SOLUTION, its MIP callback; at the global locations its GOP callback).
// Returns true when a callback asks to stop. Solvers call it from their own progress hooks;
// a model without callbacks costs one test.
bool reportProgress(Model& model, std::int32_t location, const Progress& progress,
                    std::span<const double> point = {});

// True when the model has any progress-type callback.
bool hasProgressCallback(const Model& model);

// Calls the user function of ZS_OP_USER; false when none is set or it fails.
bool callUserFunction(const Model& model, std::span<const double> args, double& result);

}  // namespace zumra
