// Variable domain declarations of model sections: bounds, integrality, semicontinuity,
// priorities, special ordered and cardinality sets, all-different groups.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/calc/executor.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/generate/analyser_support.h"

namespace calc {

namespace {

constexpr std::int32_t SYMKIND_VARSET = 7;
constexpr std::int32_t XERR_LABELKIND = 3;
constexpr std::int32_t XERR_LABELLENGTH = 35;
constexpr std::int32_t XERR_SETTYPE = 36;
constexpr std::int32_t XERR_NAMEUSED = 85;
// Kept apart from the type numbers that variableSet derives from the @SOS opcodes, so that one
// label cannot serve both kinds of set.
constexpr std::int32_t CARD_TYPE = 4;

std::int32_t ipass(const ExecContext& ctx) { return *ctx.args.option; }

// Grows int32 or double block h to hold entry n; capacity doubling from `least`.
bool growTo(ExecContext& ctx, std::int32_t type, std::int32_t& h, std::int32_t n,
            std::int32_t cap) {
    // Block sizes are counted in int32 units and a double takes two, so 10 doubles need 20. The
    // product is formed in 64 bits so that a large n cannot overflow.
    if (settab::holds(ctx.state, h) &&
        std::int64_t{n} * (type == BT_DOUBLE ? 2 : 1) <= ctx.state->BLKSIZE[h])
        return true;
    std::int32_t t = type, size = std::max(cap, n), st = 0;
    SETBLK(&t, &size, ctx.pool, ctx.state, &h, &st);
    // SETBLK can move storage, so the context is rebased even on failure. Pointers obtained from
    // column() before a growth must be fetched again afterwards.
    ctx.rebase();
    if (st != 0) {
        ctx.fail(XERR_MEMORY);
        return false;
    }
    return true;
}

// Room for entry count + 1 of a list of parallel blocks with a shared capacity.
bool listRoom(ExecContext& ctx, std::int32_t count, std::int32_t& cap, std::int32_t least,
              bool doubling, std::initializer_list<std::pair<std::int32_t*, std::int32_t>> blocks) {
    if (count + 1 <= cap) return true;
    // With doubling and least 256 the capacity goes 0, 256, 512. Without it, and least 32, it goes
    // 0, 32, 96, 224.
    const std::int32_t want = doubling ? std::max(least, 2 * cap) : 2 * cap + least;
    for (const auto& [h, type] : blocks)
        if (!growTo(ctx, type, *h, want, want)) return false;
    // The shared capacity rises only after every block has grown. If one fails, the old value
    // stays, so it does not promise room that some block lacks.
    cap = want;
    return true;
}

// Gives nullptr when the handle has no block yet. The pointer is good only until the next growth.
template <class T>
T* column(ExecContext& ctx, std::int32_t h) {
    return settab::holds(ctx.state, h) ? blockPtr<T>(ctx.pool, ctx.state, h) : nullptr;
}

// The declaration rules shared by every statement here: none in calc sections, and only
// in the first pass after the values its loops depend on became known.
bool applies(ExecContext& ctx, bool skipRow) {
    // On false the statement has already been failed or ended, so the caller just returns.
    if (ctx.calcMode) {
        ctx.fail(XERR_NOTCALC);
        return false;
    }
    // With NAILRW at 1 the declaration takes effect in pass 2 alone. In other passes the statement
    // is skipped, which keeps it from being recorded twice.
    if (ctx.NAILRW != ipass(ctx) - 1) {
        ctx.endStatement(skipRow);
        return false;
    }
    return true;
}

void badUse(ExecContext& ctx) {
    ctx.args.record->INTS[2] = ctx.ip;
    ctx.fail(XERR_ARGS);
}

bool endsHere(ExecContext& ctx) {
    // Line marks take two words each and are stepped over. The next word must end the row, so the
    // declaration has to be the whole statement and not a term in an expression.
    std::int32_t p = ctx.ip + 1;
    while (p + 1 <= *ctx.args.last && ctx.word(p) == OP_LINEMARK) p += 2;
    return p <= *ctx.args.last && ctx.word(p) == OP_ENDROW;
}

// The first tagged entry among 1..sp, 0 when none.
std::int32_t taggedEntry(const ExecContext& ctx) {
    for (std::int32_t i = 1; i <= ctx.sp; ++i)
        if (ctx.tag[i] > 0) return i;
    return 0;
}

// Hands local copies to SETVARBOUNDS, which takes addresses. The result is 0 for success, 1 for a
// bound beyond the limit and 2 for bounds that cross.
std::int32_t boundStatus(ExecContext& ctx, std::int32_t v, double lower, double upper) {
    std::int32_t var = v, st = 0;
    SETVARBOUNDS(ctx.pool, ctx.state, &var, &lower, &upper, &st);
    return st;
}

// Puts the variable number in the error record before failing, and returns false so that the
// caller stops.
bool reportBounds(ExecContext& ctx, std::int32_t status, std::int32_t v) {
    if (status == 0) return true;
    ctx.args.record->INTS[0] = v;
    ctx.fail(status == 1 ? XERR_BOUNDMAG : XERR_BOUNDS);
    return false;
}

// Without bound blocks the range is 0 to the limit. A free variable is stored as 0 and -limit,
// which is unfolded here so that callers can replace one side and keep the other.
void stored(ExecContext& ctx, std::int32_t v, double& lower, double& upper) {
    const double inf = ctx.state->BOUNDLIMIT;
    const double* lo = column<double>(ctx, ctx.state->VARLOWERBLK);
    const double* up = column<double>(ctx, ctx.state->VARUPPERBLK);
    lower = lo ? lo[v - 1] : 0;
    upper = up ? up[v - 1] : inf;
    if (lower == 0 && upper == -inf) {
        lower = -inf;
        upper = inf;
    }
}

// COMBINEKINDS writes through its arguments, so it gets copies and the stack entry keeps its kind
// and index.
bool plainNumber(ExecContext& ctx, std::int32_t i) {
    const std::int32_t k = ctx.kind[i], idx = ctx.index[i];
    std::int32_t n = 1, kk = k, ii = idx;
    COMBINEKINDS(ctx.pool, ctx.state, &kk, &ii, &n);
    return kk == KIND_NUMBER;
}

// @BND(L, X, U) and @SEMIC(L, X, U).
void boundOrSemicontinuous(ExecContext& ctx, std::int32_t op) {
    if (!applies(ctx, true)) return;
    if (ctx.sp != 3) return badUse(ctx);
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    for (std::int32_t i = 1; i <= 3; ++i)
        if (!ctx.needNumber(i)) return;
    if (ctx.kind[2] != KIND_VARREF) return badUse(ctx);
    for (std::int32_t i : {1, 3}) {
        const std::int32_t k = ctx.kind[i];
        if (k != KIND_NUMBER && k != KIND_VARREF && k != KIND_VARDEP) return badUse(ctx);
    }
    if (!plainNumber(ctx, 1) || !plainNumber(ctx, 3)) {
        // Bounds that depend on decision variables make the statement an ordinary row.
        ctx.args.record->INTS[0] = -1;
        ctx.NOTDFL = -1;
        return;
    }
    const std::int32_t v = std::abs(ctx.index[2]);
    const double lower = ctx.val[1], upper = ctx.val[3];
    // Crossed bounds are rejected here for both statements, because the @SEMIC branch does not go
    // through SETVARBOUNDS, which would otherwise catch them.
    if (lower > upper) {
        ctx.args.record->INTS[0] = v;
        ctx.fail(XERR_BOUNDS);
        return;
    }
    if (op == OP_BND) {
        if (!reportBounds(ctx, boundStatus(ctx, v, lower, upper), v)) return;
    } else {
        KSMTYPE* s = ctx.state;
        if (!listRoom(ctx, s->SEMICCOUNT, s->SEMICCAP, 256, true,
                      {{&s->SEMICVARS, BT_INT}, {&s->SEMICLOWER, BT_DOUBLE}, {&s->SEMICUPPER, BT_DOUBLE}}))
            return;
        // The three lists run in parallel, so one index k serves them all. The columns are fetched
        // after listRoom because it may have moved them.
        const auto k = static_cast<std::size_t>(s->SEMICCOUNT++);
        column<std::int32_t>(ctx, s->SEMICVARS)[k] = v;
        column<double>(ctx, s->SEMICLOWER)[k] = lower;
        column<double>(ctx, s->SEMICUPPER)[k] = upper;
    }
    ctx.endStatement(true);
}

// The bound instructions of single-variable constraints X <= U and X >= L.
void simpleBound(ExecContext& ctx, std::int32_t op) {
    if (ctx.NAILRW != ipass(ctx) - 1) {
        ctx.endStatement(true);
        return;
    }
    if (ctx.sp != 2) return badUse(ctx);
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    ctx.combineKinds(2, 1);
    if (ctx.kind[1] != KIND_VARREF || ctx.kind[2] != KIND_NUMBER) return badUse(ctx);
    const std::int32_t v = std::abs(ctx.index[1]);
    double lower = 0, upper = 0;
    stored(ctx, v, lower, upper);
    // The side that is not named is passed on unchanged. With stored bounds 0 and 10, X <= 8 sends
    // 0 and 8, and X >= 3 sends 3 and 10.
    const std::int32_t st = op == OP_SUBND ? boundStatus(ctx, v, lower, ctx.val[2])
                                           : boundStatus(ctx, v, ctx.val[2], upper);
    if (!reportBounds(ctx, st, v)) return;
    ctx.endStatement(true);
}

// @GIN(X), @BIN(X), @FREE(X).
void variableType(ExecContext& ctx, std::int32_t op) {
    if (!applies(ctx, false)) return;
    if (ctx.sp != 1) return badUse(ctx);
    // An index below 1 is not an error: the declaration is ended without any effect.
    if (ctx.index[1] >= 1) {
        if (ctx.kind[1] != KIND_VARREF || !endsHere(ctx)) return badUse(ctx);
        const std::int32_t v = ctx.index[1];
        if (op != OP_FREE) {
            if (std::int32_t* flags = column<std::int32_t>(ctx, ctx.state->VARINTBLK)) flags[v - 1] = 1;
        }
        // The range 0 to 1 is merged with bounds set earlier. A stored lower bound of 2 gives 2
        // above 1, which is reported as an error.
        if (op == OP_BIN && !reportBounds(ctx, boundStatus(ctx, v, 0, 1), v)) return;
        // A lower bound of 0 with an upper of -limit is the code for a free variable. Earlier
        // bounds still count: a variable bounded by 0 and 10 keeps them.
        if (op == OP_FREE && !reportBounds(ctx, boundStatus(ctx, v, 0, -ctx.state->BOUNDLIMIT), v))
            return;
    }
    ctx.endStatement(false);
}

void priority(ExecContext& ctx) {
    if (!applies(ctx, false)) return;
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    if (ctx.sp != 2 || ctx.kind[1] != KIND_VARREF || ctx.kind[2] != KIND_NUMBER || !endsHere(ctx))
        return badUse(ctx);
    KSMTYPE* s = ctx.state;
    // Capped before the cast so that a huge priority fits in an int32. Negative ones become 0 and
    // set NEGPRIORITY, and fractions are cut, so 2.9 is stored as 2.
    double p = std::min(ctx.val[2], static_cast<double>(GROWLIMIT));
    if (p < 0) {
        p = 0;
        s->NEGPRIORITY = -1;
    }
    if (!listRoom(ctx, s->PRIORCOUNT, s->PRIORCAP, 32, false,
                  {{&s->PRIORVARS, BT_INT}, {&s->PRIORVALUES, BT_INT}}))
        return;
    const auto k = static_cast<std::size_t>(s->PRIORCOUNT++);
    column<std::int32_t>(ctx, s->PRIORVARS)[k] = ctx.index[1];
    column<std::int32_t>(ctx, s->PRIORVALUES)[k] = static_cast<std::int32_t>(std::trunc(p));
    ctx.endStatement(false);
}

// A set label: upper case, each run of blanks after the first character one comma.
std::string label(std::string_view text) {
    // "my  set" becomes "MY,SET". A blank in first place is kept as a blank, and blanks at the end
    // leave a trailing comma, so "a " gives "A,".
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i > 0 && c == ' ') {
            blank = true;
            continue;
        }
        if (blank) out += ',';
        blank = false;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (blank) out += ',';
    return out;
}

// The symbol of kind `kind` named `name`, created when unknown; 0 when the run ended.
std::int32_t symbolFor(ExecContext& ctx, std::int32_t kind, const std::string& name,
                       bool& created) {
    created = false;
    // The zeroed buffer ends the name with a NUL. The name may be at most NAMEWIDTH long, which
    // declaredGroup checks before calling.
    char buf[NAMEWIDTH + 1] = {};
    std::memcpy(buf, name.data(), name.size());
    std::int32_t found = 0, index = 0;
    FINDNAME(ctx.pool, ctx.state, buf, &found, &index);
    // Names are shared by all symbol kinds, so a label already taken by another kind is an error.
    // The name goes into the blank-filled record text for the message.
    if (found != 0 && found != kind) {
        std::memset(ctx.args.record->TEXT, ' ', KSM_TEXTLEN);
        std::memcpy(ctx.args.record->TEXT, name.data(), name.size());
        ctx.fail(XERR_NAMEUSED);
        return 0;
    }
    if (found == kind) return index;
    SYMTAB& t = ctx.state->SYMTABS[kind];
    std::int32_t len = static_cast<std::int32_t>(name.size()), st = 0;
    HASHINSERT(ctx.pool, ctx.state, &t.NAMEBLK, &t.COUNT, &t.NAMECAP, buf, &len, &t.HASHBLK, &t.HSIZE, &st);
    ctx.rebase();
    if (st != 0) {
        ctx.fail(XERR_MEMORY);
        return 0;
    }
    created = true;
    // The new name was added at the end, so the count is its index.
    return t.COUNT;
}

// A named group of a declaration (a special set, an all-different group) with its two
// per-group columns grown to hold it; 0 when the run ended.
std::int32_t declaredGroup(ExecContext& ctx, std::int32_t kind, const std::string& name,
                           std::int32_t& first, std::int32_t& second, bool& created) {
    created = false;
    if (name.size() > NAMEWIDTH) {
        ctx.fail(XERR_LABELLENGTH);
        return 0;
    }
    const std::int32_t group = symbolFor(ctx, kind, name, created);
    if (group == 0) return 0;
    // Runs for known groups too, but growTo returns at once when there is room. Group 5 asks for 2
    // * 5 + 16 = 26 entries.
    if (!growTo(ctx, BT_INT, first, group, 2 * group + 16) ||
        !growTo(ctx, BT_INT, second, group, 2 * group + 16))
        return 0;
    return group;
}

void variableSet(ExecContext& ctx, std::int32_t op) {
    if (!applies(ctx, true)) return;
    if (ctx.sp != 2) return badUse(ctx);
    // A tagged error drops the statement quietly here, whereas the bound statements raise it.
    if (taggedEntry(ctx) != 0) {
        ctx.endStatement(true);
        return;
    }
    if (!ctx.isString(1)) {
        ctx.fail(XERR_LABELKIND);
        return;
    }
    const std::int32_t type = op == OP_CARD ? CARD_TYPE : OP_SOS1 - op + 1;
    // A variable with status 4 or more is not taken as a member. In @CARD its value then serves as
    // the cardinality, while the @SOS statements reject it.
    const bool member = ctx.kind[2] == KIND_VARREF && ctx.variableStatus(ctx.index[2]) < 4;
    const bool cardinality =
        op == OP_CARD && !member && (ctx.kind[2] == KIND_NUMBER || ctx.kind[2] == KIND_VARREF);
    if (!member && !cardinality) return badUse(ctx);
    const std::string name = label(ctx.stringAt(1));
    KSMTYPE* s = ctx.state;
    bool created = false;
    const std::int32_t set =
        declaredGroup(ctx, SYMKIND_VARSET, name, s->SOSTYPE, s->SOSCARD, created);
    if (set == 0) return;
    std::int32_t* types = column<std::int32_t>(ctx, s->SOSTYPE);
    std::int32_t* cards = column<std::int32_t>(ctx, s->SOSCARD);
    // A new set takes its type from the first statement that names it. The cardinality -1 means
    // none has been given yet.
    if (created) {
        types[set - 1] = type;
        cards[set - 1] = -1;
    } else if (types[set - 1] != type) {
        ctx.fail(XERR_SETTYPE);
        return;
    }
    if (member) {
        if (!listRoom(ctx, s->SOSMEMBERCOUNT, s->SOSMEMBERCAP, 128, true,
                      {{&s->SOSMEMBERS, BT_INT}, {&s->SOSMEMBERSET, BT_INT}}))
            return;
        const auto k = static_cast<std::size_t>(s->SOSMEMBERCOUNT++);
        column<std::int32_t>(ctx, s->SOSMEMBERS)[k] = ctx.index[2];
        column<std::int32_t>(ctx, s->SOSMEMBERSET)[k] = set;
    } else {
        const double n = ctx.val[2], w = std::round(n);
        // Accepts a value within 1e-6 of a whole number, so 2.9999999 counts as 3 and 2.5 is
        // refused. Since -1 marks an unset cardinality, a second one for the same set is refused
        // as well.
        if (std::fabs(n - w) > 1e-6 || w < 0 || cards[set - 1] != -1 || w > GROWLIMIT)
            return badUse(ctx);
        cards[set - 1] = static_cast<std::int32_t>(w);
    }
    ctx.endStatement(true);
}

void allDifferent(ExecContext& ctx) {
    if (!applies(ctx, true)) return;
    if (ctx.sp != 2 && ctx.sp != 3) return badUse(ctx);
    if (taggedEntry(ctx) != 0) {
        ctx.endStatement(true);
        return;
    }
    if (!ctx.isString(1)) {
        ctx.fail(XERR_LABELKIND);
        return;
    }
    // Two forms share this code: label and variable add a member, while label and two numbers set
    // the range of the group.
    if (ctx.sp == 2 ? ctx.kind[2] != KIND_VARREF
                    : (ctx.kind[2] != KIND_NUMBER || ctx.kind[3] != KIND_NUMBER))
        return badUse(ctx);
    std::string name(ctx.stringAt(1));
    // Only the case is changed. Unlike label(), blanks are kept as they are.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    KSMTYPE* s = ctx.state;
    bool created = false;
    const std::int32_t group =
        declaredGroup(ctx, SYMKIND_ALLDIFF, name, s->ALLDIFFLOW, s->ALLDIFFHIGH, created);
    if (group == 0) return;
    s->ALLDIFFGROUPS = s->SYMTABS[SYMKIND_ALLDIFF].COUNT;
    std::int32_t* low = column<std::int32_t>(ctx, s->ALLDIFFLOW);
    std::int32_t* high = column<std::int32_t>(ctx, s->ALLDIFFHIGH);
    if (created) {
        // A new group starts with low above high, an empty range that stands until the
        // three-argument form replaces it.
        low[group - 1] = GROWLIMIT;
        high[group - 1] = -GROWLIMIT;
    }
    if (ctx.sp == 3) {
        // Clamped before truncation so that the casts to int32 cannot overflow.
        const double lo = std::clamp(ctx.val[2], -double(GROWLIMIT), double(GROWLIMIT));
        const double hi = std::clamp(ctx.val[3], -double(GROWLIMIT), double(GROWLIMIT));
        low[group - 1] = static_cast<std::int32_t>(std::trunc(lo));
        high[group - 1] = static_cast<std::int32_t>(std::trunc(hi));
        ctx.endStatement(true);
        return;
    }
    const std::int32_t v = ctx.index[2];
    std::int32_t fixed = 0;
    if (std::int32_t* flags = column<std::int32_t>(ctx, s->VARINTBLK)) flags[v - 1] = 1;
    // A variable that already has a fixed value is given that value as both bounds. Its status is
    // lowered first, because SETVARBOUNDS adjusts values only for statuses below 4.
    if (ctx.variableStatus(v) >= 4) {
        column<std::int32_t>(ctx, s->VARSTATUS)[v - 1] = 1;
        const double value = ctx.variableValue(v);
        if (!reportBounds(ctx, boundStatus(ctx, v, value, value), v)) return;
        fixed = 1;
    }
    if (!listRoom(ctx, s->ALLDIFFCOUNT, s->ALLDIFFCAP, 128, true,
                  {{&s->ALLDIFFLIST, BT_INT}, {&s->ALLDIFFFIXED, BT_INT}, {&s->ALLDIFFGROUPOF, BT_INT}}))
        return;
    const auto k = static_cast<std::size_t>(s->ALLDIFFCOUNT++);
    column<std::int32_t>(ctx, s->ALLDIFFLIST)[k] = v;
    column<std::int32_t>(ctx, s->ALLDIFFFIXED)[k] = fixed;
    column<std::int32_t>(ctx, s->ALLDIFFGROUPOF)[k] = group;
    ctx.endStatement(true);
}

// @POSD( X): X's attribute joins the semi-definite matrices, once however often the
// statement runs.
void semidefiniteMatrix(ExecContext& ctx) {
    ctx.ip += 1;
    const std::int32_t attribute = ctx.word(ctx.ip);
    KSMTYPE* s = ctx.state;
    if (const std::int32_t* list = column<std::int32_t>(ctx, s->POSDLIST))
        for (std::int32_t k = 0; k < s->POSDCOUNT; ++k)
            if (list[k] == attribute) return ctx.endStatement(true);
    // Room is asked for in steps: an empty list gets 4 entries, and the fifth matrix asks for 2 *
    // 4 + 4 = 12.
    if (!growTo(ctx, BT_INT, s->POSDLIST, s->POSDCOUNT + 1, 2 * s->POSDCOUNT + 4)) return;
    column<std::int32_t>(ctx, s->POSDLIST)[s->POSDCOUNT++] = attribute;
    ctx.endStatement(true);
}

}  // namespace

