/*
 * Checks the helpers behind the matrix picture and the vector form of a model: the letter for a
 * coefficient's size, names turned into identifiers, the block permutation, and the packed row
 * names. The fixture's model is entered through a session that ends with GEN, so the routines work
 * on a model loaded in the solver library. Results come back as handles of pool blocks, which the
 * tests copy out and then release.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/core/pool.h"
#include "engine/solver/matrix_picture.h"
#include "engine/solver/vector_model.h"

namespace {

// The sign is ignored. Whole numbers from 1 to 9 show as their digit, while 2.5 falls into the
// class A. From 10 on there is a letter for each power of ten, up to G, which takes 1e6 and
// everything tested above it.
TEST(PictureLetter, MagnitudeClasses) {
    const struct {
        double value;
        char letter;
    } cases[] = {{3, '3'},     {-7, '7'},    {9, '9'},    {2.5, 'A'},  {0.5, 'T'},  {1e-7, 'Z'},
                 {5e-6, 'Y'},  {0.05, 'U'},  {10, 'B'},   {99.9, 'B'}, {150, 'C'},  {1000, 'D'},
                 {12345, 'E'}, {5e5, 'F'},   {1e6, 'G'},  {-3e9, 'G'}, {1, '1'},    {0.999, 'T'}};
    for (const auto& c : cases) EXPECT_EQ(PICLETTER(&c.value), c.letter) << c.value;
}

// Opening brackets, commas and hyphens become underscores, closing brackets and blanks are
// dropped, and a leading digit gets an underscore in front.
TEST(VectorNames, LegalIdentifiers) {
    const struct {
        const char* name;
        const char* id;
    } cases[] = {{"FLOW(W1,C2)", "FLOW_W1_C2"}, {"X", "X"}, {"2ND", "_2ND"},
                 {"A B)", "AB"},                {"R-1", "R_1"}};
    for (const auto& c : cases) EXPECT_EQ(legalIdentifier(c.name), c.id) << c.name;
}

class MatrixPicture : public ModelSession {
protected:
    // Two blocks {A, C} and {B, D} and a linking row over all four.
    void generate() {
        run({"MODEL:", "MAX = A + B + C + D;", "[R1] A + 2 * C <= 4;", "[R2] B + 3 * D <= 5;",
             "[R3] C <= 2;", "[LINK] A + B + C + D <= 6;", "END", "GEN", "QUIT"});
    }
    std::vector<std::int32_t> values(std::int32_t h, std::int32_t n) {
        const std::int32_t* p = blockPtr<std::int32_t>(pool(), st(), h);
        return {p, p + n};
    }
};

TEST_F(MatrixPicture, BlockPermutationPutsTheLinkingRowLast) {
    generate();
    std::int32_t mode = 2, requested = 2, found = -1, status = -1;
    std::int32_t h[4] = {0, 0, 0, 0};
    GETPERM(pool(), st(), &mode, &requested, &found, &h[0], &h[1], &h[2], &h[3], &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(found, 2);
    // Counted from 0, A and C are 0 and 2, B and D are 1 and 3. The rows fall out alike: R1 and R3
    // (0 and 2) belong to the first block, R2 (1) to the second, and LINK (3) comes last.
    EXPECT_EQ(values(h[1], 4), (std::vector<std::int32_t>{0, 2, 1, 3}));
    EXPECT_EQ(values(h[3], 4), (std::vector<std::int32_t>{0, 2, 1, 3}));
    for (std::int32_t& k : h) RLSBLK(st(), &k);
}

TEST_F(MatrixPicture, NoPartitionForTooManyBlocks) {
    generate();
    // Without LINK the model falls into just two independent parts, so a request for three ends
    // with status 3 and no blocks found.
    std::int32_t mode = 2, requested = 3, found = -1, status = -1;
    std::int32_t h[4] = {0, 0, 0, 0};
    GETPERM(pool(), st(), &mode, &requested, &found, &h[0], &h[1], &h[2], &h[3], &status);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(found, 0);
    for (std::int32_t& k : h) RLSBLK(st(), &k);
}

TEST_F(MatrixPicture, RowNamesPackedWithEnds) {
    generate();
    std::int32_t kind = 0, names = 0, ends = 0, count = 0, longest = 0, status = -1;
    GETNOPT(pool(), st(), &kind, &names, &ends, &count, &longest, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(count, 5);
    const char* chars = blockPtr<char>(pool(), st(), names);
    const std::vector<std::int32_t> e = values(ends, count);
    // The names have no separators; an end is the offset just past a name. Lengths 1, 2, 2, 2 and
    // 4 add up to 1, 3, 5, 7 and 11. The unnamed objective appears as 1.
    EXPECT_EQ(std::string(chars, static_cast<std::size_t>(e.back())), "1R1R2R3LINK");
    EXPECT_EQ(e, (std::vector<std::int32_t>{1, 3, 5, 7, 11}));
    EXPECT_EQ(longest, 4);
    RLSBLK(st(), &names);
    RLSBLK(st(), &ends);
}

TEST_F(MatrixPicture, VectorNeedsALoadedModel) {
    // No GEN has run here, so the routine must return 0 without printing.
    EXPECT_EQ(GENVECTORMODEL(pool(), st()), 0);
    EXPECT_TRUE(out().empty());
}

}  // namespace
