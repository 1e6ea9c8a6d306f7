// Block triangular ordering: strongly connected components of a directed graph given
// in compressed adjacency form, in an order in which every edge between two components
// points from the later one to an earlier one.
#pragma once

#include <cstdint>

extern "C" {
// All arrays 1-based and owned by the caller; node i's successors are
// successors(start(i)..end(i)). On return order(k) is the node at position k,
// position(i) the position of node i, blocks(1..m) the first position of each
// component. low and parent are work arrays of n entries. Allocates nothing.
void TRIANG(std::int32_t* n, const std::int32_t* start, const std::int32_t* end,
            const std::int32_t* successors, std::int32_t* order, std::int32_t* position,
            std::int32_t* blocks, std::int32_t* low, std::int32_t* parent, std::int32_t* m);
}
