// Values of one scalar variable or row of the last solution.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Value and reduced cost of variable *v; bit 0 of *tolerance applies ZEROTOL to both.
void GETVARVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* v, double* value,
                double* reducedCost, std::int32_t* tolerance);
// Slack (signed by the row's sense) and dual price of scalar row *row.
void GETROWVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, double* slack,
                double* dualPrice, std::int32_t* tolerance);
}
