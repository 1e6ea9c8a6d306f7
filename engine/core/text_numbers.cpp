#include "engine/core/text_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/model_scanner.h"
#include "engine/core/pool.h"
#include "engine/core/short_numbers.h"

namespace {

// Exponent digits beyond this change nothing: 10^100000 overflows and 10^-100000
// underflows even in long double, so accumulation stops before the integer can wrap.
constexpr std::int64_t kExponentCap = 100000;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

double infinityOf(const KSMTYPE* state) {
    return state->BOUNDLIMIT > 0.0 ? state->BOUNDLIMIT : 1.0e307;
}

void readReal(const KSMTYPE* state, const char* t, std::int32_t* pos, std::int32_t e,
              bool exponents, std::int32_t* flag, double* value) {
    *flag = NUM_NONE;
    *value = 0.0;
    if (*pos < 0) return;
    if (readShortNumber(t, pos, e, exponents, value)) {
        *flag = NUM_READ;
        return;
    }

    double m = 0.0;
    double v = -1.0;  // divisor; negative until a point is seen
    std::int32_t digits = 0;
    std::int64_t x = 0;
    int sign = 0;  // exponent sign, 0 while no exponent was seen
    bool haveDigit = false;
    std::int32_t q = *pos + 1;
    for (; q <= e; ++q) {
        const char c = t[q - 1];
        if (c == ' ') {
            if (!haveDigit) continue;
            break;
        }
        if (isDigit(c)) {
            if (sign == 0) {
                if (++digits > MAXDIGITS) return;
                m = 10.0 * m + (c - '0');
                if (v >= 0.0) v *= 10.0;
            } else if (x < kExponentCap) {
                x = 10 * x + (c - '0');
            }
            haveDigit = true;
            continue;
        }
        if (c == '.' && sign == 0) {
            if (v >= 0.0) return;  // a second point: 1.2.3 and 1..3 are no numbers
            v = 1.0;
            continue;
        }
        if ((c == 'E' || c == 'e') && exponents && sign == 0) {
            if (!haveDigit) return;
            const char n1 = q + 1 <= e ? t[q] : '\0';
            const char n2 = q + 2 <= e ? t[q + 1] : '\0';
            if (isDigit(n1)) {
                sign = 1;
            } else if ((n1 == '+' || n1 == '-') && isDigit(n2)) {
                sign = n1 == '-' ? -1 : 1;
                ++q;
            } else {
                break;
            }
            continue;
        }
        if (!haveDigit) return;
        break;
    }
    if (!haveDigit) return;

    if (v > 0.0) m /= v;
    double r = m;
    *flag = NUM_READ;
    if (x != 0) {
        const long double scaled =
            static_cast<long double>(m) * std::pow(10.0L, static_cast<long double>(sign * x));
        if (scaled > static_cast<long double>(infinityOf(state))) {
            r = infinityOf(state);
            *flag = NUM_CUT;
        } else {
            r = static_cast<double>(scaled);
        }
    }
    *value = r;
    *pos = q - 1;
}

}  // namespace

extern "C" {

void ENKODE(std::int32_t*, KSMTYPE* state, const char* text, std::int32_t* pos,
            std::int32_t* end, std::int32_t* spare, char* name, std::int32_t* length) {
    const std::int32_t saved = *pos;
    std::memset(name, ' ', NAMEWIDTH);
    *length = 0;
    char first = ' ';
    const char comment = state->COMMENTCH != '\0' ? state->COMMENTCH : '!';
    GETKX2(state, &comment, text, pos, end, spare, &first);
    first = upper(first);
    if (!(isLetter(first) || first == '_' || (state->DIGITNAMES == 1 && isDigit(first)))) {
        *pos = saved;
        return;
    }
    name[0] = first;
    *length = 1;
    while (*length < NAMEWIDTH && *pos < *end) {
        const char c = upper(text[*pos]);
        if (!(isLetter(c) || isDigit(c) || c == '_')) break;
        name[(*length)++] = c;
        ++*pos;
    }
}

void TXT2NM(KSMTYPE* state, const char* text, std::int32_t* pos, std::int32_t* end,
            std::int32_t* flag, double* value) {
    readReal(state, text, pos, *end, state->OLDSYNTAX < 1, flag, value);
}

void TXT2NMX(KSMTYPE* state, const char* text, const char* chars, std::int32_t* pos,
             std::int32_t* end, std::int32_t* noExponent, std::int32_t* flag,
             std::int32_t* fromChars, double* value) {
    readReal(state, *fromChars != 0 ? chars : text, pos, *end, *noExponent <= 0, flag, value);
}

void TXT2INT(KSMTYPE*, const char* text, std::int32_t* pos, std::int32_t* end,
             std::int32_t* flag, std::int32_t* value) {
    *flag = 1;
    *value = 0;
    if (*pos < 0) return;
    std::int32_t v = 0;
    std::int32_t last = -1;
    for (std::int32_t q = *pos + 1; q <= *end; ++q) {
        const char c = text[q - 1];
        if (c == ' ' && last < 0) continue;
        if (!isDigit(c)) break;
        const std::int32_t d = c - '0';
        if (v > (TEXTINTMAX - d) / 10) break;
        v = 10 * v + d;
        last = q;
    }
    if (last < 0) return;
    *flag = 0;
    *value = v;
    *pos = last;
}

void FINDLISTNAME(const char* key, const char* list, std::int32_t* n, std::int32_t* w,
                  std::int32_t* index) {
    if (*n < 1) {
        *index = 1;
        return;
    }
    const std::int32_t width = std::max(*w, 0);
    for (std::int32_t k = *n; k >= 1; --k) {
        const char* entry = list + static_cast<std::int64_t>(k - 1) * width;
        bool match = true;
        for (std::int32_t i = 0; i < width; ++i) {
            if (key[i] == ' ' && entry[i] == ' ') break;
            if (key[i] != entry[i]) {
                match = false;
                break;
            }
        }
        if (match) {
            *index = k;
            return;
        }
    }
    *index = *n + 1;
}

std::int32_t FINDEXPR(std::int32_t* pool, KSMTYPE* state, std::int32_t* p) {
    const std::int32_t count = state->NUMEXP;
    const std::int32_t h = state->EXPRTABLE;
    if (count < 1 || h < 1 || h > KSM_MAXHANDLES || state->BLKSIZE[h] < 1) return 0;
    const std::int32_t* starts = blockPtr<std::int32_t>(pool, state, h);
    const std::int64_t entries = state->BLKSIZE[h];
    std::int32_t a = 0;
    for (std::int32_t k = 1; k <= count && k <= entries; ++k) {
        // The entry after the last expression may be missing or unset: the code's end
        // then closes it.
        const bool haveNext = k + 1 <= entries && starts[k] != 0;
        const std::int32_t b = haveNext ? std::abs(starts[k]) - 1 : state->NUMINS;
        if (*p >= a + 1 && *p <= b) return k;
        a = b;
    }
    return 0;
}

}  // extern "C"
