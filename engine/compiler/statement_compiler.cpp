/*
 * Compiles one statement of model text per call into instruction words appended to the code block.
 * The C entry point builds a parser, which reads the first token against the list of allowed
 * statement starts and hands over to the routine for that section or row. Tokens are matched
 * against such lists, and long lists use dispatch tables that are kept and shared between
 * statements because building them is costly. Errors are thrown as a status and caught in the
 * entry point, which returns them with the position of the last token read. Text position, code,
 * names and open index variables live in the shared state, so calls must follow the order of the
 * text.
 */
#include "engine/compiler/statement_compiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/compiler/compiler_support.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/statement_parser.h"
#include "engine/compiler/token_table.h"
#include "engine/core/model_arrays.h"
#include "engine/core/model_scanner.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace stmtc {

namespace {

constexpr std::int32_t kTraceSymbols = 4;
constexpr std::int32_t kNormalNames = 11;  // DIGITNAMES: names may not begin with a digit
constexpr std::int32_t PSTATE_STATEMENT = 16;

void traceLine(KSMTYPE* state, const std::string& line) {
    PUTLINE(state, &state->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
}

// Pads to 12 columns for the trace. A 64-bit integer needs at most 20 characters, so 24 bytes also
// hold the terminator.
std::string field(std::int64_t v) {
    char b[24];
    std::snprintf(b, sizeof b, "%12lld", static_cast<long long>(v));
    return b;
}

bool nameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Keywords that end in a letter: matched only when no name character follows, so that
// a name such as TITLES or ENDSETSX is not taken for the keyword and a rest.
bool needsBoundary(std::int32_t t) {
    switch (t) {
    case T_MODEL: case T_TITLE: case T_SUBMODEL: case T_ENDSUBMODEL: case T_PROCEDURE:
    case T_ENDPROCEDURE: case T_ENDSETS: case T_ENDDATA: case T_ENDINIT: case T_ENDCALC:
    case T_ELSE: case T_BREAK:
        return true;
    default:
        return false;
    }
}

// Tokens refused in model sections whose misuse has a status of its own.
bool ownStatusInModel(std::int32_t t) {
    switch (t) {
    case T_IFC: case T_WHILE: case T_ELSE: case T_BREAK: case T_BREAKP: case T_ENDDATA: case T_ENDSETS:
    case T_ENDINIT: case T_ENDCALC:
        return true;
    default:
        // Commands are refused later with a status of their own, so read() must not stop them with
        // the general ST_NOTINMODEL.
        return isSolverCommand(t) || isCalcCommand(t);
    }
}

bool desktopPlatform(const KSMTYPE* state) {
    return state->HOSTKIND == 13 || state->HOSTKIND == 14;
}

// Both ends are included: 313 to 318 adds six tokens. Nothing is added when from is greater than
// to.
void appendRange(std::vector<std::int32_t>& v, std::int32_t from, std::int32_t to) {
    for (std::int32_t t = from; t <= to; ++t) v.push_back(t);
}

// The tokens that read() checks further once matched: those a model section refuses and
// those this build does not evaluate.
const std::array<bool, NUMTOKENS + 1>& checkedTokens() {
    // read() returns early for a token whose entry is false. A new check placed after that return
    // therefore needs its tokens marked here, or it would never run for them.
    static const std::array<bool, NUMTOKENS + 1> table = [] {
        std::array<bool, NUMTOKENS + 1> t{};
        for (std::int32_t k = T_LPAREN; k <= NUMTOKENS; ++k) t[static_cast<std::size_t>(k)] = TOKENMODELOK[k] == 0;
        for (std::int32_t k = T_NONZ; k <= T_CLASS; ++k) t[static_cast<std::size_t>(k)] = true;
        t[T_R] = t[T_RCMD] = true;
        return t;
    }();
    return table;
}

// This list is the tail of the other fixed lists, so a token added here is also accepted at the
// start of statements, conditions and bodies.
std::vector<std::int32_t> buildOperandStarts() {
    std::vector<std::int32_t> v = {T_MINUS, T_PLUS, T_NOT, T_LPAREN, TOK_QUOTED, TOK_REAL};
    appendRange(v, T_SIZE, T_WRITEFOR);
    appendRange(v, 45, 292);
    v.push_back(305);
    appendRange(v, 313, 318);
    appendRange(v, 325, 334);
    appendRange(v, 337, 363);
    v.push_back(TOK_NAME);
    return v;
}

}  // namespace

// When such a token, or one of isCalcCommand, opens a statement in run(), the statement fails with
// ST_CALCONLY.
bool isSolverCommand(std::int32_t t) {
    switch (t) {
    case 313: case 314: case 315: case 316: case 317: case T_GENDUAL: case T_GENXDET:
    case T_SMPS: case T_GENSCENE: case 331:
        return true;
    default:
        return false;
    }
}

bool isChart(std::int32_t t) { return t == 332 || (t >= 340 && t <= 359); }

bool isCalcCommand(std::int32_t t) {
    switch (t) {
    case T_SET: case 104: case 102: case 363: case 213: case 280: case 103: case T_INSERT:
    case T_NULLSET:
        return true;
    default:
        return isChart(t);
    }
}

bool isDeclaration(std::int32_t t) {
    // @SPCHANCE( is numbered with the calc functions but declares, like the other @SP ones.
    return (t >= 217 && t <= 265) || t == 270 || t == 339 || t == T_POSD || t == T_SPCHANCE;
}

bool isDataSource(std::int32_t t) { return (t >= 271 && t <= 279) || t == 305; }

bool isRelation(std::int32_t t) { return t >= T_LE && t <= T_GT; }

// Works on instruction codes, not on tokens like the predicates above; isCalcCommandCode does the
// same.
bool endsOwnStatement(std::int32_t code) {
    switch (code) {
    case OP_SOLVE: case OP_DEBUG: case OP_GEN: case OP_PICTURE: case OP_GENXDE: case OP_GENDUAL:
    case OP_STATS: case OP_SMPS: case OP_SMPI: case OP_GENSCEN: case OP_WRITE: case OP_WRITEFOR:
    case OP_STOP: case OP_PAUSE: case OP_OKBOX: case OP_ENDFOR: case OP_GOTO: case OP_EXECPROC:
    case OP_NEXTKBEST:
        return true;
    default:
        return false;
    }
}

bool isCalcCommandCode(std::int32_t code) {
    switch (code) {
    case OP_SET: case OP_APISET: case OP_DIVERT: case OP_SOLVERLOG: case OP_SOLU: case OP_TABLE:
    case OP_RELEASE: case OP_INSERT: case OP_NULLSET: case OP_CHART:
        return true;
    default:
        return code >= OP_CHARTBAR && code <= OP_CHARTGANTT;
    }
}

Parser::Parser(std::int32_t* pool, KSMTYPE* state, std::int32_t* pstate, std::int32_t* submodel)
    : pool_(pool), state_(state), pstate_(pstate), submodel_(submodel) {
    // The scanner fields set up below hold the address of end_ and of this object's own value
    // fields. A parser that was copied or moved would go on scanning into the old object.
    end_ = modelTextChars(pool, state);
    // A name goes straight to its place: the scanner writes it only when the name class
    // matched, and that match is always TOK_NAME.
    scan_ = ScanFields{pool_,
                       state_,
                       &state_->MODPTR,
                       &end_,
                       TOKENTEXT.data(),
                       tokenStartTable(),
                       {&scanInteger_, &scanReal_, name_, &scanNameLen_, text_, &scanTextLen_,
                        &scanSpare_},
                       TOK_END};
}

// ---- token lists ----

namespace {

// The lists read at fixed points of the grammar, each made once with its dispatch by first
// character. Their storage never changes, so a list is known again by its address alone.
struct FixedList {
    // Declared ahead of dispatch because members are initialised in this order and the dispatch is
    // built from the finished token list.
    std::vector<std::int32_t> tokens;
    TokenDispatch dispatch;
    explicit FixedList(std::vector<std::int32_t> t)
        : tokens(std::move(t)), dispatch(TOKENTEXT.data(), tokenStartTable(), tokens) {}
    // `head` followed by the tokens of `tail`, whose dispatch is extended, not made again.
    FixedList(const std::vector<std::int32_t>& head, const FixedList& tail)
        : tokens(joined(head, tail.tokens)),
          dispatch(TOKENTEXT.data(), tokenStartTable(), head, tail.dispatch) {}
    static std::vector<std::int32_t> joined(const std::vector<std::int32_t>& a,
                                            const std::vector<std::int32_t>& b) {
        std::vector<std::int32_t> v = a;
        v.insert(v.end(), b.begin(), b.end());
        return v;
    }
};

struct FixedLists {
    // The order matters: operand must be complete before the lists that end with it, and statement
    // before firstStatement, which extends its dispatch. A list added here also belongs in all(),
    // or its dispatch will not be found by address.
    FixedList operand, condition, statement, firstStatement, calc, calcBody, modelBody, afterRowName;
    FixedLists();
    std::array<const FixedList*, 8> all() const {
        return {&operand,  &condition, &statement, &firstStatement,
                &calc,     &calcBody,  &modelBody, &afterRowName};
    }
};

FixedLists::FixedLists()
    : operand(buildOperandStarts()),
      condition({T_AMP}, operand),
      statement({T_END, T_SETS, T_SETSB, T_DATA, T_DATAB, T_INIT, T_INITB, T_CALC, T_CALCB, T_SUBMODEL,
                 T_ENDSUBMODEL, T_PROCEDURE, T_ENDPROCEDURE, T_TITLE, T_FOR, T_LBRACKET, T_MAXEQ, T_MINEQ,
                 T_SEMI, T_WHILE, T_ELSE, T_BREAKP, T_BREAK, T_ENDSETS, T_ENDDATA, T_ENDINIT, T_ENDCALC},
                operand),
      // The first statement may also be the model header.
      firstStatement({T_MODEL}, statement),
      calc({T_ENDCALC, T_ENDPROCEDURE, T_FOR, T_WHILE, T_ELSE, T_BREAKP, T_BREAK, T_SEMI, T_CALC, T_CALCB,
            T_PROCEDURE, T_SUBMODEL, T_ENDSUBMODEL, T_SETS, T_SETSB, T_DATA, T_DATAB, T_INIT, T_INITB,
            T_END, T_ENDSETS, T_ENDDATA, T_ENDINIT, T_LBRACKET, T_MAXEQ, T_MINEQ},
           operand),
      calcBody({T_RPAREN, T_ELSE, T_SEMI, T_END, T_ENDCALC, T_ENDPROCEDURE, T_FOR, T_WHILE, T_BREAKP,
                T_BREAK, T_LBRACKET, T_MAXEQ, T_MINEQ},
               operand),
      modelBody({T_RPAREN, T_SEMI, T_END, T_FOR, T_LBRACKET, T_MAXEQ, T_MINEQ, T_WHILE, T_ELSE, T_BREAKP,
                 T_BREAK},
                operand),
      afterRowName({T_MAXEQ, T_MINEQ}, operand) {}

const FixedLists& fixedLists() {
    // Built on first use and kept until the program ends, so spans and dispatch pointers into it
    // stay valid from one statement to the next.
    static const FixedLists lists;
    return lists;
}

const TokenDispatch* fixedDispatch(std::span<const std::int32_t> list) {
    for (const FixedList* f : fixedLists().all())
        if (f->tokens.data() == list.data() && f->tokens.size() == list.size()) return &f->dispatch;
    return nullptr;
}

}  // namespace

// This and the following accessors return views of the static lists, not copies. That keeps the
// address by which dispatchFor() recognises them.
std::span<const std::int32_t> Parser::operandStarts() const { return fixedLists().operand.tokens; }

std::span<const std::int32_t> Parser::conditionStarts() const {
    return fixedLists().condition.tokens;
}

std::span<const std::int32_t> Parser::statementStarts(bool first) const {
    return first ? fixedLists().firstStatement.tokens : fixedLists().statement.tokens;
}

std::span<const std::int32_t> Parser::calcStarts() const { return fixedLists().calc.tokens; }

std::span<const std::int32_t> Parser::rowNameFollowers() const {
    return fixedLists().afterRowName.tokens;
}

std::span<const std::int32_t> Parser::bodyStarts(bool model) const {
    return model ? fixedLists().modelBody.tokens : fixedLists().calcBody.tokens;
}

// ---- reading ----

namespace {

// A dispatch depends only on the list and the fixed token table, so one made for a list is
// kept for every later statement with the same list: a model of many short statements would
// otherwise build the same tables for each. The lists read are few and fixed; a list past
// the bound is built per statement as before.
const TokenDispatch* sharedDispatch(std::span<const std::int32_t> list) {
    struct Entry {
        std::vector<std::int32_t> tokens;
        TokenDispatch dispatch;
    };
    // Bounds how many lists the process keeps. At the bound the function returns null and the
    // parser falls back on dispatches of its own.
    constexpr std::size_t kMostShared = 64;
    static std::mutex guard;
    // Entries are held by pointer because callers use a dispatch after the lock is released;
    // growth of the vector moves the pointers but not the entries. Nothing is ever removed.
    static std::vector<std::unique_ptr<const Entry>> kept;
    const std::scoped_lock lock(guard);
    for (const auto& e : kept)
        if (std::ranges::equal(e->tokens, list)) return &e->dispatch;
    if (kept.size() >= kMostShared) return nullptr;
    kept.push_back(std::make_unique<const Entry>(
        Entry{std::vector<std::int32_t>(list.begin(), list.end()),
              TokenDispatch(TOKENTEXT.data(), tokenStartTable(), list)}));
    return &kept.back()->dispatch;
}

}  // namespace

// Tries the cheapest source first: the fixed lists by address, then this parser's recent lists,
// then the shared store under its lock, and last the parser's own store. Null is a valid answer,
// and read() then passes the scanner no dispatch.
const TokenDispatch* Parser::dispatchFor(std::span<const std::int32_t> list) {
    // Short lists are tried token by token; a list is known again by its address and
    // contents, as a list on the stack may reuse an address with other tokens.
    constexpr std::size_t kLongList = 24;
    constexpr std::size_t kMostLists = 16;
    if (list.size() < kLongList) return nullptr;
    if (const TokenDispatch* fixed = fixedDispatch(list)) return fixed;
    for (const RecentDispatch& r : recent_)
        if (r.data == list.data() && r.dispatch != nullptr && r.tokens.size() == list.size() &&
            std::memcmp(r.tokens.data(), list.data(), list.size_bytes()) == 0)
            return r.dispatch;
    const TokenDispatch* found = sharedDispatch(list);
    if (found == nullptr) {
        for (const ListDispatch& d : dispatches_)
            if (d.data == list.data() && std::ranges::equal(d.tokens, list)) {
                found = &d.dispatch;
                break;
            }
    }
    if (found == nullptr) {
        // With 16 lists of its own the parser builds no more, since growing past the reserved
        // capacity would move the dispatches that recent_ points to.
        if (dispatches_.size() >= kMostLists) return nullptr;
        // Reserved once: the recent lists point into it.
        if (dispatches_.capacity() < kMostLists) dispatches_.reserve(kMostLists);
        dispatches_.push_back(ListDispatch{list.data(), std::vector<std::int32_t>(list.begin(), list.end()),
                                           TokenDispatch(TOKENTEXT.data(), tokenStartTable(), list)});
        found = &dispatches_.back().dispatch;
    }
    // The slots are reused in turn, so the oldest entry is overwritten. The tokens are copied
    // because the caller's list may be gone by the next lookup.
    RecentDispatch& r = recent_[nextRecent_];
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    r.data = list.data();
    r.tokens.assign(list.begin(), list.end());
    r.dispatch = found;
    return found;
}

// The operators that may follow an operand, then the terms that end the expression: made
// once for each list of terms with its dispatch, as every operand of a long sum reads it.
const Parser::FollowList& Parser::followList(std::span<const std::int32_t> terms) {
    // The parser's own few lists are searched first, which spares the lock for most operands of a
    // long expression.
    for (std::size_t i = 0; i < followsUsed_; ++i)
        if (std::ranges::equal(follows_[i]->terms, terms)) return *follows_[i];
    static std::mutex guard;
    static std::vector<std::unique_ptr<const FollowList>> kept;
    const FollowList* found = nullptr;
    {
        const std::scoped_lock lock(guard);
        for (const auto& f : kept)
            if (std::ranges::equal(f->terms, terms)) {
                found = f.get();
                break;
            }
        if (found == nullptr) {
            std::vector<std::int32_t> tokens;
            tokens.reserve(16 + terms.size());
            for (std::int32_t t = T_PLUS; t <= 17; ++t) tokens.push_back(t);
            tokens.insert(tokens.end(), terms.begin(), terms.end());
            kept.push_back(std::make_unique<const FollowList>(
                std::vector<std::int32_t>(terms.begin(), terms.end()), std::move(tokens)));
            found = kept.back().get();
        }
    }
    // Past the few a statement uses, the shared list answers.
    if (followsUsed_ < follows_.size()) follows_[followsUsed_++] = found;
    return *found;
}

Parser::FollowList::FollowList(std::vector<std::int32_t> ends, std::vector<std::int32_t> list)
    : terms(std::move(ends)), tokens(std::move(list)),
      dispatch(TOKENTEXT.data(), tokenStartTable(), tokens) {}

std::int32_t Parser::read(std::span<const std::int32_t> list, std::int32_t flags) {
    return read(list, dispatchFor(list), flags);
}

// The & token is accepted as a start only while condDim_ is positive. The dispatch is passed along
// directly, so this frequent read skips the search in dispatchFor().
std::int32_t Parser::readOperandStart() {
    const FixedList& l = condDim_ > 0 ? fixedLists().condition : fixedLists().operand;
    return read(l.tokens, &l.dispatch);
}

std::int32_t Parser::read(std::span<const std::int32_t> list, const TokenDispatch* dispatch,
                          std::int32_t flags) {
    // The scanner answers with a position in the list, counted from 1, and this function turns it
    // into the token itself; zero and negative results are passed on unchanged. The values are
    // cleared first so that the trace shows nothing left over from an earlier token.
    std::int32_t start = 0, status = 0;
    scanNameLen_ = 0;
    scanTextLen_ = 0;
    scanInteger_ = 0;
    scanReal_ = 0.0;
    const std::int32_t result = scanNext(scan_, list, dispatch, flags, &start, &status);
    if (state_->TRACELEVEL >= kTraceSymbols) {
        char value[40];
        std::snprintf(value, sizeof value, " %.8g", scanReal_);
        traceLine(state_, " BACK FROM GETSYM: SYM INDEX, VAL8, KWRK200B, NERR=" +
                              field(result) + value + " " +
                              std::string(name_, static_cast<std::size_t>(std::clamp(scanNameLen_, 0, NAMEWIDTH))) +
                              field(status));
    }
    // Set before any check can fail, so that an error points at the start of the token that caused
    // it.
    errpos = start;
    if (status > 0) fail(ST_READER + status);
    if (result <= 0) return result;
    const std::int32_t tok = list[static_cast<std::size_t>(result - 1)];
    // For TITLES the scanner may match T_TITLE, but the S that follows is a name character. The
    // buffer pointer then returns to the start of the word, and the list is read again without
    // that keyword.
    if (needsBoundary(tok) && state_->BUFFPTR >= 0 && state_->BUFFPTR < state_->BUFFEND &&
        nameChar(state_->SYMBUFF[state_->BUFFPTR])) {
        state_->BUFFPTR = start - 1;
        return readWithout(list, tok, flags);
    }
    // Only the field of the matched class is updated, so a name or number stays available while
    // the operators after it are read. Lengths are clamped because they later serve as copy sizes.
    if (tok == TOK_NAME) {
        nameLen_ = std::clamp(scanNameLen_, 0, NAMEWIDTH);
    } else if (tok == TOK_REAL) {
        real_ = scanReal_;
    } else if (tok == TOK_INTEGER) {
        integer_ = scanInteger_;
    } else if (tok == TOK_TEXT || tok == TOK_QUOTED) {
        textLen_ = std::clamp(scanTextLen_, 0, KSM_TEXTLEN);
    }
    // Once a token sets this to something other than 1, later tokens no longer change it, so one
    // such token decides for the whole statement.
    if (threadsafe == 1 && tok >= 1 && tok <= NUMTOKENS) threadsafe = TOKENSAFE[tok];
    if (tok >= 1 && tok <= NUMTOKENS && !checkedTokens()[static_cast<std::size_t>(tok)]) return tok;
    if (tok >= T_LPAREN && tok <= NUMTOKENS && TOKENMODELOK[tok] == 0 && modelStatement() &&
        !ownStatusInModel(tok))
        fail(ST_NOTINMODEL);
    if ((tok == T_R || tok == T_RCMD) && !desktopPlatform(state_)) fail(ST_NOTBUILT);
    // @NONZ, @TYPE and @CLASS have no evaluation in any section of this build.
    if (tok >= T_NONZ && tok <= T_CLASS) fail(modelStatement() ? ST_NOTINMODEL : ST_NOTBUILT);
    return tok;
}

// A keyword read as the start of a longer name: the list is read again without it.
std::int32_t Parser::readWithout(std::span<const std::int32_t> list, std::int32_t token,
                                 std::int32_t flags) {
    // Each retry has one keyword less, so the recursion through read() ends. The shortened list is
    // a temporary, which is why dispatchFor() compares contents and not just the address.
    std::vector<std::int32_t> narrowed(list.begin(), list.end());
    narrowed.erase(std::remove(narrowed.begin(), narrowed.end(), token), narrowed.end());
    return read(narrowed, dispatchFor(narrowed), flags);
}

void Parser::expect(std::int32_t token, std::int32_t status) {
    if (read1(token) != token) fail(status);
}

void Parser::newState(std::int32_t s) const {
    if (state_->TRACELEVEL >= kTraceSymbols) traceLine(state_, " NEW STATE:" + field(s));
}

// ---- emitting ----

// Words that fit the code block go straight in; the block grows through the emitter.
template <std::size_t N>
void Parser::put(const std::int32_t (&words)[N]) {
    // With NUMINS 98 and CODECAP 100, two words are stored directly while three go through the
    // emitter. The sum is formed in 64 bits so that it cannot overflow.
    if (state_->CODEBLOCK >= 1 && std::int64_t{state_->NUMINS} + std::int64_t{N} <= state_->CODECAP) {
        std::int32_t* at = blockPtr<std::int32_t>(pool_, state_, state_->CODEBLOCK) + state_->NUMINS;
        for (std::size_t k = 0; k < N; ++k) at[k] = words[k];
        state_->NUMINS += static_cast<std::int32_t>(N);
        return;
    }
    if (icode::emit(pool_, state_, words) != 0) fail(ST_NOMEMORY);
}

// Each form of op() records its code in lastOp_ after the words are stored, so a failed emission
// leaves the previous code there.
void Parser::op(std::int32_t code) {
    const std::int32_t w[] = {code};
    put(w);
    lastOp_ = code;
}

void Parser::op(std::int32_t code, std::int32_t a) {
    const std::int32_t w[] = {code, a};
    put(w);
    lastOp_ = code;
}

void Parser::op(std::int32_t code, std::int32_t a, std::int32_t b) {
    const std::int32_t w[] = {code, a, b};
    put(w);
    lastOp_ = code;
}

// When a double takes two code words, the instruction is built here as OP_PUSHN followed by the
// bytes of x, copied with memcpy because the words need not be aligned for a double. Other word
// sizes are left to the emitter.
void Parser::number(double x) {
    if (state_->WORDSPERDBL == 2) {
        std::int32_t w[3] = {OP_PUSHN};
        std::memcpy(w + 1, &x, sizeof x);
        put(w);
    } else if (icode::emitNumber(pool_, state_, x) != 0) {
        fail(ST_NOMEMORY);
    }
    lastOp_ = OP_PUSHN;
}

void Parser::pushText(std::string_view t) {
    if (icode::emitText(pool_, state_, t) != 0) fail(ST_NOMEMORY);
    lastOp_ = OP_PUSHSTR;
}

void Parser::patchJump(std::int32_t operandPos, std::int32_t target) {
    icode::patchJump(pool_, state_, operandPos, target);
}

// Writes one word, or three when the source line has moved past the last mark. COMPILER relies on
// exactly these two lengths to recognise a statement that produced nothing else.
void Parser::header() {
    op(OP_BEGROW);
    const std::int32_t line = state_->SRCLINE;
    if (line > state_->LASTLINEMARK) {
        op(OP_LINEMARK, line);
        state_->LASTLINEMARK = line;
    }
}

// Writes a mark even for a line already marked. The maximum keeps LASTLINEMARK from moving back,
// which would make header() repeat marks.
void Parser::lineMark() {
    const std::int32_t line = state_->SRCLINE;
    op(OP_LINEMARK, line);
    state_->LASTLINEMARK = std::max(state_->LASTLINEMARK, line);
}

// ---- names ----

Parser::Found Parser::find(std::string_view n) {
    // FINDNAME gets a terminated copy; a name longer than NAMEWIDTH is cut to that width. A
    // resulting kind of 0 means that the name is unknown.
    char buf[NAMEWIDTH + 8];
    std::memset(buf, ' ', sizeof buf);
    std::memcpy(buf, n.data(), std::min<std::size_t>(n.size(), NAMEWIDTH));
    buf[std::min<std::size_t>(n.size(), NAMEWIDTH)] = '\0';
    Found f;
    FINDNAME(pool_, state_, buf, &f.kind, &f.index);
    return f;
}

Parser::Found Parser::findName() {
    // A statement names the same few sets, attributes and indices again and again; what a
    // name means changes only when a name is added or an index opened or closed.
    const auto len = static_cast<std::size_t>(nameLen_);
    if (len == 0) return find(name());
    // Its first eight characters in one word pick the slot and settle most comparisons.
    std::uint64_t head = 0;
    std::memcpy(&head, name_, sizeof head);
    // Clears what a longer name may have left behind in the buffer. For length 3 the mask is
    // 0xFFFFFF, which keeps the three low bytes.
    if (len < sizeof head) head &= (std::uint64_t{1} << (8 * len)) - 1;
    // The multiplication spreads the bits and the shift keeps the top four, giving a slot from 0
    // to 15. Names that share a slot replace each other, which costs a new lookup but gives no
    // wrong answer, as the full name is compared.
    NameHit& hit = names_[((head ^ len) * 0x9E3779B97F4A7C15ull) >> 60];
    if (hit.head == head && hit.len == len && hit.epoch == namesEpoch_ &&
        (len <= sizeof head || std::memcmp(hit.name.data(), name_, len) == 0))
        return hit.found;
    // A scanned name is name characters only, so its length is where FINDNAME would end it.
    Found f;
    findSymbol(pool_, state_, std::string_view(name_, len), &f.kind, &f.index);
    // Unknown names are not stored, so each use of one goes to the symbol tables again.
    if (f.kind != 0) {
        std::memcpy(hit.name.data(), name_, len);
        hit.len = len;
        hit.head = head;
        hit.found = f;
        hit.epoch = namesEpoch_;
    }
    return f;
}

std::int32_t Parser::insert(std::int32_t kind, std::string_view n) {
    // Must happen for each new symbol, because a remembered meaning could differ once the name is
    // in the table.
    forgetNames();
    SYMTAB& t = state_->SYMTABS[kind];
    // A reference to the counter in the state; the insertion receives its address, and its value
    // afterwards is returned as the new symbol's index.
    std::int32_t& count = symbolCount(*state_, kind);
    char buf[NAMEWIDTH + 8];
    std::memset(buf, ' ', sizeof buf);
    std::memcpy(buf, n.data(), std::min<std::size_t>(n.size(), NAMEWIDTH));
    std::int32_t len = static_cast<std::int32_t>(std::min<std::size_t>(n.size(), NAMEWIDTH));
    std::int32_t status = 0;
    HASHINSERT(pool_, state_, &t.NAMEBLK, &count, &t.NAMECAP, buf, &len, &t.HASHBLK, &t.HSIZE,
               &status);
    if (status != 0) fail(ST_NOMEMORY);
    return count;
}

std::int32_t Parser::newScalar(std::string_view n) {
    // Scalars and vector variables share VARCOUNT slots. With 10 slots, 6 scalars and 4 vector
    // variables, one more slot is requested before the name is inserted.
    if (std::int64_t{state_->NUMSCALARS} + state_->NUMVECVARS >= state_->VARCOUNT) {
        std::int32_t request = 1, status = 0;
        ADDVARSLOTS(pool_, state_, &request, &status);
        if (status != 0) fail(ST_NOMEMORY);
    }
    return insert(SYMKIND_SCALAR, n);
}

// Returns a reference into the pool block, so assigning to it changes the table itself; q counts
// from 1. The handle and q are not checked here.
std::int32_t& Parser::setWord(std::int32_t handle, std::int32_t q) {
    return blockPtr<std::int32_t>(pool_, state_, handle)[q - 1];
}

std::int32_t Parser::setDim(std::int32_t q) {
    if (q < 1 || q + 1 > state_->SETCAP || state_->SETPARENTSTART < 1) return 1;
    // A set's entries run up to where the next set's begin: starts of 5 and 8 give dimension 3. A
    // set with no entries gives 0, which is raised to 1. Reading the start of set q + 1 is why the
    // guard above compares q + 1 with SETCAP.
    return std::max(1, setWord(state_->SETPARENTSTART, q + 1) - setWord(state_->SETPARENTSTART, q));
}

Parser::Found Parser::attributeSet(std::int32_t a) {
    // One set short of the capacity, because the loop also reads the start that belongs to set q +
    // 1.
    const std::int32_t sets = std::min(state_->NUMSETS, state_->SETCAP - 1);
    for (std::int32_t q = 1; q <= sets; ++q) {
        const std::int32_t first = setWord(state_->SETATTRSTART, q);
        // With starts 1, 4 and 6, attribute 5 falls in set 2 and is its second attribute, so the
        // result is {2, 2}.
        if (a >= first && a < setWord(state_->SETATTRSTART, q + 1)) return {q, a - first + 1};
    }
    fail(ST_SYNTAX);
}

void Parser::growInts(std::int32_t& handle, std::int64_t need) {
    const std::int64_t have = handle > 0 ? state_->BLKSIZE[handle] : 0;
    if (have >= need) return;
    // Doubling keeps repeated small requests from resizing the block each time: a block of 64
    // asked for 65 grows to 128. The 64-bit size is held against GROWLIMIT before it is narrowed.
    const std::int64_t want = std::max<std::int64_t>({64, need, 2 * have});
    if (want > GROWLIMIT) fail(ST_NOMEMORY);
    std::int32_t type = BT_INT;
    auto n = static_cast<std::int32_t>(want);
    std::int32_t status = 0;
    SETBLK(&type, &n, pool_, state_, &handle, &status);
    // A block that came out smaller than wanted is still accepted as long as it covers the need.
    if (status != 0 && !(status == BLK_CUT && n >= need)) fail(ST_NOMEMORY);
}

void Parser::markSet(std::int32_t q) {
    if (section_ != Section::Model) return;
    std::int32_t status = 0;
    MARKSUBMSET(pool_, state_, submodel_, &q, &status);
    if (status != 0) fail(ST_NOMEMORY);
}

std::int32_t Parser::pushIndexVar(std::string_view n) {
    // Checked before the slot is written, since the names sit in an array of fixed size in the
    // state. The value returned below is the new depth, so the first index variable is number 1.
    if (state_->NUMLOOPVARS >= MAXINDEXVARS) fail(ST_INDEXSTACK);
    forgetNames();
    char* slot = state_->LOOPVARNAMES[state_->NUMLOOPVARS];
    std::memset(slot, ' ', NAMEWIDTH);
    std::memcpy(slot, n.data(), std::min<std::size_t>(n.size(), NAMEWIDTH));
    return ++state_->NUMLOOPVARS;
}

bool ownsSubmodelRanges(std::int32_t* pool, const KSMTYPE* state) {
    const std::int32_t h = state->SUBMRANGES;
    if (h < 1 || h > KSM_MAXHANDLES || state->BLKSIZE[h] < 1) return false;
    const std::int32_t* words = blockPtr<std::int32_t>(pool, state, h);
    // The last word of the block must hold the mark combined with the handle's own number, so a
    // block carrying the mark of another handle is not accepted.
    return words[state->BLKSIZE[h] - 1] == (SUBMRANGES_MARK ^ h);
}

// Closing an index can uncover an outer meaning of its name, so remembered names are dropped. The
// depth never goes below zero.
void Parser::popIndexVars(std::int32_t count) {
    forgetNames();
    state_->NUMLOOPVARS = std::max(0, state_->NUMLOOPVARS - count);
}

// ---- one call ----

void Parser::run() {
    // Read before *pstate_ is overwritten further down; only the first statement may start with
    // the model header.
    const bool first = *pstate_ == PSTATE_START;
    if (icode::makeRoom(pool_, state_) != 0) fail(ST_NOMEMORY);
    state_->NUMLOOPVARS = 0;
    forgetNames();
    if (first) newState(PSTATE_START);
    // After this read the state becomes PSTATE_STATEMENT, even if the statement fails later. A
    // failure inside the read itself leaves it as it was.
    const std::int32_t t = read(statementStarts(first));
    *pstate_ = PSTATE_STATEMENT;
    switch (t) {
    case -1:
        return;
    // No break is needed after fail(), here or in the cases below: it throws and does not return.
    case 0:
        fail(ST_SYNTAX);
    case T_END:
        *pstate_ = PSTATE_END;
        newState(PSTATE_END);
        return;
    case T_MODEL:
        modelHeader();
        return;
    case T_SETS:
    case T_SETSB:
        newState(35);
        if (*submodel_ > 0) fail(ST_SETSINSUB);
        setsSection();
        return;
    case T_DATA:
    case T_DATAB:
    case T_INIT:
    case T_INITB:
        newState(25);
        dataSection(t == T_INIT || t == T_INITB);
        return;
    case T_CALC:
    case T_CALCB:
        calcSection();
        return;
    case T_PROCEDURE:
        procedure();
        return;
    case T_SUBMODEL:
        submodel();
        return;
    case T_ENDSUBMODEL:
        endSubmodel();
        return;
    case T_TITLE:
        title();
        return;
    case T_WHILE:
        fail(ST_WHILEPLACE);
    case T_IFC:
        fail(ST_IFCPLACE);
    case T_ELSE:
        fail(ST_IFCUSE);
    case T_BREAK:
    case T_BREAKP:
        fail(ST_BREAKPLACE);
    case T_ENDPROCEDURE:
    case T_ENDSETS:
    case T_ENDDATA:
    case T_ENDINIT:
    case T_ENDCALC:
        fail(ST_SYNTAX);
    case T_SEMI:
        return;
    default:
        // Calc and solver commands are sorted out first; whatever token remains begins an ordinary
        // row.
        if (isSolverCommand(t) || isCalcCommand(t)) fail(ST_CALCONLY);
        rowStatement(t, false);
        return;
    }
}

}  // namespace stmtc

