/*
 * Fills in variable values that are still open by asking for them, one variable at a time.
 * ASKRTVALUES walks one of two lists and hands each variable to ASKRTVAL, which picks the dialog
 * or the command input according to ISAPIBUILD. Both ways ask only while the stored value is open,
 * write the answer into the VARVALUES block, and report 0 when there is nothing left to ask. The
 * first refused answer ends the walk; values already stored stay, so a later call asks only for
 * the remaining ones.
 */
#include "engine/core/runtime_prompts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/command_processor.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/text_numbers.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"

namespace {

// Dialog modes: the data-value wording, and the starting-value wording of a single ask.
constexpr std::int32_t kDataMode = 1;
constexpr std::int32_t kStartMode = 0;
// A script's answer that is no number: message 396, and the questions end.
constexpr std::int32_t kInvalidAnswer = 2;
constexpr std::int32_t kErrInvalidAnswer = 396;

// Null for a variable number outside 1..VARCOUNT or when no value block exists. The address is not
// kept across a question, because the block may move meanwhile.
double* valueSlot(std::int32_t* pool, const KSMTYPE* state, std::int32_t v) {
    if (v < 1 || v > state->VARCOUNT || state->VARVALUES <= 0) return nullptr;
    return blockPtr<double>(pool, state, state->VARVALUES) + (v - 1);
}

// A value is open while its magnitude is at or above BOUNDLIMIT, whatever its sign. A null slot
// counts as not open, so an invalid variable number is passed over without a question.
bool isOpen(const KSMTYPE* state, const double* slot) {
    return slot != nullptr && std::fabs(*slot) >= state->BOUNDLIMIT;
}

std::string displayName(std::int32_t* pool, KSMTYPE* state, std::int32_t v) {
    // Two columns are kept free for the " ?" of the prompt: a line length of 80 leaves 78 for the
    // name. Very short lines still get 8.
    const std::int32_t room = std::max(state->OPTIONCOPIES.LINLEN - 2, 8);
    return msgfmt::variableName(pool, state, v, room);
}

void screenLine(KSMTYPE* state, const char* text) {
    PUTLINE(state, &state->SCREENCHANNEL, text, static_cast<std::int32_t>(std::strlen(text)));
}

void blankLines(KSMTYPE* state, std::int32_t n) { PUTBLANKS(state, &state->SCREENCHANNEL, &n); }

}  // namespace

std::int32_t askValueByDialog(std::int32_t* pool, KSMTYPE* state, std::int32_t v,
                              std::int32_t mode) {
    if (!isOpen(state, valueSlot(pool, state, v))) return 0;
    const std::string name = displayName(pool, state, v);
    std::int32_t one = 1;
    std::int32_t m = mode;
    double value = 0.0;
    std::int32_t cancel = 0;
    GETRTIC(name.c_str(), &one, &m, &value, &cancel);
    // A cancelled question gives no value: the variable stays open rather than taking the
    // dialog's 0 as data.
    if (cancel != 0) return 1;
    // The slot is looked up again rather than reused from the test above, since the dialog may
    // have led to an allocation.
    if (double* slot = valueSlot(pool, state, v)) *slot = value;
    return 0;
}

