// Questions that the desktop build puts in dialogs: in the callable build they are asked
// in the output and answered from the next line of the script.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/host.h"
#include "engine/core/ksmtype.h"
#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

namespace {

// Reads one answer line into the command line, prompted by `pairs` pairs of `prompt`.
void readAnswer(KSMTYPE* state, const char* prompt, std::int32_t pairs) {
    std::int32_t commentSwitch = 1;
    GETCMDLINE(state, prompt, &pairs, state->CMDLINE, &state->LINECAP, &state->CMDCURSOR,
               &state->CMDLEN, &commentSwitch);
}

void writeScreen(KSMTYPE* state, const char* text) {
    PUTLINE(state, &state->SCREENCHANNEL, text, static_cast<std::int32_t>(std::strlen(text)));
}

}  // namespace

extern "C" {

// The pause: no waiting; the next script line, read with the pause text as prompt,
// becomes the current command line.
std::int32_t PAWS(void* statePtr, const char* text, std::int32_t* textLen, std::int32_t* count) {
    auto* state = static_cast<KSMTYPE*>(statePtr);
    if (state == nullptr) return 0;
    std::int32_t n = count != nullptr ? std::max<std::int32_t>(*count, 0) : 0;
    n += n % 2;
    if (count != nullptr) *count = n;
    // The prompt is the text padded with a blank to whole pairs; never read past the text.
    std::int32_t available = text != nullptr ? n : 0;
    if (textLen != nullptr && *textLen >= 0) available = std::min(available, *textLen);
    std::string prompt(static_cast<std::size_t>(n), ' ');
    if (available > 0) {
        const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(available));
        if (nul != nullptr) available = static_cast<std::int32_t>(static_cast<const char*>(nul) - text);
        prompt.replace(0, static_cast<std::size_t>(available), text, static_cast<std::size_t>(available));
    }
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
    readAnswer(state, prompt.c_str(), n / 2);
    return 0;
}

// Whether a model in the older product's syntax goes to the older compiler: -1 when the
// next script line begins with Y.
std::int32_t MARKASZUMRAMODEL(void* statePtr) {
    auto* state = static_cast<KSMTYPE*>(statePtr);
    if (state == nullptr) return 0;
    writeScreen(state, "");
    writeScreen(state, " The model appears to be using ZUMRA syntax.");
    writeScreen(state, " Do you wish to process it using the ZUMRA compiler?");
    // Past the current word, so that the answer is read from a new line.
    std::int32_t pos = state->CMDCURSOR + 1;
    while (pos <= state->CMDLEN && state->CMDLINE[pos - 1] != ' ') ++pos;
    state->CMDCURSOR = pos;
    readAnswer(state, "  ", 1);
    writeScreen(state, "");
    const std::int32_t at = state->CMDCURSOR;
    const bool yes = state->CMDLEN > 0 && at >= 1 && at <= state->CMDLEN && state->CMDLINE[at - 1] == 'Y';
    return yes ? -1 : 0;
}

// No charts in this build.
std::int32_t CHARTCREATE(void* statePtr, std::int64_t*) {
    auto* state = static_cast<KSMTYPE*>(statePtr);
    if (state == nullptr) return 0;
    std::int32_t dummy = 0;
    std::int32_t errnum = 332;
    ERRMSH(state->POOLADDR != nullptr ? state->POOLADDR : &dummy, state, &errnum);
    return 0;
}

// The desktop build's dialogs; nothing in this build calls them.
std::int32_t WARN(const char*, std::int32_t* cancel) {
    if (cancel != nullptr) *cancel = 0;
    return 1;
}
std::int32_t GETRTIC(const char*, std::int32_t*, std::int32_t*, double* value, std::int32_t* cancel) {
    if (value != nullptr) *value = 0.0;
    if (cancel != nullptr) *cancel = 1;
    return 1;
}

}  // extern "C"
