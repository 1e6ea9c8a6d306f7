/*
 * Prints the parts of the solution report that belong to stochastic models: stages,
 * chance-constraint sets, sample statistics of the random variables, and the solution of each
 * scenario. The random variables are the last RNDVARCOUNT columns of the generated matrix, after
 * the core columns, and COLVARMAP turns a column into a variable number. SPSCENREPORTS loops over
 * the scenarios, and SPSCENARIOREPORT loads each solution before reading its values through
 * GETVARVALS and GETROWVALS. Widths come from PRECIS and LINLEN in the state; a report that lowers
 * PRECIS to fit the line puts it back before returning.
 */
#include "engine/reports/stochastic_reports.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/calc/stochastic_declarations.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/messages/message_format.h"
#include "engine/reports/alter_and_values.h"
#include "engine/reports/solution_values.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/stochastic_report.h"

namespace {

std::string field(KSMTYPE* s, double v, std::int32_t width) {
    std::string f(static_cast<std::size_t>(width), ' ');
    bool align = true;
    FMTNUMFIELD(s, &v, f.data(), &width, &align);
    return f;
}

// A negative count gives an empty string, so callers may subtract widths freely: spaces(W - 15)
// with W = 10 is simply empty.
std::string spaces(std::int32_t n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

std::string rightName(std::string name, std::int32_t w) {
    if (static_cast<std::int32_t>(name.size()) > w) name.resize(static_cast<std::size_t>(std::max(w, 0)));
    return spaces(w - static_cast<std::int32_t>(name.size())) + name;
}

// Left-justified in 24 columns, trailing blanks dropped.
std::string heading(KSMTYPE* s, double v) {
    std::string f = field(s, v, 24);
    const auto a = f.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    f = f.substr(a);
    return f.substr(0, f.find_last_not_of(' ') + 1);
}

std::string withoutZeroExponent(std::string line) {
    for (auto at = line.find("E+00"); at != std::string::npos; at = line.find("E+00", at))
        line.replace(at, 4, "    ");
    return line;
}

bool selected(std::string_view selection, std::string_view name) {
    std::int32_t match = 0;
    NAMEINLIST(selection, name, &match);
    return match != 0;
}

// Gives 0 for a handle or index outside its block. Where the result is a variable number, 0
// therefore means that there is none.
std::int32_t wordAt(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int32_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || s->BLKSIZE[h] < i) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

// A number right-aligned in w columns, without a zero exponent.
std::string numberField(KSMTYPE* s, double v, std::int32_t w) {
    std::string f = field(s, v, w);
    const auto end = f.find_last_not_of(' ');
    // Removes the exponent at the end and pads the front, so the width and the right alignment
    // hold: "  2.5E+00" becomes "      2.5". The test on end keeps end - 3 from wrapping below
    // zero in a short text.
    if (end != std::string::npos && end >= 3 && f.compare(end - 3, 4, "E+00") == 0) {
        f.erase(end - 3, 4);
        f.insert(0, 4, ' ');
    }
    return f;
}

// Probability-weighted sample mean and standard deviation of every random variable over
// the scenarios, in random-variable order.
struct RandomStats {
    std::vector<double> mean, stddev;
};

RandomStats randomStats(std::int32_t* pool, KSMTYPE* s) {
    // A negative count is raised to 0 first, since converting it to size_t would ask for an
    // enormous vector.
    const auto nrv = static_cast<std::size_t>(std::max(s->RNDVARCOUNT, 0));
    RandomStats r{std::vector<double>(nrv, 0.0), std::vector<double>(nrv, 0.0)};
    // The solve keeps them; a model read back without its solve computes them here.
    auto kept = [&](std::int32_t h) {
        // A double takes two 32-bit words, so kept values for 3 random variables need a block of
        // at least 6.
        return h > 0 && h <= KSM_MAXHANDLES && s->BLKSIZE[h] >= 2 * static_cast<std::int64_t>(nrv);
    };
    if (nrv > 0 && kept(s->SPRVMEAN) && kept(s->SPRVSTDDEV)) {
        std::copy_n(blockPtr<double>(pool, s, s->SPRVMEAN), nrv, r.mean.begin());
        std::copy_n(blockPtr<double>(pool, s, s->SPRVSTDDEV), nrv, r.stddev.begin());
        return r;
    }
    // outcomes has at least one element, so its data pointer refers to real storage even without
    // random variables.
    std::vector<double> sum(nrv, 0.0), squares(nrv, 0.0), outcomes(std::max<std::size_t>(nrv, 1));
    double weight = 0;
    for (std::int32_t q = 0; q < s->NUMSCENARIOS; ++q) {
        double p = 0;
        // A scenario that cannot be read is left out of the sums and of the weight alike, so the
        // result is still an average over the others.
        if (ZSGETSTOCPAROUTCOMES(&s->ZSMODELHANDLE, &q, outcomes.data(), &p) != 0) continue;
        weight += p;
        for (std::size_t t = 0; t < nrv; ++t) {
            sum[t] += p * outcomes[t];
            squares[t] += p * outcomes[t] * outcomes[t];
        }
    }
    // Written as a negation so that a NaN weight also ends here, with all statistics left at zero.
    if (!(weight > 0)) return r;
    for (std::size_t t = 0; t < nrv; ++t) {
        // Dividing by the collected weight allows for probabilities that do not add up to 1.
        // Outcomes 10 and 20 with probability 0.25 each give a weight of 0.5, a mean of 7.5 / 0.5
        // = 15 and a deviation of sqrt(125 / 0.5 - 225) = 5.
        r.mean[t] = sum[t] / weight;
        // For a variable that hardly varies, rounding can push the difference just below zero; the
        // lower bound keeps the square root from giving NaN.
        r.stddev[t] = std::sqrt(std::max(squares[t] / weight - r.mean[t] * r.mean[t], 0.0));
    }
    return r;
}

std::string trimmed(std::string f) {
    const auto a = f.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return f.substr(a, f.find_last_not_of(' ') - a + 1);
}

// Indexed by the distribution code at the head of a parameter record. Codes 0 and 1 have no name
// here, and distributionText looks up only codes from 2 to SPDIST_LAST, so a new code needs an
// entry in its own position.
constexpr std::string_view kDistributionNames[SPDIST_LAST + 1] = {
    "",        "",         "NORMAL",   "UNIFORM",  "TRIANG",   "BINOMIAL", "POISSON",
    "CHI-SQ",  "EXPO",     "F-DIST",   "GEOM",     "HYPGEOM",  "STU-T",    "NEGBINOM",
    "LOGARITH", "BETA",    "CAUCHY",   "GAMMA",    "GUMBEL",   "LAPLACE",  "LOGNORM",
    "LOGISTIC", "PARETO",  "STBL PAR", "WEIBULL",  "WILCOX",   "BETA-BIN", "SYM STBL"};

// Variable number of the k-th random variable, k counted from 1. With 10 columns of which 3 are
// random, k = 1 is column 10 - 3 + 1 = 8. GENBASE shifts the column to its place in COLVARMAP. A
// result of 0 means that no variable is recorded.
std::int32_t randomVariable(std::int32_t* pool, const KSMTYPE* s, std::int32_t k) {
    const std::int32_t t = s->COLCOUNT - s->RNDVARCOUNT + k;
    return wordAt(pool, s, s->COLVARMAP, s->GENBASE + t);
}

// Mean and deviation in fields of P + 7, six blanks, then the distribution with its parameters. If
// the variable cannot be traced to its declaration, the text ends after the blanks and the numbers
// are still usable.
std::string distributionText(std::int32_t* pool, KSMTYPE* s, std::int32_t k, const RandomStats& st) {
    const std::int32_t P = s->OPTIONCOPIES.PRECIS;
    const auto at = static_cast<std::size_t>(k - 1);
    std::string text = numberField(s, st.mean[at], P + 7) + numberField(s, st.stddev[at], P + 7) + spaces(6);
    const std::int32_t v = randomVariable(pool, s, k);
    const std::int32_t live = wordAt(pool, s, s->VARSTAGEAUX, v);
    if (live < 1 || s->SPBINDS < 1 || s->SPDISTSTART < 1 || s->SPPARAMS < 1) return text;
    // Follows the links from variable to parameters: live gives the start of its bindings in
    // SPBINDS, the first binding is the distribution number d, and SPDISTSTART gives the position,
    // counted from 1, of the record in SPPARAMS.
    const std::int32_t ls = wordAt(pool, s, s->SPLIVESTART, live);
    const std::int32_t d = wordAt(pool, s, s->SPBINDS, ls);
    const std::int32_t start = wordAt(pool, s, s->SPDISTSTART, d);
    if (start < 1 || start > s->BLKSIZE[s->SPPARAMS]) return text;
    const double* e = blockPtr<double>(pool, s, s->SPPARAMS) + (start - 1);
    // The record consists of doubles, so codes, counts and attribute numbers have to be cast back
    // to integers.
    const auto code = static_cast<std::int32_t>(e[0]);
    if (code >= 2 && code <= SPDIST_LAST) {
        text += kDistributionNames[code];
        const std::int32_t n = spDistParamCount(code);
        for (std::int32_t j = 1; j <= n; ++j) text += "," + trimmed(numberField(s, e[j], P + 7));
    } else if (code == SPDIST_OUTCOMES) {
        text += msgfmt::symbolName(pool, s, SYMKIND_SPDIST, d) + "," + msgfmt::symbolName(pool, s, SYMKIND_SPLIVE, live);
        const auto n = static_cast<std::int32_t>(e[1]);
        // With several variables in one declaration, the position of v among them is added to tell
        // them apart. They start two entries after the distribution number at ls, hence ls + 1 +
        // j.
        for (std::int32_t j = 1; n > 1 && j <= n; ++j)
            if (wordAt(pool, s, s->SPBINDS, ls + 1 + j) == v) text += "," + std::to_string(j);
    } else if (code == SPDIST_TABLE) {
        text += msgfmt::symbolName(pool, s, SYMKIND_ATTR, static_cast<std::int32_t>(e[1]));
        if (e[2] > 0) text += "," + msgfmt::symbolName(pool, s, SYMKIND_ATTR, static_cast<std::int32_t>(e[2]));
    }
    return text;
}

std::string stageLine(std::string name, std::int32_t w, std::int32_t stage) {
    // The number is right-aligned in 16 columns, so its last digit stands under the end of "Stage"
    // in the headers.
    const std::string n = std::to_string(stage);
    return " " + rightName(std::move(name), w) + spaces(16 - static_cast<std::int32_t>(n.size())) + n;
}

}  // namespace

// Leaves *length at 0 when k is out of range. The caller's buffer needs room for SPDISTTEXT_ROOM
// characters; longer text is cut and no zero byte is added. Each call works out the statistics of
// all random variables, which means reading every scenario if the solve did not keep them.
extern "C" void SPDISTTEXT(std::int32_t* pool, KSMTYPE* state, std::int32_t* k, char* text, std::int32_t* length) {
    *length = 0;
    if (*k < 1 || *k > state->RNDVARCOUNT) return;
    const std::string t = distributionText(pool, state, *k, randomStats(pool, state));
    const auto n = std::min<std::size_t>(t.size(), SPDISTTEXT_ROOM);
    std::copy_n(t.data(), n, text);
    *length = static_cast<std::int32_t>(n);
}

extern "C" void SPSTAGEREPORT(std::int32_t* pool, KSMTYPE* state) {
    KSMTYPE* s = state;
    if (s->GENSTATE < 1) return;
    const std::int32_t P = s->OPTIONCOPIES.PRECIS, linlen = s->OPTIONCOPIES.LINLEN;
    const bool duals = s->OBJROW > 0 && s->OPTIONCOPIES.DUALCO > 0 && s->DUALSOK > 0 && s->NUMINTVARS == 0;
    // The same split of the line as in the main solution report, so names line up with the tables
    // above.
    const std::int32_t W = std::max(0, duals ? linlen - 2 * P - 32 : linlen - P - 19);
    putReportBlank(s);
    putReportLine(s, " Staging Report");
    putReportLine(s, " --------------");
    putReportBlank(s);
    putReportLine(s, " " + spaces(W - 15) + "Random Variable           Stage");
    const std::int32_t ncore = s->COLCOUNT - s->RNDVARCOUNT;
    for (std::int32_t k = 1; k <= s->RNDVARCOUNT; ++k) {
        const std::int32_t v = randomVariable(pool, s, k);
        if (v < 1 || v > s->VARCOUNT) continue;
        // Random variables store their stage as -1 - stage: -1 prints as stage 0 and -3 as stage
        // 2.
        putReportLine(s, stageLine(msgfmt::variableName(pool, s, v, W), W, -1 - wordAt(pool, s, s->VARSTAGE, v)));
    }
    putReportBlank(s);
    putReportLine(s, " " + spaces(W - 8) + "Variable           Stage");
    for (std::int32_t t = 1; t <= ncore; ++t) {
        const std::int32_t v = wordAt(pool, s, s->COLVARMAP, s->GENBASE + t);
        if (v < 1 || v > s->VARCOUNT) continue;
        // A 0 here, which wordAt also returns for a missing entry, gives the star that the last
        // line of the report explains.
        const char* mark = wordAt(pool, s, s->VARSTAGEKNOWN, v) == 0 ? "*" : " ";
        putReportLine(s, stageLine(msgfmt::variableName(pool, s, v, W), W, wordAt(pool, s, s->VARSTAGE, v)) + mark);
    }
    // Rows whose stage is left to the solver library have none to show here.
    bool rowHeading = false;
    for (std::int32_t r = 1; r <= s->LASTROW; ++r) {
        const std::int32_t stage = wordAt(pool, s, s->ROWSTAGE, r);
        if (stage < 0 || stage > s->GENSTATE) continue;
        if (!rowHeading) {
            rowHeading = true;
            putReportBlank(s);
            putReportLine(s, " " + spaces(W - 3) + "Row           Stage");
        }
        const char* mark = wordAt(pool, s, s->ROWSTAGESET, r) == 0 ? "*" : " ";
        putReportLine(s, stageLine(msgfmt::rowName(pool, s, r, W), W, stage) + mark);
    }
    putReportBlank(s);
    putReportLine(s, " " + spaces(W - 6) + "(*) Stage was inferred");
}

extern "C" void SPCCPREPORT(std::int32_t* pool, KSMTYPE* state) {
    KSMTYPE* s = state;
    const std::int32_t sets = s->SYMTABS[SYMKIND_SPCCP].COUNT;
    if (sets > 0) {
        const std::int32_t F = s->OPTIONCOPIES.PRECIS + 9, linlen = s->OPTIONCOPIES.LINLEN;
        const auto weightOf = [&](std::int32_t c) {
            return s->SPCCPWEIGHT > 0 ? blockPtr<double>(pool, s, s->SPCCPWEIGHT)[c - 1] : 0.0;
        };
        bool weights = false;
        // This must be known before S is computed, because a weight column takes another F columns
        // from the set names.
        for (std::int32_t c = 1; c <= sets; ++c) weights = weights || weightOf(c) != 0;
        // The 19 covers the scenario count (13), a gap (4) and the direction (2). With a line of
        // 80 and PRECIS 7, F is 16 and names get 80 - 32 - 19 = 29 columns, or 13 when weights are
        // shown.
        const std::int32_t S = linlen - 2 * F - 19 - (weights ? F : 0);
        putReportBlank(s);
        putReportLine(s, " CCP Sets Report");
        putReportLine(s, " ---------------");
        if (S <= 3) {
            putReportLine(s, " <WARNING: Output field width too small>");
        } else {
            putReportBlank(s);
            putReportLine(s, spaces(S + 2) + "Unsatisfied" + spaces(F - 6) + "Actual" + spaces(F) + "Target");
            putReportLine(s, (S > 15 ? spaces(S - 16) + "Set Name/Members" : spaces(S)) + "    Scenarios" +
                                 spaces(F - 11) + "Probability" + "   Dir" + spaces(F - 11) + "Probability" +
                                 (weights ? spaces(F - 10) + "Obj Weight" : std::string()));
            const std::int64_t* model = &s->ZSMODELHANDLE;
            for (std::int32_t c = 1; c <= sets; ++c) {
                std::int32_t violated = 0;
                double actual = 0;
                bool failed = false;
                // Each scenario counts as violated when its value v is above zero; otherwise its
                // probability goes into actual. With probabilities 0.5, 0.3 and 0.2 and only the
                // second violated, the set shows 1 and 0.7.
                for (std::int32_t q = 0; q < s->NUMSCENARIOS && !failed; ++q) {
                    std::int32_t item = 13311, set = c - 1, k = q;
                    double v = 0, p = 0;
                    if (ZSGETSTOCCCPINFO(model, &item, &k, &set, &v) != 0 ||
                        ZSGETSTOCPAROUTCOMES(model, &k, nullptr, &p) != 0) {
                        failed = true;
                    } else if (v > 0) {
                        ++violated;
                    } else {
                        actual += p;
                    }
                }
                // After one failed query the tallies cover only some of the scenarios, so both are
                // shown as -1 instead.
                if (failed) violated = -1, actual = -1;
                const auto sense = wordAt(pool, s, s->SPCCPSENSE, c);
                const char* dir = sense == 'L' ? "<=" : sense == 'E' ? " =" : sense == 'G' ? ">=" : "??";
                const double target = s->SPCCPPROB > 0 ? blockPtr<double>(pool, s, s->SPCCPPROB)[c - 1] : 0.0;
                std::string count = std::to_string(violated);
                std::string line = rightName(msgfmt::symbolName(pool, s, SYMKIND_SPCCP, c), S) +
                                   spaces(13 - static_cast<std::int32_t>(count.size())) + count +
                                   field(s, actual, F) + "    " + dir + field(s, target, F);
                // The column is there because some set has a weight; a set without one shows N/A
                // in it.
                if (weights) line += weightOf(c) != 0 ? field(s, weightOf(c), F) : spaces(F - 3) + "N/A";
                putReportBlank(s);
                putReportLine(s, withoutZeroExponent(line));
                // CCPSETS and CCPROWS are parallel lists in which entry q pairs a set with one of
                // its rows, so the whole list is searched for each set.
                for (std::int32_t q = 1; q <= s->CCPROWCOUNT; ++q)
                    if (wordAt(pool, s, s->CCPSETS, q) == c)
                        putReportLine(s, rightName(msgfmt::rowName(pool, s, wordAt(pool, s, s->CCPROWS, q), S), S));
            }
        }
    }
    putReportBlank(s);
    PRINTB();
}

extern "C" void SPRANDVARREPORT(std::int32_t* pool, KSMTYPE* state) {
    KSMTYPE* s = state;
    if (s->GENSTATE < 0 || s->RNDVARCOUNT < 1) return;
    const std::int32_t saved = s->OPTIONCOPIES.PRECIS, linlen = s->OPTIONCOPIES.LINLEN;
    // Computed once and passed down, because without kept values each computation reads all the
    // scenarios.
    const RandomStats st = randomStats(pool, s);
    std::int32_t L = 0;
    // The longest text at the current precision decides how much of the line is left for names.
    for (std::int32_t k = 1; k <= s->RNDVARCOUNT; ++k)
        L = std::max(L, static_cast<std::int32_t>(distributionText(pool, s, k, st).size()));
    putReportBlank(s);
    putReportLine(s, " Random Variable Distribution Report");
    putReportLine(s, " -----------------------------------");
    putReportBlank(s);
    std::int32_t W = std::max(8, linlen - L - 1);
    // The larger of two line lengths: the header, which takes W + 2 * PRECIS + 33 columns, and the
    // longest data line, with a blank, the name and L characters of text.
    const std::int32_t need = std::max(12 + W + 2 * s->OPTIONCOPIES.PRECIS + 21, W + L + 1);
    if (need > linlen) {
        std::int32_t x = need - linlen;
        // Names give way first, as long as they keep at least 21 columns. Otherwise the precision
        // drops, and since two number columns shrink together, the excess is rounded up to an even
        // number and halved: 5 columns too many become 6 and cost 3 digits.
        if (W - x >= 21) {
            W -= x;
        } else {
            x += x & 1;
            s->OPTIONCOPIES.PRECIS -= x / 2;
            if (s->OPTIONCOPIES.PRECIS < 3) {
                // This return skips the restore at the end, so the precision has to be put back
                // here for the reports that follow.
                s->OPTIONCOPIES.PRECIS = saved;
                putReportLine(s, " <WARNING: Output field width too small>");
                return;
            }
        }
    }
    const std::int32_t P = s->OPTIONCOPIES.PRECIS;
    putReportLine(s, " " + spaces(P + W + 1) + "Sample" + spaces(P + 1) + "Sample");
    std::string second = W >= 15 ? spaces(W - 14) + "Random Variable" : W >= 2 ? spaces(W - 1) + "RV" : " ";
    putReportLine(s, second + spaces(P + 3) + "Mean" + spaces(P + 1) + "StdDev" + spaces(6) + "Distribution");
    for (std::int32_t k = 1; k <= s->RNDVARCOUNT; ++k) {
        const std::int32_t v = randomVariable(pool, s, k);
        if (v < 1 || v > s->VARCOUNT) continue;
        putReportLine(s, " " + rightName(msgfmt::variableName(pool, s, v, W), W) + distributionText(pool, s, k, st));
    }
    // distributionText reads the precision from the state, so the lowered value has to stay there
    // until the last line is written.
    s->OPTIONCOPIES.PRECIS = saved;
}

// Loads the solution of one scenario, counted from 1, and prints its heading, its random
// variables, its decisions or chance-constraint sets, and its rows. If the load fails, the code is
// returned in *status and nothing is printed.
extern "C" void SPSCENARIOREPORT(std::int32_t* pool, KSMTYPE* state, std::int32_t* scenario,
                                 std::int32_t* all, const char* selection, std::int32_t* selectionLen,
                                 std::int32_t* status) {
    *status = 0;
    if (state->GENSTATE < 0) return;
    KSMTYPE* s = state;
    const std::string_view sel = selection == nullptr || *selectionLen < 1
                                     ? std::string_view{}
                                     : std::string_view(selection, static_cast<std::size_t>(*selectionLen));
    const std::int32_t savedPrecis = s->OPTIONCOPIES.PRECIS;
    // Decided before the load, so that every scenario of one report shares the layout.
    const bool dualLayout = s->OBJROW > 0 && s->OPTIONCOPIES.DUALCO > 0 && s->INTVARCOUNT <= 0 &&
                            s->GENSTATE > 0 && s->DUALSOK > 0;
    // As used below, 0 allows every section, 1 drops the random variables, 2 drops the decisions
    // and rows, and 3 drops both. A value above 0 also drops the objective and prints a warning.
    std::int32_t avail = 3;
    SPGETSCENSOL(pool, state, scenario, &avail, status);
    if (*status != 0) return;
    const std::string number = std::to_string(*scenario);
    double prob = -1;
    {
        // The solver library counts scenarios from 0. If the query fails, the heading shows a
        // probability of -1.
        const std::int32_t q = *scenario - 1;
        std::vector<double> outcomes(static_cast<std::size_t>(std::max(s->RNDVARCOUNT, 1)));
        if (ZSGETSTOCPAROUTCOMES(&s->ZSMODELHANDLE, &q, outcomes.data(), &prob) != 0) prob = -1;
    }
    const std::int32_t linlen = s->OPTIONCOPIES.LINLEN;
    std::string p = heading(s, prob), line, under;
    putReportBlank(s);
    if (avail != 0 || s->GENSTATE < 1) {
        line = " Scenario: " + number + "   Probability: " + p;
        // The 26 is the fixed text after the leading blank: 10 for "Scenario: " and 16 for "
        // Probability: ". An objective adds 14 more, which gives the 40 used in the other branch.
        under = " " + std::string(number.size() + p.size() + 26, '-');
    } else {
        std::string o = heading(s, s->LASTOBJECTIVE);
        const auto need = static_cast<std::int32_t>(number.size() + p.size() + o.size() + 42);
        if (linlen < need) {
            std::int32_t x = need - linlen;
            // Rounded up to even because probability and objective share the cut equally.
            // heading() reads the precision from the state, so both texts have to be formatted
            // again after the change.
            x += x & 1;
            s->OPTIONCOPIES.PRECIS -= x / 2;
            if (s->OPTIONCOPIES.PRECIS < 3) {
                s->OPTIONCOPIES.PRECIS = savedPrecis;
                putReportLine(s, " <WARNING: Output field width too small>");
                return;
            }
            p = heading(s, prob);
            o = heading(s, s->LASTOBJECTIVE);
        }
        line = " Scenario: " + number + "   Probability: " + p + "   Objective: " + o;
        under = " " + std::string(number.size() + p.size() + o.size() + 40, '-');
    }
    // Restored before P is read below, so a tight heading does not narrow the number columns of
    // the tables.
    s->OPTIONCOPIES.PRECIS = savedPrecis;
    putReportLine(s, line);
    putReportLine(s, under);
    if (avail > 0) putReportLine(s, " <WARNING: All or part of scenario's solution not available>");
    putReportBlank(s);
    const std::int32_t P = s->OPTIONCOPIES.PRECIS;
    const std::int32_t W = std::max(0, dualLayout ? linlen - 2 * P - 32 : linlen - P - 19);
    const std::int32_t ncore = s->COLCOUNT - s->RNDVARCOUNT;
    const std::int32_t* colvar = s->COLVARMAP > 0 ? blockPtr<std::int32_t>(pool, s, s->COLVARMAP) : nullptr;
    // from and to are matrix columns: ncore + 1 to COLCOUNT covers the random variables, 1 to
    // ncore the decisions. zeros keeps variables whose value is 0, and costs adds the reduced cost
    // column.
    auto variableLines = [&](std::int32_t from, std::int32_t to, std::string_view title, bool zeros,
                             bool costs) {
        bool header = false;
        for (std::int32_t t = from; t <= to && colvar != nullptr; ++t) {
            std::int32_t v = colvar[s->GENBASE + t - 1];
            if (v < 1 || v > s->VARCOUNT) continue;
            std::string name = msgfmt::variableName(pool, s, v, W);
            if (!selected(sel, name)) continue;
            double value = 0, reduced = 0;
            std::int32_t tol = 1;
            GETVARVALS(pool, s, &v, &value, &reduced, &tol);
            if (!zeros && value == 0) continue;
            // The scenario number becomes part of the recorded name, as in X[3], so that values of
            // one variable from different scenarios stay apart.
            std::string rec = name + "[" + number + "]";
            RECVAR(rec.c_str(), &value, &reduced);
            if (!header) {
                header = true;
                putReportLine(s, " " + rightName(std::string(title), W) + spaces(P + 4) + "Value" +
                                     (costs ? spaces(P + 1) + "Reduced Cost" : std::string()));
            }
            putReportLine(s, withoutZeroExponent(" " + rightName(name, W) + field(s, value, P + 13) +
                                                 (costs ? field(s, reduced, P + 13) : std::string())));
            colvar = blockPtr<std::int32_t>(pool, s, s->COLVARMAP);
        }
    };
    if (avail != 1 && avail != 3) {
        variableLines(ncore + 1, s->COLCOUNT, "Random Variable", true, false);
        putReportBlank(s);
    }
    const std::int32_t sets = s->SYMTABS[SYMKIND_SPCCP].COUNT;
    const bool chanceSection = sets > 0 && s->GENSTATE == 0 && (sel.empty() || sel == "*");
    // A chance-constrained program's decisions are the same in every scenario: the stage 0
    // section shows them, the scenario shows its sets.
    if (avail < 2 && !chanceSection)
        variableLines(1, ncore, "Variable", (*all & 1) != 0, dualLayout && s->DUALSOK > 0);
    // Indexed directly by row number, with slot 0 unused. The max keeps the size at 1 or more when
    // there are no rows.
    std::vector<char> inSet(static_cast<std::size_t>(std::max(s->LASTROW, 0)) + 1, 0);
    for (std::int32_t q = 1; q <= s->CCPROWCOUNT; ++q) {
        const std::int32_t r = wordAt(pool, s, s->CCPROWS, q);
        if (r >= 1 && r <= s->LASTROW) inSet[static_cast<std::size_t>(r)] = 1;
    }
    if (avail <= 1 && chanceSection) {
        putReportLine(s, " " + spaces(W - 7) + "CCP Set" + spaces(P + 3) + "Status");
        const std::int64_t* model = &s->ZSMODELHANDLE;
        for (std::int32_t c = 1; c <= sets; ++c) {
            std::int32_t item = 11203, q = *scenario - 1, set = c - 1;
            double v = 0;
            const bool ok = ZSGETSTOCCCPINFO(model, &item, &q, &set, &v) == 0;
            std::string name = msgfmt::symbolName(pool, s, SYMKIND_SPCCP, c);
            // A value within ABSINT of zero counts as satisfied. The padding differs so that the
            // three words all end P + 9 columns after the name, under the end of "Status".
            const std::string status = !ok                                      ? spaces(P + 2) + "UNKNOWN"
                                       : std::fabs(v) <= s->OPTIONCOPIES.ABSINT ? spaces(P) + "SATISFIED"
                                                                                : spaces(P - 2) + "UNSATISFIED";
            putReportLine(s, " " + spaces(W - static_cast<std::int32_t>(name.size())) + name + status);
        }
    }
    if (avail <= 1) {
        bool header = false;
        for (std::int32_t r = 1; r <= s->LASTROW; ++r) {
            double slack = 0, dual = 0;
            std::int32_t row = r, tol = 1;
            GETROWVALS(pool, s, &row, &slack, &dual, &tol);
            if ((*all & 1) == 0 && slack != 0) continue;
            std::string name = msgfmt::rowName(pool, s, r, W);
            if (!selected(sel, name)) continue;
            std::string rec = name + "[" + number + "]";
            double zero = 0;
            // Done before the next two tests, so the objective row and rows outside the sets are
            // still recorded although no line is printed for them.
            RECVAR(rec.c_str(), &slack, &zero);
            if (r == s->OBJROW) continue;
            // In a chance-constrained program only the rows that belong to a set are listed for a
            // scenario.
            if (sets > 0 && s->GENSTATE == 0 && inSet[static_cast<std::size_t>(r)] == 0) continue;
            if (!header) {
                header = true;
                putReportBlank(s);
                putReportLine(s, " " + spaces(W - 3) + "Row" + spaces(P + 4) + "Value" +
                                     (s->DUALSOK > 0 ? spaces(P + 3) + "Dual Price" : std::string()));
            }
            // Four blanks and a field of P + 9 take the same P + 13 columns as a number in the
            // variable list.
            putReportLine(s, withoutZeroExponent(" " + rightName(name, W) + "    " + field(s, slack, P + 9) +
                                                 (s->DUALSOK > 0 ? field(s, dual, P + 13) : std::string())));
        }
    }
}

extern "C" void SPSCENREPORTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* all, const char* selection,
                              std::int32_t* selectionLen, std::int32_t* status) {
    *status = 0;
    // SPSCEN switches the scenario reports as a whole; at 0 or below the function returns with
    // *status at 0.
    if (state->GENSTATE < 0 || state->OPTIONCOPIES.SPSCEN <= 0) return;
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t item = 13221, index = 0;
    double count = 0;
    if (std::int32_t rc = ZSGETSTOCINFO(model, &item, &index, &count); rc != 0) {
        *status = rc;
        return;
    }
    // The library delivers the count as a double, while the loop and the progress display need an
    // integer.
    const auto n = static_cast<std::int32_t>(count);
    if (ISAPIBUILD() == 0) {
        std::int32_t total = n;
        KSBPOST(state, &total, " Processing scenarios ...");
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        SPSCENARIOREPORT(pool, state, &i, all, selection, selectionLen, status);
        // The first scenario that fails to load ends the loop. Its code stays in *status for the
        // caller, and the progress display is still removed below.
        if (*status != 0) break;
        std::int32_t done = i;
        KSBUPDT(&done);
    }
    KSBREMV();
}
