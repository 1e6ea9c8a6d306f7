// Environments of the callable interface and the execution of command scripts on them.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "callable/environment.h"
#include "callable/kesmo_callable.h"
#include "engine/core/ksmtype.h"
#include "engine/core/output_channels.h"
#include "engine/core/session_entry.h"
#include "engine/core/state_init.h"

// Engine exports of subsystems that may not be part of this build yet: taken when the
// engine library has them.
extern "C" {
__attribute__((weak)) std::int32_t DELETEZUMRA(KSMTYPE* state);
__attribute__((weak)) std::int32_t GETVARPRIMAL(KSMTYPE* state, const char* name,
                                                std::int32_t* unused, double* values);
}

namespace {

thread_local ZSenvKsm* currentEnvironment = nullptr;

// Clears the floating-point status when the export returns, on every path.
struct FloatStatusGuard {
    FloatStatusGuard() = default;
    FloatStatusGuard(const FloatStatusGuard&) = delete;
    FloatStatusGuard& operator=(const FloatStatusGuard&) = delete;
    ~FloatStatusGuard() { clearFloatStatus(); }
};

// Makes an environment the running one for the time of a script, restoring the one it
// replaces (a callback may run a script on another environment).
class RunningScope {
public:
    explicit RunningScope(ZSenvKsm* env) : saved_(currentEnvironment) { currentEnvironment = env; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
    ~RunningScope() { currentEnvironment = saved_; }

private:
    ZSenvKsm* saved_;
};

void closeLog(ZSenvKsm& env) {
    if (env.logOpen == 1) {
        RVRTOUT(env.state.get());
        env.logOpen = 0;
    }
}

std::int64_t handleWord(ZSenvKsm* env) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(env));
}

}  // namespace

ZSenvKsm* runningEnvironment() { return currentEnvironment; }

