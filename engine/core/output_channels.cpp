/*
 * Tells real streams from small channel codes, reads the command line character by character, and
 * diverts output to a file and back. The reading functions share CMDLINE, CMDCURSOR and CMDLEN in
 * the state, with positions counted from 1. DVRTOUT and RVRTOUT work as a pair on SCREENCHANNEL
 * and CUROUTPUT, and the report helpers write to whatever CUROUTPUT then holds.
 */
#include "engine/core/output_channels.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// The first page is never mapped and user space ends far below 2^56: values outside
// that range are codes (screen, console, the in-memory marker), not streams.
constexpr std::uint64_t kLowestStream = 65536;
constexpr std::uint64_t kStreamLimit = std::uint64_t{1} << 56;
constexpr std::size_t kDivertPathMax = 512;
}  // namespace

std::FILE* channelStream(OUTCHANNEL channel) {
    if (channel < kLowestStream || channel >= kStreamLimit) return nullptr;
    return reinterpret_cast<std::FILE*>(static_cast<std::uintptr_t>(channel));
}

// Negative inputs are turned away before the cast, since MEMTAKEINPUT (-32000) would become a huge
// unsigned number.
std::FILE* inputStream(std::int64_t input) {
    if (input < 0) return nullptr;
    return channelStream(static_cast<OUTCHANNEL>(input));
}

std::FILE* openTextStream(const char* name, const char* mode) {
    // Streams are text streams on this platform; drop the text-mode letter.
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't') m += *c;
    // A mode of nothing but "t" leaves no mode for fopen, so it counts as a failed open.
    if (m.empty()) return nullptr;
    return std::fopen(name, m.c_str());
}

bool typedAnswers(const KSMTYPE* state) {
    return ISAPIBUILD() == 0 && state->CMDINPUT == state->CONSOLECHANNEL;
}

extern "C" {

void PROMPTLINE(KSMTYPE* state, const char* prompt, std::int32_t* pairs) {
    std::int32_t comments = 1;
    GETCMDLINE(state, prompt, pairs, state->CMDLINE, &state->LINECAP, &state->CMDCURSOR,
               &state->CMDLEN, &comments);
}

char NEXTCMDCHR(KSMTYPE* state) {
    std::int32_t i = state->CMDCURSOR + 1;
    // A negative cursor would index before the start of CMDLINE.
    if (i < 1) i = 1;
    while (i <= state->CMDLEN && state->CMDLINE[i - 1] == ' ') ++i;
    if (i <= state->CMDLEN && state->CMDLINE[i - 1] != state->COMMENTCH) {
        state->CMDCURSOR = i;
        return state->CMDLINE[i - 1];
    }
    // Used up, or the rest is a comment: read a continuation line.
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
    std::int32_t pairs = 1;
    PROMPTLINE(state, state->PROMPTCONT, &pairs);
    // The cursor must lie inside the line just read; an ended input leaves CMDLEN at 0 and yields
    // a blank.
    if (state->CMDLEN < 1 || state->CMDCURSOR < 1 || state->CMDCURSOR > state->CMDLEN) return ' ';
    return state->CMDLINE[state->CMDCURSOR - 1];
}

void DVRTOUT(KSMTYPE* state, const char* path, std::int32_t* status) {
    *status = 1;
    // Equal and non-zero channels mean a divert is in effect; opening another would lose the first
    // stream before it is closed. The status is already 1 here.
    if (state->SCREENCHANNEL == state->CUROUTPUT && state->SCREENCHANNEL != 0) return;
    const std::string name(path, strnlen(path, kDivertPathMax));
    std::FILE* f = openTextStream(name.c_str(), "wt");
    if (f == nullptr) return;
    state->SCREENCHANNEL = streamChannel(f);
    state->CUROUTPUT = state->SCREENCHANNEL;
    *status = 0;
}

void RVRTOUT(KSMTYPE* state) {
    if (state->CUROUTPUT == 0) return;
    // Codes come back as nullptr, so fclose sees stream values only.
    if (std::FILE* f = channelStream(state->CUROUTPUT)) std::fclose(f);
    state->SCREENCHANNEL = 0;
    state->CUROUTPUT = 0;
}

void PUTBLANKS(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* n) {
    for (std::int32_t i = 0; i < *n; ++i) {
        state->FMTBUF[0] = ' ';
        state->FMTBUF[1] = '\0';
        PUTLINE(state, channel, state->FMTBUF, 1);
    }
}

}  // extern "C"

void putReportLine(KSMTYPE* state, std::string_view line) {
    // The cut comes before the cast, so a very long view cannot overflow the int32 length.
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(line.size(), 800));
    PUTLINE(state, &state->CUROUTPUT, line.data(), n);
}

void putReportBlank(KSMTYPE* state) {
    std::int32_t one = 1;
    PUTBLANKS(state, &state->CUROUTPUT, &one);
}
