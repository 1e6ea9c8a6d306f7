// The programs' operator new and delete (cli/large_blocks.cpp, linked into this test).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// The flags of the mapping that holds address, from the process's own map.
std::string mappingFlags(const void* address) {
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
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

bool hugePagesKnown() {
    return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
}

int handlerCalls = 0;

void countingHandler() {
    ++handlerCalls;
    std::set_new_handler(nullptr);
}

}  // namespace

// A block of a huge page or more starts on one and its whole huge pages are advised; a
// smaller one is left as the heap gives it. Both hold what is written to them.
TEST(LargeBlocks, LargeBlocksStartOnAHugePageAndAreAdvised) {
    struct Case {
        std::size_t bytes;
        bool large;
    };
    for (const Case& c : {Case{kHugePage * 3 + 123, true}, Case{kHugePage, true},
                          Case{kHugePage - 1, false}, Case{4096, false}}) {
        auto block = std::make_unique<unsigned char[]>(c.bytes);
        std::memset(block.get(), 5, c.bytes);
        EXPECT_EQ(block[c.bytes - 1], 5) << c.bytes;
        const auto at = reinterpret_cast<std::uintptr_t>(block.get());
        if (!c.large) continue;
        EXPECT_EQ(at % kHugePage, 0u) << c.bytes;
        if (hugePagesKnown()) {
            EXPECT_NE(mappingFlags(block.get()).find(" hg"), std::string::npos) << c.bytes;
        }
    }
}

// Allocation failure follows the language's rules: the new handler is called, then the
// plain forms throw and the nothrow forms give a null pointer. A zero-byte block is a
// distinct block.
TEST(LargeBlocks, FailuresAndEmptyBlocksFollowTheLanguage) {
    const std::size_t impossible = SIZE_MAX / 2;
    handlerCalls = 0;
    std::set_new_handler(countingHandler);
    EXPECT_THROW(static_cast<void>(::operator new(impossible)), std::bad_alloc);
    EXPECT_EQ(handlerCalls, 1);
    std::set_new_handler(nullptr);
    EXPECT_THROW(static_cast<void>(::operator new[](impossible)), std::bad_alloc);
    EXPECT_EQ(::operator new(impossible, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](impossible, std::nothrow), nullptr);
    void* a = ::operator new(0);
    void* b = ::operator new[](0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete[](b);
}
