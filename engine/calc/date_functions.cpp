// Calendar dates and scalar times (@YMD2STM, @STM2YR .. @STM2DWK, @STMNOW, @STM2YMD) and
// the ordering statements @SORT and @RANK.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/calc/function_rules.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/index_sorts.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/timers.h"
#include "engine/messages/message_format.h"

namespace calc {
namespace {

using fnrules::arg;
using fnrules::domainFailure;
using fnrules::plain;
using fnrules::prepare;
using fnrules::result;

// A variable's status once a calc statement has given it its value.
constexpr std::int32_t STATUS_ASSIGNED = 6;

// The limit is the largest 32-bit integer, so a value that passes can be cast to int32 without
// overflow. NaN fails the first comparison, and 2.5 fails the second.
bool whole(double x) { return std::fabs(x) <= 2147483647.0 && std::trunc(x) == x; }

// Stops at the first entry that is not plain. dateToTime passes the answer to domainFailure, so it
// has to be taken before combineKinds changes the stack kinds.
bool allPlain(const ExecContext& ctx, std::int32_t n) {
    for (std::int32_t i = 1; i <= n; ++i)
        if (!plain(ctx, n, i)) return false;
    return true;
}

// Slots count from 1. A slot outside the variable table, or a missing value block, makes this a
// silent no-op. The status is updated only if its block exists.
void assign(ExecContext& ctx, std::int32_t slot, double v) {
    KSMTYPE* s = ctx.state;
    if (slot < 1 || slot > s->VARCOUNT || s->VARVALUES < 1) return;
    blockPtr<double>(ctx.pool, s, s->VARVALUES)[slot - 1] = v;
    if (s->VARSTATUS >= 1) blockPtr<std::int32_t>(ctx.pool, s, s->VARSTATUS)[slot - 1] = STATUS_ASSIGNED;
}

void dateToTime(ExecContext& ctx) {
    if (!prepare(ctx, 6, fnrules::Skip::ErrorKind)) return;
    const std::int32_t lo = fnrules::lowest(ctx, 6);
    std::array<double, 6> part{};
    for (std::int32_t i = 0; i < 6; ++i) part[static_cast<std::size_t>(i)] = ctx.val[lo + i];
    std::array<std::int32_t, 6> kinds{};
    for (std::int32_t i = 0; i < 6; ++i) kinds[static_cast<std::size_t>(i)] = ctx.kind[lo + i];
    const bool constant = allPlain(ctx, 6);
    ctx.combineKinds(lo, 6);
    // Outside calc mode a combined kind other than a number ends the work here: the entry at lo
    // keeps that kind, and no date is computed from the values.
    if (!ctx.calcMode && ctx.kind[lo] != KIND_NUMBER) {
        ctx.sp = lo;
        return;
    }
    // The first five parts must be whole because they are cast to int32 below. Seconds are left
    // out of the test, so 12.5 seconds passes it.
    for (std::size_t i = 0; i < 5; ++i) {
        if (!whole(part[i])) return domainFailure(ctx, 6, constant);
    }
    std::int32_t y = static_cast<std::int32_t>(part[0]), mo = static_cast<std::int32_t>(part[1]),
                 d = static_cast<std::int32_t>(part[2]), h = static_cast<std::int32_t>(part[3]),
                 mi = static_cast<std::int32_t>(part[4]);
    double sec = part[5], t = 0;
    if (YMDHMS2STM(ctx.state, &y, &mo, &d, &h, &mi, &sec, &t) == 0)
        return domainFailure(ctx, 6, constant);
    // The six arguments shrink to one entry, with the time taking the place of the year and its
    // error tag cleared.
    ctx.sp = lo;
    ctx.val[lo] = t;
    ctx.tag[lo] = 0;
}

struct Parts {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, weekday = 0;
    double seconds = 0;
};

// The time comes in by value because STM2DMY wants an address. A false return means the time could
// not be split, and p must then not be used.
bool splitTime(KSMTYPE* state, double t, Parts& p) {
    return STM2DMY(state, &t, &p.year, &p.month, &p.day, &p.hour, &p.minute, &p.seconds,
                   &p.weekday) != 0;
}

// All parts are split at once and the opcode picks one. The default branch is the weekday, since
// runDateOp sends just the seven @STM2 opcodes here.
void timePart(ExecContext& ctx, std::int32_t opcode) {
    if (!prepare(ctx, 1)) return;
    Parts p;
    if (!splitTime(ctx.state, ctx.val[ctx.sp], p)) return domainFailure(ctx, 1, plain(ctx, 1, 1));
    double v = 0;
    switch (opcode) {
    case OP_STM2YR: v = p.year; break;
    case OP_STM2MON: v = p.month; break;
    case OP_STM2DAY: v = p.day; break;
    case OP_STM2HR: v = p.hour; break;
    case OP_STM2MIN: v = p.minute; break;
    case OP_STM2SEC: v = p.seconds; break;
    default: v = p.weekday; break;
    }
    result(ctx, 1, v);
}

// The first variable slot of an attribute and the distance between its elements: the
// attribute's set and its position among that set's attributes.
struct AttributeLayout {
    // Elements of the set's attributes are interleaved by member, so stride is the number of
    // attributes and position, counted from 1, picks one of them.
    std::int32_t set = 0, position = 0, base = 0, stride = 1, size = 0;
};

// Returns false once an error has been raised or the set could not be computed, and callers return
// at once. The set is computed before its base slot and member count are read.
bool attributeLayout(ExecContext& ctx, std::int32_t a, AttributeLayout& out) {
    const std::int32_t q = fnrules::attributeSet(ctx.pool, ctx.state, a, out.position);
    if (q == 0) {
        ctx.fail(XERR_NOTCALC);
        return false;
    }
    if (!ctx.computeObject(q)) return false;
    out.set = q;
    out.stride = std::max(settab::attributes(ctx.pool, ctx.state, q), 1);
    out.base = settab::get(ctx.pool, ctx.state, &KSMTYPE::SETVARBASE, q);
    out.size = memberCount(ctx.pool, ctx.state, q);
    return true;
}

// Members count from 1. With base 101, stride 3 and position 2, member 1 is slot 101 + 0 + 2 - 1 =
// 102 and member 2 is slot 105.
std::int32_t elementSlot(const AttributeLayout& l, std::int32_t member) {
    return l.base + (member - 1) * l.stride + l.position - 1;
}

void timeToParts(ExecContext& ctx) {
    ctx.ip += 1;
    const std::int32_t k = ctx.word(ctx.ip);
    // The operand word k is the number of targets. They lie below the time on the stack, so at
    // least k + 1 entries are needed.
    if (k < 1 || ctx.sp < k + 1) return ctx.internalError();
    const std::int32_t t = ctx.sp;
    if (!ctx.needNumber(t)) return;
    // A target cannot take a value that failed: the deferred error is raised here.
    if (ctx.tag[t] > 0) return ctx.raise(t);
    Parts p;
    if (!splitTime(ctx.state, ctx.val[t], p)) {
        ctx.args.record->INTS[0] = ctx.ip;
        ctx.args.record->INTS[2] = ctx.ip;
        return ctx.fail(XERR_ARITH);
    }
    // The weekday comes fourth, between day and hour, which differs from the field order in Parts.
    // Targets are filled by position, so this order decides what each one receives.
    const std::array<double, 7> parts = {double(p.year), double(p.month), double(p.day),
                                         double(p.weekday), double(p.hour), double(p.minute),
                                         p.seconds};
    const std::int32_t first = t - k;
    // A single attribute target takes all seven parts in its first seven members. A smaller set is
    // an error, and members after the seventh keep their values.
    if (k == 1 && ctx.kind[first] == KIND_ATTRREF) {
        AttributeLayout l;
        if (!attributeLayout(ctx, ctx.index[first], l)) return;
        if (l.size < 7) return ctx.fail(XERR_STM2YMDTARGETS);
        for (std::int32_t m = 1; m <= 7; ++m)
            assign(ctx, elementSlot(l, m), parts[static_cast<std::size_t>(m - 1)]);
    } else {
        if (k > 7) return ctx.fail(XERR_STM2YMDTARGETS);
        // Every target is checked before the first assignment, so a bad one leaves the others
        // unchanged. Omitted targets are accepted and skipped in both loops.
        for (std::int32_t i = 0; i < k && i < 7; ++i) {
            const std::int32_t e = first + i;
            if (ctx.kind[e] == KIND_OMITTED) continue;
            if (ctx.kind[e] != KIND_VARREF) return ctx.fail(XERR_NOTCALC);
        }
        for (std::int32_t i = 0; i < k; ++i) {
            const std::int32_t e = first + i;
            if (ctx.kind[e] == KIND_VARREF) assign(ctx, ctx.index[e], parts[static_cast<std::size_t>(i)]);
        }
    }
    // Removes the k targets and the time. With k = 7 and the time at entry 8, first is 1 and the
    // stack ends up empty.
    ctx.sp = first - 1;
}

// ---- @SORT and @RANK --------------------------------------------------------------------

constexpr std::int32_t KEY_NAMES = 1;

// The display names of q's members, each followed by a NUL, back to back.
bool memberNames(ExecContext& ctx, std::int32_t q, std::int32_t n, std::string& out) {
    std::int32_t set = q;
    const std::int32_t d = std::max(parentCount(ctx.pool, ctx.state, q), 1);
    std::vector<std::int32_t> tuple(static_cast<std::size_t>(d) + 1);
    std::vector<double> values(static_cast<std::size_t>(d));
    std::vector<std::int32_t> kinds(static_cast<std::size_t>(d), KIND_NUMBER);
    for (std::int32_t m = 1; m <= n; ++m) {
        // A set without parents has one value per member, its own index. For a derived set
        // SETTUPLE supplies one index per dimension, and a dimension count other than d is a
        // failure.
        if (parentCount(ctx.pool, ctx.state, q) == 0) {
            values[0] = m;
        } else {
            std::int32_t member = m, dim = 0;
            SETTUPLE(ctx.pool, ctx.state, &set, &member, &dim, tuple.data());
            if (dim != d) return false;
            for (std::int32_t i = 0; i < d; ++i) values[static_cast<std::size_t>(i)] = tuple[static_cast<std::size_t>(i)];
        }
        std::string name;
        if (memberText(ctx.pool, ctx.state, q, values.data(), kinds.data(), d, name) != 0) return false;
        out += name;
        out.push_back('\0');
    }
    return true;
}

void sortStatement(ExecContext& ctx, bool rank) {
    // The operands are k followed by k pairs of object and code. With k = 2 four words follow the
    // count, and ip is left on the last of them.
    ctx.ip += 1;
    const std::int32_t k = ctx.word(ctx.ip);
    const std::int32_t keysAt = ctx.ip + 1;
    ctx.ip += 2 * k;
    if (k < 1 || ctx.sp < 1) return ctx.internalError();
    if (ctx.kind[ctx.sp] != KIND_ATTRREF) return ctx.fail(XERR_NOTCALC);
    AttributeLayout target;
    if (!attributeLayout(ctx, ctx.index[ctx.sp], target)) return;
    const std::int32_t n = target.size;
    std::vector<std::int32_t> objects(static_cast<std::size_t>(k)), codes(static_cast<std::size_t>(k));
    for (std::int32_t j = 0; j < k; ++j) {
        objects[static_cast<std::size_t>(j)] = ctx.word(keysAt + 2 * j);
        codes[static_cast<std::size_t>(j)] = ctx.word(keysAt + 2 * j + 1);
    }
    // Holds at least one element, even for an empty set. With n = 0 both sorting branches and the
    // final loop are skipped, and the statement succeeds.
    std::vector<double> order(static_cast<std::size_t>(std::max(n, 1)));
    bool sorted = true;
    if (n > 0 && std::abs(codes.back()) == KEY_NAMES) {
        // A name key last: the members are ordered by their names.
        std::string names;
        if (!memberNames(ctx, target.set, n, names)) return ctx.fail(XERR_WORKARRAY);
        std::int32_t count = n, columns = 1;
        sorted = SORTIDXSTR(&count, &columns, names.c_str(), order.data()) != 0;
        // Names are sorted one way only, so a negative code turns the finished order round.
        if (codes.back() < 0) std::reverse(order.begin(), order.begin() + n);
    } else if (n > 0) {
        const std::int32_t columns = k + 1;
        std::vector<double> keys(static_cast<std::size_t>(n) * static_cast<std::size_t>(columns));
        for (std::int32_t j = 0; j < k; ++j) {
            // The sort has one direction, so a key with a negative code is negated: 3 and 7 become
            // -3 and -7, and 7 then comes first.
            const double sign = codes[static_cast<std::size_t>(j)] < 0 ? -1.0 : 1.0;
            std::vector<double> column(static_cast<std::size_t>(n));
            // Names cannot go into a numeric key table, so their ranks stand in for them.
            if (std::abs(codes[static_cast<std::size_t>(j)]) == KEY_NAMES) {
                std::string names;
                if (!memberNames(ctx, target.set, n, names)) return ctx.fail(XERR_WORKARRAY);
                std::int32_t count = n;
                RANKSTR(names.c_str(), &count, column.data());
            } else {
                AttributeLayout key;
                if (!attributeLayout(ctx, objects[static_cast<std::size_t>(j)], key)) return;
                // A key attribute may belong to a smaller set than the target. Members beyond its
                // size count as 0.
                for (std::int32_t m = 1; m <= n; ++m)
                    column[static_cast<std::size_t>(m - 1)] =
                        m <= key.size ? ctx.variableValue(elementSlot(key, m)) : 0;
            }
            // The table is stored row by row, one row per member. With k = 2 there are 3 columns,
            // so the second key of the third member is at 2 * 3 + 1 = 7.
            for (std::int32_t m = 0; m < n; ++m)
                keys[static_cast<std::size_t>(m * columns + j)] = sign * column[static_cast<std::size_t>(m)];
        }
        // The original position last, so that equal keys keep their order.
        for (std::int32_t m = 0; m < n; ++m) keys[static_cast<std::size_t>(m * columns + k)] = m + 1;
        std::int32_t count = n, cols = columns;
        sorted = SORTIDXR8(&count, &cols, keys.data(), order.data()) != 0;
    }
    if (!sorted) return ctx.fail(XERR_WORKARRAY);
    // The order lists member numbers. For 3, 1, 2 @SORT stores 3, 1, 2 in elements 1 to 3, while
    // @RANK stores the inverse: member 3 gets 1, member 1 gets 2 and member 2 gets 3.
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto member = static_cast<std::int32_t>(order[static_cast<std::size_t>(i - 1)]);
        if (rank) assign(ctx, elementSlot(target, member), i);
        else assign(ctx, elementSlot(target, i), member);
    }
    ctx.sp -= 1;
}

}  // namespace

// False means the opcode does not belong here. True says only that it was handled, and errors are
// reported through ctx.
bool runDateOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_YMD2STM: dateToTime(ctx); break;
    case OP_STM2YR: case OP_STM2MON: case OP_STM2DAY: case OP_STM2HR: case OP_STM2MIN:
    case OP_STM2SEC: case OP_STM2DWK:
        timePart(ctx, opcode);
        break;
    case OP_STMNOW: ctx.push(TIMENOW(ctx.state)); break;
    case OP_STM2YMDHMS: timeToParts(ctx); break;
    case OP_SORT: sortStatement(ctx, false); break;
    case OP_RANK: sortStatement(ctx, true); break;
    default: return false;
    }
    return true;
}

}  // namespace calc
