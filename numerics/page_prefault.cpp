#include "numerics/page_prefault.h"

#include <omp.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Backs the whole pages over [from, to) with writable pages in one request, leaving their
// contents; false where the system cannot.
bool populate(std::uintptr_t from, std::uintptr_t to) {
#ifdef MADV_POPULATE_WRITE
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0 || to <= from) return size > 0;
    const auto page = static_cast<std::uintptr_t>(size);
    const std::uintptr_t first = from / page * page;
    const std::uintptr_t last = (to + page - 1) / page * page;
    return madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)from;
    (void)to;
    return false;
#endif
}

// Backs [from, to), which holds no objects: in one request where the system can, else one
// write a page.
void backPiece(std::uintptr_t from, std::uintptr_t to) {
    if (to <= from || populate(from, to)) return;
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(size);
    for (std::uintptr_t at = from; at < to; at += page) *reinterpret_cast<volatile unsigned char*>(at) = 0;
}

}  // namespace

void prefaultPages(void* begin, std::size_t bytes, std::int32_t writers) {
    adviseHugePages(begin, bytes);
    // A refusal (an old system) leaves the pages to be backed when touched.
    if (writers <= 1 && bytes > 0) {
        const auto b = reinterpret_cast<std::uintptr_t>(begin);
        populate(b, b + bytes);
    }
}

void backFreshPages(void* begin, std::size_t bytes) {
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    backPiece(b, b + bytes);
}

void prefaultPagesOnThreads(void* begin, std::size_t bytes) {
    prefaultPagesOnThreads(begin, bytes, omp_get_max_threads());
}

void prefaultPagesOnThreads(void* begin, std::size_t bytes, std::int32_t threads) {
    constexpr std::uintptr_t kPiece = std::uintptr_t{2} << 20;
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t end = b + bytes;
    // Whole 2 MB-aligned pieces, one thread each: the pages of a piece share one page
    // table, whose lock threads faulting side by side would fight over, and a huge page
    // two threads fault at once is cleared by both.
    const auto pieces = static_cast<std::int64_t>((end + kPiece - 1) / kPiece - b / kPiece);
    adviseHugePages(begin, bytes);
    if (threads <= 1 || pieces <= 1) {
        backPiece(b, end);
        return;
    }
    const std::uintptr_t base = b / kPiece * kPiece;
    // The whole team, even with fewer pieces than threads: the runtime ends the threads a
    // smaller team leaves out, and the next full team would start them again.
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::int64_t k = 0; k < pieces; ++k) {
        const std::uintptr_t from = std::max(b, base + static_cast<std::uintptr_t>(k) * kPiece);
        const std::uintptr_t to = std::min(end, base + static_cast<std::uintptr_t>(k + 1) * kPiece);
        backPiece(from, to);
    }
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
