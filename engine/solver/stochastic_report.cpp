/*
 * Brings the results of a solved stochastic model from the solver library into the engine's state.
 * SPSTORERESULTS reads the model-wide measures, then loads every scenario in turn through
 * SPGETSCENSOL and gathers probability-weighted statistics of the random variables. Each load
 * writes variable values first, because the row slacks are then evaluated from them, and adds dual
 * prices only where they are asked for and defined. The solution vectors are shared by all loads,
 * so the last scenario is the one that remains in them. Evaluating rows can move the pool, so
 * pointers into it are taken again after such calls.
 */
#include "engine/solver/stochastic_report.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/pool.h"
#include "engine/eval/row_solving.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Null for a block that was never allocated, so a caller must test the pointer before use.
template <class T>
T* at(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    return h > 0 ? blockPtr<T>(pool, state, h) : nullptr;
}

// Reads word i, counted from 1, with the handle and the index checked. Anything out of range gives
// 0, which as a variable index fails the callers' v < 1 test and so drops out there.
std::int32_t wordAt(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int32_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || s->BLKSIZE[h] < i) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

// A scenario's dual prices and reduced costs into the solution vectors, in the order and
// with the signs the ordinary read-back gives them. False when the library has none.
bool scenarioDuals(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    // The decision columns come first and the random ones last: 10 columns with 3 random variables
    // leave 7 core columns, and the reduced costs cover just those 7.
    const std::int32_t nrv = state->RNDVARCOUNT, ncore = state->COLCOUNT - nrv;
    const std::int32_t rows = std::max(state->LASTGENROW, 0) + 1;
    std::vector<double> duals(static_cast<std::size_t>(rows), 0.0),
        reduced(static_cast<std::size_t>(std::max(ncore, 1)), 0.0);
    // Both queries go to local vectors first, so a failure leaves the engine's earlier duals and
    // reduced costs untouched.
    if (ZSGETSCENARIODUALSOLUTION(model, &q, duals.data()) != 0 ||
        ZSGETSCENARIOREDUCEDCOST(model, &q, reduced.data()) != 0)
        return false;
    double* rowDuals = at<double>(pool, state, state->ROWDUALS);
    double* costs = at<double>(pool, state, state->VARREDCOST);
    const std::int32_t* order = at<std::int32_t>(pool, state, state->ROWORDER);
    const std::int32_t* types = at<std::int32_t>(pool, state, state->ROWTYPECODES);
    const std::int32_t* colvar = at<std::int32_t>(pool, state, state->COLVARMAP);
    if (rowDuals == nullptr || order == nullptr || types == nullptr || colvar == nullptr) return false;
    double dualSign = 1.0, costSign = 1.0;
    // Exactly one sign is turned when there is an objective: the duals' if its type code is
    // negative, otherwise that of the reduced costs. Without an objective both stay as the library
    // gives them.
    if (state->OBJROW > 0) (types[state->OBJROW - 1] < 0 ? dualSign : costSign) = -1.0;
    const auto lastRow = std::min<std::int64_t>(state->LASTROW, state->BLKSIZE[state->ROWDUALS]);
    // The position in the library's vector moves on only for rows that are taken. With SCDUMMYROW
    // 1 and generated rows objective, 4, 2, row 4 gets duals[1] and row 2 gets duals[2]; advancing
    // on the objective as well would shift every price after it.
    std::int32_t i = state->SCDUMMYROW;
    for (std::int32_t u = state->GENBASE + 1; u <= state->LASTGENROW; ++u) {
        const std::int32_t r = order[u - 1];
        if (r < 1 || r > lastRow || r == state->OBJROW) continue;
        if (i < rows) rowDuals[r - 1] = dualSign * duals[static_cast<std::size_t>(i)];
        ++i;
    }
    const std::int32_t* kinds = at<std::int32_t>(pool, state, state->VARSTATUS);
    for (std::int32_t t = 1; t <= ncore && costs != nullptr; ++t) {
        const std::int32_t v = colvar[state->GENBASE + t - 1];
        // Variables of status 4 and above keep the reduced cost they have; SPGETSCENSOL passes
        // over their values in the same way.
        if (v < 1 || v > state->VARCOUNT || (kinds != nullptr && kinds[v - 1] >= 4)) continue;
        costs[v - 1] = costSign * reduced[static_cast<std::size_t>(t - 1)];
    }
    // Set only once both vectors are filled, since SPGETSCENSOL clears it before calling.
    state->DUALSOK = 1;
    return true;
}

}  // namespace

