#include "engine/core/pool_trim.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr std::int32_t kBottom = 1;  // the sentinel blocks of the pool
constexpr std::int32_t kTop = 2;

// Free words [from, to) (1-based word numbers): the whole pages inside them.
void giveBack(std::int32_t* pool, std::int64_t from, std::int64_t to, std::uintptr_t page) {
    if (to <= from) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(pool + (from - 1));
    const auto end = reinterpret_cast<std::uintptr_t>(pool + (to - 1));
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace

void returnFreePoolPages(std::int32_t* pool, KSMTYPE* state) {
    if (pool == nullptr || state->POOLWORDS <= 0) return;
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(size);
    const KSMTYPE* s = state;
    // Walks the blocks in address order; a broken chain stops the walk, nothing is freed
    // beyond what was seen.
    std::int32_t guard = KSM_MAXHANDLES + 1;
    for (std::int32_t a = s->FIRSTBLK > 0 ? s->FIRSTBLK : kBottom; a > 0 && a != kTop && guard > 0;
         a = s->BLKNEXT[a], --guard) {
        const std::int32_t b = s->BLKNEXT[a];
        if (b <= 0 || b > KSM_MAXHANDLES) return;
        const std::int64_t from = s->BLKSTART[a] + s->BLKSIZE[a];
        const std::int64_t to = b == kTop ? s->POOLWORDS + 1 : s->BLKSTART[b];
        if (from < 1 || to > s->POOLWORDS + 1) return;
        giveBack(pool, from, to, page);
    }
}
