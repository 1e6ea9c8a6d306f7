/*
 * Writes the end-of-solve report to the current output channel, and supplies the number formatter
 * and generated-size counter that go with it. RESULTSUMMARY reads the solver status and results
 * from the state block, emits the numbered message or the text lines for that status, then adds
 * notes on model class, blocks and stochastic values. The small helpers each print one line or
 * nothing, so a value the solve did not produce simply leaves its line out. Real values pass
 * through FMTNUMFIELD, which depends on PRECIS and CUTOFF in the state. The output level decides
 * how much appears: 3 and above nothing, 2 only the numbered messages, 1 and below everything.
 */
#include "engine/solver/result_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/output_channels.h"
#include "engine/core/timers.h"
#include "engine/messages/errmsh.h"
#include "engine/reports/banner.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Marks a value that the solve did not produce.
bool missing(const KSMTYPE* s, double v) { return v <= -s->BOUNDLIMIT; }

void put(KSMTYPE* s, std::string_view line) {
    PUTLINE(s, &s->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
}

void blank(KSMTYPE* s) {
    std::int32_t one = 1;
    PUTBLANKS(s, &s->CUROUTPUT, &one);
}

void message(std::int32_t* pool, KSMTYPE* s, std::int32_t n) { ERRMSH(pool, s, &n); }

// The width given to snprintf is only a minimum, so a longer number is replaced by a full row of
// asterisks to keep the columns intact. Callers pair label and width so that numbers end in column
// 56: a 38-character label takes width 18, a 41-character one width 15.
std::string rightInt(std::int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
    std::string t(buf);
    if (static_cast<int>(t.size()) > width) t.assign(static_cast<std::size_t>(width), '*');
    return t;
}

// FMTNUMFIELD may refuse and leave the field untouched, for instance when PRECIS is above 21 at
// this width. Its result is ignored here, so the blank fill is what makes such a value print as
// spaces instead of stray bytes.
std::string field28(KSMTYPE* s, double v) {
    char f[28];
    std::int32_t w = 28;
    bool align = true;
    std::memset(f, ' ', sizeof f);
    FMTNUMFIELD(s, &v, f, &w, &align);
    return std::string(f, sizeof f);
}

void valueLine(KSMTYPE* s, std::string_view label, double v) {
    put(s, " " + std::string(label) + field28(s, v));
}

bool hasObjective(const KSMTYPE* s) { return s->OBJROW > 0; }

// A stored time in RUNTIMER[2] wins; -1 there means none was stored. Otherwise the time is
// measured from RUNTIMER[0], where a negative start gives 0. The clamp keeps a clock that moved
// backwards from showing a negative duration.
double runSeconds(KSMTYPE* s) {
    if (s->RUNTIMER[2] != -1.0) return s->RUNTIMER[2];
    if (s->RUNTIMER[0] < 0) return 0.0;
    return std::max(0.0, TIMENOW(s) - s->RUNTIMER[0]);
}

void infeasLine(KSMTYPE* s) {
    if (!missing(s, s->LASTINFEAS)) valueLine(s, " Infeasibilities:              ", s->LASTINFEAS);
}

void boundLine(KSMTYPE* s) {
    const std::int32_t c = s->SOLVECLASS;
    // A search that proved no bound reports an infinite one: nothing to show either.
    if (hasObjective(s) && (c == 1 || c == 3 || c == 7) && !missing(s, s->LASTBOUND) &&
        std::fabs(s->LASTBOUND) < s->BOUNDLIMIT)
        valueLine(s, " Objective bound:              ", s->LASTBOUND);
}

// A negative step count hides the first line, while zero still prints. The iteration total appears
// for every solve class.
void stepLines(KSMTYPE* s) {
    const std::int32_t c = s->SOLVECLASS;
    if ((c == 1 || c == 2 || c == 3 || c == 7) && s->PROGRESSWORDS[5] >= 0)
        put(s, "  Extended solver steps:              " + rightInt(s->PROGRESSWORDS[5], 18));
    if (c == 2 && s->BESTMSSTEP > 0)
        put(s, "  Best multistart solution found at step:" + rightInt(s->BESTMSSTEP, 15));
    put(s, "  Total solver iterations:            " + rightInt(s->PROGRESSWORDS[4], 18));
}

void runTimeLine(KSMTYPE* s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%26.2f", runSeconds(s));
    put(s, "  Elapsed runtime seconds:    " + std::string(buf));
}

// The first note needs both a tolerance looser than 1e-5 and a real gap between objective and
// bound. With objective 100 and bound 100.5 the gap 0.5 exceeds 1e-5 * 100 = 0.001, so a looser
// tolerance brings up the note. If either value is 0 the threshold is 0 and any gap counts.
void toleranceNotes(KSMTYPE* s) {
    const double o = s->LASTOBJECTIVE, b = s->LASTBOUND;
    const std::int32_t c = s->SOLVECLASS;
    bool hit = false;
    if (hasObjective(s)) {
        double t = 0;
        bool have = true;
        if (c == 3 || c == 7)
            t = s->OPTIONCOPIES.IPTOLR;
        else if (c == 1)
            t = s->OPTIONCOPIES.GLBOPT;
        else
            have = false;
        constexpr double d = 1e-5;
        if (have && d < t && !missing(s, b) &&
            std::fabs(o - b) > d * std::min(std::fabs(o), std::fabs(b)))
            hit = true;
    }
    if (hit) {
        blank(s);
        put(s, "* Relative optimality tolerance in effect. Better solutions may exist. *");
    }
    if (hasObjective(s) && c == 3 && s->OPTIONCOPIES.XSOLVR == 4 && s->OPTIONCOPIES.TIM2RL > 0) {
        // The notes share one blank separator line, so it is written here only if the first note
        // did not already do so.
        if (!hit) blank(s);
        put(s, "* Time to Relative Optimality tolerance not supported by chosen external solver. *");
    }
}

void stochasticLine(KSMTYPE* s, std::string_view label, double v) {
    std::string line = " " + std::string(label);
    line += missing(s, v) ? std::string("                         N/A") : field28(s, v);
    put(s, line);
}

}  // namespace

