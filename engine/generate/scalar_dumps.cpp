/*
 * Prints the scalar-model store as text, either as raw words or decoded into one line per
 * instruction. DUMPSCALARMODEL gives the full listing: raw rows first, then variables, constants,
 * and the objective and constraints decoded through DUMPSCALARINS. The decoder walks SCINSTR from
 * an instruction start and must consume exactly the operand words of each code, or the words after
 * it are read as the wrong instructions. The three entry points print nothing when SCINSTR is 0.
 * Positions in the store are 0-based, while positions in the pool tables are 1-based and offset by
 * GENBASE.
 */
#include "engine/generate/scalar_dumps.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"
#include "engine/messages/message_format.h"

namespace {

constexpr std::string_view kRule = "------------------------------------------------------------";

void put(KSMTYPE* state, const std::string& line) {
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
}

void blank(KSMTYPE* state) {
    std::int32_t one = 1;
    PUTBLANKS(state, &state->CUROUTPUT, &one);
}

// Pads but does not cut: a longer text keeps its length and pushes what follows to the right.
std::string padTo(std::string s, std::size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

// The code indexes the table unchecked, so it must lie between FIRSTCODE and LASTCODE;
// DUMPSCALARINS tests the words it reads before calling.
std::string mnemonic(std::int32_t code) {
    return padTo(std::string(scode::MNEMONICS[static_cast<std::size_t>(code - scode::FIRSTCODE)]), 16);
}

// A constant as NUMTEXT writes it, signed, right-justified in 24 with the last 15 kept.
std::string constantText(KSMTYPE* state, double x) {
    char text[25] = {};
    std::int32_t len = 0;
    NUMTEXT(state, &x, text, &len);
    std::string s(text, 24);
    if (x < 0) {
        // The minus takes the blank just before the first character: a number starting at index 21
        // gets it at index 20, which is index 11 of the 15 characters returned.
        const std::size_t first = s.find_first_not_of(' ');
        if (first != std::string::npos && first > 0) s[first - 1] = '-';
    }
    return s.substr(24 - 15);
}

// The variable of 0-based solver column `pos - 1` of COLVARMAP, 0 when it has none.
std::int32_t columnVariable(std::int32_t* pool, KSMTYPE* state, std::int64_t pos) {
    // Valid positions run from GENBASE + 1 to GENBASE + COLCOUNT: with 10 and 3 they are 11, 12
    // and 13. The sums are 64-bit because pos comes from an operand word that may hold any value,
    // and a bad one must be refused here before it indexes the pool.
    const std::int64_t last = std::int64_t{state->GENBASE} + state->COLCOUNT;
    if (state->COLVARMAP <= 0 || pos <= state->GENBASE || pos > last) return 0;
    return blockPtr<std::int32_t>(pool, state, state->COLVARMAP)[pos - 1];
}

std::string variableColumn(std::int32_t* pool, KSMTYPE* state, std::string line,
                           std::int64_t pos) {
    // The dummy constraint's column follows the model's own.
    if (state->SCDUMMYROW == 1 && pos == std::int64_t{state->GENBASE} + state->COLCOUNT + 1)
        return padTo(std::move(line), 27) + "<Dummy Variable>";
    // Both an invalid position and a map entry below 1 end up as a BAD VARIABLE line, so a damaged
    // store can still be listed to its end.
    const std::int32_t v = columnVariable(pool, state, pos);
    if (v < 1) return line + "  **** BAD VARIABLE INDEX = " + std::to_string(v);
    return padTo(std::move(line), 27) + msgfmt::variableName(pool, state, v, 799);
}

// The store's constraint count: rows less the objective, plus the dummy constraint.
std::int32_t constraintCount(const KSMTYPE* state) {
    return state->LASTGENROW - state->GENBASE - (state->OBJROW != 0 ? 1 : 0) + state->SCDUMMYROW;
}

void dumpWords(KSMTYPE* state, std::int32_t begin, std::int32_t length) {
    const auto* words = heapElems<std::int32_t>(state->SCINSTR);
    // begin is 0-based and the printed numbers are 1-based: begin 4 with length 3 prints words 5,
    // 6 and 7. The second test stops at the last word in use when a row's recorded length runs
    // past it.
    for (std::int32_t p = begin + 1; p <= begin + length && p <= state->SCINSCOUNT; ++p)
        put(state, "   " + std::to_string(p) + ")   " + std::to_string(words[p - 1]));
    blank(state);
}

}  // namespace

extern "C" void DUMPSCALARINS(std::int32_t* pool, KSMTYPE* state, const std::int32_t* start,
                              const std::int32_t* count) {
    if (state->SCINSTR == 0) return;
    const auto* words = heapElems<std::int32_t>(state->SCINSTR);
    const double* numbers = heapElems<double>(state->SCNUMBERS);
    const std::int32_t end = std::min(*start + *count, state->SCINSCOUNT);
    // Reads the next operand and steps over it. At the end of the range it gives 0 and stays put,
    // so an instruction cut off by the range prints zeros instead of reading on.
    auto next = [&](std::int32_t& i) { return i < end ? words[i++] : 0; };
    for (std::int32_t i = std::max(*start, 0); i < end;) {
        const std::int32_t code = words[i++];
        if (code == scode::MARKER) {
            const std::int32_t m = next(i);
            // The word after MARKER picks the form: 0 opens a group, 1 closes it and 2 separates
            // arguments. Other values, the negative marks of scode among them, are printed as they
            // are under USER CODE.
            if (m == 0) {
                put(state, "   NOP (");
                // An opening marker has three more words; the first two are skipped and the third
                // is printed. The min keeps i from passing the end.
                i = std::min(i + 2, end);
                put(state, "    NOP (" + msgfmt::fixedInt(next(i), 8));
            } else if (m == 1) {
                put(state, "   NOP )");
            } else if (m == 2) {
                put(state, "   NOP ,");
            } else {
                put(state, "  USER CODE:" + msgfmt::fixedInt(m, 8));
            }
            continue;
        }
        const bool known = code == 0 || (code >= scode::FIRSTCODE && code <= scode::LASTCODE);
        // One word is skipped and decoding resumes at the next, so operands of an unknown code may
        // show up as instructions of their own. A zero word is let through and printed as NOOP.
        if (!known) {
            put(state, "   ???");
            continue;
        }
        std::string line = "   " + mnemonic(code == 0 ? scode::NOOP : code);
        switch (code) {
            case scode::PUSHNUM: {
                const std::int32_t op = next(i);
                // An index outside the stored constants is printed itself, in the same 15 columns
                // that the value would take.
                line += op >= 0 && op < state->SCNUMCOUNT && numbers != nullptr
                            ? constantText(state, numbers[op])
                            : msgfmt::fixedInt(op, 15);
                break;
            }
            case scode::PUSHVAR: {
                const std::int32_t op = next(i);
                // The operand is a 0-based column: with GENBASE 10, operand 0 is position 11.
                // Operand COLCOUNT gives the position just past the last column, which
                // variableColumn shows as the dummy variable.
                line = variableColumn(pool, state, std::move(line),
                                      std::int64_t{op} + state->GENBASE + 1);
                break;
            }
            case scode::PUSHRNDV: {
                const std::int32_t op = next(i);
                // Random variables are numbered from 0 within the last RNDVARCOUNT columns. With
                // GENBASE 0, COLCOUNT 8 and RNDVARCOUNT 2, operand 0 is position 7 and operand 1
                // is position 8.
                line = variableColumn(pool, state, std::move(line),
                                      std::int64_t{state->COLCOUNT} + state->GENBASE + op -
                                          state->RNDVARCOUNT + 1);
                break;
            }
            case scode::MIN:
            case scode::MAX:
            case scode::MULTINV:
                line += msgfmt::fixedInt(next(i), 8);
                break;
            case scode::USER:
                line += constantText(state, next(i));
                break;
            case scode::EP_POSD: {
                put(state, line);
                // The operands are a dimension, a count n and then n triples of variable, row and
                // column. Each declarator is evaluated in turn, so the order of the names here is
                // the order of the words.
                const std::int32_t dim = next(i), n = next(i);
                put(state, "     DIM = " + std::to_string(dim) + " NVARS =" + std::to_string(n));
                for (std::int32_t t = 0; t < n && i < end; ++t) {
                    const std::int32_t v = next(i), r = next(i), c = next(i);
                    put(state, "     VAR = " + std::to_string(v) + " I, J =" + std::to_string(r) +
                                   " " + std::to_string(c));
                }
                // The instruction's own line went out before its triples, so the common put below
                // must be skipped.
                continue;
            }
            default:
                break;
        }
        put(state, line);
    }
}

extern "C" void DUMPSCALARROWS(std::int32_t*, KSMTYPE* state) {
    if (state->SCINSTR == 0) return;
    put(state, " OBJECTIVE ROW:");
    dumpWords(state, state->SCOBJBEG, state->SCOBJLEN);
    const std::int32_t k0 = constraintCount(state);
    // The begin and length arrays hold the constraints first and the POSD entries after them. With
    // k0 = 3, entry 4 is printed as POSD 1.
    const std::int32_t total = k0 + state->POSDCOUNT + state->POSDSYMROWS;
    const auto* begins = heapElems<std::int32_t>(state->SCROWBEG);
    const auto* lengths = heapElems<std::int32_t>(state->SCROWLEN);
    if (begins == nullptr || lengths == nullptr) return;
    for (std::int32_t k = 1; k <= total; ++k) {
        put(state, k <= k0 ? " CONSTRAINT:" + msgfmt::fixedInt(k, 8)
                           : " POSD:" + msgfmt::fixedInt(k - k0, 8));
        dumpWords(state, begins[k - 1], lengths[k - 1]);
    }
}

extern "C" void DUMPSCALARMODEL(std::int32_t* pool, KSMTYPE* state) {
    if (state->SCINSTR == 0) return;
    // The line length and both name widths are changed for the listing and put back at the end; a
    // return added in between would leave the listing's values in force.
    const std::int32_t width = state->OPTIONCOPIES.LINLEN;
    const std::int32_t rowWidth = state->ROWNAMEWIDTH, colWidth = state->COLNAMEWIDTH;
    state->OPTIONCOPIES.LINLEN = 100;
    DUMPSCALARROWS(pool, state);
    state->ROWNAMEWIDTH = state->COLNAMEWIDTH = 8;

    put(state, " VARIABLES IN SCALAR MODEL:");
    put(state, "  INDEX  NAME                     TYPE                    LOWER                    UPPER");
    put(state, std::string(kRule));
    const char* types = heapElems<char>(state->SCVARTYPE);
    const double* lower = heapElems<double>(state->SCLOWER);
    const double* upper = heapElems<double>(state->SCUPPER);
    // The printed index is j - 1, the same number that a PUSHVAR operand carries, so instructions
    // can be matched to this table. The dummy variable has no line here.
    for (std::int32_t j = 1; j <= state->COLCOUNT; ++j) {
        const std::int32_t v = columnVariable(pool, state, std::int64_t{state->GENBASE} + j);
        std::string name = v >= 1 ? msgfmt::variableName(pool, state, v, 24) : std::string();
        name = padTo(name.substr(0, 24), 24);
        std::string line = msgfmt::fixedInt(j - 1, 7) + "  " + name + "  ";
        line += types != nullptr ? types[j - 1] : ' ';
        if (lower != nullptr && upper != nullptr)
            line += "  " + msgfmt::freeReal(lower[j - 1]) + " " + msgfmt::freeReal(upper[j - 1]);
        put(state, line);
    }
    blank(state);

    put(state, " CONSTANTS IN SCALAR MODEL:");
    put(state, "  INDEX    VALUE");
    put(state, std::string(kRule));
    const double* numbers = heapElems<double>(state->SCNUMBERS);
    // Numbered from 0, as the PUSHNUM operands are.
    for (std::int32_t c = 0; c < state->SCNUMCOUNT && numbers != nullptr; ++c)
        put(state, msgfmt::fixedInt(c, 7) + "  " + msgfmt::freeReal(numbers[c]));
    blank(state);

    const auto* begins = heapElems<std::int32_t>(state->SCROWBEG);
    const auto* lengths = heapElems<std::int32_t>(state->SCROWLEN);
    const char* rowTypes = heapElems<char>(state->SCROWTYPE);
    auto objective = [&] {
        put(state, " *** OBJECTIVE FUNCTION SCALAR LIST ***");
        put(state, std::string(" ROW TYPE          : ") + (state->SCOBJSENSE == -1 ? 'G' : 'L'));
        put(state, std::string(kRule));
        DUMPSCALARINS(pool, state, &state->SCOBJBEG, &state->SCOBJLEN);
        blank(state);
    };
    // k is the 1-based place in the store's row arrays and r the generated row, or 0 for the dummy
    // constraint, which has no row name to look up.
    auto constraint = [&](std::int32_t k, std::int32_t r) {
        put(state, " CONSTRAINT SCALAR INS LIST   : " + std::to_string(k));
        if (r < 1) {
            put(state, "  KESMO INTERNAL ROW: <Dummy Constraint>");
        } else {
            put(state, " KESMO INTERNAL ROW: " + std::to_string(r));
            put(state, " KESMO ROW NAME    : " + msgfmt::rowName(pool, state, r, 799));
        }
        put(state, std::string(" ROW TYPE          : ") +
                       (rowTypes != nullptr ? rowTypes[k - 1] : ' '));
        put(state, std::string(kRule));
        if (begins != nullptr && lengths != nullptr)
            DUMPSCALARINS(pool, state, &begins[k - 1], &lengths[k - 1]);
        blank(state);
    };
    // With no objective row the loop below would not meet an objective, so one that the store
    // holds is listed here.
    if (state->OBJROW == 0 && state->SCOBJLEN > 0) objective();
    std::int32_t k = 0;
    // The dummy takes k = 1 and moves the generated constraints up by one, in step with
    // constraintCount.
    if (state->SCDUMMYROW == 1) constraint(++k, 0);
    const std::int32_t* order =
        state->ROWORDER > 0 ? blockPtr<std::int32_t>(pool, state, state->ROWORDER) : nullptr;
    for (std::int32_t p = state->GENBASE + 1; p <= state->LASTGENROW && order != nullptr; ++p) {
        const std::int32_t r = order[p - 1];
        // The objective is listed where it stands in ROWORDER and does not use up a k. If it is
        // the second of three rows, the first and third are constraints 1 and 2.
        if (state->OBJROW != 0 && r == state->OBJROW)
            objective();
        else
            constraint(++k, r);
    }

    state->ROWNAMEWIDTH = rowWidth;
    state->COLNAMEWIDTH = colWidth;
    state->OPTIONCOPIES.LINLEN = width;
}
