// One-call script runners for callers that keep no environment handle: each makes a
// fresh environment, runs one script and deletes the environment again.
#include <cstdint>
#include <memory>

#include "callable/environment.h"
#include "callable/kesmo_callable.h"

namespace {

// Ties an environment to the scope of the runner that made it, so that a return after any failed
// step still goes through ZSdeleteEnvKsm, which closes an open log before freeing the engine
// state.
struct EnvironmentDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};
using EnvironmentHandle = std::unique_ptr<ZSenvKsm, EnvironmentDeleter>;

}  // namespace

extern "C" {

void KMCSCRIPT(ScriptRequest* request, int* level, int* status) {
    if (status == nullptr) return;
    if (request == nullptr || level == nullptr || request->script == nullptr || *level < 1 ||
        *level > 4) {
        *status = 1;
        return;
    }
    EnvironmentHandle env(ZScreateEnvKsm());
    if (!env) {
        *status = 2;
        return;
    }
    ZSclearPointersKsm(env.get());
    // A null path at level 2 or above means a run without a log; passed on, it would come back as
    // 3 and end the call.
    const bool withLog = *level >= 2 && request->logPath != nullptr;
    if (withLog && ZSopenLogFileKsm(env.get(), request->logPath) != 0) {
        *status = 3;
        return;
    }
    if (*level == 4 && request->pointers != nullptr) {
        // The environment is fresh, so entry i of the list, from 0, becomes pointer number i + 1.
        for (void** p = request->pointers; *p != nullptr; ++p) {
            int count = 0;
            if (ZSsetPointerKsm(env.get(), *p, &count) != 0) {
                *status = 2;
                return;
            }
        }
    }
    // Errors met by the script itself still give status 0; only a session that could not run ends
    // here.
    if (ZSexecuteScriptKsm(env.get(), request->script) != 0) {
        *status = 2;
        return;
    }
    if (withLog) ZScloseLogFileKsm(env.get());
    *status = 0;
}

void KMVBSCRIPT(const char* script, const char* logPath, int* count, void* base, int* offsets,
                int* status) {
    if (status == nullptr) return;
    if (script == nullptr || offsets == nullptr) {
        *status = 1;
        return;
    }
    EnvironmentHandle env(ZScreateEnvKsm());
    if (!env) {
        *status = 2;
        return;
    }
    ZSclearPointersKsm(env.get());
    // Opened before the offsets are checked: a call refused for a bad offset has already created
    // or emptied the log.
    if (logPath != nullptr && ZSopenLogFileKsm(env.get(), logPath) != 0) {
        *status = 2;
        return;
    }
    // Read before count is looked at, so offsets needs one readable element even when *count is 0.
    if (offsets[0] != 0) {
        if (base == nullptr || count == nullptr) {
            *status = 1;
            return;
        }
        // Offsets count 8-byte elements of the caller's array from 1; one below 1 would
        // point before the array.
        for (int i = 0; i < *count; ++i) {
            if (offsets[i] < 1) {
                *status = 1;
                return;
            }
        }
        auto* elements = static_cast<unsigned char*>(base);
        for (int i = 0; i < *count; ++i) {
            int registered = 0;
            // Offsets 1 and 4 give base and base + 24 bytes. Widening before the multiplication
            // keeps large offsets from overflowing int.
            void* address = elements + static_cast<std::ptrdiff_t>(offsets[i] - 1) * 8;
            if (ZSsetPointerKsm(env.get(), address, &registered) != 0) {
                *status = 2;
                return;
            }
        }
    }
    if (ZSexecuteScriptKsm(env.get(), script) != 0) {
        *status = 2;
        return;
    }
    if (logPath != nullptr) ZScloseLogFileKsm(env.get());
    *status = 0;
}

}  // extern "C"
