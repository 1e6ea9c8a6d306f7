/*
 * Reads answers for the parameter dialogues from the command line, prompting through PROMPTLINE
 * and treating a line of blanks as no answer.
 */
#include "engine/core/command_dialogue.h"

#include <algorithm>
#include <string>

#include "engine/core/output_channels.h"

namespace cmddialogue {

char lineChar(const KSMTYPE* state, std::int32_t pos) {
    return pos >= 1 && pos <= state->CMDLEN ? state->CMDLINE[pos - 1] : ' ';
}

bool ask(KSMTYPE* state, std::string_view prompt) {
    // PROMPTLINE gets the length in pairs of characters, so a prompt of five is padded to six,
    // three pairs.
    std::int32_t pairs = static_cast<std::int32_t>((prompt.size() + 1) / 2);
    std::string text(prompt);
    text.resize(static_cast<std::size_t>(pairs) * 2, ' ');
    PROMPTLINE(state, text.c_str(), &pairs);
    if (state->CMDLEN <= 0) return false;
    std::int32_t pos = std::max(state->CMDCURSOR, 1);
    while (pos <= state->CMDLEN && lineChar(state, pos) == ' ') ++pos;
    if (pos > state->CMDLEN) return false;
    state->CMDCURSOR = pos;
    return true;
}

}  // namespace cmddialogue
