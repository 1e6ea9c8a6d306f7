/*
 * Supplies the value of @USER, either from a loaded function or from a number typed once per run.
 * USERFUNC calls the function through its stored address when there is one; otherwise it prompts
 * and keeps the answer in two SOLVEINFO slots, where later calls find it. A critical section
 * guards the asking, and forgetUserValue clears the flags so that the next call prompts again.
 */
#include "engine/solver/user_function.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/command_processor.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/text_numbers.h"

namespace {

// SOLVEINFO slot 14 holds the prompting flag (low word) and the entered flag (high word);
// slot 15 the entered value.
constexpr int kFlagsSlot = 14, kValueSlot = 15;
constexpr std::string_view kPrompt = "Please input a value for @USER to return for this run: ";

struct Flags {
    std::int32_t prompting, entered;
};

// Copies the bytes instead of casting the pointer, so the slot's declared type does not matter.
Flags flags(const KSMTYPE* state) {
    std::int32_t words[2];
    std::memcpy(words, &state->SOLVEINFO[kFlagsSlot], sizeof words);
    return {words[0], words[1]};
}

void setFlags(KSMTYPE* state, Flags f) {
    const std::int32_t words[2] = {f.prompting, f.entered};
    std::memcpy(&state->SOLVEINFO[kFlagsSlot], words, sizeof words);
}

void screenLine(KSMTYPE* state, std::string_view text) {
    const std::string line(text);
    PUTLINE(state, &state->SCREENCHANNEL, line.c_str(), static_cast<std::int32_t>(line.size()));
}

std::string number(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", x);
    return buffer;
}

void explain(KSMTYPE* state, std::int32_t count, const double* values) {
    screenLine(state, "");
    screenLine(state, "  Call To @USER Function");
    screenLine(state, "  ----------------------");
    screenLine(state, "  The  @USER function may be replaced by a function of your");
    screenLine(state, "  own design.  This  provides  you  with the ability to add");
    screenLine(state, "  your own custom functions to the KESMO language. For more");
    screenLine(state, "  information, please see the KESMO documentation.");
    screenLine(state, "");
    screenLine(state, "   Number of arguments: " + std::to_string(count));
    screenLine(state, "");
    screenLine(state, "  Argument Values:");
    for (std::int32_t k = 0; k < count; ++k) screenLine(state, "   " + number(values[k]));
    screenLine(state, "");
    PRINTB();
}

double askValue(KSMTYPE* state, std::int32_t count, const double* values) {
    // The explanation with the argument values appears only at output level 0 or below; the prompt
    // itself always does.
    if (state->OPTIONCOPIES.OUTLEVEL <= 0) explain(state, count, values);
    Flags f = flags(state);
    // Prompting is -1 just while the prompt is open, and the final setFlags returns it to 0.
    f.prompting = -1;
    setFlags(state, f);
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
    // PROMPTLINE takes its length in pairs of characters. The 55 characters of the prompt make 28
    // pairs, so one blank is added to fill 56.
    std::int32_t pairs = static_cast<std::int32_t>((kPrompt.size() + 1) / 2);
    std::string prompt(kPrompt);
    prompt.resize(static_cast<std::size_t>(2 * pairs), ' ');
    PROMPTLINE(state, prompt.c_str(), &pairs);
    // An empty or unreadable answer counts as 0, and that 0 is kept for the run like any other
    // value.
    double value = 0;
    if (state->CMDLEN > 0) {
        state->CMDCURSOR = 0;
        double sign = 0;
        CMDSIGN(state, &sign);
        std::int32_t status = 0;
        double x = 0;
        CMDNUMBER(state, &status, &x);
        if (status == NUM_READ || status == NUM_CUT) value = sign < 0 ? -x : x;
    }
    // The answer is no command.
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
    // Stored before the entered flag is set, so the flag never announces a value that is not
    // there.
    std::memcpy(&state->SOLVEINFO[kValueSlot], &value, sizeof value);
    setFlags(state, {0, 1});
    return value;
}

}  // namespace

void forgetUserValue(KSMTYPE* state) { setFlags(state, {0, 0}); }

extern "C" double USERFUNC(KSMTYPE* state, const std::int32_t* count, const double* values) {
    using UserFunction = void (*)(std::int32_t*, double*, double*);
    // A null or negative count is treated as no arguments, and then `values` is not read here.
    std::int32_t n = count != nullptr && *count > 0 ? *count : 0;
    // The loaded function is called anew each time and outside the critical section, so it must
    // bear calls from several threads at once.
    if (state->USERFUNCPTR != 0) {
        double result = 0;
        auto* f = reinterpret_cast<UserFunction>(state->USERFUNCPTR);
        f(&n, const_cast<double*>(values), &result);
        return result;
    }
    double value = 0;
    // Rows are evaluated on several threads: one asks, the others find the answer.
#pragma omp critical(kesmo_user_value)
    {
        // Tested inside the section: a thread that waited while another asked finds the flag set
        // and does not prompt again.
        if (flags(state).entered == 1)
            std::memcpy(&value, &state->SOLVEINFO[kValueSlot], sizeof value);
        else
            value = askValue(state, n, values);
    }
    return value;
}
