// Orderings that show a matrix's structure, on small hand-made patterns.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// Rows given by the columns they use, every coefficient 1, each row <= 1.
ModelText pattern(std::int32_t ncols, const std::vector<std::vector<std::int32_t>>& rows) {
    ModelText m(ncols);
    // The objective uses column 0 alone; the block and triangle orders expected below follow from
    // the rows.
    m.objective(m.list().term(1, 0, true));
    m.unitRows(rows);
    return m;
}

// An order array names the column or row at each place, and a position array gives the place of
// each column or row. Column order {2, 0, 1} goes with positions {1, 2, 0}.
struct Orders {
    std::vector<std::int32_t> colOrder, rowOrder, colPos, rowPos;
    Orders(std::size_t ncols, std::size_t nrows)
        : colOrder(ncols, -1), rowOrder(nrows, -1), colPos(ncols, -1), rowPos(nrows, -1) {}
    // Checking pos[order[k]] == k at each place also rules out a repeated entry, since one
    // position cannot equal two places. The order entries are used as indices unchecked, so call
    // this only once the library has filled the arrays.
    void expectInverse() const {
        for (std::size_t k = 0; k < colOrder.size(); ++k)
            EXPECT_EQ(colPos[static_cast<std::size_t>(colOrder[k])], static_cast<std::int32_t>(k));
        for (std::size_t k = 0; k < rowOrder.size(); ++k)
            EXPECT_EQ(rowPos[static_cast<std::size_t>(rowOrder[k])], static_cast<std::int32_t>(k));
    }
};

// nblock goes in as the number of blocks wanted, 0 leaving the number open, and comes back as the
// number found with the linking block counted in.
std::int32_t display(ZSmodel model, std::int32_t& nblock, Orders& o) {
    return ZSdisplayBlockStructure(model, &nblock, o.colOrder.data(), o.rowOrder.data(),
                                   o.colPos.data(), o.rowPos.data());
}

// Two blocks, interleaved: rows 0 and 2 use columns 0 and 2, rows 1 and 3 columns 1 and 3;
// row 4 uses every column.
const std::vector<std::vector<std::int32_t>> kTwoBlocksLinked = {
    {0, 2}, {1, 3}, {2}, {3, 1}, {0, 1, 2, 3}};

TEST(BlockFinder, SetsTheLinkingRowApartAndGroupsTheBlocks) {
    Session s;
    ASSERT_EQ(pattern(4, kTwoBlocksLinked).load(s.model), ZS_OK);
    Orders o(4, 5);
    std::int32_t nblock = 2;
    ASSERT_EQ(display(s.model, nblock, o), ZS_OK);
    EXPECT_EQ(nblock, 3);  // two blocks and the linking block
    // Block by block: rows 0 and 2, then 1 and 3, with the linking row last.
    EXPECT_EQ(o.rowOrder, (std::vector<std::int32_t>{0, 2, 1, 3, 4}));
    EXPECT_EQ(o.colOrder, (std::vector<std::int32_t>{0, 2, 1, 3}));
    o.expectInverse();
}

TEST(BlockFinder, FindsIndependentBlocksWithoutLinkingRows) {
    Session s;
    ASSERT_EQ(pattern(3, {{2}, {0, 1}, {2}, {1}}).load(s.model), ZS_OK);
    Orders o(3, 4);
    std::int32_t nblock = 0;  // as many as there are
    ASSERT_EQ(display(s.model, nblock, o), ZS_OK);
    // Rows 0 and 2 share column 2, rows 1 and 3 share column 1. That is two blocks, and the
    // linking block is counted though no row links.
    EXPECT_EQ(nblock, 3);
    EXPECT_EQ(o.rowOrder, (std::vector<std::int32_t>{0, 2, 1, 3}));
    // Row 0's block comes first, so its column 2 stands ahead of columns 0 and 1.
    EXPECT_EQ(o.colOrder, (std::vector<std::int32_t>{2, 0, 1}));
    o.expectInverse();
}

