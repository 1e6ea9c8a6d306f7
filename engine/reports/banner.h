// The version banner of the VERSION command, the session start and the result summary.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ksmtype.h"

extern "C" {
// Writes the banner line, a blank line and one more blank line to the current output.
void BANNER(std::int32_t* pool, KSMTYPE* state);
}

// The banner line: program and platform, release, build date and, when the solver
// library is linked, its version.
std::string versionBannerLine();
