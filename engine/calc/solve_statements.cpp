// Calc statements that act on the model as a whole: solve, generate, statistics, model
// transforms, the solution report, the next K-best solution, releasing a variable and
// the solver log.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc/function_rules.h"
#include "engine/compiler/instruction_code.h"
#include "engine/compiler/interrupt_polling.h"
#include "engine/core/host.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/core/timers.h"
#include "engine/datalinks/solver_log.h"
#include "engine/reports/solution_report.h"
#include "engine/solver/model_debugger.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/solve_info.h"
#include "engine/solver/solve_session.h"

namespace calc {

namespace {

// Run statuses of these statements (COMPERR maps them to engine errors).
constexpr std::int32_t XERR_NEEDTEXT = 27;
constexpr std::int32_t XERR_RELEASEARG = 31;
constexpr std::int32_t XERR_OPENFILE = 75;
constexpr std::int32_t XERR_SOLUARGS = 79;
constexpr std::int32_t XERR_CALCCMD = 101;
constexpr std::int32_t XERR_NEEDSUBMODEL = 114;
constexpr std::int32_t XERR_LIBRARY = 121;
constexpr std::int32_t XERR_KBEST = 139;

constexpr std::int32_t ACT_SOLVE = 8;
constexpr std::int32_t ACT_GEN = 9;
constexpr std::int32_t ACT_PICTURE = 10;
constexpr std::int32_t ACT_SMPI = 11;
constexpr std::int32_t ACT_DETEQ = 15;
constexpr std::int32_t ACT_DUALMODEL = 17;
constexpr std::int32_t ACT_SMPS = 18;
constexpr std::int32_t ACT_SCENARIO = 20;
constexpr std::int32_t ACT_STATS = 21;
constexpr std::int32_t ACT_NEXTKBEST = 27;

constexpr std::int32_t RELEASED = 2;  // variable status of a released variable
constexpr double SCENARIOMAX = 2147483640.0;
constexpr std::size_t TEXTMAX = 798;

void callSolver(ExecContext& ctx, std::int32_t action, std::int32_t n, std::int32_t* subs,
                std::int32_t option = 0, std::string_view file = {}) {
    std::string name = file.empty() ? std::string(" ") : std::string(file);
    std::int32_t act = action, count = n, outline = 0, opt = option, flags = 0;
    std::int32_t len = static_cast<std::int32_t>(name.size());
    std::int32_t none = 0;
    SOLVER(ctx.pool, ctx.state, &act, &count, n > 0 ? subs : &none, &outline, &opt, name.c_str(),
           &len, &flags);
    ctx.rebase();
    PRINTB();
}

// The inline submodel list at ip+1 copied into the index fields above the stack top;
// false when it would not fit.
bool copyInlineList(ExecContext& ctx, std::int32_t& n) {
    n = ctx.word(ctx.ip + 1);
    if (n < 0 || ctx.sp + n >= STACKSIZE) {
        ctx.overflow();
        return false;
    }
    for (std::int32_t k = 1; k <= n; ++k) ctx.index[ctx.sp + k] = ctx.word(ctx.ip + 1 + k);
    return true;
}

// After a generate-type action: an interrupt ends the section.
bool pollAfter(ExecContext& ctx) {
    switch (POLLINTERRUPT(ctx.state)) {
    case 1:
    case 4: ctx.fail(XERR_INTERRUPT); return false;
    case 2: ctx.fail(XERR_TIMELIMIT); return false;
    case 3: ctx.fail(XERR_ITERLIMIT); return false;
    default: return true;
    }
}

double runSeconds(KSMTYPE* state) {
    const double start = state->RUNTIMER[0];
    if (start < 0.0) return 0.0;
    const double now = TIMENOW(state);
    return now == BADTIME ? 0.0 : std::max(0.0, now - start);
}

// The run-time budget (TATSLV) may bring the solver's time limit forward: the deadline it
// sets, 0 for none. The caller puts the earlier limit back after the run.
std::int32_t bringLimitForward(KSMTYPE* s) {
    OptionCopies& o = s->OPTIONCOPIES;
    if (o.TATSLV == 0) return 0;
    const auto deadline = static_cast<std::int32_t>(std::lround(runSeconds(s) + o.TATSLV));
    if (o.TIMLIM == 0 || deadline < o.TIMLIM) o.TIMLIM = deadline;
    return deadline;
}

// After a solve or debug run: a stop it met ends the section, or the interrupt state is
// cleared for the next statement. A break (status 4) ends it only when breakEnds; else
// the solve just goes on with the next statement.
void afterRun(ExecContext& ctx, std::int32_t savedLimit, std::int32_t deadline, bool breakEnds) {
    KSMTYPE* s = ctx.state;
    const OptionCopies& o = s->OPTIONCOPIES;
    bool stop = false;
    switch (s->INTERRUPTSTATUS) {
    case 1: ctx.fail(XERR_INTERRUPT); stop = true; break;
    case 2:
        if (o.TATSLV == 0 || (savedLimit != 0 && deadline >= savedLimit) || o.KILLSC >= 1) {
            ctx.fail(XERR_TIMELIMIT);
            stop = true;
        }
        break;
    case 3:
        if (o.KILLSC >= 1) {
            ctx.fail(XERR_ITERLIMIT);
            stop = true;
        }
        break;
    case 4:
        if (breakEnds) {
            ctx.fail(XERR_INTERRUPT);
            stop = true;
        } else {
            RESETINTERRUPT(s);
        }
        break;
    default: break;
    }
    if (!stop) {
        s->INTERRUPTSTATUS = 0;
        s->SOLVESTOP = 0;
        s->ONCECOUNT = 0;
    }
}

void solveStatement(ExecContext& ctx) {
    std::int32_t n = 0;
    if (!copyInlineList(ctx, n)) return;
    KSMTYPE* s = ctx.state;
    OptionCopies& o = s->OPTIONCOPIES;

    const std::int32_t savedCode = s->CODEBLOCK;
    if (ctx.depth >= 1 && ctx.outerCode >= 1) s->CODEBLOCK = ctx.outerCode;
    const std::int32_t savedLimit = o.TIMLIM;
    const std::int32_t deadline = bringLimitForward(s);

    callSolver(ctx, ACT_SOLVE, n, &ctx.index[static_cast<std::size_t>(ctx.sp) + 1]);

    s->CODEBLOCK = savedCode;
    o.TIMLIM = savedLimit;
    ctx.rebase();
    PRINTB();
    ctx.ip += 1 + n;
    afterRun(ctx, savedLimit, deadline, false);
}

// @DEBUG: the debugger on the listed submodels, under the same deadline as a solve.
void debugStatement(ExecContext& ctx) {
    std::int32_t n = 0;
    if (!copyInlineList(ctx, n)) return;
    KSMTYPE* s = ctx.state;
    OptionCopies& o = s->OPTIONCOPIES;
    const std::int32_t savedLimit = o.TIMLIM;
    const std::int32_t deadline = bringLimitForward(s);
    const std::int32_t keepTimers = -1;
    DODEBUG(ctx.pool, s, &keepTimers, &n, &ctx.index[static_cast<std::size_t>(ctx.sp) + 1]);
    o.TIMLIM = savedLimit;
    ctx.rebase();
    PRINTB();
    ctx.ip += 1 + n;
    afterRun(ctx, savedLimit, deadline, true);
}

// @GEN and @STATS pass the list in place; the others copy it above the stack top first.
void listStatement(ExecContext& ctx, std::int32_t action, bool copy) {
    std::int32_t n = ctx.word(ctx.ip + 1);
    if (n < 0) return ctx.internalError();
    if (copy && !copyInlineList(ctx, n)) return;
    std::vector<std::int32_t> subs(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t k = 1; k <= n; ++k) subs[static_cast<std::size_t>(k - 1)] = ctx.word(ctx.ip + 1 + k);
    callSolver(ctx, action, n, subs.data());
    if (!pollAfter(ctx)) return;
    PRINTB();
    ctx.ip += 1 + n;
}

// Argument k of the count at ip+1: entries sp-count+1..sp.
std::int32_t argumentCount(ExecContext& ctx) {
    const std::int32_t k = ctx.word(ctx.ip + 1);
    if (k < 0 || k > ctx.sp) {
        ctx.internalError();
        return -1;
    }
    return k;
}

std::string takeText(ExecContext& ctx, std::int32_t i) {
    std::string text(ctx.stringAt(i).substr(0, TEXTMAX));
    ctx.releaseIfNewest(ctx.index[i]);
    return text;
}

// The operand counts every argument the compiler took: the scenario and m submodels.
void scenarioStatement(ExecContext& ctx) {
    const std::int32_t m = ctx.word(ctx.ip + 1) - 1;
    if (m < 0 || ctx.sp < m + 1) return ctx.fail(XERR_CALCCMD);
    const std::int32_t lo = ctx.sp - m;
    if (ctx.kind[lo] != KIND_NUMBER) return ctx.fail(XERR_CALCCMD);
    std::vector<std::int32_t> subs(static_cast<std::size_t>(m) + 1, 0);
    for (std::int32_t k = 1; k <= m; ++k) {
        if (ctx.kind[lo + k] != KIND_SUBMODEL) return ctx.fail(XERR_CALCCMD);
        subs[static_cast<std::size_t>(k - 1)] = ctx.index[lo + k];
    }
    const double v = std::clamp(ctx.val[lo], -SCENARIOMAX, SCENARIOMAX);
    const auto scenario = static_cast<std::int32_t>(std::trunc(v + 0.5));
    ctx.sp = lo - 1;
    callSolver(ctx, ACT_SCENARIO, m, subs.data(), scenario);
    if (!pollAfter(ctx)) return;
    ++ctx.ip;
}

void stochasticFileStatement(ExecContext& ctx, std::int32_t action) {
    const std::int32_t k = argumentCount(ctx);
    if (k < 0) return;
    if (k < 1) return ctx.fail(XERR_NEEDTEXT);
    const std::int32_t lo = ctx.sp - k + 1;
    if (!ctx.isString(lo)) return ctx.fail(XERR_NEEDTEXT);
    std::vector<std::int32_t> subs(static_cast<std::size_t>(k), 0);
    for (std::int32_t j = 1; j < k; ++j) {
        if (ctx.kind[lo + j] != KIND_SUBMODEL) return ctx.fail(XERR_NEEDSUBMODEL);
        subs[static_cast<std::size_t>(j - 1)] = ctx.index[lo + j];
    }
    const std::string file = takeText(ctx, lo);
    ctx.sp = lo - 1;
    callSolver(ctx, action, k - 1, subs.data(), 0, file);
    if (!pollAfter(ctx)) return;
    ++ctx.ip;
}

std::string objectName(ExecContext& ctx, std::int32_t kind, std::int32_t index) {
    KSMTYPE* s = ctx.state;
    std::int32_t table = 0, n = index;
    if (kind == KIND_ATTRREF) table = SYMKIND_ATTR;
    else if (kind == KIND_ROWFAMILY) table = SYMKIND_ROW;
    else if (kind == KIND_VARREF) {
        // Scalar variables fill the bottom of the variable table, in the order of their names.
        if (index < 1 || index > s->NUMSCALARS) return {};
        table = SYMKIND_SCALAR;
    }
    if (table == 0 || n < 1 || n > symbolCount(*s, table)) return {};
    return std::string(settab::slotName(ctx.pool, s, s->SYMTABS[table].NAMEBLK, n));
}

void solutionReport(ExecContext& ctx) {
    const std::int32_t k = argumentCount(ctx);
    if (k < 0) return;
    const std::int32_t lo = ctx.sp - k + 1;
    bool haveKind = false, haveHeader = false;
    std::int32_t reportKind = 1, objKind = 0, objIndex = 0;
    std::string header;
    for (std::int32_t i = lo; i <= ctx.sp; ++i) {
        const std::int32_t kd = ctx.kind[i];
        if (kd == KIND_NUMBER) {
            if (haveKind) return ctx.fail(XERR_SOLUARGS);
            haveKind = true;
            reportKind = static_cast<std::int32_t>(ctx.val[i]);
        } else if (kd == KIND_STRING) {
            if (haveHeader) return ctx.fail(XERR_SOLUARGS);
            haveHeader = true;
            header = std::string(ctx.stringAt(i).substr(0, TEXTMAX));
        } else if (kd == KIND_ATTRREF || kd == KIND_ROWFAMILY || kd == KIND_VARREF) {
            objKind = kd;
            objIndex = ctx.index[i];
        } else {
            return ctx.fail(XERR_SOLUARGS);
        }
    }
    std::string name = objKind != 0 ? objectName(ctx, objKind, objIndex) : std::string();
    OptionCopies& o = ctx.state->OPTIONCOPIES;
    const std::int32_t savedTerse = o.OUTLEVEL;
    o.OUTLEVEL = 0;
    RESULTSUMMARY(ctx.pool, ctx.state);
    std::int32_t all = reportKind, show = 0, stochastic = 0;
    // The report writes the header by its length, so the NUL is not counted.
    std::int32_t headerLen = static_cast<std::int32_t>(header.size());
    std::int32_t nameLen = static_cast<std::int32_t>(name.size());
    OUTSOL(ctx.pool, ctx.state, &all, header.c_str(), &headerLen, name.c_str(), &nameLen, &show,
           &stochastic);
    o.OUTLEVEL = savedTerse;
    ctx.rebase();
    ctx.sp = lo - 1;
    PRINTB();
    ++ctx.ip;
}

// The next best solution excludes the current one in the model still in the solver, so
// it needs a binary variable and a solution to go on from (optimal, feasible or locally
// optimal).
void nextKBest(ExecContext& ctx) {
    const KSMTYPE* s = ctx.state;
    const std::int32_t st = s->SOLSTATUS;
    const bool solutionOk = st == 1 || st == 5 || st == 8;
    if (s->BINVARCOUNT < 1 || !solutionOk || s->ZSMODELHANDLE == 0) return ctx.fail(XERR_KBEST);
    callSolver(ctx, ACT_NEXTKBEST, 0, nullptr);
}

void releaseVariable(ExecContext& ctx) {
    if (ctx.sp < 1 || ctx.kind[ctx.sp] != KIND_VARREF) return ctx.fail(XERR_RELEASEARG);
    KSMTYPE* s = ctx.state;
    const std::int32_t v = ctx.index[ctx.sp];
    if (v < 1 || v > s->VARCOUNT || s->VARSTATUS < 1) return ctx.fail(XERR_RELEASEARG);
    blockPtr<std::int32_t>(ctx.pool, s, s->VARSTATUS)[v - 1] = RELEASED;
    --ctx.sp;
}

void solverLogStatement(ExecContext& ctx) {
    const std::int32_t k = argumentCount(ctx);
    if (k < 0) return;
    const std::int32_t lo = ctx.sp - k + 1;
    ctx.sp = lo - 1;
    ++ctx.ip;
    KSMTYPE* s = ctx.state;
    if (k == 0) {
        CLOSESOLVERLOG(s);
        return;
    }
    if (!ctx.isString(lo)) return ctx.fail(XERR_NEEDTEXT);
    const std::string file = takeText(ctx, lo);
    char name[KSM_TEXTLEN + 1] = {};
    std::memcpy(name, file.data(), file.size());
    std::int32_t append = 0, keep = 0, level = s->OPTIONCOPIES.SOLVLG;
    const std::int32_t rc = OPENSOLVERLOG(s, name, &append, &keep, &level);
    if (rc == 0) return;
    SAVEERRSTATE(ctx.pool, s, ctx.args.record);
    ctx.fail(rc == 1 ? XERR_OPENFILE : XERR_LIBRARY);
}

}  // namespace

bool runSolveOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_SOLVE: solveStatement(ctx); break;
    case OP_DEBUG: debugStatement(ctx); break;
    case OP_GEN: listStatement(ctx, ACT_GEN, false); break;
    case OP_STATS: listStatement(ctx, ACT_STATS, false); break;
    case OP_PICTURE: listStatement(ctx, ACT_PICTURE, true); break;
    case OP_GENXDE: listStatement(ctx, ACT_DETEQ, true); break;
    case OP_GENDUAL: listStatement(ctx, ACT_DUALMODEL, true); break;
    case OP_GENSCEN: scenarioStatement(ctx); break;
    case OP_SMPS: stochasticFileStatement(ctx, ACT_SMPS); break;
    case OP_SMPI: stochasticFileStatement(ctx, ACT_SMPI); break;
    case OP_SOLU: solutionReport(ctx); break;
    case OP_NEXTKBEST: nextKBest(ctx); break;
    case OP_RELEASE: releaseVariable(ctx); break;
    case OP_SOLVERLOG: solverLogStatement(ctx); break;
    case OP_PUSHSUBM:
        if (ctx.push(0, KIND_SUBMODEL, ctx.word(ctx.ip + 1))) ++ctx.ip;
        break;
    default: return false;
    }
    return true;
}

}  // namespace calc
