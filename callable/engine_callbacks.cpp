// The callbacks that the callable build of the engine imports from this library: script
// input, @POINTER data, error messages, progress and interruption. Each finds its
// environment through the handle word at envSlot.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "callable/environment.h"
#include "engine/core/host.h"

namespace {

// Address of pointer number k, or null for a bad k.
void* pointerAddress(const ZSenvKsm& env, const std::int32_t* k) {
    if (k == nullptr || *k < 1 || *k > env.pointerCount) return nullptr;
    return env.pointers[static_cast<std::size_t>(*k - 1)];
}

// The caller's code must not see flags raised inside the engine.
std::int32_t callProgress(ZSenvKsm& env) {
    clearFloatStatus();
    env.reportedSinceStopPoll = true;
    return env.progressCallback(&env, 0, env.progressUserData);
}

// Types 0..6 of STATUPD codes 1..7.
constexpr int kStatusCodeType[8] = {-1, 0, 3, 5, 1, 6, 4, 2};

}  // namespace

extern "C" {

std::int32_t GETCALLINPUT(std::int64_t* envSlot, char* line, std::int32_t* n) {
    if (n == nullptr) return 0;
    const std::int32_t capacity = *n;
    *n = 0;
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->readPos == nullptr || line == nullptr) return 0;
    const char* p = env->readPos;
    if (*p == '\0') return 0;
    // The line ends at the first CR, LF or NUL, or at the capacity: found a short block at
    // a time, which never reads past the text's NUL nor far beyond a short line's end.
    constexpr std::size_t kBlock = 64;
    const std::size_t cap = static_cast<std::size_t>(std::max(capacity, 0));
    std::size_t count = 0;
    while (count < cap) {
        const char* at = p + count;
        const std::size_t block = std::min(kBlock, cap - count);
        std::size_t upto = strnlen(at, block);
        if (const void* lf = std::memchr(at, '\n', upto))
            upto = static_cast<std::size_t>(static_cast<const char*>(lf) - at);
        if (const void* cr = std::memchr(at, '\r', upto))
            upto = static_cast<std::size_t>(static_cast<const char*>(cr) - at);
        count += upto;
        if (upto < block) break;  // the line ended inside this block
    }
    std::memcpy(line, p, count);
    *n = static_cast<std::int32_t>(count);
    const char* end = p + count;
    // Exactly one line end is passed over, so that an empty line is an empty answer.
    const bool ended = *end == '\0' || *end == '\r' || *end == '\n';
    if (*end == '\r' && end[1] == '\n') end += 2;
    else if (*end == '\r' || *end == '\n') ++end;
    env->readPos = end;
    return ended ? 1 : 2;
}

std::int32_t GETPTRNAMES(std::int64_t* envSlot, std::int32_t* k, std::int32_t* maxLines,
                         std::int32_t* width, char* buffer, std::int32_t* nLines,
                         std::int32_t* nTotal) {
    if (nLines != nullptr) *nLines = 0;
    if (nTotal != nullptr) *nTotal = 0;
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->pointerCount == 0) return 0;
    const auto* text = static_cast<const char*>(pointerAddress(*env, k));
    if (text == nullptr) return 1;
    const std::int32_t w = width != nullptr ? std::max<std::int32_t>(*width, 0) : 0;
    const std::int32_t limit = maxLines != nullptr ? std::max<std::int32_t>(*maxLines, 0) : 0;

    std::int32_t names = 0;
    std::int32_t column = 0;  // characters of the current name, 0 between names
    const auto endName = [&] {
        if (column == 0) return;  // an empty line
        if (names < limit && buffer != nullptr) {
            char* field = buffer + static_cast<std::ptrdiff_t>(names) * w;
            if (column < w) std::memset(field + column, ' ', static_cast<std::size_t>(w - column));
        }
        ++names;
        column = 0;
    };
    for (const char* p = text; *p != '\0'; ++p) {
        const char c = *p;
        if (c == ' ') continue;
        if (c == '\n' || c == '\r') {
            endName();
            continue;
        }
        if (names < limit && buffer != nullptr && column < w)
            buffer[static_cast<std::ptrdiff_t>(names) * w + column] = c;
        ++column;
    }
    endName();
    if (nTotal != nullptr) *nTotal = names;
    if (nLines != nullptr) *nLines = std::min(names, limit);
    return 0;
}

std::int32_t GETPTRVALS(std::int64_t* envSlot, std::int32_t* k, std::int32_t* n, double* values) {
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->pointerCount == 0) return 0;
    const auto* source = static_cast<const double*>(pointerAddress(*env, k));
    if (source == nullptr) return 1;
    if (n != nullptr && *n > 0 && values != nullptr)
        std::memcpy(values, source, static_cast<std::size_t>(*n) * sizeof(double));
    return 0;
}

