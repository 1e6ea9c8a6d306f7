/*
 * Carries out the commands that redirect a session's input and output, set the integer bound and
 * keep the model title, all through fields of KSMTYPE. DODIVE and DORVRT work as a pair on a stack
 * of saved output channels: the one saves CUROUTPUT and replaces it, the other closes the file and
 * restores what was saved. TAKECMD stacks command inputs in a similar way. The title lives in a
 * pool block described by TITLEBLK and TITLELEN, which SETTITLE replaces and titleText reads for
 * the other title functions.
 */
#include "engine/solver/session_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/file_units.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"

namespace {
constexpr std::int32_t kErrTakeDepth = 6;
constexpr std::int32_t kErrDisregarded = 61;
constexpr std::int32_t kReadMode = 1;
constexpr std::int32_t kWriteMode = 0;
constexpr char kBipPrompt[] = "BIP Value?";

void report(KSMTYPE* state, std::int32_t number) { ERRMSH(nullptr, state, &number); }

void writeLine(KSMTYPE* state, OUTCHANNEL channel, std::string_view text) {
    PUTLINE(state, &channel, text.data(), static_cast<std::int32_t>(text.size()));
}

void blankLine(KSMTYPE* state, OUTCHANNEL channel) {
    std::int32_t one = 1;
    PUTBLANKS(state, &channel, &one);
}

// A real number as the command line gives it: digits with an optional point and exponent.
bool parseNumber(std::string_view text, double& value) {
    // The form is checked by hand because strtod alone would also take leading blanks, signs,
    // hexadecimal and "inf". "12.", ".5" and "1e3" pass, "." and "1e" do not, and "1e999" is
    // refused at the end since it overflows to infinity.
    std::size_t i = 0, digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++expDigits;
        if (expDigits == 0) return false;
        i = j;
    }
    if (i != text.size()) return false;
    const std::string s(text);
    value = std::strtod(s.c_str(), nullptr);
    return std::isfinite(value);
}

// "%20.6f" when it fits the 20-character field, else the exponent form.
std::string realField(double v) {
    char buf[64];
    // Six decimals leave room for thirteen digits before the point, or twelve and a minus sign;
    // 1e13 would need 21 characters and switches to the exponent form.
    std::snprintf(buf, sizeof buf, "%20.6f", v);
    if (std::strlen(buf) > 20) std::snprintf(buf, sizeof buf, "%20.10E", v);
    return buf;
}

std::string_view titleText(std::int32_t* pool, const KSMTYPE* state) {
    if (state->TITLEBLK <= 0 || state->TITLELEN <= 0 || pool == nullptr) return {};
    return {blockPtr<const char>(pool, state, state->TITLEBLK),
            static_cast<std::size_t>(state->TITLELEN)};
}
}  // namespace

