/*
 * Adds the stochastic part to a solver model that already holds its columns and rows: stages,
 * random parameters, their distributions, correlations, chance constraints and sample sizes. Two
 * maps tie the steps together, one from variable to random parameter and one from generated row to
 * solver constraint. The random parameters are declared before distributions and correlations
 * refer to them by index. The first failure shows a message and returns false, and what was loaded
 * before it stays in the model.
 */
#include "engine/generate/stochastic_load.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "engine/calc/stochastic_declarations.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Library distribution types by code 2 .. 27 (0: none to draw from).
constexpr std::array<std::int32_t, SPDIST_LAST + 1> kLibraryTypes = {
    0,   0,   811, 816, 815, 701, 706, 803, 804, 805, 705, 708, 814, 704,
    707, 801, 802, 806, 807, 808, 809, 810, 812, 0,   817, 0,   819, 820};

// Null for a handle of 0 or below; the block's size is not tested.
template <class T>
T* at(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    return h > 0 ? blockPtr<T>(pool, state, h) : nullptr;
}

void show(std::int32_t* pool, KSMTYPE* state, std::int32_t n) { ERRMSH(pool, state, &n); }

// Returns false so that callers can report and leave in one statement. The name is cut to
// KSM_TEXTLEN and a NUL follows it, so ERRFILE must hold one byte more than that.
bool failure(std::int32_t* pool, KSMTYPE* state, std::string_view routine, std::int32_t code) {
    const std::size_t n = std::min<std::size_t>(routine.size(), KSM_TEXTLEN);
    std::memcpy(state->ERRFILE, routine.data(), n);
    state->ERRFILE[n] = '\0';
    state->ERRINT1 = code;
    show(pool, state, 191);
    return false;
}

}  // namespace

// Gives 0 both for a code outside the table and for one without a library type: 5 gives 701, while
// 23 and 25 give 0.
std::int32_t spLibraryDistribution(std::int32_t code) {
    return code >= 0 && code <= SPDIST_LAST ? kLibraryTypes[static_cast<std::size_t>(code)] : 0;
}

