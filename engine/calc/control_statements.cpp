// The calc statements that change settings or steer the run: @SET, @APISET, @STOP,
// @OKBOX, @PAUSE and @DIVERT, with the argument resolver they share.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/calc/calc_functions.h"
#include "engine/calc/error_state.h"
#include "engine/calc/function_rules.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/accessors.h"
#include "engine/core/config.h"
#include "engine/core/host.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/eval/evaluator_support.h"
#include "engine/solver/parameter_commands.h"
#include "engine/solver/session_commands.h"

namespace calc {
namespace {

// Error numbers of these statements (COMPERR maps them to messages 70, 216, 257, 258,
// 262, 138 and 139).
constexpr std::int32_t XERR_SUBSCRIPT = 2;
constexpr std::int32_t XERR_TEXTARG = 27;
constexpr std::int32_t XERR_SETARG = 29;
constexpr std::int32_t XERR_STOP = 30;
constexpr std::int32_t XERR_APISETARG = 34;
constexpr std::int32_t XERR_DIVERTDEPTH = 73;
constexpr std::int32_t XERR_DIVERTOPEN = 74;

// Statuses of RESOLVEARG besides those it shares with the run.
constexpr std::int32_t RESOLVE_NOELEMENT = 58;

// This sits just under the largest 32-bit integer, 2147483647, so a double that passes the check
// against it can be cast to std::int32_t without overflow.
constexpr double INTLIMIT = 2147483640.0;
constexpr double APIIDTOLERANCE = 9.999999747378752e-6;
constexpr std::size_t MESSAGELEN = 799;
constexpr std::size_t DIVERTNAMELEN = 798;
constexpr std::size_t DIVERTMODELEN = 16;

// Statements carry their argument count in the word after the opcode. ip is left on the count
// word, not past it, and each statement must call this exactly once before using its arguments.
std::int32_t inlineCount(ExecContext& ctx) {
    ctx.ip += 1;
    return ctx.word(ctx.ip);
}

// Blanks and nuls are skipped before the length test, so they never use up room: " it erlm " with
// keep 8 gives "ITERLM". Anything past keep characters is dropped silently.
std::string upperNoBlanks(std::string_view text, std::size_t keep) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\0') continue;
        if (out.size() == keep) break;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// Resolves the top n entries in place, the deepest last; false when the run ended. The
// statuses of RESOLVEARG become the run's error numbers through `fallback`.
bool resolveArguments(ExecContext& ctx, std::int32_t n, std::int32_t fallback) {
    // The walk goes down from the top: with sp 7 and n 3 it resolves entries 7, 6 and 5. A failure
    // leaves the entries above the failing one already resolved, which is harmless only because
    // the run has ended.
    for (std::int32_t k = 1; k <= n; ++k) {
        std::int32_t position = ctx.sp - k + 1, status = 0;
        const std::int32_t limit = MAXTEMPS;
        // The ctx stacks are used from index 1, while RESOLVEARG takes a one-based position into
        // arrays that start at 0. Passing data() + 1 makes the two agree: position 5 reads
        // kinds[4], which is ctx.kind[5].
        RESOLVEARG(ctx.pool, ctx.state, &position, ctx.kind.data() + 1, ctx.index.data() + 1,
                   ctx.tag.data() + 1, ctx.val.data() + 1, &ctx.nframe, ctx.frame.data() + 1,
                   &ctx.ntemps, &limit, ctx.temps.data() + 1, &status);
        // Resolving a set reference creates a pool block, so ctx is rebased after every call,
        // before the status is looked at, and failing paths use a rebased ctx too.
        ctx.rebase();
        // Zero also covers entries that needed no resolving, such as plain numbers and strings;
        // RESOLVEARG leaves those untouched.
        if (status == 0) continue;
        if (status == XERR_SUBSCRIPT) {
            ctx.args.record->INTS[0] = ctx.state->ERRINT1;
            ctx.args.record->INTS[1] = ctx.state->ERRINT2;
            ctx.fail(XERR_SUBSCRIPT);
        } else if (status == XERR_TEMPS) {
            ctx.args.record->INTS[0] = ctx.ip;
            ctx.fail(XERR_TEMPS);
        } else if (status == XERR_OVERFLOW) {
            ctx.overflow();
        } else {
            // Statuses such as RESOLVE_NOELEMENT are not run errors in their own right, so the
            // statement's own number is raised: 29 for @SET, 34 for @APISET.
            ctx.fail(fallback);
        }
        return false;
    }
    return true;
}

// ---- @SET ---------------------------------------------------------------------------

// SETPARAMBYNAME reports a value outside the parameter's limits itself; the run goes on.
// True when the value was taken.
bool setParameter(ExecContext& ctx, std::int32_t index, std::int32_t iv, double dv) {
    // The index comes straight from FINDPARAM and must be above zero here. The copy guarantees a
    // terminated name for the call.
    std::string name(PARAMTABLE.entry[static_cast<std::size_t>(index)].name);
    std::int32_t status = 0;
    SETPARAMBYNAME(ctx.state, name.c_str(), &iv, &dv, &status);
    return status == 0;
}

// Takes one to three arguments. One restores defaults, for all parameters or a single one; two or
// three set a value. The entries are popped only on success, since each failure ends the run
// through ctx.fail.
void setStatement(ExecContext& ctx) {
    const std::int32_t n = inlineCount(ctx);
    // A count outside 1 to 3 is the model's mistake, while a valid count with too few entries on
    // the stack is an internal error.
    if (n < 1 || n > 3 || ctx.sp < n) return ctx.fail(n < 1 || n > 3 ? XERR_SETARG : XERR_INTERNAL);
    if (!resolveArguments(ctx, n, XERR_SETARG)) return;
    const std::int32_t lo = ctx.sp - n + 1;
    if (!ctx.isString(lo)) return ctx.fail(XERR_SETARG);
    // Keeping 8 characters, one more than the longest accepted name, lets the length test below
    // refuse long names. Cut at 7, "DEFAULTS" would pass as "DEFAULT".
    const std::string name = upperNoBlanks(ctx.stringAt(lo), 8);
    // The name has been copied out, so its text may go. The deepest entry was resolved last, so a
    // name built from a set reference is the latest temporary at this point.
    ctx.releaseIfNewest(ctx.index[lo]);
    if (name.size() != 6 && name.size() != 7) return ctx.fail(XERR_SETARG);
    std::int32_t index = 0;
    // Only six-letter names are looked up. A seven-letter name keeps index 0, so it is accepted
    // only as DEFAULT with a single argument.
    if (name.size() == 6) FINDPARAM(ctx.state, name.c_str(), &index);

    if (n == 1) {
        if (name == "DEFAULT") DEFPARAM(ctx.state);
        else if (index > 0) DEFONEPARAM(ctx.state, &index);
        else return ctx.fail(XERR_SETARG);
        ctx.sp = lo - 1;
        return;
    }
    if (index == 0) return ctx.fail(XERR_SETARG);
    const ParamDef& def = PARAMTABLE.entry[static_cast<std::size_t>(index)];
    const double v = ctx.val[ctx.sp];
    if (ctx.isString(ctx.sp) && index != param::XSOLVR) return ctx.fail(XERR_SETARG);
    if (def.type == PARAM_INTEGER) {
        // Written as a negated comparison so that a NaN, for which every comparison is false, is
        // refused as well. The cast then drops the fraction: 2.9 is passed as 2.
        if (!(std::fabs(v) <= INTLIMIT)) return ctx.fail(XERR_SETARG);
        setParameter(ctx, index, static_cast<std::int32_t>(v), v);
    } else if (def.type == PARAM_REAL) {
        setParameter(ctx, index, 0, v);
    } else if (index == param::HURDLE || index == param::HRDLMS) {
        // These two take their value as a double, with the integer argument set to 1 beside it.
        setParameter(ctx, index, 1, v);
    } else if (index == param::XSOLVR) {
        const std::int32_t w = lo + 1;
        if (ctx.isString(w) || !(std::fabs(ctx.val[w]) <= INTLIMIT)) return ctx.fail(XERR_SETARG);
        const auto k = static_cast<std::int32_t>(ctx.val[w]);
        // Zero goes with no text and a nonzero number needs one; the other pairings are errors.
        // The test uses the truncated number, so 0.5 counts as 0.
        if (n == 2 && k == 0) {
            if (setParameter(ctx, index, 0, 0)) ctx.state->XSOLVRTEXT[0] = '\0';
        } else if (n == 3 && k != 0 && ctx.isString(ctx.sp)) {
            std::int32_t h = ctx.index[ctx.sp], length = 0;
            char text[KSM_TEXTLEN + 1] = {};
            // The text is fetched before the parameter is set, so one that is too long leaves both
            // the number and the stored text as they were.
            TEXTTOPARAM(ctx.pool, ctx.state, &h, text, &length);
            if (length < 0) return ctx.fail(XERR_SETARG);
            // The text is stored only when the number was accepted, which keeps XSOLVRTEXT matched
            // to the parameter. TEXTTOPARAM writes no terminator, so it is added here.
            if (setParameter(ctx, index, k, 0)) {
                std::memcpy(ctx.state->XSOLVRTEXT, text, static_cast<std::size_t>(length));
                ctx.state->XSOLVRTEXT[length] = '\0';
            }
        } else {
            return ctx.fail(XERR_SETARG);
        }
    }
    ctx.sp = lo - 1;
}

// ---- @APISET --------------------------------------------------------------------------

// The solver-library overrides: three doubles per entry (id, type 0 integer or 1 double,
// value) in APIOVRBLK. False when the block cannot grow; the list then stays as it was.
bool storeApiOverride(ExecContext& ctx, std::int32_t id, std::int32_t type, double value) {
    KSMTYPE* s = ctx.state;
    // The stored count is believed only while the block exists; without a block the list is empty.
    const std::int32_t count = s->APIOVRBLK > 0 ? s->APIOVRCOUNT : 0;
    std::int32_t at = -1;
    for (std::int32_t k = 0; k < count && at < 0; ++k)
        if (blockPtr<double>(ctx.pool, s, s->APIOVRBLK)[3 * k] == id) at = k;
    if (at < 0) {
        // An unknown id grows the block by one entry. With 2 entries stored, 9 doubles are
        // requested and the new entry takes elements 6 to 8. An id already listed is overwritten
        // in place, so ids stay unique.
        std::int32_t t = BT_DOUBLE, n = 3 * (count + 1), status = 0;
        SETBLK(&t, &n, ctx.pool, s, &s->APIOVRBLK, &status);
        ctx.rebase();
        if (status != 0) return false;
        at = count;
        // The count is raised only after the block has grown, so a failed request leaves the list
        // valid.
        s->APIOVRCOUNT = count + 1;
    }
    // The address is taken after SETBLK and the rebase, because growing a block can move it.
    double* entry = blockPtr<double>(ctx.pool, s, s->APIOVRBLK) + 3 * at;
    entry[0] = id;
    entry[1] = type;
    entry[2] = value;
    s->APIOVRCHANGED = -1;
    return true;
}

// An empty list returns early, so the changed mark is set only when entries were really dropped.
void releaseApiOverrides(KSMTYPE* s) {
    if (s->APIOVRCOUNT <= 0) return;
    RLSBLK(s, &s->APIOVRBLK);
    s->APIOVRCOUNT = 0;
    s->APIOVRCHANGED = -1;
}

bool apiValueKind(std::int32_t kind) {
    return kind == KIND_NUMBER || kind == KIND_VARDEP || kind == KIND_ROWREF ||
           kind == KIND_VARREF || kind == KIND_ATTRREF || kind == KIND_ROWFAMILY;
}

void apisetStatement(ExecContext& ctx) {
    const std::int32_t n = inlineCount(ctx);
    if (ctx.sp < n) return ctx.internalError();
    const std::int32_t lo = ctx.sp - n + 1;
    if (n == 3) {
        // The kinds are checked before resolving, because resolving rewrites them to KIND_NUMBER
        // or KIND_STRING and the original kind is lost. A set reference is allowed in the middle,
        // as it resolves to its member's name.
        if (!apiValueKind(ctx.kind[lo]) || !apiValueKind(ctx.kind[lo + 2]) ||
            (!ctx.isString(lo + 1) && ctx.kind[lo + 1] != KIND_SETREF))
            return ctx.fail(XERR_APISETARG);
        if (!resolveArguments(ctx, 3, XERR_APISETARG)) return;
        const double id = ctx.val[lo];
        const double nearest = std::round(id);
        // The negated range tests refuse NaN too. An id of 5.000004 is close enough to 5, while
        // 5.1 is refused, and so is any id below zero, however close.
        if (ctx.isString(lo) || !(id >= 0) || !(id <= INTLIMIT) ||
            std::fabs(id - nearest) > APIIDTOLERANCE || !ctx.isString(lo + 1) ||
            ctx.isString(lo + 2))
            return ctx.fail(XERR_APISETARG);
        const std::string_view type = ctx.stringAt(lo + 1);
        std::int32_t code = -1;
        if (sameIgnoringCase(type, "INT")) code = 0;
        else if (sameIgnoringCase(type, "DOUBLE")) code = 1;
        if (code < 0) return ctx.fail(XERR_APISETARG);
        // An id within the tolerance of a whole number is that number (2.999999 is 2).
        if (!storeApiOverride(ctx, static_cast<std::int32_t>(nearest), code, ctx.val[lo + 2]))
            return ctx.fail(XERR_MEMORY);
    } else if (n == 1) {
        if (!resolveArguments(ctx, 1, XERR_APISETARG)) return;
        if (!ctx.isString(lo) || !sameIgnoringCase(ctx.stringAt(lo), "DEFAULT"))
            return ctx.fail(XERR_APISETARG);
        releaseApiOverrides(ctx.state);
    }
    ctx.sp = lo - 1;
    ctx.rebase();
}

// ---- @STOP, @OKBOX, @PAUSE ------------------------------------------------------------

void messageStatement(ExecContext& ctx, std::int32_t opcode) {
    const std::int32_t n = inlineCount(ctx);
    if (n < 0 || ctx.sp < n) return ctx.internalError();
    PRINTB();
    const std::int32_t lo = ctx.sp - n + 1;
    std::string message;
    for (std::int32_t i = lo; i <= ctx.sp; ++i) {
        // A positive tag marks an entry that carries an error; that error is raised instead of
        // printing a meaningless value.
        if (ctx.tag[i] > 0) return ctx.raise(i);
        std::string piece;
        if (ctx.isString(i)) {
            for (char c : ctx.stringAt(i))
                if (c != '\0') piece.push_back(c);
        } else if (ctx.kind[i] != KIND_OMITTED) {
            char buf[FMT_BUFLEN + 1];
            double v = ctx.val[i];
            // The max turns a negative length from the formatter into an empty piece; cast to
            // std::size_t it would become a huge count.
            piece.assign(buf, static_cast<std::size_t>(std::max(FMTG16(&v, buf), 0)));
        }
        message += piece;
        if (message.size() >= MESSAGELEN) {
            message.resize(MESSAGELEN);
            break;
        }
    }
    // The message is a separate copy by now, so nothing below depends on the stack entries or
    // their temporary strings.
    ctx.sp = lo - 1;
    ctx.releaseTemps();
    switch (opcode) {
    case OP_STOP: {
        if (n == 0) message = " ";
        ERRSTATERECORD& rec = *ctx.args.record;
        // The two copies differ in form: the record's text is padded with blanks and has no
        // terminator, while the state's text ends with a nul. Both must hold at least MESSAGELEN
        // characters, the state's one more.
        std::memset(rec.TEXT, ' ', KSM_TEXTLEN);
        std::memcpy(rec.TEXT, message.data(), message.size());
        // A blank record text is not copied over the state's: the message of an earlier
        // error must not stand in for an empty @STOP message.
        std::memcpy(ctx.state->ERRTEXT, message.data(), message.size());
        ctx.state->ERRTEXT[message.size()] = '\0';
        ctx.fail(XERR_STOP);
        break;
    }
    case OP_OKBOX: SIGBOXF(message.c_str()); break;
    default: {
        // The room counts the terminator and the count does not: "Wait" gives 5 and 4. Without
        // arguments the count is 0.
        std::int32_t room = static_cast<std::int32_t>(message.size()) + 1;
        std::int32_t count = n == 0 ? 0 : static_cast<std::int32_t>(message.size());
        const std::int32_t answer = PAWS(ctx.state, message.c_str(), &room, &count);
        // Only the lowest bit of the answer matters: 1 or 3 interrupts the run, 0 or 2 lets it go
        // on.
        if ((answer & 1) != 0) ctx.fail(XERR_INTERRUPT);
        break;
    }
    }
}

// ---- @DIVERT --------------------------------------------------------------------------

void divertStatement(ExecContext& ctx) {
    // No arguments ends a diversion through DORVRT; one or two give a file name and an optional
    // mode. Arguments are not passed through resolveArguments here, so each must already be a
    // string.
    const std::int32_t n = inlineCount(ctx);
    if (ctx.sp < n) return ctx.internalError();
    const std::int32_t lo = ctx.sp - n + 1;
    if (n == 0) {
        DORVRT(ctx.state);
        return;
    }
    if (n > 2) return ctx.fail(XERR_TEXTARG);
    for (std::int32_t i = lo; i <= ctx.sp; ++i)
        if (!ctx.isString(i)) return ctx.fail(XERR_TEXTARG);
    std::string name(ctx.stringAt(lo).substr(0, DIVERTNAMELEN));
    std::string mode;
    if (n == 2) {
        for (char c : ctx.stringAt(lo + 1)) {
            if (c == '\0') continue;
            if (mode.size() == DIVERTMODELEN) break;
            mode.push_back(c);
        }
    }
    // Both strings have been copied, so their temporaries are released from the top entry down,
    // before sp drops below them.
    for (std::int32_t i = ctx.sp; i >= lo; --i) ctx.releaseIfNewest(ctx.index[i]);
    ctx.sp = lo - 1;
    // The whole mode text is compared, so only a lone "A" or "a" appends. Any other text, "append"
    // included, or no mode at all, gives "w+", which in C empties an existing file.
    const char* openMode = (mode == "A" || mode == "a") ? "a+" : "w+";
    // A blank name is a name that cannot be opened, never a question to the user.
    if (name.empty()) name = " ";
    std::int32_t length = static_cast<std::int32_t>(name.size()), status = 0;
    DODIVE(ctx.state, &length, name.c_str(), openMode, &status);
    if (status == 1) ctx.fail(XERR_DIVERTDEPTH);
    else if (status == 2) ctx.fail(XERR_DIVERTOPEN);
    else if (status != 0) ctx.internalError();
}

}  // namespace

// The result says only whether the opcode belongs to this group. A statement that failed still
// returns true; its error is left in ctx.
bool runControlOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_SET: setStatement(ctx); break;
    case OP_APISET: apisetStatement(ctx); break;
    case OP_STOP:
    case OP_OKBOX:
    case OP_PAUSE: messageStatement(ctx, opcode); break;
    case OP_DIVERT: divertStatement(ctx); break;
    default: return false;
    }
    return true;
}

}  // namespace calc

