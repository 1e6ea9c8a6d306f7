/*
 * Routes a command-table slot to the code that reads, deletes, alters or hides the model text, and
 * turns the outcome into a CommandStatus. The reading commands all go through readText and differ
 * in whether they append, in the text form and in the one-line flag. The deleting, altering and
 * hiding commands first pass requireModel, which reports error 5 and empties the command line when
 * there are no model lines. The command line in the state block is shared, so a command that fails
 * here drops the rest of it.
 */
#include "engine/core/model_commands.h"

#include "engine/compiler/compile_driver.h"
#include "engine/core/help_category.h"
#include "engine/core/hidden_models.h"
#include "engine/core/model_text.h"
#include "engine/messages/errmsh.h"
#include "engine/reports/alter_and_values.h"

namespace {

enum Slot : std::int32_t {
    S_MODEL = 1, S_DEL = 8, S_EXT = 9, S_ALT = 10, S_MIN = 34, S_MAX = 35, S_HMODEL = 38,
    S_HIDE = 39, S_HEXT = 65
};

void printError(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// Length and cursor go to zero together, so the cursor never points past the end of the emptied
// line.
void dropLine(KSMTYPE* state) {
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
}

bool requireModel(std::int32_t* pool, KSMTYPE* state) {
    if (state->NUMLINES > 0) return true;
    printError(pool, state, 5);
    dropLine(state);
    return false;
}

// The by-value parameters give READMODELTEXT variables whose addresses it can take. Done means
// that the read has run; no status of the read comes back through this call.
CommandStatus readText(std::int32_t* pool, KSMTYPE* state, std::int32_t append,
                       std::int32_t mode, std::int32_t oneLine) {
    std::int32_t size = HIDEPWDMAX;
    std::int64_t input = state->CMDINPUT;
    READMODELTEXT(&append, pool, state, &mode, &size, &input, &oneLine, state->HIDEPWD,
                  &state->HIDEPWDLEN);
    return CommandStatus::Done;
}

CommandStatus deleteLines(std::int32_t* pool, KSMTYPE* state) {
    if (!requireModel(pool, state)) return CommandStatus::Failed;
    CMDSKIPWORD(state, 1);
    std::int32_t first = 0, last = 0;
    GETROWRANGE(pool, state, &first, &last);
    // Rows count from 1 and first starts at 0, so a range that leaves it at 0 is refused with
    // error 61 before DELLINES runs.
    if (first < 1) {
        printError(pool, state, 61);
        dropLine(state);
        return CommandStatus::Failed;
    }
    DELLINES(pool, state, &first, &last);
    return CommandStatus::Done;
}

CommandStatus alterLines(std::int32_t* pool, KSMTYPE* state) {
    if (!requireModel(pool, state)) return CommandStatus::Failed;
    CMDSKIPWORD(state, 1);
    ALTERCMD(pool, state);
    trimModelText(pool, state);
    dropLine(state);
    return CommandStatus::Done;
}

CommandStatus hideModel(std::int32_t* pool, KSMTYPE* state) {
    if (!requireModel(pool, state)) return CommandStatus::Failed;
    HIDE(pool, state);
    return CommandStatus::Done;
}

}  // namespace

std::optional<CommandStatus> runModelTextCommand(std::int32_t* pool, KSMTYPE* state,
                                                 std::int32_t slot) {
    switch (slot) {
    case S_MODEL:
    case S_MIN:
    case S_MAX: {
        // MIN and MAX begin a model in the older LP syntax; MODEL one in the current syntax.
        std::int32_t older = slot == S_MODEL ? 0 : 1;
        // The syntax is chosen before readText, so it is already in force while the new text is
        // read.
        SETLPSYNTAX(state, &older);
        return readText(pool, state, 0, TEXTFORM_PLAIN, 0);
    }
    case S_HMODEL: return readText(pool, state, 0, hiddenFormOfCommand(state), 0);
    case S_EXT: return readText(pool, state, 1, TEXTFORM_PLAIN, 0);
    case S_HEXT: return readText(pool, state, 1, TEXTFORM_HIDDEN, 0);
    case S_DEL: return deleteLines(pool, state);
    case S_ALT: return alterLines(pool, state);
    case S_HIDE: return hideModel(pool, state);
    default: return std::nullopt;
    }
}

CommandStatus appendCommandLine(std::int32_t* pool, KSMTYPE* state) {
    return readText(pool, state, 1, TEXTFORM_PLAIN, 1);
}

void reportHiddenSave(std::int32_t* pool, KSMTYPE* state, std::int32_t status) {
    if (status == 2) printError(pool, state, 115);
    if (status == 1) printError(pool, state, 175);
}
