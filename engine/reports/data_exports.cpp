#include "engine/reports/data_exports.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/value_stores.h"
#include "engine/messages/message_format.h"
#include "engine/reports/solution_values.h"

namespace {

constexpr std::int32_t kMaxRowIndices = 32;
constexpr std::int32_t kAttrNameRoom = 512;
constexpr std::int32_t kRowNameRoom = 800;

std::int32_t lookUp(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t len,
                    std::int32_t& index) {
    char key[NAMEWIDTH + 1];
    std::memset(key, ' ', NAMEWIDTH);
    const auto n = static_cast<std::size_t>(std::clamp(len, 0, NAMEWIDTH));
    for (std::size_t i = 0; i < n; ++i)
        key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    key[NAMEWIDTH] = '\0';
    std::int32_t kind = 0;
    index = 0;
    FINDNAME(pool, state, key, &kind, &index);
    return kind;
}

// The variables of attribute q in member order; false when the layout cannot be rebuilt.
bool attributeVariables(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                        std::vector<std::int32_t>& vars) {
    if (state->GROWNCOUNT > 0) {
        std::int32_t request = 0, status = 0;
        FIXVARLAYOUT(pool, state, &request, &status);
        if (status != 0) return false;
    }
    std::int32_t first = 0, attrs = 0;
    const std::int32_t set = attributeSet(pool, state, q, &first, &attrs);
    if (set == 0) return true;
    const std::int32_t n = settab::count(pool, state, set);
    const std::int32_t base = settab::get(pool, state, &KSMTYPE::SETVARBASE, set) + (q - first);
    for (std::int32_t m = 1; m <= n; ++m) vars.push_back(base + (m - 1) * attrs);
    return true;
}

bool kept(const KSMTYPE* state, std::int32_t flags, double v) {
    return (flags & 1) == 0 || std::fabs(v) >= state->OPTIONCOPIES.CUTOFF;
}

double variableValue(std::int32_t* pool, KSMTYPE* state, std::int32_t v) {
    double value = 0, reduced = 0;
    std::int32_t tol = 0;
    GETVARVALS(pool, state, &v, &value, &reduced, &tol);
    return value;
}

double rowValue(std::int32_t* pool, KSMTYPE* state, std::int32_t r) {
    double slack = 0, dual = 0;
    std::int32_t tol = 0;
    GETROWVALS(pool, state, &r, &slack, &dual, &tol);
    return slack;
}

// Copies the names NUL after NUL while they fit; the characters the whole list needs.
std::int64_t packNames(const std::vector<std::string>& list, char* names, std::int64_t capacity) {
    std::int64_t used = 0;
    for (const std::string& n : list) {
        for (char c : n) {
            if (used < capacity) names[used] = c;
            ++used;
        }
        if (used < capacity) names[used] = '\0';
        ++used;
    }
    return used;
}

}  // namespace

namespace dataexp {

std::int32_t namedRows(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                       std::vector<std::int32_t>& rows) {
    rows.clear();
    if (q < 1 || q > symbolCount(*state, SYMKIND_ROW) || state->LASTROW < 1 ||
        state->ROWNAMEDROW < 1)
        return 2;
    if (settab::word(pool, state, state->ROWNIDX, q) > kMaxRowIndices) return 3;
    for (std::int32_t r = 1; r <= state->LASTROW; ++r)
        if (settab::word(pool, state, state->ROWNAMEDROW, r) == q) rows.push_back(r);
    return 0;
}

}  // namespace dataexp

extern "C" {

void GATHERVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* count,
                  std::int32_t* rowBlock, std::int32_t* valueBlock, std::int32_t* status) {
    try {
        *count = 0;
        *rowBlock = *valueBlock = 0;
        std::vector<std::int32_t> rows;
        *status = dataexp::namedRows(pool, state, *q, rows);
        if (*status != 0) return;
        auto n = static_cast<std::int32_t>(std::max<std::size_t>(rows.size(), 1));
        std::int32_t type = BT_INT, st = 0;
        SETBLK(&type, &n, pool, state, rowBlock, &st);
        if (st == 0) {
            type = BT_DOUBLE;
            n = static_cast<std::int32_t>(std::max<std::size_t>(rows.size(), 1));
            SETBLK(&type, &n, pool, state, valueBlock, &st);
        }
        if (st != 0) {
            RLSBLK(state, rowBlock);
            RLSBLK(state, valueBlock);
            *status = 1;
            return;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            blockPtr<std::int32_t>(pool, state, *rowBlock)[i] = rows[i];
            blockPtr<double>(pool, state, *valueBlock)[i] = rowValue(pool, state, rows[i]);
        }
        *count = static_cast<std::int32_t>(rows.size());
    } catch (...) {
        *status = 1;
    }
}

