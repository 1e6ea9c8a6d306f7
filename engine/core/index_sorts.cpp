/*
 * Sorts rows of numbers, texts or integer tuples through index entries, sorts addresses by integer
 * keys, and ranks texts. The index sorts hand a comparison and a swap on positions to
 * PositionSorter, so the keys stay in place and only the index vector changes. SORTIDXR8,
 * SORTIDXSTR and RANKSTR build such a vector from 1 to n, sort it and write their results as
 * doubles. Equal entries may change their relative order. HEAPSORT and HEAPTAKE work apart from
 * this: the first builds a heap, the second takes its largest entry off.
 */
#include "engine/core/index_sorts.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace {

// Sorts positions 1..m of a sequence given only by cmp(i, j) (-1, 0, 1) and swap(i, j).
// Quicksort with a median-of-three pivot, recursing on the smaller part and looping on
// the larger, so the stack stays logarithmic; past a depth limit a part is finished by
// heapsort, so no input can make it quadratic.
template <class Cmp, class Swap>
class PositionSorter {
public:
    PositionSorter(Cmp cmp, Swap swap) : cmp_(cmp), swap_(swap) {}

    void sort(std::int32_t m) {
        std::int32_t depthLimit = 0;
        // Two for each halving of m: 100 goes to 50, 25, 12, 6, 3 and 1, so the limit is 12 splits
        // along one path.
        for (std::int32_t s = m; s > 1; s /= 2) depthLimit += 2;
        quick(1, m, depthLimit);
    }

private:
    Cmp cmp_;
    Swap swap_;

    void quick(std::int32_t lo, std::int32_t hi, std::int32_t depth) {
        while (hi - lo >= 1) {
            if (hi - lo < 12) {
                insertion(lo, hi);
                return;
            }
            if (depth-- == 0) {
                heap(lo, hi);
                return;
            }
            choosePivot(lo, hi);
            // The pivot stays at lo while the two scans run: i stops at the first entry
            // not below it, j at the first entry not above it (lo stops j at the latest).
            std::int32_t i = lo;
            std::int32_t j = hi + 1;
            for (;;) {
                do {
                    ++i;
                } while (i <= hi && cmp_(i, lo) < 0);
                do {
                    --j;
                } while (cmp_(j, lo) > 0);
                // Both scans stop at entries equal to the pivot, which keeps the parts balanced
                // when many keys are equal: 13 equal entries leave the pivot at 7 with six on each
                // side.
                if (i >= j) break;
                swap_(i, j);
            }
            // Entry i - 1 is not above the pivot, so it may move to lo; the pivot is then in its
            // final place and belongs to neither part.
            const std::int32_t pivotAt = i - 1;
            if (pivotAt != lo) swap_(pivotAt, lo);
            // Left part lo..pivotAt-1, right part i..hi (pivotAt + 1 == i).
            if (pivotAt - lo < hi - pivotAt) {
                quick(lo, pivotAt - 1, depth);
                lo = pivotAt + 1;
            } else {
                quick(pivotAt + 1, hi, depth);
                hi = pivotAt - 1;
            }
        }
    }

    // Median of the first, middle and last entries, moved to lo.
    void choosePivot(std::int32_t lo, std::int32_t hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (cmp_(mid, lo) < 0) swap_(mid, lo);
        if (cmp_(hi, lo) < 0) swap_(hi, lo);
        if (cmp_(hi, mid) < 0) swap_(hi, mid);
        // The three entries are now in order, with the median at mid. Values 5 9 2 have become 2 5
        // 9, and this swap makes them 5 2 9. The pivot must be at lo because the scans compare by
        // position and their swaps leave lo alone.
        swap_(lo, mid);
    }

    void insertion(std::int32_t lo, std::int32_t hi) {
        for (std::int32_t i = lo + 1; i <= hi; ++i) {
            for (std::int32_t j = i; j > lo && cmp_(j, j - 1) < 0; --j) swap_(j, j - 1);
        }
    }

    void heap(std::int32_t lo, std::int32_t hi) {
        const std::int32_t n = hi - lo + 1;
        // Builds a heap with the largest entry at node 1, starting from the last node that has a
        // child. The next loop moves the largest to the end and repairs what is left.
        for (std::int32_t i = n / 2; i >= 1; --i) siftDown(lo, i, n);
        for (std::int32_t last = n; last > 1; --last) {
            swap_(lo, lo + last - 1);
            siftDown(lo, 1, last - 1);
        }
    }

    // Heap node r (1-based within lo..) sifted down over the first n nodes.
    void siftDown(std::int32_t lo, std::int32_t r, std::int32_t n) {
        for (;;) {
            std::int32_t child = 2 * r;
            if (child > n) return;
            // Node c is at position lo + c - 1, so lo + child is the right-hand child.
            if (child < n && cmp_(lo + child, lo + child - 1) > 0) ++child;
            if (cmp_(lo + child - 1, lo + r - 1) <= 0) return;
            swap_(lo + child - 1, lo + r - 1);
            r = child;
        }
    }
};

