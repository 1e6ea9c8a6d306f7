/*
 * Turns command lines into single actions of the solve session. Each command picks an action
 * number and perhaps an option or a file name, and runAction hands them to SOLVER with no
 * submodels and the run timer started. SOLVER's result goes back to the caller, and VECTORCMD also
 * tests its low bit.
 */
#include "engine/solver/session_actions.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/datalinks/solver_log.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solve_session.h"

namespace {

constexpr std::int32_t ERR_DISREGARDED = 61;

// One session action without submodels; *flags bit 0 starts the run timer.
std::int32_t runAction(std::int32_t* pool, KSMTYPE* state, std::int32_t action,
                       std::int32_t option, const std::string& name) {
    std::int32_t nsub = 0, outline = 0, flags = 1;
    std::int32_t len = static_cast<std::int32_t>(name.size());
    std::int32_t subs[1] = {0};
    return SOLVER(pool, state, &action, &nsub, subs, &outline, &option, name.c_str(), &len,
                  &flags);
}

}  // namespace

extern "C" std::int32_t PICTURECMD(std::int32_t* pool, KSMTYPE* state) {
    // The words after the command: none, "L", or "B" with an optional block count.
    const std::string_view line(state->CMDLINE, static_cast<std::size_t>(std::max(state->CMDLEN, 0)));
    // Skips the command word itself: for "PICTURE B 5" p ends at 7 and word at 8, while a lone
    // "PICTURE" leaves word at npos and so the plain action 6.
    std::size_t p = line.find_first_not_of(' ');
    p = p == std::string_view::npos ? line.size() : line.find(' ', p);
    if (p == std::string_view::npos) p = line.size();
    const std::size_t word = line.find_first_not_of(' ', p);
    std::int32_t action = 6, option = 0;
    if (word != std::string_view::npos && line[word] == 'L') {
        action = 23;
    } else if (word != std::string_view::npos && line[word] == 'B') {
        action = 24;
        std::size_t d = line.find_first_not_of(' ', word + 1);
        std::int64_t n = 0;
        bool digits = false;
        // Reading stops once n has nine digits, so it is at most 999999999 and the cast to 32 bits
        // cannot overflow.
        while (d < line.size() && line[d] >= '0' && line[d] <= '9' && n < 100000000) {
            n = 10 * n + (line[d++] - '0');
            digits = true;
        }
        if (digits) option = static_cast<std::int32_t>(n);
    }
    return runAction(pool, state, action, option, "");
}

extern "C" std::int32_t VECTORCMD(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t result = runAction(pool, state, 14, 0, "");
    // Bit 0 of the result says the text was written; without it the pending command line is
    // emptied.
    if ((result & 1) == 0) {
        std::int32_t n = ERR_DISREGARDED;
        ERRMSH(pool, state, &n);
        state->CMDLEN = 0;
        state->CMDCURSOR = 0;
    }
    return result;
}

extern "C" std::int32_t CMDWRITEMODEL(std::int32_t* pool, KSMTYPE* state,
                                      const std::int32_t* action) {
    const std::string name = fileNameArgument(state);
    if (name.empty()) return 0;
    return runAction(pool, state, *action, 0, name);
}
