/*
 * Copies the option values held in the state block into the solver library's environment and
 * current model, translating those whose engine values differ from the library's. SETSOLVERPARAMS
 * runs the whole sequence and calls SETSOLVERLIMITS for the iteration and time limits. Both write
 * through ParamWriter, which passes each return code to ZSERRMSG; a failure does not stop the
 * later writes, and PARAMERRSHOWN keeps a run to one message. Environment and model handles must
 * both exist beforehand, since many options go to both.
 */
#include "engine/solver/solver_parameters.h"

#include <algorithm>
#include <cstring>

#include "engine/core/timers.h"
#include "engine/generate/thread_count.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Writes parameters and reports the first failure of a run.
class ParamWriter {
public:
    explicit ParamWriter(KSMTYPE* state) : state_(state) {}

    // The return code is copied because ZSERRMSG takes an address. PARAMERRSHOWN lives in the
    // state block, so the one-message rule holds across several writers, not just within this one.
    void check(std::int32_t rc) {
        std::int32_t code = rc;
        ZSERRMSG(nullptr, state_, &code, &state_->PARAMERRSHOWN);
    }
    void envInt(std::int32_t code, std::int32_t value) {
        check(ZSSETENVINTPARAMETER(&state_->ZSENVHANDLE, &code, &value));
    }
    void envReal(std::int32_t code, double value) {
        check(ZSSETENVDOUPARAMETER(&state_->ZSENVHANDLE, &code, &value));
    }
    void modelInt(std::int32_t code, std::int32_t value) {
        check(ZSSETMODELINTPARAMETER(&state_->ZSMODELHANDLE, &code, &value));
    }
    void modelReal(std::int32_t code, double value) {
        check(ZSSETMODELDOUPARAMETER(&state_->ZSMODELHANDLE, &code, &value));
    }
    void stocInt(std::int32_t code, std::int32_t value) {
        check(ZSSETMODELSTOCINTPARAMETER(&state_->ZSMODELHANDLE, &code, &value));
    }
    void stocReal(std::int32_t code, double value) {
        check(ZSSETMODELSTOCDOUPARAMETER(&state_->ZSMODELHANDLE, &code, &value));
    }
    // Environment, then model.
    void bothInt(std::int32_t code, std::int32_t value) {
        envInt(code, value);
        modelInt(code, value);
    }
    void bothReal(std::int32_t code, double value) {
        envReal(code, value);
        modelReal(code, value);
    }
    void externalSolver(std::int32_t code, const char* module) {
        check(ZSSETXSOLVERLIBRARY(&state_->ZSENVHANDLE, &code, module));
    }

private:
    KSMTYPE* state_;
};

constexpr std::int32_t kBigIterations = 2147483640;

// Whole seconds the run has taken so far; 0 before the timer started.
std::int32_t runSeconds(KSMTYPE* state) {
    const double start = state->RUNTIMER[0];
    if (start <= 0.0) return 0;
    const double now = TIMENOW(state);
    // An unusable clock reading, or one earlier than the start, counts as no time used, so the
    // full TIMLIM is then granted.
    if (now == BADTIME || now < start) return 0;
    return static_cast<std::int32_t>(now - start);
}

bool stochastic(const KSMTYPE* state) { return state->STOCSTAGES > 0; }

// The highest stage, negative when the model is not stochastic.
std::int32_t stageCount(const KSMTYPE* state) { return state->STOCSTAGES - 1; }

}  // namespace

// Levels 2 and up give two to the power level + 4, minus 2: level 2 gives 62, level 3 gives 126,
// level 27 gives 2147483646. From level 28 the result no longer fits and -2, its low 32 bits, is
// returned. The shift is done in 64 bits because power 31 is already too large for a signed 32-bit
// value.
std::int32_t probingCode(std::int32_t level) {
    if (level <= 0) return 1022;
    if (level == 1) return 0;
    const std::int32_t power = level + 4;
    if (power > 31) return -2;
    return static_cast<std::int32_t>((std::int64_t{1} << power) - 2);
}

