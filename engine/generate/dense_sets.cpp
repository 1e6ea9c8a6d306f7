/*
 * Decides whether a set's members can be reached by arithmetic and, if so, gives the sizes,
 * strides and storage bases that member(), slot() and tuple() work from; dim stays 0 on every
 * early return, even when counts are already partly filled.
 */
#include "engine/generate/dense_sets.h"

#include <algorithm>

#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"

DenseShape denseShapeOf(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    DenseShape shape;
    shape.set = q;
    if (!settab::isSet(state, q) || settab::get(pool, state, &KSMTYPE::SETREADY, q) < 1) return shape;
    std::int32_t d = settab::positions(pool, state, q);
    if (d == 0) {
        // A primitive set is its own single position: member p has index value p, unless
        // members were inserted, whose elements lie elsewhere.
        const std::int32_t n = settab::count(pool, state, q);
        if (n < 1 || settab::get(pool, state, &KSMTYPE::SETINSCOUNT, q) != 0) return shape;
        d = 1;
        shape.counts[0] = n;
    } else {
        if (settab::get(pool, state, &KSMTYPE::SETKIND, q) >= 0 || d > DenseShape::MAXDIM) return shape;
        for (std::int32_t j = 0; j < d; ++j) {
            const std::int32_t n = settab::count(pool, state, settab::positionSet(pool, state, q, j + 1));
            if (n < 1) return shape;
            shape.counts[static_cast<std::size_t>(j)] = n;
        }
    }
    // Runs from the last position back, so the last varies fastest, as tuple() expects: counts 2,
    // 3, 4 give strides 12, 4, 1 and leave stride at 24.
    std::int64_t stride = 1;
    for (std::int32_t j = d - 1; j >= 0; --j) {
        shape.strides[static_cast<std::size_t>(j)] = stride;
        stride *= shape.counts[static_cast<std::size_t>(j)];
    }
    // With only 20 of those 24 combinations present, computed member numbers would not match the
    // stored ones.
    if (stride != settab::count(pool, state, q)) return shape;
    shape.varBase = settab::get(pool, state, &KSMTYPE::SETVARBASE, q);
    shape.memberStart = settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, q);
    const std::int32_t first = settab::word(pool, state, state->SETATTRSTART, q);
    // Fallback end, one past the last attribute, for when no following set's start can be read.
    std::int32_t next = state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
    if (q + 1 <= state->SETCAP && state->SETATTRSTART >= 1)
        next = settab::word(pool, state, state->SETATTRSTART, q + 1);
    shape.attrs = std::max(0, next - first);
    shape.dim = d;
    return shape;
}
