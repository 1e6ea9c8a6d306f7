/*
 * Turns lookups in pool blocks, solver library calls and the run clock into plain numbers. Pool
 * reads go through word() and real(), which give 0 for a bad handle or an index outside the block,
 * so a query whose block does not exist reads 0. Set members are found by comparing blank-trimmed
 * upper-case names. A library failure comes back as 0, as false or as a status code, depending on
 * the function.
 */
#include "engine/eval/value_services.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/pool.h"
#include "engine/core/sensitivity_report.h"
#include "engine/core/timers.h"
#include "engine/core/value_transfer.h"
#include "engine/messages/message_format.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/user_function.h"

namespace {

// The range test stands first, so that BLKSIZE is not indexed by a handle outside
// 1..KSM_MAXHANDLES.
bool validBlock(const KSMTYPE* state, std::int32_t h) {
    return h >= 1 && h <= KSM_MAXHANDLES && state->BLKSIZE[h] > 0;
}

std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (!validBlock(state, h) || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// Block sizes count 32-bit words and a double takes two: a block of 10 words holds reals 1 to 5,
// and i = 6 would need word 12, so it yields 0.
double real(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (!validBlock(state, h) || i < 1 || 2 * i > state->BLKSIZE[h]) return 0;
    return blockPtr<double>(pool, state, h)[i - 1];
}

// Folds ASCII letters and drops trailing blanks, so "ab  " and "AB" compare equal; leading blanks
// stay.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    while (!u.empty() && u.back() == ' ') u.pop_back();
    return u;
}

// A set counts as primitive when its parent range is empty, that is, when the next set's range
// starts where its own does. The last slot has no next entry to compare with and counts as
// primitive.
bool primitive(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    if (q < 1 || q + 1 > state->SETCAP) return q >= 1;
    return word(pool, state, state->SETPARENTSTART, q + 1) ==
           word(pool, state, state->SETPARENTSTART, q);
}

// The name must already have passed through upper(). Members lie in consecutive name entries: with
// first = 11 and count = 3, k = 2 reads entry 12.
std::int32_t positionIn(std::int32_t* pool, const KSMTYPE* state, std::int32_t q,
                        const std::string& name) {
    const std::int32_t first = word(pool, state, state->SETMEMBERSTART, q);
    const std::int32_t count = word(pool, state, state->SETCOUNT, q);
    for (std::int32_t k = 1; k <= count; ++k) {
        const std::string member =
            msgfmt::tableName(pool, state, state->MEMBERNAMES, state->MEMBERCOUNT, first + k - 1);
        if (upper(member) == name) return k;
    }
    return 0;
}

}  // namespace

double variableReducedCost(std::int32_t* pool, const KSMTYPE* state, std::int32_t v) {
    // real() checks the block's size alone, so numbers past VARCOUNT are kept out here.
    if (v < 1 || v > state->VARCOUNT) return 0;
    return real(pool, state, state->VARREDCOST, v);
}

double rowDualPrice(std::int32_t* pool, const KSMTYPE* state, std::int32_t g) {
    return real(pool, state, state->ROWDUALS, g);
}

bool objectRange(std::int32_t* pool, const KSMTYPE* state, bool variable, std::int32_t index,
                 bool up, double& value) {
    // The range routines take the state by address only to read it.
    auto* s = const_cast<KSMTYPE*>(state);
    std::int32_t number = index, options = 2;
    double current = 0, increase = 0, decrease = 0;
    const std::int32_t found =
        variable ? VARRANGES(pool, s, &number, &options, &current, &increase, &decrease)
                 : ROWRANGES(pool, s, &number, &options, &current, &increase, &decrease);
    // Zeroed before the test, so a caller that gets false finds 0 in value.
    value = 0;
    if (found == 2) return false;
    value = up ? increase : decrease;
    return true;
}

double scenarioProbabilityOf(std::int32_t*, const KSMTYPE* state, std::int32_t j) {
    double probability = 0;
    if (ZSGETSTOCPAROUTCOMES2(&state->ZSMODELHANDLE, &j, &probability) != 0) return 0;
    return probability;
}

double userFunction(KSMTYPE* state, std::int32_t n, double* values) {
    return USERFUNC(state, &n, values);
}

// With q below 1 the lowest-numbered primitive set holding the name decides; the position is
// within that set, and which set it was is not reported.
std::int32_t findPrimitiveMember(std::int32_t* pool, const KSMTYPE* state, std::int32_t q,
                                 std::string_view name) {
    const std::string key = upper(name);
    if (key.empty()) return 0;
    if (q >= 1) return primitive(pool, state, q) ? positionIn(pool, state, q, key) : 0;
    for (std::int32_t s = 1; s <= state->NUMSETS; ++s) {
        if (!primitive(pool, state, s)) continue;
        if (const std::int32_t k = positionIn(pool, state, s, key)) return k;
    }
    return 0;
}

double distributionValue(KSMTYPE* state, std::int32_t code, const double* params,
                         std::int32_t fn, double x, std::int32_t& status) {
    status = 0;
    std::int32_t type = code, function = fn;
    return EVALDISTR(state, &type, params, &function, &x, &status);
}

extern "C" double EVALDISTR(KSMTYPE*, const std::int32_t* type, const double* params,
                            const std::int32_t* fn, const double* x, std::int32_t* status) {
    // Each call has a sampler of its own, so that parallel callers never share one.
    std::int32_t err = 0;
    const std::int64_t noEnv = 0;
    std::int64_t sampler = ZSSAMPCREATE(&noEnv, type, &err);
    if (sampler == 0 || err != 0) {
        // A sampler handed out together with an error still has to be released.
        if (sampler != 0) ZSSAMPDELETE(&sampler);
        *status = 1;
        return 0;
    }
    double value = 0;
    bool accepted = true;
    // The first refused parameter ends the loop, and the evaluation below is then skipped.
    for (std::int32_t place = 0; place < 3 && accepted; ++place)
        accepted = ZSSAMPSETDISTRPARAM(&sampler, &place, &params[place]) == 0;
    if (accepted) {
        accepted = ZSSAMPEVALDISTR(&sampler, fn, x, &value) == 0;
    }
    ZSSAMPDELETE(&sampler);
    *status = accepted ? 0 : 2;
    return accepted ? value : 0;
}

double solutionStatusCode(KSMTYPE* state) {
    // Stays 3 unless STATUSCODE writes another code.
    std::int32_t code = 3;
    STATUSCODE(state, &code);
    return code;
}

double runTimeSeconds(KSMTYPE* state) {
    // While RUNTIMER[2] holds -1.0 the clock is live: a start of 5.0 and a present time of 7.5
    // give 2.5. Once it holds another value, that value is returned unchanged.
    if (state->RUNTIMER[2] != -1.0) return state->RUNTIMER[2];
    return TIMENOW(state) - state->RUNTIMER[0];
}
