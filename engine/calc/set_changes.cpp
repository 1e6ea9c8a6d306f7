// Membership changes while a calc section runs: @INSERT, @NULLSET and the range form
// of a set definition.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/calc/executor.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"

namespace calc {

namespace {

constexpr std::int32_t XERR_NOTINPARENT = 54;
constexpr std::int32_t XERR_DUPLICATE = 116;
constexpr std::int32_t XERR_BADMEMBER = 117;
constexpr std::int32_t XERR_PRIMITIVE = 118;
constexpr std::int32_t XERR_REDEFINED = 137;
constexpr std::int32_t XERR_BLOCKSIZE = 147;
constexpr std::int32_t XERR_BADRANGE = 148;
// Smallest capacity requested for a set's insertion map. The request is max(2 * (c - 1), 64), so
// insertion 1 asks for 64 entries and insertion 65 for 128.
constexpr std::int32_t INSMAP_MIN = 64;

// Gives null when the handle holds no block, so callers must test the result. The pointer is
// looked up again at each call, because pool routines may move blocks between calls.
std::int32_t* intBlock(ExecContext& ctx, std::int32_t h) {
    return settab::holds(ctx.state, h) ? blockPtr<std::int32_t>(ctx.pool, ctx.state, h) : nullptr;
}

// The set number must be in the record before fail runs, so that the error can name the set.
void failOnSet(ExecContext& ctx, std::int32_t n, std::int32_t q) {
    ctx.args.record->INTS[1] = q;
    ctx.fail(n);
}

// Gives the n variable slots of a new member their initial values.
void initialiseSlots(ExecContext& ctx, std::int32_t first, std::int32_t n) {
    KSMTYPE* s = ctx.state;
    std::int32_t* fixPass = intBlock(ctx, s->VARFIXPASS);
    std::int32_t* status = intBlock(ctx, s->VARSTATUS);
    double* values = settab::holds(s, s->VARVALUES) ? blockPtr<double>(ctx.pool, s, s->VARVALUES) : nullptr;
    double* reduced = settab::holds(s, s->VARREDCOST) ? blockPtr<double>(ctx.pool, s, s->VARREDCOST) : nullptr;
    // Variable numbers start at 1 and array offsets at 0. The second test keeps the writes inside
    // the table even if first + n runs past VARCOUNT.
    for (std::int32_t v = first; v < first + n && v <= s->VARCOUNT; ++v) {
        const auto i = static_cast<std::size_t>(v - 1);
        if (values) values[i] = s->VARINITVALUE;
        if (fixPass) fixPass[i] = GROWLIMIT;
        if (status) status[i] = 0;
        if (reduced) reduced[i] = 0;
    }
}

// Takes one index per parent set from the stack, turns them into a tuple of member positions,
// makes sure there are variable slots, adds the member and then updates the counts, the insertion
// map and the open loops. The stack entries are dropped only once the member has been added.
void insertMember(ExecContext& ctx) {
    KSMTYPE* s = ctx.state;
    const std::int32_t q = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    if (!settab::isSet(s, q)) {
        ctx.internalError();
        return;
    }
    // The parents must be computed first, since the indices below are checked against their member
    // counts.
    for (std::int32_t dep : settab::parents(ctx.pool, s, q))
        if (!ctx.computeObject(dep)) return;
    const std::int32_t d = parentCount(ctx.pool, s, q);
    if (d == 0) {
        failOnSet(ctx, XERR_PRIMITIVE, q);
        return;
    }
    if (ctx.sp < d || d > settab::MAXDIM) {
        ctx.internalError();
        return;
    }
    std::array<std::int32_t, settab::MAXDIM> tuple{};
    // Walks from the top of the stack down, so the last parent comes first. With d = 2 and sp = 5,
    // entry 5 fills tuple position 2 and entry 4 position 1.
    for (std::int32_t k = 1; k <= d; ++k) {
        const std::int32_t j = ctx.sp - k + 1;
        const std::int32_t at = d - k + 1;
        const std::int32_t p = parentSet(ctx.pool, s, q, at);
        const std::int32_t size = memberCount(ctx.pool, s, p);
        double v = ctx.val[j];
        if (ctx.isString(j)) {
            // The text is copied before its stack string is released, and upper-cased because
            // memberByName expects upper-case names.
            std::string name(ctx.stringAt(j));
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ctx.releaseIfNewest(ctx.index[j]);
            const std::int32_t pos = memberByName(ctx.pool, s, p, name);
            if (pos < 1) {
                failOnSet(ctx, XERR_BADMEMBER, q);
                return;
            }
            v = pos;
        } else if (ctx.tag[j] > 0) {
            // An entry that already carries an error passes on that error instead of being read as
            // a number.
            ctx.raise(j);
            return;
        }
        const double t = std::trunc(v);
        // Written as a negated <= so that NaN fails too. An index of 2.5 gives t = 2 and a gap of
        // 0.5, which is refused. The bounds on t also guarantee that the cast below fits 32 bits.
        if (!(std::fabs(t - v) <= 1e-6) || t < 1 || t > size) {
            failOnSet(ctx, XERR_BADMEMBER, q);
            return;
        }
        tuple[static_cast<std::size_t>(at - 1)] = static_cast<std::int32_t>(t);
    }
    const std::int32_t n = settab::attributes(ctx.pool, s, q);
    // A new member needs one variable slot per attribute. The free slots lie between the scalars
    // at the bottom of the table and the vector variables at the top. They are secured before the
    // member is added, so running out of memory here leaves the set unchanged.
    if (s->VARCOUNT - s->NUMVECVARS - s->NUMSCALARS < n) {
        const std::int32_t before = s->VARCOUNT;
        std::int32_t request = std::max(2 * n, s->VARCOUNT), status = 0;
        ADDVARSLOTS(ctx.pool, s, &request, &status);
        if (status != 0) {
            ctx.rebase();
            ctx.fail(XERR_MEMORY);
            return;
        }
        ctx.variablesGrew(s->VARCOUNT - before);
    }
    const std::int32_t status = addSetMember(ctx.pool, s, q, tuple.data());
    ctx.rebase();
    if (status != 0) {
        // The positive statuses of addSetMember are its own numbering and are translated to run
        // errors here; any value not listed is reported as a bad member.
        SAVEERRSTATE(ctx.pool, s, ctx.args.record);
        switch (status) {
        case 1: ctx.fail(XERR_MEMORY); return;
        case 2: ctx.fail(XERR_DUPLICATE); return;
        case 3: ctx.fail(XERR_COMPUTE); return;
        case 4: ctx.fail(XERR_NOTINPARENT); return;
        default: failOnSet(ctx, XERR_BADMEMBER, q); return;
        }
    }
    // The set now lists its members one by one.
    if (settab::get(ctx.pool, s, &KSMTYPE::SETREADY, q) < 1) {
        settab::put(ctx.pool, s, &KSMTYPE::SETREADY, q, 1);
        // denseSet looks for a negative kind, so 0 makes the set count as one with a stored tuple
        // list from now on.
        settab::put(ctx.pool, s, &KSMTYPE::SETKIND, q, 0);
    }
    ctx.sp -= d;
    s->GROWNCOUNT += 1;
    const std::int32_t c = settab::get(ctx.pool, s, &KSMTYPE::SETINSCOUNT, q) + 1;
    settab::put(ctx.pool, s, &KSMTYPE::SETINSCOUNT, q, c);
    s->NUMVECVARS += n;
    if (c > settab::get(ctx.pool, s, &KSMTYPE::SETINSMAPCAP, q)) {
        std::int32_t h = settab::get(ctx.pool, s, &KSMTYPE::SETINSMAP, q);
        std::int32_t type = BT_INT, cap = std::max(2 * (c - 1), INSMAP_MIN), st = 0;
        SETBLK(&type, &cap, ctx.pool, s, &h, &st);
        ctx.rebase();
        if (st != 0) {
            ctx.fail(XERR_MEMORY);
            return;
        }
        settab::put(ctx.pool, s, &KSMTYPE::SETINSMAP, q, h);
        settab::put(ctx.pool, s, &KSMTYPE::SETINSMAPCAP, q, cap);
    }
    // Vector variables are handed out downwards from the end of the table, and NUMVECVARS already
    // includes the new member. With VARCOUNT = 100, n = 3 and NUMVECVARS now 30, first is 71 and
    // the member owns slots 71 to 73.
    const std::int32_t first = s->VARCOUNT - s->NUMVECVARS + 1;
    // Entry c - 1 records where the variables of the c-th inserted member begin.
    if (std::int32_t* map = intBlock(ctx, settab::get(ctx.pool, s, &KSMTYPE::SETINSMAP, q)))
        map[c - 1] = first;
    initialiseSlots(ctx, first, n);
    ctx.rebase();
    // A loop running over the set also reaches the new member, its last.
    for (std::int32_t k = ctx.nloops; k >= 1; --k) {
        SetLoop& loop = ctx.loops[static_cast<std::size_t>(k)];
        // One more step of room gives one more pass; a step below 1 counts as 1. Nested loops over
        // the same set are all extended.
        if (loop.set == q) loop.limit += std::max(loop.step, 1);
    }
}

void emptyMembers(ExecContext& ctx) {
    const std::int32_t q = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    const std::int32_t status = emptySet(ctx.pool, ctx.state, q);
    // Runs before the status is tested, so the context is refreshed after a failure as well.
    ctx.rebase();
    if (status == 1) ctx.fail(XERR_MEMORY);
    else if (status == 4) ctx.overflow();
}

// The operands are the set number and two inline texts, each a length word followed by its packed
// characters. If the texts pack into 2 and 1 words, p1 is ip + 2, p2 is ip + 5 and ip ends at ip +
// 6, the last operand word.
void rangeMembers(ExecContext& ctx) {
    const std::int32_t q = ctx.word(ctx.ip + 1);
    const std::int32_t p1 = ctx.ip + 2;
    const std::string first(ctx.inlineText(p1).substr(0, 64));
    const std::int32_t p2 = p1 + 1 + textWords(std::max(ctx.word(p1), 0));
    const std::string second(ctx.inlineText(p2).substr(0, 64));
    ctx.ip = p2 + textWords(std::max(ctx.word(p2), 0));
    // A range may only fill an empty set; existing members are neither replaced nor extended.
    if (memberCount(ctx.pool, ctx.state, q) >= 1) {
        failOnSet(ctx, XERR_REDEFINED, q);
        return;
    }
    const std::int32_t status = addRangeMembers(ctx.pool, ctx.state, q, first, second);
    ctx.rebase();
    // These statuses differ from those in insertMember: here 1 is a bad range and 2 is lack of
    // memory.
    switch (status) {
    case 1: ctx.fail(XERR_BADRANGE); return;
    case 2: ctx.fail(XERR_MEMORY); return;
    case 3: ctx.fail(XERR_BLOCKSIZE); return;
    default:
        if (ctx.sp >= 1) --ctx.sp;
        return;
    }
}

}  // namespace

namespace {
// Before a set changes: the open loops walking agreeing members go on through their
// conditions from the member they stand on, and the members' index is forgotten.
void unbindLoops(ExecContext& ctx) {
    for (std::int32_t k = 1; k <= ctx.nloops; ++k) ctx.loops[static_cast<std::size_t>(k)].bounded = false;
    ctx.boundMembers.clear();
}
}  // namespace

// The result says only whether the opcode belongs here. A handler that failed still returns true,
// and the error is left in the context.
bool runSetChangeOp(ExecContext& ctx, std::int32_t op) {
    // Other opcodes must leave the loops bound, hence the test before the switch.
    if (op == OP_INSERT || op == OP_NULLSET || op == OP_ITERATESET) unbindLoops(ctx);
    switch (op) {
    case OP_INSERT: insertMember(ctx); return true;
    case OP_NULLSET: emptyMembers(ctx); return true;
    case OP_ITERATESET: rangeMembers(ctx); return true;
    default: return false;
    }
}

}  // namespace calc
