#include "engine/compiler/compile_commands.h"

#include "engine/compiler/compile_driver.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/unbuilt_commands.h"
#include "engine/solver/solve_session.h"

namespace {
// Their slots in the command table.
constexpr std::int32_t SLOT_GO = 7;
constexpr std::int32_t SLOT_GEN = 20;
constexpr std::int32_t SLOT_SHOWNL = 64;
}  // namespace

std::optional<CommandStatus> runCompileCommand(std::int32_t* pool, KSMTYPE* state,
                                               std::int32_t slot) {
    if (slot != SLOT_GO && slot != SLOT_GEN && slot != SLOT_SHOWNL) return std::nullopt;
    if (slot == SLOT_GO) {
        std::int32_t clear = -1;
        CLRSTS(&clear);
        // GO: compile, generate, solve and report through the solve session; the desktop
        // program's model browser gets the new model's object view.
        std::int32_t action = 0, nsub = 0, outline = ISAPIBUILD() == 0 ? 1 : 0, option = 0,
                     len = 0, flags = 1;
        std::int32_t subs[1] = {0};
        return SOLVER(pool, state, &action, &nsub, subs, &outline, &option, "", &len, &flags) != 0
                   ? CommandStatus::Done
                   : CommandStatus::Failed;
    }
    // GEN and SHOWNL: compile and generate through the solve session, which displays the
    // model or its nonlinear rows.
    std::int32_t action = slot == SLOT_SHOWNL ? 22 : 1;
    std::int32_t nsub = 0, outline = 0, option = 0, len = 0, flags = 1;
    std::int32_t subs[1] = {0};
    return SOLVER(pool, state, &action, &nsub, subs, &outline, &option, "", &len, &flags) != 0
               ? CommandStatus::Done
               : CommandStatus::Failed;
}
