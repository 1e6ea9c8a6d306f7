#include "numerics/page_prefault.h"

#include <omp.h>
#include <unistd.h>

void prefaultPages(void* begin, std::size_t bytes, std::int32_t writers) {
    adviseHugePages(begin, bytes);
#ifdef MADV_POPULATE_WRITE
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0 || bytes == 0 || writers > 1) return;
    const auto page = static_cast<std::uintptr_t>(size);
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = b / page * page;
    const std::uintptr_t last = (b + bytes + page - 1) / page * page;
    // A refusal (an old system) leaves the pages to be backed when touched.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
    (void)writers;
#endif
}

void prefaultPagesOnThreads(void* begin, std::size_t bytes) {
    prefaultPagesOnThreads(begin, bytes, omp_get_max_threads());
}

void prefaultPagesOnThreads(void* begin, std::size_t bytes, std::int32_t threads) {
    const long page = sysconf(_SC_PAGESIZE);
    if (threads <= 1 || page <= 0) {
        prefaultPages(begin, bytes, 1);
        return;
    }
    adviseHugePages(begin, bytes);
    // What is written is not kept: the storage holds no objects yet.
    auto* p = static_cast<volatile unsigned char*>(begin);
    const auto step = static_cast<std::size_t>(page);
    const auto pages = static_cast<std::int64_t>((bytes + step - 1) / step);
#pragma omp parallel for schedule(static) num_threads(threads) if (pages > 64)
    for (std::int64_t k = 0; k < pages; ++k) p[static_cast<std::size_t>(k) * step] = 0;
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
