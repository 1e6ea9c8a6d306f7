#include "engine/compiler/generation_driver.h"

#include <string_view>

#include "engine/compiler/compile_driver.h"
#include "engine/compiler/generator_support.h"
#include "engine/compiler/model_generator.h"
#include "engine/core/config.h"
#include "engine/core/host.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/solver/stochastic_data_report.h"

namespace {

void writeLine(KSMTYPE* state, std::string_view text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

}  // namespace

extern "C" {

std::int32_t GENMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* nsub,
                      std::int32_t* subs, std::int32_t* compiled, std::int32_t* skipped,
                      std::int32_t* mode) {
    std::int32_t flags = -1;
    if (CHKMODELTEXT(pool, state, &flags) != 0) return -1;
    if (NEEDTOGENERATE(pool, state) == 0) {
        if (state->TRACELEVEL > 1) {
            writeLine(state, "MODELS COMPARE ... SKIPPING MODEL GENERATION...");
            PRINTB();
        }
        *skipped = -1;
        return -1;
    }
    if (state->TRACELEVEL > 1) {
        writeLine(state, "BEGIN MODEL GENERATION...");
        PRINTB();
    }
    *skipped = 0;
    // A generation that fails part-way must leave no snapshot behind.
    releaseSnapshot(state, &state->GENTEXT);
    state->GENTEXT = 0;
    state->GENTEXTLEN = 0;
    SAVEGENPARAMS(state);
    if ((*compiled & 1) == 0 && COMPILE(pool, state, mode) == 0) return 0;
    if (state->CALCSOLVES > 0 && state->TRACELEVEL < 1) {
        // The calc section solved during the compile, and the solve that asked for this
        // generation ends there: the whole model would be generated only to lie unused.
        // No snapshot is left, so the next action that needs it generates it first.
        releaseSnapshot(state, &state->GENTEXT);
        state->GENTEXT = 0;
        state->GENTEXTLEN = 0;
        return -1;
    }
    if (state->GENSKIP < 1 && MODELGEN(pool, state, nsub, subs) == 0) return 0;
    if (state->TRACELEVEL > 0) {
        std::int32_t one = 1;
        PUTBLANKS(state, &state->CUROUTPUT, &one);
        writeLine(state, "   STAGE DETERMINATION AFTER COMPILATION:");
        SLIDEVECTORS(pool, state);
        SPSTAGELIST(pool, state);
    }
    return -1;
}
}