extern "C" double SPROWSLACK(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* status) {
    double v = 0, extra = 0;
    std::int32_t rc = 0;
    ROWVALUE(pool, state, row, &v, &rc, &extra);
    // Only a positive code counts as a failure; a negative one still leaves a usable value.
    if (rc > 0) {
        *status = 1;
        return -1e307;
    }
    *status = 0;
    const std::int32_t sense = wordAt(pool, state, state->ROWTYPECODES, *row);
    // The objective is tested before the row types are, since its type code is a direction and its
    // value must keep its sign.
    if (*row == state->OBJROW) return v;
    // Rows of code 1 and -1 are both negated: a value of -2 becomes a slack of 2.
    if (sense == 1 || sense == -1) return -v;
    // An equality gives minus the size of its deviation, so 3 and -3 both return -3 and a positive
    // slack never appears.
    if (sense == 0) return v > 0 ? -v : v;
    return v;
}

extern "C" void SPGETSCENSOL(std::int32_t* pool, KSMTYPE* state, std::int32_t* scenario,
                             std::int32_t* avail, std::int32_t* status) {
    // Cleared before anything is loaded, so that every early return leaves the solution marked as
    // not valid.
    state->SOLUTIONOK = 0;
    *avail = 3;
    // This return comes before *status is written; a caller sets it beforehand, as SPSTORERESULTS
    // does.
    if (state->GENSTATE < 0 || state->NUMSCENARIOS < 1) return;
    *status = 0;
    const std::int64_t* model = &state->ZSMODELHANDLE;
    // The library counts scenarios from 0, the engine from 1.
    const std::int32_t q = *scenario - 1;
    const std::int32_t nrv = state->RNDVARCOUNT, ncore = state->COLCOUNT - nrv;
    std::vector<double> outcomes(static_cast<std::size_t>(std::max(nrv, 1))),
        primal(static_cast<std::size_t>(std::max(ncore, 1)));
    double prob = 0, objective = 0;
    *avail = 0;
    // -1 stands for an unknown probability until the outcomes have been read.
    state->SPSCENPROB = -1;
    // *avail is a sum of flags: 1 for missing outcomes, 2 for missing values, 4 for missing duals.
    // A result of 5 means that the values came but neither outcomes nor duals did.
    if (ZSGETSTOCPAROUTCOMES(model, &q, outcomes.data(), &prob) != 0) *avail += 1;
    else state->SPSCENPROB = prob;
    const bool values = ZSGETSCENARIOPRIMALSOLUTION(model, &q, primal.data(), &objective) == 0;
    if (!values) *avail += 2;
    const std::int32_t* colvar = at<std::int32_t>(pool, state, state->COLVARMAP);
    double* x = at<double>(pool, state, state->VARVALUES);
    const std::int32_t* kinds = at<std::int32_t>(pool, state, state->VARSTATUS);
    if (colvar == nullptr || x == nullptr) return;
    for (std::int32_t t = 1; t <= state->COLCOUNT; ++t) {
        const std::int32_t v = colvar[state->GENBASE + t - 1];
        if (v < 1 || v > state->VARCOUNT || (kinds != nullptr && kinds[v - 1] >= 4)) continue;
        // Columns past the core ones are the random variables, in the order of the outcomes: with
        // 7 core columns, t = 8 takes outcomes[0]. Whatever the library could not give keeps its
        // old value.
        if (t > ncore) {
            if ((*avail & 1) == 0) x[v - 1] = outcomes[static_cast<std::size_t>(t - ncore - 1)];
        } else if (values) {
            x[v - 1] = primal[static_cast<std::size_t>(t - 1)];
        }
    }
    // Row values come from the rows themselves at this scenario's variable values.
    double* slacks = at<double>(pool, state, state->ROWSLACKS);
    const auto rows = slacks == nullptr ? 0 : std::min<std::int64_t>(state->LASTROW, state->BLKSIZE[state->ROWSLACKS]);
    for (std::int32_t r = 1; r <= rows; ++r) {
        std::int32_t row = r, st = 0;
        const double v = SPROWSLACK(pool, state, &row, &st);
        if (st != 0) {
            // Adds the flag only when it is not yet set; a second 2 would turn into the flag for
            // the duals.
            if (*avail < 2) *avail += 2;
            state->ERRINT1 = r;
            *status = 3;
            return;
        }
        // The row evaluator may have moved the pool.
        blockPtr<double>(pool, state, state->ROWSLACKS)[r - 1] = v;
        // The engine's own evaluation of the objective row replaces the library's figure, which is
        // kept only when the model has no such row.
        if (r == state->OBJROW) objective = v;
    }
    state->LASTOBJECTIVE = objective;
    state->SOLUTIONOK = *avail == 0 ? 1 : 0;
    state->DUALSOK = 0;
    // Duals are fetched on request and only without integer variables. Their absence adds 4 to
    // *avail but leaves SOLUTIONOK as it was, since the values themselves are complete.
    if (state->OPTIONCOPIES.DUALCO > 0 && state->GENSTATE != 0 && state->INTVARCOUNT <= 0 &&
        !scenarioDuals(pool, state, q))
        *avail += 4;
}

