/*
 * Turns the model text into instruction words and a table that divides them into expressions.
 * compileModel first checks whether a compile is needed; if so, a Compilation releases the old
 * tables, settles the syntax and calls the statement compiler repeatedly, recording an expression
 * whenever a call adds code. Calc sections run as soon as they are compiled and procedures are
 * copied to their own block; both are then dropped from the shared code by setting NUMINS back.
 * Sets are computed and checked after the last statement. Nearly all progress is kept in KSMTYPE,
 * so the order of these steps matters.
 */
#include "engine/compiler/compile_driver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/calc/calc_runner.h"
#include "engine/compiler/code_listing.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/interrupt_polling.h"
#include "engine/compiler/model_outline.h"
#include "engine/compiler/set_member_check.h"
#include "engine/compiler/statement_compiler.h"
#include "engine/core/config.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/model_char_reader.h"
#include "engine/core/model_dumps.h"
#include "engine/core/model_release.h"
#include "engine/core/model_scanner.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/messages/errmsh.h"
#include "engine/reports/lp_syntax_translator.h"
#include "engine/solver/session_commands.h"

namespace {

constexpr std::int32_t PARSE_START = PSTATE_START;
constexpr std::int32_t PARSE_START_LP = 1;  // the older-syntax translator's first state
constexpr std::int32_t PARSE_END = PSTATE_END;
constexpr std::int32_t EXPRCAP_FIRST = 64;
constexpr std::int32_t NOT_SUPPORTED = 152;

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void writeLine(KSMTYPE* state, std::string_view text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

// A free-format trace line: one blank, the text, then each number after a blank.
void trace(KSMTYPE* state, std::string_view text, std::initializer_list<std::int64_t> numbers = {}) {
    std::string line = " ";
    line += text;
    for (std::int64_t n : numbers) {
        if (line.back() != ' ') line += ' ';
        line += std::to_string(n);
    }
    writeLine(state, line);
}

// Makes room for at least one element and returns 0 on success. A cut request still counts as
// success when the size that came back in n covers what was wanted.
std::int32_t resizeInts(std::int32_t* pool, KSMTYPE* state, std::int32_t& handle,
                        std::int32_t count) {
    std::int32_t type = BT_INT;
    std::int32_t n = std::max(count, 1);
    const std::int32_t wanted = n;
    std::int32_t status = 0;
    SETBLK(&type, &n, pool, state, &handle, &status);
    if (status == BLK_CUT && n >= wanted) status = 0;
    return status;
}

// Elements count from 1. The block is looked up on each call, so use the reference at once and do
// not hold it across a resize.
std::int32_t& intAt(std::int32_t* pool, KSMTYPE* state, std::int32_t handle, std::int32_t i) {
    return blockPtr<std::int32_t>(pool, state, handle)[i - 1];
}

// The tables of this driver that the release routines of the compiled model do not know.
void releaseDriverTables(std::int32_t* pool, KSMTYPE* state) {
    RLSBLK(state, &state->EXPRTABLE);
    RLSBLK(state, &state->EXPRSAFE);
    // A capacity of 0 makes the first recorded expression allocate both tables again.
    state->EXPRCAP = 0;
    state->NUMEXP = 0;
    RLSBLK(state, &state->PROCSEG);
    RLSBLK(state, &state->PROCCODE);
    RLSBLK(state, &state->PROCARGS);
    state->PROCCODEUSED = 0;
    state->PROCCODECAP = 0;
    state->EXTREFCOUNT = 0;
    RLSBLK(state, &state->OUTREQWORDS);
    RLSBLK(state, &state->OUTREQENDS);
    state->OUTREQUSED = state->OUTREQCAP = state->OUTREQCOUNT = state->OUTREQENDCAP = 0;
    RLSBLK(state, &state->INDEXSETLIST);
    state->INDEXSETUSED = state->INDEXSETCAP = 0;
    // The elements of this block are themselves block handles, so they are released before the
    // block that holds them; afterwards nothing would lead to them. The smaller of the capacity
    // and the real block size bounds the walk.
    if (state->SUBMSETFLAGS > 0 && state->BLKSIZE[state->SUBMSETFLAGS] > 0) {
        const auto n = static_cast<std::int32_t>(
            std::min<std::int64_t>(state->SUBMSETCAP, state->BLKSIZE[state->SUBMSETFLAGS]));
        for (std::int32_t e = 1; e <= n; ++e) {
            std::int32_t h = intAt(pool, state, state->SUBMSETFLAGS, e);
            RLSBLK(state, &h);
        }
    }
    RLSBLK(state, &state->SUBMSETFLAGS);
    RLSBLK(state, &state->SUBMSETCOUNT);
    state->SUBMSETCAP = 0;
}

// Room for the scalar variables of an imported text, whose number the import knows: a
// file of a million columns would otherwise grow the name table, its hash table and the
// variable columns a step at a time, each step moving all of them. Taken only while the
// text could still name that many (each name takes at least two characters); a failure
// leaves the growth to the compile.
void sizeForImportedText(std::int32_t* pool, KSMTYPE* state, std::int32_t textChars) {
    const std::int32_t want = state->TEXTSCALARS;
    // Small counts are left to ordinary growth, and so is a state that already has names or
    // variables. With 1600 wanted, a text of 3000 characters is passed over, since 3000 / 2 is
    // 1500.
    if (want < 1024 || want > textChars / 2 || state->OLDSYNTAX != 0 ||
        symbolCount(*state, SYMKIND_SCALAR) != 0 || state->NUMVECVARS != 0 || state->GROWNCOUNT != 0)
        return;
    SYMTAB& t = state->SYMTABS[SYMKIND_SCALAR];
    if (t.NAMECAP < want || t.NAMEBLK < 1) {
        std::int32_t type = BT_INT8, n = 0, status = 0;
        // The product is tested in 64 bits before it is stored in the 32-bit n.
        if (std::int64_t{want} * NAMESLOTWORDS > GROWLIMIT) return;
        n = want * NAMESLOTWORDS;
        SETBLK(&type, &n, pool, state, &t.NAMEBLK, &status);
        if (status != 0) return;
        t.NAMECAP = want;
    }
    // The hash table gets more than two slots for each name: for 1024 names a table of 2049 slots
    // or fewer grows to at least 2050.
    if (std::int64_t{t.HSIZE} <= 2 * std::int64_t{want} + 1) {
        std::int32_t minSize = 2 * want + 2, names = 0, status = 0;
        HASHGROW(pool, state, &t.HASHBLK, &t.HSIZE, &minSize, &t.NAMEBLK, &names, &status);
        if (status != 0) return;
    }
    if (state->VARCOUNT < want) {
        // ADDVARSLOTS takes the number of variables to add, not the new total.
        std::int32_t request = want - std::max(state->VARCOUNT, 0), status = 0;
        ADDVARSLOTS(pool, state, &request, &status);
    }
}

// The answer is -1 or 0, so the low bit is enough. Asking uses up a line of the script, which is
// why the callers look at the text first.
bool frontEndConfirmsOlderSyntax(KSMTYPE* state) { return MARKASZUMRAMODEL(state) & 1; }

void detectOlderSyntax(std::int32_t* pool, KSMTYPE* state, std::int32_t textEnd) {
    // Nothing to find out when the older syntax is already on or there is no text.
    if (state->OLDSYNTAX > 0 || state->TEXTBLK < 1) return;
    const char* chars = blockPtr<char>(pool, state, state->TEXTBLK);
    char quote = '\0';
    std::int32_t keepBlanks = 0;
    std::int32_t end = textEnd;
    auto next = [&]() {
        char c = ' ';
        // The reader moves MODPTR and carries the quote state from call to call, so both must be
        // reset before the text is read again.
        GETKX3(state, &state->COMMENTCH, &quote, chars, &state->MODPTR, &end, &keepBlanks, &c);
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    std::array<char, 3> first{};
    for (char& c : first) c = next();
    const std::string_view head(first.data(), first.size());
    // The older objective is the word MIN or MAX itself, not followed by '=': MAX_ROW and
    // MAXIMUM are names of this syntax's rows and variables.
    bool olderObjective = false;
    if (head == "MIN" || head == "MAX") {
        // Blanks are kept for this one character, to show whether the word ends after its third
        // letter. "MAX 3X" counts as the older form; "MAX = 3" is ruled out by the '=' after the
        // blank, and "MAX_ROW" by the underscore.
        keepBlanks = 1;
        const char c = next();
        keepBlanks = 0;
        const auto u = static_cast<unsigned char>(c);
        const bool blank = std::isspace(u) != 0;
        const char following = blank ? next() : c;
        olderObjective = following != '=' && (blank || !(std::isalnum(u) || c == '_'));
    }
    std::int32_t on = 1;
    if (olderObjective && frontEndConfirmsOlderSyntax(state)) SETLPSYNTAX(state, &on);
    if (state->OLDSYNTAX == 0) {
        state->MODPTR = 0;
        quote = '\0';
        // A second look from the start of the text: a first character that reads as blank also
        // leads to the question. A text that began with MIN or MAX gives M here, so a refusal
        // above is not asked again.
        if (next() == ' ' && textEnd > 3 && frontEndConfirmsOlderSyntax(state))
            SETLPSYNTAX(state, &on);
    }
    // The compile must read the text from its beginning, whatever was looked at here.
    state->MODPTR = 0;
}

// Tells whether a compile stopped by its calc section still leaves something to work with: rows or
// variables must exist, and the solution status must not be one of the four listed.
bool usableSolveAfterStop(const KSMTYPE* state) {
    const bool generated = state->NUMROWS > 0 || state->NUMVARS > 0;
    const std::int32_t s = state->SOLSTATUS;
    return generated && s != 11 && s != 12 && s != 14 && s != 15;
}

// One run over the model text, to be used once. It owns neither the pool nor the state. The
// statement compiler updates openSubmodel_ and mode_ through their addresses, so they last from
// statement to statement; keep_ is read after run() has failed.
class Compilation {
public:
    Compilation(std::int32_t* pool, KSMTYPE* state, std::int32_t mode, StatementCompiler compiler)
        : pool_(pool), state_(state), compiler_(compiler), mode_(mode) {}

    bool run();
    bool keep() const { return keep_; }

private:
    bool fail(std::int32_t number) {
        message(pool_, state_, number);
        return false;
    }
    // A status of 0 or less means go on; a positive one prints its message, and the caller must
    // then return false.
    bool interrupted() {
        const std::int32_t s = POLLINTERRUPT(state_);
        if (s <= 0) return false;
        message(pool_, state_, interruptMessage(s));
        return true;
    }
    bool statementLoop();
    bool recordExpression(std::int32_t saved, std::int32_t safe);
    bool runCalc(std::int32_t saved, std::int32_t errarg);
    bool storeProcedure(std::int32_t saved, std::int32_t n);
    bool moreText();
    bool allocateSets();
    void trimTables();

    std::int32_t* pool_;
    KSMTYPE* state_;
    StatementCompiler compiler_;
    std::int32_t mode_;
    std::int32_t textEnd_ = 0;
    std::int32_t openSubmodel_ = 0;
    bool keep_ = false;
};

bool Compilation::run() {
    KSMTYPE* s = state_;
    std::int32_t total = modelTextChars(pool_, s) + 1;
    static constexpr char kProgress[] = " Compiling model ...";  // 20 characters and NUL
    KSBPOST(s, &total, kProgress);
    std::int32_t clear = -1;
    CLRSTS(&clear);
    if (interrupted()) return false;

    RLSBLK(s, &s->DBLINKTEXT);
    s->DBLINKOPEN = 0;
    // The old tables go before the new text is examined; sizeForImportedText takes room only when
    // no scalar names or variables are left.
    RLSCOMPANDGEN(pool_, s);
    releaseDriverTables(pool_, s);

    s->MODPTR = 0;
    s->READLINE = 0;
    s->SRCLINE = 1;
    textEnd_ = total - 1;
    std::int32_t status = 0;
    RLSMODEL(pool_, s, &status);
    if (status > 0) return fail(0);
    s->NUMEXP = 0;
    s->NUMINS = 0;

    detectOlderSyntax(pool_, s, textEnd_);
    sizeForImportedText(pool_, s, textEnd_);
    resetModelBrowser(s);
    s->SHOWPARSELINE = 1;
    s->ERRINMODEL = 0;
    if (!statementLoop()) return false;

    if (s->TRACELEVEL >= 2) {
        trace(s, "COMPILATION COMPLETE...");
        PRINTB();
    }
    // The text ended inside a submodel, which shows only after the last statement.
    if (openSubmodel_ >= 1) return fail(251);
    // Unlike the checks around it, this message does not stop the compile.
    if (s->BIGNUMCOUNT >= 1) message(pool_, s, 234);
    if (!allocateSets()) return false;

    const std::int32_t vars = s->NUMSCALARS + s->NUMVECVARS;
    if (s->TRACELEVEL >= 2) trace(s, "FINAL VAR COUNT, SC, VC, TTL: ", {s->NUMSCALARS, s->NUMVECVARS, vars});
    std::int32_t immediate = -1;
    // The generated variable count is shown if there is one, otherwise the count compiled so far.
    std::int32_t shown = s->NUMVARS < 1 ? vars : s->NUMVARS;
    STATUPD(&s->ENVSLOT, &immediate, &shown);
    if (interrupted()) return false;

    if (s->TRACELEVEL >= 2) trace(s, "FREEING UP UNUSED COMPILATION SPACE...");
    trimTables();
    std::int32_t checkFlags = 0;  // derived sets are checked too
    if (CHECKSETMEMBERS(pool_, s, &checkFlags) != 0) return false;
    // Stored last, so that only a compile that passed every check leaves the text with which
    // NEEDTOCOMPILE compares later.
    SAVEMODELTEXT(pool_, s, &s->COMPTEXT, &s->COMPTEXTLEN);
    return true;
}

// Each pass handles one call of the statement compiler or the translator, and the parse state
// links the passes. The loop succeeds at the end state or when no text is left, and fails on an
// error or an interrupt.
bool Compilation::statementLoop() {
    KSMTYPE* s = state_;
    std::int32_t parse = s->OLDSYNTAX != 0 ? PARSE_START_LP : PARSE_START;
    for (;;) {
        if (s->TRACELEVEL >= 2) trace(s, "BEGIN COMPILATION AT BUFFPTR, NUMINS:", {s->BUFFPTR, s->NUMINS});
        // The words beyond this mark are the code of the current statement; calc sections and
        // procedures later set NUMINS back to it.
        const std::int32_t saved = s->NUMINS;
        const std::int32_t readBefore = s->MODPTR, bufferBefore = s->BUFFPTR, parseBefore = parse;
        std::int32_t errarg = 0, iscalc = 0, isproc = 0, safe = 0, status = 0;
        if (s->OLDSYNTAX != 0) {
            LPTRANSLATE(pool_, s, &parse, &errarg, &status);
            safe = 1;
        } else {
            compiler_(pool_, s, &parse, &errarg, &iscalc, &isproc, &openSubmodel_, &mode_, &safe,
                      &status);
        }
        if (s->TRACELEVEL >= 2)
            trace(s, "BACK FROM COMPILER, NERR, NUMINS, VARS=",
                  {status, s->NUMINS, s->NUMSCALARS + s->NUMVECVARS});
        const std::int32_t n = s->NUMINS - saved;
        KSBUPDT(&s->MODPTR);
        std::int32_t code = 1;
        std::int32_t vars = s->NUMSCALARS + s->NUMVECVARS;
        STATUPD(&s->ENVSLOT, &code, &vars);
        if (interrupted()) return false;

        // A call that read nothing, wrote nothing and stayed in its state would come back
        // to the same place for ever: take it as a symbol the compiler could not use.
        if (status == 0 && n == 0 && parse == parseBefore && parse != PARSE_END &&
            s->MODPTR == readBefore && s->BUFFPTR == bufferBefore) {
            status = 1;
            errarg = s->BUFFPTR + 1;
        }
        if (status > 0) {
            KSBREMV();
            s->ERRINT1 = errarg;
            // Compiler statuses are offset by 10 from message numbers, so the stuck case above,
            // with status 1, prints message 11.
            message(pool_, s, status + 10);
            std::int32_t released = 0;
            RLSMODEL(pool_, s, &released);
            return false;
        }
        // A call that added no code leaves the expression table alone.
        if (n >= 1) {
            if (!recordExpression(saved, safe)) return false;
            if (iscalc & 1) {
                // Calc code never stays among the model's expressions.
                s->NUMEXP -= 1;
                if (s->TRACELEVEL >= 1 && s->MODELHIDDEN <= 0) {
                    DUMPDERIVEDSETS(pool_, s);
                    writeLine(s, "");
                    trace(s, "CALC/PROC SECTION I-LIST:");
                    std::int32_t first = saved + 1;
                    std::int32_t last = s->NUMINS;
                    LISTCODE(pool_, s, &s->CODEBLOCK, &first, &last);
                    writeLine(s, "");
                }
                if (isproc == 0) {
                    if (!runCalc(saved, errarg)) return false;
                } else if (!storeProcedure(saved, n)) {
                    return false;
                }
            }
        }
        if (parse == PARSE_END) return true;
        if (!moreText()) return true;
    }
}

bool Compilation::recordExpression(std::int32_t saved, std::int32_t safe) {
    KSMTYPE* s = state_;
    s->NUMEXP += 1;
    if (s->TRACELEVEL >= 1) {
        trace(s, "HAVE A NEW EXPRESSION, NUMEXP=", {s->NUMEXP});
        if (s->OLDSYNTAX == 0)
            trace(s, safe == 1 ? "EXPRESSION IS THREAD SAFE" : "EXPRESSION IS *NOT* THREAD SAFE");
        PRINTB();
    }
    // The table needs a closing entry after the last expression, so NUMEXP must stay below the
    // capacity: with 64 entries, the 64th expression doubles the table to 128.
    if (s->NUMEXP >= s->EXPRCAP) {
        std::int32_t cap = 2 * s->EXPRCAP;
        if (cap <= EXPRCAP_FIRST) cap = EXPRCAP_FIRST;
        if (resizeInts(pool_, s, s->EXPRTABLE, cap) != 0 ||
            resizeInts(pool_, s, s->EXPRSAFE, cap) != 0) {
            KSBREMV();
            return fail(0);
        }
        s->EXPRCAP = cap;
    }
    // The closing entry is also where the next expression starts. If 8 words stood before and 14
    // stand now, the entries are 9 and 15.
    intAt(pool_, s, s->EXPRTABLE, s->NUMEXP) = saved + 1;
    intAt(pool_, s, s->EXPRTABLE, s->NUMEXP + 1) = s->NUMINS + 1;
    intAt(pool_, s, s->EXPRSAFE, s->NUMEXP) = safe;
    return true;
}

bool Compilation::runCalc(std::int32_t saved, std::int32_t errarg) {
    KSMTYPE* s = state_;
    const std::int32_t depth = s->DIVERTDEPTH;
    s->SHOWPARSELINE = 0;
    s->ERRINMODEL = 1;
    // NUMEXP was already lowered for this section, so its start and closing entry lie one place
    // further on: with 4 expressions left, they are entries 5 and 6.
    std::int32_t first = std::abs(intAt(pool_, s, s->EXPRTABLE, s->NUMEXP + 1));
    std::int32_t last = std::abs(intAt(pool_, s, s->EXPRTABLE, s->NUMEXP + 2)) - 1;
    std::int32_t cstatus = 0;
    RUNCALC(pool_, s, &first, &last, &cstatus);
    if (cstatus == CALC_UNAVAILABLE) {
        s->ERRINT1 = 0;
        return fail(NOT_SUPPORTED);
    }
    // Set before the error return below, because these statuses still end the compile;
    // compileModel then decides whether the model can be used.
    keep_ = cstatus >= 9 && cstatus <= 11;
    // Done before the status is examined, so that a model kept after a stopped section has its
    // layout settled too.
    if (s->GROWNCOUNT > 0) {
        std::int32_t request = 0, status = 0;
        FIXVARLAYOUT(pool_, s, &request, &status);
        if (status != 0) return fail(0);
    }
    // Undoes the output diversions that the section left open, down to the depth before it ran.
    // The inner test ends the loop if DORVRT does not lower the depth.
    while (s->DIVERTDEPTH > depth) {
        const std::int32_t before = s->DIVERTDEPTH;
        DORVRT(s);
        if (s->DIVERTDEPTH >= before) break;
    }
    PRINTB();
    if (cstatus > 0) {
        if (cstatus == 18) s->ERRINT1 = errarg;
        COMPERR(pool_, s, &cstatus);
        return false;
    }
    s->SHOWPARSELINE = 1;
    // The section has run and its code is no longer needed; the next statement overwrites it.
    s->NUMINS = saved;
    s->ERRINMODEL = 0;
    return true;
}

// Appends the code to PROCCODE. The procedure's number is the current count of procedure names, so
// its name must have been entered before this call.
bool Compilation::storeProcedure(std::int32_t saved, std::int32_t n) {
    KSMTYPE* s = state_;
    const std::int32_t count = symbolCount(*s, SYMKIND_PROC);
    const std::int32_t cap = s->PROCCODEUSED + n;
    if (resizeInts(pool_, s, s->PROCCODE, cap) != 0 ||
        resizeInts(pool_, s, s->PROCSEG, count + 1) != 0 || count < 1)
        return fail(0);
    s->PROCCODECAP = cap;
    // PROCSEG holds each start and a closing entry: with 20 words in use and 5 new ones, the
    // entries are 21 and 26.
    intAt(pool_, s, s->PROCSEG, count) = s->PROCCODEUSED + 1;
    intAt(pool_, s, s->PROCSEG, count + 1) = s->PROCCODEUSED + n + 1;
    // Both pointers are taken after the resizes, so they refer to the blocks as they now stand.
    const std::int32_t* from = blockPtr<std::int32_t>(pool_, s, s->CODEBLOCK) + saved;
    std::int32_t* to = blockPtr<std::int32_t>(pool_, s, s->PROCCODE) + s->PROCCODEUSED;
    std::copy(from, from + n, to);
    s->PROCCODEUSED += n;
    s->NUMINS = saved;
    return true;
}

// After a statement: whether the text goes on. A non-blank character left in the token
// buffer is put back for the next call.
bool Compilation::moreText() {
    KSMTYPE* s = state_;
    std::int32_t pos = s->BUFFPTR;
    std::int32_t spare = 0;
    char c = ' ';
    const char noComment = ' ';  // the reader has made comments blanks already
    GETKX2(s, &noComment, s->SYMBUFF, &pos, &s->BUFFEND, &spare, &c);
    if (c != ' ') {
        // GETKX2 has moved past the character, so stepping back one lets the next statement read
        // it.
        s->BUFFPTR = pos - 1;
        return true;
    }
    return s->MODPTR < textEnd_;
}

// Every set computed now, so that the member check sees derived sets too.
bool Compilation::allocateSets() {
    KSMTYPE* s = state_;
    const std::int32_t n = std::min(s->NUMSETS, std::max(0, s->SETCAP - 1));
    for (std::int32_t q = 1; q <= n; ++q) {
        if (s->TRACELEVEL >= 2) {
            std::string line = " ALLOCATE SET: " + std::to_string(q) + "   ";
            line += settab::slotName(pool_, s, s->SYMTABS[SYMKIND_SET].NAMEBLK, q);
            writeLine(s, line);
        }
        std::int32_t status = 0;
        RESOLVEOBJ(pool_, s, &q, &status);
        if (status > 0) return false;
        if (s->TRACELEVEL >= 2) trace(s, "NUMBER OF VARS: ", {s->NUMSCALARS + s->NUMVECVARS});
    }
    return true;
}

// Gives back unused room. A failed resize is no error here: the table only stays larger, and the
// capacities of the two code blocks change only when their resize succeeded.
void Compilation::trimTables() {
    KSMTYPE* s = state_;
    std::int32_t type = BT_INT;
    std::int32_t status = 0;
    std::int32_t cap = std::max(s->NUMINS, icode::MINCAPACITY);
    SETBLK(&type, &cap, pool_, s, &s->CODEBLOCK, &status);
    if (status == 0) s->CODECAP = cap;
    if (s->PROCSEG > 0) resizeInts(pool_, s, s->PROCSEG, symbolCount(*s, SYMKIND_PROC) + 1);
    if (s->PROCCODE > 0 && s->PROCCODEUSED > 0 &&
        resizeInts(pool_, s, s->PROCCODE, s->PROCCODEUSED) == 0)
        s->PROCCODECAP = s->PROCCODEUSED;
}

}  // namespace

// Returns -1 when there is a compiled model to use and 0 when there is not. Text that CHKMODELTEXT
// answers with nonzero is stored as the compiled text without a compile, and unchanged text keeps
// the existing code.
std::int32_t compileModel(std::int32_t* pool, KSMTYPE* state, std::int32_t mode,
                          StatementCompiler compiler) {
    state->LINEMARK = 0;
    bool ok = false;
    std::int32_t report = -1;
    if (CHKMODELTEXT(pool, state, &report) != 0) {
        SAVEMODELTEXT(pool, state, &state->COMPTEXT, &state->COMPTEXTLEN);
        ok = true;
    } else if (NEEDTOCOMPILE(pool, state) == 0) {
        ok = true;
    } else {
        Compilation compilation(pool, state, mode, compiler);
        ok = compilation.run();
        // A stop by the calc section counts as success if its statuses allow it and it left a
        // usable solve.
        if (!ok && compilation.keep() && usableSolveAfterStop(state)) ok = true;
    }
    // All paths meet here, so the early returns inside the compilation need not reset these fields
    // themselves.
    RLSBLK(state, &state->DBLINKTEXT);
    KSBREMV();
    state->LINEMARK = 0;
    state->SHOWPARSELINE = 0;
    state->ERRINMODEL = 0;
    return ok ? -1 : 0;
}

extern "C" {

void SETLPSYNTAX(KSMTYPE* state, std::int32_t* value) {
    state->OLDSYNTAX = *value;
    // The two options are changed only while OLDSYNTAX2 is 0; turning the syntax off and on again
    // leaves later settings alone.
    if (*value == 1 && state->OLDSYNTAX2 == 0) {
        state->OLDSYNTAX2 = 1;
        state->OPTIONCOPIES.OUTLEVEL = 0;
        state->OPTIONCOPIES.DUALCO = 2;
    }
}

}
