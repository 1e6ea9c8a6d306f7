// The model-text commands of the command table: entering, extending, deleting, editing
// and hiding the model text.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/command_processor.h"
#include "engine/core/ksmtype.h"

// Runs MODEL, MIN, MAX, HMODEL, EXT, HEXT, DEL, ALT and HIDE; nullopt for any other slot.
std::optional<CommandStatus> runModelTextCommand(std::int32_t* pool, KSMTYPE* state,
                                                 std::int32_t slot);
// INT, GIN, FREE, SLB and SUB of the older syntax: the command line becomes one more
// model line.
CommandStatus appendCommandLine(std::int32_t* pool, KSMTYPE* state);
// The message of a failed WRITEHIDDEN status (none for 0).
void reportHiddenSave(std::int32_t* pool, KSMTYPE* state, std::int32_t status);
