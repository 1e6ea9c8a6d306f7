// The structure checks of a stochastic or chance-constrained model before it is solved:
// the first fault stops generation with its message.
#include "engine/solver/stochastic_checks.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calc/stochastic_declarations.h"
#include "engine/core/config.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"

namespace {

using settab::word;

// Shows message n and answers status.
std::int32_t fail(std::int32_t* pool, KSMTYPE* s, std::int32_t n, std::int32_t status) {
    // Callers fill the error fields the message needs, such as ERRINT1, ERRREAL1 or ERRFILE,
    // before coming here.
    ERRMSH(pool, s, &n);
    return status;
}

void setFileText(KSMTYPE* s, std::string name) {
    // A table name that begins with "@" is shown with a blank in its place.
    if (!name.empty() && name[0] == '@') name[0] = ' ';
    // Long names are cut at KSM_TEXTLEN, and the terminator may land at that index, so ERRFILE
    // needs one place more.
    const std::size_t n = std::min<std::size_t>(name.size(), KSM_TEXTLEN);
    std::memcpy(s->ERRFILE, name.data(), n);
    s->ERRFILE[n] = '\0';
}

// Chance-constraint checks of a single-stage model (checks 3 to 7).
std::int32_t chanceChecks(std::int32_t* pool, KSMTYPE* s, std::int32_t sets) {
    // Both vectors are indexed directly by one-based numbers, hence the extra element. Entry k of
    // CCPSETS belongs to entry k of CCPROWS.
    std::vector<std::int32_t> setOfRow(static_cast<std::size_t>(std::max(s->LASTROW, 0)) + 1, 0);
    std::vector<std::int32_t> rowsOfSet(static_cast<std::size_t>(sets) + 1, 0);
    for (std::int32_t k = 1; k <= s->CCPROWCOUNT; ++k) {
        const std::int32_t c = word(pool, s, s->CCPSETS, k);
        if (c >= 1 && c <= sets) rowsOfSet[static_cast<std::size_t>(c)] += 1;
    }
    for (std::int32_t c = 1; c <= sets; ++c) {
        if (rowsOfSet[static_cast<std::size_t>(c)] == 0) {
            s->ERRINT1 = c;
            return fail(pool, s, 337, 12);
        }
    }
    for (std::int32_t k = 1; k <= s->CCPROWCOUNT; ++k) {
        const std::int32_t r = word(pool, s, s->CCPROWS, k), c = word(pool, s, s->CCPSETS, k);
        if (r < 1 || r > s->LASTROW) continue;
        std::int32_t& owner = setOfRow[static_cast<std::size_t>(r)];
        // A row may be listed twice in the same set but not in two: row 4 in set 1 and later in
        // set 2 stops with message 345 and ERRINT1 4.
        if (owner != 0 && owner != c) {
            s->ERRINT1 = r;
            return fail(pool, s, 345, 17);
        }
        owner = c;
    }
    if (s->OBJROW >= 1 && s->OBJROW <= s->LASTROW && setOfRow[static_cast<std::size_t>(s->OBJROW)] != 0)
        return fail(pool, s, 341, 14);
    // This loop and the next together demand that ROWRNDFLAGS and set membership agree: a row in a
    // set must be flagged, and a flagged row must be in a set. The objective is exempt from the
    // second rule, having been barred from sets above.
    for (std::int32_t r = 1; r <= s->LASTROW; ++r) {
        if (setOfRow[static_cast<std::size_t>(r)] != 0 && word(pool, s, s->ROWRNDFLAGS, r) == 0) {
            s->ERRINT1 = r;
            return fail(pool, s, 340, 13);
        }
    }
    for (std::int32_t r = 1; r <= s->LASTROW; ++r) {
        if (r != s->OBJROW && setOfRow[static_cast<std::size_t>(r)] == 0 && word(pool, s, s->ROWRNDFLAGS, r) != 0) {
            s->ERRINT1 = r;
            return fail(pool, s, 344, 16);
        }
    }
    return 0;
}

// Outcome tables: outcomes declared, probabilities summing to one (checks 9 and 10).
std::int32_t tableChecks(std::int32_t* pool, KSMTYPE* s) {
    const std::int32_t count = s->SYMTABS[SYMKIND_SPDIST].COUNT;
    for (std::int32_t d = 1; d <= count; ++d) {
        // e holds the kind in e[0], the number of values per outcome in e[1], the filled length in
        // e[3], and from e[4] on records of n + 1 numbers with the probability first.
        const double* e = spDistParams(pool, s, d);
        if (e == nullptr || static_cast<std::int32_t>(e[0]) != SPDIST_OUTCOMES) continue;
        const auto n = static_cast<std::int32_t>(e[1]), filled = static_cast<std::int32_t>(e[3]);
        const std::string name = msgfmt::symbolName(pool, s, SYMKIND_SPDIST, d);
        if (filled < n + 1) {
            setFileText(s, name);
            return fail(pool, s, 304, 1);
        }
        double sum = 0;
        // With n 2 and filled 6 the probabilities are e[4] and e[7]; a record not completely
        // filled is left out of the sum.
        for (std::int32_t q = 0; (q + 1) * (n + 1) <= filled; ++q) sum += e[4 + q * (n + 1)];
        // Written as a negated range so that a NaN sum fails as well.
        if (!(sum >= 0.99999 && sum <= 1.00001)) {
            setFileText(s, name);
            s->ERRREAL1 = sum;
            return fail(pool, s, 303, 2);
        }
    }
    return 0;
}

// Distribution tables: their attributes hold constants, their probabilities sum to one.
std::int32_t attributeTableChecks(std::int32_t* pool, KSMTYPE* s) {
    const std::int32_t count = s->SYMTABS[SYMKIND_SPDIST].COUNT;
    for (std::int32_t d = 1; d <= count; ++d) {
        const double* e = spDistParams(pool, s, d);
        if (e == nullptr || static_cast<std::int32_t>(e[0]) != SPDIST_TABLE) continue;
        // For this kind e[1] and e[2] hold attribute numbers, e[2] being the one with the
        // probabilities. Every variable slot behind either must have status 4 or higher; this is
        // tested first because the sum below reads VARVALUES as settled numbers.
        for (std::int32_t k = 1; k <= 2; ++k) {
            const auto a = static_cast<std::int32_t>(e[k]);
            std::vector<std::int32_t> slots;
            if (a < 1 || spAttributeSlots(pool, s, a, slots) == 0) continue;
            for (std::int32_t v : slots) {
                if (word(pool, s, s->VARSTATUS, v) < 4) {
                    s->ERRINT1 = a;
                    return fail(pool, s, 325, 9);
                }
            }
        }
        if (e[2] > 0) {
            std::vector<std::int32_t> slots;
            // An attribute that yields no slots sums to 0 and so fails here, although the loop
            // above passed over it.
            spAttributeSlots(pool, s, static_cast<std::int32_t>(e[2]), slots);
            double sum = 0;
            for (std::int32_t v : slots) sum += blockPtr<double>(pool, s, s->VARVALUES)[v - 1];
            if (!(sum >= 0.99999 && sum <= 1.00001)) {
                setFileText(s, msgfmt::symbolName(pool, s, SYMKIND_SPDIST, d));
                s->ERRREAL1 = sum;
                return fail(pool, s, 303, 2);
            }
        }
    }
    return 0;
}

// Each distribution governs as many random variables as it needs (check 14).
std::int32_t bindingChecks(std::int32_t* pool, KSMTYPE* s) {
    const std::int32_t count = s->SYMTABS[SYMKIND_SPLIVE].COUNT;
    for (std::int32_t l = 1; l <= count; ++l) {
        // The SPBINDS entry at start names the distribution and the next one holds the number of
        // variables bound to it. Only outcome tables are compared: e[1] 3 with 2 bound gives
        // message 298, ERRINT1 3 and ERRINT2 2.
        const std::int32_t start = word(pool, s, s->SPLIVESTART, l);
        if (start < 1) continue;
        const std::int32_t d = word(pool, s, s->SPBINDS, start);
        const double* e = spDistParams(pool, s, d);
        if (e == nullptr || static_cast<std::int32_t>(e[0]) != SPDIST_OUTCOMES) continue;
        const auto need = static_cast<std::int32_t>(e[1]);
        const std::int32_t found = word(pool, s, s->SPBINDS, std::int64_t{start} + 1);
        if (found != need) {
            const std::string text = msgfmt::symbolName(pool, s, SYMKIND_SPLIVE, l);
            s->ERRINT1 = need;
            s->ERRINT2 = found;
            const std::size_t n = std::min<std::size_t>(text.size(), KSM_TEXTLEN);
            std::memcpy(s->ERRTEXT, text.data(), n);
            s->ERRTEXT[n] = '\0';
            return fail(pool, s, 298, 4);
        }
    }
    return 0;
}

// Every element of an attribute that holds random variables lies in one stage (check 17).
std::int32_t attributeStageChecks(std::int32_t* pool, KSMTYPE* s) {
    for (std::int32_t q = 1; q <= s->NUMSETS; ++q) {
        const std::int32_t first = settab::get(pool, s, &KSMTYPE::SETVARBASE, q);
        const std::int32_t attrs = settab::attributes(pool, s, q);
        const std::int32_t members = settab::count(pool, s, q);
        if (first <= 0 || attrs <= 0 || members <= 0) continue;
        for (std::int32_t a = 0; a < attrs; ++a) {
            std::int32_t stage = -1;
            for (std::int32_t k = 0; k < members; ++k) {
                // Members lie one after another, each with its attributes together: first 11,
                // attrs 3 and a 1 give variables 12, 15, 18 and so on.
                const std::int32_t v = first + k * attrs + a;
                if (v < 1 || v > s->VARCOUNT) continue;
                const std::int32_t stored = word(pool, s, s->VARSTAGE, v);
                // Only negative entries, the random variables, fix the stage; the other elements
                // may belong to any stage. stage stays -1 until the first random one is met.
                if (stored >= 0) continue;
                if (stage >= 0 && stage != spStageOf(stored)) {
                    s->ERRINT1 = settab::get(pool, s, &KSMTYPE::SETATTRSTART, q) + a;
                    return fail(pool, s, 324, 8);
                }
                stage = spStageOf(stored);
            }
        }
    }
    return 0;
}

// The order of the checks decides which fault is reported, as the first one returns. A negative
// GENSTATE passes unless chance sets are declared. Past that return GENSTATE is at least 0, which
// the sizing of the stage vectors relies on.
std::int32_t check(std::int32_t* pool, KSMTYPE* s) {
    const std::int32_t sets = s->SYMTABS[SYMKIND_SPCCP].COUNT;
    if (sets > 0 && s->GENSTATE != 0) return fail(pool, s, 336, 11);
    // Only a chance-constrained program has its random variables in stage 0.
    if (sets == 0 && s->GENSTATE >= 0)
        for (std::int32_t v = 1; v <= s->VARCOUNT; ++v)
            if (const std::int32_t stored = word(pool, s, s->VARSTAGE, v);
                stored != SP_NOSTAGE && stored < 0 && spStageOf(stored) == 0)
                return fail(pool, s, 288, 18);
    if (s->GENSTATE >= 0 && s->OPTIONCOPIES.LINEAR > 0) return fail(pool, s, 342, 15);
    if (s->GENSTATE == 0 && sets > 0)
        if (const std::int32_t st = chanceChecks(pool, s, sets); st != 0) return st;
    if (s->GENSTATE < 0) return 0;
    if (sets == 0 && s->GENSTATE == 0) return fail(pool, s, 307, 5);
    if (const std::int32_t st = tableChecks(pool, s); st != 0) return st;
    if (const std::int32_t st = attributeTableChecks(pool, s); st != 0) return st;

    // The stages that hold a random variable and those that hold a recourse variable.
    const auto stages = static_cast<std::size_t>(s->GENSTATE) + 1;
    std::vector<char> random(stages, 0), recourse(stages, 0);
    for (std::int32_t v = 1; v <= s->VARCOUNT; ++v) {
        const std::int32_t stored = word(pool, s, s->VARSTAGE, v);
        if (stored == SP_NOSTAGE) continue;
        const std::int32_t g = spStageOf(stored);
        if (g < 0 || static_cast<std::size_t>(g) >= stages) continue;
        (stored < 0 ? random : recourse)[static_cast<std::size_t>(g)] = 1;
    }
    // Stages 1 to GENSTATE each need a random variable, but only 1 to GENSTATE - 1 need a recourse
    // variable: with GENSTATE 2, stage 2 may lack recourse. Stage 0 is recorded but not tested,
    // and at GENSTATE 0 both loops are empty.
    for (std::int32_t g = 1; g <= s->GENSTATE; ++g) {
        if (random[static_cast<std::size_t>(g)] == 0) {
            s->ERRINT1 = g;
            return fail(pool, s, 305, 3);
        }
    }
    for (std::int32_t g = 1; g < s->GENSTATE; ++g) {
        if (recourse[static_cast<std::size_t>(g)] == 0) {
            s->ERRINT1 = g;
            return fail(pool, s, 334, 10);
        }
    }
    if (const std::int32_t st = bindingChecks(pool, s); st != 0) return st;
    if (s->SPCORR > 0) {
        const double* c = blockPtr<double>(pool, s, s->SPCORR);
        // SPCORR is read in triples whose first two numbers are variables; both must be random.
        // The bound drops an unfinished triple: 7 used numbers give two.
        for (std::int32_t k = 0; k + 2 < s->SPCORRUSED; k += 3) {
            for (const double x : {c[k], c[k + 1]}) {
                const auto v = static_cast<std::int32_t>(x);
                if (v >= 1 && v <= s->VARCOUNT && word(pool, s, s->VARSTAGE, v) >= 0) {
                    s->ERRINT1 = v;
                    return fail(pool, s, 311, 6);
                }
            }
        }
    }
    for (std::int32_t v = 1; v <= s->VARCOUNT; ++v) {
        // A random variable also needs a nonzero VARSTAGEAUX entry.
        if (word(pool, s, s->VARSTAGE, v) < 0 && word(pool, s, s->VARSTAGEAUX, v) == 0) {
            s->ERRINT1 = v;
            return fail(pool, s, 323, 7);
        }
    }
    return attributeStageChecks(pool, s);
}

}  // namespace

// 0 in *status means no check failed; other values tell the faults apart, except that 2 covers a
// wrong probability sum in either kind of table.
extern "C" void CHKBLOCKS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = check(pool, state);
}
