#include "engine/core/member_ranges.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/messages/message_format.h"

namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"SUN", "MON", "TUE", "WED",
                                                       "THU", "FRI", "SAT"};
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The member-name table refuses to pass this many names (GROWLIMIT / 64 - 1).
constexpr std::int64_t kNameLimit = 33554430;
// A scalar whose value is known at compile time.
constexpr std::int32_t kKnownScalar = 6;
// Significant digits beyond which a member number cannot be counted to.
constexpr std::size_t kMaxNumberDigits = 18;

void upcase(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

std::int32_t indexIn(std::string_view text, const auto& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t monthOf(std::string_view text) {
    return text.size() >= 3 ? indexIn(text.substr(0, 3), kMonths) : -1;
}

enum class Rule { None, TooLarge, Weekdays, Months, Letters, MonthYears, Numbered, Single };

// What a pair of end points expands to: the rule, the member count and the bytes needed.
struct Plan {
    Rule rule = Rule::None;
    std::int64_t members = 0;
    std::int64_t bytes = 0;
    std::int32_t from = 0;      // first weekday, month or letter
    std::int32_t fromYear = 0;
    std::string prefix;                    // numbered names
    std::int64_t a = 0, b = 0;
};

// The decimal value of a digit run; false when it has too many significant digits.
bool digitValue(std::string_view digits, std::int64_t& value) {
    const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
    if (digits.size() - lead > kMaxNumberDigits) return false;
    value = 0;
    for (char c : digits.substr(lead)) value = value * 10 + (c - '0');
    return true;
}

Plan numbered(std::string_view f, std::string_view l) {
    Plan p;
    const std::size_t fp = f.find_last_not_of("0123456789") + 1;  // npos + 1 == 0
    const std::size_t lp = l.find_last_not_of("0123456789") + 1;
    if (fp != lp || f.substr(0, fp) != l.substr(0, lp)) return p;
    if (!digitValue(f.substr(fp), p.a) || !digitValue(l.substr(lp), p.b)) {
        p.rule = Rule::TooLarge;
        return p;
    }
    p.prefix = std::string(f.substr(0, fp));
    p.members = (p.a < p.b ? p.b - p.a : p.a - p.b) + 1;
    const std::int64_t width = static_cast<std::int64_t>(p.a < p.b ? l.size() : f.size()) + 1;
    p.rule = Rule::Numbered;
    p.bytes = p.members > std::numeric_limits<std::int64_t>::max() / width
                  ? std::numeric_limits<std::int64_t>::max()
                  : p.members * width;
    return p;
}

Plan fixed(Rule rule, std::int64_t members, std::int64_t slot, std::int32_t from) {
    Plan p;
    p.rule = rule;
    p.members = members;
    p.bytes = slot * members;
    p.from = from;
    return p;
}

Plan plan(std::string_view f, std::string_view l) {
    Plan p;
    if (f.size() == 3 && l.size() == 3) {
        const std::int32_t wf = indexIn(f, kWeekdays), wl = indexIn(l, kWeekdays);
        if (wf >= 0 && wl >= 0) {
            return fixed(Rule::Weekdays, (wl - wf + 7) % 7 + 1, 4, wf);
        }
        const std::int32_t mf = indexIn(f, kMonths), ml = indexIn(l, kMonths);
        if (mf >= 0 && ml >= 0) {
            return fixed(Rule::Months, (ml - mf + 12) % 12 + 1, 4, mf);
        }
    } else if (f.size() == 1 && l.size() == 1) {
        if (isLetter(f[0]) && isLetter(l[0]) && l[0] >= f[0]) {
            return fixed(Rule::Letters, l[0] - f[0] + 1, 2, f[0]);
        }
    } else if (f.size() == 7 && l.size() == 7) {
        const std::int32_t mf = monthOf(f), ml = monthOf(l);
        const auto yearDigits = [](std::string_view t) {
            return std::all_of(t.begin() + 3, t.end(), isDigit);
        };
        if (mf >= 0 && ml >= 0 && yearDigits(f) && yearDigits(l)) {
            const std::int32_t yf = std::stoi(std::string(f.substr(3)));
            const std::int32_t yl = std::stoi(std::string(l.substr(3)));
            if (yf < yl || (yf == yl && ml >= mf)) {
                p = fixed(Rule::MonthYears, 12 * std::int64_t{yl - yf} + ml - mf + 1, 8, mf);
                p.fromYear = yf;
                return p;
            }
        }
    }
    if (!f.empty() && !l.empty() && isDigit(f.back()) && isDigit(l.back())) return numbered(f, l);
    if (f == l) {
        p.rule = Rule::Single;
        p.members = 1;
        p.bytes = static_cast<std::int64_t>(f.size()) + 1;
    }
    return p;
}

Plan planInPlace(char* first, char* last) {
    upcase(first);
    upcase(last);
    Plan p = plan(first, last);
    // The size must be answered in 32 bits; a range beyond that is refused, never cut.
    if (p.rule != Rule::None &&
        (p.bytes > std::numeric_limits<std::int32_t>::max() || p.rule == Rule::TooLarge))
        p.rule = Rule::TooLarge;
    return p;
}

char* put(char* out, std::string_view member) {
    std::memcpy(out, member.data(), member.size());
    out[member.size()] = '\0';
    return out + member.size() + 1;
}

// The scalar of that name when its value is known at compile time, as text.
bool knownScalarText(std::int32_t* pool, KSMTYPE* state, std::string_view name, std::string& text) {
    char key[NAMEWIDTH + 1] = {};
    std::memcpy(key, name.data(), std::min<std::size_t>(name.size(), NAMEWIDTH));
    std::int32_t kind = 0, index = 0;
    FINDNAME(pool, state, key, &kind, &index);
    if (kind != SYMKIND_SCALAR || index < 1 || index > state->VARCOUNT) return false;
    if (settab::word(pool, state, state->VARSTATUS, index) != kKnownScalar) return false;
    if (!settab::holds(state, state->VARVALUES) || 2 * std::int64_t{index} > state->BLKSIZE[state->VARVALUES])
        return false;
    double x = blockPtr<double>(pool, state, state->VARVALUES)[index - 1];
    char field[25] = {};
    std::int32_t len = 0;
    NUMTEXT(state, &x, field, &len);
    len = std::clamp(len, 0, 24);
    text.assign(field + 24 - len, static_cast<std::size_t>(len));
    return true;
}

// A member-name table whose counts no longer match its blocks starts again from them.
void checkMemberTable(KSMTYPE* state) {
    if (!settab::holds(state, state->MEMBERNAMES)) {
        state->MEMBERCOUNT = 0;
        state->MEMBERNAMECAP = 0;
        state->MEMBERHASH = 0;
        state->MEMBERHASHSIZE = 0;
        return;
    }
    const auto room = static_cast<std::int32_t>(
        std::min<std::int64_t>(state->BLKSIZE[state->MEMBERNAMES] / 16, GROWLIMIT));
    state->MEMBERNAMECAP = std::clamp(state->MEMBERNAMECAP, 0, room);
    state->MEMBERCOUNT = std::clamp(state->MEMBERCOUNT, 0, room);
    if (!settab::holds(state, state->MEMBERHASH)) state->MEMBERHASHSIZE = 0;
    state->MEMBERHASHSIZE =
        static_cast<std::int32_t>(std::min<std::int64_t>(state->MEMBERHASHSIZE,
                                                         state->BLKSIZE[state->MEMBERHASH]));
}

}  // namespace

std::int64_t rangeMemberCount(char* first, char* last) {
    const Plan p = planInPlace(first, last);
    if (p.rule == Rule::None) return -1;
    return p.members;
}

extern "C" {

std::int32_t WEEKDAYINDEX(const char* text) { return indexIn(text, kWeekdays); }

std::int32_t MONTHINDEX(const char* text) { return monthOf(text); }

void YEARTEXT4(std::int32_t* n, char* out) { std::snprintf(out, 12, "%04d", *n); }

std::int32_t RANGESIZE(char* first, char* last) {
    const Plan p = planInPlace(first, last);
    if (p.rule == Rule::None) return RANGE_NONE;
    if (p.rule == Rule::TooLarge) return RANGE_TOOLARGE;
    return static_cast<std::int32_t>(p.bytes);
}

std::int32_t RANGEEXPAND(char* first, char* last, char* out) {
    const Plan p = planInPlace(first, last);
    char year[24];
    switch (p.rule) {
    case Rule::Weekdays:
        for (std::int64_t k = 0; k < p.members; ++k) out = put(out, kWeekdays[(p.from + k) % 7]);
        break;
    case Rule::Months:
        for (std::int64_t k = 0; k < p.members; ++k) out = put(out, kMonths[(p.from + k) % 12]);
        break;
    case Rule::Letters:
        for (std::int64_t k = 0; k < p.members; ++k) {
            const char letter = static_cast<char>(p.from + k);
            out = put(out, std::string_view(&letter, 1));
        }
        break;
    case Rule::MonthYears:
        for (std::int64_t k = 0; k < p.members; ++k) {
            std::int32_t y = p.fromYear + static_cast<std::int32_t>((p.from + k) / 12);
            YEARTEXT4(&y, year);
            out = put(out, std::string(kMonths[(p.from + k) % 12]) + year);
        }
        break;
    case Rule::Numbered: {
        const std::int64_t step = p.a < p.b ? 1 : -1;
        for (std::int64_t v = p.a, k = 0; k < p.members; v += step, ++k)
            out = put(out, p.prefix + std::to_string(v));
        break;
    }
    case Rule::Single:
        put(out, first);
        break;
    case Rule::None:
    case Rule::TooLarge:
        return 0;
    }
    return static_cast<std::int32_t>(p.members);
}

void ADDRANGEMEMBERS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* r,
                     const char* start, std::int32_t* startlen, char* end,
                     std::int32_t* endlen, std::int32_t* status) {
    *status = ADDRANGE_INVALID;
    if (!settab::isSet(state, *q)) return;
    checkMemberTable(state);
    try {
        std::string first;
        if (*startlen > 0) {
            first.assign(start, static_cast<std::size_t>(*startlen));
        } else {
            first = settab::memberName(pool, state,
                                       settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, *q));
        }
        std::string last(end, static_cast<std::size_t>(std::max(0, *endlen)));
        const std::string_view endName = std::string_view(last).substr(0, last.find(' '));
        std::string value;
        if (knownScalarText(pool, state, endName, value)) last = value;
        if (first.empty()) return;
        if (std::all_of(first.begin(), first.end(), isDigit) && first != "1") return;

        Plan p = planInPlace(first.data(), last.data());
        if (p.rule == Rule::None) return;
        if (p.rule == Rule::TooLarge || state->MEMBERCOUNT + p.members >= kNameLimit) {
            *status = ADDRANGE_TOOMANY;
            return;
        }
        std::string members(static_cast<std::size_t>(p.bytes), '\0');
        const std::int32_t e = RANGEEXPAND(first.data(), last.data(), members.data());
        // A numbered name that outgrows a name slot would be cut into a different name.
        const char* m = members.data();
        for (std::int32_t k = 0; k < e; ++k, m += std::strlen(m) + 1) {
            if (std::strlen(m) > static_cast<std::size_t>(NAMEWIDTH)) return;
        }
        if (!settab::put(pool, state, &KSMTYPE::SETMEMBERSTART, *q, state->MEMBERCOUNT - *r + 1)) {
            *status = ADDRANGE_NOMEMORY;
            return;
        }
        m = members.data();
        for (std::int32_t k = 1; k <= e; ++k, m += std::strlen(m) + 1) {
            if (k == 1 && *r != 0) continue;
            auto len = static_cast<std::int32_t>(std::strlen(m));
            std::int32_t inserted = 0;
            HASHINSERT(pool, state, &state->MEMBERNAMES, &state->MEMBERCOUNT,
                       &state->MEMBERNAMECAP, m, &len, &state->MEMBERHASH,
                       &state->MEMBERHASHSIZE, &inserted);
            if (inserted != 0) {
                *status = ADDRANGE_NOMEMORY;
                return;
            }
        }
        settab::put(pool, state, &KSMTYPE::SETCOUNT, *q, e);
        settab::put(pool, state, &KSMTYPE::SETKIND, *q, -2);
        *status = ADDRANGE_DONE;
    } catch (const std::bad_alloc&) {
        *status = ADDRANGE_NOMEMORY;
    }
}

}  // extern "C"
