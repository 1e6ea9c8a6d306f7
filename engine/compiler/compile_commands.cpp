#include "engine/compiler/compile_commands.h"

#include "engine/compiler/compile_driver.h"
#include "engine/core/host.h"
#include "engine/core/unbuilt_commands.h"

namespace {
// Their slots in the command table.
constexpr std::int32_t SLOT_GO = 7;
constexpr std::int32_t SLOT_GEN = 20;
}  // namespace

std::optional<CommandStatus> runCompileCommand(std::int32_t* pool, KSMTYPE* state,
                                               std::int32_t slot) {
    if (slot != SLOT_GO && slot != SLOT_GEN) return std::nullopt;
    if (slot == SLOT_GO) {
        std::int32_t clear = -1;
        CLRSTS(&clear);
    }
    if (!compileForAction(pool, state)) return CommandStatus::Failed;
    // Generating and solving are not part of this build yet: say so.
    return runUnbuiltCommand(pool, state, slot);
}
