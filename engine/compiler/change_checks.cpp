/*
 * Decides whether compiled code or a generated model can be kept: each entry point runs one list
 * of tests against its own stored text, and the first that fires answers -1, while 0 means no new
 * work.
 */
#include "engine/compiler/compile_driver.h"
#include "engine/core/config.h"
#include "engine/core/model_text.h"

namespace {

// The same six tests decide for the compilation and for the generation snapshot.
std::int32_t textOrSettingsChanged(std::int32_t* pool, KSMTYPE* state, std::int32_t* snapshot,
                                   std::int32_t* length) {
    const OptionCopies& o = state->OPTIONCOPIES;
    if (o.MREGEN > 1) return -1;
    if (*snapshot < 1) return -1;
    if (PARAMSCHANGED(state) != 0) return -1;
    if (o.LOWMEM > 0) return -1;
    if (SAMEMODELTEXT(pool, state, snapshot, length) == 0) return -1;
    // An MREGEN of 1 forces the work only when EXTREFCOUNT is positive.
    if (o.MREGEN == 1 && state->EXTREFCOUNT > 0) return -1;
    return 0;
}

}  // namespace

extern "C" {

std::int32_t NEEDTOCOMPILE(std::int32_t* pool, KSMTYPE* state) {
    return textOrSettingsChanged(pool, state, &state->COMPTEXT, &state->COMPTEXTLEN);
}

std::int32_t NEEDTOGENERATE(std::int32_t* pool, KSMTYPE* state) {
    return textOrSettingsChanged(pool, state, &state->GENTEXT, &state->GENTEXTLEN);
}
}
