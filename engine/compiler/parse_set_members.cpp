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
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/database_link.h"
#include "engine/datalinks/spreadsheet_link.h"
#include "engine/messages/message_format.h"

namespace stmtc {

namespace {

constexpr std::int32_t kDigitNames = 1;
constexpr std::int32_t kNormalNames = 11;
constexpr std::int32_t ST_DBARGS = 35;     // an unusable @ODBC( argument list
constexpr std::int32_t ST_SHEETARGS = 23;   // an unusable @OLE( argument list

// The texts up to the closing parenthesis, separated by commas; anything else fails with
// `fault`.
std::vector<std::string> textArguments(Parser& p, std::int32_t fault) {
    std::vector<std::string> args;
    const std::int32_t first[] = {T_RPAREN, TOK_TEXT};
    const std::int32_t seps[] = {T_COMMA, T_RPAREN};
    for (std::int32_t t = p.read(first); t != T_RPAREN;) {
        if (t != TOK_TEXT) p.fail(fault);
        args.emplace_back(p.text());
        const std::int32_t sep = p.read(seps);
        if (sep == T_RPAREN) break;
        if (sep != T_COMMA) p.fail(fault);
        t = p.read1(TOK_TEXT);
    }
    return args;
}

// The members of primitive set q from one column of a database table, "@ODBC(" read:
// data source (the model's title when empty), table and column (both the set's name
// when not given).
std::vector<std::string> databaseMembers(Parser& p, std::int32_t* pool, KSMTYPE* state,
                                         std::int32_t q) {
    const std::vector<std::string> args = textArguments(p, ST_DBARGS);
    if (args.size() > 3) p.fail(ST_DBARGS);
    const std::string set = msgfmt::symbolName(pool, state, SYMKIND_SET, q);
    const std::string source = !args.empty() && !args[0].empty() ? args[0] : dblink::defaultSource(pool, state);
    const std::string table = args.size() > 1 && !args[1].empty() ? args[1] : set;
    const std::string column = args.size() > 2 && !args[2].empty() ? args[2] : set;
    std::vector<std::string> cells;
    // The link's messages 38 and 45 are the compiler's statuses 28 and 35.
    if (const std::int32_t m = dblink::readCells(pool, state, source, table, {column}, cells); m != 0)
        p.fail(m - 10);
    return cells;
}

// The members of primitive set q from a range of a workbook, "@OLE(" read: workbook and
// range (the set's name when not given).
std::vector<std::string> workbookMembers(Parser& p, std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    const std::vector<std::string> args = textArguments(p, ST_SHEETARGS);
    if (args.size() > 2) p.fail(ST_SHEETARGS);
    const std::string workbook = args.empty() ? std::string() : args[0];
    const std::string range =
        args.size() > 1 && !args[1].empty() ? args[1] : msgfmt::symbolName(pool, state, SYMKIND_SET, q);
    std::vector<std::string> names;
    std::vector<double> unused;
    if (const std::int32_t m = sheetlink::readRange(state, workbook, range, true, names, unused); m != 0)
        p.fail(m - 10);
    return names;
}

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
        if (t == T_OLE) {
            if (!names.empty()) fail(ST_SYNTAX);
            state_->DIGITNAMES = kNormalNames;
            names = workbookMembers(*this, pool_, state_, q);
            expect(T_SLASH);
            break;
        }
        if (t == T_ODBC) {
            if (!names.empty()) fail(ST_SYNTAX);
            state_->DIGITNAMES = kNormalNames;
            names = databaseMembers(*this, pool_, state_, q);
            expect(T_SLASH);
            break;
        }
        if (t == T_POINTER) {
            if (!names.empty()) fail(ST_SYNTAX);
            state_->DIGITNAMES = kNormalNames;
            names = pointerMembers(q, pointerArguments());
            expect(T_SLASH);
            break;
        }
        if (t == T_DOTS) {
            if (names.empty() || read1(TOK_NAME) != TOK_NAME) fail(ST_NOTASET);
            const std::int32_t status = members::expandRange(state_, names.back(), std::string(name()), names);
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
