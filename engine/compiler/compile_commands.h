// The commands whose action starts by compiling the model: GO and GEN.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/command_processor.h"
#include "engine/core/ksmtype.h"

// Runs GO and GEN; nullopt for any other slot.
std::optional<CommandStatus> runCompileCommand(std::int32_t* pool, KSMTYPE* state,
                                               std::int32_t slot);