std::int32_t askValueFromInput(std::int32_t* pool, KSMTYPE* state, std::int32_t v) {
    if (!isOpen(state, valueSlot(pool, state, v))) return 0;
    std::string prompt = displayName(pool, state, v) + " ?";
    const auto n = static_cast<std::int32_t>(prompt.size()) - 2;
    // PROMPTLINE takes the length in pairs of characters, so the prompt is padded to an even
    // length. A name of 5 makes a prompt of 7, hence 4 pairs and one added blank; a name of 4
    // makes 6, hence 3 pairs and none.
    std::int32_t pairs = (n + 3) / 2;
    prompt.resize(static_cast<std::size_t>(2 * pairs), ' ');
    for (;;) {
        // One line answers one variable: never read on in the line before.
        state->CMDLEN = 0;
        state->CMDCURSOR = 0;
        PROMPTLINE(state, prompt.c_str(), &pairs);
        // An empty answer counts as a refusal, and is the way out of the retry loop for someone
        // typing.
        if (state->CMDLEN <= 0) return 1;
        state->CMDCURSOR = 0;
        double sign = 0.0;
        CMDSIGN(state, &sign);
        // The number is read from where CMDSIGN left the cursor, and the sign is applied
        // afterwards: for "-3.5" the sign is negative, x is 3.5 and -3.5 is stored.
        std::int32_t at = state->CMDCURSOR;
        std::int32_t end = std::min(state->CMDLEN, KSM_TEXTLEN);
        std::int32_t flag = NUM_NONE;
        double x = 0.0;
        TXT2NM(state, state->CMDLINE, &at, &end, &flag, &x);
        if (flag <= 0) {
            // The rest of the answer line is ignored, also by whoever reads commands next.
            state->CMDLEN = 0;
            state->CMDCURSOR = 0;
            if (sign < 0) x = -x;
            if (double* slot = valueSlot(pool, state, v)) *slot = x;
            return 0;
        }
        if (!typedAnswers(state)) {
            // A script's answer is never asked again: the next line is its next command.
            const std::string name = displayName(pool, state, v);
            // ERRMSH takes no text argument; the variable's name reaches the message through
            // ERRTEXT, cut to KSM_TEXTLEN characters.
            std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
            std::memcpy(state->ERRTEXT, name.data(), std::min<std::size_t>(name.size(), KSM_TEXTLEN));
            state->ERRTEXT[std::min<std::size_t>(name.size(), KSM_TEXTLEN)] = '\0';
            state->CMDLEN = 0;
            state->CMDCURSOR = 0;
            std::int32_t error = kErrInvalidAnswer;
            ERRMSH(pool, state, &error);
            return kInvalidAnswer;
        }
        blankLines(state, 1);
        std::snprintf(state->FMTBUF, sizeof state->FMTBUF, "%s", "Invalid number, please retry!");
        screenLine(state, state->FMTBUF);
        blankLines(state, 1);
    }
}

extern "C" {

void ASKRTVAL(std::int32_t* pool, KSMTYPE* state, std::int32_t* v, std::int32_t* mode,
              std::int32_t* cancel) {
    // Building names and prompts can throw, and no exception may leave through the C interface.
    // The mode matters to the dialog alone.
    try {
        *cancel = ISAPIBUILD() != 0 ? askValueFromInput(pool, state, *v)
                                    : askValueByDialog(pool, state, *v, *mode);
    } catch (...) {
        *cancel = 1;  // no value without memory for the question
    }
}

void ASKRTVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* which, std::int32_t* status) {
    *status = 0;
    const bool data = *which == 1;
    const std::int32_t kind = state->HOSTKIND;
    // The heading is printed only when commands come from the console, and not for these four host
    // kinds.
    if (state->CMDINPUT == state->CONSOLECHANNEL && kind != 7 && kind != 8 && kind != 13 &&
        kind != 14) {
        blankLines(state, 1);
        screenLine(state, data ? " Please input data values for the following variables:"
                               : " Please input starting values for the following variables:");
        blankLines(state, 1);
    }
    const std::int32_t list = data ? state->RTDATALIST : state->RTSTARTLIST;
    const std::int32_t count = data ? state->RTDATACOUNT : state->RTSTARTCOUNT;
    std::int32_t mode = data ? kDataMode : kStartMode;
    // List and count are read once before the loop. A count without a list block asks nothing.
    for (std::int32_t i = 1; i <= count && list > 0; ++i) {
        // Addresses are taken anew: an answer may be read through routines that allocate.
        std::int32_t v = blockPtr<std::int32_t>(pool, state, list)[i - 1];
        // Starting values are not asked for variables whose status is 4 or more; data values are
        // asked regardless of status.
        if (!data && state->VARSTATUS > 0 && v >= 1 && v <= state->VARCOUNT &&
            blockPtr<std::int32_t>(pool, state, state->VARSTATUS)[v - 1] >= 4)
            continue;
        std::int32_t refused = 0;
        ASKRTVAL(pool, state, &v, &mode, &refused);
        // A refusal of 2 is passed on unchanged so that the caller can tell an invalid script
        // answer from a missing one.
        if (refused != 0) {
            *status = refused == kInvalidAnswer ? kInvalidAnswer : 1;
            return;
        }
    }
}

}  // extern "C"
