/*
 * Orders an index array by keys that stay in place, and tidies names in the caller's own buffer.
 * HEAPBUILD and HEAPPOP both rest on siftDown, and HEAPPOP needs the heap HEAPBUILD leaves.
 * Nothing is allocated or kept between calls.
 */
#include "numerics/small_kernels.h"

namespace {

// Sifts `entry` down from position `pos` over idx(1..n) (1-based); the right child wins
// only when its key is strictly larger.
void siftDown(std::int32_t* idx, const std::int32_t* key, std::int32_t n, std::int32_t pos,
              std::int32_t entry) {
    const auto keyOf = [key](std::int32_t i) { return key[i - 1]; };
    const std::int32_t entryKey = keyOf(entry);
    while (2 * pos <= n) {
        std::int32_t child = 2 * pos;
        if (child < n && keyOf(idx[child]) > keyOf(idx[child - 1])) ++child;
        // Stopping on equal keys too saves moves that would not improve the order.
        if (keyOf(idx[child - 1]) <= entryKey) break;
        idx[pos - 1] = idx[child - 1];
        pos = child;
    }
    idx[pos - 1] = entry;
}

}  // namespace

extern "C" {

void HEAPBUILD(std::int32_t* n, std::int32_t* /*spare*/, std::int32_t* idx,
               const std::int32_t* key) {
    // Positions beyond n/2 have no children; going backwards makes both subtrees heaps before
    // their parent is sifted.
    for (std::int32_t i = *n / 2; i >= 1; --i) siftDown(idx, key, *n, i, idx[i - 1]);
}

void HEAPPOP(std::int32_t* n, std::int32_t* /*spare*/, std::int32_t* idx,
             const std::int32_t* key) {
    const std::int32_t count = *n;
    if (count < 2) return;
    const std::int32_t last = idx[count - 1];
    // Popping with n falling to 2 leaves idx in ascending key order.
    idx[count - 1] = idx[0];
    siftDown(idx, key, count - 1, 1, last);
}

std::int32_t SHORTNAME8(char* name, std::int32_t* /*spare*/, std::int32_t* len,
                        std::int32_t* shortened) {
    const std::int32_t field = *len;
    if (field <= 0) {
        *len = 0;
        return 0;
    }
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < field; ++i) {
        if (name[i] != ' ') name[n++] = name[i];
    }
    if (n > 0 && name[n - 1] == ')') --n;
    if (n > 8) {
        *shortened = 1;
        std::int32_t out = 0;
        std::int32_t excess = n - 8;
        for (std::int32_t i = 0; i < n; ++i) {
            const char c = name[i];
            // Commas and opening parentheses go from the left, only as many as needed: FLOW(A,12)
            // has lost its closing parenthesis, leaving 9 characters, so one goes and FLOWA,12
            // remains.
            if (excess > 0 && (c == ',' || c == '(')) {
                --excess;
                continue;
            }
            name[out++] = c;
        }
        n = out < 8 ? out : 8;
    }
    for (std::int32_t i = n; i < field; ++i) name[i] = ' ';
    *len = n;
    return n;
}

void UPCASEC(char* out, std::int32_t* /*spare*/, const char* in) {
    const char c = *in;
    *out = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // extern "C"
