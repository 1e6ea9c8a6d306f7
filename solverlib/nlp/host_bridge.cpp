// The module's side of the nonlinear module table: the library routines the solvers call,
// passed on to the library that opened the module, and the module's entries.
#include <span>
#include <string_view>
#include <vector>

#include "solverlib/src/callbacks.h"
#include "solverlib/src/environment.h"
#include "solverlib/src/nlp_module.h"
#include "solverlib/src/solution.h"
#include "solverlib/src/solvers.h"

namespace zumra {

namespace {

// Set once, when the library opens the module, before any solve.
const NlpHost* openedBy = nullptr;

const NlpHost& host() { return *openedBy; }

}  // namespace

Solution& solutionOf(Model& model) { return host().solutionOf(model); }

bool computeSlacks(const Model& model, std::span<const double> x, std::vector<double>& slacks,
                   double& objective) {
    return host().computeSlacks(model, x, slacks, objective);
}

double rowInfeasibility(const Model& model, std::span<const double> x) {
    return host().rowInfeasibility(model, x);
}

bool quadraticConvex(const Model& model) { return host().quadraticConvex(model); }

bool reportProgress(Model& model, std::int32_t location, const Progress& progress,
                    std::span<const double> point) {
    return host().reportProgress(model, location, progress, point);
}

bool hasProgressCallback(const Model& model) { return host().hasProgressCallback(model); }

bool callUserFunction(const Model& model, std::span<const double> args, double& result) {
    return host().callUserFunction(model, args, result);
}

std::int32_t Model::intParam(std::int32_t code) const { return host().intParam(*this, code); }

double Model::doubleParam(std::int32_t code) const { return host().doubleParam(*this, code); }

void Model::log(std::string_view line) const { host().log(*this, line); }

bool Model::hasLog() const { return host().hasLog(*this); }

}  // namespace zumra

extern "C" __attribute__((visibility("default"))) const zumra::NlpEntries* zumraOpenNlpModule(
    const zumra::NlpHost* host) {
    static constexpr zumra::NlpEntries entries{zumra::kNlpModuleVersion, &zumra::solveNlp,
                                               &zumra::solveMinlp, &zumra::solveGop};
    if (host == nullptr || host->version != zumra::kNlpModuleVersion) return nullptr;
    zumra::openedBy = host;
    return &entries;
}