std::int32_t GETATTRLENGTH(std::int32_t* pool, KSMTYPE* state, const char* name,
                           std::int32_t* len, std::int32_t* index) {
    try {
        std::int32_t q = 0;
        if (lookUp(pool, state, name, *len, q) != SYMKIND_ATTR) {
            *index = 0;
            return 0;
        }
        *index = q;
        return ATTRSIZE(pool, state, &q);
    } catch (...) {
        *index = 0;
        return 0;
    }
}

std::int32_t ATTRSIZE(std::int32_t* pool, KSMTYPE* state, std::int32_t* q) {
    try {
        const std::int32_t set = attributeSet(pool, state, *q);
        return set == 0 ? 0 : settab::count(pool, state, set);
    } catch (...) {
        return 0;
    }
}

void GETATTRVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* flags,
                   std::int32_t* count, double* values, std::int32_t* status) {
    try {
        *status = 0;
        *count = 0;
        std::vector<std::int32_t> vars;
        if (!attributeVariables(pool, state, *q, vars)) {
            *status = 1;
            return;
        }
        for (std::int32_t v : vars) {
            const double x = variableValue(pool, state, v);
            if (kept(state, *flags, x)) values[(*count)++] = x;
        }
    } catch (...) {
        *status = 1;
    }
}

std::int32_t GETATTRNAMES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, char* names,
                          std::int32_t* capacity, std::int32_t* flags, std::int32_t* count,
                          std::int32_t* overflow) {
    try {
        *count = 0;
        std::vector<std::int32_t> vars;
        std::vector<std::string> list;
        if (attributeVariables(pool, state, *q, vars)) {
            for (std::int32_t v : vars) {
                if (!kept(state, *flags, variableValue(pool, state, v))) continue;
                list.push_back(msgfmt::variableName(pool, state, v, kAttrNameRoom));
            }
        }
        *count = static_cast<std::int32_t>(list.size());
        const std::int64_t given = std::max(*capacity, 0);
        const std::int64_t needed = packNames(list, names, given);
        *capacity = static_cast<std::int32_t>(std::min<std::int64_t>(needed, 2147483640));
        *overflow = given < needed ? -1 : 0;
        return 1;
    } catch (...) {
        *overflow = -1;
        return 1;
    }
}

std::int32_t GETROWLENGTH(std::int32_t* pool, KSMTYPE* state, const char* name,
                          std::int32_t* len, std::int32_t* index) {
    try {
        std::int32_t q = 0;
        std::vector<std::int32_t> rows;
        *index = 0;
        if (lookUp(pool, state, name, *len, q) != SYMKIND_ROW) return 0;
        if (dataexp::namedRows(pool, state, q, rows) != 0) return 0;
        *index = q;
        return static_cast<std::int32_t>(rows.size());
    } catch (...) {
        *index = 0;
        return 0;
    }
}

void GETROWVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* flags,
                  std::int32_t* count, double* values, std::int32_t* status) {
    try {
        *count = 0;
        std::vector<std::int32_t> rows;
        *status = dataexp::namedRows(pool, state, *q, rows);
        if (*status != 0) return;
        for (std::int32_t r : rows) {
            const double x = rowValue(pool, state, r);
            if (kept(state, *flags, x)) values[(*count)++] = x;
        }
    } catch (...) {
        *count = 0;
        *status = 1;
    }
}

void GETROWNAMES(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, char* names,
                 std::int32_t* capacity, std::int32_t* flags, std::int32_t* count,
                 std::int32_t* status) {
    try {
        *count = 0;
        std::vector<std::int32_t> rows;
        if (dataexp::namedRows(pool, state, *q, rows) != 0) {
            *status = 1;
            return;
        }
        std::vector<std::string> list;
        for (std::int32_t r : rows) {
            if (!kept(state, *flags, rowValue(pool, state, r))) continue;
            list.push_back(msgfmt::rowName(pool, state, r, kRowNameRoom));
        }
        *count = static_cast<std::int32_t>(list.size());
        const std::int64_t given = std::max(*capacity, 0);
        const std::int64_t needed = packNames(list, names, given);
        *capacity = static_cast<std::int32_t>(std::min<std::int64_t>(needed, 2147483640));
        *status = given < needed ? 2 : 0;
    } catch (...) {
        *count = 0;
        *status = 1;
    }
}

}  // extern "C"
