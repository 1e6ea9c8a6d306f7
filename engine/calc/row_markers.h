// The frequent row markers of model expressions, inline: the instruction loop runs them
// itself and runModelRowOp (model_statement_rows.cpp) through the same routines. Each
// finds ctx.ip on its instruction and leaves it on its last word.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/calc/executor.h"
#include "engine/compiler/instruction_code.h"

namespace calc::rowmark {

// Clears the marks of the variables the mark list names (model_statement_rows.cpp).
void clearMarkedVars(ExecContext& ctx);

inline void clearRowMarks(ExecContext& ctx) {
    if (ctx.marks > 0) [[unlikely]]
        clearMarkedVars(ctx);
    ctx.marks = 0;
    ctx.rowVarCount = 0;
}

inline void beginRow(ExecContext& ctx) {
    clearRowMarks(ctx);
    ctx.rowOpen = true;
    ctx.rowStart = ctx.ip;
    *ctx.args.counter15 = 0;
    ctx.NAILRW = ctx.level >= 1 ? ctx.levelTag[static_cast<std::size_t>(ctx.level)] : 0;
    ctx.NOTDFL = 0;
    ctx.assignPending = false;
}

inline void nameRow(ExecContext& ctx) {
    *ctx.args.counter15 = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    ctx.rowStart = ctx.ip + 1;
}

// False when the levels are full (the run ended).
inline bool beginLoop(ExecContext& ctx) {
    if (ctx.level + 1 > MAXLOOPLEVELS) [[unlikely]] {
        ctx.args.record->INTS[2] = ctx.ip;
        ctx.fail(XERR_LOOPS);
        return false;
    }
    ++ctx.level;
    const auto l = static_cast<std::size_t>(ctx.level);
    ctx.levelTag[l] = ctx.levelTag[l - 1];
    ctx.levelFlag[l] = ctx.levelFlag[l - 1];
    return true;
}

inline void endLoop(ExecContext& ctx) {
    ctx.level = std::max(1, ctx.level - 1);
    ctx.NOTDFL = 0;
}

inline void openCondition(ExecContext& ctx) { ctx.condDepth += 1; }

// A condition or subscript that does not come out a number makes the row (or, outside a
// row, the level) undefined for this pass.
[[gnu::noinline]] inline void undefinedCondition(ExecContext& ctx) {
    *ctx.args.failed = -1;
    ctx.setNumber(ctx.sp, 0);
    if (ctx.rowOpen) {
        ctx.args.record->INTS[0] = *ctx.args.counter15;
        ctx.args.record->INTS[2] = ctx.rowStart;
        ctx.NOTDFL = -1;
    } else {
        ctx.levelFlag[static_cast<std::size_t>(ctx.level)] = 0;
    }
}

inline void endCondition(ExecContext& ctx) {
    ctx.condDepth -= 1;
    const std::int32_t i = ctx.sp;
    if (ctx.calcMode || i < 1) return;
    if (ctx.kind[i] == KIND_NUMBER) ctx.index[i] = -1;
    else ctx.combineKinds(i, 1);
    if (ctx.kind[i] != KIND_NUMBER) undefinedCondition(ctx);
    // The guard of a named row leaves the row's name in counter 15.
    if (ctx.ip + 5 <= *ctx.args.last && ctx.word(ctx.ip + 1) == OP_IFGOTO &&
        ctx.word(ctx.ip + 3) == OP_BEGROW && ctx.word(ctx.ip + 4) == OP_ROWNAME)
        *ctx.args.counter15 = ctx.word(ctx.ip + 5);
}

// The end of a row (model_statement_rows.cpp); ctx.ip stays on its type word.
void endRow(ExecContext& ctx);

}  // namespace calc::rowmark
