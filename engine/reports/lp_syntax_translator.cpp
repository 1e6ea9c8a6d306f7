/*
 * Translates a linear model written as objective, constraints, END and declarations into the
 * engine's postfix instruction code, one row per call. LPTRANSLATE builds a fresh Translator each
 * time, and only the parse state is handed back to the caller between calls; the phase is worked
 * out again from it. Within a call, run repeats one cycle: read asks GETSYM for a token the
 * current state admits, the matching move gives the next state, and act carries out that state's
 * action until a row is finished. The move table settles which token may follow which, while act
 * checks what depends on the row so far. Errors are thrown as Failure and come back as a status
 * and a text position.
 */
#include "engine/reports/lp_syntax_translator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiler/instruction_code.h"
#include "engine/core/model_arrays.h"
#include "engine/core/model_scanner.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/solver/session_commands.h"

namespace {

// Tokens, numbered from 1 in this order.
enum Tok : std::int32_t {
    // The order must match kTokens, since a token's number is its index there plus 1: K_MAX is 5
    // and kTokens[4] is "MAX". The alphabetic test below also relies on K_NUMBER, K_NAME and the
    // two signs coming before K_MAX.
    K_NUMBER = 1, K_NAME, K_PLUS, K_MINUS, K_MAX, K_MIN, K_STDOT, K_ST, K_SUBJECTTO, K_END,
    K_LE, K_LT, K_EQ, K_GE, K_GT, K_TITLE, K_INT, K_GIN, K_FREE, K_SUB, K_SLB, K_MAXIMIZE,
    K_MINIMIZE
};
constexpr std::array<std::string_view, 23> kTokens = {
    "!1", "!2", "+", "-", "MAX", "MIN", "S.T.", "ST", "SUBJECTTO", "END", "<=", "<", "=",
    ">=", ">", "TITLE", "INT", "GIN", "FREE", "SUB", "SLB", "MAXIMIZE", "MINIMIZE"};

// All spellings run together in one string, with 1-based starts: "!1" at 1, "!2" at 3, "+" at 5,
// "-" at 6, "MAX" at 7. One extra start marks the end, so the length of each spelling is the
// difference between neighbouring starts.
struct TokenStore {
    std::string text;
    std::array<std::int32_t, kTokens.size() + 1> start{};
};

const TokenStore& tokenStore() {
    static const TokenStore store = [] {
        TokenStore s;
        for (std::size_t k = 0; k < kTokens.size(); ++k) {
            s.start[k] = static_cast<std::int32_t>(s.text.size()) + 1;
            s.text += kTokens[k];
        }
        s.start[kTokens.size()] = static_cast<std::int32_t>(s.text.size()) + 1;
        return s;
    }();
    return store;
}

// States; the state entered is also the action taken.
enum State : std::int32_t {
    // The numbers run on from LPSTATE_START, and the move table has S_DONE + 1 entries, so a state
    // added here must stay below LPSTATE_END.
    S_START = LPSTATE_START, S_OBJECTIVE, S_NAME, S_NUMBER, S_SIGN, S_RELATION, S_SUBJECT,
    S_END, S_DECLKEY, S_DECLARG, S_BOUNDKEY, S_BOUNDVAR, S_TITLE, S_BOUNDVALUE,
    S_DONE = LPSTATE_END
};

struct Move {
    std::int32_t token;
    std::int32_t next;
    bool restOfWord = false;  // the rest of the word goes with the token (MAXIMISE)
};

constexpr Move kObjectiveKeys[] = {{K_MAXIMIZE, S_OBJECTIVE}, {K_MINIMIZE, S_OBJECTIVE},
                                   {K_MAX, S_OBJECTIVE, true}, {K_MIN, S_OBJECTIVE, true}};
// TITLE must stay first: the start state takes only the first entry of this list.
constexpr Move kDeclarations[] = {{K_TITLE, S_TITLE},    {K_INT, S_DECLKEY},  {K_GIN, S_DECLKEY},
                                  {K_FREE, S_DECLKEY},   {K_SUB, S_BOUNDKEY}, {K_SLB, S_BOUNDKEY}};
// The name must stay last: after a relation only the first three entries are admitted.
constexpr Move kTermStarts[] = {{K_PLUS, S_SIGN}, {K_MINUS, S_SIGN}, {K_NUMBER, S_NUMBER},
                                {K_NAME, S_NAME}};

// Admissible moves by state, keywords before the name class they could be read as.
const std::vector<Move>& moves(std::int32_t state) {
    static const std::array<std::vector<Move>, S_DONE + 1> table = [] {
        std::array<std::vector<Move>, S_DONE + 1> t;
        auto add = [&](std::int32_t s, std::span<const Move> list) {
            t[s].insert(t[s].end(), list.begin(), list.end());
        };
        const Move relations[] = {{K_LE, S_RELATION}, {K_LT, S_RELATION}, {K_EQ, S_RELATION},
                                  {K_GE, S_RELATION}, {K_GT, S_RELATION}};
        const Move subjectTo[] = {{K_SUBJECTTO, S_SUBJECT, true}, {K_STDOT, S_SUBJECT},
                                  {K_ST, S_SUBJECT}};
        const Move end[] = {{K_END, S_END}};
        add(S_START, kObjectiveKeys);
        // Before the objective the only declaration allowed is a title.
        add(S_START, std::span<const Move>(kDeclarations, 1));
        add(S_OBJECTIVE, subjectTo);
        add(S_OBJECTIVE, end);
        add(S_OBJECTIVE, kTermStarts);
        // After a name or a number nearly anything can follow, because either may end a term, a
        // row or the objective. Whether it fits the open row is left to act.
        for (std::int32_t s : {S_NAME, S_NUMBER}) {
            add(s, relations);
            add(s, subjectTo);
            add(s, end);
            add(s, kDeclarations);
            add(s, kTermStarts);
        }
        add(S_SIGN, kTermStarts);
        // A relation must be followed by a sign or a number. The sign state does admit a name, so
        // "X <= -Y" passes the table and is refused in act.
        add(S_RELATION, std::span<const Move>(kTermStarts, 3));
        add(S_SUBJECT, end);
        add(S_SUBJECT, kTermStarts);
        add(S_END, kDeclarations);
        t[S_DECLKEY] = {{K_NUMBER, S_DECLARG}, {K_NAME, S_DECLARG}};
        add(S_DECLARG, kDeclarations);
        t[S_BOUNDKEY] = {{K_NAME, S_BOUNDVAR}};
        t[S_BOUNDVAR] = {{K_PLUS, S_BOUNDVALUE}, {K_MINUS, S_BOUNDVALUE}, {K_NUMBER, S_BOUNDVALUE}};
        // A title can stand before the objective or among the declarations, so both may follow it;
        // act refuses a second objective by its phase.
        add(S_TITLE, kObjectiveKeys);
        add(S_TITLE, kDeclarations);
        add(S_BOUNDVALUE, kDeclarations);
        return t;
    }();
    // The state comes from the caller, so it is clamped to the bounds of the table.
    return table[static_cast<std::size_t>(std::clamp(state, 0, static_cast<std::int32_t>(S_DONE)))];
}

// The cast matters: isalnum is undefined for negative char values.
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool alphabetic(std::int32_t token) { return token >= K_MAX && token != K_LE && token != K_LT &&
                                             token != K_EQ && token != K_GE && token != K_GT; }

enum class Phase { Start, Objective, Constraints, Declarations };

// The last operand of OP_ENDROW gives the row's type: 2 or -2 for an objective, 3 for a
// declaration, and 1, 0 or -1 for a constraint. NO_RELATION holds the place until the relation is
// read.
constexpr std::int32_t ROW_MAXIMISE = 2, ROW_MINIMISE = -2, ROW_DECLARATION = 3;
constexpr std::int32_t NO_RELATION = 99;

constexpr std::int32_t ST_SYNTAX = 1, ST_TWORELATIONS = 12, ST_NAMEINUSE = 27,
                       ST_READER = 35, ST_NOMEMORY = 41;

struct Failure {
    std::int32_t status;
};

class Translator {
public:
    Translator(std::int32_t* pool, KSMTYPE* state, std::int32_t parse)
        : pool_(pool), state_(state), parse_(parse) {
        // Recovers the phase from the state in which the last call stopped. An objective closed by
        // ST stops in S_SUBJECT and a constraint stops in S_NUMBER, on its right-hand side; both
        // continue in the constraints.
        switch (parse) {
        case S_START: phase_ = Phase::Start; break;
        case S_SUBJECT:
        case S_NUMBER: phase_ = Phase::Constraints; break;
        default: phase_ = Phase::Declarations; break;
        }
    }

