// Registration of a model's callbacks, the dispatch that solvers call while they run, and
// the callback-information calls.
#include "callbacks.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "environment.h"
#include "solution.h"

namespace zumra {

// The user function set by ZSsetUsercalc does not count here, so a model with only that one gets
// no progress reports.
bool hasProgressCallback(const Model& model) {
    return model.callback.func != nullptr || model.mipCallback.func != nullptr ||
           model.gopCallback.func != nullptr;
}

bool reportProgress(Model& model, std::int32_t location, const Progress& progress,
                    std::span<const double> point) {
    // Leaving here publishes nothing and answers false, so the solve goes on.
    if (!hasProgressCallback(model)) return false;
    // Held so that a callback that reloads the model cannot free the store under us.
    solutionOf(model);
    // The pointer is dereferenced without a test, so the call above must have left model.solution
    // set. It is copied, not referenced, because only a second owner keeps the object alive if a
    // callback replaces model.solution.
    const std::shared_ptr<Solution> keep = model.solution;
    Solution& sol = *keep;
    // A nested solve from inside the callback has callbacks of its own: keep ours.
    const CallbackContext outer = sol.callback;
    sol.callback.active = true;
    sol.callback.location = location;
    sol.callback.progress = progress;
    // Only a view is stored: the caller's array must stay alive until the callbacks return. With
    // the default empty point, ZSgetCallbackSolution answers ZS_ERR_NO_SOLUTION for a model that
    // has columns.
    sol.callback.point = point;
    bool stop = false;
    // The new-solution callback goes first, so that the progress callback at the same
    // location already sees what it kept of the new incumbent.
    if (location == ZS_LOC_MIP_NEW_SOLUTION && model.mipCallback.func != nullptr)
        stop = model.mipCallback.func(model.handle, location, model.mipCallback.data) != 0;
    // The call stands left of the || so that it runs even when the MIP callback has already asked
    // to stop; the other way round it would be skipped. The GOP call below follows the same rule.
    if (model.callback.func != nullptr)
        stop = model.callback.func(model.handle, location, model.callback.data) != 0 || stop;
    const bool global =
        location == ZS_LOC_GOP || location == ZS_LOC_MSW || location == ZS_LOC_MSW_NEW_SOLUTION;
    if (global && model.gopCallback.func != nullptr)
        stop = model.gopCallback.func(model.handle, location, model.gopCallback.data) != 0 || stop;
    // After the outermost report this puts back an inactive context, so the information calls
    // answer ZS_ERR_NOT_IN_CALLBACK again and the view of the point is dropped.
    sol.callback = outer;
    return stop;
}

bool callUserFunction(const Model& model, std::span<const double> args, double& result) {
    if (model.usercalc == nullptr) return false;
    // The function works on its own copy, so nothing it does to the array reaches args. Its value
    // likewise lands in a local first: on a nonzero return code, result keeps what it held before.
    std::vector<double> copy(args.begin(), args.end());
    double value = 0.0;
    const std::int32_t rc = model.usercalc(model.handle, static_cast<std::int32_t>(copy.size()),
                                           copy.data(), model.usercalcData, &value);
    if (rc != 0) return false;
    result = value;
    return true;
}

namespace {

// Runs f on the model behind the handle and turns exceptions into return codes, so that none
// thrown inside it crosses the extern "C" boundary into the caller.
template <typename F>
std::int32_t onModel(ZSmodel handle, F&& f) {
    try {
        auto m = findModel(handle);
        if (!m) return ZS_ERR_INVALID_HANDLE;
        return f(*m);
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

// Shared by the three information calls below, which therefore give the same answers. The context
// is read from the model's current solution, the place where reportProgress published it.
std::int32_t callbackInfo(ZSmodel handle, std::int32_t location, std::int32_t item, void* result) {
    return onModel(handle, [&](Model& m) {
        const Solution* sol = m.solution.get();
        if (sol == nullptr || !sol->callback.active) return ZS_ERR_NOT_IN_CALLBACK;
        (void)location;  // items answer for the callback in progress, whatever location asked
        return infoItem(m, item, result);
    });
}

}  // namespace

}  // namespace zumra

extern "C" {

int32_t ZSsetCallback(ZSmodel model, ZScallback func, void* userData) {
    return zumra::onModel(model, [&](zumra::Model& m) {
        m.callback.func = func;
        // A null func unregisters the callback, and the user data goes with it so that no stale
        // pointer is kept. The other setters do the same.
        m.callback.data = func != nullptr ? userData : nullptr;
        return ZS_OK;
    });
}

int32_t ZSsetMIPCallback(ZSmodel model, ZScallback func, void* userData) {
    return zumra::onModel(model, [&](zumra::Model& m) {
        m.mipCallback.func = func;
        m.mipCallback.data = func != nullptr ? userData : nullptr;
        return ZS_OK;
    });
}

int32_t ZSsetGOPCallback(ZSmodel model, ZScallback func, void* userData) {
    return zumra::onModel(model, [&](zumra::Model& m) {
        m.gopCallback.func = func;
        m.gopCallback.data = func != nullptr ? userData : nullptr;
        return ZS_OK;
    });
}

int32_t ZSsetUsercalc(ZSmodel model, ZSusercalc func, void* userData) {
    return zumra::onModel(model, [&](zumra::Model& m) {
        m.usercalc = func;
        m.usercalcData = func != nullptr ? userData : nullptr;
        return ZS_OK;
    });
}

int32_t ZSgetCallbackInfo(ZSmodel model, int32_t location, int32_t item, void* result) {
    return zumra::callbackInfo(model, location, item, result);
}

int32_t ZSgetCallbackSolution(ZSmodel model, double* primal) {
    return zumra::onModel(model, [&](zumra::Model& m) {
        const zumra::Solution* sol = m.solution.get();
        if (sol == nullptr || !sol->callback.active) return ZS_ERR_NOT_IN_CALLBACK;
        if (primal == nullptr) return ZS_ERR_INVALID_ARGUMENT;
        const auto n = static_cast<std::size_t>(m.store.numColumns());
        const std::span<const double> point = sol->callback.point;
        // A longer point is accepted and cut: with 3 columns and a point of 5 values, the first 3
        // are copied. The caller's array must have room for one value per column.
        if (point.size() < n) return ZS_ERR_NO_SOLUTION;
        std::copy_n(point.begin(), n, primal);
        return ZS_OK;
    });
}

int32_t ZSgetQuickbackInfo(ZSmodel model, int32_t location, int32_t item, void* result) {
    return zumra::callbackInfo(model, location, item, result);
}

int32_t ZSgetMIPCallbackInfo(ZSmodel model, int32_t location, int32_t item, void* result) {
    return zumra::callbackInfo(model, location, item, result);
}

}  // extern "C"
