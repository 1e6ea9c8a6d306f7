#include "engine/generate/bound_loops.h"

#include <algorithm>
#include <numeric>

#include "engine/core/pool.h"
#include "engine/messages/message_format.h"

namespace boundloop {

bool readBinding(const std::int32_t* words, std::int32_t len, std::int32_t getnext,
                 std::int32_t firstIndex, std::int32_t dim, Binding& b) {
    const auto at = [words, len](std::int32_t p) { return p >= 1 && p <= len ? words[p - 1] : 99999; };
    return readBindingAt(at, getnext, firstIndex, dim, b);
}

const MemberIndex::Entry& MemberIndex::entry(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                             const Binding& b) {
    std::int32_t size = 0;
    if (state->SETCOUNT >= 1 && q >= 1 && q <= state->BLKSIZE[state->SETCOUNT])
        size = blockPtr<std::int32_t>(pool, state, state->SETCOUNT)[q - 1];
    auto same = [&](const Entry& e) {
        return e.set == q && e.size == size && e.npos == b.count &&
               std::equal(b.inner.begin(), b.inner.begin() + b.count, e.pos.begin());
    };
    for (const auto& e : entries_)
        if (same(*e)) return *e;
    auto e = std::make_unique<Entry>();
    e->set = q;
    e->size = size;
    e->npos = b.count;
    std::copy(b.inner.begin(), b.inner.begin() + b.count, e->pos.begin());
    const auto n = static_cast<std::size_t>(std::max(size, 0));
    const auto k = static_cast<std::size_t>(b.count);
    std::vector<std::int32_t> keys(n * k);
    std::array<std::int32_t, 64> tuple{};
    for (std::int32_t m = 1; m <= size; ++m) {
        std::int32_t set = q, member = m, dim = 0;
        SETTUPLE(pool, state, &set, &member, &dim, tuple.data());
        for (std::size_t j = 0; j < k; ++j) {
            const std::int32_t at = e->pos[j];
            keys[(static_cast<std::size_t>(m) - 1) * k + j] = at < dim ? tuple[static_cast<std::size_t>(at)] : 0;
        }
    }
    std::vector<std::int32_t> order(n);
    // One bound position over a range of values not much wider than the set: the members
    // counted out by value, in set order within a value, as the stable sort orders them.
    std::int32_t lowest = 0, highest = -1;
    if (k == 1 && n > 0) {
        const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
        lowest = *lo;
        highest = *hi;
    }
    const std::int64_t width = std::int64_t{highest} - lowest + 1;
    if (k == 1 && n > 0 && width <= 4 * static_cast<std::int64_t>(n) + 64) {
        std::vector<std::int32_t> start(static_cast<std::size_t>(width) + 1, 0);
        for (const std::int32_t key : keys) ++start[static_cast<std::size_t>(key - lowest) + 1];
        for (std::size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
        for (std::size_t m = 0; m < n; ++m)
            order[static_cast<std::size_t>(start[static_cast<std::size_t>(keys[m] - lowest)]++)] =
                static_cast<std::int32_t>(m) + 1;
    } else {
        std::iota(order.begin(), order.end(), 1);
        std::stable_sort(order.begin(), order.end(), [&keys, k](std::int32_t x, std::int32_t y) {
            return std::lexicographical_compare(
                keys.begin() + static_cast<std::ptrdiff_t>((x - 1) * k), keys.begin() + static_cast<std::ptrdiff_t>(x * k),
                keys.begin() + static_cast<std::ptrdiff_t>((y - 1) * k), keys.begin() + static_cast<std::ptrdiff_t>(y * k));
        });
    }
    e->keys.resize(n * k);
    for (std::size_t i = 0; i < n; ++i) {
        const auto from = static_cast<std::size_t>(order[i] - 1) * k;
        std::copy(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.begin() + static_cast<std::ptrdiff_t>(from + k),
                  e->keys.begin() + static_cast<std::ptrdiff_t>(i * k));
    }
    e->members = std::move(order);
    entries_.push_back(std::move(e));
    return *entries_.back();
}

std::span<const std::int32_t> MemberIndex::members(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                                   const Binding& b, const std::int32_t* values) {
    const Entry* e = nullptr;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        e = &entry(pool, state, q, b);
    }
    const auto k = static_cast<std::size_t>(e->npos);
    const std::int32_t* keys = e->keys.data();
    auto compare = [keys, k, values](std::size_t i) {
        for (std::size_t j = 0; j < k; ++j) {
            const std::int32_t a = keys[i * k + j], v = values[j];
            if (a != v) return a < v ? -1 : 1;
        }
        return 0;
    };
    std::size_t lo = 0, hi = e->members.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (compare(mid) < 0) lo = mid + 1;
        else hi = mid;
    }
    std::size_t end = lo, top = e->members.size();
    while (end < top) {
        const std::size_t mid = end + (top - end) / 2;
        if (compare(mid) <= 0) end = mid + 1;
        else top = mid;
    }
    return std::span<const std::int32_t>(e->members).subspan(lo, end - lo);
}

void MemberIndex::clear() {
    const std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
}

}  // namespace boundloop
