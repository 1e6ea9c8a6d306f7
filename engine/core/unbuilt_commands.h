// Commands that are matched but whose subsystem is not part of this build yet.
#pragma once

#include <cstdint>

#include "engine/core/command_processor.h"
#include "engine/core/ksmtype.h"

// Says so through a numbered message and reports failure.
CommandStatus runUnbuiltCommand(std::int32_t* pool, KSMTYPE* state, std::int32_t slot);