// For a nonlinear model a nonzero MULTIS or NSLPSV returns MULTIS as it is, even 0. Otherwise only
// small models get five starts: 4 rows and 8 variables make 12 and give 5, one more variable gives
// 1.
std::int32_t multistartCount(const KSMTYPE* state) {
    const OptionCopies& o = state->OPTIONCOPIES;
    if (state->NLPMODEL < 1) return 1;
    if (o.MULTIS != 0 || o.NSLPSV != 0) return o.MULTIS;
    return state->NUMROWS + state->NUMVARS <= 12 ? 5 : 1;
}

extern "C" void ZSERRMSG(std::int32_t* pool, KSMTYPE* state, std::int32_t* code,
                         std::int32_t* reported) {
    if (*code <= 0 || (*reported & 1) != 0) return;
    state->ERRINT1 = *code;
    std::int32_t msg = 191;
    ERRMSH(pool, state, &msg);
    *reported = -1;
}

extern "C" void SETSOLVERLIMITS(KSMTYPE* state, std::int32_t* flags) {
    ParamWriter w(state);
    const OptionCopies& o = state->OPTIONCOPIES;
    const bool lifted = (*flags & 1) != 0;
    // ITRLIM 0 means no limit and becomes -1, except that code 3166 gets the large count instead.
    // With ITRLIM 500 both l and m are 500.
    const std::int32_t l = o.ITRLIM == 0 ? -1 : o.ITRLIM;
    const std::int32_t m = l == -1 ? kBigIterations : l;
    if (!lifted) {
        w.modelInt(4030, l);
        w.modelReal(5342, static_cast<double>(l));
        w.modelInt(3166, m);
        w.modelInt(2513, l);
        w.stocInt(6606, l);
    } else {
        w.modelInt(4030, -1);
        w.modelReal(5342, -1.0);
        w.modelInt(3166, m);
        w.modelInt(2513, -1);
        w.stocInt(6606, -1);
        // Lifting does not drop the limits altogether: 3166 and 1558 still carry the iteration
        // limit, and 1559 below still carries the time.
        w.modelReal(1558, static_cast<double>(l));
    }
    std::int32_t t = -1;
    // TIMLIM 100 after 30 seconds leaves 70. The floor of 1 keeps a spent limit from reaching 0 or
    // -1, the latter being what is written for no limit.
    if (o.TIMLIM > 0) t = std::max(o.TIMLIM - runSeconds(state), 1);
    const std::int32_t timed = lifted ? -1 : t;
    for (std::int32_t code : {5300, 1252, 6406}) w.bothInt(code, timed);
    if (!lifted) w.bothInt(1559, t);
    w.stocReal(6616, static_cast<double>(timed));
    if (lifted) w.bothInt(1559, t);
}

