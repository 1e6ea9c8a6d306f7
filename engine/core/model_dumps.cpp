/*
 * Prints trace tables of the sets, the attributes and the calc procedures, and sets up and prints
 * a linked list of coefficient slots. Each dump builds its lines piece by piece in a Dump object,
 * whose end() sends the finished line to the current output channel and starts the next one. The
 * set dump reads the per-set tables through settab with 1-based indexes and relies on start tables
 * that hold one entry more than there are sets. The coefficient dump takes its length from
 * COEFSLOTCOUNT, so INITCOEFLIST has to run first.
 */
#include "engine/core/model_dumps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"

namespace {

using settab::get;

// Lines are formatted in the state block's formatting buffer and written to the current
// output channel.
class Dump {
  public:
    explicit Dump(KSMTYPE* state) : state_(state) {}

    Dump& text(std::string_view s) {
        line_ += s;
        return *this;
    }
    Dump& blanks(std::size_t n) {
        line_.append(n, ' ');
        return *this;
    }
    // The width is a minimum: a value with more digits is written whole and pushes the later
    // columns to the right.
    Dump& num(std::int64_t v, int width) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
        line_ += buf;
        return *this;
    }
    Dump& real(double v, int width) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%*.6g", width, v);
        line_ += buf;
        return *this;
    }
    // The first n characters of a name, blank-filled to n.
    Dump& cut(std::string_view name, std::size_t n) {
        // With n = 8, a name of 5 characters is followed by 3 blanks, and a name of 12 is cut to 8
        // with no blanks. The min keeps the unsigned subtraction from wrapping for long names.
        line_ += name.substr(0, n);
        line_.append(n - std::min(n, name.size()), ' ');
        return *this;
    }
    void end() {
        // One byte of FMTBUF is kept for the closing NUL, so a longer line is cut to the buffer's
        // size less one. The length given to PUTLINE leaves the NUL out, and clearing line_ makes
        // the same object ready for the next line.
        const std::size_t n = std::min<std::size_t>(line_.size(), sizeof(state_->FMTBUF) - 1);
        std::memcpy(state_->FMTBUF, line_.data(), n);
        state_->FMTBUF[n] = '\0';
        PUTLINE(state_, &state_->CUROUTPUT, state_->FMTBUF, static_cast<std::int32_t>(n));
        line_.clear();
    }
    void line(std::string_view s) { text(s).end(); }
    void blankLines(std::int32_t n) { PUTBLANKS(state_, &state_->CUROUTPUT, &n); }

  private:
    KSMTYPE* state_;
    std::string line_;
};

std::string symbol(std::int32_t* pool, const KSMTYPE* s, std::int32_t kind, std::int32_t n) {
    return std::string(settab::slotName(pool, s, s->SYMTABS[kind].NAMEBLK, n));
}

// The set that owns attribute a: the one whose attribute range holds it.
std::int32_t ownerOf(std::int32_t* pool, const KSMTYPE* s, std::int32_t a) {
    // Attribute ranges are half open: a set whose range starts at 4 with 3 attributes owns 4, 5
    // and 6. A set without attributes matches nothing, and 0 comes back when no range holds a.
    for (std::int32_t q = 1; q <= s->NUMSETS; ++q) {
        const std::int32_t first = get(pool, s, &KSMTYPE::SETATTRSTART, q);
        if (a >= first && a < first + settab::attributes(pool, s, q)) return q;
    }
    return 0;
}

}  // namespace