void clearFloatStatus() {
#if defined(__x86_64__)
    // Runs before every progress callback, that is after every generated row. The engine's
    // arithmetic raises its flags in the SSE status word, which is cleared in place; the
    // library's clear stores and reloads the whole x87 environment as well, which is taken
    // only when an x87 flag is up.
    constexpr unsigned kFlags = FE_ALL_EXCEPT;
    if (const unsigned csr = _mm_getcsr(); (csr & kFlags) != 0) _mm_setcsr(csr & ~kFlags);
    if ((static_cast<unsigned>(__builtin_ia32_fnstsw()) & kFlags) != 0) std::feclearexcept(FE_ALL_EXCEPT);
#else
    if (std::fetestexcept(FE_ALL_EXCEPT) != 0) std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

extern "C" {

pZSenvKsm ZScreateEnvKsm() {
    FloatStatusGuard guard;
    std::unique_ptr<ZSenvKsm> env;
    try {
        env = std::make_unique<ZSenvKsm>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const std::int32_t size = SIZEOFKSMTYPE();
    const std::size_t bytes =
        size > 0 && static_cast<std::size_t>(size) >= sizeof(KSMTYPE) ? static_cast<std::size_t>(size)
                                                                       : sizeof(KSMTYPE);
    env->state.reset(static_cast<KSMTYPE*>(std::calloc(1, bytes)));
    if (!env->state) return nullptr;
    INIT(env->state.get());
    env->state->ENVSLOT = handleWord(env.get());
    return env.release();
}

int ZSdeleteEnvKsm(pZSenvKsm env) {
    FloatStatusGuard guard;
    if (env == nullptr) return 3;
    std::unique_ptr<ZSenvKsm> owned(env);
    closeLog(*owned);
    if (DELETEZUMRA != nullptr) DELETEZUMRA(owned->state.get());
    owned->pointers.clear();
    owned->pointerCount = 0;
    return 0;
}

int ZSopenLogFileKsm(pZSenvKsm env, const char* path) {
    FloatStatusGuard guard;
    if (env == nullptr) return 3;
    closeLog(*env);
    if (path == nullptr) return 3;
    std::int32_t status = 1;
    DVRTOUT(env->state.get(), path, &status);
    if (status != 0) return 2;
    env->logOpen = 1;
    return 0;
}

int ZScloseLogFileKsm(pZSenvKsm env) {
    FloatStatusGuard guard;
    if (env == nullptr) return 3;
    closeLog(*env);
    return 0;
}

int ZSsetCallbackSolverKsm(pZSenvKsm env, ProgressCallback callback, void* userData) {
    FloatStatusGuard guard;
    if (env == nullptr) return 3;
    env->progressCallback = callback;
    env->progressUserData = userData;
    return 0;
}

int ZSsetCallbackErrorKsm(pZSenvKsm env, ErrorCallback callback, void* userData) {
    FloatStatusGuard guard;
    if (env == nullptr) return 3;
    env->errorCallback = callback;
    env->errorUserData = userData;
    return 0;
}

int ZSgetCallbackInfoKsm(pZSenvKsm env, int type, void* out) {
    FloatStatusGuard guard;
    if (env == nullptr || out == nullptr) return 3;
    if (type < 0 || type >= ZS_NUM_INT_INFO + ZS_NUM_DOUBLE_INFO) return 4;
    if (type < ZS_NUM_INT_INFO) {
        *static_cast<int*>(out) = env->progressCounts[type];
        return 0;
    }
    // Sentinels of either sign (no bound yet, -1e307 for a minimum) and NaN are no values.
    const double value = env->progressValues[type - ZS_NUM_INT_INFO];
    if (!(std::fabs(value) < 1e30)) return 5;
    *static_cast<double*>(out) = value;
    return 0;
}

// Leaves the floating-point status alone: it is meant to run inside a progress callback.
int ZSgetCallbackVarPrimalKsm(pZSenvKsm env, const char* name, double* values) {
    if (env == nullptr || name == nullptr || values == nullptr) return 3;
    if (GETVARPRIMAL == nullptr) return 5;
    std::int32_t unused = 0;
    switch (GETVARPRIMAL(env->state.get(), name, &unused, values)) {
        case 0: return 0;
        case 1: return 8;
        default: return 5;
    }
}

int ZSsetPointerKsm(pZSenvKsm env, void* address, int* count) {
    FloatStatusGuard guard;
    if (env == nullptr || count == nullptr) return 3;
    try {
        env->pointers.push_back(address);
    } catch (const std::bad_alloc&) {
        env->pointers.clear();
        env->pointers.shrink_to_fit();
        env->pointerCount = 0;
        *count = 0;
        return 1;
    }
    env->pointerCount = static_cast<std::int32_t>(env->pointers.size());
    *count = env->pointerCount;
    return 0;
}

int ZSclearPointersKsm(pZSenvKsm env) {
    FloatStatusGuard guard;
    if (env == nullptr) return 3;
    env->pointers.clear();
    env->pointers.shrink_to_fit();
    env->pointerCount = 0;
    return 0;
}

int ZSexecuteScriptKsm(pZSenvKsm env, const char* script) {
    FloatStatusGuard guard;
    if (env == nullptr || script == nullptr) return 3;
    const std::size_t size = std::strlen(script) + 1;
    try {
        env->scriptCopy = std::make_unique_for_overwrite<char[]>(size);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    std::memcpy(env->scriptCopy.get(), script, size);
    env->readPos = env->scriptCopy.get();

    std::int32_t ran = 0;
    {
        RunningScope running(env);
        std::int64_t handle = handleWord(env);
        env->state->ENVSLOT = handle;
        ran = KESMO(env->state.get(), &handle);
    }
    env->readPos = nullptr;
    env->scriptCopy.reset();
    return ran != 0 ? 0 : 1;
}

int ZSsetAutoTakeKsm(pZSenvKsm env, int enabled) {
    FloatStatusGuard guard;
    if (env == nullptr) return 3;
    env->state->NOAUTOTAKE = enabled != 0 ? 0 : 1;
    return 0;
}

}  // extern "C"
