// The simplex, branch-and-cut and model-file code over COIN-OR (Clp, Cbc, Cgl, Osi,
// CoinUtils and the LAPACK and BLAS beneath them) lives in a module of its own, which the
// library opens on the first call that needs it: a run that solves nothing never loads
// those libraries. Unlike the nonlinear module, it calls the library's own routines
// directly (it is linked against the library, which exports them to it).
#pragma once

#include <cstdint>

#include "solverlib/include/zumra.h"

namespace zumra {

class Model;

// Bumped whenever the table changes, so that a stale module is refused.
inline constexpr std::int32_t kCoinModuleVersion = 1;

struct CoinEntries {
    std::int32_t version = kCoinModuleVersion;
    std::int32_t (*solveLp)(Model& model, std::int32_t method, std::int32_t& status) = nullptr;
    std::int32_t (*solveQp)(Model& model, std::int32_t& status) = nullptr;
    std::int32_t (*solveMilp)(Model& model, std::int32_t& status) = nullptr;
    std::int32_t (*computeRanges)(Model& model) = nullptr;
    std::int32_t (*computeNonlinearRanges)(Model& model) = nullptr;
    std::int32_t (*computeFixedDuals)(Model& model) = nullptr;
    int32_t (*findIIS)(ZSmodel model, int32_t level) = nullptr;
    int32_t (*getIIS)(ZSmodel model, int32_t* nSufRows, int32_t* nNecRows, int32_t* rows,
                      int32_t* nSufBounds, int32_t* nNecBounds, int32_t* cols,
                      int32_t* boundTypes) = nullptr;
    int32_t (*findIUS)(ZSmodel model, int32_t level) = nullptr;
    int32_t (*getIUS)(ZSmodel model, int32_t* nSuf, int32_t* nNec, int32_t* cols) = nullptr;
    int32_t (*readMPSFile)(ZSmodel model, const char* file, int32_t format) = nullptr;
    int32_t (*readLPFile)(ZSmodel model, const char* file) = nullptr;
    int32_t (*writeMPSFile)(ZSmodel model, const char* file, int32_t format) = nullptr;
    int32_t (*writeLPFile)(ZSmodel model, const char* file) = nullptr;
    int32_t (*writeZUMRAFile)(ZSmodel model, const char* file) = nullptr;
};

// The module's one exported function: its entries.
using CoinModuleOpenFunc = const CoinEntries* (*)();
inline constexpr const char* kCoinModuleOpenSymbol = "zumraOpenCoinModule";

}  // namespace zumra
