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

// Whether the mapping that holds address is advised for huge pages.
bool hugePagesAdvised(const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= a && a < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line.find(" hg") != std::string::npos;
    }
    return false;
}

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
