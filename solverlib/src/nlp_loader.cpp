// The nonlinear solve entries of the library: they open the nonlinear module (from the
// folder this library was loaded from) on first use and pass the solve on to it. When the
// module cannot be opened, the solve answers ZS_ERR_MODULE_MISSING and the model's log says why.
#include <dlfcn.h>

#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "callbacks.h"
#include "environment.h"
#include "modules.h"
#include "nlp_module.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "solvers.h"

#ifndef ZUMRA_NLP_MODULE
#error "ZUMRA_NLP_MODULE names the nonlinear module's file"
#endif

namespace zumra {

namespace {

const NlpHost& hostTable() {
    static const NlpHost host = [] {
        NlpHost h;
        h.solutionOf = &solutionOf;
        h.computeSlacks = &computeSlacks;
        h.rowInfeasibility = &rowInfeasibility;
        h.quadraticConvex = &quadraticConvex;
        h.reportProgress = &reportProgress;
        h.hasProgressCallback = &hasProgressCallback;
        h.callUserFunction = &callUserFunction;
        h.intParam = [](const Model& m, std::int32_t code) { return m.intParam(code); };
        h.doubleParam = [](const Model& m, std::int32_t code) { return m.doubleParam(code); };
        h.log = [](const Model& m, std::string_view line) { m.log(line); };
        h.hasLog = [](const Model& m) { return m.hasLog(); };
        return h;
    }();
    return host;
}

struct LoadedModule {
    const NlpEntries* entries = nullptr;
    std::string failure;  // why it could not be opened
};

// Opened once per process and kept open: the solvers' process-wide state lives in it.
const LoadedModule& nlpModule() {
    static const LoadedModule loaded = [] {
        LoadedModule m;
        const std::string beside = libraryFolder() + ZUMRA_NLP_MODULE;
        void* handle = openModule({beside, ZUMRA_NLP_MODULE_PATH}, m.failure);
        if (handle == nullptr) return m;
        auto open = reinterpret_cast<NlpModuleOpenFunc>(dlsym(handle, kNlpModuleOpenSymbol));
        const NlpEntries* entries = open != nullptr ? open(&hostTable()) : nullptr;
        if (entries == nullptr || entries->version != kNlpModuleVersion ||
            entries->solveNlp == nullptr || entries->solveMinlp == nullptr ||
            entries->solveGop == nullptr) {
            m.failure = beside + ": not a nonlinear module of this library version";
            return m;
        }
        m.entries = entries;
        return m;
    }();
    return loaded;
}

std::int32_t viaModule(Model& model, NlpSolveFunc NlpEntries::*entry, std::int32_t& status) {
    const LoadedModule& m = nlpModule();
    if (m.entries == nullptr) {
        noteModuleFailure(m.failure);
        model.log("Nonlinear solvers not available: " + m.failure);
        status = ZS_STATUS_UNKNOWN;
        return ZS_ERR_MODULE_MISSING;
    }
    return (m.entries->*entry)(model, status);
}

}  // namespace

std::int32_t solveNlp(Model& model, std::int32_t& status) {
    return viaModule(model, &NlpEntries::solveNlp, status);
}

std::int32_t solveMinlp(Model& model, std::int32_t& status) {
    return viaModule(model, &NlpEntries::solveMinlp, status);
}

std::int32_t solveGop(Model& model, std::int32_t& status) {
    return viaModule(model, &NlpEntries::solveGop, status);
}

}  // namespace zumra
