/*
 * Prints the model's class and size counts. GETMODELDIMS asks the solver library for the loaded
 * model's dimensions and combines them with counters kept in the state; LINEARSTATS turns those
 * counts into the class line and the table of rows. For a stochastic model the table gains a
 * second column taken from DETEQSTATS. The class line and the table go to the channel passed in,
 * while the scenario counts and the linearization additions go to the state's CUROUTPUT. Lines are
 * padded by hand, so labels and field widths have to stay in step.
 */
#include "engine/compiler/model_statistics.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/core/output_channels.h"
#include "engine/messages/message_format.h"
#include "engine/solver/solver_call_layer.h"

// The linearization's additions to the model, when the engine carries the solve layer.
extern "C" void COUNTGENERATED(KSMTYPE* state, std::int32_t* constraints,
                               std::int32_t* variables, std::int32_t* integers)
    __attribute__((weak));

namespace {

// Indexed by MODELCLASS. Each name is padded on the left to 8 characters, a width the class line's
// padding counts on.
constexpr std::array<std::string_view, 13> kClassNames = {
    "   . . .", "      LP", "    PILP", "    MILP", "      QP", "    PIQP", "    MIQP",
    "     NLP", "   PINLP", "   MINLP", "    CONE", "  PICONE", "  MICONE"};

void put(KSMTYPE* state, OUTCHANNEL* channel, const std::string& line) {
    PUTLINE(state, channel, line.c_str(), static_cast<std::int32_t>(line.size()));
}

void blank(KSMTYPE* state, OUTCHANNEL* channel) {
    std::int32_t one = 1;
    PUTBLANKS(state, channel, &one);
}

}  // namespace

extern "C" void GETMODELDIMS(KSMTYPE* state, std::int32_t* variables, std::int32_t* nlvariables,
                             std::int32_t* integers, std::int32_t* constraints,
                             std::int32_t* nlconstraints, std::int32_t* posdconstraints,
                             std::int32_t* nonzeros, std::int32_t* nlnonzeros) {
    // The outputs are cleared before the solver is asked, so both early returns leave zeros and
    // not a caller's old numbers.
    std::int32_t* all[] = {variables, nlvariables, integers, constraints,
                           nlconstraints, posdconstraints, nonzeros, nlnonzeros};
    for (std::int32_t* p : all) *p = 0;
    std::int32_t n = 0, m = 0, d[8] = {};
    if (ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &n, &m, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                        &d[6], &d[7]) != 0)
        return;
    // The value fetched here is not used; a non-zero status alone makes the function return with
    // zero counts. After it, SCDUMMYROW is taken off the variables, constraints and nonzeros, and
    // a non-zero OBJROW adds one constraint: m = 10 with SCDUMMYROW 1 and an objective row gives
    // 10.
    std::int32_t item = 11061, value = 0;
    if (ZSGETINFO(&state->ZSMODELHANDLE, &item, &value) != 0) return;
    *variables = std::max(0, n - state->SCDUMMYROW);
    *nlvariables = state->NLPMODEL;
    *integers = state->NUMINTVARS;
    *posdconstraints = state->POSDCOUNT + state->POSDSYMROWS;
    *nlconstraints = state->GENNLCONS;
    *constraints = std::max(0, m - state->SCDUMMYROW + (state->OBJROW != 0 ? 1 : 0));
    *nonzeros = std::max(0, state->GENNONZEROS - state->SCDUMMYROW);
    *nlnonzeros = state->GENNLNONZEROS;
}