namespace {

std::int32_t blockWord(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t i) {
    return settab::word(pool, state, h, i);
}

// A set without parents is still addressed by one index value, hence the minimum of 1.
std::int32_t indexPositions(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    return std::max(calc::parentCount(pool, state, q), 1);
}

}  // namespace

extern "C" {

// Turns one stack entry into a plain number or string in place. It returns the position when it
// handled the kind, even on failure, so callers must read status. A result of -1 with status 0
// means the kind needs no resolving and the entry is unchanged.
std::int32_t RESOLVEARG(std::int32_t* pool, KSMTYPE* state, std::int32_t* position,
                        std::int32_t* kinds, std::int32_t* indexes, std::int32_t* tags,
                        double* values, std::int32_t* nIndex, const std::int32_t* indexValues,
                        std::int32_t* nTemps, const std::int32_t* tempLimit,
                        std::int32_t* temps, std::int32_t* status) {
    using namespace calc;
    *status = 0;
    const std::int32_t at = *position - 1;
    const std::int32_t kind = kinds[at];
    constexpr std::int32_t MAXCOPY = 512;
    // Copies the innermost f index values in their order: with 5 active and f 2, elements 3 and 4.
    // Callers check first that f exceeds neither the active count nor MAXCOPY.
    auto lastIndexValues = [&](std::int32_t f, double* out) {
        for (std::int32_t i = 0; i < f; ++i) out[i] = indexValues[*nIndex - f + i];
    };
    double subscripts[MAXCOPY];
    std::int32_t numberKinds[MAXCOPY];
    std::fill(std::begin(numberKinds), std::end(numberKinds), KIND_NUMBER);
    if (kind == KIND_ATTRREF) {
        std::int32_t attrPos = 0;
        std::int32_t q = fnrules::attributeSet(pool, state, indexes[at], attrPos);
        const std::int32_t f = q > 0 ? indexPositions(pool, state, q) : 1;
        // The set and attribute position go to the state along with status 2, which is
        // XERR_SUBSCRIPT; resolveArguments copies them into the error record.
        if (q == 0 || *nIndex < f) {
            state->ERRINT1 = q;
            state->ERRINT2 = attrPos;
            *status = 2;
            return *position;
        }
        if (f > MAXCOPY) return *status = RESOLVE_NOELEMENT, *position;
        lastIndexValues(f, subscripts);
        std::int32_t mode = 0, depth = f, slot = 0;
        MEMBERPOS(pool, state, &attrPos, &q, &mode, subscripts, numberKinds, &depth, &slot);
        // Slots count from 1, so slot 1 is element 0 of the value block. A slot out of range or a
        // missing block is reported before anything is read.
        if (slot < 1 || slot > state->VARCOUNT || state->VARVALUES < 1)
            return *status = RESOLVE_NOELEMENT, *position;
        values[at] = blockPtr<double>(pool, state, state->VARVALUES)[slot - 1];
    } else if (kind == KIND_SETREF) {
        // Room in the temporaries list is checked before a block is created, so there is always a
        // place to record the new handle.
        if (*nTemps >= *tempLimit) return *status = XERR_TEMPS, *position;
        const std::int32_t q = indexes[at];
        const std::int32_t f = indexPositions(pool, state, q);
        if (*nIndex < f || f > MAXCOPY) return *status = RESOLVE_NOELEMENT, *position;
        lastIndexValues(f, subscripts);
        std::string name;
        if (memberText(pool, state, q, subscripts, numberKinds, f, name) != 0)
            return *status = RESOLVE_NOELEMENT, *position;
        std::int32_t t = BT_CHAR, n = static_cast<std::int32_t>(name.size()) + 1, h = 0, st = 0;
        SETBLK(&t, &n, pool, state, &h, &st);
        if (st != 0 || h < 1) {
            if (h > 0) RLSBLK(state, &h);
            return *status = RESOLVE_NOELEMENT, *position;
        }
        char* chars = blockPtr<char>(pool, state, h);
        std::memcpy(chars, name.data(), name.size());
        chars[name.size()] = '\0';
        // From here the temporaries list owns the block, and the entry merely refers to it by
        // handle.
        temps[(*nTemps)++] = h;
        // A string entry carries its length as its value, without the terminator: "ABC" gives 3.
        values[at] = static_cast<double>(name.size());
        kinds[at] = KIND_STRING;
        indexes[at] = h;
        tags[at] = 0;
        return *position;
    } else if (kind == KIND_ROWFAMILY) {
        std::int32_t r = indexes[at];
        const std::int32_t f = blockWord(pool, state, state->ROWNIDX, r);
        if (*nIndex < f || f > MAXCOPY) return *status = RESOLVE_NOELEMENT, *position;
        std::int32_t sets[MAXCOPY];
        const std::int32_t start = blockWord(pool, state, state->ROWSETSTART, r);
        for (std::int32_t i = 0; i < f; ++i) sets[i] = blockWord(pool, state, state->ROWSETLIST, start + i);
        lastIndexValues(f, subscripts);
        // The lookup only proves that the row was generated for these index values; a family
        // member that does not exist fails instead of yielding zero.
        std::int32_t last = f, g = 0;
        FINDGENROW(pool, state, &r, sets, subscripts, &last, &g);
        if (g < 1) return *status = RESOLVE_NOELEMENT, *position;
        // Row values come with a solution, which calc sections before a solve do not have.
        values[at] = 0;
    } else {
        return -1;
    }
    // Shared ending of the numeric cases: the entry no longer refers to an attribute or row, so
    // its index is set to -1 and its tag cleared.
    kinds[at] = KIND_NUMBER;
    indexes[at] = -1;
    tags[at] = 0;
    return *position;
}

// Copies a block's text without a terminator, so the caller must add one. The length is 0 for an
// unusable handle and -1 for text longer than KSM_TEXTLEN; in both cases the destination is
// untouched.
void TEXTTOPARAM(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, char* destination,
                 std::int32_t* length) {
    *length = 0;
    if (*h < 1 || *h >= KSM_MAXHANDLES || state->BLKSIZE[*h] <= 0) return;
    const char* chars = blockPtr<char>(pool, state, *h);
    // Block sizes count four-byte words, so a size of 3 allows 12 characters. The bound stops the
    // scan when the text fills its block with no nul.
    const std::int64_t room = state->BLKSIZE[*h] * 4;
    std::int64_t n = 0;
    while (n < room && chars[n] != '\0') ++n;
    if (n > KSM_TEXTLEN) {
        *length = -1;
        return;
    }
    std::memcpy(destination, chars, static_cast<std::size_t>(n));
    *length = static_cast<std::int32_t>(n);
}
}
