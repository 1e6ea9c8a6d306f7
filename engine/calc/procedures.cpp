// Calls of calc procedures inside one run: the call frames, arguments by position and the
// switch to the procedure code block.
#include <algorithm>

#include "engine/calc/executor.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/set_tables.h"

namespace calc {

namespace {

// Runs procedure calls within one run by pointing the instruction loop at other code. A call
// checks its arguments on the stack, records a frame, switches CODEBLOCK to the procedure code and
// jumps. The body then copies arguments by position from the frame's base, and the end instruction
// restores what the frame saved. Calls may nest up to MAXCALLS.
bool procedureArgument(std::int32_t k) {
    return k == KIND_NUMBER || k == KIND_STRING || k == KIND_ROWREF || k == KIND_VARREF ||
           k == KIND_VARDEP || k == KIND_ATTRREF || k == KIND_ROWFAMILY;
}

void callProcedure(ExecContext& ctx) {
    KSMTYPE* s = ctx.state;
    if (ctx.depth >= MAXCALLS) {
        ctx.args.record->INTS[0] = MAXCALLS;
        ctx.fail(XERR_CALLDEPTH);
        return;
    }
    const std::int32_t p = ctx.word(ctx.ip + 1);
    const std::int32_t nprocs = s->SYMTABS[11].COUNT;
    const std::int32_t first = settab::word(ctx.pool, s, s->PROCSEG, p);
    const std::int32_t next = settab::word(ctx.pool, s, s->PROCSEG, std::int64_t{p} + 1);
    // The code of procedure p covers the words first to next - 1; with first 11 and next 25 the
    // last word becomes 24.
    if (p < 1 || p > nprocs || first < 1 || next < first || s->PROCCODE < 1) {
        ctx.internalError();
        return;
    }
    const std::int32_t n = std::max(0, settab::word(ctx.pool, s, s->PROCARGS, p));
    if (n > ctx.sp) {
        ctx.internalError();
        return;
    }
    // With sp 7 and n 2 this checks entries 6 and 7, and argBase becomes 5. It comes before the
    // frame is made, so a refused argument leaves depth and CODEBLOCK untouched.
    for (std::int32_t i = ctx.sp - n + 1; i <= ctx.sp; ++i) {
        if (ctx.tag[i] > 0 || !procedureArgument(ctx.kind[i])) {
            ctx.fail(XERR_PROCARG);
            return;
        }
    }
    // Only the outermost call may set this: in a nested call CODEBLOCK is already the procedure
    // code.
    if (ctx.depth == 0) ctx.outerCode = s->CODEBLOCK;
    CallFrame& f = ctx.calls[static_cast<std::size_t>(++ctx.depth)];
    f.procedure = p;
    f.savedCode = s->CODEBLOCK;
    f.argBase = ctx.sp - n;
    f.nargs = n;
    // This is the operand, the last word of the call instruction, where the return leaves ip.
    f.returnIp = ctx.ip + 1;
    f.indexBase = ctx.nframe;
    f.savedLast = *ctx.args.last;
    s->CODEBLOCK = s->PROCCODE;
    ctx.rebase();
    ctx.ip = first;
    *ctx.args.last = next - 1;
    ctx.jumped = true;
}

void returnFromProcedure(ExecContext& ctx) {
    if (ctx.depth < 1) return;
    const CallFrame& f = ctx.calls[static_cast<std::size_t>(ctx.depth)];
    ctx.nframe = f.indexBase;
    ctx.ip = f.returnIp;
    *ctx.args.last = f.savedLast;
    ctx.state->CODEBLOCK = f.savedCode;
    ctx.rebase();
    // Drops the arguments together with whatever the body left above them.
    ctx.sp = f.argBase;
    --ctx.depth;
}

void pushArgument(ExecContext& ctx) {
    const std::int32_t k = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    if (ctx.depth < 1) {
        ctx.internalError();
        return;
    }
    const std::int32_t from = ctx.calls[static_cast<std::size_t>(ctx.depth)].argBase + k;
    if (k < 1 || from > ctx.sp) {
        ctx.internalError();
        return;
    }
    // The argument itself stays in place, so the body can read it again.
    if (ctx.push(0)) ctx.copyEntry(ctx.sp, from);
}

}  // namespace

bool runProcedureOp(ExecContext& ctx, std::int32_t op) {
    switch (op) {
    case OP_EXECPROC: callProcedure(ctx); return true;
    case OP_ENDPROC: returnFromProcedure(ctx); return true;
    case OP_PUSHDUMMYVAR: pushArgument(ctx); return true;
    case OP_PROCPTR:
        ctx.ip += 1;
        ctx.push(0, KIND_PROCREF, ctx.word(ctx.ip));
        return true;
    case OP_PUSHDEFARG: ctx.push(0, KIND_OMITTED, -1); return true;
    default: return false;
    }
}

}  // namespace calc