extern "C" void LINEARSTATS(std::int32_t*, KSMTYPE* state, OUTCHANNEL* channel) {
    const std::int32_t terse = state->OPTIONCOPIES.OUTLEVEL;
    if (terse > 0) return;
    std::int32_t v = 0, nlv = 0, ints = 0, cons = 0, nlc = 0, posd = 0, nz = 0, nlnz = 0;
    GETMODELDIMS(state, &v, &nlv, &ints, &cons, &nlc, &posd, &nz, &nlnz);
    OUTCHANNEL* out = &state->CUROUTPUT;
    // GENSTATE below 0 means no stochastic model, 0 is chance-constrained, 1 is single-stage, and
    // higher values are multi-stage.
    const bool stochastic = state->GENSTATE >= 0;

    if (stochastic) {
        const char* kind = state->GENSTATE == 0   ? "             CHANCE-CONSTRAINED"
                           : state->GENSTATE == 1 ? "        SINGLE-STAGE STOCHASTIC"
                                                  : "         MULTI-STAGE STOCHASTIC";
        put(state, channel, std::string("  Stochastic Model Class:") + kind);
    }
    const bool hasPosd = state->POSDCOUNT > 0;
    // A class outside 0..12 falls back to entry 0, the dots. The shift by 2 below moves within the
    // table: 1 (LP) becomes 3 (MILP), 7 (NLP) becomes 9 (MINLP).
    std::size_t cls = static_cast<std::size_t>(
        state->MODELCLASS >= 0 && state->MODELCLASS < 13 ? state->MODELCLASS : 0);
    // The equivalent of a continuous chance-constrained program has the binaries that mark
    // violated scenarios: it is the mixed-integer class of the same kind.
    if (stochastic && state->DETEQSTATS[5] > 0 && (cls == 1 || cls == 4 || cls == 7)) cls += 2;
    std::string line = stochastic ? "  Deteq Model Class:" : "  Model Class:";
    // Pads the line to 56 characters, the right edge of the two-column table (26 + 15 + 15). "
    // Model Class:" has 14, so 34 blanks precede the 8-character name, or 29 when "/POSD" follows.
    line += std::string(56 - line.size() - 8 - (hasPosd ? 5 : 0), ' ');
    line += kClassNames[cls];
    if (hasPosd) line += "/POSD";
    put(state, channel, line);
    blank(state, channel);

    struct Row {
        std::string_view label;
        std::int32_t core;
        std::int32_t deteq;
        bool show;
    };
    const std::int32_t* de = state->DETEQSTATS;
    const Row rows[] = {
        {"  Total variables:        ", v, de[3], true},
        {"  Nonlinear variables:    ", nlv, de[4], true},
        {"  Integer variables:      ", ints, de[5], true},
        {"  Total constraints:      ", cons, de[1], true},
        {"  Nonlinear constraints:  ", nlc, de[2], true},
        {"  POSD constraints:       ", posd, posd * state->NUMSCENARIOS, posd > 0},
        {"  Total nonzeros:         ", nz, de[6], true},
        {"  Nonlinear nonzeros:     ", nlnz, de[7], true},
    };
    if (stochastic) {
        put(state, out, "  Total scenarios/leaf nodes:             " +
                            msgfmt::fixedInt(state->NUMSCENARIOS, 14));
        put(state, out, "  Total random variables:                 " +
                            msgfmt::fixedInt(state->RNDVARCOUNT, 14));
        if (state->GENSTATE > 0)
            put(state, out, "  Total stages:                           " +
                                msgfmt::fixedInt(state->GENSTATE, 14));
        blank(state, out);
        put(state, channel, std::string(37, ' ') + "Core" + std::string(10, ' ') + "Deteq");
    }
    // The group breaks count row positions and stand outside the show test, so the blank line
    // after row 5 appears even when the POSD row is hidden. Inserting a row shifts them.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        if (r.show) {
            std::string text = std::string(r.label) + msgfmt::fixedInt(r.core, 15);
            if (stochastic) text += msgfmt::fixedInt(r.deteq, 15);
            put(state, channel, text);
        }
        // Blank lines close the variable and the constraint groups.
        if (i == 2 || i == 5) blank(state, channel);
    }
    blank(state, channel);

    // COUNTGENERATED is a weak symbol, whose address is null when nothing linked in defines it;
    // the test must come before the call.
    if (terse == 0 && state->OPTIONCOPIES.LNRISE != 1 && COUNTGENERATED != nullptr) {
        std::int32_t k = 0, cv = 0, ci = 0;
        COUNTGENERATED(state, &k, &cv, &ci);
        if (k + cv + ci > 0) {
            put(state, out, " Linearization components added:");
            if (k > 0) put(state, out, "     Constraints:           " + std::to_string(k));
            if (cv > 0) put(state, out, "     Variables:             " + std::to_string(cv));
            if (ci > 0) put(state, out, "     Integers:              " + std::to_string(ci));
            blank(state, out);
        }
    }
    blank(state, channel);
}