    // One row, or the rest of the text when it holds no more rows.
    void run();
    std::int32_t parse() const { return parse_; }
    std::int32_t errpos() const { return errpos_; }

private:
    std::int32_t read(std::int32_t& token);
    void act(std::int32_t token);
    // BUFFPTR is the 1-based position of the last character used. Past the end of the buffer a
    // blank is returned, which is neither a name character nor ")".
    char peek() const {
        const std::int32_t p = state_->BUFFPTR + 1;
        return p >= 1 && p <= state_->BUFFEND ? state_->SYMBUFF[p - 1] : ' ';
    }
    [[noreturn]] void fail(std::int32_t status) const { throw Failure{status}; }

    void op(std::int32_t code) { check(icode::emitOp(pool_, state_, code)); }
    void op(std::int32_t code, std::int32_t a) { check(icode::emitOp(pool_, state_, code, a)); }
    void number(double x) { check(icode::emitNumber(pool_, state_, x)); }
    // Any failure to emit an instruction is reported as lack of memory.
    void check(std::int32_t st) const {
        if (st != 0) fail(ST_NOMEMORY);
    }
    void lineMark();
    void beginRow(std::int32_t type);
    void endRow();
    void combine(double coefficient);
    void term(std::int32_t var);
    void flushConstant();
    std::int32_t existingScalar();
    std::int32_t scalar();
    void rowLabel();
    void declare(std::int32_t var);
    void title();
    std::string_view name() const { return {name_, static_cast<std::size_t>(nameLen_)}; }

    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t parse_;
    Phase phase_ = Phase::Start;
    std::int32_t errpos_ = 0;
    // Makes run return after the current action; a count such as "GIN 3" still emits all its rows
    // first.
    bool rowDone_ = false;

