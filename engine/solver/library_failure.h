// Error 191 for a solver library routine that returned a nonzero code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ksmtype.h"

// Keeps the code and the routine's name for the message, then shows it.
void reportLibraryFailure(std::int32_t* pool, KSMTYPE* state, std::int32_t code,
                          std::string_view routine);

// A load the library refused for a value out of the solvers' range (error 390).
struct ValueFault {
    std::int32_t row = -2;     // the library's: -1 the objective, -2 none
    std::int32_t column = -1;  // -1 none
    std::int32_t kind = 0;
    double value = 0.0;
    std::string rowName, columnName;  // empty for none
};
// The fault of the last load, with the library's names; false when there is none.
bool readValueFault(KSMTYPE* state, ValueFault& fault);
void showValueFault(std::int32_t* pool, KSMTYPE* state, const ValueFault& fault);
