// The loaded linear model written back as a set-based model: its columns, rows and
// nonzeros become sets with their data, and generic rows stand for every constraint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ksmtype.h"

extern "C" {
// Writes the text to the current output. True (-1) when the whole text was written, false
// (0) without a loaded linear model or on a failure (reported through ERRMSH).
std::int32_t GENVECTORMODEL(std::int32_t* pool, KSMTYPE* state);
}

// A library name as an identifier of the modelling language: a leading digit gets "_",
// letters and digits stay, blanks and ")" go, anything else becomes "_".
std::string legalIdentifier(std::string_view name);
