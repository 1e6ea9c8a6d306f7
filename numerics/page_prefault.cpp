#include "numerics/page_prefault.h"

#include <sys/mman.h>
#include <unistd.h>

void prefaultPages(void* begin, std::size_t bytes, std::int32_t writers) {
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

void releasePages(void* begin, std::size_t bytes) {
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0 || begin == nullptr || bytes == 0) return;
    const auto page = static_cast<std::uintptr_t>(size);
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (b + page - 1) / page * page;
    const std::uintptr_t last = (b + bytes) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