extern "C" void SPSTORERESULTS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t item = 13221, index = 0;
    double count = 0, expected = 0;
    if (ZSGETSTOCINFO(model, &item, &index, &count) != 0) {
        *status = 2;
        return;
    }
    state->NUMSCENARIOS = static_cast<std::int32_t>(std::trunc(count));
    item = 13224;
    if (ZSGETSTOCINFO(model, &item, &index, &expected) == 0) state->STOCRESULTS[1] = expected;
    // EVPI, WS, EM and EVMU; what a solve could not give, or gave out of range, shows as
    // not available.
    const std::int32_t measures[] = {0, 0, 13202, 13288, 13289, 13287};
    for (std::size_t k = 2; k <= 5; ++k) {
        double v = 0;
        std::int32_t it = measures[k];
        // Without the option the library is not asked at all, and the measure is stored as minus
        // infinity like one that failed.
        const bool have = state->OPTIONCOPIES.SPEXPV > 0 && ZSGETSTOCINFO(model, &it, &index, &v) == 0 &&
                          std::fabs(v) < 1e29;
        state->STOCRESULTS[k] = have ? v : -std::numeric_limits<double>::infinity();
    }
    // Sizes of the deterministic equivalent: constraints, variables, integers, nonzeros.
    const std::pair<std::int32_t, std::size_t> sizes[] = {{13225, 1}, {13226, 3}, {13227, 5}, {13228, 6}};
    for (const auto& [it, slot] : sizes) {
        double v = 0;
        std::int32_t i = it;
        state->DETEQSTATS[slot] = ZSGETSTOCINFO(model, &i, &index, &v) == 0 ? static_cast<std::int32_t>(v) : 0;
    }
    state->DETEQSTATS[2] = state->DETEQSTATS[4] = state->DETEQSTATS[7] = 0;
    // Remembered now because each scenario load clears DUALSOK.
    const bool duals = state->DUALSOK > 0;
    // Every scenario is loaded once: what each load missed, and the statistics of the
    // random variables over them. The last scenario stays loaded.
    const std::int32_t nscen = std::max(state->NUMSCENARIOS, 0), nrv = std::max(state->RNDVARCOUNT, 0);
    // At least one element is requested, so that a model without random variables still gets its
    // blocks.
    auto block = [&](std::int32_t type, std::int32_t& h, std::int32_t n) {
        std::int32_t t = type, size = std::max(n, 1), st = 0;
        SETBLK(&t, &size, pool, state, &h, &st);
        return st == 0;
    };
    if (!block(BT_INT, state->SPSCENAVAIL, nscen + 1) || !block(BT_DOUBLE, state->SPRVMEAN, nrv) ||
        !block(BT_DOUBLE, state->SPRVSTDDEV, nrv) || !block(BT_DOUBLE, state->SPRVMIN, nrv) ||
        !block(BT_DOUBLE, state->SPRVMAX, nrv)) {
        *status = 1;
        return;
    }
    auto reals = [&](std::int32_t h) { return std::span(blockPtr<double>(pool, state, h), static_cast<std::size_t>(nrv)); };
    // The sums are kept outside the pool, where evaluating rows cannot move them. If no scenario
    // gives its outcomes, the minimum stays 1e307 and the maximum -1e307.
    std::vector<double> mean(static_cast<std::size_t>(nrv), 0.0), squares(mean),
        low(static_cast<std::size_t>(nrv), 1e307), high(static_cast<std::size_t>(nrv), -1e307);
    std::int32_t avail = 3;
    for (std::int32_t k = 1; k <= nscen; ++k) {
        std::int32_t scenario = k;
        *status = 0;
        SPGETSCENSOL(pool, state, &scenario, &avail, status);
        if (*status != 0) {
            // Statuses 1 and 3 keep their meaning for the caller; any other failure is reported as
            // a failed library query.
            if (*status != 1 && *status != 3) *status = 2;
            return;
        }
        blockPtr<std::int32_t>(pool, state, state->SPSCENAVAIL)[k - 1] = avail;
        const double p = state->SPSCENPROB;
        // Without outcomes the variables still hold another scenario's values, so this one is left
        // out of the statistics. The remaining probabilities are not rescaled.
        if ((avail & 1) != 0) continue;
        const double* x = at<double>(pool, state, state->VARVALUES);
        for (std::int32_t t = 1; t <= nrv && x != nullptr; ++t) {
            // The random columns are the last nrv: with GENBASE 0, 10 columns and 3 random
            // variables, t = 1 reads entry 8.
            const std::int32_t v = wordAt(pool, state, state->COLVARMAP, state->GENBASE + state->COLCOUNT - nrv + t);
            if (v < 1 || v > state->VARCOUNT) continue;
            const double value = x[v - 1];
            const auto i = static_cast<std::size_t>(t - 1);
            // The deviation later comes from the mean square less the squared mean. Outcomes 1 and
            // 3 at probability 0.5 give mean 2 and mean square 5, hence variance 1 and deviation
            // 1.
            mean[i] += value * p;
            squares[i] += value * value * p;
            low[i] = std::min(low[i], value);
            high[i] = std::max(high[i], value);
        }
    }
    for (std::size_t i = 0; i < mean.size(); ++i) {
        reals(state->SPRVMEAN)[i] = mean[i];
        // Rounding can leave a tiny negative variance for equal outcomes.
        reals(state->SPRVSTDDEV)[i] = std::sqrt(std::max(squares[i] - mean[i] * mean[i], 0.0));
        reals(state->SPRVMIN)[i] = low[i];
        reals(state->SPRVMAX)[i] = high[i];
    }
    *status = 0;
    // The expected objective is the model's.
    state->LASTOBJECTIVE = expected;
    // Duals count as present only if they did before the loop and the last scenario loaded brought
    // its own.
    state->DUALSOK = duals && (avail & 4) == 0 ? 1 : 0;
    if (avail == 0) state->SOLUTIONOK = 1;
}
