/*
 * Runs a span of compiled code words through XECUTES_P with a fresh error record, and runs a
 * stored procedure by looking up its span and pointing CODEBLOCK at the procedure code while it
 * runs.
 */
#include "engine/calc/calc_runner.h"

#include <array>

#include "engine/calc/error_state.h"
#include "engine/calc/executor.h"
#include "engine/core/accessors.h"
#include "engine/core/set_tables.h"

extern "C" {

void RUNCALC(std::int32_t* pool, KSMTYPE* state, std::int32_t* first, std::int32_t* last,
             std::int32_t* status) {
    ERRSTATERECORD record;
    CLEARERRSTATE(&record);
    state->CALCRUNNING = 1;
    std::int32_t mode = -1, option = 1, failed = 0, numdef = 0, c11 = 0, c12 = 0, c15 = 0;
    // The executor gets the address of this copy, so the caller's *last stays as it was.
    std::int32_t line = 0, end = *last;
    std::int64_t marks = 0, list = 0;
    std::array<std::int64_t, 10> work{};
    double result = 0;
    XECUTES_P(pool, state, pool, first, &end, &mode, &failed, &numdef, &marks, &list, &c11, &c12,
              &option, &result, &c15, &work[0], &work[1], &work[2], &work[3], &work[4], &work[5],
              &work[6], &work[7], &work[8], &work[9], &line, &record, status);
    state->CALCRUNNING = 0;
    // The run's error details reach the state block only on failure; a clean run leaves those
    // there alone.
    if (*status != 0) MERGEERRSTATE(pool, state, &record);
    state->LINEMARK = line;
    // The work areas are freed after success and failure alike.
    FREEALLOC(&list);
    for (std::int64_t& w : work) FREEALLOC(&w);
}

void RUNPROC(std::int32_t* pool, KSMTYPE* state, std::int32_t* procedure, std::int32_t* status) {
    const std::int32_t k = *procedure;
    std::int32_t first = settab::word(pool, state, state->PROCSEG, k);
    std::int32_t next = settab::word(pool, state, state->PROCSEG, std::int64_t{k} + 1);
    if (k < 1 || first < 1 || next < first || state->PROCCODE < 1) {
        *status = calc::XERR_INTERNAL;
        return;
    }
    // Procedure k ends one word before procedure k + 1 starts: starts 40 and 55 give words 40 to
    // 54.
    std::int32_t last = next - 1;
    const std::int32_t saved = state->CODEBLOCK;
    state->CODEBLOCK = state->PROCCODE;
    RUNCALC(pool, state, &first, &last, status);
    // Put back whatever the status, since the caller may itself be running code from the saved
    // block.
    state->CODEBLOCK = saved;
}

}  // extern "C"
