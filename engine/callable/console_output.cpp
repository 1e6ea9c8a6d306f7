// Output of the callable engine build: channel 0 is standard output, any other channel an
// open file. There is no paging and no output suppression here; while an error message
// is being captured, every line also goes into the capture text for the caller's error
// callback.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/callable/console_output.h"
#include "engine/core/host.h"
#include "engine/core/ksmtype.h"
#include "engine/core/output_channels.h"

namespace {

// Characters of `text` that a line shows: up to the first NUL, at most the line width,
// trailing blanks dropped.
std::int32_t visibleLength(const KSMTYPE* state, const char* text, std::int32_t len) {
    if (text == nullptr || len <= 0) return 0;
    std::int32_t limit = len;
    const std::int32_t width = state->OPTIONCOPIES.LINLEN;
    if (width > 0) limit = std::min(limit, width);
    const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(limit));
    if (nul != nullptr) limit = static_cast<std::int32_t>(static_cast<const char*>(nul) - text);
    while (limit > 0 && text[limit - 1] == ' ') --limit;
    return limit;
}

void writeLine(KSMTYPE* state, OUTCHANNEL channel, const char* text, std::int32_t len,
               bool lineEnd) {
    const std::int32_t n = visibleLength(state, text, len);
    if (state->CAPTUREBUFFER.FLAG > 0) appendCapture(state, n > 0 ? text : " ", std::max(n, 1), lineEnd);
    std::FILE* out = channel == 0 ? stdout : channelStream(channel);
    if (out == nullptr) return;
    // A failing write is not reported in this build.
    if (n > 0) std::fwrite(text, 1, static_cast<std::size_t>(n), out);
    if (!lineEnd) return;
    std::fputc('\n', out);
    // Files and the session log are written line by line: a later fault loses none of it.
    if (out != stdout) std::fflush(out);
}

}  // namespace

void appendCapture(KSMTYPE* state, const char* text, std::int32_t n, bool lineEnd) {
    auto& capture = state->CAPTUREBUFFER;
    const std::int32_t capacity = std::min<std::int32_t>(capture.CAPACITY, KSM_CAPTURELEN);
    const std::int32_t length = std::clamp<std::int32_t>(capture.LENGTH, 0, capacity);
    const std::int32_t room = capacity - length - 3;
    std::int32_t added = 0;
    if (room > 0 && n > 0) {
        added = std::min(n, room);
        std::memcpy(capture.TEXT + length, text, static_cast<std::size_t>(added));
    }
    capture.LENGTH = length + added;
    if (lineEnd && room >= 0) {
        capture.TEXT[capture.LENGTH++] = '\r';
        capture.TEXT[capture.LENGTH++] = '\n';
    }
}

void writeStatusLine(KSMTYPE* state, const char* text) {
    if (text == nullptr) return;
    const void* nul = std::memchr(text, '\0', KSM_TEXTLEN);
    const auto len = static_cast<std::int32_t>(
        nul != nullptr ? static_cast<const char*>(nul) - text : KSM_TEXTLEN);
    PUTLINE(state, &state->CUROUTPUT, text, len);
    if (state->SCREENCHANNEL != state->CUROUTPUT) PUTLINE(state, &state->SCREENCHANNEL, text, len);
}

extern "C" {

void PUTLINE(KSMTYPE* state, OUTCHANNEL* channel, const char* text, std::int32_t len) {
    if (state == nullptr || channel == nullptr) return;
    writeLine(state, *channel, text, len, true);
}

void PUTTEXT(KSMTYPE* state, OUTCHANNEL* channel, const char* text, std::int32_t len,
             std::int32_t* newline) {
    if (state == nullptr || channel == nullptr) return;
    writeLine(state, *channel, text, len, newline != nullptr && *newline != 0);
}

std::int32_t ISAPIBUILD() { return -1; }

// Hands the message captured since RECORD(1) to the caller's error callback.
std::int32_t RECORD(void* statePtr, std::int32_t* on) {
    auto* state = static_cast<KSMTYPE*>(statePtr);
    if (state == nullptr || on == nullptr) return 1;
    auto& capture = state->CAPTUREBUFFER;
    if (*on == 0) {
        const std::int32_t capacity = std::min<std::int32_t>(capture.CAPACITY, KSM_CAPTURELEN);
        const std::int32_t end = std::clamp<std::int32_t>(capture.LENGTH, 0, capacity - 1);
        capture.TEXT[end] = '\0';
        SIGERROR(&state->ENVSLOT, &capture.ERRNUM, capture.TEXT);
    }
    capture.LENGTH = 0;
    capture.FLAG = *on;
    return 1;
}

// Status-bar texts become ordinary output lines.
std::int32_t KSBPOST(void* state, std::int32_t*, const char* text) {
    if (state != nullptr) writeStatusLine(static_cast<KSMTYPE*>(state), text);
    return 1;
}

std::int32_t SETPANE0LOCK2(void* state, const char* text, std::int32_t*) {
    if (state != nullptr) writeStatusLine(static_cast<KSMTYPE*>(state), text);
    return 1;
}

// Never called in this build (PUTLINE does not use it); kept harmless.
std::int32_t TEXTOUTF(const char* text, std::int32_t*, std::int32_t* lineEnd, std::int32_t*) {
    if (text != nullptr) std::fputs(text, stdout);
    if (lineEnd != nullptr && *lineEnd != 0) std::fputc('\n', stdout);
    return 1;
}
std::int32_t PRINTB() { return 1; }
std::int32_t MORE() { return 1; }
std::int32_t EBOX(std::int32_t*) { return 1; }

}  // extern "C"