    // The current row.
    bool rowOpen_ = false;
    std::int32_t rowType_ = NO_RELATION;
    std::int32_t terms_ = 0;
    // The product of the signs read since the last term; a pending coefficient already includes
    // it.
    double sign_ = 1.0;
    bool signSeen_ = false;
    bool pending_ = false;  // a coefficient read, its variable not yet
    double coefficient_ = 1.0;
    // Once set, only an optional sign and one number may follow, and that number ends the row.
    bool relation_ = false;

    // The keyword and the bound variable are always set and used within one call, as no row ends
    // between the keyword and its argument.
    std::int32_t keyword_ = 0;
    std::int32_t boundVar_ = 0;
    double value_ = 0.0;
    char name_[NAMEWIDTH + 8] = {};
    std::int32_t nameLen_ = 0;
};

// Returns the next state and sets the token, or returns -1 at the end of the text. The moves are
// copied because a rejected keyword is struck from the list for this token only.
std::int32_t Translator::read(std::int32_t& token) {
    const TokenStore& store = tokenStore();
    std::vector<Move> tried = moves(parse_);
    for (;;) {
        std::vector<std::int32_t> list;
        for (const Move& m : tried) list.push_back(m.token);
        static const char kNoText[1] = {' '};
        const char* chars = state_->TEXTBLK > 0 ? blockPtr<char>(pool_, state_, state_->TEXTBLK) : kNoText;
        std::int32_t end = modelTextChars(pool_, state_);
        std::int32_t count = static_cast<std::int32_t>(list.size());
        std::int32_t result = 0, integer = 0, nameLen = 0, textLen = 0, spare = 0, start = 0;
        std::int32_t special = -1, flags = 0, status = 0;
        double real = 0.0;
        char name[NAMEWIDTH + 8];
        std::memset(name, ' ', sizeof name);
        char text[KSM_TEXTLEN + 1];
        GETSYM(pool_, state_, chars, &state_->MODPTR, &end, store.text.data(), store.start.data(),
               list.data(), &count, &result, &integer, &real, name, &nameLen, text, &textLen,
               &spare, &special, &start, &flags, &status);
        errpos_ = start;
        if (status > 0) fail(ST_READER + status);
        // A positive result is the 1-based place in the list passed in, 0 means no admitted token
        // matched, and a negative one means the text has ended.
        if (result < 0) return -1;
        if (result == 0) fail(ST_SYNTAX);
        const Move m = tried[static_cast<std::size_t>(result - 1)];
        if (alphabetic(m.token) && nameChar(peek())) {
            if (!m.restOfWord) {
                // A keyword that begins a longer name: read it again as something else.
                state_->BUFFPTR = start - 1;
                tried.erase(tried.begin() + (result - 1));
                continue;
            }
            std::int32_t record = 0, more = 0;
            // Passes over the remaining letters, so MAXIMISE counts as MAX.
            LPNEXTWORD(pool_, state_, chars, &state_->MODPTR, &end, &record, &more);
            if (more > 1) fail(ST_READER + more);
        }
        if (m.token == K_NAME) {
            nameLen_ = std::clamp(nameLen, 0, NAMEWIDTH);
            std::memcpy(name_, name, static_cast<std::size_t>(nameLen_));
            name_[nameLen_] = '\0';
        } else if (m.token == K_NUMBER) {
            value_ = real;
        }
        token = m.token;
        return m.next;
    }
}

// Every row opens with BEGROW, as the generator expects, then the line mark.
void Translator::lineMark() {
    op(OP_BEGROW);
    const std::int32_t line = state_->SRCLINE;
    // Rows on a source line that already has its mark do not repeat it, since LASTLINEMARK only
    // rises until a new translation resets it.
    if (state_->NUMINS == 0 || line > state_->LASTLINEMARK) {
        op(OP_LINEMARK, line);
        state_->LASTLINEMARK = std::max(state_->LASTLINEMARK, line);
    }
}

void Translator::beginRow(std::int32_t type) {
    lineMark();
    rowOpen_ = true;
    rowType_ = type;
    terms_ = 0;
    sign_ = 1.0;
    signSeen_ = false;
    pending_ = false;
    relation_ = false;
}

void Translator::endRow() {
    op(OP_ENDROW, rowType_);
    rowOpen_ = false;
    rowDone_ = true;
}

// Joins the term just pushed to the row's sum.
void Translator::combine(double coefficient) {
    // The magnitude is already on the stack, so the sign picks the operator. "-2 X + 3 Y" gives 2,
    // X, MUL, NEGATE, then 3, Y, MUL, ADD: a first term has nothing to be subtracted from and is
    // negated instead.
    if (terms_ >= 1)
        op(coefficient < 0 ? OP_SUB : OP_ADD);
    else if (coefficient < 0)
        op(OP_NEGATE);
    ++terms_;
    sign_ = 1.0;
    signSeen_ = false;
    pending_ = false;
}

// A pending coefficient carries its own sign; otherwise the sign alone serves as 1 or -1. For a
// magnitude of 1 no number and no multiplication are emitted.
void Translator::term(std::int32_t var) {
    const double c = pending_ ? coefficient_ : sign_;
    const double magnitude = std::fabs(c);
    if (magnitude != 1.0) number(magnitude);
    op(OP_PUSHV, var);
    if (magnitude != 1.0) op(OP_MUL);
    combine(c);
}

// A number that no variable followed stands for itself.
void Translator::flushConstant() {
    // In "3 X + 5 <= 10" the 5 is still pending when the relation arrives, and is added to the sum
    // here.
    if (!pending_) return;
    number(std::fabs(coefficient_));
    combine(coefficient_);
}

// Declarations cannot create variables: a name that is unknown or belongs to another kind is a
// syntax error.
std::int32_t Translator::existingScalar() {
    std::int32_t kind = 0, index = 0;
    FINDNAME(pool_, state_, name_, &kind, &index);
    if (kind != SYMKIND_SCALAR || index < 1) fail(ST_SYNTAX);
    return index;
}

// The scalar variable of a term; a new name becomes one.
std::int32_t Translator::scalar() {
    std::int32_t kind = 0, index = 0;
    FINDNAME(pool_, state_, name_, &kind, &index);
    if (kind == SYMKIND_SCALAR && index >= 1) return index;
    if (kind != 0) fail(ST_SYNTAX);
    // A slot for the variable is secured before its name is entered. The sum is taken in 64 bits
    // so that it cannot overflow.
    if (std::int64_t{state_->NUMSCALARS} + state_->NUMVECVARS >= state_->VARCOUNT) {
        std::int32_t request = 1, status = 0;
        ADDVARSLOTS(pool_, state_, &request, &status);
        if (status != 0) fail(ST_NOMEMORY);
    }
    SYMTAB& t = state_->SYMTABS[SYMKIND_SCALAR];
    std::int32_t& count = symbolCount(*state_, SYMKIND_SCALAR);
    std::int32_t len = nameLen_, status = 0;
    HASHINSERT(pool_, state_, &t.NAMEBLK, &count, &t.NAMECAP, name_, &len, &t.HASHBLK, &t.HSIZE,
               &status);
    if (status != 0) fail(ST_NOMEMORY);
    // The count was passed by address, so after the insertion it is the index of the new name.
    return count;
}

void Translator::rowLabel() {
    // A label can only start a row, so one inside the objective or an unfinished constraint is
    // refused.
    if (rowOpen_) fail(ST_SYNTAX);
    std::int32_t kind = 0, index = 0;
    FINDNAME(pool_, state_, name_, &kind, &index);
    // The name may not be in use for any kind of symbol; it is copied to ERRTEXT so the message
    // can show it.
    if (kind != 0) {
        std::memset(state_->ERRTEXT, ' ', KSM_TEXTLEN);
        std::memcpy(state_->ERRTEXT, name_, static_cast<std::size_t>(nameLen_));
        state_->ERRTEXT[KSM_TEXTLEN] = '\0';
        fail(ST_NAMEINUSE);
    }
    // The row has to be opened first, because OP_ROWNAME belongs after its OP_BEGROW.
    beginRow(NO_RELATION);
    SYMTAB& t = state_->SYMTABS[SYMKIND_ROW];
    std::int32_t& count = symbolCount(*state_, SYMKIND_ROW);
    std::int32_t len = nameLen_, status = 0;
    HASHINSERT(pool_, state_, &t.NAMEBLK, &count, &t.NAMECAP, name_, &len, &t.HASHBLK, &t.HSIZE,
               &status);
    if (status != 0) fail(ST_NOMEMORY);
    op(OP_ROWNAME, count);
    state_->BUFFPTR += 1;  // the ")"
}

void Translator::declare(std::int32_t var) {
    // INT declares a 0/1 variable and so becomes OP_BIN; general integers come from GIN. Each
    // variable gets a declaration row of its own.
    const std::int32_t marker = keyword_ == K_INT ? OP_BIN : keyword_ == K_GIN ? OP_GIN : OP_FREE;
    lineMark();
    op(OP_PUSHV, var);
    op(marker);
    op(OP_ENDROW, ROW_DECLARATION);
    rowDone_ = true;
}

// The rest of the line, up to a text's length, is the title.
void Translator::title() {
    std::string text;
    // The title is taken straight from the line buffer rather than through GETSYM, so keywords and
    // signs in it are plain text.
    std::int32_t p = state_->BUFFPTR + 1;
    while (p <= state_->BUFFEND && state_->SYMBUFF[p - 1] == ' ') ++p;
    while (p <= state_->BUFFEND && state_->SYMBUFF[p - 1] != '\0' &&
           static_cast<std::int32_t>(text.size()) < KSM_TEXTLEN) {
        text += state_->SYMBUFF[p - 1];
        ++p;
    }
    while (p <= state_->BUFFEND && state_->SYMBUFF[p - 1] != '\0') ++p;
    // Moves past the whole line, including anything beyond KSM_TEXTLEN, so the next token comes
    // from after the title.
    state_->BUFFPTR = p - 1;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::int32_t len = static_cast<std::int32_t>(text.size()), status = 0;
    SETTITLE(pool_, state_, text.c_str(), &len, &status);
    if (status != 0) fail(ST_NOMEMORY);
}

void Translator::act(std::int32_t token) {
    switch (parse_) {
    case S_OBJECTIVE:
        // Only one objective is accepted; this also catches MAX after a title that follows END,
        // which the table lets through.
        if (phase_ != Phase::Start) fail(ST_SYNTAX);
        phase_ = Phase::Objective;
        beginRow(token == K_MAX || token == K_MAXIMIZE ? ROW_MAXIMISE : ROW_MINIMISE);
        break;
    case S_NAME:
        if (nameChar(peek()) == false && peek() == ')') {
            rowLabel();
            break;
        }
        if (!rowOpen_) beginRow(NO_RELATION);
        // Two terms need a sign or a coefficient between them, so "X Y" is refused, as is a
        // variable to the right of a relation.
        if (relation_ || (terms_ >= 1 && !signSeen_ && !pending_)) fail(ST_SYNTAX);
        term(scalar());
        break;
    case S_NUMBER: {
        // The tolerance of 1e-8 decides whether the number is whole; a fraction before ")" is
        // treated as an ordinary number.
        if (peek() == ')' && !rowOpen_ && std::fabs(value_ - std::round(value_)) <= 1e-8) {
            state_->BUFFPTR += 1;  // a row number: nothing of the model
            break;
        }
        if (!rowOpen_) beginRow(NO_RELATION);
        if (pending_ || (terms_ >= 1 && !signSeen_ && !relation_)) fail(ST_SYNTAX);
        const double v = sign_ * value_;
        if (relation_) {
            if (terms_ < 1) fail(ST_SYNTAX);
            // The right-hand side is subtracted from the left, leaving one expression to compare
            // with 0: "X >= -5" gives X, 5, NEGATE, SUB and a row of type -1.
            number(std::fabs(v));
            if (v < 0) op(OP_NEGATE);
            op(OP_SUB);
            endRow();
        } else {
            coefficient_ = v;
            pending_ = true;
        }
        break;
    }
    case S_SIGN:
        // Must come before the sign is used, since finishing the earlier constant resets it. In "3
        // - X" the 3 is pushed first, and the minus then belongs to X.
        flushConstant();
        if (!rowOpen_) beginRow(NO_RELATION);
        // Repeated signs multiply before the first term, so "- - X" is X, but "X + - Y" is
        // refused.
        if (signSeen_ && terms_ >= 1 && !relation_) fail(ST_SYNTAX);
        if (token == K_MINUS) sign_ = -sign_;
        signSeen_ = true;
        break;
    case S_RELATION:
        flushConstant();
        // With no row open in the constraints the relation follows a finished row's value.
        if (!rowOpen_) fail(phase_ == Phase::Constraints ? ST_TWORELATIONS : ST_SYNTAX);
        if (terms_ < 1 || signSeen_) fail(ST_SYNTAX);
        if (relation_ || rowType_ == ROW_MAXIMISE || rowType_ == ROW_MINIMISE) fail(ST_TWORELATIONS);
        // Strict and non-strict relations give the same type.
        rowType_ = token == K_LE || token == K_LT ? 1 : token == K_EQ ? 0 : -1;
        relation_ = true;
        break;
    case S_SUBJECT:
    case S_END:
        flushConstant();
        if (parse_ == S_SUBJECT && phase_ != Phase::Objective) fail(ST_SYNTAX);
        // ST or END cannot close a constraint that still lacks its right-hand side; only the
        // objective is ended by them.
        if (rowOpen_ && phase_ != Phase::Objective) fail(ST_SYNTAX);
        if (phase_ == Phase::Objective) {
            if (signSeen_) fail(ST_SYNTAX);
            // An objective without terms becomes the constant 0, so its row still has an
            // expression.
            if (terms_ < 1) number(0.0);
            endRow();
        }
        phase_ = parse_ == S_SUBJECT ? Phase::Constraints : Phase::Declarations;
        break;
    case S_DECLKEY:
    case S_BOUNDKEY:
        if (rowOpen_) fail(ST_SYNTAX);
        keyword_ = token;
        sign_ = 1.0;
        phase_ = Phase::Declarations;
        break;
    case S_DECLARG:
        if (token == K_NAME) {
            declare(existingScalar());
        } else {
            // A number declares that many scalars in the order they were entered: "GIN 3" covers
            // variables 1 to 3. It must be whole and no more than the scalars known so far.
            const double n = std::round(value_);
            if (std::fabs(value_ - n) > 1e-8 || n < 1 || n > state_->NUMSCALARS) fail(ST_SYNTAX);
            for (std::int32_t v = 1; v <= static_cast<std::int32_t>(n); ++v) declare(v);
        }
        break;
    case S_BOUNDVAR:
        boundVar_ = existingScalar();
        break;
    case S_BOUNDVALUE: {
        double sign = 1.0;
        if (token != K_NUMBER) {
            // The value itself follows the sign.
            sign = token == K_MINUS ? -1.0 : 1.0;
            parse_ = S_DECLKEY;  // admits a number (a name is refused below)
            std::int32_t t = 0;
            const std::int32_t next = read(t);
            // The state is put back because the caller continues from it, and only S_BOUNDVALUE
            // admits the declarations that may follow.
            parse_ = S_BOUNDVALUE;
            if (next < 0 || t != K_NUMBER) fail(ST_SYNTAX);
        }
        // The value is complete before the row is opened, so a bad bound emits nothing. "SUB X -5"
        // gives X, -5, OP_SUBND inside a declaration row.
        lineMark();
        op(OP_PUSHV, boundVar_);
        number(sign * value_);
        op(keyword_ == K_SUB ? OP_SUBND : OP_SLBND);
        op(OP_ENDROW, ROW_DECLARATION);
        rowDone_ = true;
        break;
    }
    case S_TITLE:
        title();
        break;
    case S_START:
    case S_DONE:
        break;
    default:
        break;
    }
}

void Translator::run() {
    for (;;) {
        std::int32_t token = 0;
        const std::int32_t next = read(token);
        if (next < 0) {
            // The text has ended: a row left open is incomplete, an objective is closed.
            if (rowOpen_) {
                if (phase_ != Phase::Objective || signSeen_) fail(ST_SYNTAX);
                flushConstant();
                if (terms_ < 1) number(0.0);
                endRow();
            }
            // An objective closed here is returned together with S_DONE, so the final call may
            // still deliver a row.
            parse_ = S_DONE;
            return;
        }
        // Set before act is called, since act chooses its action from the state just entered.
        parse_ = next;
        if (state_->TRACELEVEL > 1) {
            const std::string line = " NEXT COMPILER STATE= " + std::to_string(parse_);
            PUTLINE(state_, &state_->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
        }
        act(token);
        if (rowDone_) return;
    }
}

}  // namespace

// The parse state is written back only on success; on failure it keeps its old value, and the
// status and the position of the last token are set instead.
extern "C" void LPTRANSLATE(std::int32_t* pool, KSMTYPE* state, std::int32_t* parse,
                            std::int32_t* errarg, std::int32_t* status) {
    *status = 0;
    if (*parse == LPSTATE_START) state->LASTLINEMARK = 0;
    // Built outside the try block so that the handlers can still ask it for the error position.
    Translator t(pool, state, *parse);
    try {
        t.run();
        *parse = t.parse();
    } catch (const Failure& f) {
        *status = f.status;
        *errarg = t.errpos();
    } catch (...) {
        *status = ST_NOMEMORY;
        *errarg = t.errpos();
    }
}
