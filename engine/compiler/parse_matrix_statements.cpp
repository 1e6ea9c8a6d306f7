// Calc statements whose outputs are listed before "=": the matrix statements
// (outputs = @EIGEN( A) and the like), the stratified sample "A = @QRAND( [seed])", the
// orderings "ATTR = @SORT( ATTR1[, ...])" and "@RANK(" and the calendar split
// "YR, MO, DA, DWK, HR, MN, SC = @STM2YMD( TIME)".
// The outputs' references are pushed first (an empty place pushes an omitted argument),
// then the inputs' references, then the operation with the number of outputs. The
// executor checks the kinds and shapes.
#include <string>

#include "engine/compiler/buffer_lookahead.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/statement_parser.h"
#include "engine/compiler/token_table.h"
#include "engine/core/symbol_tables.h"

namespace stmtc {
namespace {

constexpr std::int32_t T_EIGEN = 285, T_CHOLESKY = 286, T_INVERSE = 287, T_TRANSPOSE = 288,
                       T_REGRESS = 289, T_MTXMUL = 291, T_QRFACTOR = 292, T_STM2YMDHMS = 283,
                       T_STM2YMD = 284;

std::int32_t opcodeOf(std::int32_t t) {
    switch (t) {
    case T_EIGEN: return OP_EIGEN;
    case T_CHOLESKY: return OP_CHOLESKY;
    case T_INVERSE: return OP_INVERT;
    case T_TRANSPOSE: return OP_TRANSPOSE;
    case T_REGRESS: return OP_REGRESS;
    case T_DETERMINANT: return OP_DETERM_MTX;
    case T_MTXMUL: return OP_MTXMUL;
    case T_QRFACTOR: return OP_QRFACTOR;
    default: return OP_QRAND;
    }
}

// One output or input name just read: its reference.
void reference(Parser& p, bool output) {
    const std::string n(p.name());
    const Parser::Found f = p.find(n);
    if (f.kind == SYMKIND_ATTR) {
        p.markSet(p.attributeSet(f.index).kind);
        p.op(OP_PSHATREF, f.index);
    } else if (f.kind == SYMKIND_SCALAR || (output && f.kind == 0)) {
        p.op(OP_PUSHV, f.kind == 0 ? p.newScalar(n) : f.index);
    } else {
        p.fail(ST_SYNTAX);
    }
}

}  // namespace

// After the first name of a calc statement: "{, [name]} = @FUNCTION(" for one of the
// functions above; the determinant only with two outputs or more (one output is an
// ordinary assignment). Only the scanner's buffer is read.
bool matrixStatementAhead(const Parser& p) {
    BufferLookahead look(p.state_);
    std::int32_t outputs = 1;
    for (;;) {
        look.skipBlanks();
        if (look.atEnd()) return false;
        if (look.here() == '=') break;
        if (look.here() != ',') return false;
        look.step();
        ++outputs;
        look.skipBlanks();
        look.skipName();
    }
    look.step();
    look.skipBlanks();
    const std::string word = look.functionName();
    if (word == "DETERMINANT") return outputs >= 2;
    if (word == "SORT" || word == "RANK") return outputs == 1;
    if (word == "STM2YMD" || word == "STM2YMDHMS") return true;
    return word == "EIGEN" || word == "CHOLESKY" || word == "INVERSE" || word == "TRANSPOSE" ||
           word == "REGRESS" || word == "MTXMUL" || word == "QRFACTOR" || word == "QRAND";
}

// The statement; its first name has been read.
void matrixStatement(Parser& p) {
    const std::int32_t separators[] = {T_EQ, T_COMMA};
    const std::int32_t afterComma[] = {T_EQ, T_COMMA, TOK_NAME};
    std::int32_t outputs = 1;
    reference(p, true);
    for (std::int32_t sep = p.read(separators); sep != T_EQ;) {
        if (sep != T_COMMA) p.fail(ST_SYNTAX);
        ++outputs;
        sep = p.read(afterComma);
        if (sep == TOK_NAME) {
            reference(p, true);
            sep = p.read(separators);
        } else {
            p.op(OP_PUSHDEFARG);
        }
    }
    const std::int32_t functions[] = {T_EIGEN, T_CHOLESKY, T_INVERSE, T_TRANSPOSE, T_REGRESS,
                                      T_DETERMINANT, T_MTXMUL, T_QRFACTOR, T_QRAND,
                                      T_SORT, T_RANK, T_STM2YMD, T_STM2YMDHMS};
    const std::int32_t t = p.read(functions);
    if (t <= 0) p.fail(ST_SYNTAX);
    if (t == T_SORT || t == T_RANK) {
        // The target on top, then the operation with its keys.
        p.functionCall(t);
        return;
    }
    if (t == T_STM2YMD || t == T_STM2YMDHMS) {
        p.pushMarker(2);
        p.argumentList(1);
        p.popMarker(2);
        p.op(OP_STM2YMDHMS, outputs);
        return;
    }
    const std::int32_t code = opcodeOf(t);
    if (code == OP_QRAND) {
        // A seed is any expression; none leaves the choice to the clock.
        BufferLookahead look(p.state_);
        look.skipBlanks();
        const bool seed = !look.atEnd() && look.here() != ')';
        if (seed) {
            p.pushMarker(2);
            p.argumentList(1);
            p.popMarker(2);
        } else {
            p.expect(T_RPAREN);
        }
        p.op(OP_QRAND, seed ? 1 : 0);
        return;
    }
    const std::int32_t terms[] = {T_COMMA, T_RPAREN};
    for (std::int32_t sep = T_COMMA; sep == T_COMMA;) {
        if (p.read1(TOK_NAME) != TOK_NAME) p.fail(ST_SYNTAX);
        reference(p, false);
        sep = p.read(terms);
        if (sep <= 0) p.fail(ST_SYNTAX);
    }
    if (code == OP_MTXMUL) p.op(OP_MTXMUL);
    else p.op(code, outputs);
}

}  // namespace stmtc
