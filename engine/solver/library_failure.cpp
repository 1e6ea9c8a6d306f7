/*
 * Turns failures of solver library calls into engine messages: the reporting routines put the
 * details into the error fields of the state first and call ERRMSH last, which is passed only the
 * message number.
 */
#include "engine/solver/library_failure.h"

#include <algorithm>
#include <cstring>

#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

void reportLibraryFailure(std::int32_t* pool, KSMTYPE* state, std::int32_t code,
                          std::string_view routine) {
    recordLibraryFailure(state, code, routine);
    std::int32_t number = 191;
    ERRMSH(pool, state, &number);
}

bool readValueFault(KSMTYPE* state, ValueFault& fault) {
    char row[ZSNAMECAP] = {}, column[ZSNAMECAP] = {};
    if (ZSGETVALUEFAULT(&state->ZSMODELHANDLE, &fault.row, &fault.column, &fault.value,
                        &fault.kind, row, column) != 0)
        return false;
    // strnlen stops at the buffer's end even for a name without a NUL.
    fault.rowName.assign(row, ::strnlen(row, sizeof row));
    fault.columnName.assign(column, ::strnlen(column, sizeof column));
    return true;
}

void showValueFault(std::int32_t* pool, KSMTYPE* state, const ValueFault& fault) {
    const auto put = [](char* field, const std::string& text) {
        // Clears one byte beyond KSM_TEXTLEN, so a shortened name still ends in NUL and no older
        // text remains.
        std::memset(field, 0, KSM_TEXTLEN + 1);
        std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), KSM_TEXTLEN));
    };
    put(state->ERRTEXT, fault.rowName);
    put(state->ERRFILE, fault.columnName);
    state->ERRINT1 = fault.kind;
    state->ERRREAL1 = fault.value;
    std::int32_t number = 390;
    ERRMSH(pool, state, &number);
}
