// The formulation report: the generated model, as loaded in the solver library, written
// back as model text with its declarations.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// flags bit 0 set: the nonlinear rows only; clear: the whole model from " MODEL:" to
// " END". Failures are reported through ERRMSH and end the report.
void FORMREPORT(std::int32_t* pool, KSMTYPE* state, const std::int32_t* flags);
// The comment lines that say fixed variables were substituted out (when they were).
void FIXVARWARN(std::int32_t* pool, KSMTYPE* state);
}

// FORMREPORT listing at most `limit` nonlinear rows in nonlinear-only mode (-1: all).
void formulationReport(std::int32_t* pool, KSMTYPE* state, std::int32_t flags,
                       std::int32_t limit);
