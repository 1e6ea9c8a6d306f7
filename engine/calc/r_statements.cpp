// The R statements of calc sections: object = @R( 'name'), @R( 'name') = object, and
// @RCMD( 'command' [, ...]). The session is opened by the first of them and kept; the
// transfer routines do the moving, here the stack is checked and results become errors.
#include <string>
#include <vector>

#include "engine/calc/error_state.h"
#include "engine/calc/executor.h"
#include "engine/calc/function_rules.h"
#include "engine/calc/link_arguments.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/model_arrays.h"
#include "engine/core/set_dependencies.h"
#include "engine/datalinks/r_data_transfer.h"
#include "engine/datalinks/r_link.h"

namespace calc {
namespace {

constexpr std::int32_t XERR_TEXTARG = 27, XERR_SETTWICE = 52, XERR_DERIVEDCOUNT = 53,
                       XERR_NOTINPARENT = 54, XERR_SETMEMORY = 51, XERR_DUPMEMBER = 116;
// Errors of the R statements: no link (379), a failed call (380), no R system library
// (381), no R_HOME (382), not numeric (384), a statement R cannot take (383).
constexpr std::int32_t XERR_RNOLINK = 141, XERR_RFAILED = 142, XERR_RNOLIBRARY = 143,
                       XERR_RNOHOME = 144, XERR_RNOTNUMERIC = 145, XERR_RSYNTAX = 146;
constexpr std::size_t kMaxCommand = 800;

void failWith(ExecContext& ctx, std::int32_t n) {
    SAVEERRSTATE(ctx.pool, ctx.state, ctx.args.record);
    ctx.fail(n);
}

// The error of a transfer status, and of a command's result r as status r + 1.
std::int32_t transferError(std::int32_t status) {
    switch (status) {
    case 1: return XERR_MEMORY;
    case 3: return XERR_RNOHOME;
    case 4: return XERR_RNOLIBRARY;
    case 6: return XERR_RNOTNUMERIC;
    case 14: return XERR_SETTWICE;
    case 15: return XERR_DERIVEDCOUNT;
    case 16: return XERR_DUPMEMBER;
    case 22: return XERR_SETMEMORY;
    case 23: return XERR_NOTINPARENT;
    default: return XERR_RFAILED;
    }
}

std::int32_t startError(std::int32_t result) {
    switch (result) {
    case RLINK_NOLINK: return XERR_RNOLINK;
    case RLINK_NORHOME: return XERR_RNOHOME;
    case RLINK_NOLIBRARY: return XERR_RNOLIBRARY;
    case RLINK_NOTNUMERIC: return XERR_RNOTNUMERIC;
    default: return XERR_RFAILED;
    }
}

// Opens the session when none is open; false (the run ended) when it cannot be.
bool sessionOpen(ExecContext& ctx) {
    const std::int32_t r = RLINKSTART(ctx.state);
    if (r == RLINK_OK) return true;
    failWith(ctx, startError(r));
    return false;
}

// object = @R( 'name').
void rInput(ExecContext& ctx) {
    const std::int32_t nobj = ctx.word(ctx.ip + 2), nargs = ctx.word(ctx.ip + 3);
    ctx.ip += 3;
    const std::int32_t args = ctx.sp - nargs + 1, lo = args - nobj;
    if (nobj < 0 || nargs < 0 || lo < 1) return ctx.internalError();
    for (std::int32_t i = args; i <= ctx.sp; ++i)
        if (!ctx.isString(i)) return ctx.fail(XERR_TEXTARG);
    if (!argumentsClean(ctx, args)) return;
    if (nobj != 1 || nargs != 1) return failWith(ctx, XERR_RSYNTAX);
    std::int32_t kind = ctx.kind[lo], target = ctx.index[lo];
    if (kind != KIND_VARREF && kind != KIND_ATTRREF && kind != KIND_SETREF)
        return failWith(ctx, XERR_RFAILED);
    const std::string name(ctx.stringAt(args).substr(0, kMaxCommand));
    if (!sessionOpen(ctx)) return;
    KSMTYPE* s = ctx.state;
    const std::int32_t before = s->VARCOUNT;
    // Values read count as assigned by the calc section.
    std::int32_t mark = *ctx.args.option - 1, status = 0;
    GETRDATA(ctx.pool, s, &target, &kind, &mark, name.c_str(), &status);
    ctx.rebase();
    if (status == 0 && kind == KIND_SETREF) {
        // New members give the attributes over the set their variables.
        RESOLVEOBJ(ctx.pool, s, &target, &status);
        if (status == 0 && s->GROWNCOUNT > 0) {
            std::int32_t request = 0;
            FIXVARLAYOUT(ctx.pool, s, &request, &status);
        }
        ctx.rebase();
        if (status != 0) status = 1;
    }
    if (status != 0) return failWith(ctx, transferError(status));
    if (s->VARCOUNT > before) ctx.variablesGrew(s->VARCOUNT - before);
    popTo(ctx, lo);
}

// @R( 'name') = object.
void rOutput(ExecContext& ctx) {
    const std::int32_t nargs = ctx.word(ctx.ip + 2), nobj = ctx.word(ctx.ip + 3);
    const std::int32_t args = ctx.sp - nargs + 1;
    if (nobj < 0 || nargs < 0 || args < 1) return ctx.internalError();
    for (std::int32_t i = args; i <= ctx.sp; ++i)
        if (!ctx.isString(i) && ctx.kind[i] != KIND_OMITTED) return ctx.fail(XERR_TEXTARG);
    if (!argumentsClean(ctx, args)) return;
    // The objects' (number, kind) pairs, line marks set aside.
    std::vector<std::int32_t> pairs;
    std::int32_t p = ctx.ip + 4;
    while (static_cast<std::int32_t>(pairs.size()) < 2 * nobj) {
        if (ctx.word(p) == OP_LINEMARK) {
            *ctx.args.sourceLine = ctx.word(p + 1);
        } else {
            pairs.push_back(ctx.word(p));
            pairs.push_back(ctx.word(p + 1));
        }
        p += 2;
    }
    KSMTYPE* s = ctx.state;
    if (s->GROWNCOUNT > 0) {
        std::int32_t request = 0, status = 0;
        FIXVARLAYOUT(ctx.pool, s, &request, &status);
        ctx.rebase();
        if (status != 0) return ctx.fail(XERR_MEMORY);
    }
    if (nargs != 1 || nobj != 1 || !ctx.isString(args)) return failWith(ctx, XERR_RSYNTAX);
    std::int32_t nameBlock = ctx.index[args], nNames = nargs, nObjects = nobj, status = 0;
    PUTRDATA(ctx.pool, s, &nameBlock, pairs.data(), &nNames, &nObjects, &status);
    ctx.rebase();
    switch (status) {
    case 0: break;
    case 1: return failWith(ctx, XERR_MEMORY);
    case 2: return failWith(ctx, XERR_RNOLINK);
    case 3: return failWith(ctx, XERR_RNOHOME);
    case 4: return failWith(ctx, XERR_RNOLIBRARY);
    case 6: return failWith(ctx, XERR_RNOTNUMERIC);
    case 7: return failWith(ctx, XERR_RSYNTAX);
    default: return failWith(ctx, XERR_RFAILED);
    }
    popTo(ctx, args);
    ctx.ip = p;
    ctx.jumped = true;
}

// @RCMD( 'command' [, ...]): each command in turn; the first failure ends the statement.
void rCommand(ExecContext& ctx) {
    ctx.ip += 1;
    const std::int32_t nargs = ctx.word(ctx.ip);
    const std::int32_t lo = ctx.sp - nargs + 1;
    if (nargs < 0 || lo < 1) return ctx.internalError();
    ctx.sp = lo - 1;
    for (std::int32_t i = lo; i < lo + nargs; ++i) {
        if (!ctx.isString(i)) return ctx.fail(XERR_TEXTARG);
        const std::string command(ctx.stringAt(i).substr(0, kMaxCommand));
        ctx.releaseIfNewest(ctx.index[i]);
        if (!sessionOpen(ctx)) return;
        const std::int32_t r =
            RLINKQUERY(&ctx.state->RMODULE, &ctx.state->RSESSION, command.c_str());
        if (r != RLINK_OK) return failWith(ctx, transferError(r + 1));
    }
}

}  // namespace

bool runRLinkOp(ExecContext& ctx, std::int32_t opcode) {
    if (opcode == OP_RCMD) {
        rCommand(ctx);
        return true;
    }
    if (opcode != OP_R) return false;
    if (ctx.word(ctx.ip + 1) == DATA_INPUT)
        rInput(ctx);
    else
        rOutput(ctx);
    return true;
}

}  // namespace calc
