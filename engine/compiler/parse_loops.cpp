// Statements: rows and relations, calc statements, set loops, @IFC, @WHILE and @BREAK,
// and the solver commands.
#include <span>
#include <vector>

#include "engine/compiler/instruction_code.h"
#include "engine/compiler/statement_parser.h"
#include "engine/compiler/token_table.h"
#include "engine/core/symbol_tables.h"

namespace stmtc {

namespace {

// Terms that end a statement's expression: the relations, ";", and ")" inside a block.
std::span<const std::int32_t> statementTerms(bool inBlock) {
    // The array is static because the returned span still points into it after the call ends.
    static constexpr std::int32_t terms[] = {T_LE, T_LEC, T_LT, T_EQC, T_EQ,    T_GE,
                                             T_GEC, T_GT, T_SEMI, T_RPAREN};
    // T_RPAREN stands last, so a length of 9 leaves out exactly that token: outside a block a ")"
    // does not end a statement. A new term must go in front of it, and both lengths must grow.
    return std::span<const std::int32_t>(terms, inBlock ? 10 : 9);
}

std::span<const std::int32_t> endTerms(bool inBlock) {
    // As above, ")" stands last so that a length of 1 leaves just ";".
    static constexpr std::int32_t terms[] = {T_SEMI, T_RPAREN};
    return std::span<const std::int32_t>(terms, inBlock ? 2 : 1);
}

// A token without a case of its own compiles to OP_STATS, so a solver command added to the token
// table needs a case here too.
std::int32_t solverCode(std::int32_t t) {
    switch (t) {
    case 313: return OP_SOLVE;
    case 314: return OP_DEBUG;
    case 315: return OP_GEN;
    case 316: return OP_PICTURE;
    case 317: return OP_SMPI;
    case T_GENDUAL: return OP_GENDUAL;
    case T_GENXDET: return OP_GENXDE;
    case T_SMPS: return OP_SMPS;
    case T_GENSCENE: return OP_GENSCEN;
    default: return OP_STATS;
    }
}

}  // namespace

// Returns the token that ended the statement, already read. Inside a block this may be the block's
// own ")", which blockBody must see to stop. Both branches reset rowType_ and lastOp_, so a caller
// can't rely on either across a nested statement.
std::int32_t Parser::statement(std::int32_t first, bool inBlock) {
    return inCalc() ? calcStatement(first, inBlock) : rowStatement(first, inBlock);
}

// Called between the two sides of a relation. The sense is kept in rowType_ until finishRow writes
// it: 1 for "less", 0 for "equal", -1 for "greater", with strict and non-strict forms alike. The
// curvature variants also emit their mark here, ahead of the right side's code.
void Parser::setRelation(std::int32_t t) {
    if (rowType_ != NOROWTYPE) fail(ST_TWORELATIONS);
    if (writefor_ > 0) fail(ST_WRITEFORREL);
    if (inCalc() && t != T_EQ) fail(ST_NOTASSIGN);
    switch (t) {
    case T_LE:
    case T_LT:
        rowType_ = 1;
        break;
    case T_LEC:
        rowType_ = 1;
        op(OP_CONVEXROW);
        break;
    case T_EQ:
        rowType_ = 0;
        break;
    case T_EQC:
        rowType_ = 0;
        op(OP_QCONVEXROW);
        break;
    case T_GEC:
        rowType_ = -1;
        op(OP_CONCAVEROW);
        break;
    // T_GE and T_GT arrive here; callers test isRelation first, since any other token would be
    // taken as "greater" too.
    default:
        rowType_ = -1;
        break;
    }
}

// Closes the row from what parsing left behind. rowType_ comes from setRelation, from a max/min
// head, or from functionCall, which sets 3 for declarations and 4 for calc commands. With none of
// these, the statement stands only if its last instruction is one that ends a statement by itself.
void Parser::finishRow() {
    if (rowType_ == NOROWTYPE) {
        if (endsOwnStatement(lastOp_)) return;
        fail(inCalc() ? ST_NOTASSIGN : ST_NORELATION);
    }
    // A calc command must be the last thing emitted: used inside a larger expression, it is
    // followed by an operator's code and fails here.
    if (rowType_ == 4 && !isCalcCommandCode(lastOp_)) fail(ST_CALCCMD);
    // Just the relation types have two sides to combine. For "x <= 5" the code is x, 5, OP_SUB,
    // then OP_ENDROW with 1.
    if (rowType_ >= -1 && rowType_ <= 1) op(OP_SUB);
    op(OP_ENDROW, rowType_);
}

std::int32_t Parser::rowStatement(std::int32_t first, bool inBlock) {
    rowType_ = NOROWTYPE;
    lastOp_ = 0;
    const std::span<const std::int32_t> ends = endTerms(inBlock);
    // A loop is no row itself: its body's statements emit their own row ends, so this returns
    // before header and finishRow.
    if (first == T_FOR) {
        setLoop(T_FOR);
        const std::int32_t t = read(ends);
        if (t <= 0) fail(ST_SYNTAX);
        return t;
    }
    header();
    std::int32_t t = first;
    if (t == T_LBRACKET) {
        if (read1(TOK_NAME) != TOK_NAME) fail(ST_SYNTAX);
        const std::string n(name());
        // A row name must be new in the model. The name is copied to ERRTEXT before fail, which
        // doesn't return here.
        if (find(n).kind != 0) {
            copyText(state_->ERRTEXT, n);
            fail(ST_NAMEINUSE);
        }
        const std::int32_t row = insert(SYMKIND_ROW, n);
        recordRowSets(row);
        op(OP_ROWNAME, row);
        expect(T_RBRACKET);
        lineMark();
        // The token after "]" begins the row proper and takes the place of `first` below.
        t = read(rowNameFollowers());
        if (t <= 0) fail(ST_SYNTAX);
    }
    const std::span<const std::int32_t> terms = statementTerms(inBlock);
    if (t == T_MAXEQ || t == T_MINEQ) {
        // Computed from the token's number, so renumbering T_MAXEQ or T_MINEQ changes the row
        // type. Setting it before the expression also makes a declaration function inside the
        // objective fail with ST_TWORELATIONS.
        rowType_ = 74 - 4 * t;
        t = expression(terms);
    } else {
        // The first token is already consumed, so it is handed to expression rather than read
        // again.
        t = expression(terms, t);
        if (isRelation(t)) {
            setRelation(t);
            t = expression(terms);
        }
    }
    // Catches a second relation, as in "a <= b <= c", as well as one after an objective.
    if (isRelation(t)) fail(ST_TWORELATIONS);
    finishRow();
    return t;
}

std::int32_t Parser::calcStatement(std::int32_t first, bool inBlock) {
    rowType_ = NOROWTYPE;
    lastOp_ = 0;
    const std::span<const std::int32_t> ends = endTerms(inBlock);
    auto finish = [&] {
        const std::int32_t t = read(ends);
        if (t <= 0) fail(ST_SYNTAX);
        return t;
    };
    switch (first) {
    case T_FOR:
        setLoop(T_FOR);
        return finish();
    case T_IFC:
        ifc();
        return finish();
    case T_WHILE:
        whileLoop();
        return finish();
    case T_BREAK:
    case T_BREAKP:
        header();
        // The T_BREAKP token already includes its "(", so just the ")" is left to read.
        if (first == T_BREAKP) expect(T_RPAREN, ST_ARGCOUNT);
        breakStatement();
        return finish();
    case T_ELSE:
        fail(ST_IFCUSE);
    case T_CALC:
    case T_CALCB:
    case T_PROCEDURE:
        fail(ST_NESTEDCALC);
    case T_SUBMODEL:
        fail(ST_SUBMPLACE);
    case T_ENDSUBMODEL:
    case T_SETS:
    case T_SETSB:
    case T_DATA:
    case T_DATAB:
    case T_INIT:
    case T_INITB:
    case T_END:
    case T_ENDSETS:
    case T_ENDDATA:
    case T_ENDINIT:
    case T_LBRACKET:
    case T_MAXEQ:
    case T_MINEQ:
        fail(ST_SYNTAX);
    default:
        break;
    }
    if (isSolverCommand(first)) {
        solverCommand(first);
        return finish();
    }
    // A statement of its own: it takes no arguments and leaves nothing on the stack.
    if (first == T_NEXTKBEST) {
        // LASTLINEMARK keeps a second mark from being emitted for a line that already has one.
        const std::int32_t line = state_->SRCLINE;
        if (line > state_->LASTLINEMARK) {
            op(OP_LINEMARK, line);
            state_->LASTLINEMARK = line;
        }
        expect(T_RPAREN, ST_ARGCOUNT);
        op(OP_NEXTKBEST);
        return finish();
    }
    // Loading a scenario gives no value: its one argument is used up by the load.
    if (first == T_SPLOADSCENE) {
        header();
        argumentList(1);
        op(OP_SPLDSCEN);
        return finish();
    }
    header();
    if (first == TOK_NAME) {
        // These forms must be recognized before the general expression below, where nameOperand
        // would reject a procedure name or begin to push the name as a value.
        const Found f = find(name());
        if (f.kind == SYMKIND_PROC) {
            procedureCall(f.index);
            return finish();
        }
        if (calcInputAhead(*this)) {
            calcDataInput(*this);
            return finish();
        }
        if (matrixStatementAhead(*this)) {
            matrixStatement(*this);
            return finish();
        }
    }
    // calcDataOutput gets the end terms and returns the ending token itself, so finish isn't
    // called.
    if (isDataSource(first) || first == T_RCMD) return calcDataOutput(*this, first, ends);
    const std::span<const std::int32_t> terms = statementTerms(inBlock);
    ExprInfo lhs;
    std::int32_t t = expression(terms, first, &lhs);
    if (isRelation(t)) {
        if (t != T_EQ) fail(ST_NOTASSIGN);
        // The left side must be one bare storable operand. "x + 1 = 3" and "-x = 3" each count one
        // operator and fail; a function call fails on its last instruction. The test has to come
        // before the right side is parsed, which overwrites lastOp_.
        const bool target = lhs.operands == 1 && lhs.operators == 0 &&
                            (lastOp_ == OP_PUSHV || lastOp_ == OP_PUSHS ||
                             lastOp_ == OP_PUSHDUMMYVAR || lastOp_ == OP_PUSHSR);
        if (!target) fail(ST_NOTASSIGN);
        setRelation(t);
        t = expression(terms);
        if (isRelation(t)) fail(ST_TWORELATIONS);
    }
    finishRow();
    return t;
}

// NAME [( argument {, argument} )]: the arguments are pushed by value, as many as the
// procedure declares, and the call finds them below the top of the stack.
void Parser::procedureCall(std::int32_t p) {
    const std::int32_t h = state_->PROCARGS;
    // A missing or too short PROCARGS block means no declared arguments; the size test guards the
    // read of word p. With 0 declared, both "P" and "P()" are accepted; with 2, "P" and "P(1)"
    // fail.
    const std::int32_t declared = h > 0 && state_->BLKSIZE[h] >= p ? setWord(h, p) : 0;
    if (read1(T_LPAREN) == T_LPAREN) {
        pushMarker(2);
        argumentList(declared);
        popMarker(2);
    } else if (declared > 0) {
        fail(ST_ARGCOUNT);
    }
    op(OP_EXECPROC, p);
}

// The statements of a loop or @IFC body, through the ")" that closes it or, in the
// then-part of an @IFC, through its @ELSE.
std::int32_t Parser::blockBody(bool thenPart) {
    const bool model = !inCalc();
    for (;;) {
        const std::int32_t t = read(bodyStarts(model));
        // Inside an @IFC at any depth, an unclosed block is reported as an open @IFC, even if the
        // block is a loop's.
        if (t < 0) fail(ifcDepth_ > 0 ? ST_IFCOPEN : ST_RPAREN);
        if (t == 0) fail(ST_SYNTAX);
        if (t == T_RPAREN) return t;
        if (t == T_ELSE) {
            if (thenPart) return t;
            fail(ifcDepth_ > 0 ? ST_TWOELSE : ST_IFCUSE);
        }
        if (t == T_SEMI) continue;
        if (t == T_END || t == T_ENDCALC || t == T_ENDPROCEDURE)
            fail(ifcDepth_ > 0 ? ST_IFCOPEN : ST_RPAREN);
        if (model && (t == T_WHILE || t == T_BREAK || t == T_BREAKP || t == T_ELSE))
            fail(t == T_WHILE ? ST_WHILEPLACE : ST_BREAKPLACE);
        // The last statement needs no ";": in "@FOR(S: a = 1)" the statement itself consumes the
        // loop's ")", so reading on for another would run past the block.
        if (statement(t, true) == T_RPAREN) return T_RPAREN;
    }
}

// Emits: starting value, SETUP, GETNEXT, optional conditions, body, GOTO back to GETNEXT, POPSET.
// GETNEXT's operand is the exit, patched to POPSET once that is placed. Loops nest by recursion,
// through operand for function loops and blockBody for @FOR, so the counters raised here must come
// down again at the end.
void Parser::setLoop(std::int32_t t) {
    if (setLoops_ >= MAXSETLOOPS) fail(ST_LOOPSTACK);
    // The starting value lies on the stack below the loop, and each pass combines its value with
    // it. A set with no members therefore yields it unchanged: 1 for @PROD, minus infinity for the
    // maximum.
    switch (t) {
    case T_SUM: op(OP_PUSHZ, 1); break;
    case T_MAXFN:
        op(OP_PUSHINF);
        op(OP_NEGATE);
        break;
    case T_MINFN: op(OP_PUSHINF); break;
    case T_PROD: number(1.0); break;
    case T_FOR: op(OP_BEGFOR); break;
    default: break;
    }
    pushMarker(1);
    if (read1(TOK_NAME) != TOK_NAME) fail(ST_NOTASET);
    const Found f = findName();
    if (f.kind != SYMKIND_SET) fail(ST_NOTASET);
    const std::int32_t q = f.index;
    const std::int32_t dim = setDim(q);
    ++setLoops_;
    markSet(q);

    op(OP_SETUP, q);
    // Both the closing GOTO and a failed condition jump here to fetch the next member.
    const std::int32_t getnext = here();
    op(OP_GETNEXT, 0);
    lineMark();

    // An index already open in an enclosing loop binds the position it names: the loop
    // walks only the members that agree with it (inner and outer index positions).
    const std::int32_t firstPos = state_->NUMLOOPVARS + 1;
    std::vector<std::pair<std::int32_t, std::int32_t>> bound;
    std::int32_t opened = 0;
    const std::int32_t heads[] = {T_LPAREN, T_BAR, T_COLON};
    std::int32_t next = read(heads);
    if (next == T_LPAREN) {
        if (setLoops_ + 1 > MAXSETLOOPS + 1) fail(ST_LOOPSTACK);
        const std::int32_t seps[] = {T_COMMA, T_RPAREN};
        for (;;) {
            if (read1(TOK_NAME) != TOK_NAME) fail(ST_SYNTAX);
            const std::string n(name());
            // The lookup precedes pushIndexVar, so it finds the enclosing loop's index and not the
            // one about to be opened.
            const Found g = find(n);
            if (g.kind != 0 && g.kind != SYMKIND_LOOPVAR) fail(ST_INDEXNAME);
            if (opened >= dim) fail(ST_INDEXCOUNT);
            if (g.kind == SYMKIND_LOOPVAR && g.index < firstPos) bound.emplace_back(firstPos + opened, g.index);
            pushIndexVar(n);
            ++opened;
            const std::int32_t sep = read(seps);
            if (sep == T_RPAREN) break;
            if (sep != T_COMMA) fail(ST_SYNTAX);
        }
        if (opened != dim) fail(ST_INDEXCOUNT);
        const std::int32_t rest[] = {T_BAR, T_COLON};
        next = read(rest);
    } else {
        // Without an index list the positions are still opened, unnamed, so that impliedSubscripts
        // can supply them to names written without subscripts.
        for (; opened < dim; ++opened) pushIndexVar("");
    }
    if (!bound.empty()) bindingCondition(bound, getnext);
    if (next == T_BAR) {
        op(OP_BEGCND);
        const std::int32_t condTerms[] = {T_COLON, T_RPAREN, T_SEMI};
        if (expression(condTerms) != T_COLON) fail(ST_CONDITION);
        op(OP_ENDCND);
        const std::int32_t p = here();
        op(OP_IFGOTO, 0);
        // A false condition skips the body by going on to the next member. patchJump takes the
        // position of the operand, one word after the opcode.
        patchJump(p + 1, getnext);
        next = T_COLON;
    }
    if (next != T_COLON) fail(ST_SYNTAX);

    // Only a calc @FOR can be left by @BREAK, so other loops get no entry in controls_.
    const bool calcLoop = t == T_FOR && inCalc();
    if (t == T_FOR) {
        forSets_.push_back(q);
        if (calcLoop) {
            if (ctlLoops_ >= MAXCTLLOOPS) fail(ST_LOOPSTACK);
            ++ctlLoops_;
            controls_.push_back({true, {}});
        }
        blockBody(false);
        forSets_.pop_back();
    } else if (t == T_WRITEFOR) {
        ++writefor_;
        const std::int32_t items[] = {T_COMMA, T_RPAREN};
        // Counts the items written per pass; writefor_ is raised meanwhile so that setRelation
        // refuses a relation.
        std::int32_t n = 1;
        while (expression(items) == T_COMMA) ++n;
        --writefor_;
        op(OP_WRITEFOR, n);
    } else {
        const std::int32_t close[] = {T_RPAREN};
        expression(close);
        op(t == T_SUM ? OP_ADD : t == T_MAXFN ? OP_MAX : t == T_MINFN ? OP_MIN : OP_MUL);
    }

    const std::int32_t back = here();
    op(OP_GOTO, 0);
    patchJump(back + 1, getnext);
    const std::int32_t popset = here();
    op(OP_POPSET);
    patchJump(getnext + 1, popset);
    if (t == T_FOR) op(OP_ENDFOR);
    if (t == T_SUM || t == T_PROD) op(OP_NOPPAREN, 44);
    if (t == T_MAXFN || t == T_MINFN) op(OP_NOPPAREN, 69);
    // POPSET was emitted after OP_WRITEFOR, and finishRow judges by lastOp_ whether the statement
    // may stand without a relation.
    if (t == T_WRITEFOR) lastOp_ = OP_WRITEFOR;
    if (calcLoop) {
        // A @BREAK leaves through the loop's POPSET, so the set loop is closed.
        for (std::int32_t b : controls_.back().breaks) patchJump(b, popset);
        controls_.pop_back();
        --ctlLoops_;
    }
    // Removes as many indexes as were opened, so NUMLOOPVARS is back at its value before the loop.
    popIndexVars(opened);
    --setLoops_;
    popMarker(1);
}

// The condition block of a loop's bound positions, before any condition of its own: the
// conjunction of "inner position = outer position" in this exact shape, which the
// generators read to walk the agreeing members only (engine/generate/bound_loops.h).
void Parser::bindingCondition(std::span<const std::pair<std::int32_t, std::int32_t>> bound,
                              std::int32_t getnext) {
    // Needs at least one pair, since the branch tests a value. Two pairs give PUSHX, PUSHX, CMPEQ,
    // PUSHX, PUSHX, CMPEQ, AND: the AND comes from the second pair on.
    op(OP_BEGCND);
    for (std::size_t k = 0; k < bound.size(); ++k) {
        op(OP_PUSHX, bound[k].first);
        op(OP_PUSHX, bound[k].second);
        op(OP_CMPEQ);
        if (k > 0) op(OP_AND);
    }
    op(OP_ENDCND);
    const std::int32_t p = here();
    op(OP_IFGOTO, 0);
    patchJump(p + 1, getnext);
}

// Emits the condition, IFGOTO, the then-part and, if there is an @ELSE, a GOTO over the else-part.
// The jumps go forward, so their operands are written as 0 and patched when the target is reached.
void Parser::ifc() {
    if (ifcDepth_ >= MAXIFCDEPTH) {
        state_->ERRINT2 = MAXIFCDEPTH;
        fail(ST_IFCDEEP);
    }
    ++ifcDepth_;
    // Not a loop: breakStatement passes over this entry to the loop around it.
    controls_.push_back({false, {}});
    pushMarker(1);
    // The condition's own line, so a failure in it is not shown at the statement before.
    lineMark();
    op(OP_BEGCND);
    const std::int32_t condTerms[] = {T_COLON, T_RPAREN, T_SEMI};
    if (expression(condTerms) != T_COLON) fail(ST_IFCUSE);
    op(OP_ENDCND);
    const std::int32_t branch = here();
    op(OP_IFGOTO, 0);
    if (blockBody(true) == T_ELSE) {
        const std::int32_t skip = here();
        op(OP_GOTO, 0);
        // Taken after the GOTO is emitted, so a false condition lands on the else-part's first
        // word and not on the jump that skips it.
        patchJump(branch + 1, here());
        blockBody(false);
        patchJump(skip + 1, here());
    } else {
        patchJump(branch + 1, here());
    }
    popMarker(1);
    controls_.pop_back();
    --ifcDepth_;
    lastOp_ = OP_GOTO;
}

void Parser::whileLoop() {
    if (!inCalc()) fail(ST_WHILEPLACE);
    if (ctlLoops_ >= MAXCTLLOOPS) fail(ST_LOOPSTACK);
    ++ctlLoops_;
    controls_.push_back({true, {}});
    pushMarker(1);
    // Taken before the line mark, so the jump back repeats the mark along with the test.
    const std::int32_t start = here();
    // Before every test of the condition, so an error there shows the loop's line.
    lineMark();
    op(OP_BEGCND);
    const std::int32_t condTerms[] = {T_COLON, T_RPAREN, T_SEMI};
    if (expression(condTerms) != T_COLON) fail(ST_SYNTAX);
    op(OP_ENDCND);
    const std::int32_t exit = here();
    op(OP_IFGOTO, 0);
    blockBody(false);
    const std::int32_t back = here();
    op(OP_GOTO, 0);
    patchJump(back + 1, start);
    const std::int32_t after = here();
    patchJump(exit + 1, after);
    // Breaks land behind the closing GOTO, where a false condition also goes; unlike a set loop,
    // there is no POPSET to run. The list must be used before its entry is popped.
    for (std::int32_t b : controls_.back().breaks) patchJump(b, after);
    controls_.pop_back();
    --ctlLoops_;
    popMarker(1);
    lastOp_ = OP_GOTO;
}

// The target isn't known yet, so the GOTO's operand position is left with the innermost loop,
// which patches it when it closes. Since a break leaves just that one loop, it can't jump past the
// POPSET of another.
void Parser::breakStatement() {
    if (!inCalc()) fail(ST_BREAKPLACE);
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (!it->loop) continue;
        const std::int32_t g = here();
        op(OP_GOTO, 0);
        it->breaks.push_back(g + 1);
        return;
    }
    fail(ST_BREAKPLACE);
}

