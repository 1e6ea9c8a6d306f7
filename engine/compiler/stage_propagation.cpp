/*
 * Gives stages to the variables and rows of a stochastic model that were left without one, by
 * carrying stages through the constraints that link them. One entry point raises stages pass after
 * pass until nothing changes and then gives the last stage to what is still open; the other
 * settles whole rows and stops when a pass settles none. Both get each row's columns from the same
 * walk over the scalar store and turn columns into variables with the same lookup. They share the
 * pool's stage arrays, where a value of SP_NOSTAGE or more means that no stage is set.
 */
#include "engine/compiler/stage_propagation.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/calc/stochastic_declarations.h"
#include "engine/core/pool.h"
#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"

namespace {

std::int32_t* ints(std::int32_t* pool, const KSMTYPE* s, std::int32_t h) {
    return h > 0 ? blockPtr<std::int32_t>(pool, s, h) : nullptr;
}

// Calls f(engine row, columns) for every constraint of the scalar store, in store order.
// False when the store or the row tables are not at hand.
bool forEachConstraint(std::int32_t* pool, KSMTYPE* s,
                       const std::function<void(std::int32_t, const std::vector<std::int32_t>&)>& f) {
    const auto* words = heapElems<std::int32_t>(s->SCINSTR);
    const auto* begins = heapElems<std::int32_t>(s->SCROWBEG);
    const auto* lengths = heapElems<std::int32_t>(s->SCROWLEN);
    const std::int32_t* order = ints(pool, s, s->ROWORDER);
    if (words == nullptr || begins == nullptr || lengths == nullptr || order == nullptr) return false;
    std::vector<std::int32_t> columns;
    // k is the row's place in the scalar store, which differs from its engine number r. With a
    // dummy row in front it starts at 1, so the first constraint reads begins[1] instead of
    // begins[0].
    std::int32_t k = s->SCDUMMYROW == 1 ? 1 : 0;
    for (std::int32_t p = s->GENBASE + 1; p <= s->LASTGENROW; ++p) {
        const std::int32_t r = order[p - 1];
        // The objective row is passed over before k advances, so it takes no place in the count of
        // stored rows.
        if (s->OBJROW != 0 && r == s->OBJROW) continue;
        ++k;
        columns.clear();
        const std::int32_t end = begins[k - 1] + lengths[k - 1];
        // After each instruction its operand words are stepped over, so that an operand's value is
        // not mistaken for an instruction code. A variable used twice in the row appears twice in
        // columns.
        for (std::int32_t i = begins[k - 1]; i < end; ++i) {
            const std::int32_t c = words[i];
            if (c == scode::PUSHVAR && i + 1 < end) columns.push_back(words[i + 1]);
            // Random variables are the last columns and carry their own number.
            if (c == scode::PUSHRNDV && i + 1 < end) columns.push_back(s->COLCOUNT - s->RNDVARCOUNT + words[i + 1]);
            i += scode::operandWords(c);
        }
        f(r, columns);
    }
    return true;
}

// Columns count from 0 and map positions from 1: with GENBASE 4, column 0 is position 5 and is
// read as map[4]. The result is 0 when there is no map or the position lies outside it, and
// callers skip such a column.
std::int32_t columnVariable(std::int32_t* pool, const KSMTYPE* s, std::int32_t j) {
    const std::int32_t* map = ints(pool, s, s->COLVARMAP);
    const std::int32_t at = s->GENBASE + j + 1;
    return map != nullptr && at >= 1 && at <= s->BLKSIZE[s->COLVARMAP] ? map[at - 1] : 0;
}

}  // namespace

