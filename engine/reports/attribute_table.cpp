// Attribute and membership tables: rows for the leading displayed positions, columns for
// the trailing ones, cut into blocks of columns that fit the line width.
#include "engine/reports/attribute_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/eval/evaluator_support.h"
#include "engine/solver/result_summary.h"

namespace {

constexpr std::int32_t VALUEFIELD = 32;
// Index values handed to MEMBERPOS are plain numbers.
constexpr std::int32_t NUMBERKIND = -16000;

// The value formatted in a field of 32 with its leading blanks cut.
std::string valueText(KSMTYPE* state, double v) {
    std::array<char, VALUEFIELD> field{};
    field.fill(' ');
    std::int32_t width = VALUEFIELD;
    bool align = false;
    FMTNUMFIELD(state, &v, field.data(), &width, &align);
    std::string_view s(field.data(), field.size());
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    s.remove_prefix(b);
    const std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(0, e + 1));
}

std::string_view memberOf(std::int32_t* pool, KSMTYPE* state, std::int32_t p, std::int32_t i) {
    return settab::memberName(pool, state, settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, p) + i - 1);
}

void rightAlign(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() < width) line.append(width - text.size(), ' ');
    line.append(text);
}

}  // namespace

extern "C" {

bool NEXTTUPLE(std::int32_t* tuple, const std::int32_t* counts, std::int32_t* n) {
    for (std::int32_t i = *n - 1; i >= 0; --i) {
        if (tuple[i] < counts[i]) {
            ++tuple[i];
            return true;
        }
        tuple[i] = 1;
    }
    return false;
}

bool ADVTUPLE(std::int32_t* tuple, const std::int32_t* counts, std::int32_t* n,
              std::int32_t* k) {
    std::int64_t carry = *k;
    for (std::int32_t i = *n - 1; i >= 0 && carry > 0; --i) {
        const std::int64_t size = std::max(counts[i], 1);
        const std::int64_t v = tuple[i] - 1 + carry;
        tuple[i] = static_cast<std::int32_t>(v % size + 1);
        carry = v / size;
    }
    return carry == 0;
}

std::int32_t SETNAMEWIDTH(std::int32_t* pool, KSMTYPE* state, std::int32_t* p) {
    const std::int32_t n = settab::count(pool, state, *p);
    std::size_t w = 0;
    for (std::int32_t i = 1; i <= n; ++i) w = std::max(w, memberOf(pool, state, *p, i).size());
    return static_cast<std::int32_t>(w);
}

std::int32_t ATTRVALWIDTH(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* r) {
    const std::int32_t members = settab::count(pool, state, *q);
    const std::int32_t stride = settab::attributes(pool, state, *q);
    const std::int32_t base = settab::get(pool, state, &KSMTYPE::SETVARBASE, *q);
    if (*r < 1 || stride < 1 || base < 1 || state->VARVALUES < 1) return 0;
    const double* values = blockPtr<double>(pool, state, state->VARVALUES);
    std::size_t w = 0;
    for (std::int32_t i = 1; i <= members; ++i) {
        const std::int64_t slot = std::int64_t{base} + std::int64_t{i - 1} * stride + *r - 1;
        if (slot < 1 || slot > state->VARCOUNT) continue;
        w = std::max(w, valueText(state, values[slot - 1]).size());
    }
    return static_cast<std::int32_t>(w);
}

void FMTATTR(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* r,
             const std::int32_t* order, std::int32_t* c, OUTCHANNEL* channel,
             std::int32_t* lines, std::int32_t* status) {
    *lines = 0;
    *status = ATTRTABLE_DONE;
    const std::int32_t set = *q;
    const std::int32_t d = settab::dimension(pool, state, set);
    if (d > settab::MAXDIM) {
        state->ERRINT1 = settab::MAXDIM;
        *status = ATTRTABLE_TOODEEP;
        return;
    }
    std::array<std::int32_t, settab::MAXDIM> shown{};   // set of each displayed position
    std::array<std::int32_t, settab::MAXDIM> counts{};
    std::array<std::int32_t, settab::MAXDIM> tuple{};
    std::array<std::int32_t, settab::MAXDIM> saved{};
    std::array<std::int32_t, settab::MAXDIM> inverse{};  // displayed position of own position j
    for (std::int32_t k = 0; k < d; ++k) {
        const std::int32_t own = order[k];
        if (own < 1 || own > d) {
            *status = ATTRTABLE_TOODEEP;
            return;
        }
        shown[k] = settab::positionSet(pool, state, set, own);
        counts[k] = settab::count(pool, state, shown[k]);
        inverse[own - 1] = k;
        tuple[k] = 1;
    }
    const std::int32_t cols = std::clamp(*c, 0, d);
    const std::int32_t rows = d - cols;
    std::int32_t f = 0, h = 0;
    for (std::int32_t k = 0; k < d; ++k) {
        const std::int32_t w = SETNAMEWIDTH(pool, state, &shown[k]);
        if (k >= rows) f = std::max(f, w);
        else h = std::max(h, w);
    }
    if (*r > 0) f = std::max(f, ATTRVALWIDTH(pool, state, q, r));
    const std::int32_t s = 2 * std::max(rows, 1) - 2;
    const std::int32_t width = state->OPTIONCOPIES.LINLEN;
    const std::int32_t m = (width - (s + rows * h) - 3) / (f + 2);
    if (m < 1) {
        *status = ATTRTABLE_TOOWIDE;
        return;
    }
    std::int64_t v = 1, a = 1;
    for (std::int32_t k = rows; k < d; ++k) v *= counts[k];
    for (std::int32_t k = 0; k < rows; ++k) a *= counts[k];
    if (a == 0 || v == 0) return;

    const bool dense = settab::positions(pool, state, set) > 0 &&
                       settab::get(pool, state, &KSMTYPE::SETKIND, set) < 0;
    const double* values =
        state->VARVALUES > 0 ? blockPtr<double>(pool, state, state->VARVALUES) : nullptr;
    std::array<double, settab::MAXDIM> index{};
    std::array<std::int32_t, settab::MAXDIM> kinds{};
    kinds.fill(NUMBERKIND);
    std::int32_t dim = d;
    const std::size_t cell = static_cast<std::size_t>(f) + 2;
    std::string line;
    auto put = [&](const std::string& text) {
        PUTLINE(state, channel, text.c_str(), static_cast<std::int32_t>(text.size()));
    };
    auto cellText = [&]() -> std::string {
        if (dense && *r == 0) return "X";
        for (std::int32_t j = 0; j < d; ++j) index[j] = tuple[inverse[j]];
        std::int32_t e = *r, mode = 0, depth = d, pos = 0, target = set;
        MEMBERPOS(pool, state, &e, &target, &mode, index.data(), kinds.data(), &depth, &pos);
        if (pos < 1) return {};
        if (*r == 0) return "X";
        if (values == nullptr || pos > state->VARCOUNT) return {};
        return valueText(state, values[pos - 1]);
    };

    std::int64_t left = v;
    bool first = true;
    while (left > 0) {
        if (!first) put(std::string());
        first = false;
        const std::int32_t cnt = static_cast<std::int32_t>(std::min<std::int64_t>(m, left));
        saved = tuple;
        for (std::int32_t k = rows; k < d; ++k) {
            line.assign(static_cast<std::size_t>(s + 3 + rows * h), ' ');
            for (std::int32_t i = 0; i < cnt; ++i) {
                rightAlign(line, memberOf(pool, state, shown[k], tuple[k]), cell);
                NEXTTUPLE(tuple.data(), counts.data(), &dim);
            }
            put(line);
            ++*lines;
            tuple = saved;
        }
        for (std::int64_t row = 0; row < a; ++row) {
            line.assign(3, ' ');
            for (std::int32_t k = 0; k < rows; ++k) {
                if (k > 0) line.append(2, ' ');
                const std::string_view name = memberOf(pool, state, shown[k], tuple[k]);
                line.append(name);
                line.append(static_cast<std::size_t>(h) - std::min<std::size_t>(name.size(), h), ' ');
            }
            for (std::int32_t i = 0; i < cnt; ++i) {
                rightAlign(line, cellText(), cell);
                NEXTTUPLE(tuple.data(), counts.data(), &dim);
            }
            put(line);
            ++*lines;
            std::int32_t skip = static_cast<std::int32_t>(v - cnt);
            ADVTUPLE(tuple.data(), counts.data(), &dim, &skip);
        }
        tuple = saved;
        std::int32_t step = cnt;
        ADVTUPLE(tuple.data(), counts.data(), &dim, &step);
        left -= cnt;
    }
}

}  // extern "C"
