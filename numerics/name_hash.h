// A fast 64-bit hash of a name's bytes, read eight at a time: name tables probe it for
// every look-up their own hints do not settle.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

inline std::uint64_t hashNameBytes(std::string_view n) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n.size();
    std::size_t i = 0;
    for (; i + 8 <= n.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, n.data() + i, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, n.data() + i, n.size() - i);
    h = (h ^ w) * 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 29);
}
