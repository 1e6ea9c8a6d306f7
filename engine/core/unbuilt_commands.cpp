#include "engine/core/unbuilt_commands.h"

#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

// The command processor sends here the commands whose subsystem is not part of this build
// yet; each later subsystem takes its commands over in the processor's dispatch.
CommandStatus runUnbuiltCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t) {
    // No caret under the command line: the position argument of the message stays 0.
    state->ERRINT1 = 0;
    std::int32_t error = 152;
    ERRMSH(pool, state, &error);
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
    return CommandStatus::Failed;
}
