// The library's entries into the simplex, branch-and-cut and model-file code: they open the
// COIN-OR module on first use (from the folder of this library, where it is installed
// beside it and where the build puts it, else from the build's own path) and pass the call
// on. When it cannot be opened, each answers ZS_ERR_MODULE_MISSING.
#include <dlfcn.h>

#include <string>

#include "coin_module.h"
#include "environment.h"
#include "modules.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "solvers.h"

#ifndef ZUMRA_COIN_MODULE
#error "ZUMRA_COIN_MODULE names the COIN-OR module's file, ZUMRA_COIN_MODULE_PATH where it is built"
#endif

namespace zumra {

namespace {

// Opened once per process and kept open; null when it cannot be.
const CoinEntries* coinModule() {
    static const CoinEntries* const entries = []() -> const CoinEntries* {
        std::string failure;
        const std::string beside = libraryFolder() + ZUMRA_COIN_MODULE;
        // Under a sanitizer the loader searches from its runtime, not from here: paths only.
        void* handle = openModule({beside, ZUMRA_COIN_MODULE_PATH}, failure);
        if (handle == nullptr) {
            noteModuleFailure(failure);
            return nullptr;
        }
        auto open = reinterpret_cast<CoinModuleOpenFunc>(dlsym(handle, kCoinModuleOpenSymbol));
        const CoinEntries* e = open != nullptr ? open() : nullptr;
        if (e == nullptr || e->version != kCoinModuleVersion) {
            noteModuleFailure(beside + ": not a COIN-OR module of this library version");
            return nullptr;
        }
        return e;
    }();
    return entries;
}

std::int32_t missing(const Model& model) {
    model.log("COIN-OR solvers not available: " + lastModuleFailure());
    return ZS_ERR_MODULE_MISSING;
}

template <class Entry, class... Args>
int32_t onHandle(Entry CoinEntries::*entry, Args... args) {
    const CoinEntries* e = coinModule();
    return e != nullptr ? (e->*entry)(args...) : ZS_ERR_MODULE_MISSING;
}

// An entry of the module called on a loaded model: without the module, its log says why.
template <class Entry, class... Args>
std::int32_t onModel(Entry CoinEntries::*entry, Model& model, Args&... args) {
    const CoinEntries* e = coinModule();
    return e != nullptr ? (e->*entry)(model, args...) : missing(model);
}

}  // namespace

std::int32_t solveLp(Model& model, std::int32_t method, std::int32_t& status) {
    if (coinModule() == nullptr) status = ZS_STATUS_UNKNOWN;
    return onModel(&CoinEntries::solveLp, model, method, status);
}

std::int32_t solveQp(Model& model, std::int32_t& status) {
    if (coinModule() == nullptr) status = ZS_STATUS_UNKNOWN;
    return onModel(&CoinEntries::solveQp, model, status);
}

std::int32_t solveMilp(Model& model, std::int32_t& status) {
    if (coinModule() == nullptr) status = ZS_STATUS_UNKNOWN;
    return onModel(&CoinEntries::solveMilp, model, status);
}

std::int32_t computeRanges(Model& model) { return onModel(&CoinEntries::computeRanges, model); }

std::int32_t computeNonlinearRanges(Model& model) {
    return onModel(&CoinEntries::computeNonlinearRanges, model);
}

std::int32_t computeFixedDuals(Model& model) { return onModel(&CoinEntries::computeFixedDuals, model); }

}  // namespace zumra

using zumra::CoinEntries;
using zumra::onHandle;

extern "C" {

int32_t ZSfindIIS(ZSmodel model, int32_t level) {
    return onHandle(&CoinEntries::findIIS, model, level);
}

int32_t ZSgetIIS(ZSmodel model, int32_t* nSufRows, int32_t* nNecRows, int32_t* rows,
                 int32_t* nSufBounds, int32_t* nNecBounds, int32_t* cols, int32_t* boundTypes) {
    return onHandle(&CoinEntries::getIIS, model, nSufRows, nNecRows, rows, nSufBounds, nNecBounds,
                    cols, boundTypes);
}

int32_t ZSfindIUS(ZSmodel model, int32_t level) {
    return onHandle(&CoinEntries::findIUS, model, level);
}

int32_t ZSgetIUS(ZSmodel model, int32_t* nSuf, int32_t* nNec, int32_t* cols) {
    return onHandle(&CoinEntries::getIUS, model, nSuf, nNec, cols);
}

int32_t ZSreadMPSFile(ZSmodel handle, const char* file, int32_t format) {
    return onHandle(&CoinEntries::readMPSFile, handle, file, format);
}

int32_t ZSreadLPFile(ZSmodel handle, const char* file) {
    return onHandle(&CoinEntries::readLPFile, handle, file);
}

int32_t ZSwriteMPSFile(ZSmodel handle, const char* file, int32_t format) {
    return onHandle(&CoinEntries::writeMPSFile, handle, file, format);
}

int32_t ZSwriteLPFile(ZSmodel handle, const char* file) {
    return onHandle(&CoinEntries::writeLPFile, handle, file);
}

int32_t ZSwriteZUMRAFile(ZSmodel handle, const char* file) {
    return onHandle(&CoinEntries::writeZUMRAFile, handle, file);
}

}  // extern "C"
