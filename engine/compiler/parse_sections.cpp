// Sections and the statements around them: SETS declarations, CALC sections,
// procedures, submodels, the model header and the title.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/compiler/instruction_code.h"
#include "engine/compiler/statement_parser.h"
#include "engine/compiler/token_table.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/solver/session_commands.h"

namespace stmtc {

// Each pass hands one whole declaration to setDeclaration, which reads through its semicolon, so
// the loop sees only a new set name or the end of the section. A pass that reads anything else
// fails as a syntax error.
void Parser::setsSection() {
    section_ = Section::Sets;
    const std::int32_t list[] = {T_ENDSETS, TOK_NAME};
    for (;;) {
        const std::int32_t t = read(list);
        if (t == T_ENDSETS) break;
        if (t != TOK_NAME) fail(ST_SYNTAX);
        setDeclaration();
    }
    section_ = Section::Model;
}

// N [( P {, P} )] [/ M ... / or | condition] [: A {, A}] ;   The set's name has just been read.
void Parser::setDeclaration() {
    const std::string n(name());
    if (find(n).kind != 0) {
        copyText(state_->ERRTEXT, n);
        fail(ST_NAMEINUSE);
    }
    // Entry q + 1 of the start tables is written below as well as entry q, so one slot past the
    // new set has to exist. Capacity is tested again after growing, because a zero status alone
    // doesn't prove there is room.
    if (state_->NUMSETS >= state_->SETCAP - 1) {
        std::int32_t status = 0;
        ADDSETSLOTS(pool_, state_, &status);
        if (status != 0 || state_->NUMSETS >= state_->SETCAP - 1) fail(ST_NOMEMORY);
    }
    const std::int32_t q = insert(SYMKIND_SET, n);
    const std::int32_t attrs = symbolCount(*state_, SYMKIND_ATTR);
    // The start tables count from 1, and a set's start is normally written by the set before it.
    // The first set has no predecessor, so its starts are seeded here.
    if (q == 1) {
        setWord(state_->SETPARENTSTART, 1) = 1;
        setWord(state_->SETCONDSTART, 1) = 1;
        setWord(state_->SETDEPSTART, 1) = 1;
    }
    // A set's entries run from its own start up to, but not including, the start of q + 1. Making
    // the two equal gives q empty ranges, which the clauses below extend: a start of 5 with two
    // positions puts 7 in entry q + 1.
    const std::int32_t depStart = setWord(state_->SETDEPSTART, q);
    setWord(state_->SETDEPSTART, q + 1) = depStart;
    const std::int32_t positionStart = setWord(state_->SETPARENTSTART, q);
    setWord(state_->SETPARENTSTART, q + 1) = positionStart;
    // Attribute ranges come from the running attribute count instead. With 4 attributes declared
    // so far, q starts at 5, and two attributes of its own move entry q + 1 to 7.
    setWord(state_->SETATTRSTART, q) = attrs + 1;
    setWord(state_->SETATTRSTART, q + 1) = attrs + 1;
    setWord(state_->SETCONDSTART, q + 1) = setWord(state_->SETCONDSTART, q);
    setWord(state_->SETMEMBERSTART, q) = 0;
    setWord(state_->SETMEMBERSTART, q + 1) = 0;
    for (std::int32_t KSMTYPE::*block :
         {&KSMTYPE::SETVARBASE, &KSMTYPE::SETREADY, &KSMTYPE::SETTUPLEBLK,
          &KSMTYPE::SETCOUNT, &KSMTYPE::SETTUPLECAP, &KSMTYPE::SETSLOTBLK, &KSMTYPE::SETSLOTCNT,
          &KSMTYPE::SETINSCOUNT, &KSMTYPE::SETINSMAP, &KSMTYPE::SETINSMAPCAP})
        setWord(state_->*block, q) = 0;
    setWord(state_->SETKIND, q) = -1;

    const std::int32_t after[] = {T_LPAREN, T_SLASH, T_BAR, T_COLON, T_SEMI};
    std::int32_t t = read(after);
    if (t == T_LPAREN) {
        // The parents are kept in two forms: positions holds them expanded to primitive sets,
        // direct holds them as written. With primitive A and B and a set P(A, B), declaring Q(P,
        // A) gives positions A, B, A and direct P, A.
        std::vector<std::int32_t> positions;
        std::vector<std::int32_t> direct;
        std::int32_t parents = 0;
        const std::int32_t seps[] = {T_COMMA, T_RPAREN};
        for (;;) {
            if (read1(TOK_NAME) != TOK_NAME) fail(ST_SYNTAX);
            const Found p = find(name());
            if (p.kind != SYMKIND_SET) fail(ST_NOTASET);
            // The new set is already in the symbol table, so its own name is found here as a set
            // and has to be refused explicitly.
            if (p.index == q) fail(ST_OWNPARENT);
            if (++parents > MAXSETDIM) fail(ST_SETDIM);
            direct.push_back(p.index);
            const std::int32_t from = setWord(state_->SETPARENTSTART, p.index);
            const std::int32_t to = setWord(state_->SETPARENTSTART, p.index + 1);
            if (to <= from) {
                positions.push_back(p.index);
            } else {
                // A derived parent's stored positions were expanded when it was declared, so
                // copying them one level deep is enough to reach primitive sets.
                for (std::int32_t j = from; j < to; ++j)
                    positions.push_back(setWord(state_->SETPARENTS, j));
            }
            // One parent can add several positions, so the expanded list can pass the limit while
            // the number of parents written is still within it.
            if (positions.size() > static_cast<std::size_t>(MAXSETDIM)) fail(ST_SETDIM);
            const std::int32_t sep = read(seps);
            if (sep == T_RPAREN) break;
            if (sep != T_COMMA) fail(ST_SYNTAX);
        }
        growInts(state_->SETPARENTS, std::int64_t{positionStart} + static_cast<std::int64_t>(positions.size()));
        for (std::size_t j = 0; j < positions.size(); ++j)
            setWord(state_->SETPARENTS, positionStart + static_cast<std::int32_t>(j)) = positions[j];
        setWord(state_->SETPARENTSTART, q + 1) =
            positionStart + static_cast<std::int32_t>(positions.size());
        growInts(state_->SETDEPLIST, std::int64_t{depStart} + static_cast<std::int64_t>(direct.size()));
        for (std::size_t j = 0; j < direct.size(); ++j)
            setWord(state_->SETDEPLIST, depStart + static_cast<std::int32_t>(j)) = direct[j];
        setWord(state_->SETDEPSTART, q + 1) = depStart + static_cast<std::int32_t>(direct.size());
        const std::int32_t rest[] = {T_SLASH, T_BAR, T_COLON, T_SEMI};
        t = read(rest);
    }
    // Only the parent clause extends the position range, so a non-empty range means that q is
    // derived. This decides how a member list is read and whether a condition is allowed.
    const bool derived = setWord(state_->SETPARENTSTART, q + 1) > positionStart;
    bool listed = false;
    if (t == T_SLASH) {
        if (derived)
            derivedMembers(q);
        else
            primitiveMembers(q);
        listed = true;
        const std::int32_t rest[] = {T_COLON, T_SEMI};
        t = read(rest);
    } else if (t == T_BAR) {
        if (!derived) fail(ST_SYNTAX);
        membershipCondition(q);
        // The condition's expression has already consumed the colon or semicolon that ends it, so
        // the terminator is taken from lastTerm_ and not read again.
        t = lastTerm_;
    }
    if (t == T_COLON) {
        const std::int32_t seps[] = {T_COMMA, T_SEMI};
        for (;;) {
            if (read1(TOK_NAME) != TOK_NAME) fail(ST_SYNTAX);
            const std::string a(name());
            if (find(a).kind != 0) {
                copyText(state_->ERRTEXT, a);
                fail(ST_NAMEINUSE);
            }
            // Inserting each name before the next is looked up makes a repeated attribute in the
            // same list fail as a name in use.
            insert(SYMKIND_ATTR, a);
            setWord(state_->SETATTRSTART, q + 1) = symbolCount(*state_, SYMKIND_ATTR) + 1;
            const std::int32_t sep = read(seps);
            if (sep == T_SEMI) break;
            if (sep != T_COMMA) fail(ST_SYNTAX);
        }
    } else if (t != T_SEMI) {
        fail(ST_SYNTAX);
    }
    // Listed members are still waiting in pending_ at this point; they are stored only now, after
    // the attribute range is final.
    finishDeclaration(q, listed);
}

// The statements are compiled with procno 0, whereas a procedure uses its own number. The list of
// statement starts is shared with procedures, so ENDPROCEDURE can be matched here and must be
// rejected.
void Parser::calcSection() {
    if (*submodel_ > 0) fail(ST_SYNTAX);
    executable = 1;
    procno = 0;
    section_ = Section::Calc;
    for (;;) {
        const std::int32_t t = read(calcStarts());
        if (t == T_ENDCALC) break;
        if (t <= 0 || t == T_ENDPROCEDURE) fail(ST_SYNTAX);
        if (t == T_SEMI) continue;
        calcStatement(t, false);
    }
}

// PROCEDURE N [( A {, A} )] : {calc statement} ENDPROCEDURE
void Parser::procedure() {
    if (*submodel_ > 0) fail(ST_SYNTAX);
    if (read1(TOK_NAME) != TOK_NAME) fail(ST_SYNTAX);
    const std::string n(name());
    if (find(n).kind != 0) fail(ST_SUBMDUP);
    const std::int32_t number = insert(SYMKIND_PROC, n);
    const std::int32_t heads[] = {T_LPAREN, T_COLON};
    std::int32_t t = read(heads);
    std::int32_t nargs = 0;
    if (t == T_LPAREN) {
        const std::int32_t seps[] = {T_COMMA, T_RPAREN};
        for (;;) {
            if (read1(TOK_NAME) != TOK_NAME) fail(ST_SYNTAX);
            const std::string a(name());
            // The procedure's name and earlier arguments are already inserted, so an argument
            // repeating either one fails, as does one matching any other known name.
            if (find(a).kind != 0) fail(ST_SUBMDUP);
            insert(SYMKIND_PROCARG, a);
            ++nargs;
            const std::int32_t sep = read(seps);
            if (sep == T_RPAREN) break;
            if (sep != T_COMMA) fail(ST_SYNTAX);
        }
        t = read1(T_COLON);
    }
    if (t != T_COLON) fail(ST_SYNTAX);
    growInts(state_->PROCARGS, std::int64_t{number} + 1);
    // The argument count is stored before the body is compiled; it stays 0 when there is no
    // parenthesized list.
    setWord(state_->PROCARGS, number) = nargs;
    executable = 1;
    procno = number;
    section_ = Section::Procedure;
    for (;;) {
        t = read(calcStarts());
        if (t == T_ENDPROCEDURE) break;
        if (t <= 0 || t == T_ENDCALC) fail(ST_SYNTAX);
        if (t == T_SEMI) continue;
        calcStatement(t, false);
    }
    op(OP_ENDPROC);
    // The argument names belong to this procedure only.
    SYMTAB& args = state_->SYMTABS[SYMKIND_PROCARG];
    // Without this reset, a second procedure reusing an argument name such as X would find the old
    // entry and fail as a duplicate.
    args.COUNT = 0;
    forgetNames();
    RLSBLK(state_, &args.HASHBLK);
    args.HSIZE = 0;
}

// SUBMODEL N :
void Parser::submodel() {
    if (*submodel_ > 0) fail(ST_SUBMPLACE);
    if (read1(TOK_NAME) != TOK_NAME) fail(ST_SYNTAX);
    const std::string n(name());
    if (find(n).kind != 0) fail(ST_SUBMDUP);
    const std::int32_t k = insert(SYMKIND_SUBMODEL, n);
    expect(T_COLON);
    // Submodel k owns words 2k - 1 and 2k, its first and last expression, and one more word is
    // requested for the mark. For k = 3 these are words 5 and 6, with at least 7 requested.
    growInts(state_->SUBMRANGES, 2 * std::int64_t{k} + 1);
    const std::int32_t h = state_->SUBMRANGES;
    setWord(h, 2 * k - 1) = state_->NUMEXP + 1;
    setWord(h, 2 * k) = 0;
    // The mark goes in the block's last word, located by its actual size, so it is written again
    // after each possible growth.
    setWord(h, static_cast<std::int32_t>(state_->BLKSIZE[h])) = SUBMRANGES_MARK ^ h;
    *submodel_ = k;
}

void Parser::endSubmodel() {
    const std::int32_t k = *submodel_;
    if (k <= 0) fail(ST_SYNTAX);
    // The last expression is the current count. If NUMEXP was 7 at the header and three
    // expressions followed, the range is 8 to 10; with none it is 8 to 7, which is empty.
    if (state_->SUBMRANGES > 0 && state_->BLKSIZE[state_->SUBMRANGES] >= 2 * k)
        setWord(state_->SUBMRANGES, 2 * k) = state_->NUMEXP;
    *submodel_ = 0;
}

// MODEL [N] :
void Parser::modelHeader() {
    const std::int32_t heads[] = {T_COLON, TOK_NAME};
    const std::int32_t t = read(heads);
    if (t == TOK_NAME) {
        // The optional name is stored through the same SETTITLE call as a TITLE statement, so a
        // model name acts as the title.
        const std::string n(name());
        auto len = static_cast<std::int32_t>(n.size());
        std::int32_t status = 0;
        SETTITLE(pool_, state_, n.data(), &len, &status);
        if (status != 0) fail(ST_NOMEMORY);
        expect(T_COLON);
    } else if (t != T_COLON) {
        fail(ST_SYNTAX);
    }
}

// TITLE text ;
void Parser::title() {
    if (read1(TOK_TEXT) != TOK_TEXT) fail(ST_SYNTAX);
    const std::string t(text());
    auto len = static_cast<std::int32_t>(t.size());
    std::int32_t status = 0;
    SETTITLE(pool_, state_, t.data(), &len, &status);
    if (status != 0) fail(ST_NOMEMORY);
    expect(T_SEMI);
}

}  // namespace stmtc
