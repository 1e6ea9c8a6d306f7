// Giving the pool's free pages back to the system between the phases of a run.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Returns the whole pages that lie in gaps between blocks (and above the highest block)
// to the system; their words read as zero when next touched. Blocks are not moved. Not
// to be called while another thread works on the pool.
void returnFreePoolPages(std::int32_t* pool, KSMTYPE* state);
