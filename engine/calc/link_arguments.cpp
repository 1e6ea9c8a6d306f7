/*
 * Guards and then discards a statement's arguments: the largest tag is raised from the top entry,
 * and popping runs downwards so that later text blocks go before earlier ones.
 */
#include "engine/calc/link_arguments.h"

#include "engine/calc/executor.h"

namespace calc {

bool argumentsClean(ExecContext& ctx, std::int32_t lo) {
    if (!ctx.hasDeferred() || lo > ctx.sp) return true;
    const std::int32_t t = ctx.maxTag(lo, ctx.sp);
    if (t < 1) return true;
    ctx.tag[ctx.sp] = t;
    ctx.raise(ctx.sp);
    return false;
}

void popTo(ExecContext& ctx, std::int32_t lo) {
    for (std::int32_t i = ctx.sp; i >= lo; --i)
        if (ctx.isString(i)) ctx.releaseIfNewest(ctx.index[i]);
    ctx.sp = lo - 1;
}

}  // namespace calc
