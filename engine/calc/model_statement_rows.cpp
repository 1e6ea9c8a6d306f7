// The structure markers of model expressions (rows, loops, conditions), the pass rule,
// the row records the structural analyser takes over, the calc-mode completion of an
// assignment, @WARN and @BLOCKROW.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/calc/deferred_warnings.h"
#include "engine/calc/executor.h"
#include "engine/calc/row_markers.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/accessors.h"
#include "engine/core/model_arrays.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/messages/error_header.h"

namespace calc {

namespace {

constexpr std::int32_t XERR_BLOCKROW = 119;
constexpr std::int32_t WORK_FIRST = 64;

// The ten work arrays in model mode.
enum WorkArray : std::size_t {
    // These numbers index work, workUsed and workCap alike, so the three must stay in step.
    ROW_STARTS = 0,
    ROW_NAMES = 1,
    ROW_TYPES = 2,
    ROW_FRAMES = 3,
    // Running totals: row r's frame ends at entry r here and begins after the entry before it.
    ROW_FRAMEENDS = 4,
    ROW_VARCOUNTS = 5,
    ROW_VARS = 6,
    BLOCK_ROWS = 7,
};

// The current pass, read through the arguments on each use; values fixed earlier carry a lower
// number.
std::int32_t ipass(const ExecContext& ctx) { return *ctx.args.option; }

// Shares its critical section with the warning output below, so that lines from parallel runs do
// not mix.
void trace(ExecContext& ctx, const std::string& line) {
#pragma omp critical(kesmo_exec_output)
    PUTLINE(ctx.state, &ctx.state->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
}

// Resolved from the handle on each use, because growing an array may move it.
std::int32_t* workData(const ExecContext& ctx, std::size_t k) {
    return static_cast<std::int32_t*>(accessors_detail::heldArray(ctx.args.work[k]));
}

// Work array k grown to room for `extra` more int32 entries, at least doubling (from 64
// entries); false (error 19) when it cannot grow.
[[gnu::noinline]] bool grow(ExecContext& ctx, std::size_t k, std::int32_t extra) {
    std::int32_t& cap = ctx.workCap[k];
    // An array that is not allocated has no room, whatever capacity was noted before.
    if (*ctx.args.work[k] == 0) cap = 0;
    const std::int64_t need = std::int64_t{ctx.workUsed[k]} + extra;
    if (need <= cap) return true;
    const std::int32_t type = BT_INT;
    // Examples: capacity 0 and need 1 give 64, capacity 64 and need 65 give 128, capacity 64 and
    // need 300 give 300. The sums are made in 64 bits, so doubling cannot overflow.
    const std::int64_t want = std::max({std::int64_t{WORK_FIRST}, 2 * std::int64_t{cap}, need});
    std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(want, INT32_MAX - 32)), st = 0;
    // The limit near INT32_MAX may cut the size below the need; that counts as a failure without
    // an allocation being tried.
    if (n < need) st = 1;
    else ALLOCARRAY(&type, &n, ctx.args.work[k], &st);
    if (st != 0) {
        ctx.fail(XERR_WORKARRAY);
        return false;
    }
    // Noted after success alone, so a failed growth does not claim room that is not there.
    cap = n;
    return true;
}

// Room for `extra` more int32 entries in work array k; false (error 19) when it cannot grow.
inline bool reserve(ExecContext& ctx, std::size_t k, std::int32_t extra) {
    if (*ctx.args.work[k] != 0 && std::int64_t{ctx.workUsed[k]} + extra <= ctx.workCap[k]) [[likely]]
        return true;
    return grow(ctx, k, extra);
}

// Appends one int32 to work array k; false (error 19) when it cannot grow.
inline bool append(ExecContext& ctx, std::size_t k, std::int32_t value) {
    if (ctx.workUsed[k] >= ctx.workCap[k] || *ctx.args.work[k] == 0) [[unlikely]] {
        if (!grow(ctx, k, 1)) return false;
    }
    workData(ctx, k)[ctx.workUsed[k]++] = value;
    return true;
}

// i counts from 1, while append writes at the zero-based count.
std::int32_t workWord(const ExecContext& ctx, std::size_t k, std::int32_t i) {
    return workData(ctx, k)[i - 1];
}

const std::int32_t* markedVars(const ExecContext& ctx) {
    return static_cast<const std::int32_t*>(accessors_detail::heldArray(ctx.args.markList));
}

// The frame of a new row: for a named row the primitive sets of the open loops, then the
// loops' current member positions.
bool appendFrame(ExecContext& ctx) {
    // A loop set without parents is primitive and stands for itself; a set derived from two others
    // adds both. An unnamed row gets the member positions alone. The end is appended last, when
    // the frame's length is known.
    if (*ctx.args.counter15 != 0) {
        for (std::int32_t k = 1; k <= ctx.nloops; ++k) {
            const std::int32_t q = ctx.loops[static_cast<std::size_t>(k)].set;
            const std::int32_t d = parentCount(ctx.pool, ctx.state, q);
            if (d == 0) {
                if (!append(ctx, ROW_FRAMES, q)) return false;
                continue;
            }
            for (std::int32_t j = 1; j <= d; ++j)
                if (!append(ctx, ROW_FRAMES, parentSet(ctx.pool, ctx.state, q, j))) return false;
        }
    }
    for (std::int32_t i = 1; i <= ctx.nframe; ++i)
        if (!append(ctx, ROW_FRAMES, ctx.frame[static_cast<std::size_t>(i)])) return false;
    return append(ctx, ROW_FRAMEENDS, ctx.workUsed[ROW_FRAMES]);
}

// Adds one entry per row to the parallel arrays, so that the same number finds a row's start,
// name, type, frame end and variable count. A failed append returns at once, with the failure
// already in the context.
void recordRow(ExecContext& ctx, std::int32_t type) {
    *ctx.args.numdef += 1;
    if (ctx.state->TRACELEVEL >= 3)
        trace(ctx, "      HAVE A NEW ROW, NUMDEF FOR THIS EXPRESSION= " + std::to_string(*ctx.args.numdef));
    if (!appendFrame(ctx)) return;
    if (!append(ctx, ROW_STARTS, ctx.rowStart) || !append(ctx, ROW_NAMES, *ctx.args.counter15) ||
        !append(ctx, ROW_TYPES, type))
        return;
    if (type == ROW_MIN || type == ROW_MAX) {
        // counter11 holds the number of the objective row, 0 while there is none; a second
        // objective fails, and the record points to its start.
        if (*ctx.args.counter11 != 0) {
            ctx.args.record->INTS[2] = ctx.rowStart;
            ctx.fail(XERR_OBJECTIVES);
            return;
        }
        *ctx.args.counter11 = *ctx.args.numdef;
    }
    const std::int32_t k = ctx.workUsed[ROW_VARCOUNTS];
    // The counts are running totals: rows with 3 and 2 marked variables store 3 and 5, so the
    // second row's variables are entries 4 and 5.
    const std::int32_t before = k > 0 ? workWord(ctx, ROW_VARCOUNTS, k) : 0;
    if (!append(ctx, ROW_VARCOUNTS, before + ctx.marks)) return;
    if (ctx.marks > 0) {
        // The room is made before workData is called for the copy, since growth may move the
        // block.
        if (!reserve(ctx, ROW_VARS, ctx.marks)) return;
        std::copy_n(markedVars(ctx), ctx.marks, workData(ctx, ROW_VARS) + ctx.workUsed[ROW_VARS]);
        ctx.workUsed[ROW_VARS] += ctx.marks;
    }
    // Has to follow the copy, which still needs the mark list.
    rowmark::clearRowMarks(ctx);
}

}  // namespace

// Closes a row in one of three ways: a row not due in this pass is dropped, a calc-mode row stores
// its pending assignment, and another new row is recorded. Deferred errors of the finished
// expression are raised before that choice.
void rowmark::endRow(ExecContext& ctx) {
    if (ctx.NOTDFL != 0) *ctx.args.failed = -1;
    const std::int32_t pass = ipass(ctx);
    // In pass 3 a row with NAILRW 2 is new; in calc mode NAILRW 3 counts too. A row with NOTDFL
    // set is new in neither case.
    const bool isNew = ctx.NOTDFL == 0 && (ctx.NAILRW == pass - 1 || (ctx.calcMode && ctx.NAILRW == pass));
    const std::int32_t type = ctx.word(ctx.ip + 1);
    // Steps over the row type, which is the operand word of this instruction.
    ctx.ip += 1;
    ctx.rowOpen = false;
    if (ctx.sp >= 1 && ctx.tag[ctx.sp] > 0) {
        ctx.raise(ctx.sp);
        return;
    }
    ctx.sp = ctx.frameBase();
    // These two types leave no row record and store no assignment here.
    if (type == ROW_DECL || type == ROW_CALC) return;
    if (ctx.state->TRACELEVEL >= 3) {
        trace(ctx, "      END OF CON IN XECUTES, NUROW= " + std::to_string(isNew ? -1 : 0));
        trace(ctx, "      NAILRW, IPASS, NOTDFL= " + std::to_string(ctx.NAILRW) + " " +
                       std::to_string(pass) + " " + std::to_string(ctx.NOTDFL));
    }
    // The row's state is reset, so that a pending assignment does not carry over to the next row.
    if (!isNew) {
        ctx.NOTDFL = 0;
        ctx.assignPending = false;
        return;
    }
    if (ctx.calcMode) {
        // In calc mode a row is valid just as an assignment; a plain constraint or objective has
        // nothing to store.
        if (!ctx.assignPending) {
            ctx.fail(XERR_NOTCALC);
            return;
        }
        storeAssignment(ctx);
        ctx.NOTDFL = 0;
        return;
    }
    recordRow(ctx, type);
    ctx.NOTDFL = 0;
}

namespace {

// The statement must end at the next instruction (LINEMARKs aside).
bool endsHere(ExecContext& ctx) {
    // A line mark takes two words, its opcode and an operand, hence the step of 2. The search
    // stops at the last word, so a cut-off program answers false.
    std::int32_t p = ctx.ip + 1;
    while (p + 1 <= *ctx.args.last && ctx.word(p) == OP_LINEMARK) p += 2;
    return p <= *ctx.args.last && ctx.word(p) == OP_ENDROW;
}

// Expects the text in entry 1 and the condition in entry 2, with nothing after the call in the
// statement. A condition that is not yet known sets counter12 to -1 and gives no warning now.
void warn(ExecContext& ctx) {
    if (ctx.calcMode) {
        ctx.fail(XERR_NOTCALC);
        return;
    }
    if (ctx.sp != 2 || !endsHere(ctx) || !ctx.isString(1)) {
        ctx.args.record->INTS[2] = ctx.ip;
        ctx.fail(XERR_WARN);
        return;
    }
    double condition = 0;
    if (ctx.kind[2] == KIND_NUMBER) {
        condition = ctx.val[2];
    } else if (ctx.kind[2] == KIND_VARREF) {
        const std::int32_t v = ctx.index[2];
        // Keeps GROWLIMIT when the variable is out of range or the table of fixing passes is not
        // there, so that it is not taken as fixed.
        std::int32_t fixed = GROWLIMIT, one = 1;
        if (v >= 1 && v <= ctx.state->VARCOUNT && settab::holds(ctx.state, ctx.state->VARFIXPASS))
            PEEKI4(blockPtr<std::int32_t>(ctx.pool, ctx.state, ctx.state->VARFIXPASS) + (v - 1), &one, &fixed);
        // The value counts when it was fixed in an earlier pass: in pass 3, a variable marked 2 is
        // used and one marked 3 is not.
        if (fixed <= ipass(ctx) - 1) condition = ctx.val[2];
        else *ctx.args.counter12 = -1;
    } else {
        *ctx.args.counter12 = -1;
    }
    if (condition != 0) {
        std::string text(ctx.stringAt(1));
        // With a sink in place the text is collected there; otherwise it is shown at once.
        if (std::vector<std::string>* pending = deferredwarn::sink(); pending != nullptr) {
            pending->push_back(std::move(text));
        } else {
            std::int32_t start = 1, count = static_cast<std::int32_t>(text.size()), cancel = 0;
#pragma omp critical(kesmo_exec_output)
            DOWARN(ctx.state, text.c_str(), &start, &count, &cancel);
        }
    }
    ctx.endStatement(true);
}

// Takes 2.9999999 as 3 and refuses 2.5. The limit fits an int32, so callers can cast w; NaN fails
// the first comparison. w is set even when the answer is false.
bool wholeNumber(double v, double& w) {
    w = std::round(v);
    return std::fabs(v - w) <= 1e-6 && std::fabs(w) <= GROWLIMIT;
}

// The stack holds the block number in entry 1, then the row's indexes, and the row reference on
// top.
void blockRow(ExecContext& ctx) {
    if (ctx.calcMode) {
        ctx.fail(XERR_NOTCALC);
        return;
    }
    // Outside the pass in which the row is new the statement is just ended, so that a block record
    // is not added twice.
    if (ctx.NAILRW != ipass(ctx) - 1) {
        ctx.endStatement(true);
        return;
    }
    if (ctx.sp < 2 || ctx.kind[ctx.sp] != KIND_ROWREF) {
        ctx.fail(XERR_BLOCKROW);
        return;
    }
    const std::int32_t r = ctx.index[ctx.sp];
    const std::int32_t n = settab::word(ctx.pool, ctx.state, ctx.state->ROWNIDX, r);
    // Entries 1 and sp are not indexes: with sp = 4 the row must have two.
    if (n != ctx.sp - 2) {
        ctx.fail(XERR_UNSUPPORTED);
        return;
    }
    for (std::int32_t i = 1; i <= ctx.sp; ++i) {
        if (ctx.tag[i] > 0) {
            ctx.raise(i);
            return;
        }
    }
    if (!endsHere(ctx) || ctx.kind[1] != KIND_NUMBER) {
        ctx.fail(XERR_BLOCKROW);
        return;
    }
    double block = 0;
    // Block 0 is accepted; negative and fractional numbers are not.
    if (!wholeNumber(ctx.val[1], block) || block < 0) {
        ctx.fail(XERR_BLOCKROW);
        return;
    }
    // Collected first, so that a bad index fails before part of a record is written.
    std::vector<std::int32_t> indexes;
    for (std::int32_t i = 2; i < ctx.sp; ++i) {
        double w = 0;
        if (!ctx.needNumber(i)) return;
        if (!wholeNumber(ctx.val[i], w)) {
            ctx.fail(XERR_BLOCKROW);
            return;
        }
        indexes.push_back(static_cast<std::int32_t>(w));
    }
    // The record, then a 0 that is not counted so that the array always ends with 0.
    if (!append(ctx, BLOCK_ROWS, r) || !append(ctx, BLOCK_ROWS, static_cast<std::int32_t>(block)))
        return;
    for (std::int32_t w : indexes)
        if (!append(ctx, BLOCK_ROWS, w)) return;
    if (!append(ctx, BLOCK_ROWS, *ctx.args.sourceLine) || !append(ctx, BLOCK_ROWS, 0)) return;
    ctx.workUsed[BLOCK_ROWS] -= 1;
    ctx.endStatement(true);
}

}  // namespace

// Only the variables the list names were marked: cleared one by one, not by range.
void rowmark::clearMarkedVars(ExecContext& ctx) {
    // Before the first mark neither array need exist, and there is nothing to clear.
    if (*ctx.args.markArray == 0 || *ctx.args.markList == 0) return;
    const std::int32_t* list = markedVars(ctx);
    auto* mark = static_cast<std::int8_t*>(accessors_detail::heldArray(ctx.args.markArray));
    for (std::int32_t i = 0; i < ctx.marks; ++i)
        if (list[i] >= 1) mark[list[i] - 1] = 0;
}

// The pending flag is dropped before the checks, so a failed store is not tried again by a later
// row. The slot counts from 1 and is checked against the variable count before the arrays are
// written.
void storeAssignment(ExecContext& ctx) {
    KSMTYPE* s = ctx.state;
    const std::int32_t v = ctx.assignSlot;
    ctx.assignPending = false;
    if (v < 1 || v > s->VARCOUNT || !settab::holds(s, s->VARVALUES) ||
        !settab::holds(s, s->VARSTATUS)) {
        ctx.internalError();
        return;
    }
    blockPtr<double>(ctx.pool, s, s->VARVALUES)[v - 1] = ctx.assignValue;
    blockPtr<std::int32_t>(ctx.pool, s, s->VARSTATUS)[v - 1] = 6;
    // The pass before the current one is noted, which is what warn compares with: stored in pass
    // 3, the variable gets 2 and counts as fixed in that pass.
    if (settab::holds(s, s->VARFIXPASS))
        blockPtr<std::int32_t>(ctx.pool, s, s->VARFIXPASS)[v - 1] = ipass(ctx) - 1;
    s->CALCASSIGNS += 1;
}

// The last group of markers needs no action at run time; true is answered so that the caller does
// not take them for foreign opcodes.
bool runModelRowOp(ExecContext& ctx, std::int32_t op) {
    switch (op) {
    case OP_BEGROW: rowmark::beginRow(ctx); return true;
    case OP_ROWNAME: rowmark::nameRow(ctx); return true;
    case OP_ENDROW: rowmark::endRow(ctx); return true;
    case OP_BEGFOR: rowmark::beginLoop(ctx); return true;
    case OP_ENDFOR: rowmark::endLoop(ctx); return true;
    case OP_BEGCND:
    case OP_BEGSUBSCR: rowmark::openCondition(ctx); return true;
    case OP_ENDCND:
    case OP_ENDSUBSCR: rowmark::endCondition(ctx); return true;
    case OP_WARN: warn(ctx); return true;
    case OP_BLOCKROW: blockRow(ctx); return true;
    case OP_STOPGEN:
    case OP_BEGINGEN:
    case OP_NOP:
    case OP_CONVEXROW:
    case OP_QCONVEXROW:
    case OP_CONCAVEROW: return true;
    default: return false;
    }
}

}  // namespace calc
