#include "numerics/page_prefault.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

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
