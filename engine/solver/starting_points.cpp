#include "engine/solver/starting_points.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

namespace {

std::int32_t columnCount(KSMTYPE* state) {
    std::int32_t nvars = 0, ncons = 0;
    std::array<std::int32_t, 8> rest{};
    if (ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &nvars, &ncons, &rest[0], &rest[1], &rest[2],
                        &rest[3], &rest[4], &rest[5], &rest[6], &rest[7]) != 0)
        return -1;
    return nvars;
}

}  // namespace

extern "C" void PASSSTART(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    std::int32_t form = state->OPTIONCOPIES.IPSTRT;
    const bool integers = state->INTVARCOUNT > 0;
    if (form == 9) form = integers ? 8 : 7;
    if (form <= 0 || form > 8) return;
    // Every kind of model takes the current values (initial values or the last solution)
    // as its start: a nonlinear solver's local optimum depends on where it begins.
    const std::int32_t n = columnCount(state);
    if (n < 1) return;
    const std::int32_t extra = std::max(n - state->COLCOUNT, 0);
    const std::int32_t m = state->COLCOUNT;
    std::vector<double> all(static_cast<std::size_t>(n), 0.0), values;
    std::vector<std::int32_t> indexes;
    values.reserve(all.size());
    indexes.reserve(all.size());
    const bool integerOnly = form == 5 || form == 6 || form == 8;
    const bool whole = form == 4 || form == 6 || form == 8;
    const std::int32_t* colVar = blockPtr<std::int32_t>(pool, state, state->COLVARMAP) + state->GENBASE;
    const double* current = blockPtr<double>(pool, state, state->VARVALUES);
    const std::int32_t* isInt = blockPtr<std::int32_t>(pool, state, state->VARINTBLK);
    for (std::int32_t j = 1; j <= n - extra; ++j) {
        const std::int32_t v = j <= m ? colVar[j - 1] : 0;
        const double value = v >= 1 && v <= state->VARCOUNT ? current[v - 1] : 0.0;
        all[static_cast<std::size_t>(j - 1)] = value;
        if (integerOnly && (v < 1 || v > state->VARCOUNT || isInt[v - 1] == 0)) continue;
        values.push_back(whole ? std::trunc(value) : value);
        indexes.push_back(j - 1);
        if (state->TRACELEVEL > 0) {
            const std::string line = " PASSING POINT: " + std::to_string(j) + "   " +
                                     std::to_string(value);
            PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
        }
    }
    if (extra > 0 && form <= 4) {
        values.push_back(0.0);
        indexes.push_back(n - 1);
    }
    std::int32_t count = static_cast<std::int32_t>(values.size());
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t rc = 0;
    switch (form) {
    case 1: rc = ZSLOADVARSTARTPOINT(model, all.data()); break;
    case 2: rc = ZSLOADMIPVARSTARTPOINT(model, all.data()); break;
    case 3:
    case 5: rc = ZSLOADVARSTARTPOINTPARTIAL(model, &count, indexes.data(), values.data()); break;
    case 4:
    case 6: rc = ZSLOADMIPVARSTARTPOINTPARTIAL(model, &count, indexes.data(), values.data()); break;
    default: rc = ZSLOADPRIMALSTARTPOINT(model, &count, indexes.data(), values.data()); break;
    }
    if (rc != 0) {
        recordLibraryFailure(state, rc, "ZSloadPrimalStartPoint");
        std::int32_t msg = 191;
        ERRMSH(pool, state, &msg);
    }
}

extern "C" void LOADPRIORITIES(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    if (state->PRIORCOUNT < 1) return;
    const std::int32_t n = columnCount(state);
    if (n < 0) {
        *status = 2;
        return;
    }
    std::vector<std::int32_t> priorities(static_cast<std::size_t>(std::max(n, 1)), 0);
    const std::int32_t* vars = blockPtr<std::int32_t>(pool, state, state->PRIORVARS);
    const std::int32_t* prios = blockPtr<std::int32_t>(pool, state, state->PRIORVALUES);
    const std::int32_t* pos = blockPtr<std::int32_t>(pool, state, state->VARCOLPOS);
    for (std::int32_t e = 1; e <= state->PRIORCOUNT; ++e) {
        const std::int32_t v = vars[e - 1];
        if (v < 1 || v > state->VARCOUNT) continue;
        const std::int32_t c = pos[v - 1] - state->GENBASE;
        if (c >= 1 && c <= std::min(state->COLCOUNT, n))
            priorities[static_cast<std::size_t>(c - 1)] = prios[e - 1];
    }
    if (const std::int32_t rc = ZSLOADVARPRIORITIES(&state->ZSMODELHANDLE, priorities.data())) {
        recordLibraryFailure(state, rc, "ZSloadVarPriorities");
        *status = 2;
        return;
    }
    *status = 0;
}