// Two forms: commands with ordinary value arguments push them and emit their count, while those
// with a submodel list carry the submodel indexes inside the instruction itself.
void Parser::solverCommand(std::int32_t t) {
    newState(105);
    const std::int32_t code = solverCode(t);
    if (codeLayout(code) != CodeLayout::SubmodelList) {
        pushMarker(2);
        std::int32_t n = 0;
        const std::int32_t close[] = {T_RPAREN};
        if (read(close) != T_RPAREN) {
            // Not a ")": GETSYM left the symbol unread for the argument list.
            n = argumentList(-1);
        }
        popMarker(2);
        op(code, n);
        return;
    }
    // Word 1 is the count, which precedes the list and is known only at its end, so the
    // instruction is gathered first. Two submodels with indexes 3 and 5 give code, 2, 3, 5; an
    // empty list gives code, 0.
    std::vector<std::int32_t> words = {code, 0};
    const std::int32_t firsts[] = {T_RPAREN, TOK_NAME};
    const std::int32_t seps[] = {T_COMMA, T_RPAREN};
    std::int32_t got = read(firsts);
    while (got == TOK_NAME) {
        const Found f = find(name());
        if (f.kind == 0) fail(ST_SUBMUNDEF);
        if (f.kind != SYMKIND_SUBMODEL) fail(ST_SUBMUSE);
        words.push_back(f.index);
        ++words[1];
        const std::int32_t sep = read(seps);
        if (sep == T_RPAREN) break;
        if (sep != T_COMMA) fail(ST_SYNTAX);
        if (read1(TOK_NAME) != TOK_NAME) fail(ST_SYNTAX);
    }
    // After a complete list `got` is still TOK_NAME, so this refuses just a first symbol that is
    // neither a name nor ")".
    if (got != TOK_NAME && got != T_RPAREN) fail(ST_SYNTAX);
    if (icode::emit(pool_, state_, words) != 0) fail(ST_NOMEMORY);
    // The words went through icode::emit rather than op, so lastOp_ is set by hand.
    lastOp_ = code;
}

}  // namespace stmtc
