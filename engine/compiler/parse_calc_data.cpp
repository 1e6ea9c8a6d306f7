// Data statements of CALC sections: objects = @TEXT(...) / @POINTER(...) / @READLN(...) /
// @READRM(...) / @R(...), and @TEXT(...) = objects or written items, @POINTER(...) /
// @R(...) = objects, and the R commands @RCMD(...). Unlike the DATA section's statements
// they are compiled to code that the calc executor runs.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiler/buffer_lookahead.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/statement_parser.h"
#include "engine/compiler/token_table.h"
#include "engine/core/symbol_tables.h"

namespace stmtc {

namespace {

constexpr std::int32_t T_READLN = 276, T_READRM = 277;
constexpr std::int32_t T_WRITE = 92, T_DUAL = 82, T_RANGEU = 84, T_RANGED = 85;
constexpr std::int32_t ST_OUTNAME = 25;   // a name that is no model object
constexpr std::int32_t ST_MODIFIER = 205;  // @DUAL( and the like of a set
// Type codes of written objects: four per kind of object, the offset picks the value.
constexpr std::int32_t OT_SCALAR = 0, OT_ATTR = 4, OT_ROW = 8, OT_SET = 12;

std::int32_t opcodeOf(std::int32_t source) {
    switch (source) {
    case T_TEXTSRC: return OP_TEXT;
    case T_POINTER: return OP_POINTER;
    case T_READLN: return OP_READLN;
    case T_OLE: return OP_OLE;
    case T_ODBC: return OP_ODBC;
    case T_R: return OP_R;
    default: return OP_READRM;
    }
}

void refuseUnbuilt(Parser& p, std::int32_t source) {
    if (source == T_IMPORT) p.fail(ST_NOTBUILT);
    if (source == T_WKX) p.fail(ST_WKX);
}

// The link arguments through the source's ")", each an expression; their number.
std::int32_t linkArguments(Parser& p) {
    std::vector<std::int32_t> starts = {T_RPAREN};
    for (std::int32_t t : p.operandStarts()) starts.push_back(t);
    std::int32_t t = p.read(starts);
    if (t == T_RPAREN) return 0;
    if (t <= 0) p.fail(ST_SYNTAX);
    const std::int32_t terms[] = {T_COMMA, T_RPAREN};
    std::int32_t n = 0;
    p.pushMarker(2);
    for (;;) {
        const std::int32_t end = p.expression(terms, t);
        ++n;
        if (end == T_RPAREN) break;
        t = 0;
    }
    p.popMarker(2);
    return n;
}

void emitWords(Parser& p, const std::vector<std::int32_t>& words) {
    if (icode::emit(p.pool_, p.state_, words) != 0) p.fail(ST_NOMEMORY);
    p.lastOp_ = words.front();
}

}  // namespace

// Looks past the name just read for ", name ..." or "(...)" and then "= @SOURCE(": the
// form of a calc input statement. Only the scanner's buffer is read.
bool calcInputAhead(const Parser& p) {
    BufferLookahead look(p.state_);
    for (;;) {
        look.skipBlanks();
        if (look.at('(')) {
            if (!look.skipGroup()) return false;
            look.skipBlanks();
        }
        if (look.atEnd()) return false;
        if (look.here() == '=') break;
        if (look.here() != ',') return false;
        look.step();
        look.skipBlanks();
        if (!look.skipName()) return false;
    }
    look.step();
    look.skipBlanks();
    const std::string word = look.functionName();
    return word == "TEXT" || word == "POINTER" || word == "READLN" || word == "READRM" ||
           word == "OLE" || word == "ODBC" || word == "R";
}

// objects = @SOURCE( arguments ): the objects' references, the arguments, then the link
// operation (input, object count, argument count). The first object's name has been read.
void calcDataInput(Parser& p) {
    const std::int32_t objectTerms[] = {T_EQ, T_COMMA};
    std::int32_t objects = 0;
    for (bool firstName = true;; firstName = false) {
        if (!firstName && p.read1(TOK_NAME) != TOK_NAME) p.fail(ST_SYNTAX);
        const std::string n(p.name());
        const std::int32_t namePos = p.errpos;
        const Parser::Found f = p.find(n);
        std::int32_t sep = 0;
        if (f.kind == SYMKIND_ATTR || f.kind == SYMKIND_SET) {
            // A whole attribute or set, or one element of an attribute.
            const std::int32_t next[] = {T_EQ, T_COMMA, T_LPAREN};
            sep = p.read(next);
            if (sep == T_LPAREN) {
                if (f.kind != SYMKIND_ATTR) p.fail(ST_SYNTAX);
                const Parser::Found owner = p.attributeSet(f.index);
                p.markSet(owner.kind);
                p.subscripts(p.setDim(owner.kind), namePos, owner.kind);
                p.op(OP_PUSHS, owner.index, owner.kind);
                sep = p.read(objectTerms);
            } else if (f.kind == SYMKIND_ATTR) {
                p.markSet(p.attributeSet(f.index).kind);
                p.op(OP_PSHATREF, f.index);
            } else {
                p.markSet(f.index);
                p.op(OP_PSHSTREF, f.index);
            }
        } else if (f.kind == SYMKIND_SCALAR || f.kind == 0) {
            p.op(OP_PUSHV, f.kind == 0 ? p.newScalar(n) : f.index);
            sep = p.read(objectTerms);
        } else {
            p.fail(ST_SYNTAX);
        }
        ++objects;
        if (sep == T_EQ) break;
        if (sep != T_COMMA) p.fail(ST_SYNTAX);
    }
    const std::int32_t sources[] = {T_TEXTSRC, T_POINTER, T_READLN, T_READRM, T_OLE, T_ODBC, T_R};
    const std::int32_t source = p.read(sources);
    if (source <= 0) p.fail(ST_SYNTAX);
    refuseUnbuilt(p, source);
    const std::int32_t nargs = linkArguments(p);
    emitWords(p, {opcodeOf(source), DATA_INPUT, objects, nargs});
}

// @SOURCE( arguments ) = items: the arguments, then the link operation (output, argument
// count, object count) with one (object, type code) pair per object; or, with written
// items, an object count of 0 and the written items' code, closed by ENDROW. Returns the
// token that ended the statement.
std::int32_t calcDataOutput(Parser& p, std::int32_t source, std::span<const std::int32_t> ends) {
    refuseUnbuilt(p, source);
    if (source == T_RCMD) {
        // @RCMD( command {, command} ): the commands, then the call with their number.
        const std::int32_t ncommands = linkArguments(p);
        emitWords(p, {OP_RCMD, ncommands});
        const std::int32_t end = p.read(ends);
        if (end <= 0) p.fail(ST_SYNTAX);
        return end;
    }
    if (source != T_TEXTSRC && source != T_POINTER && source != T_OLE && source != T_ODBC &&
        source != T_R)
        p.fail(ST_SYNTAX);
    const std::int32_t nargs = linkArguments(p);
    p.expect(T_EQ);
    std::vector<std::int32_t> seps = {T_COMMA};
    seps.insert(seps.end(), ends.begin(), ends.end());
    const std::int32_t first[] = {TOK_NAME, T_WRITE, T_WRITEFOR, T_DUAL, T_RANGEU, T_RANGED};
    // Links other than @TEXT take objects only; @POINTER not their dual values.
    const std::int32_t objectsOnly[] = {TOK_NAME, T_DUAL, T_RANGEU, T_RANGED};
    std::int32_t t = p.read(source == T_TEXTSRC   ? std::span<const std::int32_t>(first)
                            : source == T_POINTER ? std::span<const std::int32_t>(first, 1)
                                                  : std::span<const std::int32_t>(objectsOnly));
    if (t <= 0) p.fail(ST_SYNTAX);
    if (t == T_WRITE || t == T_WRITEFOR) {
        emitWords(p, {OP_TEXT, DATA_OUTPUT, nargs, 0});
        ++p.rowArgs_;
        for (;;) {
            p.operand(t);
            const std::int32_t sep = p.read(seps);
            if (sep != T_COMMA) {
                --p.rowArgs_;
                p.op(OP_ENDROW, 4);
                return sep;
            }
            const std::int32_t more[] = {T_WRITE, T_WRITEFOR};
            t = p.read(more);
            if (t <= 0) p.fail(ST_SYNTAX);
        }
    }
    std::vector<std::int32_t> pairs;
    const std::int32_t items[] = {TOK_NAME, T_DUAL, T_RANGEU, T_RANGED};
    for (;;) {
        std::int32_t offset = 0;
        if (t != TOK_NAME) {
            offset = t == T_DUAL ? 1 : t == T_RANGEU ? 2 : 3;
            if (p.read1(TOK_NAME) != TOK_NAME) p.fail(ST_SYNTAX);
        }
        const Parser::Found f = p.find(p.name());
        std::int32_t type = 0;
        switch (f.kind) {
        case SYMKIND_SCALAR: type = OT_SCALAR; break;
        case SYMKIND_ATTR: type = OT_ATTR; break;
        case SYMKIND_ROW: type = OT_ROW; break;
        case SYMKIND_SET:
            if (offset != 0) p.fail(ST_MODIFIER);
            type = OT_SET;
            p.markSet(f.index);
            break;
        default: p.fail(ST_OUTNAME);
        }
        if (offset != 0) p.expect(T_RPAREN);
        pairs.push_back(f.index);
        pairs.push_back(type + offset);
        const std::int32_t sep = p.read(seps);
        if (sep != T_COMMA) {
            std::vector<std::int32_t> words = {opcodeOf(source), DATA_OUTPUT, nargs,
                                               static_cast<std::int32_t>(pairs.size() / 2)};
            words.insert(words.end(), pairs.begin(), pairs.end());
            emitWords(p, words);
            return sep;
        }
        t = p.read(source != T_POINTER ? std::span<const std::int32_t>(items)
                                       : std::span<const std::int32_t>(items, 1));
        if (t <= 0) p.fail(ST_SYNTAX);
    }
}

}  // namespace stmtc