// Builds the text first, then right-justifies it in the field and, if align is set, shifts fixed
// notation left so that decimals line up with exponent forms. The field is not null-terminated. A
// false return from the opening check leaves it unwritten; a false return from the alignment step
// leaves the number right-justified.
extern "C" bool FMTNUMFIELD(KSMTYPE* state, double* value, char* field, std::int32_t* width,
                            bool* align) {
    const std::int32_t w = *width;
    const std::int32_t d = state->OPTIONCOPIES.PRECIS;
    // PRECIS is at most a few dozen; the bound also keeps every field inside buf.
    if (w < d + 7 || d < 1 || d > 64) return false;
    // Magnitudes up to CUTOFF print as zero. NaN fails the comparison and so passes through to the
    // test below.
    const double v = std::fabs(*value) <= state->OPTIONCOPIES.CUTOFF ? 0.0 : *value;

    // General editing: fixed notation with d significant digits and four trailing blanks
    // when the magnitude suits, else a mantissa below 1 with an exponent.
    std::string text;
    char buf[512];
    if (!std::isfinite(v)) {
        text = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    } else if (v == 0.0) {
        std::snprintf(buf, sizeof buf, "%.*f", std::max(d - 1, 0), 0.0);
        text = std::string(buf) + "    ";
    } else {
        // Rounding to d digits comes first, because it can raise the exponent. With d = 7,
        // 9999999.7 becomes 1.000000e+07, so e is 7 and exponent notation is chosen; the unrounded
        // magnitude would have suggested 6.
        std::snprintf(buf, sizeof buf, "%.*e", d - 1, v);
        const char* ep = std::strchr(buf, 'e');
        const int e = ep ? std::atoi(ep + 1) : 0;
        // Covers rounded magnitudes from 0.1 up to below 10^d. With d = 7, 123.456 has e = 2 and
        // gets 4 decimals: 123.4560.
        if (e >= -1 && e <= d - 1) {
            std::snprintf(buf, sizeof buf, "%.*f", d - e - 1, v);
            text = buf;
            if (d - e - 1 == 0) text += '.';  // fixed notation always shows its point
            if (static_cast<std::int32_t>(text.size()) + 4 > w) {
                // Drop the leading zero before the point when the field has no room.
                const auto z = text.find("0.");
                if (z != std::string::npos && (z == 0 || text[z - 1] == '-')) text.erase(z, 1);
            }
            text += "    ";
        } else {
            std::string digits;
            for (const char* p = buf; p != ep && *p; ++p)
                if (*p >= '0' && *p <= '9') digits += *p;
            // Moving the point in front of the first digit raises the exponent by one. With d = 7,
            // 12345678 gives digits 1234568 and e = 7, hence 0.1234568E+08.
            const int x = e + 1;
            // A three-digit exponent keeps its letter: 0.1000000E+309, not 0.1000000+309.
            char ex[16];
            std::snprintf(ex, sizeof ex, "E%c%0*d", x < 0 ? '-' : '+', std::abs(x) <= 99 ? 2 : 3,
                          std::abs(x));
            text = std::string(v < 0 ? "-" : "") + "0." + digits + ex;
            // Only the zero before the point is dropped, after any minus sign, so no significant
            // digit is lost. At width d + 7 this makes room for a negative number with a
            // three-digit exponent.
            if (static_cast<std::int32_t>(text.size()) > w) text.erase(v < 0 ? 1 : 0, 1);
        }
    }
    if (static_cast<std::int32_t>(text.size()) > w) text.assign(static_cast<std::size_t>(w), '*');

    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(' ');
    const std::string_view t = std::string_view(text).substr(first, last - first + 1);
    const auto n = static_cast<std::int32_t>(t.size());
    if (n > w) return false;

    std::memset(field, ' ', static_cast<std::size_t>(w - n));
    std::memcpy(field + (w - n), t.data(), t.size());
    if (!*align) return true;
    // Exponent notation ends in the letter and a signed exponent of two or three digits.
    const auto exponentLetter = [](char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; };
    // An exponent form already fills the last four or five places, so it stays at the right edge.
    if (exponentLetter(field[w - 4]) || (w >= 5 && exponentLetter(field[w - 5]))) return true;
    // The shift is four places, so at least four blanks must stand in front of the number. For
    // width 28 and 123.4560, n is 8 and k is 17: the text moves from offset 20 to 16 and ends just
    // before the four trailing blanks.
    const std::int32_t k = w - n - 3;
    if (k <= 0) return false;
    // Source and target can overlap, hence memmove. The old tail remains in the last four places
    // until the next line clears it.
    std::memmove(field + (k - 1), field + (w - n), static_cast<std::size_t>(n));
    std::memset(field + (w - 4), ' ', 4);
    return true;
}