template <class Cmp, class Swap>
void sortPositions(std::int32_t m, Cmp cmp, Swap swap) {
    if (m > 1) PositionSorter<Cmp, Swap>(cmp, swap).sort(m);
}

// Sorts the index vector v(1..m) by an element comparison keyCmp(a, b).
template <class KeyCmp>
void sortIndexVector(std::int32_t m, std::int32_t* v, KeyCmp keyCmp) {
    // Positions are looked up through v on every call, so keyCmp gets 1-based element numbers and
    // the keys themselves are not moved.
    sortPositions(
        m, [&](std::int32_t i, std::int32_t j) { return keyCmp(v[i - 1], v[j - 1]); },
        [&](std::int32_t i, std::int32_t j) { std::swap(v[i - 1], v[j - 1]); });
}

std::int32_t compareDoubles(double x, double y) {
    if (x < y) return -1;
    if (x > y) return 1;
    return 0;
}

// Byte by byte as unsigned bytes up to the NUL; a proper prefix comes first.
std::int32_t compareTexts(const char* x, const char* y) {
    const auto* p = reinterpret_cast<const unsigned char*>(x);
    const auto* q = reinterpret_cast<const unsigned char*>(y);
    while (*p != 0 && *p == *q) {
        ++p;
        ++q;
    }
    if (*p < *q) return -1;
    if (*p > *q) return 1;
    return 0;
}

std::int32_t compareR8K(std::int32_t a, std::int32_t b, std::int32_t k, const double* keys) {
    // Rows lie one after another and are numbered from 1: for k = 3, row 2 starts at keys[3]. The
    // cast keeps the product out of 32-bit arithmetic.
    const double* ka = keys + static_cast<std::ptrdiff_t>(k) * (a - 1);
    const double* kb = keys + static_cast<std::ptrdiff_t>(k) * (b - 1);
    for (std::int32_t c = 0; c < k; ++c) {
        if (const std::int32_t r = compareDoubles(ka[c], kb[c]); r != 0) return r;
    }
    return 0;
}

std::int32_t compareStrK(std::int32_t a, std::int32_t b, std::int32_t k,
                         const char* const* keys) {
    const char* const* ka = keys + static_cast<std::ptrdiff_t>(k) * (a - 1);
    const char* const* kb = keys + static_cast<std::ptrdiff_t>(k) * (b - 1);
    for (std::int32_t c = 0; c < k; ++c) {
        if (const std::int32_t r = compareTexts(ka[c], kb[c]); r != 0) return r;
    }
    return 0;
}

std::int32_t compareTuples(const std::int32_t* a, std::int32_t offa, const std::int32_t* b,
                           std::int32_t offb, std::int32_t k) {
    for (std::int32_t c = 0; c < k; ++c) {
        // Offsets count single integers from 1, not tuples: offset 4 with k = 3 reads a[3] to
        // a[5].
        const std::int32_t x = a[offa - 1 + c];
        const std::int32_t y = b[offb - 1 + c];
        if (x > y) return 1;
        if (x < y) return -1;
    }
    return 0;
}

// Start addresses of count texts stored back to back.
std::vector<const char*> textStarts(const char* texts, std::size_t count) {
    std::vector<const char*> starts(count);
    const char* p = texts;
    for (std::size_t i = 0; i < count; ++i) {
        starts[i] = p;
        while (*p != 0) ++p;
        // Steps over the NUL. An empty text is a NUL alone, so ab, an empty text and c start at 0,
        // 3 and 4. The pointers lead into texts, which must outlive them.
        ++p;
    }
    return starts;
}

std::vector<std::int32_t> identityIndexes(std::int32_t n) {
    // The callers have already turned away n below 1; a negative value would become a huge size
    // here.
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i + 1;
    return v;
}

void writeOrder(const std::vector<std::int32_t>& v, double* result) {
    // Entry j names the row that comes j-th: keys 30 10 20 give 2 3 1.
    for (std::size_t j = 0; j < v.size(); ++j) result[j] = static_cast<double>(v[j]);
}

// Heap of v(1..n) by the tuples its entries locate; node r sifted down.
void siftTuples(std::int32_t r, std::int32_t n, std::int32_t k, std::int32_t* v,
                const std::int32_t* keys) {
    // The item is held aside while larger children move up, and is written once where it ends.
    // v[child] is node child + 1, as nodes count from 1.
    const std::int32_t item = v[r - 1];
    while (2 * r <= n) {
        std::int32_t child = 2 * r;
        if (child < n && compareTuples(keys, v[child], keys, v[child - 1], k) > 0) ++child;
        if (compareTuples(keys, v[child - 1], keys, item, k) <= 0) break;
        v[r - 1] = v[child - 1];
        r = child;
    }
    v[r - 1] = item;
}

}  // namespace

