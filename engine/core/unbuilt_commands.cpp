#include "engine/core/unbuilt_commands.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

namespace {
// What an unbuilt command would have read after its own line.
enum class Reads { Nothing, ModelText };

struct UnbuiltCommand {
    std::int32_t slot;
    Reads reads;
};

// Commands matched by the table whose work belongs to subsystems not built yet. Remove
// an entry when its command gets its handler in the command processor.
constexpr std::array UNBUILT = {
    UnbuiltCommand{7, Reads::Nothing},     // GO: solve session
    UnbuiltCommand{16, Reads::Nothing},    // SOLU: solution report
    UnbuiltCommand{17, Reads::Nothing},    // NONZ: solution report
    UnbuiltCommand{20, Reads::Nothing},    // GEN: generator
    UnbuiltCommand{24, Reads::Nothing},    // RANGE: range report
    UnbuiltCommand{30, Reads::Nothing},    // SMPS: model export
    UnbuiltCommand{45, Reads::Nothing},    // STATS: model statistics
    UnbuiltCommand{46, Reads::Nothing},    // PICTURE: matrix picture
    UnbuiltCommand{47, Reads::Nothing},    // RMPS: model-file import
    UnbuiltCommand{48, Reads::Nothing},    // FRMPS: model-file import
    UnbuiltCommand{51, Reads::Nothing},    // DEBUG: model debugger
    UnbuiltCommand{52, Reads::Nothing},    // SMPI: model export
    UnbuiltCommand{58, Reads::Nothing},    // APISET: solver-library parameters
    UnbuiltCommand{59, Reads::Nothing},    // DUAL: dual model
    UnbuiltCommand{60, Reads::Nothing},    // VECTOR
    UnbuiltCommand{61, Reads::Nothing},    // XDETEQ: deterministic equivalent
    UnbuiltCommand{62, Reads::Nothing},    // SCENE: scenario model
    UnbuiltCommand{63, Reads::Nothing},    // RMPI: model-file import
    UnbuiltCommand{64, Reads::Nothing},    // SHOWNL: nonlinear rows
    UnbuiltCommand{66, Reads::Nothing},    // SLPF: model export
    UnbuiltCommand{67, Reads::Nothing},    // RLPF: model-file import
    UnbuiltCommand{68, Reads::Nothing},    // SOLVERLOG: solver log
    UnbuiltCommand{69, Reads::Nothing},    // SOLVERPAR: solver parameter file
    UnbuiltCommand{70, Reads::Nothing},    // LISTFIX: fixed-variable report
};

const UnbuiltCommand* findUnbuilt(std::int32_t slot) {
    const auto it = std::find_if(UNBUILT.begin(), UNBUILT.end(),
                                 [slot](const UnbuiltCommand& c) { return c.slot == slot; });
    return it == UNBUILT.end() ? nullptr : &*it;
}

// A model-text terminator: the line's non-blank characters are E, N and D in any case.
bool isEndLine(const KSMTYPE* state) {
    char word[4] = {};
    int n = 0;
    for (std::int32_t p = 1; p <= state->CMDLEN; ++p) {
        const char c = state->CMDLINE[p - 1];
        if (c == ' ') continue;
        if (n == 3) return false;
        word[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return n == 3 && word[0] == 'E' && word[1] == 'N' && word[2] == 'D';
}

// Reads and drops the lines up to END, so that model text is not taken for commands.
void skipModelText(KSMTYPE* state) {
    std::int32_t pairs = 1;
    std::int32_t capacity = state->LINECAP;
    std::int32_t comments = 0;
    for (;;) {
        state->CMDLEN = 0;
        state->CMDCURSOR = 0;
        GETCMDLINE(state, state->PROMPTMODEL, &pairs, state->CMDLINE, &capacity,
                   &state->CMDCURSOR, &state->CMDLEN, &comments);
        if (isEndLine(state)) break;
    }
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
}
}  // namespace

CommandStatus runUnbuiltCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t slot) {
    const UnbuiltCommand* command = findUnbuilt(slot);
    // No caret under the command line: the position argument of the message stays 0.
    state->ERRINT1 = 0;
    std::int32_t error = 152;
    ERRMSH(pool, state, &error);
    if (command != nullptr && command->reads == Reads::ModelText) skipModelText(state);
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
    return CommandStatus::Failed;
}