extern "C" void SETSOLVERPARAMS(KSMTYPE* state) {
    // Set before the first write, because any failure below may show its message at once.
    std::strcpy(state->ERRFILE, "ZSsetParameter");
    ParamWriter w(state);
    const OptionCopies& o = state->OPTIONCOPIES;
    const std::int32_t threads = GETNUMTHREADS(state);

    w.bothInt(1251, 1);
    w.bothInt(1053, 0);
    w.bothInt(5409, threads != 1 && o.MTMODE != 2 ? 1 : 0);
    w.bothInt(2550, 1);
    w.modelInt(4034, 0);
    w.bothInt(1562, o.GLOBAL);
    w.bothInt(5417, o.GLOBAL);
    w.bothReal(1254, o.FLFTOL);
    w.bothReal(2506, o.FNFTOL);
    w.bothReal(5306, o.RELINT);
    w.bothReal(2507, o.NOPTOL);
    {
        std::int32_t a = 2, b = 0;
        if (o.DERCMP == 2) a = 1, b = 0;
        if (o.DERCMP == 3) a = 0, b = 3;
        if (o.DERCMP == 4) a = 0, b = 1;
        w.bothInt(2520, a);
        w.bothInt(2505, b);
    }
    std::int32_t none = 0;
    SETSOLVERLIMITS(state, &none);
    {
        std::int32_t a = 5, b = 10;
        if (o.CUTAPP == 0) a = 0, b = 0;
        if (o.CUTAPP == 1) a = 0, b = 1;
        w.bothInt(5317, a);
        w.bothInt(5318, b);
    }
    w.bothReal(5305, o.ABSINT);
    w.bothInt(5319, o.HEURIS);
    // Without a hurdle the switch is written as 0 rather than skipped, so a value set on the same
    // model by an earlier call does not stay in force.
    if (o.HURDLEFLAG != 0) {
        w.modelInt(5323, 1);
        w.modelReal(5322, o.HURDLE);
    } else {
        w.modelInt(5323, 0);
    }
    w.bothReal(5347, o.IPTOLA);
    w.bothReal(5308, std::max(o.IPTOLR, 1e-10));
    w.envInt(5301, o.TIM2RL);
    if (state->INTVARCOUNT > 0 && o.XSOLVR == 4) w.modelReal(5307, o.IPTOLR);
    w.modelInt(5301, o.TIM2RL);
    w.bothInt(5304, o.NODESL >= 1 && o.NODESL <= 6 ? o.NODESL : 4);
    w.bothInt(2509, o.NSTEEP);
    w.bothInt(2508, o.NCRASH);
    w.bothInt(2510, o.NSLPDR);
    w.bothInt(2511, o.SELCON);
    w.bothInt(5303, probingCode(o.PRBLVL));
    w.bothInt(4041, o.REDUCE != 0 ? 126 : 0);
    w.bothInt(4029, o.SCALEM);
    w.bothInt(4031, o.PRIMPR == 1 ? 1 : o.PRIMPR == 2 ? 0 : -1);
    w.bothInt(4037, o.DUALPR >= 1 && o.DUALPR <= 4 ? o.DUALPR - 1 : -1);
    w.bothInt(1266, o.DUALCO != 0 ? 1 : 0);
    w.bothInt(5326, o.BRANDR);
    w.bothInt(5335, o.BRANPR != 0 ? 4 : 0);
    w.bothInt(5324, o.STRONG);
    const bool quadratic = state->MODELCLASS >= 4 && state->MODELCLASS <= 6;
    w.bothInt(5328, quadratic ? 3 : o.REOPTB);
    w.bothInt(5327, o.REOPTX);
    w.bothInt(5309, o.MAXCTP);
    w.bothReal(5311, o.RCTLIM);
    // Each cut option has to be 0 or 1, since the sum acts as a bit mask: a 2 in GUBCTS would look
    // like FLWCTS. Bit 14 is set regardless. With every switch here at 1 the mask is 20478; BASCTS
    // adds 4096 for 5314 only, giving 24574 there.
    const std::int32_t mask = 2 * o.GUBCTS + 4 * o.FLWCTS + 8 * o.LFTCTS + 16 * o.PLOCTS +
                              32 * o.DISCTS + 64 * o.KNPCTS + 128 * o.LATCTS + 256 * o.GOMCTS +
                              512 * o.COFCTS + 1024 * o.GCDCTS + 2048 * o.OBJCTS + 16384;
    w.bothInt(5314, mask + 4096 * o.BASCTS);
    w.bothInt(5315, mask);
    state->MULTISTARTS = multistartCount(state);
    w.bothInt(2521, state->MULTISTARTS);
    w.modelInt(2519, o.USEQPR);
    // A second stage or GLOBAL 1 forces 1 here whatever LNRISE says; stageCount is above 0 only
    // from STOCSTAGES 2 up.
    w.modelInt(2514, o.GLOBAL == 1 || stageCount(state) > 0 ? 1 : o.LNRISE);
    w.modelReal(5338, o.LNBIGM);
    w.modelReal(5339, o.LNDLTA);
    w.modelInt(5310, o.MAXCTR);
    w.modelInt(5334, o.HUMNTM);
    w.modelInt(1027, o.DECOMP == 1 ? 2 : 1);
    w.bothReal(6400, o.GLBOPT);
    w.bothReal(6404, o.GLBDLT);
    w.bothReal(6405, o.GLBVBD);
    w.bothInt(6417, o.GLBUBD);
    w.bothInt(6408, o.GLBBRN);
    w.bothInt(6412, o.GLBBXS);
    w.bothInt(6414, o.GLBREF == 1 ? 2 : o.GLBREF == 2 ? 6 : o.GLBREF == 3 ? 18 : 0);
    w.bothInt(2523, o.NLPVER);
    if (o.NLPVER == 4) w.externalSolver(10, SOLVERDLLPATH);
    w.bothInt(1552, o.DBGCLD >= 1 && o.DBGCLD <= 3 ? o.DBGCLD : 0);
    w.bothInt(1553, o.DBGWRM >= 1 && o.DBGWRM <= 3 ? o.DBGWRM : 0);
    w.bothInt(2524, o.LCRASH);
    w.bothInt(1256, 1 - o.BCROSS);
    w.bothInt(1251, o.BCROSS);
    w.bothReal(1257, o.LOPTOL);
    w.bothInt(2526, o.SECORD);
    w.bothReal(5355, o.BIGMVL);
    w.bothInt(4032, o.REFRAQ == 0 ? 200 : o.REFRAQ);
    if (state->TRACELEVEL > 0) w.modelInt(6619, 7);
    if (!stochastic(state)) {
        w.stocReal(6641, o.SPBIGM);
    } else {
        // STOCSTAGES 1 gives stages 0: a stochastic model with a single stage, for which SPEXPV is
        // ignored and 6634 is set.
        const std::int32_t stages = stageCount(state);
        w.stocInt(6601, o.SPSMSZ);
        w.stocInt(6611, (state->SAMPLERWORD & 1) != 0 ? 0 : o.SPSCON);
        w.stocInt(6602, o.SPSEED);
        w.stocInt(6603, o.SPMTHD - 1);
        w.stocInt(6632, o.SPMTHD == 2 || o.SPMTHD == 4 ? 1 : 0);
        w.stocInt(6609, stages != 0 ? o.SPEXPV : 0);
        if (stages == 0) w.stocInt(6634, -5);
        w.stocInt(6613, o.SPMAXS);
        w.stocReal(6641, o.SPBIGM);
    }
    w.bothInt(2501, o.NSLPSV == 0 ? 9 : 8);
    // The thread count falls back to 1 for a model with neither integer nor nonlinear parts when
    // LCORES is 2 or more, and again by MTMODE. Eight threads with MTMODE 2 and MODELCLASS 1
    // therefore end as 1.
    std::int32_t count = threads;
    if (state->INTVARCOUNT == 0 && state->NLPMODEL == 0 && o.LCORES >= 2) count = 1;
    if (o.MTMODE == 0 || (o.MTMODE == 2 && state->MODELCLASS == 1)) count = 1;
    w.bothInt(1048, count);
    w.bothInt(1049, o.MTMODE);
    w.bothInt(8016, o.BNPBLK == -1 ? 4 : o.BNPBLK == 1 ? 5 : o.BNPHEU);
    w.modelInt(5369, o.HEUCUT);
    if (o.HRDLMSFLAG != 0) {
        w.modelInt(2554, 1);
        w.modelReal(2553, o.HRDLMS);
    } else {
        w.modelInt(2554, 0);
    }
    w.modelInt(4044, o.XSOLVR);
    w.modelInt(4044, o.XSOLVR);
    if (o.XSOLVR > 0) w.externalSolver(o.XSOLVR, state->XSOLVRTEXT);
    w.bothInt(5397, o.REPROD > 0 ? 2 : 0);
    w.bothInt(2545, o.REPROD > 0 ? 400 : -1);
}