extern "C" {

void QSORTR8K(std::int32_t* m, std::int32_t* k, const double* keys, std::int32_t* v) {
    const std::int32_t cols = *k;
    sortIndexVector(*m, v, [&](std::int32_t a, std::int32_t b) {
        return compareR8K(a, b, cols, keys);
    });
}

void QSORTSTRK(std::int32_t* m, std::int32_t* k, const char* const* keys, std::int32_t* v) {
    const std::int32_t cols = *k;
    sortIndexVector(*m, v, [&](std::int32_t a, std::int32_t b) {
        return compareStrK(a, b, cols, keys);
    });
}

void QSORTSTR(std::int32_t* m, std::int32_t* /*k*/, const char* const* keys, std::int32_t* v) {
    sortIndexVector(*m, v, [&](std::int32_t a, std::int32_t b) {
        return compareTexts(keys[a - 1], keys[b - 1]);
    });
}

void QSORTR8(std::int32_t* m, std::int32_t* /*k*/, const double* keys, std::int32_t* v) {
    sortIndexVector(*m, v, [&](std::int32_t a, std::int32_t b) {
        return compareDoubles(keys[a - 1], keys[b - 1]);
    });
}

void QSORTPTR(void** addresses, std::int32_t* keys, std::int32_t* count) {
    sortPositions(
        *count,
        [&](std::int32_t i, std::int32_t j) {
            return keys[i - 1] < keys[j - 1] ? -1 : (keys[i - 1] > keys[j - 1] ? 1 : 0);
        },
        [&](std::int32_t i, std::int32_t j) {
            // The keys must move with their addresses, since the comparison reads them by
            // position; both arrays end in ascending key order.
            std::swap(keys[i - 1], keys[j - 1]);
            std::swap(addresses[i - 1], addresses[j - 1]);
        });
}

std::int32_t CMPR8K(std::int32_t* a, std::int32_t* b, std::int32_t* k, const double* keys) {
    return compareR8K(*a, *b, *k, keys);
}

std::int32_t CMPSTRK(std::int32_t* a, std::int32_t* b, std::int32_t* k,
                     const char* const* keys) {
    return compareStrK(*a, *b, *k, keys);
}

std::int32_t CMPSTR(std::int32_t* a, std::int32_t* b, const char* const* list) {
    return compareTexts(list[*a - 1], list[*b - 1]);
}

std::int32_t SORTIDXR8(std::int32_t* n, std::int32_t* k, const double* keys, double* result) {
    // Nothing to sort counts as done and leaves result untouched; 0 is returned only when memory
    // runs out.
    if (*n < 1) return 1;
    try {
        std::vector<std::int32_t> v = identityIndexes(*n);
        std::int32_t m = *n;
        QSORTR8K(&m, k, keys, v.data());
        writeOrder(v, result);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::int32_t SORTIDXSTR(std::int32_t* n, std::int32_t* k, const char* keys, double* result) {
    if (*n < 1) return 1;
    try {
        const std::size_t columns = *k > 0 ? static_cast<std::size_t>(*k) : 0;
        const std::vector<const char*> starts =
            textStarts(keys, static_cast<std::size_t>(*n) * columns);
        std::vector<std::int32_t> v = identityIndexes(*n);
        std::int32_t m = *n;
        QSORTSTRK(&m, k, starts.data(), v.data());
        writeOrder(v, result);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::int32_t RANKSTR(const char* texts, std::int32_t* n, double* ranks) {
    if (*n < 1) return 1;
    try {
        const std::vector<const char*> starts = textStarts(texts, static_cast<std::size_t>(*n));
        std::vector<std::int32_t> v = identityIndexes(*n);
        std::int32_t m = *n;
        std::int32_t one = 1;
        QSORTSTR(&m, &one, starts.data(), v.data());
        std::int32_t rank = 0;
        for (std::size_t j = 0; j < v.size(); ++j) {
            // A new rank starts only where the text differs from the one before it in sorted
            // order, so equal texts share a rank and no rank is skipped. Texts b a b sort as 2 1 3
            // and get ranks 2 1 2, written at their original places.
            if (j == 0 || compareTexts(starts[v[j - 1] - 1], starts[v[j] - 1]) != 0) ++rank;
            ranks[v[j] - 1] = static_cast<double>(rank);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void TUPLECMP(const std::int32_t* a, std::int32_t* offa, const std::int32_t* b,
              std::int32_t* offb, std::int32_t* k, std::int32_t* result) {
    *result = compareTuples(a, *offa, b, *offb, *k);
}

void HEAPSORT(std::int32_t* n, std::int32_t* k, std::int32_t* v, const std::int32_t* keys) {
    // This only builds the heap, with the entry of the largest tuple in v[0]; sorted order comes
    // from the HEAPTAKE calls after it. Entries of v are 1-based integer offsets into keys, so
    // with k = 2 the second tuple is at 3.
    for (std::int32_t i = *n / 2; i >= 1; --i) siftTuples(i, *n, *k, v, keys);
}

void HEAPTAKE(std::int32_t* n, std::int32_t* k, std::int32_t* v, const std::int32_t* keys) {
    if (*n < 2) return;
    // The largest entry goes to the end and the heap is restored on the first n - 1 entries. *n is
    // not changed, so the caller lowers it before the next call; going from n down to 2 leaves v
    // in ascending order.
    const std::int32_t root = v[0];
    v[0] = v[*n - 1];
    v[*n - 1] = root;
    siftTuples(1, *n - 1, *k, v, keys);
}

}  // extern "C"
