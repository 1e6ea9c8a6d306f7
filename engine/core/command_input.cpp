#include "engine/core/command_input.h"

#include <algorithm>
#include <cstring>

#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

namespace {
constexpr std::int32_t kErrTakeDepth = 6;
constexpr std::int32_t kErrOpen = 7;
constexpr std::size_t kErrFileKept = 256;
constexpr const char* kStartupFile = "AUTOKM.DAT";

// TAKEMAX, never beyond the room of TAKESTACK.
bool stackFull(const KSMTYPE* state) {
    return state->TAKEDEPTH >= std::min(state->TAKEMAX, KSM_STACKMAX);
}

void report(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void pushFile(KSMTYPE* state, std::FILE* f) {
    state->CMDINPUT = streamInput(f);
    ++state->TAKEDEPTH;
    state->TAKESTACK[state->TAKEDEPTH] = state->CMDINPUT;
}
}  // namespace

bool popCommandFile(KSMTYPE* state) {
    const std::int64_t ended = state->CMDINPUT;
    if (std::FILE* f = inputStream(ended)) std::fclose(f);
    state->CMDINPUT = state->CONSOLECHANNEL;
    state->TAKEDEPTH = std::clamp(state->TAKEDEPTH, 0, KSM_STACKMAX);
    if (state->TAKEDEPTH > 0) state->TAKESTACK[state->TAKEDEPTH--] = 0;
    // Entries that still name the closed file (an in-memory script started over it) go
    // with it: nothing may read a closed stream.
    while (state->TAKEDEPTH > 0 && inputStream(ended) != nullptr &&
           state->TAKESTACK[state->TAKEDEPTH] == ended)
        state->TAKESTACK[state->TAKEDEPTH--] = 0;
    if (state->TAKEDEPTH > 0) state->CMDINPUT = state->TAKESTACK[state->TAKEDEPTH];
    // Model text stops where its file does: the outer input is not read as more text.
    if (state->TAKEFLOOR > 0 && state->TAKEDEPTH < state->TAKEFLOOR) {
        state->TAKEFLOOR = -1;
        return false;
    }
    return state->TAKEDEPTH > 0;
}

extern "C" {

void TAKE(std::int32_t* pool, KSMTYPE* state, const char* path) {
    if (stackFull(state)) {
        report(pool, state, kErrTakeDepth);
        return;
    }
    if (std::FILE* f = openTextStream(path, "rt")) {
        pushFile(state, f);
    } else {
        std::memset(state->ERRFILE, ' ', KSM_TEXTLEN);
        state->ERRFILE[KSM_TEXTLEN] = '\0';
        std::memcpy(state->ERRFILE, path, strnlen(path, kErrFileKept));
        report(pool, state, kErrOpen);
    }
    state->CMDLEN = 0;
    state->CMDCURSOR = 1;
}

void DOMEMTAKE(KSMTYPE* state, std::int32_t* status) {
    if (stackFull(state)) {
        report(nullptr, state, kErrTakeDepth);
        *status = 1;
        return;
    }
    ++state->TAKEDEPTH;
    state->TAKESTACK[state->TAKEDEPTH] = state->CMDINPUT;
    *status = 0;
    state->CMDLEN = 0;
    state->CMDINPUT = MEMTAKEINPUT;
    state->CMDCURSOR = 1;
}

void UNDOMEMTAKE(KSMTYPE* state) {
    if (state->TAKEDEPTH < 1) return;
    state->CMDINPUT = state->TAKESTACK[state->TAKEDEPTH];
    --state->TAKEDEPTH;
    state->CMDLEN = 0;
    state->CMDCURSOR = 1;
}

void AUTOTAKE(KSMTYPE* state) {
    if (stackFull(state)) return;
    std::FILE* f = openTextStream(kStartupFile, "rt");
    if (f == nullptr) return;
    // At the start of a session the stack is empty and this is entry 1; pushing keeps
    // any file that is already open reachable.
    pushFile(state, f);
    state->CMDLEN = 0;
}

void CLOSETAKES(KSMTYPE* state) {
    // Entries saved by DOMEMTAKE may repeat a file or hold the console and the in-memory
    // marker: close each stream once.
    std::FILE* closed[KSM_STACKMAX + 2] = {};
    std::int32_t nClosed = 0;
    auto closeOnce = [&](std::int64_t input) {
        std::FILE* f = inputStream(input);
        if (f == nullptr) return;
        for (std::int32_t i = 0; i < nClosed; ++i)
            if (closed[i] == f) return;
        closed[nClosed++] = f;
        std::fclose(f);
    };
    if (state->TAKEDEPTH > 0) {
        closeOnce(state->CMDINPUT);
        for (std::int32_t d = std::min(state->TAKEDEPTH, KSM_STACKMAX); d >= 1; --d) {
            closeOnce(state->TAKESTACK[d]);
            state->TAKESTACK[d] = 0;
        }
    }
    state->TAKEDEPTH = 0;
    state->CMDINPUT = state->CONSOLECHANNEL;
}

}  // extern "C"