extern "C" void STAGEPROPAGATE(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    KSMTYPE* s = state;
    *status = 0;
    if (s->GENSTATE < 0) return;
    std::int32_t* vstage = ints(pool, s, s->VARSTAGE);
    std::int32_t* rstage = ints(pool, s, s->ROWSTAGE);
    const std::int32_t* rset = ints(pool, s, s->ROWSTAGESET);
    const std::int32_t* order = ints(pool, s, s->ROWORDER);
    const std::int32_t* map = ints(pool, s, s->COLVARMAP);
    const std::int32_t nv = s->NUMVARSTOTAL;
    // Without these arrays there is nothing to propagate and the status stays 0. The array rset
    // may be absent; it is tested where it is used.
    if (vstage == nullptr || rstage == nullptr || order == nullptr || map == nullptr || nv < 1) return;
    // What the structural analysis settled, and the parameters, belong to stage 0.
    for (std::int32_t i = 1; i <= s->GENBASE; ++i) {
        vstage[map[i - 1] - 1] = 0;
        rstage[order[i - 1] - 1] = 0;
    }
    for (std::int32_t i = s->GENBASE + s->COLCOUNT + 1; i <= nv; ++i) vstage[map[i - 1] - 1] = 0;

    std::int32_t type = BT_INT, size = nv, st = 0;
    SETBLK(&type, &size, pool, s, &s->VARSTAGEKNOWN, &st);
    if (st != 0) {
        *status = 1;
        return;
    }
    vstage = ints(pool, s, s->VARSTAGE);
    rstage = ints(pool, s, s->ROWSTAGE);
    std::int32_t* known = ints(pool, s, s->VARSTAGEKNOWN);
    // w: the stage found so far for an open variable (-1 none yet). A known variable
    // keeps its own stage, which it passes on to its rows.
    std::vector<std::int32_t> w(static_cast<std::size_t>(nv));
    for (std::int32_t v = 1; v <= nv; ++v) {
        const bool assigned = vstage[v - 1] < SP_NOSTAGE;
        known[v - 1] = assigned ? 1 : 0;
        w[static_cast<std::size_t>(v - 1)] = assigned ? spStageOf(vstage[v - 1]) : -1;
    }
    // Rows without a stage start below every stage, so that any variable raises them.
    for (std::int32_t p = s->GENBASE + 1; p <= s->LASTGENROW; ++p) {
        std::int32_t& t = rstage[order[p - 1] - 1];
        if (t >= SP_NOSTAGE) t = -1;
    }
    // Stages only rise here, and only to values already present in some row or variable, so the
    // loop must end. Take an open row with y open and x known at stage 2: x raises the row from -1
    // to 2, and y takes 2 in the same pass if it comes after x, otherwise in the next.
    bool changed = true;
    while (changed) {
        changed = false;
        const bool walked = forEachConstraint(pool, s, [&](std::int32_t r, const std::vector<std::int32_t>& cols) {
            std::int32_t& t = rstage[r - 1];
            // A row with a nonzero entry in rset keeps its stage whatever its variables hold, but
            // still hands that stage to open variables.
            const bool fixedRow = rset != nullptr && rset[r - 1] != 0;
            for (const std::int32_t j : cols) {
                const std::int32_t v = columnVariable(pool, s, j);
                if (v < 1 || v > nv) continue;
                std::int32_t& wv = w[static_cast<std::size_t>(v - 1)];
                if (known[v - 1] == 0 && wv < t) {
                    wv = t;
                    changed = true;
                } else if (wv > t && !fixedRow) {
                    t = wv;
                    changed = true;
                }
            }
        });
        if (!walked) break;
    }
    for (std::int32_t i = s->GENBASE + 1; i <= nv - s->RNDVARCOUNT; ++i) {
        const std::int32_t v = map[i - 1];
        if (v >= 1 && v <= nv && known[v - 1] == 0) {
            // A value still at -1 means that no row with a stage ever reached this variable.
            const std::int32_t found = w[static_cast<std::size_t>(v - 1)];
            vstage[v - 1] = found < 0 ? s->GENSTATE : found;
        }
    }
    for (std::int32_t p = s->GENBASE + 1; p <= s->LASTGENROW; ++p) {
        std::int32_t& t = rstage[order[p - 1] - 1];
        if (t < 0) t = s->GENSTATE;
    }
}

extern "C" void STAGEBYROWS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    KSMTYPE* s = state;
    *status = 0;
    if (s->GENSTATE < 0) return;
    std::int32_t* vstage = ints(pool, s, s->VARSTAGE);
    std::int32_t* rstage = ints(pool, s, s->ROWSTAGE);
    if (vstage == nullptr || rstage == nullptr) return;
    const std::int32_t nv = s->NUMVARSTOTAL;
    std::vector<char> done;
    std::size_t remaining = 0;
    // A pass settles every row with at most one variable left open.
    for (bool first = true;; first = false) {
        std::size_t k = 0, settled = 0;
        const bool walked = forEachConstraint(pool, s, [&](std::int32_t r, const std::vector<std::int32_t>& cols) {
            if (first) {
                done.push_back(0);
                ++remaining;
            }
            // k moves on before the row is looked at, so done[k - 1] below is this row's flag. The
            // flags follow the order of the walk, which must be the same in each pass.
            if (done[k++] != 0) return;
            // A stage the row already has is a lower bound that its variables can raise; an open
            // row starts from 0.
            std::int32_t t = rstage[r - 1] < SP_NOSTAGE ? rstage[r - 1] : 0, openVar = 0;
            for (const std::int32_t j : cols) {
                const std::int32_t v = columnVariable(pool, s, j);
                if (v < 1 || v > nv) continue;
                if (vstage[v - 1] >= SP_NOSTAGE) {
                    // Two different open variables leave the row for a later pass, by which time
                    // another row may have settled one of them. The same open variable occurring
                    // twice counts as one.
                    if (openVar != 0 && openVar != v) return;
                    openVar = v;
                } else {
                    t = std::max(t, spStageOf(vstage[v - 1]));
                }
            }
            if (openVar != 0) vstage[openVar - 1] = t;
            rstage[r - 1] = t;
            done[k - 1] = 1;
            ++settled;
        });
        if (!walked) return;
        remaining -= std::min(remaining, settled);
        if (remaining == 0) return;
        // A pass that settles nothing has changed no stage, so a further pass would meet the same
        // open rows.
        if (settled == 0) {
            *status = 2;
            return;
        }
    }
}