bool loadStochasticData(std::int32_t* pool, KSMTYPE* state) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    // Stages count from 0, so a GENSTATE of 2 makes 3 stages; a negative one makes a single stage.
    const std::int32_t highest = std::max(state->GENSTATE, 0);
    std::int32_t nstages = highest + 1;
    state->STOCSTAGES = nstages;
    const std::int32_t* colvar = at<std::int32_t>(pool, state, state->COLVARMAP);
    const std::int32_t* vstage = at<std::int32_t>(pool, state, state->VARSTAGE);
    const std::int32_t* binding = at<std::int32_t>(pool, state, state->VARSTAGEAUX);
    // The random variables stand after the others in COLVARMAP. With COLCOUNT 5 and RNDVARCOUNT 2,
    // t 0 to 2 are ordinary columns and 3 and 4 are random.
    const std::int32_t ncore = state->COLCOUNT - state->RNDVARCOUNT;
    const std::int32_t nrv = state->RNDVARCOUNT;
    // The code -1 marks a missing table, not an answer from the library.
    if (colvar == nullptr || vstage == nullptr || binding == nullptr)
        return failure(pool, state, "ZSloadStocParData", -1);
    // Takes a 0-based column but returns a 1-based variable number, hence the v - 1 in the lookups
    // below.
    auto variableAt = [&](std::int32_t t) { return colvar[state->GENBASE + t]; };  // t 0-based

    if (std::int32_t rc = ZSSETNUMSTAGES(model, &nstages); rc != 0)
        return failure(pool, state, "ZSsetNumStages", rc);
    std::int32_t nvars = 0, ncons = 0, nz = 0, c1 = 0, c2 = 0, c3 = 0, quad = 0, words = 0,
                 consts = 0, objnz = 0;
    if (std::int32_t rc = ZSGETDIMENSIONS(model, &nvars, &ncons, &nz, &c3, &c1, &c2, &quad,
                                          &words, &consts, &objnz);
        rc != 0)
        return failure(pool, state, "ZSgetDimensions", rc);
    // Columns without a stage belong to the last one.
    std::vector<std::int32_t> cstage(static_cast<std::size_t>(std::max(nvars, 1)), highest);
    // Bounded by nvars as well, because cstage is sized by the library's count; a stage outside 0
    // to highest falls back to the last.
    for (std::int32_t t = 0; t < ncore && t < nvars; ++t) {
        const std::int32_t g = vstage[variableAt(t) - 1];
        cstage[static_cast<std::size_t>(t)] = g >= 0 && g <= highest ? g : highest;
    }
    if (std::int32_t rc = ZSLOADVARIABLESTAGES(model, cstage.data()); rc != 0)
        return failure(pool, state, "ZSloadVariableStages", rc);
    // Rows take the latest stage of what they use; the library settles that.
    std::vector<std::int32_t> rstage(static_cast<std::size_t>(std::max(ncons, 1)), 0);
    if (std::int32_t rc = ZSLOADCONSTRAINTSTAGES(model, rstage.data()); rc != 0)
        return failure(pool, state, "ZSloadConstraintStages", rc);

    // At least one element, so that data() has storage behind it even when there are no random
    // variables.
    std::vector<std::int32_t> pstage(static_cast<std::size_t>(std::max(nrv, 1)), 1);
    std::vector<std::int32_t> rvOfVar;  // variable -> random parameter, -1 none
    // Indexed directly by the 1-based variable number; slot 0 stays unused.
    rvOfVar.assign(static_cast<std::size_t>(state->VARCOUNT + 1), -1);
    for (std::int32_t t = 0; t < nrv; ++t) {
        const std::int32_t v = variableAt(ncore + t);
        // VARSTAGE holds the stage of a random variable as a negative number: -1 means stage 0 and
        // -3 means stage 2.
        pstage[static_cast<std::size_t>(t)] = -vstage[v - 1] - 1;
        rvOfVar[static_cast<std::size_t>(v)] = t;
    }
    std::int32_t n = nrv;
    if (std::int32_t rc = ZSLOADSTOCPARDATA(model, &n, pstage.data()); rc != 0) {
        // This code is reported in the same way as a random variable without a distribution,
        // further down.
        if (rc == 2004) {
            state->ERRINT1 = -1;
            show(pool, state, 290);
            return false;
        }
        return failure(pool, state, "ZSloadStocParData", rc);
    }

    const std::int32_t* liveStart = at<std::int32_t>(pool, state, state->SPLIVESTART);
    const std::int32_t* binds = at<std::int32_t>(pool, state, state->SPBINDS);
    const std::int32_t* distStart = at<std::int32_t>(pool, state, state->SPDISTSTART);
    const double* params = at<double>(pool, state, state->SPPARAMS);
    // Random variables bound together share one declaration number l. The first one met loads the
    // joint outcomes for the whole group and the others are passed over, so the block is not added
    // twice.
    std::set<std::int32_t> tablesDone;
    for (std::int32_t t = 0; t < nrv; ++t) {
        const std::int32_t v = variableAt(ncore + t);
        const std::int32_t l = binding[v - 1];
        if (l < 1 || liveStart == nullptr || binds == nullptr || distStart == nullptr ||
            params == nullptr) {
            state->ERRINT1 = -1;
            show(pool, state, 290);
            return false;
        }
        // The chain runs from declaration l to its start ls in SPBINDS, from there to distribution
        // d, and on to its record e in SPPARAMS. Starts and numbers are 1-based, so each step
        // subtracts 1. The first number of the record is the distribution code.
        const std::int32_t ls = liveStart[l - 1];
        const std::int32_t d = binds[ls - 1];
        const double* e = params + (distStart[d - 1] - 1);
        const auto code = static_cast<std::int32_t>(e[0]);
        if (code == SPDIST_TABLE) {
            if (!tablesDone.insert(l).second) continue;
            SpTableOutcomes table;
            if (!spTableOutcomes(pool, state, d, l, table)) {
                show(pool, state, 183);
                return false;
            }
            // Random variables left out of the generated model drop their column.
            std::vector<std::int32_t> which;
            std::vector<std::size_t> slot;
            // which and slot grow together: the library's index of a random parameter and the
            // table column its values come from.
            for (std::size_t k = 0; k < table.randoms.size(); ++k) {
                const std::int32_t bv = table.randoms[k];
                if (bv < 1 || bv > state->VARCOUNT || rvOfVar[static_cast<std::size_t>(bv)] < 0) continue;
                which.push_back(rvOfVar[static_cast<std::size_t>(bv)]);
                slot.push_back(k);
            }
            std::vector<double> values;
            // This n is the number of table columns and hides the outer n. With three columns and
            // the middle one dropped, slot is 0 and 2, so the second row takes values 3 and 5.
            const std::size_t n = table.randoms.size();
            for (std::size_t r = 0; r < table.probs.size(); ++r)
                for (std::size_t k : slot) values.push_back(table.values[r * n + k]);
            std::int32_t np = static_cast<std::int32_t>(which.size());
            std::int32_t no = static_cast<std::int32_t>(table.probs.size());
            if (std::int32_t rc = ZSADDDISCRETEBLOCKS(model, &np, which.data(), &no, table.probs.data(),
                                                      values.data());
                rc != 0)
                return failure(pool, state, "ZSaddDiscreteBlocks", rc);
            continue;
        }
        if (code == SPDIST_OUTCOMES) {
            if (!tablesDone.insert(l).second) continue;
            // The record keeps its counts as doubles: N variables and M outcomes.
            const auto N = static_cast<std::int32_t>(e[1]), M = static_cast<std::int32_t>(e[2]);
            std::vector<std::int32_t> which, slot;
            for (std::int32_t k = 0; k < N; ++k) {
                // The bound variables start two places after the distribution number in SPBINDS,
                // since ls is 1-based and binds[ls] is skipped.
                const std::int32_t bv = binds[ls + 1 + k];
                if (bv < 1 || rvOfVar[static_cast<std::size_t>(bv)] < 0) continue;
                which.push_back(rvOfVar[static_cast<std::size_t>(bv)]);
                slot.push_back(k);
            }
            std::vector<double> probs, values;
            for (std::int32_t r = 0; r < M; ++r) {
                // An outcome takes N + 1 numbers, its probability and then one value for each
                // variable. With N = 2 the outcomes start at e + 4, e + 7 and e + 10.
                const double* row = e + 4 + static_cast<std::ptrdiff_t>(r) * (N + 1);
                probs.push_back(row[0]);
                for (std::int32_t k : slot) values.push_back(row[1 + k]);
            }
            std::int32_t np = static_cast<std::int32_t>(which.size()), no = M;
            if (std::int32_t rc = ZSADDDISCRETEBLOCKS(model, &np, which.data(), &no, probs.data(),
                                                      values.data());
                rc != 0)
                return failure(pool, state, "ZSaddDiscreteBlocks", rc);
            continue;
        }
        std::int32_t type = spLibraryDistribution(code);
        std::int32_t nargs = spDistParamCount(code);
        if (code < 2 || code > SPDIST_LAST) return failure(pool, state, "ZSaddParamDistIndep", -1);
        std::int32_t param = t;
        // A code without a library type is given 2022 without a call, so it ends in the same
        // message as a refusal by the library. The distribution's arguments follow the code in the
        // record, hence e + 1.
        const std::int32_t rc = type == 0 ? 2022 : ZSADDPARAMDISTINDEP(model, &param, &type, &nargs, e + 1);
        if (rc == 2022) {
            show(pool, state, 262);
            return false;
        }
        if (rc != 0) return failure(pool, state, "ZSaddParamDistIndep", rc);
    }

    if (state->SPCORRUSED >= 3) {
        const double* c = at<double>(pool, state, state->SPCORR);
        std::vector<std::int32_t> first, second;
        std::vector<double> coef;
        // Entries are triples of two variables and a coefficient; an incomplete triple at the end
        // is not read. With 7 numbers in use, k takes the values 0 and 3.
        for (std::int32_t k = 0; k + 2 < state->SPCORRUSED; k += 3) {
            const auto x = static_cast<std::int32_t>(c[k]), y = static_cast<std::int32_t>(c[k + 1]);
            first.push_back(x <= state->VARCOUNT ? rvOfVar[static_cast<std::size_t>(x)] : -1);
            second.push_back(y <= state->VARCOUNT ? rvOfVar[static_cast<std::size_t>(y)] : -1);
            coef.push_back(c[k + 2]);
        }
        // SPCORRTYPE counts from 1, the library's type from 0.
        std::int32_t type = state->SPCORRTYPE - 1, terms = static_cast<std::int32_t>(coef.size());
        if (ZSLOADCORRELATIONMATRIX(model, &type, &terms, first.data(), second.data(), coef.data()) != 0) {
            show(pool, state, 310);
            return false;
        }
    }

    const std::int32_t sets = state->SYMTABS[SYMKIND_SPCCP].COUNT;
    // The library's constraint of each row: the generated rows in order, the objective
    // row left out, as the solution is read back.
    std::vector<std::int32_t> constraintOf(static_cast<std::size_t>(std::max(state->LASTROW, 0)) + 1, -1);
    if (sets > 0 && state->ROWORDER > 0) {
        const std::int32_t* order = at<std::int32_t>(pool, state, state->ROWORDER);
        // Solver rows count from 0 and the dummy constraint takes row 0, so with a dummy the first
        // real constraint is 1.
        std::int32_t i = state->SCDUMMYROW;
        for (std::int32_t u = state->GENBASE + 1; u <= state->LASTGENROW; ++u) {
            const std::int32_t r = order[u - 1];
            // A skipped row does not advance i; counting the objective here would shift every
            // later chance constraint to the wrong row.
            if (r < 1 || r > state->LASTROW || r == state->OBJROW) continue;
            constraintOf[static_cast<std::size_t>(r)] = i++;
        }
    }
    for (std::int32_t k = 1; k <= sets; ++k) {
        // The sense is stored as an integer that holds a character code.
        const char sense = static_cast<char>(at<std::int32_t>(pool, state, state->SPCCPSENSE)[k - 1]);
        const double prob = at<double>(pool, state, state->SPCCPPROB)[k - 1];
        const double weight = at<double>(pool, state, state->SPCCPWEIGHT)[k - 1];
        std::vector<std::int32_t> rows;
        // The membership list is scanned again for each set, so its entries need not be grouped by
        // set.
        for (std::int32_t q = 1; q <= state->CCPROWCOUNT; ++q) {
            if (at<std::int32_t>(pool, state, state->CCPSETS)[q - 1] != k) continue;
            const std::int32_t r = at<std::int32_t>(pool, state, state->CCPROWS)[q - 1];
            // Rows without a solver constraint, such as the objective, drop out, so a set can end
            // up empty; it is then passed with count 0 and a null list.
            if (r >= 1 && r <= state->LASTROW && constraintOf[static_cast<std::size_t>(r)] >= 0)
                rows.push_back(constraintOf[static_cast<std::size_t>(r)]);
        }
        std::int32_t count = static_cast<std::int32_t>(rows.size());
        if (std::int32_t rc = ZSADDCHANCECONSTRAINT(model, &sense, &prob, &weight, &count,
                                                    rows.empty() ? nullptr : rows.data());
            rc != 0)
            return failure(pool, state, "ZSaddChanceConstraint", rc);
    }

    std::vector<std::int32_t> sizes(static_cast<std::size_t>(nstages), 0);
    const std::int32_t* given = at<std::int32_t>(pool, state, state->SPSAMPSIZES);
    // SPSAMPSIZES is read for nstages entries. A negative size, or a missing table, gives 0.
    for (std::int32_t s = 0; s < nstages && given != nullptr; ++s)
        sizes[static_cast<std::size_t>(s)] = std::max(given[s], 0);
    if (std::int32_t rc = ZSLOADSAMPLESIZES(model, sizes.data()); rc != 0)
        return failure(pool, state, "ZSloadSampleSizes", rc);
    return true;
}