TEST(BlockFinder, MergesComponentsIntoTheBlocksAsked) {
    Session s;
    ASSERT_EQ(pattern(4, {{0}, {1}, {2}, {3}}).load(s.model), ZS_OK);
    Orders o(4, 4);
    std::int32_t nblock = 2;
    ASSERT_EQ(display(s.model, nblock, o), ZS_OK);
    EXPECT_EQ(nblock, 3);
    // Each block keeps its rows' columns together.
    std::set<std::int32_t> first{o.rowOrder[0], o.rowOrder[1]};
    // Row i uses column i alone, so a block's row numbers and column numbers must be the same set.
    // Which two components are merged is left open; only an even split is assumed.
    std::set<std::int32_t> firstCols{o.colOrder[0], o.colOrder[1]};
    EXPECT_EQ(first, firstCols);
    o.expectInverse();
}

TEST(BlockFinder, LinkingColumnsWhenAsked) {
    Session s;
    // Column 2 is in every row; without it rows {0,1} and {2,3} are apart.
    ASSERT_EQ(pattern(5, {{0, 2}, {0, 2}, {1, 2, 3}, {3, 2, 4}}).load(s.model), ZS_OK);
    ASSERT_EQ(ZSsetModelIntParameter(s.model, 8016, 2), ZS_OK);
    Orders o(5, 4);
    std::int32_t nblock = 2;
    ASSERT_EQ(display(s.model, nblock, o), ZS_OK);
    EXPECT_EQ(nblock, 3);
    // The linking column goes last, as a linking row does. Without it, rows 2 and 3 still hang
    // together through column 3.
    EXPECT_EQ(o.colOrder.back(), 2);
    EXPECT_EQ(o.rowOrder, (std::vector<std::int32_t>{0, 1, 2, 3}));
    o.expectInverse();
}

TEST(BlockFinder, DenseMatrixHasNoPartition) {
    Session s;
    ASSERT_EQ(pattern(3, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}}).load(s.model), ZS_OK);
    Orders o(3, 4);
    std::int32_t nblock = 2;
    // Any row put in a block takes all three columns with it, leaving none for a second block.
    EXPECT_EQ(display(s.model, nblock, o), ZS_ERR_NO_PROPERTY);
}

TEST(BlockFinder, MoreBlocksThanRowsHasNoPartition) {
    Session s;
    ASSERT_EQ(pattern(2, {{0}, {1}}).load(s.model), ZS_OK);
    Orders o(2, 2);
    std::int32_t nblock = 3;
    // Two rows can fill at most two blocks, so a third would have no row.
    EXPECT_EQ(display(s.model, nblock, o), ZS_ERR_NO_PROPERTY);
}

TEST(BlockFinder, StaircaseOfAPermutedTriangle) {
    Session s;
    // A lower triangle with rows and columns shuffled: row i uses the columns of the
    // triangle's row t(i).
    ASSERT_EQ(pattern(3, {{2, 0, 1}, {2}, {2, 0}}).load(s.model), ZS_OK);
    Orders o(3, 3);
    ASSERT_EQ(ZSfindLTF(s.model, o.colOrder.data(), o.rowOrder.data(), o.colPos.data(),
                        o.rowPos.data()),
              ZS_OK);
    // Row 1 uses column 2, row 2 adds column 0 and row 0 adds column 1. The row at place k may use
    // only the columns at places 0 to k, and these nested rows allow just one such order, so exact
    // arrays can be compared.
    EXPECT_EQ(o.rowOrder, (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(o.colOrder, (std::vector<std::int32_t>{2, 0, 1}));
    o.expectInverse();
}

TEST(BlockFinder, UnloadedModelIsRefused) {
    Session s;
    std::int32_t nblock = 2;
    EXPECT_EQ(ZSdisplayBlockStructure(s.model, &nblock, nullptr, nullptr, nullptr, nullptr),
              ZS_ERR_NOT_LOADED);
    EXPECT_EQ(ZSfindLTF(s.model, nullptr, nullptr, nullptr, nullptr), ZS_ERR_NOT_LOADED);
}

}  // namespace
