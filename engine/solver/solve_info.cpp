/*
 * Keeps the progress record of a solve and prints it as a paged log on the screen. RESETSOLVEINFO
 * sets the progress words and values in KSMTYPE to their starting marks and starts the log's
 * clock; STATUSREPORT then reads them and decides whether a line is due, with the layout picked by
 * SOLVECLASS. RESETSOLVEINFO has to run before the first report, as it also sets the line counter
 * and the flag that keeps the final line from repeating at once.
 */
#include "engine/solver/solve_info.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/output_channels.h"

namespace {

constexpr std::array<std::string_view, 15> kStatusNames = {
    "   UNKNOWN", "   OPTIMAL", " BASIC_OPT", "INFEASIBLE", " UNBOUNDED",
    "  FEASIBLE", "  INFORUNB", "  NEAR_OPT", " LOCAL_OPT", "LCL_INFEAS",
    "    CUTOFF", "   NUM_ERR", "   UNKNOWN", "  UNLOADED", "    LOADED"};

constexpr double kProgressLogEvery = 10.0;  // seconds

void screenLine(KSMTYPE* state, const std::string& text) {
    PUTLINE(state, &state->SCREENCHANNEL, text.c_str(), static_cast<std::int32_t>(text.size()));
}

std::string integerField(std::int64_t n, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(n));
    return buffer;
}

// Twelve characters, three decimals; a value too wide for that in exponent form.
std::string realField(double x) {
    char buffer[64];
    // The limit keeps room for a sign: -9999999.000 fills all twelve characters. Infinities and
    // NaN take the other branch.
    if (std::isfinite(x) && std::fabs(x) < 1e7)
        std::snprintf(buffer, sizeof buffer, "%12.3f", x);
    else
        std::snprintf(buffer, sizeof buffer, "%12.3E", x);
    return buffer;
}

}  // namespace

std::string_view STATUSNAMES(std::int32_t code) {
    if (code < 0 || code > 14) return kStatusNames[0];
    return kStatusNames[static_cast<std::size_t>(code)];
}

double progressLogClock() {
    using namespace std::chrono;
    // A steady clock is used so that changes to the system time do not disturb the intervals.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

extern "C" void RESETSOLVEINFO(KSMTYPE* state) {
    const double minusInfinity = -state->BOUNDLIMIT;
    // Values: 1 infeasibility, 2 objective, 3 bound, 4 best objective, 5 generation
    // percent, 6 reserved.
    for (int v = 1; v <= 6; ++v) state->PROGRESSVALUES[v] = minusInfinity;
    state->PROGRESSVALUES[5] = 0.0;
    state->LASTOBJECTIVE = minusInfinity;
    state->LASTINFEAS = minusInfinity;
    state->LASTBOUND = minusInfinity;
    // The incumbent starts at the opposite end, plus BOUNDLIMIT, unlike the values above.
    state->MIPINCUMBENTOBJ = state->BOUNDLIMIT;
    // Words 7 to 10 are generation counts and keep what generation posted.
    for (int w : {1, 2, 3, 4, 6, 11, 13, 14, 15, 16}) state->PROGRESSWORDS[w] = 0;
    state->PROGRESSWORDS[5] = -1;   // steps: none for this solve class yet
    state->PROGRESSWORDS[12] = -1;  // active nodes
    // The first line of the progress log comes with its header, ten seconds in.
    state->STATUSLOGAT = progressLogClock();
    // One more than a page makes the first report print the header, as the test there is for a
    // count above kProgressLogPage.
    state->STATUSLOGLINES = kProgressLogPage + 1;
    state->STATUSLOGDONE = 0;
}

extern "C" void STATUSREPORT(KSMTYPE* state, const std::int32_t* last) {
    const std::int32_t* words = state->PROGRESSWORDS;
    const double* values = state->PROGRESSVALUES;
    if (state->OPTIONCOPIES.OUTLEVEL >= 2 || words[4] == 0 || state->OPTIONCOPIES.STAWIN != 0)
        return;
    const bool final = *last != 0;
    const double now = progressLogClock();
    const bool due = now - state->STATUSLOGAT >= kProgressLogEvery || now < state->STATUSLOGAT;
    // The first final call passes without waiting; others need ten seconds since the last line, or
    // a clock reading below the stored mark.
    if (!(final && state->STATUSLOGDONE == 0) && !due) return;
    state->STATUSLOGAT = now;
    const std::int32_t cls = state->SOLVECLASS;
    if (state->STATUSLOGLINES > kProgressLogPage) {
        screenLine(state, "");
        if (cls == 4)
            screenLine(state, "      Iters     Status     Objective        Suminf");
        else if (cls == 5)
            screenLine(state, "      Iters     Objective        Suminf");
        else
            screenLine(state, "      Iters   Steps  Active     Status     Objective         Bound");
        // Counting from 1, the 21st line brings the count to 22 and the next report starts with a
        // new header.
        state->STATUSLOGLINES = 1;
    }
    const std::string status(STATUSNAMES(words[1]));
    std::string line = " " + integerField(words[4], 10);
    if (cls == 4) {
        line += " " + status + "  " + realField(values[2]) + "  " + realField(values[1]);
    } else if (cls == 5) {
        line += "  " + realField(values[2]) + "  " + realField(values[1]);
    } else {
        // Steps start at -1, so adding one shows 0 for none; the sum is done in 64 bits so that it
        // cannot overflow.
        line += integerField(std::int64_t{words[5]} + 1, 8) + integerField(words[12], 8) + " " +
                status + "  " + realField(values[4]) + "  " + realField(values[3]);
    }
    screenLine(state, line);
    ++state->STATUSLOGLINES;
    if (final) {
        screenLine(state, "");
        state->STATUSLOGDONE = 1;
    }
}

extern "C" void RESETINTERRUPT(KSMTYPE* state) {
    state->PROGRESSWORDS[6] = 0;
    state->SOLVESTOP = 0;
    state->INTERRUPTSTATUS = 0;
}