extern "C" {

void DUMPDERIVEDSETS(std::int32_t* pool, KSMTYPE* state) {
    // Entry n + 1 of the start tables is read below, so n stops one short of SETCAP. With NUMSETS
    // = 10 and SETCAP = 10 the dump covers 9 sets and reads entry 10 as the end of the last one.
    const std::int32_t n = std::min(state->NUMSETS, std::max(0, state->SETCAP - 1));
    if (n < 1) return;
    const std::int32_t attrs = state->SYMTABS[SYMKIND_ATTR].COUNT;
    Dump out(state);
    auto setWord = [&](settab::Table t, std::int32_t q) { return get(pool, state, t, q); };

    out.blankLines(2);
    out.text("    SETS=").num(n, 6).text(" ATTRIBUTES=").num(attrs, 6).text(" VARS =")
        .num(state->NUMVARS, 8).end();
    out.blankLines(1);
    out.text("    SET COLLISIONS=").num(state->SETHASHCOLL, 10).text(" LOOKUPS=")
        .num(state->SETHASHLOOKUPS, 12).text(" SET REHASHES=").num(state->SETHASHREHASH, 6).end();
    out.blankLines(1);

    out.text("                     PTR TO      ").text("PTR TO      NO. OF   START OF  START OF").end();
    out.text("    INDEX  SET NAME  INDEX STUB  ").text("ATTR STUB   ENTRIES  INDX ENT  ATTR ENT").end();
    out.blanks(11).text("(KSNAME)").blanks(2).text("(LXSTUB)").blanks(4).text("(LASTUB)").blanks(4)
        .text("(IHSMNMEMS)").blanks(1).text("(INXNTR)").blanks(2).text("(INANTR)").blanks(2)
        .text("(ITSDNS)").end();
    out.blanks(4).text(std::string(78, '-')).end();
    for (std::int32_t i = 1; i <= n; ++i) {
        out.num(i, 8).text(")").blanks(3).cut(symbol(pool, state, SYMKIND_SET, i), 8)
            .num(setWord(&KSMTYPE::SETPARENTSTART, i), 8)
            .num(setWord(&KSMTYPE::SETATTRSTART, i), 12)
            .num(setWord(&KSMTYPE::SETCOUNT, i), 10)
            .num(setWord(&KSMTYPE::SETMEMBERSTART, i), 10)
            .num(setWord(&KSMTYPE::SETVARBASE, i), 10)
            .num(setWord(&KSMTYPE::SETKIND, i), 10).end();
    }
    // The row after the last set shows where its ranges end. The "---" is 5 characters shorter
    // than the 8-wide name column, so width 13 instead of 8 keeps the numbers aligned.
    out.num(n + 1, 8).text(")").blanks(3).text("---")
        .num(setWord(&KSMTYPE::SETPARENTSTART, n + 1), 13)
        .num(setWord(&KSMTYPE::SETATTRSTART, n + 1), 12).end();
    out.blankLines(1);

    out.line("    SET        PRIM SET ELEMENTS");
    out.blanks(4).text("(KSNAME)").blanks(3).text("(KPNAME)").end();
    out.blanks(4).text(std::string(28, '-')).end();
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t first = setWord(&KSMTYPE::SETMEMBERSTART, i);
        const std::int32_t count = setWord(&KSMTYPE::SETCOUNT, i);
        // Derived sets get their members in the next table, as tuples; a start below 1 or an empty
        // set has no names to list.
        if (!settab::primitive(pool, state, i) || first < 1 || count < 1) continue;
        out.blanks(4).text(symbol(pool, state, SYMKIND_SET, i)).end();
        for (std::int32_t m = first; m < first + count; ++m)
            out.blanks(15).text(settab::memberName(pool, state, m)).end();
    }
    out.blankLines(1);

    out.line("    DERIVED SET ELEMENTS (IHSMLIST)");
    out.line("    -------------------------------");
    std::array<std::int32_t, settab::MAXDIM + 1> tuple{};
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t count = setWord(&KSMTYPE::SETCOUNT, i);
        if (count < 1) continue;
        out.blanks(4).text(symbol(pool, state, SYMKIND_SET, i)).end();
        // The entry number runs on through the members of one set and starts again with the next
        // set. A set of 3 members with 2 coordinates each is listed as entries 1 to 6.
        std::int64_t l = 0;
        for (std::int32_t k = 1; k <= count; ++k) {
            const std::int32_t d = settab::memberTuple(pool, state, i, k, tuple.data());
            for (std::int32_t j = 0; j < d; ++j) out.num(++l, 8).text(")").num(tuple[j], 8).end();
        }
    }
    out.blankLines(1);

    out.line("    INDEX STUB LIST:");
    out.line("    INDEX     ID OF SET");
    out.blanks(14).text("(NDXSTB)").end();
    out.blanks(4).text(std::string(19, '-')).end();
    // Start entries are 1-based and contiguous, so the entry after the last set, less one, is the
    // total. Starts of 1, 3 and 4 for two sets give 3 stubs.
    const std::int32_t stubs = setWord(&KSMTYPE::SETPARENTSTART, n + 1) - 1;
    for (std::int32_t l = 1; l <= stubs; ++l)
        out.num(l, 8).text(")").num(settab::word(pool, state, state->SETPARENTS, l), 14).end();
    out.blankLines(1);

    out.line("    ATTRIBUTE STUB LIST:");
    out.line("    INDEX   NAME     ID OF OWNER");
    out.blanks(12).text("(KANAME)").blanks(4).text("(IDOWNR)").end();
    out.blanks(4).text(std::string(28, '-')).end();
    for (std::int32_t j = 1; j <= attrs; ++j) {
        out.num(j, 8).text(")").blanks(3).cut(symbol(pool, state, SYMKIND_ATTR, j), 8)
            .num(ownerOf(pool, state, j), 12).end();
    }
    out.blankLines(1);
}

