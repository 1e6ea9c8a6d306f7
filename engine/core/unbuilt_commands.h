// Commands that are matched but whose subsystem is not part of this build yet.
#pragma once

#include <cstdint>

#include "engine/core/command_processor.h"
#include "engine/core/ksmtype.h"

// Says so through a numbered message and reports failure; model-text commands also
// consume the text they would have read, so it is not run as commands.
CommandStatus runUnbuiltCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t slot);
