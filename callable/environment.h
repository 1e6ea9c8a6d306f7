// The environment record behind a callable-interface handle, shared by the exports and
// by the callbacks that the engine calls during a script.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "callable/kesmo_callable.h"
#include "engine/core/ksmtype.h"

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

inline constexpr int ZS_NUM_INT_INFO = 9;
inline constexpr int ZS_NUM_DOUBLE_INFO = 4;
inline constexpr double ZS_UNDEFINED_VALUE = 1e40;

struct ZSenvKsm {
    std::unique_ptr<KSMTYPE, FreeDeleter> state;
    std::int32_t logOpen = 0;
    std::unique_ptr<char[]> scriptCopy;  // null between runs
    const char* readPos = nullptr;       // next unread character of scriptCopy
    ProgressCallback progressCallback = nullptr;
    void* progressUserData = nullptr;
    ErrorCallback errorCallback = nullptr;
    void* errorUserData = nullptr;
    std::vector<void*> pointers;  // pointer number k is element k-1
    std::int32_t pointerCount = 0;
    std::int32_t interruptFlag = 0;
    // When the host was last asked for a stop outside a progress report.
    std::chrono::steady_clock::time_point lastStopPoll{};
    // A progress report asked the host since the last stop poll: the poll need not ask again.
    bool reportedSinceStopPoll = false;
    std::int32_t progressCounts[ZS_NUM_INT_INFO] = {};
    double progressValues[ZS_NUM_DOUBLE_INFO] = {0.0, 0.0, ZS_UNDEFINED_VALUE, ZS_UNDEFINED_VALUE};
};

// The environment whose handle the engine keeps in the word at envSlot (null when none).
inline ZSenvKsm* environmentOf(const std::int64_t* envSlot) {
    if (envSlot == nullptr) return nullptr;
    return reinterpret_cast<ZSenvKsm*>(static_cast<std::intptr_t>(*envSlot));
}

// The environment whose script runs on this thread; callbacks without an envSlot
// argument find it here.
ZSenvKsm* runningEnvironment();

// Clears any pending floating-point exception flags, so callers never see flags raised
// inside the engine.
void clearFloatStatus();
