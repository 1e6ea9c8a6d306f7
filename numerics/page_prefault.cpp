#include "numerics/page_prefault.h"

#include <omp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A fault per page costs the same on any thread; slices of this size keep them balanced.
constexpr std::size_t kSlice = std::size_t{1} << 21;

}  // namespace

void prefaultPages(void* begin, std::size_t bytes, std::int32_t threads) {
#ifdef MADV_POPULATE_WRITE
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0 || bytes == 0) return;
    const auto page = static_cast<std::uintptr_t>(size);
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = b / page * page;
    const std::uintptr_t last = (b + bytes + page - 1) / page * page;
    const std::size_t span = last - first;
    const auto slices = static_cast<std::int64_t>((span + kSlice - 1) / kSlice);
    const std::int32_t team =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(slices, 1, std::max(threads, 1)));
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) if (team > 1)
    for (std::int64_t i = 0; i < slices; ++i) {
        const std::uintptr_t from = first + static_cast<std::uintptr_t>(i) * kSlice;
        const std::size_t len = std::min<std::uintptr_t>(kSlice, last - from);
        // A refusal (an old system) leaves the pages to be backed when touched.
        madvise(reinterpret_cast<void*>(from), len, MADV_POPULATE_WRITE);
    }
#else
    (void)begin;
    (void)bytes;
    (void)threads;
#endif
}

void releasePages(void* begin, std::size_t bytes) {
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0 || begin == nullptr || bytes == 0) return;
    const auto page = static_cast<std::uintptr_t>(size);
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (b + page - 1) / page * page;
    const std::uintptr_t last = (b + bytes) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