std::int32_t PUTPTRVALS(std::int64_t* envSlot, std::int32_t* k, std::int32_t* n,
                        const double* values) {
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->pointerCount == 0) return 0;
    auto* target = static_cast<double*>(pointerAddress(*env, k));
    if (target == nullptr) return 1;
    if (n != nullptr && *n > 0 && values != nullptr)
        std::memcpy(target, values, static_cast<std::size_t>(*n) * sizeof(double));
    return 0;
}

std::int32_t PUTPTRSET(std::int64_t* envSlot, std::int32_t* k, std::int32_t* n, const char* text) {
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->pointerCount == 0) return 0;
    auto* target = static_cast<char*>(pointerAddress(*env, k));
    if (target == nullptr) return 1;
    if (n != nullptr && *n > 0 && text != nullptr)
        std::memcpy(target, text, static_cast<std::size_t>(*n));
    return 0;
}

std::int32_t SIGERROR(std::int64_t* envSlot, std::int32_t* errnum, const char* text) {
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->errorCallback == nullptr) return 0;
    env->errorCallback(env, env->errorUserData, errnum != nullptr ? *errnum : 0,
                       text != nullptr ? text : "");
    clearFloatStatus();
    return 0;
}

// No window to show it in: the text goes to standard error under the same caption.
std::int32_t SIGBOXF(const char* text) {
    std::fprintf(stderr, "SIGBOXF: %s\n", text != nullptr ? text : "");
    std::fflush(stderr);
    return 1;
}

std::int32_t STATUPD(std::int64_t* envSlot, std::int32_t* code, std::int32_t* value) {
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->progressCallback == nullptr || code == nullptr || value == nullptr)
        return 1;
    if (*code == 0 && *value == 0) {
        std::fill_n(env->progressCounts, 7, 0);
        env->interruptFlag = 0;
        return 1;
    }
    const std::int32_t magnitude = *code < 0 ? -*code : *code;
    if (magnitude >= 1 && magnitude <= 7) env->progressCounts[kStatusCodeType[magnitude]] = *value;
    const std::int32_t answer = callProgress(*env);
    if (env->interruptFlag == 0 && answer != 0) env->interruptFlag = 1;
    return 1;
}

// The whole engine runs on the caller's thread and there is no message queue to look at;
// this is also called from worker threads, so it touches no environment.
std::int32_t WINDOZ() {
    clearFloatStatus();
    return 0;
}

// Only the script's own thread has a running environment. Work that posts no progress (a
// calc loop) asks the host here too, at most every 50 ms, so that a stop reaches it.
std::int32_t USERINTERRUPT() {
    ZSenvKsm* env = runningEnvironment();
    if (env == nullptr) return 0;
    // Generation reports every row and polls right after: that report was the host's
    // chance to stop the run, so the clock is not read per row.
    if (env->reportedSinceStopPoll) {
        env->reportedSinceStopPoll = false;
    } else if (env->interruptFlag == 0 && env->progressCallback != nullptr) {
        const auto now = std::chrono::steady_clock::now();
        if (now - env->lastStopPoll >= std::chrono::milliseconds(50)) {
            env->lastStopPoll = now;
            if (callProgress(*env) != 0) env->interruptFlag = 1;
        }
    }
    return env->interruptFlag;
}

std::int32_t WATSUPGEN(std::int64_t* envSlot, std::int32_t* progress) {
    if (progress == nullptr) return 0;
    progress[5] = 0;
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->progressCallback == nullptr) return 0;
    env->progressCounts[5] = progress[6];
    env->progressCounts[6] = progress[7];
    env->progressCounts[4] = progress[8];
    env->progressCounts[2] = progress[9];
    const std::int32_t answer = callProgress(*env);
    progress[5] = answer != 0 ? 1 : 0;
    return answer;
}

std::int32_t NWATSUPC(std::int64_t* envSlot, std::int32_t* progress, double* values) {
    if (progress == nullptr) return 0;
    progress[5] = 0;
    ZSenvKsm* env = environmentOf(envSlot);
    if (env == nullptr || env->progressCallback == nullptr) return 0;
    env->progressCounts[7] = progress[3];
    env->progressCounts[8] = progress[4];
    if (values != nullptr) std::copy_n(values, ZS_NUM_DOUBLE_INFO, env->progressValues);
    const std::int32_t answer = callProgress(*env);
    progress[5] = answer != 0 ? 1 : 0;
    return answer;
}

}  // extern "C"
