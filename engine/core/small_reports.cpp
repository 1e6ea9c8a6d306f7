/*
 * Prints the fixed-variable table and the model statistics, and answers two yes/no questions, with
 * -1 for yes and 0 for no. Report text is built as strings and leaves through PUTLINE on the
 * channel in CUROUTPUT, while failures go out as numbered messages through ERRMSH. The routines
 * keep nothing between calls: what they need is read from the state block and, through block
 * handles, from the pool.
 */
#include "engine/core/small_reports.h"

#include <algorithm>
#include <string>

#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/solution_values.h"
#include "engine/solver/model_stats.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/solver_call_layer.h"

namespace {

void message(std::int32_t* pool, KSMTYPE* s, std::int32_t n) { ERRMSH(pool, s, &n); }

void put(KSMTYPE* s, const std::string& t) {
    PUTLINE(s, &s->CUROUTPUT, t.data(), static_cast<std::int32_t>(t.size()));
}

void blank(KSMTYPE* s) {
    std::int32_t one = 1;
    PUTBLANKS(s, &s->CUROUTPUT, &one);
}

std::string blanks(std::int32_t k) { return std::string(static_cast<std::size_t>(std::max(k, 0)), ' '); }

// The result is exactly w characters wide: a longer name keeps its first w characters, a shorter
// one is padded on the left, so "COST" in 7 gets three blanks before it.
std::string rightIn(std::string name, std::int32_t w) {
    if (static_cast<std::int32_t>(name.size()) > w) name.resize(static_cast<std::size_t>(std::max(w, 0)));
    return blanks(w - static_cast<std::int32_t>(name.size())) + name;
}

// Entry i, counted from 1, of an integer block. A handle or index out of range gives 0 instead of
// a read outside the block.
std::int32_t wordAt(std::int32_t* pool, const KSMTYPE* s, std::int32_t h, std::int32_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || s->BLKSIZE[h] < i) return 0;
    return blockPtr<std::int32_t>(pool, s, h)[i - 1];
}

}  // namespace

extern "C" void FIXVARREPORT(std::int32_t* pool, KSMTYPE* state) {
    KSMTYPE* s = state;
    if (s->NUMFIXED <= 0) return;
    const std::int32_t linlen = s->OPTIONCOPIES.LINLEN, p = s->OPTIONCOPIES.PRECIS;
    blank(s);
    // The title's 21 characters and the leading blank make the 22 taken off before halving.
    put(s, " " + blanks((linlen - 22) / 2) + "Fixed Variable Report");
    put(s, " " + blanks((linlen - 22) / 2) + "---------------------");
    blank(s);
    // The two name columns share what the value leaves: a line of 80 with precision 7 gives 63 / 2
    // = 31. The headings below are padded to end where their columns end, "Variable" after 31 - 8
    // = 23 blanks.
    const std::int32_t w = std::max(linlen - p - 10, 0) / 2;
    put(s, " " + blanks(w - 8) + "Variable" + blanks(w - 7) + "Key Row" + blanks(p + 4) + "Value");
    // The fixed variables stand first in the generated order: column j's variable and the
    // row that fixed it are entry j of COLVARMAP and ROWORDER.
    for (std::int32_t k = 1; k <= s->NUMFIXED; ++k) {
        std::int32_t v = wordAt(pool, s, s->COLVARMAP, k);
        const std::int32_t r = wordAt(pool, s, s->ROWORDER, k);
        double value = 0, reduced = 0;
        std::int32_t tol = 1;
        GETVARVALS(pool, s, &v, &value, &reduced, &tol);
        // The buffer is as long as the width handed to FMTNUMFIELD; change both together.
        std::string field(static_cast<std::size_t>(p + 13), ' ');
        std::int32_t width = p + 13;
        bool align = true;
        FMTNUMFIELD(s, &value, field.data(), &width, &align);
        put(s, " " + rightIn(msgfmt::variableName(pool, s, v, w), w) +
                   rightIn(msgfmt::rowName(pool, s, r, w), w) + field);
    }
    blank(s);
}

extern "C" void SHOWSTATS(std::int32_t* pool, KSMTYPE* state) {
    if (state->LASTROW <= 0 && state->VARCOUNT <= 0 && state->NUMROWS <= 0 && state->NUMVARS <= 0)
        return message(pool, state, 104);
    std::int32_t channel = 1, status = 0;
    RUNSTATS(pool, state, &channel, &status);
    if (status == 1) message(pool, state, 104);
    if (status == 2) message(pool, state, 0);
}

extern "C" void TSTOPT(std::int32_t* pool, KSMTYPE* state, std::int32_t* answer) {
    *answer = 0;
    if ((state->REPORTOK & 1) == 0) return;
    switch (state->SOLSTATUS) {
    case 1:
    case 8:
    case 10: break;
    // Status 5 counts only for a model without an objective row.
    case 5:
        if (state->OBJROW > 0) return;
        break;
    default: return;
    }
    *answer = SAMEMODELTEXT(pool, state, &state->SOLVETEXT, &state->SOLVETEXTLEN) != 0 ? -1 : 0;
}

extern "C" std::int32_t DIMSZERO(KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    std::int32_t nv = 0, nc = 0, d[8] = {};
    const std::int32_t rc = ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &nv, &nc, &d[0], &d[1], &d[2],
                                            &d[3], &d[4], &d[5], &d[6], &d[7]);
    // A failed query also returns 0, so the caller must look at *status before taking 0 as "not
    // empty".
    if (rc != 0) {
        *status = 1;
        state->ERRINT1 = rc;
        return 0;
    }
    // The 4th, 6th and 7th outputs of the query.
    return d[0] == 0 && d[2] == 0 && d[3] == 0 ? -1 : 0;
}