extern "C" {

void DODIVE(KSMTYPE* state, std::int32_t* length, const char* name, const char* mode,
            std::int32_t* status) {
    // Depth is raised before it is used as an index, so slots 1 to KSM_STACKMAX can be filled and
    // slot 0 is not; the limit must therefore never exceed KSM_STACKMAX.
    if (state->DIVERTDEPTH >= std::min(state->DIVERTMAX, KSM_STACKMAX)) {
        *status = 1;
        return;
    }
    std::FILE* f = nullptr;
    if (*length < 1) {
        std::int64_t handle = 0;
        std::int32_t askMode = kWriteMode;
        ASKFILENAME(state, &handle, &askMode);
        f = inputStream(handle);
    } else {
        std::string file(name, strnlen(name, static_cast<std::size_t>(*length)));
        while (!file.empty() && file.back() == ' ') file.pop_back();
        f = file.empty() ? nullptr : openTextStream(file.c_str(), mode);
        if (f == nullptr) {
            std::memset(state->ERRFILE, ' ', KSM_TEXTLEN);
            // The terminator goes in first and the copy is cut to KSM_TEXTLEN - 1 characters from
            // position 1, so a long name cannot overwrite it.
            state->ERRFILE[KSM_TEXTLEN] = '\0';
            std::memcpy(state->ERRFILE + 1, file.data(),
                        std::min(file.size(), std::size_t{KSM_TEXTLEN - 1}));
        }
    }
    if (f == nullptr) {
        *status = 2;
        return;
    }
    ++state->DIVERTDEPTH;
    state->DIVERTSTACK[state->DIVERTDEPTH] = state->CUROUTPUT;
    state->CUROUTPUT = streamChannel(f);
    *status = 0;
}

void DORVRT(KSMTYPE* state) {
    if (state->DIVERTDEPTH < 1 || state->DIVERTDEPTH > KSM_STACKMAX) return;
    // A current output that is the screen is left open; another stream is closed before the saved
    // channel returns.
    if (state->CUROUTPUT != state->SCREENCHANNEL)
        if (std::FILE* f = channelStream(state->CUROUTPUT)) std::fclose(f);
    state->CUROUTPUT = state->DIVERTSTACK[state->DIVERTDEPTH];
    state->DIVERTSTACK[state->DIVERTDEPTH] = 0;
    --state->DIVERTDEPTH;
}

void TAKECMD(KSMTYPE* state) {
    if (state->TAKEDEPTH >= std::min(state->TAKEMAX, KSM_STACKMAX)) {
        report(state, kErrTakeDepth);
        return;
    }
    std::int64_t handle = 0;
    std::int32_t mode = kReadMode;
    ASKFILENAME(state, &handle, &mode);
    if (handle == 0) return;
    state->CMDINPUT = handle;
    ++state->TAKEDEPTH;
    state->TAKESTACK[state->TAKEDEPTH] = handle;
    state->CMDLEN = 0;
    state->CMDCURSOR = 1;
}

void BIPCMD(KSMTYPE* state) {
    // PROMPTLINE takes the length in pairs of characters, so the ten of the prompt give 5; an odd
    // length would lose its last character.
    std::int32_t pairs = static_cast<std::int32_t>(sizeof kBipPrompt - 1) / 2;
    PROMPTLINE(state, kBipPrompt, &pairs);
    std::string_view rest;
    // CMDCURSOR counts from 1: with CMDLEN 9 and the cursor at 5, rest is the five characters from
    // index 4.
    if (state->CMDLEN > 0 && state->CMDCURSOR >= 1 && state->CMDCURSOR <= state->CMDLEN)
        rest = std::string_view(state->CMDLINE + (state->CMDCURSOR - 1),
                                static_cast<std::size_t>(state->CMDLEN - state->CMDCURSOR + 1));
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);

    if (rest == "NONE") {
        state->OPTIONCOPIES.HURDLEFLAG = 0;
        writeLine(state, state->SCREENCHANNEL, " Bound on integer solution: NONE");
        blankLine(state, state->SCREENCHANNEL);
        state->CMDLEN = 0;
        return;
    }
    double sign = 1.0;
    // parseNumber knows no sign, so it is taken off here along with blanks after it; "- 5" gives
    // -5.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        sign = rest.front() == '-' ? -1.0 : 1.0;
        rest.remove_prefix(1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    double value = 0.0;
    if (!parseNumber(rest, value)) {
        report(state, kErrDisregarded);
        state->CMDLEN = 0;
        return;
    }
    state->OPTIONCOPIES.HURDLE = sign * value;
    state->OPTIONCOPIES.HURDLEFLAG = 1;
    writeLine(state, state->SCREENCHANNEL,
              " Bound on integer solution:" + realField(state->OPTIONCOPIES.HURDLE));
    blankLine(state, state->SCREENCHANNEL);
    state->CMDLEN = 0;
}

void SETTITLE(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* length,
              std::int32_t* status) {
    *status = 0;
    // The old title goes first, so a failed allocation or an empty text leaves the model without a
    // title rather than with the old one.
    RLSBLK(state, &state->TITLEBLK);
    state->TITLEBLK = 0;
    state->TITLELEN = 0;
    if (*length <= 0) return;
    const std::int32_t n = *length;
    std::int32_t type = BT_CHAR, room = n, h = 0;  // SETBLK may round the count up
    SETBLK(&type, &room, pool, state, &h, status);
    if (*status != 0) {
        RLSBLK(state, &h);
        return;
    }
    std::memcpy(blockPtr<char>(pool, state, h), text, static_cast<std::size_t>(n));
    // The handle is published only after the copy, and TITLELEN keeps n, not the rounded room.
    state->TITLEBLK = h;
    state->TITLELEN = n;
}

void GETTITLE(std::int32_t* pool, KSMTYPE* state, char* buffer) {
    const std::string_view title = titleText(pool, state);
    const std::size_t n = std::min(title.size(), std::size_t{KSM_TEXTLEN});
    if (n > 0) std::memcpy(buffer, title.data(), n);
    buffer[n] = '\0';
}

void SHOWTITLE(std::int32_t* pool, KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* mode) {
    std::string_view title = titleText(pool, state);
    while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
    if (title.empty()) return;
    std::string line;
    switch (*mode) {
        case TITLE_STATEMENT: line = "TITLE " + std::string(title) + ";"; break;
        case TITLE_NAMELINE: line = "NAME          " + std::string(title); break;
        default: line = " Model Title: " + std::string(title); break;
    }
    PUTLINE(state, channel, line.c_str(), static_cast<std::int32_t>(line.size()));
}

}  // extern "C"
