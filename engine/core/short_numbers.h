// The quick reading of the commonest real numbers in a text, shared by TXT2NM and the
// readers that take long runs of numbers straight from a buffer. Positions as in
// text_numbers.h.
#pragma once

#include <cstdint>

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The common shape of a real number, digits with at most one point and no exponent, read
// from the digit after *pos as TXT2NM reads it (every step is exact there, whole integers
// giving the same double); *pos then names its last character. False, nothing changed,
// for any other shape, which TXT2NM reads the long way.
inline bool readShortNumber(const char* t, std::int32_t* pos, std::int32_t e, bool exponents,
                            double* value) {
    // Digits a double holds exactly however they are accumulated.
    constexpr std::int64_t kExactDigits = 15;
    const char* p = t + *pos;
    const char* const end = t + e;
    auto digitAt = [](const char* c) {
        return static_cast<unsigned>(static_cast<unsigned char>(*c)) - unsigned{'0'};
    };
    unsigned d = 0;
    if (p >= end || (d = digitAt(p)) > 9) return false;
    // Too many digits wrap the integer; they go the long way all the same.
    std::uint64_t m = 0;
    const char* const first = p;
    do {
        m = 10 * m + d;
        ++p;
    } while (p < end && (d = digitAt(p)) <= 9);
    std::int64_t digits = p - first;
    std::int64_t fraction = 0;
    if (p < end && *p == '.') {
        const char* const point = ++p;
        while (p < end && (d = digitAt(p)) <= 9) {
            m = 10 * m + d;
            ++p;
        }
        fraction = p - point;
        digits += fraction;
    }
    if (digits > kExactDigits) return false;
    if (p < end && (*p == '.' || (exponents && (*p == 'E' || *p == 'e')))) return false;
    const auto number = static_cast<double>(m);
    *value = fraction > 0 ? number / kExactPowersOfTen[fraction] : number;
    *pos = static_cast<std::int32_t>(p - t);
    return true;
}
