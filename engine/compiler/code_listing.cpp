/*
 * Prints compiled code as readable lines. LISTSUBMODEL cuts the code into expressions with the
 * expression table and passes each range to LISTCODE, whose Lister steps from instruction to
 * instruction by length and formats the operands, by opcode first and otherwise by layout. Word
 * positions count from 1 throughout, and a range must begin at the first word of an instruction.
 * For a hidden model no code is printed, but the screen buffer is still flushed.
 */
#include "engine/compiler/code_listing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "engine/compiler/instruction_code.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"

namespace {

// Two fields of eight characters, cut out at offset 0 or 8; the padding keeps the LHS column in
// the same place for both directions.
constexpr std::string_view kDirections = "INPUT   OUTPUT  ";
constexpr std::size_t kSetNameShown = 32;
constexpr std::size_t kSubmodelNameShown = 200;
const std::string kIndent20(20, ' ');

std::string rightAligned(std::string_view text, std::size_t width) {
    if (text.size() >= width) return std::string(text);
    return std::string(width - text.size(), ' ') + std::string(text);
}

std::string intField(std::int64_t value, int width) { return msgfmt::fixedInt(value, width); }

// A double as 0.dddddddd with a D exponent, the way the listing has always shown numbers.
std::string exponentForm(double x) {
    // Values that are not finite leave here, because their printed form has no exponent for the
    // code below to find and convert.
    if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity");
    if (x == 0.0) return "0.00000000D+00";
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.7e", std::fabs(x));  // d.ddddddde+xx
    std::string d(digits);
    const auto e = d.find('e');
    // One is added because the point moves in front of the first digit: 1234.5 prints as
    // 1.2345000e+03 and becomes 0.12345000D+04.
    int exponent = std::stoi(d.substr(e + 1)) + 1;
    std::string mantissa = d.substr(0, 1) + d.substr(2, 7);  // 8 significant digits
    std::string out = (x < 0 ? "-0." : "0.") + mantissa;
    const int a = std::abs(exponent);
    char tail[16];
    // A three-digit exponent takes the place of the D, so that the width stays the same: 1e200
    // gives 0.10000000+201.
    if (a <= 99)
        std::snprintf(tail, sizeof tail, "D%c%02d", exponent < 0 ? '-' : '+', a);
    else
        std::snprintf(tail, sizeof tail, "%c%03d", exponent < 0 ? '-' : '+', a);
    return out + tail;
}

class Lister {
public:
    Lister(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}

