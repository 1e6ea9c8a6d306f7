/*
 * Checks TRIANG, which orders the nodes of a directed graph so that each strongly connected
 * component becomes one block and every edge leads into its own block or an earlier one. A helper
 * packs successor lists into the 1-based arrays the routine reads and hands back order, positions,
 * block starts and block count. Hand-worked graphs pin the exact order, random graphs are compared
 * with a brute-force closure, and a million-node chain tests the depth of the search.
 */
#include "engine/core/block_triangular.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Adjacency = std::vector<std::vector<std::int32_t>>;  // successors of node i at [i - 1]

struct Result {
    std::vector<std::int32_t> order, position, blocks;
    std::int32_t m = 0;
};

// Puts the lists one after another; node i owns successors start to end, counted from 1. {{2}, {1,
// 3}} gives start 1, 2 and end 1, 3, and a node without successors gets end = start - 1.
Result triang(const Adjacency& graph) {
    std::int32_t n = static_cast<std::int32_t>(graph.size());
    std::vector<std::int32_t> start, end, successors;
    for (const auto& list : graph) {
        start.push_back(static_cast<std::int32_t>(successors.size()) + 1);
        successors.insert(successors.end(), list.begin(), list.end());
        end.push_back(static_cast<std::int32_t>(successors.size()));
    }
    successors.push_back(0);  // keeps data() valid for an edgeless graph
    Result r;
    const auto size = static_cast<std::size_t>(n);
    // -7 is no valid node, position or block start, so an entry the routine leaves unwritten fails
    // the comparisons.
    r.order.assign(size, -7);
    r.position.assign(size, -7);
    r.blocks.assign(size, -7);
    std::vector<std::int32_t> low(size, -7), parent(size, -7);
    TRIANG(&n, start.data(), end.data(), successors.data(), r.order.data(), r.position.data(),
           r.blocks.data(), low.data(), parent.data(), &r.m);
    // The array has room for n starts because every node may be a block of its own; only the first
    // m are compared.
    r.blocks.resize(static_cast<std::size_t>(r.m));
    return r;
}

using V = std::vector<std::int32_t>;

struct KnownCase {
    const char* name;
    Adjacency graph;
    V order;
    V blocks;
};

class KnownGraphs : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownGraphs, GiveHandDerivedOrder) {
    const KnownCase& c = GetParam();
    const Result r = triang(c.graph);
    EXPECT_EQ(r.order, c.order);
    EXPECT_EQ(r.blocks, c.blocks);
    EXPECT_EQ(r.m, static_cast<std::int32_t>(c.blocks.size()));
    // position must be the inverse of order: the node at index k of order has position k + 1.
    for (std::size_t k = 0; k < r.order.size(); ++k) {
        EXPECT_EQ(r.position[static_cast<std::size_t>(r.order[k] - 1)],
                  static_cast<std::int32_t>(k + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, KnownGraphs,
    ::testing::Values(
        KnownCase{"NoEdges", {{}, {}, {}, {}}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        KnownCase{"Chain", {{2}, {3}, {}}, {3, 2, 1}, {1, 2, 3}},
        KnownCase{"Cycle", {{2}, {3}, {4}, {1}}, {4, 3, 2, 1}, {1}},
        // {1,2} and {3,4} are cycles; 2 -> 3 links them, so {3,4} comes first.
        KnownCase{"TwoBlocks", {{2}, {1, 3}, {4}, {3}}, {4, 3, 2, 1}, {1, 3}},
        // Reached in the order 1 2 4 5, then 3 from 1; 3's edge to the finished 4 is ignored.
        KnownCase{"Dag", {{2, 3}, {4}, {4}, {5}, {}}, {5, 4, 2, 3, 1}, {1, 2, 3, 4, 5}},
        KnownCase{"SelfLoops", {{1, 2}, {2, 3}, {3}}, {3, 2, 1}, {1, 2, 3}},
        // Second root: node 3 is not reachable from 1.
        KnownCase{"TwoRoots", {{2}, {1}, {1}}, {2, 1, 3}, {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mutual reachability by transitive closure, for checking random graphs.
std::vector<std::vector<bool>> reachability(const Adjacency& graph) {
    const std::size_t n = graph.size();
    std::vector<std::vector<bool>> reach(n, std::vector<bool>(n, false));
    for (std::size_t i = 0; i < n; ++i) {
        // A node counts as reaching itself, so the mutual test of the caller also holds for i ==
        // j.
        reach[i][i] = true;
        for (std::int32_t s : graph[i]) reach[i][static_cast<std::size_t>(s - 1)] = true;
    }
    // The intermediate node k must be the outermost loop: after its round, reach covers all paths
    // whose inner nodes are among the first k + 1.
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < n; ++i)
            if (reach[i][k])
                for (std::size_t j = 0; j < n; ++j)
                    if (reach[k][j]) reach[i][j] = true;
    return reach;
}

TEST(BlockTriangular, RandomGraphsGiveComponentsInDependencyOrder) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 40; ++trial) {
        const std::size_t n = 1 + rng() % 40;
        Adjacency graph(n);
        // Between 0 and 2n edges; self loops and repeated edges can occur and must not disturb the
        // blocks.
        const std::size_t edges = rng() % (2 * n + 1);
        for (std::size_t e = 0; e < edges; ++e) {
            graph[rng() % n].push_back(static_cast<std::int32_t>(1 + rng() % n));
        }
        const Result r = triang(graph);
        // Component number of each node from the block starts.
        std::vector<std::size_t> component(n);
        for (std::size_t b = 0; b < r.blocks.size(); ++b) {
            const std::size_t from = static_cast<std::size_t>(r.blocks[b]);
            // A block ends just before the next start, the last one at n. Blocks {1, 3} with n = 4
            // cover positions 1 to 2 and 3 to 4.
            const std::size_t to = b + 1 < r.blocks.size()
                                       ? static_cast<std::size_t>(r.blocks[b + 1]) - 1
                                       : n;
            ASSERT_LE(from, to);
            for (std::size_t p = from; p <= to; ++p) {
                component[static_cast<std::size_t>(r.order[p - 1] - 1)] = b;
            }
        }
        const auto reach = reachability(graph);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                ASSERT_EQ(component[i] == component[j], reach[i][j] && reach[j][i]);
            }
            for (std::int32_t s : graph[i]) {
                // An edge that leaves its block must lead to one with a smaller number.
                ASSERT_GE(component[i], component[static_cast<std::size_t>(s - 1)]);
            }
        }
    }
}

// A search with one call per node would nest a million calls here. Node n has no successors, so it
// comes first and node 1 last.
TEST(BlockTriangular, LongChainNeedsNoRecursion) {
    const std::int32_t n = 1000000;
    Adjacency graph(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i < n; ++i) graph[static_cast<std::size_t>(i - 1)] = {i + 1};
    const Result r = triang(graph);
    ASSERT_EQ(r.m, n);
    EXPECT_EQ(r.order.front(), n);
    EXPECT_EQ(r.order.back(), 1);

    graph.back() = {1};  // closes the chain into one cycle
    const Result cycle = triang(graph);
    EXPECT_EQ(cycle.m, 1);
    EXPECT_EQ(cycle.blocks, V{1});
}

}  // namespace
