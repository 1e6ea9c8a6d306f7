// The programs' global operator new and delete: a block of a huge page or more starts on
// a huge page and asks the system for huge pages over the whole ones it holds. The simplex
// solver's work arrays and copies of a large problem are fresh blocks of many megabytes,
// written from start to end; in 4 KB pages every page is a fault, and those faults took
// most of a large LP's system time. The C library gives the same advice to its own large
// blocks only when told so in the environment the process starts with, so the programs
// give it here. This stays in the programs: a host program's allocator is its own, and
// the sanitizer builds keep the sanitizer's allocator.
#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From one huge page up, a block starts on a huge page boundary and its whole huge pages
// are advised; its tail is left in small pages, so that no block takes more memory.
constexpr std::size_t kLargeBlock = kHugePage;

void* allocateLarge(std::size_t bytes) {
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
    // A system without huge pages refuses, and the block is backed as usual.
    madvise(block, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    return block;
}

void* allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    for (;;) {
        void* block = bytes >= kLargeBlock ? allocateLarge(bytes) : nullptr;
        if (block == nullptr) block = std::malloc(bytes);
        if (block != nullptr) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(std::size_t bytes) noexcept {
    try {
        return allocate(bytes);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return allocateOrNull(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return allocateOrNull(bytes); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
