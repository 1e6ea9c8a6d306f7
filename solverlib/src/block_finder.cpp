// Orderings of the constraint matrix that show its structure: a staircase close to lower
// triangular, and a partition into independent blocks joined by a few linking rows (or
// columns). Both only look at which columns each row uses, linear or not.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "environment.h"
#include "solverlib/include/zumra.h"

namespace zumra {
namespace {

using Adjacency = std::vector<std::vector<std::int32_t>>;

constexpr std::int32_t kDecompositionKind = 8016;
constexpr std::int32_t kLinkingColumns = 2;

Adjacency rowColumns(const ModelStore& store) {
    Adjacency rows(static_cast<std::size_t>(store.numRows()));
    for (std::int32_t i = 0; i < store.numRows(); ++i)
        rows[static_cast<std::size_t>(i)] = store.rows[static_cast<std::size_t>(i)].analysis.usedColumns();
    return rows;
}

Adjacency transpose(const Adjacency& a, std::int32_t otherCount) {
    Adjacency t(static_cast<std::size_t>(otherCount));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::int32_t j : a[i]) t[static_cast<std::size_t>(j)].push_back(static_cast<std::int32_t>(i));
    return t;
}

struct DisjointSets {
    std::vector<std::int32_t> parent;
    explicit DisjointSets(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    std::int32_t find(std::int32_t x) {
        while (parent[static_cast<std::size_t>(x)] != x) {
            auto& p = parent[static_cast<std::size_t>(x)];
            p = parent[static_cast<std::size_t>(p)];
            x = p;
        }
        return x;
    }
    void unite(std::int32_t a, std::int32_t b) { parent[static_cast<std::size_t>(find(a))] = find(b); }
};

// Components of the rows that are not linking, joined through shared columns: the
// component of each such row (0-based, numbered by first row), -1 for linking rows.
std::int32_t components(const Adjacency& rows, std::int32_t ncols,
                        const std::vector<char>& linking, std::vector<std::int32_t>& comp) {
    DisjointSets sets(rows.size() + static_cast<std::size_t>(ncols));
    const auto colNode = [&](std::int32_t j) { return static_cast<std::int32_t>(rows.size()) + j; };
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!linking[i])
            for (std::int32_t j : rows[i]) sets.unite(static_cast<std::int32_t>(i), colNode(j));
    comp.assign(rows.size(), -1);
    std::vector<std::int32_t> number(rows.size() + static_cast<std::size_t>(ncols), -1);
    std::int32_t count = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (linking[i]) continue;
        auto& n = number[static_cast<std::size_t>(sets.find(static_cast<std::int32_t>(i)))];
        if (n < 0) n = count++;
        comp[i] = n;
    }
    return count;
}

struct Partition {
    std::int32_t blocks = 0;
    std::vector<std::int32_t> rowBlock;  // 1..blocks, 0 linking
    std::vector<std::int32_t> colBlock;  // 1..blocks, 0 linking
};

// Sets aside the densest rows as linking rows until the rest falls apart into at least
// `requested` (at least 2) independent blocks; components beyond that are merged, the
// largest first into the smallest block. No partition when more than half of the rows
// would have to link.
std::optional<Partition> partitionByRows(const Adjacency& rows, std::int32_t ncols,
                                         std::int32_t requested) {
    const auto nrows = static_cast<std::int32_t>(rows.size());
    const std::int32_t target = std::max(requested, 2);
    if (nrows < target) return std::nullopt;
    std::vector<std::int32_t> byDensity(static_cast<std::size_t>(nrows));
    std::iota(byDensity.begin(), byDensity.end(), 0);
    std::stable_sort(byDensity.begin(), byDensity.end(), [&](std::int32_t a, std::int32_t b) {
        return rows[static_cast<std::size_t>(a)].size() > rows[static_cast<std::size_t>(b)].size();
    });
    std::vector<char> linking(static_cast<std::size_t>(nrows), 0);
    std::vector<std::int32_t> comp;
    std::int32_t found = components(rows, ncols, linking, comp);
    for (std::int32_t set = 0; found < target; ++set) {
        if (2 * (set + 1) > nrows) return std::nullopt;
        linking[static_cast<std::size_t>(byDensity[static_cast<std::size_t>(set)])] = 1;
        found = components(rows, ncols, linking, comp);
    }
    const std::int32_t blocks = requested > 0 ? requested : found;
    // Components by size, then into blocks.
    std::vector<std::int64_t> size(static_cast<std::size_t>(found), 0);
    for (std::int32_t i = 0; i < nrows; ++i)
        if (comp[static_cast<std::size_t>(i)] >= 0)
            size[static_cast<std::size_t>(comp[static_cast<std::size_t>(i)])] +=
                1 + static_cast<std::int64_t>(rows[static_cast<std::size_t>(i)].size());
    std::vector<std::int32_t> order(static_cast<std::size_t>(found));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return size[static_cast<std::size_t>(a)] > size[static_cast<std::size_t>(b)];
    });
    std::vector<std::int32_t> blockOf(static_cast<std::size_t>(found), 0);
    std::vector<std::int64_t> load(static_cast<std::size_t>(blocks), 0);
    for (std::int32_t c : order) {
        const auto smallest = static_cast<std::size_t>(
            std::min_element(load.begin(), load.end()) - load.begin());
        blockOf[static_cast<std::size_t>(c)] = static_cast<std::int32_t>(smallest);
        load[smallest] += size[static_cast<std::size_t>(c)];
    }
    // Blocks numbered by their first row.
    std::vector<std::int32_t> renumber(static_cast<std::size_t>(blocks), 0);
    std::int32_t next = 0;
    Partition p;
    p.blocks = blocks;
    p.rowBlock.assign(static_cast<std::size_t>(nrows), 0);
    p.colBlock.assign(static_cast<std::size_t>(ncols), 0);
    for (std::int32_t i = 0; i < nrows; ++i) {
        const std::int32_t c = comp[static_cast<std::size_t>(i)];
        if (c < 0) continue;
        auto& r = renumber[static_cast<std::size_t>(blockOf[static_cast<std::size_t>(c)])];
        if (r == 0) r = ++next;
        p.rowBlock[static_cast<std::size_t>(i)] = r;
        for (std::int32_t j : rows[static_cast<std::size_t>(i)]) p.colBlock[static_cast<std::size_t>(j)] = r;
    }
    return p;
}

