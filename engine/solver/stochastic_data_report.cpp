// Listings of a stochastic model's own data: the stage table of variables and rows, and
// the full data listing that tracing shows. Both read engine data only.
#include "engine/solver/stochastic_data_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/calc/stochastic_declarations.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/core/set_tables.h"
#include "engine/messages/message_format.h"

namespace {

constexpr std::string_view kRule =
    "   ---------------------------------------"
    "-------------------------";

// Indexed by distribution code less one: tabular, then the parametric families.
constexpr std::array<std::string_view, 27> kFunctionNames = {
    "SPTABLESHAPE", "SPDISTNORM", "SPDISTUNIF", "SPDISTTRIA", "SPDISTBINO", "SPDISTPOIS",
    "SPDISTCHIS",   "SPDISTEXPO", "SPDISTFDST", "SPDISTGEOM", "SPDISTHYPG", "SPDISTSTUT",
    "SPDISTNEGB",   "SPDISTLOGR", "SPDISTBETA", "SPDISTCACY", "SPDISTGAMM", "SPDISTGMBL",
    "SPDISTLAPL",   "SPDISTLOGN", "SPDISTLGST", "SPDISTPRTO", "SPDISTSTPA", "SPDISTWEIB",
    "SPDISTWLCX",   "SPDISTBTBN", "SPDISTSMST"};
// Runs parallel to kFunctionNames: one index reads both arrays, so a distribution added to one
// needs its entry at the same place in the other. The index comes from nameIndex, so with 27
// entries a code above 27 would read past the end.
constexpr std::array<std::string_view, 27> kShortNames = {
    "TABULAR", "NORMAL",   "UNIFORM",  "TRIANG", "BINOMIAL", "POISSON",  "CHI-SQ",
    "EXPO",    "F-DIST",   "GEOM",     "HYPGEOM", "STU-T",   "NEGBINOM", "LOGARITH",
    "BETA",    "CAUCHY",   "GAMMA",    "GUMBEL", "LAPLACE",  "LOGNORM",  "LOGISTIC",
    "PARETO",  "STBL PAR", "WEIBULL",  "WILCOX", "BETA-BIN", "SYM STBL"};

// Gives exactly `width` characters: longer text is cut and shorter text filled with blanks, so
// that the columns after it stay aligned. At width 8, "NORMAL" gets two blanks.
std::string padded(std::string_view text, std::size_t width) {
    std::string t(text.substr(0, width));
    t.resize(width, ' ');
    return t;
}

// Seven significant digits, so 0.123456789 prints as 0.1234568.
std::string number(double x) {
    std::array<char, 32> b{};
    std::snprintf(b.data(), b.size(), "%.7g", x);
    return b.data();
}

// A stage right-justified in `width` columns; "??" when none is assigned.
std::string stageField(std::int32_t stage, int width) {
    // With width 9, stage 2 becomes eight blanks and the digit. At least one blank is kept, so a
    // number too wide for its column runs over to the right instead of joining the text before it.
    const std::string n = stage == SP_NOSTAGE ? "??" : std::to_string(stage);
    return std::string(static_cast<std::size_t>(std::max(width - static_cast<int>(n.size()), 1)), ' ') + n;
}

using settab::word;

// Maps a distribution code to its place in the two name arrays. The tabular codes share entry 0
// and the parametric codes follow, so code 5 gives index 4, "SPDISTBINO".
std::int32_t nameIndex(std::int32_t code) {
    // Attribute and outcome tables are both tabular.
    return code <= SPDIST_OUTCOMES ? 0 : code - 1;
}

void stageTables(std::int32_t* pool, KSMTYPE* s) {
    putReportBlank(s);
    putReportLine(s, "   VARIABLE  TYPE  STAGE   NAME");
    putReportLine(s, kRule);
    std::array<char, 64> b{};
    for (std::int32_t v = 1; v <= s->VARCOUNT; ++v) {
        // One word carries two facts: a negative value marks a random variable, and spStageOf
        // turns the word into the stage to print. The sign is therefore tested before the stage is
        // taken out.
        const std::int32_t stored = word(pool, s, s->VARSTAGE, v);
        const bool random = stored < 0;
        const char* type = random ? "RV" : stored == SP_NOSTAGE ? "??" : "SP";
        const std::int32_t stage = spStageOf(stored);
        // The widths follow the heading. The index ends in column 11 under VARIABLE, the type
        // takes columns 14 and 15, and the nine columns of the stage end in column 24 under the
        // last letter of STAGE.
        std::snprintf(b.data(), b.size(), "%11d  %s", v, type);
        putReportLine(s, b.data() + stageField(stage, 9) + "   " + msgfmt::variableName(pool, s, v, 40));
    }
    putReportBlank(s);
    putReportLine(s, "   CONSTRAINT STAGE   NAME");
    putReportLine(s, kRule);
    for (std::int32_t r = 1; r <= s->LASTROW; ++r) {
        // The objective gets no line, but the other rows keep their numbers: with the objective in
        // row 1 the list starts at 2.
        if (r == s->OBJROW) continue;
        // Thirteen columns for the row and six for the stage end under the last letters of
        // CONSTRAINT and STAGE.
        std::snprintf(b.data(), b.size(), "%13d", r);
        putReportLine(s, b.data() + stageField(word(pool, s, s->ROWSTAGE, r), 6) + "   " + msgfmt::rowName(pool, s, r, 40));
    }
}

void distributions(std::int32_t* pool, KSMTYPE* s) {
    putReportBlank(s);
    putReportLine(s, "   DISTRIBUTIONS DEFINED:");
    putReportLine(s, kRule);
    const std::int32_t count = s->SYMTABS[SYMKIND_SPDIST].COUNT;
    for (std::int32_t d = 1; d <= count; ++d) {
        // The entry is a run of doubles with the distribution code in e[0]. What follows depends
        // on the code: the parameters of a parametric family from e[1] on, attribute numbers for
        // an attribute table, or sizes and values for an outcome table.
        const double* e = spDistParams(pool, s, d);
        if (e == nullptr) continue;
        const auto code = static_cast<std::int32_t>(e[0]);
        // Must come before the name lookup, since a code outside the range has no entry in the
        // name arrays. Such a distribution is left out of the listing.
        if (code < 0 || code > SPDIST_LAST) continue;
        const auto k = static_cast<std::size_t>(nameIndex(code));
        // Both tabular kinds share entry 0 of the names, so the attribute table is told apart
        // here; the outcome table keeps "SPTABLESHAPE".
        const std::string_view function = code == SPDIST_TABLE ? "SPDISTTABLE" : kFunctionNames[k];
        std::string line = "   " + padded(msgfmt::symbolName(pool, s, SYMKIND_SPDIST, d), 16) + " " +
                           padded(function, 16) + " " + padded(kShortNames[k], 8);
        if (code >= 2) {
            // e[0] is the code, so the parameters start at e[1] and the last index equals the
            // count.
            for (std::int32_t j = 1; j <= spDistParamCount(code); ++j) line += " " + number(e[j]);
            putReportLine(s, line);
            continue;
        }
        putReportLine(s, line);
        if (code == SPDIST_OUTCOMES) {
            // An outcome table keeps the number of variables in e[1], of scenarios in e[2] and of
            // values entered so far in e[3]; the values themselves start at e[4].
            const auto n = static_cast<std::int32_t>(e[1]), m = static_cast<std::int32_t>(e[2]);
            const auto filled = static_cast<std::int32_t>(e[3]);
            putReportLine(s, "   SCENARIOS: " + std::to_string(m));
            putReportLine(s, "   PROB, X(1),...,X(N):");
            // A scenario takes n + 1 values and is shown only when all of them have been entered.
            // With n = 2, m = 3 and 7 values filled, the first two scenarios need 3 and 6 values
            // and print; the third would need 9 and ends the loop, though the line above still
            // says 3.
            for (std::int32_t q = 0; q < m && (q + 1) * (n + 1) <= filled; ++q) {
                std::string row = "  ";
                // The probability is at j = 0 and the outcomes follow. With n = 2, the second
                // scenario (q = 1) is read from e[7] to e[9].
                for (std::int32_t j = 0; j <= n; ++j) row += " " + number(e[4 + q * (n + 1) + j]);
                putReportLine(s, row);
            }
            putReportLine(s, "   PROB ATTR: EXPLICIT");
        } else {
            putReportLine(s, "   OUTCOMES ATTR: " + msgfmt::symbolName(pool, s, SYMKIND_ATTR, static_cast<std::int32_t>(e[1])));
            // An attribute table without a probability attribute has no positive number here, and
            // its outcomes count as equally likely.
            putReportLine(s, e[2] > 0 ? "   PROB ATTR: " + msgfmt::symbolName(pool, s, SYMKIND_ATTR, static_cast<std::int32_t>(e[2]))
                                      : std::string("   PROB ATTR: EQUI-PROBABLE"));
        }
    }
}

void bindings(std::int32_t* pool, KSMTYPE* s) {
    putReportBlank(s);
    putReportLine(s, "   RANDOM VARIABLES");
    putReportLine(s, "          BOUND TO LIVE DISTRIBUTION");
    putReportLine(s, kRule);
    for (std::int32_t v = 1; v <= s->VARCOUNT; ++v) {
        if (word(pool, s, s->VARSTAGE, v) >= 0) continue;
        // For a random variable this word holds the number of its live distribution; zero or less
        // means that nothing is bound to it yet.
        const std::int32_t live = word(pool, s, s->VARSTAGEAUX, v);
        putReportLine(s, "   " + padded(msgfmt::variableName(pool, s, v, 40), 40) + " " +
                   (live > 0 ? msgfmt::symbolName(pool, s, SYMKIND_SPLIVE, live) : std::string("(NONE)")));
    }
    putReportBlank(s);
    putReportLine(s, "   LIVE DISTRIBUTIONS (I.E., DIST & RV BINDINGS):");
    putReportLine(s, kRule);
    const std::int32_t count = s->SYMTABS[SYMKIND_SPLIVE].COUNT;
    for (std::int32_t l = 1; l <= count; ++l) {
        const std::int32_t start = word(pool, s, s->SPLIVESTART, l);
        // A live distribution without a binding record has no start position and is not listed.
        if (start < 1) continue;
        // A binding record in SPBINDS starts with the distribution number. The next word is either
        // a negated variable index or a count followed by that many variables: 4, -7 binds
        // distribution 4 to variable 7, while 4, 2, 7, 8 binds it to variables 7 and 8.
        const std::int32_t d = word(pool, s, s->SPBINDS, start);
        std::string line = "   " + padded(msgfmt::symbolName(pool, s, SYMKIND_SPLIVE, l), 16) + " " +
                           padded(msgfmt::symbolName(pool, s, SYMKIND_SPDIST, d), 16);
        const std::int32_t second = word(pool, s, s->SPBINDS, start + 1);
        const double* e = spDistParams(pool, s, d);
        if (e != nullptr && static_cast<std::int32_t>(e[0]) == SPDIST_TABLE) {
            // A distribution table binds one variable or every variable of an attribute.
            SpTableOutcomes table;
            // For a distribution table the variables are not read from the record here;
            // spTableOutcomes works them out from the distribution and the live number together.
            spTableOutcomes(pool, s, d, l, table);
            for (std::int32_t v : table.randoms) line += " " + msgfmt::variableName(pool, s, v, 40);
        } else if (second < 0) {
            // A parametric distribution binds its one variable directly.
            line += " " + msgfmt::variableName(pool, s, -second, 40);
        } else {
            for (std::int32_t j = 1; j <= second; ++j) {
                const std::int32_t v = word(pool, s, s->SPBINDS, start + 1 + j);
                if (v > 0) line += " " + msgfmt::variableName(pool, s, v, 40);
            }
        }
        putReportLine(s, line);
    }
}

void correlations(std::int32_t* pool, KSMTYPE* s) {
    // A correlation takes three doubles, so fewer than three used values mean there is nothing to
    // list.
    if (s->SPCORRUSED < 3 || s->SPCORR < 1) return;
    static constexpr std::array<std::string_view, 3> kTypes = {"PEARSON", "KENDALL", "SPEARMAN"};
    // The stored type counts from 1: 2 gives index 1, "KENDALL". A value outside 1 to 3 prints as
    // UNKNOWN.
    const std::int32_t t = s->SPCORRTYPE - 1;
    putReportBlank(s);
    putReportLine(s, std::string("   CORRELATION TYPE: ") +
               std::string(t >= 0 && t < 3 ? kTypes[static_cast<std::size_t>(t)] : "UNKNOWN"));
    putReportLine(s, "   CORRELATION MATRIX:");
    putReportLine(s, "   " + padded("VAR1", 40) + "   " + padded("VAR2", 40) + "   CORRELATION");
    putReportLine(s, kRule);
    const double* c = blockPtr<double>(pool, s, s->SPCORR);
    // Block sizes count 32-bit words, two to a double, hence the halving. The smaller of the used
    // count and the block's capacity bounds the loop: 12 values used in a block of 20 words leave
    // room for 10, so three whole triples are shown and the rest is not read.
    const std::int64_t room = std::min<std::int64_t>(s->SPCORRUSED, s->BLKSIZE[s->SPCORR] / 2);
    for (std::int64_t k = 0; k + 2 < room; k += 3) {
        // Each triple holds two variable indexes, stored as doubles, and then their correlation.
        const auto x = static_cast<std::int32_t>(c[k]), y = static_cast<std::int32_t>(c[k + 1]);
        putReportLine(s, "   " + padded(msgfmt::variableName(pool, s, x, 40), 40) + "   " +
                   padded(msgfmt::variableName(pool, s, y, 40), 40) + "   " + number(c[k + 2]));
    }
}

void chanceSets(std::int32_t* pool, KSMTYPE* s) {
    const std::int32_t count = s->SYMTABS[SYMKIND_SPCCP].COUNT;
    for (std::int32_t c = 1; c <= count; ++c) {
        putReportBlank(s);
        putReportLine(s, "   CCP SET NAME: " + msgfmt::symbolName(pool, s, SYMKIND_SPCCP, c));
        const std::int32_t sense = word(pool, s, s->SPCCPSENSE, c);
        // The sense is kept as a character code; whatever is not 'L' is listed as ">=".
        putReportLine(s, std::string("   DIR: ") + (sense == 'L' ? "<=" : ">="));
        // Reads the value of set c from a block of doubles. The c-th double ends at word 2c, so
        // set 3 needs a block of at least 6 words; a missing or shorter block gives 0.
        const auto real = [&](std::int32_t h) {
            return h > 0 && 2 * c <= s->BLKSIZE[h] ? blockPtr<double>(pool, s, h)[c - 1] : 0.0;
        };
        putReportLine(s, "   PROB: " + number(real(s->SPCCPPROB)));
        putReportLine(s, "   OBJWGT: " + number(real(s->SPCCPWEIGHT)));
        putReportLine(s, kRule);
    }
}

}  // namespace

// Both tests come first because stageTables reads the stage block without checking that it exists.
extern "C" void SPSTAGELIST(std::int32_t* pool, KSMTYPE* state) {
    if (state->GENSTATE < 0 || state->VARSTAGE < 1) return;
    stageTables(pool, state);
}

extern "C" void SPDATAREPORT(std::int32_t* pool, KSMTYPE* state) {
    KSMTYPE* s = state;
    if (s->GENSTATE < 0) return;
    putReportBlank(s);
    putReportLine(s, "   STOCHASTIC PROGRAMMING DATA:");
    // GENSTATE counts stages from zero: a value of 2 prints 3 stages, and a negative one has
    // already ended the report.
    putReportLine(s, "   NUMBER OF STAGES: " + std::to_string(s->GENSTATE + 1));
    putReportLine(s, kRule);
    // The stage table needs its block, but distributions, bindings and chance sets are listed from
    // their own tables even when no stages are stored.
    if (s->VARSTAGE > 0) stageTables(pool, s);
    distributions(pool, s);
    bindings(pool, s);
    correlations(pool, s);
    chanceSets(pool, s);
}