    void list(std::int32_t block, std::int32_t first, std::int32_t last);

private:
    void write(std::string_view text) {
        PUTLINE(state_, &state_->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
    }
    void free(std::string_view text) { write(" " + std::string(text)); }
    std::string name(std::int32_t kind, std::int32_t n) {
        return msgfmt::symbolName(pool_, state_, kind, n);
    }
    std::string attributeName(std::int32_t set, std::int32_t position);
    // Only the magnitude 4 selects an attribute; the sign of kind tells the sort direction and
    // does not change the name.
    std::string setOrAttribute(std::int32_t number, std::int32_t kind) {
        return (kind == 4 || kind == -4) ? name(SYMKIND_ATTR, number) : name(SYMKIND_SET, number);
    }
    // False when the listing must stop.
    bool instruction(std::span<const std::int32_t> code, std::int32_t p, std::int32_t len);

    std::int32_t* pool_;
    KSMTYPE* state_;
};

// The table gives the number of the set's first attribute, and position counts from 1: a start of
// 12 and position 3 name attribute 14. The name is empty without a table or for a set above
// SETCAP; the caller has already turned away sets below 1.
std::string Lister::attributeName(std::int32_t set, std::int32_t position) {
    const KSMTYPE* s = state_;
    if (s->SETATTRSTART < 1 || set > s->SETCAP) return {};
    const std::int32_t start = blockPtr<std::int32_t>(pool_, s, s->SETATTRSTART)[set - 1];
    return name(SYMKIND_ATTR, start + position - 1);
}

bool Lister::instruction(std::span<const std::int32_t> code, std::int32_t p, std::int32_t len) {
    auto at = [&code](std::int32_t q) { return code[static_cast<std::size_t>(q - 1)]; };
    const std::int32_t op = at(p);
    std::string line = intField(p, 10) + ")   " + std::string(instructionName(op));
    // The first operand, or 0 for a one-word instruction, so that nothing is read past the end of
    // the block when such an instruction is the last one.
    const std::int32_t a = len >= 2 ? at(p + 1) : 0;
    switch (op) {
    case OP_PUSHN: {
        double x = 0.0;
        // As p counts from 1, data() + p is the word after the opcode, where the inline double
        // begins.
        GETINLINEDBL(state_, code.data() + p, &x);
        write(line + rightAligned(exponentForm(x), 20));
        return true;
    }
    case OP_PUSHV:
    case OP_PUSHSUBM:
        // No symbol has a number below 1, so the operand cannot be named; returning false ends the
        // whole listing.
        if (a < 1) {
            free("*** HALTING TRANSLATION DUE TO ERROR ***");
            PRINTB();
            return false;
        }
        write(line + "   " + name(op == OP_PUSHV ? SYMKIND_SCALAR : SYMKIND_SUBMODEL, a));
        return true;
    case OP_SETUP:
    case OP_IN:
    case OP_SIZE:
    case OP_INSERT:
    case OP_NULLSET: write(line + "   " + name(SYMKIND_SET, a)); return true;
    case OP_PUSHSR:
    case OP_ROWNAME:
    case OP_ROWVEC: write(line + "   " + name(SYMKIND_ROW, a)); return true;
    case OP_PUSHS: {
        // The second operand is the set and the first is the position of the attribute within it.
        const std::int32_t set = at(p + 2);
        if (set < 1) {
            free(" ********* I LIST BAD **********");
            return false;
        }
        write(line + "   " + attributeName(set, a));
        return true;
    }
    case OP_PUSHSETN:
    case OP_INDEX:
        if (a == 0) {
            write(line + "   <UNKNOWN=0>");
        } else {
            std::string n = name(SYMKIND_SET, a);
            write(line + "   " + n.substr(0, std::min(n.size(), kSetNameShown)));
        }
        return true;
    case OP_PUSHSTR: write(line + "   " + intField(a, 10)); return true;
    case OP_ENDROW: {
        const std::string_view code2 = rowTypeCode(a);
        if (code2.empty())
            write(line + "   *****> " + intField(a, 6));
        else
            write(line + std::string(9, ' ') + std::string(code2));
        return true;
    }
    case OP_GENSCEN: write(line + intField(a, 10)); return true;
    case OP_NOPPAREN: write(line + intField(a, 6)); return true;
    case OP_PSHATREF:
    case OP_DETERM_SCLR:
    case OP_POSD:
        write(line);
        write(kIndent20 + name(SYMKIND_ATTR, a));
        return true;
    case OP_PSHSTREF:
        write(line);
        write(kIndent20 + name(SYMKIND_SET, a));
        return true;
    case OP_ITERATESET: {
        write(line + "   " + name(SYMKIND_SET, a));
        const std::int32_t q1 = p + 2;
        // The word at q1 tells how many words its text fills, and the second text follows
        // directly: with p at 10 and a text of two words, q1 is 12 and q2 is 15.
        const std::int32_t q2 = q1 + 1 + textWords(at(q1));
        write("                 STRING 1: " + std::string(inlineText(code, q1)));
        write("                 STRING 2: " + std::string(inlineText(code, q2)));
        return true;
    }
    default: break;
    }
    // Opcodes without a case of their own are shown by the layout of their operands; a layout not
    // handled below prints the instruction name alone.
    switch (codeLayout(op)) {
    case CodeLayout::OneInt: write(line + intField(a, 8)); return true;
    case CodeLayout::SubmodelList: {
        write(line);
        for (std::int32_t k = 1; k <= a; ++k) {
            std::string n = name(SYMKIND_SUBMODEL, at(p + 1 + k));
            write(kIndent20 + n.substr(0, std::min(n.size(), kSubmodelNameShown)));
        }
        return true;
    }
    case CodeLayout::RankSort:
        write(line);
        for (std::int32_t k = 1; k <= a; ++k) {
            // The pairs follow the count, so pair k lies at p + 2k and p + 2k + 1; the first is at
            // p + 2 and p + 3.
            const std::int32_t number = at(p + 2 * k);
            const std::int32_t kind = at(p + 2 * k + 1);
            free(kIndent20 + setOrAttribute(number, kind));
            if (kind < 0) free("                      (DECREASING)");
        }
        return true;
    case CodeLayout::DataOp: {
        const std::int32_t dir = a;
        line += std::string(kDirections.substr(dir == DATA_OUTPUT ? 8 : 0, 8));
        line += "   LHS=" + intField(at(p + 2), 8) + "   RHS=" + intField(at(p + 3), 8);
        write(line);
        // Pairs start after the opcode and three operands. The test on q + 1 keeps both words
        // inside the instruction: a length of 8 gives pairs at p + 4 and p + 6.
        for (std::int32_t q = p + 4; q + 1 < p + len; q += 2) {
            const std::int32_t obj = at(q);
            const std::int32_t mod = at(q + 1);
            static constexpr std::string_view kSpecial[] = {"@STATUS()", "@ITERS()", "@TIME()",
                                                            "@OBJBND()", "@VERSION()"};
            // A negative object picks a special value by -obj - 1, so -1 shows @STATUS(). Zero and
            // numbers below OUTOBJ_VERSION print no line.
            if (obj > 0)
                free("                OBJ=" + std::to_string(obj) + " MOD=" + std::to_string(mod));
            else if (obj < 0 && obj >= OUTOBJ_VERSION)
                free("                " + std::string(kSpecial[-obj - 1]));
        }
        return true;
    }
    default: write(line); return true;
    }
}

void Lister::list(std::int32_t block, std::int32_t first, std::int32_t last) {
    if (first > last) return;
    if (block < 1 || block > KSM_MAXHANDLES || state_->BLKSIZE[block] < 1) return;
    const std::span<const std::int32_t> code(blockPtr<std::int32_t>(pool_, state_, block),
                                             static_cast<std::size_t>(state_->BLKSIZE[block]));
    // The bound applies to where an instruction starts, so one that starts at or before last is
    // printed whole even if it runs beyond.
    for (std::int32_t p = std::max(first, 1); p <= last;) {
        const std::int32_t len = instructionLength(code, p, state_->WORDSPERDBL);
        // Without a length the next start is unknown, and a length of 0 would repeat the same
        // position for ever, so the listing ends with message 9999.
        if (len < 1) {
            std::int32_t bad = 9999;
            ERRMSH(pool_, state_, &bad);
            return;
        }
        if (!instruction(code, p, len)) return;
        p += len;
    }
}

}  // namespace

extern "C" {

void LISTCODE(std::int32_t* pool, KSMTYPE* state, std::int32_t* block, std::int32_t* first,
              std::int32_t* last) {
    // The code of a hidden model would show its names and numbers.
    if (state->MODELHIDDEN <= 0) Lister(pool, state).list(*block, *first, *last);
    PRINTB();
}

void LISTSUBMODEL(std::int32_t* pool, KSMTYPE* state) {
    if (state->MODELHIDDEN > 0) {
        PRINTB();
        return;
    }
    auto write = [state](std::string_view text) {
        PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
    };
    if (state->EXPRTABLE > 0) {
        for (std::int32_t k = 1; k <= state->NUMEXP; ++k) {
            const std::int32_t* starts = blockPtr<std::int32_t>(pool, state, state->EXPRTABLE);
            // Entry k + 1 is one past the end of expression k, so the table has one entry more
            // than there are expressions: entries 1, 9 and 15 give the ranges 1 to 8 and 9 to 14.
            // The sign of an entry does not count here.
            std::int32_t first = std::abs(starts[k - 1]);
            std::int32_t last = std::abs(starts[k]) - 1;
            write("");
            write("    EXPRESSION:" + msgfmt::fixedInt(k, 7));
            write("    " + std::string(18, '-'));
            LISTCODE(pool, state, &state->CODEBLOCK, &first, &last);
        }
    }
    write("");
    // Set conditions, submodel pointers, @WRITE lists and POSD matrices are listed with
    // the tables that hold them; a model without them lists only its expressions.
    PRINTB();
}
}
