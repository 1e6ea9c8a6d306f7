#include <array>

#include "engine/compiler/compile_driver.h"
#include "engine/messages/errmsh.h"

namespace {

// Engine message of each calc-run status 1..150.
constexpr std::array<std::int32_t, 150> CALCMESSAGES = {
    65, 70, 269, 67, 69, 172, 353, 71, 279, 73, 74, 75,  // 1
    64, 172, 68, 87, 121, 225, 175, 140, 221, 0, 217, 184,  // 13
    222, 236, 216, 212, 257, 258, 261, 90, 109, 262, 267, 268,  // 25
    33, 143, 226, 149, 30, 48, 53, 227, 54, 164, 34, 36,  // 37
    27, 163, 177, 154, 40, 159, 102, 133, 141, 142, 167, 162,  // 49
    166, 126, 38, 45, 124, 16, 55, 56, 57, 29, 156, 59,  // 61
    138, 139, 7, 144, 107, 283, 286, 287, 288, 289, 290, 291,  // 73
    292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 312,  // 85
    313, 314, 320, 85, 255, 306, 183, 224, 105, 149, 47, 329,  // 97
    330, 331, 335, 338, 339, 100, 247, 315, 355, 356, 358, 361,  // 109
    191, 94, 365, 366, 238, 239, 240, 368, 369, 370, 371, 186,  // 121
    187, 188, 373, 360, 154, 375, 376, 377, 379, 380, 381, 382,  // 133
    384, 383, 386, 190, 88, 401,  // 145
};

}  // namespace

std::int32_t calcStatusMessage(std::int32_t status) {
    // An internal error keeps its own number, so the serious-error text prints.
    if (status >= 9999) return status;
    if (status < 1 || status > static_cast<std::int32_t>(CALCMESSAGES.size())) return 172;
    return CALCMESSAGES[static_cast<std::size_t>(status - 1)];
}

extern "C" {
// The message names the model line of the statement that was executing.
void COMPERR(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    state->ERRINMODEL = 1;
    std::int32_t number = calcStatusMessage(*status);
    ERRMSH(pool, state, &number);
    state->ERRINMODEL = 0;
}
}
