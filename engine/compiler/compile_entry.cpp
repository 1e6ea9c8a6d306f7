/*
 * Chains the steps an action needs, text check, saved settings, recompile test and compile, and
 * gives up at the first check or compile that fails. It reaches compileModel through COMPILE,
 * which supplies COMPILER as the statement compiler.
 */
#include "engine/compiler/code_listing.h"
#include "engine/compiler/compile_driver.h"
#include "engine/compiler/statement_compiler.h"
#include "engine/core/config.h"
#include "engine/core/host.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"

bool compileForAction(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t report = -1;
    if (CHKMODELTEXT(pool, state, &report) != 0) return false;
    // As a solve request does before it compiles.
    SAVEGENPARAMS(state);
    // Asked before COMPILE, because afterwards a new compile could no longer be told from an
    // unchanged model.
    const bool fresh = NEEDTOCOMPILE(pool, state) != 0;
    std::int32_t mode = 0;
    if (COMPILE(pool, state, &mode) == 0) return false;
    // The generator lists the compiled model before it generates.
    if (fresh && state->TRACELEVEL >= 1 && state->MODELHIDDEN <= 0) {
        LISTSUBMODEL(pool, state);
        PUTLINE(state, &state->CUROUTPUT, "", 0);
        PRINTB();
    }
    return true;
}

extern "C" {
std::int32_t COMPILE(std::int32_t* pool, KSMTYPE* state, std::int32_t* mode) {
    return compileModel(pool, state, *mode, &COMPILER);
}
}