// Items ordered by block 1..n, the linking ones (block 0) last, stable within a block;
// order[k] is the item at position k and position[item] its position.
void orderByBlock(const std::vector<std::int32_t>& block, std::int32_t blocks,
                  std::int32_t* order, std::int32_t* position) {
    std::int32_t k = 0;
    for (std::int32_t b = 1; b <= blocks + 1; ++b) {
        const std::int32_t want = b == blocks + 1 ? 0 : b;
        for (std::size_t i = 0; i < block.size(); ++i) {
            if (block[i] != want) continue;
            if (order != nullptr) order[k] = static_cast<std::int32_t>(i);
            if (position != nullptr) position[i] = k;
            ++k;
        }
    }
}

// Rows one by one, each time the one with the fewest columns not yet placed; its new
// columns follow the columns placed before, so that each row reaches at most a little
// past the diagonal. Columns that no row uses come last.
void staircase(const Adjacency& rows, std::int32_t ncols, std::int32_t* colOrder,
               std::int32_t* rowOrder, std::int32_t* colPos, std::int32_t* rowPos) {
    const auto nrows = static_cast<std::int32_t>(rows.size());
    const Adjacency cols = transpose(rows, ncols);
    std::vector<std::int32_t> open(static_cast<std::size_t>(nrows));
    for (std::int32_t i = 0; i < nrows; ++i)
        open[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(rows[static_cast<std::size_t>(i)].size());
    std::vector<char> rowDone(static_cast<std::size_t>(nrows), 0), colDone(static_cast<std::size_t>(ncols), 0);
    std::int32_t nextCol = 0;
    const auto placeColumn = [&](std::int32_t j) {
        colDone[static_cast<std::size_t>(j)] = 1;
        if (colOrder != nullptr) colOrder[nextCol] = j;
        if (colPos != nullptr) colPos[j] = nextCol;
        ++nextCol;
        for (std::int32_t i : cols[static_cast<std::size_t>(j)]) --open[static_cast<std::size_t>(i)];
    };
    for (std::int32_t k = 0; k < nrows; ++k) {
        std::int32_t best = -1;
        for (std::int32_t i = 0; i < nrows; ++i)
            if (!rowDone[static_cast<std::size_t>(i)] &&
                (best < 0 || open[static_cast<std::size_t>(i)] < open[static_cast<std::size_t>(best)]))
                best = i;
        rowDone[static_cast<std::size_t>(best)] = 1;
        if (rowOrder != nullptr) rowOrder[k] = best;
        if (rowPos != nullptr) rowPos[best] = k;
        for (std::int32_t j : rows[static_cast<std::size_t>(best)])
            if (!colDone[static_cast<std::size_t>(j)]) placeColumn(j);
    }
    for (std::int32_t j = 0; j < ncols; ++j)
        if (!colDone[static_cast<std::size_t>(j)]) placeColumn(j);
}

}  // namespace
}  // namespace zumra

using namespace zumra;

extern "C" {

ZS_API int32_t ZSfindLTF(ZSmodel model, int32_t* colOrder, int32_t* rowOrder, int32_t* colPos,
                         int32_t* rowPos) {
    return withModel(model, [&](Model& m) -> int32_t {
        if (!m.store.loaded) return ZS_ERR_NOT_LOADED;
        staircase(rowColumns(m.store), m.store.numColumns(), colOrder, rowOrder, colPos, rowPos);
        return ZS_OK;
    });
}

ZS_API int32_t ZSdisplayBlockStructure(ZSmodel model, int32_t* nblock, int32_t* colOrder,
                                       int32_t* rowOrder, int32_t* colPos, int32_t* rowPos) {
    return withModel(model, [&](Model& m) -> int32_t {
        if (nblock == nullptr) return ZS_ERR_INVALID_ARGUMENT;
        if (!m.store.loaded) return ZS_ERR_NOT_LOADED;
        const ModelStore& s = m.store;
        const bool byColumns = m.intParam(kDecompositionKind) == kLinkingColumns;
        const Adjacency rows = rowColumns(s);
        // Linking columns are linking rows of the transposed matrix.
        const std::optional<Partition> p =
            byColumns ? partitionByRows(transpose(rows, s.numColumns()), s.numRows(), *nblock)
                      : partitionByRows(rows, s.numColumns(), *nblock);
        if (!p) return ZS_ERR_NO_PROPERTY;
        const std::vector<std::int32_t>& rowBlock = byColumns ? p->colBlock : p->rowBlock;
        const std::vector<std::int32_t>& colBlock = byColumns ? p->rowBlock : p->colBlock;
        orderByBlock(colBlock, p->blocks, colOrder, colPos);
        orderByBlock(rowBlock, p->blocks, rowOrder, rowPos);
        *nblock = p->blocks + 1;
        return ZS_OK;
    });
}

}  // extern "C"