// The outputs are zeroed before the early return, so callers always get defined counts; only a
// negative GENSTATE yields anything else. For example, 12 rows with LASTROW 8, POSDCOUNT 1 and
// POSDSYMROWS 2 give 1. Negative differences become 0.
extern "C" void COUNTGENERATED(KSMTYPE* state, std::int32_t* rows, std::int32_t* variables,
                               std::int32_t* integers) {
    *rows = *variables = *integers = 0;
    const KSMTYPE* s = state;
    if (s->GENSTATE >= 0 || (s->NUMVARS <= 0 && s->NUMROWS <= 0)) return;
    // What was generated beyond the model's own rows, variables and integers; the rows of
    // @POSD matrices are counted apart.
    *rows = std::max(0, s->NUMROWS - s->LASTROW - s->POSDCOUNT - s->POSDSYMROWS);
    *variables = std::max(0, s->NUMVARS - s->VARCOUNT);
    *integers = std::max(0, s->NUMINTVARS - s->INTVARCOUNT);
}

extern "C" void RESULTSUMMARY(std::int32_t* pool, KSMTYPE* state) {
    // The string building can throw, and nothing may escape through the C interface. An exception
    // ends the summary silently, keeping the lines already written.
    try {
        KSMTYPE* s = state;
        const std::int32_t level = s->OPTIONCOPIES.OUTLEVEL;
        if (level >= 3) return;
        const bool verbose = level <= 1;
        if (verbose && s->BANNERSHOWN == 0) {
            // Set before the call, so the banner is shown once for as long as the flag stays set.
            s->BANNERSHOWN = 1;
            BANNER(pool, s);
        }
        const std::int32_t highest = s->GENSTATE;
        // Any GENSTATE other than -1 takes the objective from the stochastic results, the same
        // slot that is printed as EV further down.
        const double objective = highest != -1 ? s->STOCRESULTS[1] : s->LASTOBJECTIVE;

        switch (s->SOLSTATUS) {
        case 3:
            message(pool, s, 81);
            if (!verbose) break;
            put(s, "  No feasible solution found.");
            if (highest > 0) {
                // A positive index names the scenario, zero means the conflict lies in the
                // non-anticipativity constraints, and a negative value prints neither line.
                if (s->INFEASSCENARIO > 0)
                    put(s, "  Infeasible scenario index:          " + rightInt(s->INFEASSCENARIO, 18));
                else if (s->INFEASSCENARIO == 0)
                    put(s, "  Infeasibilities found in non-anticipativity constraints.");
            }
            infeasLine(s);
            stepLines(s);
            runTimeLine(s);
            break;
        case 9:
            message(pool, s, 201);
            if (!verbose) break;
            put(s, "  Solution is locally infeasible");
            // When output goes elsewhere, the verdict is repeated on the screen channel; the test
            // avoids printing it twice on the same channel.
            if (s->CUROUTPUT != s->SCREENCHANNEL) {
                static constexpr std::string_view line = "  Solution is locally infeasible";
                PUTLINE(s, &s->SCREENCHANNEL, line.data(), static_cast<std::int32_t>(line.size()));
            }
            infeasLine(s);
            stepLines(s);
            runTimeLine(s);
            break;
        case 4:
            message(pool, s, 82);
            if (verbose) put(s, "  Model is unbounded");
            break;
        case 5:
        case 10:
            if (!verbose) break;
            put(s, "  Feasible solution found.");
            if (hasObjective(s)) valueLine(s, " Objective value:              ", objective);
            boundLine(s);
            infeasLine(s);
            stepLines(s);
            runTimeLine(s);
            break;
        case 1:
        case 8:
            if (!verbose) break;
            put(s, s->SOLSTATUS == 1 ? "  Global optimal solution found."
                                     : "  Local optimal solution found.");
            if (hasObjective(s)) valueLine(s, " Objective value:              ", objective);
            boundLine(s);
            infeasLine(s);
            stepLines(s);
            runTimeLine(s);
            toleranceNotes(s);
            break;
        case 6: message(pool, s, 193); break;
        case 11: {
            std::int32_t row = -1;
            // Without a model handle the lookup counts as failed, which leads to the general
            // message 172 instead of 69 with a row.
            const std::int32_t rc =
                s->ZSMODELHANDLE != 0 ? ZSGETERRORROWINDEX(&s->ZSMODELHANDLE, &row) : 1;
            if (rc != 0 || row < 0) {
                message(pool, s, 172);
            } else {
                // The message routine receives only the number and the state, so its arguments
                // must be in place before the call.
                s->ERRINT1 = -2147483640;
                s->ERRINT3 = row;
                message(pool, s, 69);
            }
            break;
        }
        // An unknown status ends the report here, whereas status 6 gives the same message but
        // continues to the model notes below.
        default: message(pool, s, 193); return;
        }

        if (!verbose) return;
        const std::int32_t mc = s->MODELCLASS;
        if ((mc == 4 || mc == 5 || mc == 6) && s->CONVEXQP != 0)
            put(s, s->POSDCOUNT > 0 ? "  Model is convex SDP." : "  Model is convex quadratic");
        else if (mc == 10 || mc == 11 || mc == 12)
            put(s, "  Model is a second-order cone");
        // The library counts the linking block among the blocks.
        std::int32_t blocks = 0;
        if (ZSGETBLOCKSTRUCTURE(&s->ZSMODELHANDLE, &blocks) == 0) {
            char count[16];
            // A returned count of 4 is shown as 3. Outside solve class 7 a single remaining block
            // is no decomposition and is not mentioned.
            std::snprintf(count, sizeof count, "%12d", blocks - 1);
            if (s->SOLVECLASS == 7)
                put(s, std::string("  Number of branch-and-price blocks:        ") + count);
            else if (blocks - 1 > 1)
                put(s, std::string("  Number of decomposition blocks:           ") + count);
        } else if (s->SOLVECLASS == 7) {
            put(s, "  Number of branch-and-price blocks:                 ???");
        }

        if (highest > 0 && s->OPTIONCOPIES.SPEXPV > 0) {
            blank(s);
            put(s, "  Expected value of: ");
            stochasticLine(s, "    Objective (EV):                         ", s->STOCRESULTS[1]);
            // The slots are not printed in index order: WS is in 3 and EVPI in 2. EM and EVMU
            // follow only when GENSTATE is exactly 1.
            stochasticLine(s, "    Wait-and-see model's objective (WS):    ", s->STOCRESULTS[3]);
            stochasticLine(s, "    Perfect information (EVPI = |EV - WS|): ", s->STOCRESULTS[2]);
            if (highest == 1) {
                stochasticLine(s, "    Policy based on mean outcome (EM):      ", s->STOCRESULTS[4]);
                stochasticLine(s, "    Modeling uncertainty (EVMU = |EM - EV|):", s->STOCRESULTS[5]);
            }
        }
        blank(s);
    } catch (...) {
    }
}
