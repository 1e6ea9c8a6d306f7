#include "engine/core/block_triangular.h"

// Depth-first search for strongly connected components without recursion. A node on the
// search stack holds its stack depth in position and the smallest depth it reaches in
// low; a finished node gets its final position and low n + 1, so finished nodes never
// lower anyone's low and need no on-stack test. The stack grows down from blocks(n)
// while component starts grow up from blocks(1): together they never exceed n entries.
extern "C" void TRIANG(std::int32_t* n, const std::int32_t* start, const std::int32_t* end,
                       const std::int32_t* successors, std::int32_t* order,
                       std::int32_t* position, std::int32_t* blocks, std::int32_t* low,
                       std::int32_t* parent, std::int32_t* m) {
    const std::int32_t nodes = *n;
    // 1-based views of the caller's arrays.
    const std::int32_t* first = start - 1;
    const std::int32_t* last = end - 1;
    const std::int32_t* succ = successors - 1;
    std::int32_t* next = order - 1;  // next successor to follow, until the final fill
    std::int32_t* pos = position - 1;
    std::int32_t* blk = blocks - 1;
    std::int32_t* lo = low - 1;
    std::int32_t* par = parent - 1;

    const std::int32_t done = nodes + 1;
    for (std::int32_t i = 1; i <= nodes; ++i) {
        pos[i] = 0;
        lo[i] = done;
        next[i] = first[i];
    }

    std::int32_t components = 0;
    std::int32_t placed = 0;
    std::int32_t depth = 0;
    auto push = [&](std::int32_t v, std::int32_t from) {
        ++depth;
        blk[nodes + 1 - depth] = v;
        pos[v] = depth;
        lo[v] = depth;
        par[v] = from;
    };

    for (std::int32_t root = 1; root <= nodes; ++root) {
        if (pos[root] != 0) continue;
        push(root, 0);
        std::int32_t v = root;
        while (v != 0) {
            bool entered = false;
            while (next[v] <= last[v]) {
                const std::int32_t w = succ[next[v]];
                ++next[v];
                if (pos[w] == 0) {
                    push(w, v);
                    v = w;
                    entered = true;
                    break;
                }
                if (lo[w] < lo[v]) lo[v] = lo[w];
            }
            if (entered) continue;

            if (lo[v] >= pos[v]) {
                // v roots a component: it and everything above it on the stack, the most
                // recently reached first.
                const std::int32_t firstPosition = placed + 1;
                std::int32_t u = 0;
                do {
                    u = blk[nodes + 1 - depth];
                    --depth;
                    pos[u] = ++placed;
                    lo[u] = done;
                } while (u != v);
                blk[++components] = firstPosition;
            }
            const std::int32_t p = par[v];
            if (p != 0 && lo[v] < lo[p]) lo[p] = lo[v];
            v = p;
        }
    }

    *m = components;
    for (std::int32_t i = 1; i <= nodes; ++i) next[pos[i]] = i;
}
