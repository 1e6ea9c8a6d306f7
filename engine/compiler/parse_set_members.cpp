// Member lists "/.../" and membership conditions "|" of SETS declarations, and the end of
// a declaration, where listed members are stored and primitive sets are resolved.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/compiler/member_lists.h"
#include "engine/compiler/statement_parser.h"
#include "engine/compiler/token_table.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"

namespace stmtc {

namespace {

constexpr std::int32_t kDigitNames = 1;
constexpr std::int32_t kNormalNames = 11;

}  // namespace

// Reads names (and ranges M1..M2) up to the closing "/": the members of primitive set q.
void Parser::primitiveMembers(std::int32_t q) {
    const std::int32_t list[] = {T_SLASH, T_COMMA, T_DOTS, T_OLE, T_ODBC, T_POINTER, TOK_NAME};
    std::vector<std::string> names;
    state_->DIGITNAMES = kDigitNames;
    for (;;) {
        const std::int32_t t = read(list);
        if (t == T_SLASH) break;
        if (t == T_COMMA) continue;
        if (t == T_OLE) fail(ST_NOOLE);
        if (t == T_ODBC) fail(ST_NOODBC);
        if (t == T_POINTER) {
            if (!names.empty()) fail(ST_SYNTAX);
            state_->DIGITNAMES = kNormalNames;
            names = pointerMembers(q, pointerArguments());
            expect(T_SLASH);
            break;
        }
        if (t == T_DOTS) {
            if (names.empty() || read1(TOK_NAME) != TOK_NAME) fail(ST_NOTASET);
            const std::int32_t status = members::expandRange(names.back(), std::string(name()), names);
            if (status != 0) fail(status == members::RANGE_STATUS_TOOLARGE ? ST_NOMEMORY : ST_NOTASET);
            continue;
        }
        if (t != TOK_NAME) fail(ST_NOTASET);
        names.emplace_back(name());
    }
    state_->DIGITNAMES = kNormalNames;
    pending_ = std::move(names);
}

// Reads member tuples, one name per index position each, up to the closing "/"; the
// parents are computed first, so that the names can be found in them.
void Parser::derivedMembers(std::int32_t q) {
    std::int32_t status = 0;
    RESOLVEDEPS(pool_, state_, &q, &status);
    if (status != 0) fail(ST_SETMEMORY);
    const std::int32_t list[] = {T_SLASH, T_COMMA, T_LPAREN, T_RPAREN, TOK_NAME};
    std::vector<std::string> names;
    state_->DIGITNAMES = kDigitNames;
    for (;;) {
        const std::int32_t t = read(list);
        if (t == T_SLASH) break;
        if (t == T_COMMA || t == T_LPAREN || t == T_RPAREN) continue;
        if (t != TOK_NAME) fail(ST_NOTASET);
        names.emplace_back(name());
    }
    state_->DIGITNAMES = kNormalNames;
    pending_ = std::move(names);
}

// "|" condition: compiled as an expression, then moved out of the code block into the
// condition code, where q's entries record it.
void Parser::membershipCondition(std::int32_t q) {
    const std::int32_t startIns = state_->NUMINS;
    condDim_ = setDim(q);
    const std::int32_t terms[] = {T_COLON, T_SEMI};
    lastTerm_ = expression(terms);
    condDim_ = 0;
    const std::int32_t n = state_->NUMINS - startIns;
    const std::int32_t from = setWord(state_->SETCONDSTART, q);
    if (n > 0) {
        growInts(state_->SETCONDCODE, std::int64_t{from} + n);
        const std::int32_t* code = blockPtr<std::int32_t>(pool_, state_, state_->CODEBLOCK) + startIns;
        std::int32_t* to = blockPtr<std::int32_t>(pool_, state_, state_->SETCONDCODE) + (from - 1);
        std::copy(code, code + n, to);
    }
    setWord(state_->SETCONDSTART, q + 1) = from + n;
    state_->NUMINS = startIns;
}

// At the ";" of a declaration, when its attributes are known: listed members are stored
// (and the set computed); any other set waits for its data or its first use.
void Parser::finishDeclaration(std::int32_t q, bool listed) {
    if (!listed) {
        if (setWord(state_->SETPARENTSTART, q + 1) == setWord(state_->SETPARENTSTART, q))
            setWord(state_->SETCOUNT, q) = 0;
        return;
    }
    const std::vector<std::string> names = std::move(pending_);
    pending_.clear();
    const std::int32_t status = members::loadMembers(pool_, state_, q, names, {ST_DERIVEDMEMBER});
    if (status != 0) fail(status);
}

}  // namespace stmtc
