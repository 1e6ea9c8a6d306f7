#include "numerics/page_prefault.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/mapping_flags.h"

namespace {

// Pages of a fresh mapping that the system backs now.
std::size_t residentPages(void* at, std::size_t bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(at, bytes, in.data()) != 0) return 0;
    std::size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

struct Mapping {
    explicit Mapping(std::size_t n) : bytes(n) {
        at = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    ~Mapping() {
        if (at != MAP_FAILED) munmap(at, bytes);
    }
    std::size_t bytes;
    void* at;
};

}  // namespace

// One writer: its pages are backed at once and keep what they held; several: the range is
// left for them to back as they write.
TEST(PagePrefault, BacksARangeOnlyForASingleWriter) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = 64;
    struct Case {
        std::int32_t writers;
        bool backed;
    };
    for (const Case& c : {Case{1, true}, Case{0, true}, Case{2, false}, Case{8, false}}) {
        Mapping m(pages * page);
        ASSERT_NE(m.at, MAP_FAILED);
        auto* bytes = static_cast<unsigned char*>(m.at);
        // The first page written already: backing must not clear it.
        std::memset(bytes, 7, 16);
        prefaultPages(bytes, pages * page, c.writers);
        const std::size_t resident = residentPages(m.at, m.bytes);
#ifdef MADV_POPULATE_WRITE
        if (c.backed) {
            EXPECT_EQ(resident, pages) << c.writers;
        }
#endif
        if (!c.backed) {
            EXPECT_EQ(resident, 1u) << c.writers;
        }
        EXPECT_EQ(bytes[15], 7) << c.writers;
        EXPECT_EQ(bytes[16], 0) << c.writers;
    }
}

// Backing on a given number of threads, one among them: every page of the range is backed
// and reads as zero.
TEST(PagePrefault, BacksEveryPageOnTheThreadsGiven) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = 200;  // enough for a team
    for (std::int32_t threads : {1, 3}) {
        Mapping m(pages * page);
        ASSERT_NE(m.at, MAP_FAILED);
        prefaultPagesOnThreads(m.at, m.bytes, threads);
#ifdef MADV_POPULATE_WRITE
        EXPECT_EQ(residentPages(m.at, m.bytes), pages) << threads;
#endif
        const auto* bytes = static_cast<const unsigned char*>(m.at);
        std::size_t nonzero = 0;
        for (std::size_t k = 0; k < m.bytes; k += page / 2) nonzero += bytes[k] != 0;
        EXPECT_EQ(nonzero, 0u) << threads;
    }
}

// A large range asks for huge pages on the whole aligned ones inside it, whoever writes it;
// a small one is left in small pages.
TEST(PagePrefault, AdvisesHugePagesOnlyInsideALargeRange) {
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good())
        GTEST_SKIP() << "no huge pages on this system";
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    struct Case {
        std::size_t bytes;
        std::int32_t writers;
        bool advised;
    };
    for (const Case& c : {Case{kHugePageBlock, 1, true}, Case{kHugePageBlock, 4, true},
                          Case{kHugePageBlock - 4096, 1, false}}) {
        // A mapping with a huge page's room on either side, so that the range's inside
        // holds whole aligned huge pages wherever the mapping starts.
        Mapping m(c.bytes + 2 * kHuge);
        ASSERT_NE(m.at, MAP_FAILED);
        const auto base = reinterpret_cast<std::uintptr_t>(m.at);
        auto* range = reinterpret_cast<unsigned char*>((base + kHuge - 1) / kHuge * kHuge);
        prefaultPages(range, c.bytes, c.writers);
        EXPECT_EQ(hugePagesAdvised(range), c.advised) << c.bytes << " " << c.writers;
        // The room after the range keeps its own advice.
        EXPECT_FALSE(hugePagesAdvised(static_cast<unsigned char*>(m.at) + m.bytes - 1)) << c.bytes;
    }
}

// A range over several 2 MB pieces, starting and ending inside pages: every page it touches
// is backed, whoever backs each piece, and no page wholly outside it.
TEST(PagePrefault, BacksAWideRangeInPiecesAndNothingBesideIt) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    for (std::int32_t threads : {1, 4, 16}) {
        Mapping m(5 * kHuge);
        ASSERT_NE(m.at, MAP_FAILED);
        auto* at = static_cast<unsigned char*>(m.at);
        const std::size_t from = kHuge - 37 * page + 123;
        const std::size_t bytes = 2 * kHuge + 51 * page + 777;
        prefaultPagesOnThreads(at + from, bytes, threads);
        const std::size_t first = from / page;
        const std::size_t last = (from + bytes + page - 1) / page;
#ifdef MADV_POPULATE_WRITE
        EXPECT_EQ(residentPages(at + first * page, (last - first) * page), last - first) << threads;
#endif
        EXPECT_EQ(residentPages(at, first * page), 0u) << threads;
        EXPECT_EQ(residentPages(at + last * page, m.bytes - last * page), 0u) << threads;
        std::size_t nonzero = 0;
        for (std::size_t k = from; k < from + bytes; k += page / 4) nonzero += at[k] != 0;
        EXPECT_EQ(nonzero, 0u) << threads;
    }
}
