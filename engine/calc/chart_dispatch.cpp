// The executor's chart statements: the template chart @CHART, driven here through the
// host's chart-settings callbacks, and the typed charts and function plots, handed to
// their builders. Each opcode's operand is the argument count.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/calc/chart_builders.h"
#include "engine/calc/function_rules.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/value_stores.h"
#include "engine/eval/evaluator_support.h"

namespace calc {
namespace {

// Run statuses of the chart statements (COMPERR: messages 329, 330, 331).
constexpr std::int32_t XERR_CHART = 108;
constexpr std::int32_t XERR_CHARTTYPE = 109;
constexpr std::int32_t XERR_CHARTARG = 110;
constexpr std::int32_t MAXROWNAME = 800;
constexpr std::int32_t TEMPLATEARGS = 6;

// Modes of the legend and axis-label texts.
constexpr std::int32_t MODE_SETNAME_EMPTY = 0;
constexpr std::int32_t MODE_NONE = 1;
constexpr std::int32_t MODE_SETNAME = 2;
constexpr std::int32_t MODE_TEXT = 3;

// An empty text counts as blank too, because the search then also finds nothing.
bool blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string setName(ExecContext& ctx, std::int32_t q) {
    std::array<char, NAMEWIDTH + 1> buffer{};
    std::int32_t set = q, len = 0;
    GETSETNAME(ctx.pool, ctx.state, &set, buffer.data(), &len);
    return {buffer.data(), static_cast<std::size_t>(std::clamp(len, 0, NAMEWIDTH))};
}

// The common start: output flushed, the variable layout whole again, deferred errors raised.
bool prepareChart(ExecContext& ctx, std::int32_t lo) {
    PRINTB();
    if (ctx.state->GROWNCOUNT > 0) {
        std::int32_t request = 0, status = 0;
        FIXVARLAYOUT(ctx.pool, ctx.state, &request, &status);
        ctx.rebase();
        if (status != 0) {
            ctx.fail(XERR_MEMORY);
            return false;
        }
    }
    if (ctx.hasDeferred() && ctx.sp >= lo) {
        // The highest tag of all the arguments is moved to the top entry, which is the one raise
        // is given. Without arguments lo is sp + 1, and the test above skips this.
        const std::int32_t t = ctx.maxTag(lo, ctx.sp);
        ctx.tag[ctx.sp] = t;
        if (t >= 1) {
            ctx.raise(ctx.sp);
            return false;
        }
    }
    return true;
}

// The sets that the arguments' attributes and sets stand on, computed before they are read.
bool computeArguments(ExecContext& ctx, std::int32_t lo) {
    // Entries of other kinds leave q at 0 and are passed over, as is an attribute that belongs to
    // no set.
    for (std::int32_t i = lo; i <= ctx.sp; ++i) {
        std::int32_t q = 0;
        if (ctx.kind[i] == KIND_SETREF) q = ctx.index[i];
        else if (ctx.kind[i] == KIND_ATTRREF) q = ::attributeSet(ctx.pool, ctx.state, ctx.index[i]);
        if (q >= 1 && !ctx.computeObject(q)) return false;
    }
    return true;
}

// Template name of argument i; false (with the status) when it has none.
bool templateName(ExecContext& ctx, std::int32_t i, std::string& name, std::int32_t& status) {
    // Text is taken as it stands, even when empty; names looked up for an attribute, row or
    // variable must not be empty.
    std::array<char, MAXROWNAME + 1> buffer{};
    std::int32_t len = 0, n = ctx.index[i], room = MAXROWNAME;
    switch (ctx.kind[i]) {
    case KIND_STRING: name = std::string(ctx.stringAt(i)); return true;
    // The same name the caller uses when the statement has no arguments at all.
    case KIND_OMITTED: name = "*"; return true;
    case KIND_ATTRREF: GTATTR(ctx.pool, ctx.state, &n, buffer.data(), &len); break;
    case KIND_ROWFAMILY: GTROWN(ctx.pool, ctx.state, &n, buffer.data(), &room, &len); break;
    case KIND_VARREF: GTSCLR(ctx.pool, ctx.state, &n, buffer.data(), &room, &len); break;
    default: status = XERR_CHARTARG; return false;
    }
    name.assign(buffer.data(), static_cast<std::size_t>(std::clamp(len, 0, MAXROWNAME)));
    if (name.empty()) {
        status = XERR_CHART;
        return false;
    }
    return true;
}

// Steps 3 on of the template chart; a status other than 0 deletes the chart.
std::int32_t templateSettings(ExecContext& ctx, std::int64_t* handle, std::int32_t lo, std::int32_t n) {
    // Turns an argument number into its stack entry: with lo 7, argument 3 is entry 9.
    auto arg = [&](std::int32_t k) { return lo + k - 1; };
    // An argument past the end and one left out in the middle are treated alike. The test of k
    // comes first, so no entry above the arguments is read.
    auto present = [&](std::int32_t k) { return k <= n && ctx.kind[arg(k)] != KIND_OMITTED; };
    if (n > TEMPLATEARGS) return XERR_CHARTARG;
    std::string name = "*";
    std::int32_t status = 0;
    if (n >= 1 && !templateName(ctx, arg(1), name, status)) return status;
    if (CHARTTEMPLATESTRING(handle, name.c_str(), 1) == 0) return XERR_CHART;
    if (present(2)) {
        if (!ctx.isString(arg(2))) return XERR_CHARTARG;
        const std::string type(ctx.stringAt(arg(2)));
        if (CHARTTYPE(handle, type.c_str(), 1) == 0) return XERR_CHARTTYPE;
    }
    if (present(3)) {
        if (!ctx.isString(arg(3))) return XERR_CHARTARG;
        std::string header(ctx.stringAt(arg(3)));
        // A header of blanks is still sent, but as an empty text.
        if (blank(header)) header.clear();
        if (CHARTHEADER(handle, header.c_str(), 1) == 0) return XERR_CHART;
    }
    // Legend and axis labels: a text, or the name of a set.
    for (std::int32_t k : {4, 5}) {
        if (!present(k)) continue;
        const std::int32_t i = arg(k);
        std::string text;
        std::int32_t mode = MODE_TEXT;
        if (ctx.isString(i)) {
            text = std::string(ctx.stringAt(i));
            // A blank text asks for no legend or labels, which differs from leaving the argument
            // out: then the callback is not called.
            if (blank(text)) mode = MODE_NONE;
        } else if (ctx.kind[i] == KIND_SETREF) {
            text = setName(ctx, ctx.index[i]);
            // Only the axis labels tell an unnamed set apart; a legend keeps MODE_SETNAME even
            // with an empty name.
            mode = k == 5 && text.empty() ? MODE_SETNAME_EMPTY : MODE_SETNAME;
        } else {
            return XERR_CHARTARG;
        }
        const std::int32_t ok = k == 4 ? CHARTLEGEND(handle, &mode, text.c_str(), 1)
                                       : CHARTAXISLABELS(handle, &mode, text.c_str(), 1);
        if (ok == 0) return XERR_CHART;
    }
    std::int32_t bins = ctx.state->OPTIONCOPIES.NUMBIN;
    if (present(6)) {
        const std::int32_t i = arg(6);
        if (ctx.kind[i] != KIND_NUMBER && ctx.kind[i] != KIND_VARREF) return XERR_CHARTARG;
        // Limited while still a double, since converting a value beyond the 32-bit range is
        // undefined. 12.7 gives 12 bins; zero, a negative value or NaN gives 0.
        const double x = std::min(ctx.val[i], static_cast<double>(GROWLIMIT));
        bins = x > 0 ? static_cast<std::int32_t>(x) : 0;
    }
    // Sent in every case, with the NUMBIN option when argument 6 is absent.
    if (CHARTHISTOBINS(handle, &bins) == 0) return XERR_CHART;
    return 0;
}

// The statement's argument count (its operand word) and the stack entry of its first
// argument; 0 (the run ended) when the stack holds fewer.
std::int32_t chartArguments(ExecContext& ctx, std::int32_t* n) {
    *n = ctx.word(ctx.ip + 1);
    // Leaves ip on the operand word, where the executor expects it after a handler.
    ctx.ip += 1;
    // Only entries above the frame base belong to this statement. With sp 10 and base 6 there are
    // four, so a count of 5 is an internal error.
    if (*n < 0 || ctx.sp - ctx.frameBase() < *n) {
        ctx.internalError();
        return 0;
    }
    // With sp 10 and three arguments the first is entry 8; with none this is 11, one above the
    // stack.
    return ctx.sp - *n + 1;
}

// Creates the chart's settings, fills them from the arguments, displays them and deletes them.
// Failures after creation are gathered in status instead of returning at once, so that the delete
// is always reached.
void templateChart(ExecContext& ctx) {
    std::int32_t n = 0;
    const std::int32_t lo = chartArguments(ctx, &n);
    if (lo == 0) return;
    if (!prepareChart(ctx, lo)) return;
    std::int64_t handle = 0;
    if (CHARTCREATE(ctx.state, &handle) == 0) return ctx.fail(XERR_CHART);
    ctx.rebase();
    std::int32_t status = templateSettings(ctx, &handle, lo, n);
    if (status == 0 && CHARTDISPLAY(&handle) == 0) status = XERR_CHART;
    // The settings belong to the chart window once it is shown.
    if (CHARTDELETE(&handle) == 0 && status == 0) status = XERR_CHART;
    ctx.rebase();
    if (status != 0) return ctx.fail(status);
    ctx.releaseTemps();
    // A chart statement leaves no result, so its arguments are simply dropped.
    ctx.sp = lo - 1;
}

void typedChart(ExecContext& ctx, std::int32_t opcode) {
    std::int32_t n = 0;
    const std::int32_t lo = chartArguments(ctx, &n);
    if (lo == 0) return;
    if (!prepareChart(ctx, lo) || !computeArguments(ctx, lo)) return;
    std::int32_t op = opcode, status = 0;
    // The builder gets the addresses of the first argument's entries and reads n entries upward
    // from them, hence argument 1 first.
    CALCCHART(ctx.pool, ctx.state, &op, &n, &ctx.val[lo], &ctx.index[lo], &ctx.kind[lo], &status);
    ctx.rebase();
    // These are the builder's own statuses, not run statuses, and are translated here: 1, a bad
    // argument, falls to the default.
    switch (status) {
    case 0: break;
    case 2: return ctx.fail(XERR_CHART);
    case 3:
    case 4: return ctx.fail(XERR_MEMORY);
    default: return ctx.fail(XERR_CHARTARG);
    }
    ctx.releaseTemps();
    ctx.sp = lo - 1;
}

void functionPlot(ExecContext& ctx, std::int32_t opcode) {
    std::int32_t n = 0;
    const std::int32_t lo = chartArguments(ctx, &n);
    if (lo == 0) return;
    PRINTB();
    if (n < 9) return ctx.fail(XERR_CHARTARG);
    if (!prepareChart(ctx, lo)) return;
    // Kept because the plot may add variables; the executor is told the difference afterwards.
    const std::int32_t before = ctx.state->VARCOUNT;
    std::int32_t op = opcode, status = 0;
    CHARTFUNCPLOT(ctx.pool, ctx.state, &op, &n, &ctx.val[lo], &ctx.index[lo], &ctx.kind[lo], &status);
    ctx.rebase();
    switch (status) {
    case 0: break;
    case XERR_MEMORY: return ctx.fail(XERR_MEMORY);
    case XERR_CHART:
    case XERR_CHARTARG: return ctx.fail(status);
    // The status of a failed procedure run ends here and is reported as XERR_ARGS, not under its
    // own number.
    default: return ctx.fail(XERR_ARGS);
    }
    if (ctx.state->VARCOUNT > before) ctx.variablesGrew(ctx.state->VARCOUNT - before);
    ctx.releaseTemps();
    ctx.sp = lo - 1;
}

}  // namespace

// Typed charts are recognised by a range of opcodes, so an opcode numbered between OP_CHARTBAR and
// OP_CHARTGANTT goes to typedChart unless a test above has taken it. New chart opcodes must be
// numbered with this in mind.
bool runChartOp(ExecContext& ctx, std::int32_t opcode) {
    if (opcode == OP_CHART) {
        templateChart(ctx);
        return true;
    }
    if (opcode == OP_CHARTPCURVE || opcode == OP_CHARTPCONTOU || opcode == OP_CHARTPSURFAC) {
        functionPlot(ctx, opcode);
        return true;
    }
    if (opcode >= OP_CHARTBAR && opcode <= OP_CHARTGANTT) {
        typedChart(ctx, opcode);
        return true;
    }
    return false;
}

}  // namespace calc
