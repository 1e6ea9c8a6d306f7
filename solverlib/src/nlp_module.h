// The nonlinear solvers (Ipopt, Bonmin and their linear algebra) live in a module of their
// own that the library loads on the first nonlinear solve, so that a process solving only
// linear and integer models never loads them. The module reaches the library's state
// through the table it is handed when it is opened.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zumra {

class Model;
struct Progress;
struct Solution;

// Bumped whenever either table changes, so that a stale module is refused.
inline constexpr std::int32_t kNlpModuleVersion = 1;

struct NlpHost {
    std::int32_t version = kNlpModuleVersion;
    Solution& (*solutionOf)(Model& model) = nullptr;
    bool (*computeSlacks)(const Model& model, std::span<const double> x,
                          std::vector<double>& slacks, double& objective) = nullptr;
    double (*rowInfeasibility)(const Model& model, std::span<const double> x) = nullptr;
    bool (*quadraticConvex)(const Model& model) = nullptr;
    bool (*reportProgress)(Model& model, std::int32_t location, const Progress& progress,
                           std::span<const double> point) = nullptr;
    bool (*hasProgressCallback)(const Model& model) = nullptr;
    bool (*callUserFunction)(const Model& model, std::span<const double> args,
                             double& result) = nullptr;
    std::int32_t (*intParam)(const Model& model, std::int32_t code) = nullptr;
    double (*doubleParam)(const Model& model, std::int32_t code) = nullptr;
    void (*log)(const Model& model, std::string_view line) = nullptr;
    bool (*hasLog)(const Model& model) = nullptr;
};

using NlpSolveFunc = std::int32_t (*)(Model& model, std::int32_t& status);

struct NlpEntries {
    std::int32_t version = kNlpModuleVersion;
    NlpSolveFunc solveNlp = nullptr;
    NlpSolveFunc solveMinlp = nullptr;
    NlpSolveFunc solveGop = nullptr;
};

// The module's one exported function: keeps host (which outlives it) and gives its entries,
// or null when host's version is not its own.
using NlpModuleOpenFunc = const NlpEntries* (*)(const NlpHost* host);
inline constexpr const char* kNlpModuleOpenSymbol = "zumraOpenNlpModule";

}  // namespace zumra