bool runDomainOp(ExecContext& ctx, std::int32_t op) {
    switch (op) {
    case OP_BND:
    case OP_SEMIC: boundOrSemicontinuous(ctx, op); return true;
    case OP_SUBND:
    case OP_SLBND: simpleBound(ctx, op); return true;
    case OP_GIN:
    case OP_BIN:
    case OP_FREE: variableType(ctx, op); return true;
    case OP_PRIORITY: priority(ctx); return true;
    case OP_POSD: semidefiniteMatrix(ctx); return true;
    case OP_SOS1:
    case OP_SOS2:
    case OP_SOS3:
    case OP_CARD: variableSet(ctx, op); return true;
    case OP_ALLDIFF: allDifferent(ctx); return true;
    default: return false;
    }
}

}  // namespace calc

extern "C" {

// Merges new bounds into the stored ones. Status 1 means a bound beyond the limit and status 2
// that the merged bounds cross, and in both cases nothing is stored.
void SETVARBOUNDS(std::int32_t* pool, KSMTYPE* state, std::int32_t* variable, double* lower,
                  double* upper, std::int32_t* status) {
    const double inf = state->BOUNDLIMIT;
    const std::int32_t v = std::abs(*variable);
    *status = 0;
    if (std::fabs(*lower) > inf || std::fabs(*upper) > inf) {
        *status = 1;
        return;
    }
    // A variable out of range, or missing bound blocks, returns with status 0 and no change, so
    // success does not prove that the bounds were stored.
    if (v < 1 || v > state->VARCOUNT || !settab::holds(state, state->VARLOWERBLK) ||
        !settab::holds(state, state->VARUPPERBLK))
        return;
    double* lo = blockPtr<double>(pool, state, state->VARLOWERBLK);
    double* up = blockPtr<double>(pool, state, state->VARUPPERBLK);
    double nl = *lower, nu = *upper;
    // Free variables arrive and are stored as 0 and -limit. Both pairs are unfolded to -limit and
    // limit first, since max and min would treat the coded form as crossed bounds.
    if (nl == 0 && nu == -inf) {
        nl = -inf;
        nu = inf;
    }
    double sl = lo[v - 1], su = up[v - 1];
    if (sl == 0 && su == -inf) {
        sl = -inf;
        su = inf;
    }
    double rl = nl, ru = nu;
    // The default range 0 to limit is replaced, not intersected, or a new lower bound of -5 would
    // be lost to 0. Other ranges only tighten: 2 to 8 merged with 5 to 20 gives 5 to 8.
    if (!(sl == 0 && su >= inf)) {
        rl = std::max(sl, nl);
        ru = std::min(su, nu);
    }
    if (rl > ru) {
        *status = 2;
        return;
    }
    std::int32_t* kinds = settab::holds(state, state->VARSTATUS)
                              ? blockPtr<std::int32_t>(pool, state, state->VARSTATUS)
                              : nullptr;
    // Moves the current value into the new range, but leaves values with status 4 or more alone.
    // The crossing test above guarantees the order that clamp requires.
    if (kinds && kinds[v - 1] < 4 && settab::holds(state, state->VARVALUES)) {
        double& value = blockPtr<double>(pool, state, state->VARVALUES)[v - 1];
        value = std::clamp(value, rl, ru);
    }
    // Folds an unlimited range back into the stored code for a free variable. This has to follow
    // the clamp, which needs the real limits.
    if (rl <= -inf && ru >= inf) {
        rl = 0;
        ru = -inf;
        if (kinds && kinds[v - 1] < 4) kinds[v - 1] = 1;
    }
    lo[v - 1] = rl;
    up[v - 1] = ru;
}

}  // extern "C"
