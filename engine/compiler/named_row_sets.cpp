// The index sets of each named row: the primitive sets of the @FOR loops open around it,
// which are also the sets the generator writes first into each of its rows' index lists.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/compiler/statement_parser.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"

namespace stmtc {

namespace {

// Grows an int block to at least `need` words; the words it adds read 0, so that a row
// named where no table entry was written (a SETS section, a translated model) has none.
bool growZeroed(std::int32_t* pool, KSMTYPE* state, std::int32_t& handle, std::int64_t need) {
    const std::int64_t have = handle > 0 ? state->BLKSIZE[handle] : 0;
    if (have >= need) return true;
    const std::int64_t want = std::max<std::int64_t>({64, need, 2 * have});
    if (want > 0x3fffffff) return false;
    std::int32_t type = BT_INT;
    auto n = static_cast<std::int32_t>(want);
    std::int32_t status = 0;
    SETBLK(&type, &n, pool, state, &handle, &status);
    if (status != 0 && !(status == BLK_CUT && n >= need)) return false;
    std::int32_t* w = blockPtr<std::int32_t>(pool, state, handle);
    std::fill(w + have, w + state->BLKSIZE[handle], 0);
    return true;
}

}  // namespace

void Parser::recordRowSets(std::int32_t row) {
    std::vector<std::int32_t> sets;
    for (std::int32_t q : forSets_) {
        const std::int32_t d = settab::positions(pool_, state_, q);
        if (d == 0) {
            sets.push_back(q);
            continue;
        }
        for (std::int32_t j = 1; j <= d; ++j) sets.push_back(settab::positionSet(pool_, state_, q, j));
    }
    if (row < 1) return;
    if (!growZeroed(pool_, state_, state_->ROWNIDX, row) ||
        !growZeroed(pool_, state_, state_->ROWSETSTART, row))
        fail(ST_NOMEMORY);
    // Lists are appended in row order: the last row that has one ends the used part.
    std::int32_t next = 1;
    for (std::int32_t k = row - 1; k >= 1; --k) {
        const std::int32_t d = settab::word(pool_, state_, state_->ROWNIDX, k);
        if (d > 0) {
            next = settab::word(pool_, state_, state_->ROWSETSTART, k) + d;
            break;
        }
    }
    const auto d = static_cast<std::int32_t>(sets.size());
    if (d > 0 && !growZeroed(pool_, state_, state_->ROWSETLIST, std::int64_t{next} + d - 1))
        fail(ST_NOMEMORY);
    blockPtr<std::int32_t>(pool_, state_, state_->ROWNIDX)[row - 1] = d;
    blockPtr<std::int32_t>(pool_, state_, state_->ROWSETSTART)[row - 1] = d > 0 ? next : 0;
    if (d > 0) std::copy(sets.begin(), sets.end(), blockPtr<std::int32_t>(pool_, state_, state_->ROWSETLIST) + next - 1);
}

}  // namespace stmtc