extern "C" void COMPILER(std::int32_t* pool, KSMTYPE* state, std::int32_t* pstate,
                         std::int32_t* line, std::int32_t* executable, std::int32_t* procno,
                         std::int32_t* submodel, std::int32_t* /*outline*/,
                         std::int32_t* threadsafe, std::int32_t* status) {
    *executable = 0;
    *procno = 0;
    *threadsafe = 1;
    *status = 0;
    if (*pstate == PSTATE_START) {
        // Starting from 0 makes the first header with a positive line number write a line mark.
        state->LASTLINEMARK = 0;
        // Released only when the handle still names the range table this compiler made:
        // a pool reset may have handed its number to another block.
        if (stmtc::ownsSubmodelRanges(pool, state))
            RLSBLK(state, &state->SUBMRANGES);
        else
            state->SUBMRANGES = 0;
    }
    // Taken before parsing, so that the code and the line mark of an empty statement can be undone
    // at the end.
    const std::int32_t start = state->NUMINS;
    const std::int32_t marker = state->LASTLINEMARK;
    std::int32_t caret = 0;
    try {
        stmtc::Parser parser(pool, state, pstate, submodel);
        // The inner block catches only grammar failures, so the position and flags gathered so far
        // are still copied out after an error. Other exceptions reach the outer handler, where the
        // position stays 0.
        try {
            parser.run();
        } catch (const stmtc::Failure& f) {
            *status = f.status;
        }
        caret = parser.errpos;
        *executable = parser.executable;
        *procno = parser.procno;
        *threadsafe = parser.threadsafe;
    } catch (...) {
        // Out of memory outside the pool: the statement cannot be compiled.
        *status = stmtc::ST_NOMEMORY;
    }
    *line = caret;
    // Done on failure as well, so that a statement broken off halfway leaves no open index
    // variables for the next one.
    state->DIGITNAMES = stmtc::kNormalNames;
    state->NUMLOOPVARS = 0;
    if (*status != 0) return;

    // A statement that left only its header leaves no code.
    const std::int32_t n = state->NUMINS - start;
    // One word is OP_BEGROW alone; three are OP_BEGROW, OP_LINEMARK and the line. The codes are
    // tested too, as other statements may have the same length. LASTLINEMARK is restored with the
    // code, or the next statement on that line would go without its mark.
    if (n == 1 || n == 3) {
        const std::int32_t first = icode::word(pool, state, start + 1);
        if (first == OP_BEGROW && (n == 1 || icode::word(pool, state, start + 2) == OP_LINEMARK)) {
            state->NUMINS = start;
            state->LASTLINEMARK = marker;
        }
    }
}