void DUMPPROCS(std::int32_t* pool, KSMTYPE* state) {
    const SYMTAB& procs = state->SYMTABS[SYMKIND_PROC];
    if (procs.COUNT < 1) return;
    Dump out(state);
    out.blankLines(2);
    out.text("    PROC COUNT=").num(procs.COUNT, 6).text(" MAX PROCS =").num(procs.NAMECAP, 8).end();
    out.blankLines(1);
    out.text("   PROC ID   NAME/ARGS       ").text("  ARGS").text("   INS PTR").end();
    for (std::int32_t b = 1; b <= procs.COUNT; ++b) {
        // Argument names belong to their procedure only while it is compiled, so none is
        // kept to be listed here.
        out.num(b, 11).blanks(3).cut(symbol(pool, state, SYMKIND_PROC, b), 16).num(0, 6)
            .num(settab::word(pool, state, state->PROCSEG, b), 10).end();
    }
    out.blankLines(2);
}

void INITCOEFLIST(KSMTYPE* state, std::int32_t* n, double* coefficients, std::int32_t* varids,
                  std::int32_t* next, std::int32_t* fourth) {
    const std::int32_t count = std::max(0, *n);
    for (std::int32_t i = 0; i < count; ++i) {
        coefficients[i] = 0.0;
        varids[i] = 0;
        fourth[i] = 0;
        next[i] = i + 2;
    }
    // The loop has just linked the last slot to one past the end; 0 replaces that as the end of
    // the chain. For 4 slots the links are 2, 3, 4, 0. The test keeps an empty list from writing
    // at index -1.
    if (count > 0) next[count - 1] = 0;
    state->COEFSLOTCOUNT = count;
    state->COEFFREESLOT = 1;
}

// Slots are numbered from 1 while the arrays start at 0, hence the i - 1. The arrays must hold at
// least COEFSLOTCOUNT entries, the count that INITCOEFLIST stored.
void DUMPCOEFLIST(KSMTYPE* state, const double* coefficients, const std::int32_t* varids,
                  const std::int32_t* next) {
    Dump out(state);
    out.blankLines(1);
    out.line("  INDEX       COEFFICIENT        VAR ID     NEXT SLOT");
    for (std::int32_t i = 1; i <= state->COEFSLOTCOUNT; ++i) {
        out.blanks(1).num(i, 6).real(coefficients[i - 1], 18).num(varids[i - 1], 14)
            .num(next[i - 1], 14).end();
    }
    out.blankLines(1);
    out.text(" NEXT FREE SLOT:").num(state->COEFFREESLOT, 6).end();
}

}  // extern "C"
