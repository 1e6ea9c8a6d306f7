// Expressions: operands, operators by priority, function calls and subscripts.
#include <algorithm>
#include <climits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/compiler/buffer_lookahead.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/statement_parser.h"
#include "engine/compiler/token_table.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"

namespace stmtc {

namespace {

constexpr std::int32_t kDigitNames = 1;
constexpr std::int32_t kNormalNames = 11;

// The operation an operator token compiles to: unary minus and #NOT# at token + 18, the
// two-operand operators at token + 26.
std::int32_t operatorCode(std::int32_t t) { return t <= T_NOT ? t + 18 : t + 26; }

bool contains(std::span<const std::int32_t> list, std::int32_t t) {
    for (std::int32_t x : list)
        if (x == t) return true;
    return false;
}

bool couldStartOperand(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '(' || c == '@' || c == '.' || c == '\'' || c == '"';
}

// Output functions and the attribute-defined distribution table take names as references
// to whole objects.
constexpr std::int32_t T_SPDISTTABLE = 263;
bool takesReferences(std::int32_t t) {
    return t == 213 || t == 280 || t == 331 || t == T_SPDISTTABLE || isChart(t);
}

// Declarations that name rows of the model.
bool takesRows(std::int32_t t) { return t == 339 || t == 236 || t == 333; }
// @CHARTPCURVE(, @CHARTPCONTOUR( and @CHARTPSURFACE( name the procedure they sample.
bool takesProcedure(std::int32_t t) { return t >= 352 && t <= 354; }

}  // namespace

void Parser::pushMarker(std::int32_t entries) {
    if (opEntries_ + entries > MAXOPSTACK) fail(ST_OPSTACK);
    ops_.push_back({0, entries});
    opEntries_ += entries;
}

void Parser::popMarker(std::int32_t entries) {
    if (!ops_.empty()) ops_.pop_back();
    opEntries_ -= entries;
}

std::int32_t Parser::expression(std::span<const std::int32_t> terms, std::int32_t first,
                                ExprInfo* info) {
    const FollowList& after = followList(terms);

    const std::size_t base = ops_.size();
    ExprInfo local;
    auto popDown = [&](std::int32_t priority) {
        while (ops_.size() > base && ops_.back().kind == 0 &&
               TOKENPRIO[ops_.back().token] >= priority) {
            op(operatorCode(ops_.back().token));
            ops_.pop_back();
            --opEntries_;
        }
    };
    auto pushOperator = [&](std::int32_t t) {
        if (opEntries_ + 1 > MAXOPSTACK) fail(ST_OPSTACK);
        ops_.push_back({t, 0});
        ++opEntries_;
        ++local.operators;
    };

    for (;;) {
        std::int32_t t = first != 0 ? first : readOperandStart();
        first = 0;
        if (t == T_MINUS) {
            pushOperator(TOK_TEXT);  // unary minus stands on the stack as token 3
            continue;
        }
        if (t == T_PLUS) continue;
        if (t == T_NOT) {
            pushOperator(T_NOT);
            continue;
        }
        if (t <= 0) fail(ST_SYNTAX);
        operand(t);
        ++local.operands;

        t = read(after.tokens, &after.dispatch);
        if (t >= T_PLUS && t <= 17) {
            popDown(TOKENPRIO[t]);
            pushOperator(t);
            continue;
        }
        if (t <= 0) {
            // Inside parentheses a statement's end or relation means the ")" is missing.
            const std::int32_t at = errpos;
            const bool atEnd = t < 0 || at < 1 || at > state_->BUFFEND;
            const char c = atEnd ? ';' : state_->SYMBUFF[at - 1];
            if (!atEnd && c == ')' && !contains(terms, T_RPAREN)) fail(ST_LPAREN);
            if (contains(terms, T_RPAREN)) {
                if (atEnd || !couldStartOperand(c)) fail(ST_RPAREN);
                const std::int32_t closers[] = {T_END, T_ENDCALC, T_ENDPROCEDURE, T_ENDSUBMODEL};
                const std::int32_t failed = errpos;
                if (read(closers) > 0) fail(ST_RPAREN);
                errpos = failed;
            }
            fail(ST_SYNTAX);
        }
        popDown(INT_MIN);
        if (info != nullptr) *info = local;
        return t;
    }
}

void Parser::operand(std::int32_t t) {
    const std::int32_t memberSet = std::exchange(memberSet_, 0);
    const std::int32_t memberPlace = std::exchange(memberPlace_, 0);
    switch (t) {
    case TOK_REAL:
        number(real());
        return;
    case TOK_QUOTED:
        pushText(text());
        return;
    case T_LPAREN: {
        pushMarker(1);
        const std::int32_t close[] = {T_RPAREN};
        expression(close);
        popMarker(1);
        return;
    }
    case T_FOR:
        fail(ST_FORUSE);
    case T_SUM:
    case T_MAXFN:
    case T_MINFN:
    case T_PROD:
        setLoop(t);
        return;
    case T_WRITEFOR:
        if (section_ != Section::Data && !inCalc()) fail(ST_WRITEFORPLACE);
        setLoop(t);
        return;
    case TOK_NAME:
        nameOperand(memberSet, memberPlace);
        return;
    case T_AMP: {
        // &k: member k of the tuple a membership condition is tested on.
        if (condDim_ <= 0) fail(ST_SYNTAX);
        const std::int32_t at = errpos;
        if (read1(TOK_INTEGER) != TOK_INTEGER) fail(ST_SYNTAX);
        if (integer() < 1 || integer() > condDim_) {
            errpos = at;
            fail(ST_INDEXCOUNT);
        }
        op(OP_PUSHATX, integer());
        return;
    }
    default:
        functionCall(t);
        return;
    }
}

void Parser::impliedSubscripts(std::int32_t dim, std::int32_t namePos) {
    const std::int32_t open = state_->NUMLOOPVARS;
    if (open < dim) {
        errpos = namePos;
        fail(ST_INDEXCOUNT);
    }
    op(OP_BEGSUBSCR);
    for (std::int32_t k = open - dim + 1; k <= open; ++k) op(OP_PUSHX, k);
    op(OP_ENDSUBSCR);
}

// Position of the member named `n` at index place `place` of set q, 0 when none: a name
// that already means something else in the statement keeps that meaning.
std::int32_t Parser::memberSubscript(std::string_view n, const Found& f, std::int32_t q,
                                     std::int32_t place) {
    if (q < 1 || place < 1) return 0;
    // A scalar is a subscript of its own only where it holds a value being computed.
    if (f.kind != 0 && (f.kind != SYMKIND_SCALAR || inCalc())) return 0;
    if (place > std::max(settab::positions(pool_, state_, q), 1)) return 0;
    std::int32_t set = settab::positionSet(pool_, state_, q, place);
    std::int32_t len = static_cast<std::int32_t>(n.size()), pos = 0;
    const std::string key(n);
    FINDMEMBER(pool_, state_, key.c_str(), &len, &set, &pos);
    return pos;
}

void Parser::subscripts(std::int32_t dim, std::int32_t namePos, std::int32_t q) {
    pushMarker(1);
    op(OP_BEGSUBSCR);
    const std::int32_t terms[] = {T_COMMA, T_RPAREN};
    std::int32_t count = 0;
    for (;;) {
        ++count;
        // The subscript's first operand may name a member of the set at this place.
        memberSet_ = q;
        memberPlace_ = count;
        const std::int32_t t = expression(terms);
        memberSet_ = memberPlace_ = 0;
        if (t == T_RPAREN) break;
    }
    op(OP_ENDSUBSCR);
    popMarker(1);
    if (dim > 0 && count != dim) {
        errpos = namePos;
        fail(ST_INDEXCOUNT);
    }
}

void Parser::nameOperand(std::int32_t memberSet, std::int32_t memberPlace) {
    const std::string n(name());
    const std::int32_t at = errpos;
    const Found f = findName();
    if (const std::int32_t member = memberSubscript(n, f, memberSet, memberPlace)) {
        number(member);
        return;
    }
    // A set that gets its members only while the model runs (from a data link of a calc
    // section) has the name looked up then.
    if (f.kind == 0 && memberSet > 0 && memberPlace > 0 &&
        memberPlace <= std::max(settab::positions(pool_, state_, memberSet), 1)) {
        const std::int32_t p = settab::positionSet(pool_, state_, memberSet, memberPlace);
        if (p > 0 && settab::count(pool_, state_, p) < 1) {
            markSet(p);
            pushText(n);
            op(OP_INDEX, p);
            return;
        }
    }
    switch (f.kind) {
    case 0:
        op(OP_PUSHV, newScalar(n));
        return;
    case SYMKIND_SCALAR:
        op(OP_PUSHV, f.index);
        return;
    case SYMKIND_LOOPVAR:
        op(OP_PUSHX, f.index);
        return;
    case SYMKIND_SET: {
        const std::int32_t q = f.index;
        markSet(q);
        threadsafe = 0;
        if (outputArgs_ > 0 || dataArgs_ > 0) {
            op(OP_PSHSTREF, q);
            return;
        }
        if (read1(T_LPAREN) == T_LPAREN)
            subscripts(setDim(q), at, q);
        else
            impliedSubscripts(setDim(q), at);
        op(OP_PUSHSETN, q);
        return;
    }
    case SYMKIND_ATTR: {
        const Found owner = attributeSet(f.index);
        markSet(owner.kind);
        const bool listed = read1(T_LPAREN) == T_LPAREN;
        if (!listed && (outputArgs_ > 0 || dataArgs_ > 0)) {
            op(OP_PSHATREF, f.index);
            return;
        }
        if (listed)
            subscripts(setDim(owner.kind), at, owner.kind);
        else
            impliedSubscripts(setDim(owner.kind), at);
        op(OP_PUSHS, owner.index, owner.kind);
        return;
    }
    case SYMKIND_ROW:
        if (!inCalc() && rowArgs_ == 0) fail(ST_ROWNAME);
        if (outputArgs_ > 0) {
            op(OP_ROWVEC, f.index);
            return;
        }
        // Rows carry no dimension of their own at compile time: the subscripts given. A row
        // without them has no subscript list: an empty one would test the argument before it.
        if (read1(T_LPAREN) == T_LPAREN) subscripts(0, at);
        op(OP_PUSHSR, f.index);
        return;
    case SYMKIND_SUBMODEL:
        if (!inCalc()) fail(ST_SUBMUSE);
        op(OP_PUSHSUBM, f.index);
        return;
    case SYMKIND_PROC:
        // A procedure stands only as a statement, as @INTEGRAL('s first argument and as
        // the function of a function plot.
        if (plotArgs_ == 0) fail(ST_PROCREF);
        op(OP_PROCPTR, f.index);
        return;
    case SYMKIND_PROCARG:
        if (section_ != Section::Procedure) fail(ST_SYNTAX);
        op(OP_PUSHDUMMYVAR, f.index);
        return;
    default:
        fail(ST_SYNTAX);
    }
}

// The arguments of a function whose "(" has been read, through its ")": `allowed` is the
// token's argument count (-1 any). Returns the number of arguments.
std::int32_t Parser::argumentList(std::int32_t allowed) {
    if (allowed == 0) {
        if (read1(T_RPAREN) != T_RPAREN) fail(ST_ARGCOUNT);
        return 0;
    }
    const std::int32_t terms[] = {T_COMMA, T_RPAREN};
    std::int32_t counter = allowed;
    std::int32_t n = 0;
    for (;;) {
        const std::int32_t t = expression(terms);
        ++n;
        if (t == T_COMMA) {
            if (counter - 1 == 0) fail(ST_ARGCOUNT);
            --counter;
            continue;
        }
        if (counter > 1) fail(ST_ARGCOUNT);
        return n;
    }
}

namespace {

// @DIVERT() ends the divert and @SOLVERLOG() closes the log.
constexpr std::int32_t T_DIVERT = 102, T_SOLVERLOG = 363;
bool emptyArgumentsAllowed(std::int32_t t) { return t == T_DIVERT || t == T_SOLVERLOG; }

// Whether ")" follows at once; only the scanner's buffer is read.
bool argumentsEndHere(const Parser& p) {
    BufferLookahead look(p.state_);
    look.skipBlanks();
    return !look.atEnd() && look.here() == ')';
}

}  // namespace

void Parser::genericCall(std::int32_t t, std::int32_t code) {
    if (code == TOKEN_NOCODE || !isValidOpcode(code)) fail(ST_NOTBUILT);
    const CodeLayout layout = codeLayout(code);
    if (layout != CodeLayout::Plain && layout != CodeLayout::OneInt) fail(ST_NOTBUILT);
    newState(7);
    const bool references = takesReferences(t);
    const bool rows = takesRows(t);
    const bool procedures = takesProcedure(t);
    if (references) ++outputArgs_;
    if (rows) ++rowArgs_;
    if (procedures) ++plotArgs_;
    // A date function in a row is a constant of the row, folded like @IN.
    const bool folded = code >= OP_YMD2STM && code <= OP_STM2DWK && !inCalc();
    if (folded) op(OP_STOPGEN);
    pushMarker(2);
    std::int32_t n = 0;
    if (emptyArgumentsAllowed(t) && argumentsEndHere(*this))
        read1(T_RPAREN);
    else
        n = argumentList(TOKENARGS[t]);
    popMarker(2);
    // Its two forms: a set and a row, or a set, a sense, a probability and an objective flag.
    if (t == T_SPCHANCE && (n < 2 || n > 4)) fail(ST_SPCHANCEUSE);
    // @SOLU( [flag [, object [, header]]]).
    if (t == T_SOLU && n > 3) fail(ST_SOLUUSE);
    if (references) --outputArgs_;
    if (rows) --rowArgs_;
    if (procedures) --plotArgs_;
    if (layout == CodeLayout::OneInt)
        op(code, n);
    else
        op(code);
    if (folded) op(OP_BEGINGEN);
}

// Whether code words from..to-1 are a condition of index values and numbers only, known
// wherever the row is generated.
bool Parser::indexCondition(std::int32_t from, std::int32_t to) const {
    const std::int32_t h = state_->CODEBLOCK;
    if (h < 1 || to <= from) return false;
    const std::span<const std::int32_t> code(blockPtr<std::int32_t>(pool_, state_, h),
                                             static_cast<std::size_t>(to - 1));
    for (std::int32_t p = from; p < to;) {
        switch (code[static_cast<std::size_t>(p - 1)]) {
        case OP_PUSHX: case OP_PUSHN: case OP_LINEMARK: case OP_NOPPAREN: case OP_SIZE:
        case OP_CMPEQ: case OP_CMPNE: case OP_CMPLE: case OP_CMPGE: case OP_CMPLT: case OP_CMPGT:
        case OP_AND: case OP_OR: case OP_NOT: case OP_NEGATE:
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV:
            break;
        default:
            return false;
        }
        const std::int32_t l = instructionLength(code, p, state_->WORDSPERDBL);
        if (l < 1) return false;
        p += l;
    }
    return true;
}

// @IF( c, a, b) in a model statement. When c is known wherever the row is generated (index
// values and numbers), it is a branch: BEGCND c ENDCND IFGOTO else a GOTO end else: b,
// so that the row takes the chosen value as it stands (a variable stays a linear term).
void Parser::ifFunction() {
    newState(7);
    pushMarker(2);
    const std::int32_t next[] = {T_COMMA, T_RPAREN};
    const std::int32_t start = here();
    if (expression(next) != T_COMMA) fail(ST_ARGCOUNT);
    const bool branch = indexCondition(start, here());
    std::int32_t test = 0;
    if (branch) {
        // BEGCND goes in front of the condition's words.
        op(OP_NOP);
        std::int32_t* code = blockPtr<std::int32_t>(pool_, state_, state_->CODEBLOCK);
        std::copy_backward(code + (start - 1), code + (here() - 2), code + (here() - 1));
        code[start - 1] = OP_BEGCND;
        op(OP_ENDCND);
        test = here();
        op(OP_IFGOTO, 0);
    }
    if (expression(next) != T_COMMA) fail(ST_ARGCOUNT);
    std::int32_t skip = 0;
    if (branch) {
        skip = here();
        op(OP_GOTO, 0);
        patchJump(test + 1, here());
    }
    if (expression(next) != T_RPAREN) fail(ST_ARGCOUNT);
    popMarker(2);
    if (branch) {
        patchJump(skip + 1, here());
        lastOp_ = OP_IF;
    } else {
        op(OP_IF);
    }
}

void Parser::functionCall(std::int32_t t) {
    if (isSolverCommand(t) || t == T_NEXTKBEST) fail(inCalc() ? ST_CALCCMD : ST_CALCONLY);
    if (isCalcCommand(t)) {
        if (!inCalc()) fail(ST_CALCONLY);
        if (isChart(t) && ISAPIBUILD() != 0) fail(ST_CHARTAPI);
        if (rowType_ != NOROWTYPE && rowType_ != 4) fail(ST_CALCCMD);
        rowType_ = 4;
    }
    if (t == T_WKX) fail(ST_WKX);
    // Data sources are read with the data sections.
    if (isDataSource(t)) fail(ST_NOTBUILT);
    if (isDeclaration(t)) {
        if (t == T_POSD && inCalc()) fail(ST_POSDUSE);
        if (rowType_ != NOROWTYPE) fail(ST_TWORELATIONS);
        rowType_ = 3;
    }
    const std::int32_t next[] = {T_COMMA, T_RPAREN};
    switch (t) {
    case T_IFC:
        fail(inCalc() ? ST_IFCUSE : ST_IFCPLACE);
    case T_BREAKP:
        fail(ST_BREAKPLACE);
    case T_SIZE: {
        if (read1(TOK_NAME) != TOK_NAME) fail(ST_NOTASET);
        const Found f = find(name());
        if (f.kind != SYMKIND_SET) fail(ST_NOTASET);
        markSet(f.index);
        if (read1(T_RPAREN) != T_RPAREN) fail(ST_ARGCOUNT);
        op(OP_SIZE, f.index);
        return;
    }
    case T_IN: {
        if (read1(TOK_NAME) != TOK_NAME) fail(ST_INUSE);
        const Found f = find(name());
        if (f.kind != SYMKIND_SET) fail(ST_INUSE);
        markSet(f.index);
        const std::int32_t dim = setDim(f.index);
        const std::int32_t sep = read(next);
        if (sep == T_RPAREN) fail(ST_ARGCOUNT);
        if (sep != T_COMMA) fail(ST_INUSE);
        // In a row the member and the answer are constants of the row: the section is
        // folded when the row is generated, and only its value is written.
        if (!inCalc()) op(OP_STOPGEN);
        pushMarker(2);
        std::int32_t n = 0;
        while (expression(next) == T_COMMA) ++n;
        ++n;
        popMarker(2);
        if (n != dim) fail(ST_ARGCOUNT);
        op(OP_IN, f.index);
        if (!inCalc()) op(OP_BEGINGEN);
        return;
    }
    case T_INDEX: {
        // @INDEX( [set,] member): the member's name goes on the stack as a text.
        const std::int32_t names[] = {TOK_NAME, TOK_QUOTED};
        state_->DIGITNAMES = kDigitNames;
        std::int32_t got = read(names);
        std::int32_t set = 0;
        std::string member = got == TOK_NAME ? std::string(name()) : std::string(text());
        if (got == TOK_NAME) {
            const Found f = find(member);
            if (f.kind == SYMKIND_SET) {
                set = f.index;
                state_->DIGITNAMES = kNormalNames;
                if (read1(T_COMMA) != T_COMMA) fail(ST_INDEXFN);
                state_->DIGITNAMES = kDigitNames;
                got = read(names);
                member = got == TOK_NAME ? std::string(name()) : std::string(text());
            }
        }
        if (got <= 0) fail(ST_INDEXFN);
        // A set of several positions takes one member name per position.
        std::vector<std::string> members = {member};
        const std::int32_t positions = set > 0 ? std::max(setDim(set), 1) : 1;
        while (static_cast<std::int32_t>(members.size()) < positions) {
            state_->DIGITNAMES = kNormalNames;
            if (read1(T_COMMA) != T_COMMA) fail(ST_INDEXFN);
            state_->DIGITNAMES = kDigitNames;
            got = read(names);
            if (got <= 0) fail(ST_INDEXFN);
            members.emplace_back(got == TOK_NAME ? std::string(name()) : std::string(text()));
        }
        state_->DIGITNAMES = kNormalNames;
        if (read1(T_RPAREN) != T_RPAREN) fail(ST_INDEXFN);
        if (set > 0) markSet(set);
        for (const std::string& m : members) pushText(m);
        op(OP_INDEX, set);
        return;
    }
    case T_RIM:
        pushMarker(2);
        argumentList(TOKENARGS[t]);
        popMarker(2);
        op(OP_INDEX, 0);
        return;
    case T_SYSTEM:
        pushMarker(2);
        argumentList(TOKENARGS[t]);
        popMarker(2);
        op(OP_INSERT, 0);
        return;
    case T_INSERT: {
        if (read1(TOK_NAME) != TOK_NAME) fail(ST_NOTASET);
        const Found f = find(name());
        if (f.kind != SYMKIND_SET) fail(ST_NOTASET);
        if (read1(T_COMMA) != T_COMMA) fail(ST_ARGCOUNT);
        pushMarker(2);
        // Each index value may name a member of the parent at its place, as a subscript.
        const std::int32_t terms[] = {T_COMMA, T_RPAREN};
        for (std::int32_t place = 1;; ++place) {
            memberSet_ = f.index;
            memberPlace_ = place;
            const std::int32_t end = expression(terms);
            memberSet_ = memberPlace_ = 0;
            if (end == T_RPAREN) break;
        }
        popMarker(2);
        op(OP_INSERT, f.index);
        return;
    }
    case T_NULLSET: {
        if (read1(TOK_NAME) != TOK_NAME) fail(ST_NULLSETUSE);
        const Found f = find(name());
        if (f.kind != SYMKIND_SET) fail(ST_NULLSETUSE);
        if (read1(T_RPAREN) != T_RPAREN) fail(ST_NULLSETUSE);
        op(OP_NULLSET, f.index);
        return;
    }
    case T_RANK:
    case T_SORT: {
        std::vector<std::int32_t> words = {t == T_RANK ? OP_RANK : OP_SORT, 0};
        for (;;) {
            if (read1(TOK_NAME) != TOK_NAME) fail(ST_RANKUSE);
            const Found f = find(name());
            if (f.kind == SYMKIND_ATTR) {
                words.push_back(f.index);
                words.push_back(4);
            } else if (f.kind == SYMKIND_SET) {
                words.push_back(f.index);
                words.push_back(1);
            } else {
                fail(ST_RANKUSE);
            }
            ++words[1];
            const std::int32_t sep = read(next);
            if (sep == T_RPAREN) break;
            if (sep != T_COMMA) fail(ST_RANKUSE);
        }
        if (icode::emit(pool_, state_, words) != 0) fail(ST_NOMEMORY);
        lastOp_ = words[0];
        return;
    }
    case T_INTEGRAL: {
        pushMarker(2);
        const std::int32_t got = read1(TOK_NAME);
        if (got != TOK_NAME) fail(ST_PROCREF);
        const Found f = find(name());
        if (f.kind != SYMKIND_PROC) fail(ST_PROCREF);
        op(OP_PROCPTR, f.index);
        if (read(next) != T_COMMA) fail(ST_ARGCOUNT);
        argumentList(TOKENARGS[t] - 1);
        popMarker(2);
        op(OP_INTEGRAL);
        return;
    }
    case T_SET: {
        const std::int32_t quoted[] = {TOK_QUOTED};
        if (read(quoted) != TOK_QUOTED) fail(ST_SETPARAM);
        pushText(text());
        pushMarker(2);
        std::int32_t n = 1;
        const std::int32_t sep = read(next);
        if (sep == T_COMMA)
            n += argumentList(-1);
        else if (sep != T_RPAREN)
            fail(ST_SYNTAX);
        popMarker(2);
        op(OP_SET, n);
        return;
    }
    case T_DETERMINANT: {
        // @DETERMINANT( A): A names a matrix, an attribute of a set of two dimensions.
        if (read1(TOK_NAME) != TOK_NAME) fail(ST_DETERMUSE);
        const Found f = find(name());
        if (f.kind != SYMKIND_ATTR || setDim(attributeSet(f.index).kind) != 2) fail(ST_DETERMUSE);
        if (read1(T_RPAREN) != T_RPAREN) fail(ST_DETERMUSE);
        markSet(attributeSet(f.index).kind);
        op(OP_DETERM_SCLR, f.index);
        return;
    }
    case T_IFFN:
        if (inCalc())
            genericCall(t, TOKENCODES[t]);
        else
            ifFunction();
        return;
    case T_FREE:
        genericCall(t, OP_FREE);
        return;
    case T_POSD: {
        // @POSD( X): the matrix of variables X over a two-dimensional set.
        if (read1(TOK_NAME) != TOK_NAME) fail(ST_POSDUSE);
        const Found f = find(name());
        if (f.kind != SYMKIND_ATTR || setDim(attributeSet(f.index).kind) != 2) fail(ST_POSDUSE);
        if (read1(T_RPAREN) != T_RPAREN) fail(ST_POSDUSE);
        markSet(attributeSet(f.index).kind);
        op(OP_POSD, f.index);
        return;
    }
    default:
        // The calendar split gives its parts to the targets before "=": it has no value of
        // its own that an expression could use.
        if (TOKENCODES[t] == OP_STM2YMDHMS) fail(ST_STM2YMDUSE);
        genericCall(t, TOKENCODES[t]);
        return;
    }
}

}  // namespace stmtc
