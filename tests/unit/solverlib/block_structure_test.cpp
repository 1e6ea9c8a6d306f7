// A block structure loaded with a model and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// Rows 0 and 1 use columns 0 and 1, rows 2 and 3 columns 2 and 3, row 4 columns 1 and 2.
ModelText twoBlocksAndALink() {
    const std::vector<std::vector<std::int32_t>> rows = {{0, 1}, {0, 1}, {2, 3}, {3}, {1, 2}};
    ModelText m(4, 0.0, 1.0);
    // With columns between 0 and 1, the maximum of x0 + x3 is 2, reached with x1 = x2 = 0 without
    // breaking a row.
    m.objective(m.list().term(1, 0, true).term(1, 3), ZS_MAX);
    m.unitRows(rows);
    return m;
}

// Sized for the five rows and four columns of the model above. Blocks are numbered from 0, so a -1
// left after a read shows an output that was not written.
struct Structure {
    std::int32_t nblock = -1, type = -1;
    std::vector<std::int32_t> rows = std::vector<std::int32_t>(5, -1),
                              cols = std::vector<std::int32_t>(4, -1);
};

std::int32_t readBack(ZSmodel model, Structure& s) {
    return ZSgetBlockStructure(model, &s.nblock, s.rows.data(), s.cols.data(), &s.type);
}

// Each test gets a fresh fixture, so a structure loaded in one test is not there in the next.
class BlockStructure : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(twoBlocksAndALink().load(z.model), ZS_OK); }
    Session z;
};

TEST_F(BlockStructure, NoneLoadedIsNoProperty) {
    Structure s;
    EXPECT_EQ(readBack(z.model, s), ZS_ERR_NO_PROPERTY);
    // A refused read leaves the caller's count as it was.
    EXPECT_EQ(s.nblock, -1);
}

TEST_F(BlockStructure, BothArraysComeBackAsGiven) {
    // Block 0 is the linking block, 1 and 2 the ordinary ones, so the count passed is 3.
    const std::int32_t rows[] = {1, 1, 2, 2, 0}, cols[] = {1, 0, 0, 2};
    ASSERT_EQ(ZSloadBlockStructure(z.model, 3, rows, cols, 2), ZS_OK);
    Structure s;
    ASSERT_EQ(readBack(z.model, s), ZS_OK);
    EXPECT_EQ(s.nblock, 3);
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.rows, (std::vector<std::int32_t>{1, 1, 2, 2, 0}));
    EXPECT_EQ(s.cols, (std::vector<std::int32_t>{1, 0, 0, 2}));
    // Each output on its own.
    std::int32_t n = 0;
    // Outputs that are not wanted may be null.
    EXPECT_EQ(ZSgetBlockStructure(z.model, &n, nullptr, nullptr, nullptr), ZS_OK);
    EXPECT_EQ(n, 3);
}

TEST_F(BlockStructure, TheMissingSideIsDerived) {
    // Columns from rows: a column whose rows all lie in one block belongs to it; column 1
    // and column 2 meet the linking row 4, so they link.
    const std::int32_t rows[] = {1, 1, 2, 2, 0};
    // Column 0 meets rows 0 and 1, both in block 1, and column 3 meets rows 2 and 3, both in block
    // 2.
    ASSERT_EQ(ZSloadBlockStructure(z.model, 3, rows, nullptr, 0), ZS_OK);
    Structure s;
    ASSERT_EQ(readBack(z.model, s), ZS_OK);
    EXPECT_EQ(s.cols, (std::vector<std::int32_t>{1, 0, 0, 2}));

    // Rows from columns: row 4 uses columns of two blocks, row 3 one of block 2 only.
    const std::int32_t cols[] = {1, 1, 2, 2};
    // This replaces the structure loaded above, with no need to load the model again.
    ASSERT_EQ(ZSloadBlockStructure(z.model, 3, nullptr, cols, 1), ZS_OK);
    ASSERT_EQ(readBack(z.model, s), ZS_OK);
    // Row 4 uses column 1 of block 1 and column 2 of block 2, so it becomes linking and gets 0.
    EXPECT_EQ(s.rows, (std::vector<std::int32_t>{1, 1, 2, 2, 0}));
    EXPECT_EQ(s.type, 1);
}

TEST_F(BlockStructure, MalformedStructuresAreRefusedAndKeepThePrevious) {
    // With three blocks the valid numbers are 0 to 2; one array goes above that range at row 2,
    // the other below it at row 1.
    const std::int32_t good[] = {1, 1, 2, 2, 0}, outside[] = {1, 1, 3, 2, 0},
                       negative[] = {1, -1, 2, 2, 0};
    ASSERT_EQ(ZSloadBlockStructure(z.model, 3, good, nullptr, 0), ZS_OK);
    struct Case {
        const char* what;
        std::int32_t nblock;
        const std::int32_t* rows;
        std::int32_t type;
    };
    // Each case departs from the accepted call in one argument, so the refusal can be put down to
    // that argument. The column array is null throughout, which leaves the "no arrays" case with
    // neither side given.
    for (const Case c : {Case{"no blocks", 0, good, 0}, Case{"block past the count", 3, outside, 0},
                         Case{"negative block", 3, negative, 0}, Case{"no arrays", 3, nullptr, 0},
                         Case{"unknown type", 3, good, 7}})
        EXPECT_EQ(ZSloadBlockStructure(z.model, c.nblock, c.rows, nullptr, c.type),
                  ZS_ERR_INVALID_ARGUMENT)
            << c.what;
    Structure s;
    ASSERT_EQ(readBack(z.model, s), ZS_OK);
    EXPECT_EQ(s.rows, (std::vector<std::int32_t>{1, 1, 2, 2, 0}));
    // The other arguments are those accepted above, so only the handle can be the cause.
    EXPECT_EQ(ZSloadBlockStructure(0, 3, good, nullptr, 0), ZS_ERR_INVALID_HANDLE);
}

TEST_F(BlockStructure, LoadingTheRowsAgainDropsIt) {
    const std::int32_t rows[] = {1, 1, 2, 2, 0};
    ASSERT_EQ(ZSloadBlockStructure(z.model, 3, rows, nullptr, 0), ZS_OK);
    // The same model is loaded, so the old structure would still fit its rows and columns; it is
    // dropped all the same.
    ASSERT_EQ(twoBlocksAndALink().load(z.model), ZS_OK);
    Structure s;
    EXPECT_EQ(readBack(z.model, s), ZS_ERR_NO_PROPERTY);
}

TEST_F(BlockStructure, ASolveIgnoresItAndSolvesTheWholeModel) {
    std::int32_t status = -1;
    ASSERT_EQ(ZSoptimize(z.model, 0, &status), ZS_OK);
    double before = 0;
    ASSERT_EQ(ZSgetInfo(z.model, ZS_DINFO_POBJ, &before), ZS_OK);
    // x0 = x3 = 1 gives 2, the most their upper bounds allow.
    EXPECT_NEAR(before, 2.0, 1e-9);
    const std::int32_t rows[] = {1, 1, 2, 2, 0};
    ASSERT_EQ(ZSloadBlockStructure(z.model, 3, rows, nullptr, 0), ZS_OK);
    ASSERT_EQ(ZSoptimize(z.model, 0, &status), ZS_OK);
    double after = 0;
    ASSERT_EQ(ZSgetInfo(z.model, ZS_DINFO_POBJ, &after), ZS_OK);
    EXPECT_DOUBLE_EQ(before, after);
    Structure s;
    // Unlike a new load of the rows, a solve leaves the structure in place.
    EXPECT_EQ(readBack(z.model, s), ZS_OK);
}

}  // namespace
