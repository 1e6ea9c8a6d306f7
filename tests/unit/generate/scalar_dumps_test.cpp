// Listings of the scalar-model store and the positive semi-definite rows appended to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/core/accessors.h"
#include "engine/generate/psd_constraints.h"
#include "engine/generate/scalar_dumps.h"
#include "engine/messages/message_format.h"
#include "generate/generated_model.h"

namespace {

// The text is cut at newlines, which are dropped. A final newline adds no empty entry, because the
// loop stops once at reaches the end, but an empty line in the middle counts: "a\n\nb\n" gives
// "a", "" and "b". When no newline is left, end - at is a huge count that substr clips to the rest
// of the text.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// Words straight into the store, with their constants.
void fill(KSMTYPE* st, std::int32_t* pool, const std::vector<std::int32_t>& words,
          const std::vector<double>& constants) {
    std::int32_t n = static_cast<std::int32_t>(words.size()), status = 0;
    // Room for the whole list is reserved before the loop, since appendScalarWord is given neither
    // the pool nor a status.
    RESERVESCALARINS(pool, st, &n, &status);
    for (std::int32_t w : words) appendScalarWord(st, w);
    std::int32_t type = 6, c = static_cast<std::int32_t>(constants.size());
    // The constants bypass the append calls: an array of exactly their number is allocated, filled
    // and counted by hand. A PUSHNUM operand in words is therefore a zero-based index into
    // constants.
    ALLOCARRAY(&type, &c, &st->SCNUMBERS, &status);
    for (std::size_t i = 0; i < constants.size(); ++i) heapElems<double>(st->SCNUMBERS)[i] = constants[i];
    st->SCNUMCOUNT = static_cast<std::int32_t>(constants.size());
}

TEST(ScalarDumps, OneLinePerInstruction) {
    gentest::Model m(2, 0);
    KSMTYPE* st = m.s.state();
    // These 18 words must list as 11 lines: seven codes take the following word as their operand,
    // and MULTIPLY, 1183, 999 and 0 stand alone. The meaning of a MARKER depends on its operand:
    // ROW_MARK lists as user code -101, 1 as a NOP.
    fill(st, m.s.pool(),
         {scode::MARKER, scode::ROW_MARK, scode::PUSHNUM, 0, scode::PUSHVAR, 1, scode::MULTIPLY,
          scode::PUSHNUM, 1, scode::MAX, 3, 1183, 999, scode::MARKER, 1, 0, scode::PUSHVAR, 5},
         {2.5, -4.0});
    std::int32_t start = 0, count = st->SCINSCOUNT;
    testhost::clear();
    DUMPSCALARINS(m.s.pool(), st, &start, &count);
    // The PUSHVAR operand 1 is a zero-based column, while the name lookup counts variables from 1,
    // hence 2.
    const std::string x2 = msgfmt::variableName(m.s.pool(), st, 2, 799);
    // The last entry comes from PUSHVAR 5 in a model of two variables: the listing reports the bad
    // index as 0, not as the operand 5.
    const std::vector<std::string> expected = {
        "  USER CODE:    -101",
        "   PUSHNUM                     2.5",
        "   PUSHVAR" + std::string(17, ' ') + x2,
        "   MULTIPLY",
        "   PUSHNUM                      -4",
        "   MAX                    3",
        "   ???",
        "   ???",
        "   NOP )",
        "   NOOP",
        "   PUSHVAR           **** BAD VARIABLE INDEX = 0",
    };
    EXPECT_EQ(lines(testhost::output()), expected) << testhost::output();
}

TEST(ScalarDumps, RawRowsAndTheWholeModel) {
    gentest::Model m(1, 1);
    KSMTYPE* st = m.s.state();
    // The dummy objective, then constraint 1: x - 2 >= 0.
    fill(st, m.s.pool(),
         {scode::PUSHNUM, 0, scode::MARKER, scode::ROW_MARK, scode::PUSHVAR, 0, scode::PUSHNUM, 1,
          scode::MINUS},
         {0.0, 2.0});
    // The objective occupies words 0 and 1 and the constraint the seven words from offset 2, which
    // together cover all nine. The objective has its own fields, so entry 0 of the row arrays
    // belongs to constraint 1.
    st->SCOBJSENSE = 1;
    st->SCOBJBEG = 0;
    st->SCOBJLEN = 2;
    std::int32_t type = 2, n = 1, status = 0;
    ALLOCARRAY(&type, &n, &st->SCROWBEG, &status);
    // The type and count are passed by address, so both are set to the wanted values before a call
    // relies on them.
    n = 1;
    ALLOCARRAY(&type, &n, &st->SCROWLEN, &status);
    type = 1;
    n = 1;
    ALLOCARRAY(&type, &n, &st->SCROWTYPE, &status);
    heapElems<std::int32_t>(st->SCROWBEG)[0] = 2;
    heapElems<std::int32_t>(st->SCROWLEN)[0] = 7;
    heapElems<char>(st->SCROWTYPE)[0] = 'G';

    testhost::clear();
    DUMPSCALARROWS(m.s.pool(), st);
    // The raw listing decodes nothing: operands get lines of their own. The leading numbers are
    // one-based positions in the store and run on across rows, so the constraint at offset 2
    // starts with 3.
    const std::vector<std::string> raw = {
        " OBJECTIVE ROW:", "   1)   1062", "   2)   0", "",
        " CONSTRAINT:       1", "   3)   1070", "   4)   -101", "   5)   1063", "   6)   0",
        "   7)   1062", "   8)   1", "   9)   1002", ""};
    EXPECT_EQ(lines(testhost::output()), raw) << testhost::output();

    // Arbitrary settings that the dump must leave as it found them; they are compared again
    // afterwards.
    st->OPTIONCOPIES.LINLEN = 80;
    st->ROWNAMEWIDTH = 3;
    testhost::clear();
    DUMPSCALARMODEL(m.s.pool(), st);
    const std::vector<std::string> all = lines(testhost::output());
    EXPECT_EQ(st->OPTIONCOPIES.LINLEN, 80);
    EXPECT_EQ(st->ROWNAMEWIDTH, 3);
    // A match needs the whole line, leading blanks included, but the order of the lines is not
    // checked.
    auto has = [&](const std::string& line) {
        return std::find(all.begin(), all.end(), line) != all.end();
    };
    EXPECT_TRUE(has(" VARIABLES IN SCALAR MODEL:"));
    EXPECT_TRUE(has("  INDEX    VALUE"));
    EXPECT_TRUE(has(" *** OBJECTIVE FUNCTION SCALAR LIST ***"));
    EXPECT_TRUE(has(" CONSTRAINT SCALAR INS LIST   : 1"));
    EXPECT_TRUE(has(" KESMO INTERNAL ROW: 1"));
    EXPECT_TRUE(has(" ROW TYPE          : G"));
    EXPECT_TRUE(has("   MINUS"));

    // With the store released, all three dumps must print nothing, even the last one, which asks
    // for five words that no longer exist.
    RLSSCALARINS(m.s.pool(), st);
    testhost::clear();
    DUMPSCALARMODEL(m.s.pool(), st);
    DUMPSCALARROWS(m.s.pool(), st);
    std::int32_t start = 0, count = 5;
    DUMPSCALARINS(m.s.pool(), st, &start, &count);
    EXPECT_EQ(testhost::output(), "");
}

// A 3 x 3 matrix attribute (attribute 1 on set 2 over set 1), element m being variable m
// and column m - 1.
struct Matrix {
    // An empty tuple list selects a dense set of n * n2 elements; otherwise the tuples are
    // one-based (row, column) pairs, two numbers per element.
    explicit Matrix(const std::vector<std::int32_t>& tuples, std::int32_t n = 3,
                    std::int32_t n2 = 3)
        : m(9, 0) {
        auto& s = m.s;
        s.setTables();
        const std::int32_t p1 = s.addSet(n);
        // Equal sizes share one parent set, which makes the matrix square over a single set; a
        // different n2 gets a set of its own.
        const std::int32_t p2 = n2 == n ? p1 : s.addSet(n2);
        const bool dense = tuples.empty();
        const std::int32_t count = dense ? n * n2 : static_cast<std::int32_t>(tuples.size() / 2);
        q = s.addSet(count, {p1, p2}, dense ? -1 : 0);
        if (!dense) s.tuples(q, tuples);
        // The two starts bracket the attributes of set q as a half-open range: from 1 up to but
        // not including 2, so just attribute 1.
        s.at<std::int32_t>(s.s().SETATTRSTART)[q - 1] = 1;
        s.at<std::int32_t>(s.s().SETATTRSTART)[q] = 2;
        s.at<std::int32_t>(s.s().SETVARBASE)[q - 1] = 1;
        s.s().POSDCOUNT = 1;
        s.s().POSDLIST = s.block(BT_INT, 1);
        s.at<std::int32_t>(s.s().POSDLIST)[0] = 1;
    }
    // k counts rows from 1, while the stored beginnings are zero-based word offsets. The result is
    // a copy, built from the pointer range w + b to w + b + l.
    std::vector<std::int32_t> words(std::int32_t k) {
        const auto* w = heapElems<std::int32_t>(m.s.s().SCINSTR);
        const std::int32_t b = heapElems<std::int32_t>(m.s.s().SCROWBEG)[k - 1];
        const std::int32_t l = heapElems<std::int32_t>(m.s.s().SCROWLEN)[k - 1];
        return {w + b, w + b + l};
    }
    gentest::Model m;
    std::int32_t q = 0;
};

TEST(PsdConstraints, DenseMatrixGetsSymmetryRows) {
    Matrix a({});
    EXPECT_EQ(CLASSIFYMATRIXSET(a.m.s.pool(), a.m.s.state(), &a.q), 1);
    std::int32_t status = -1;
    ADDPOSDROWS(a.m.s.pool(), a.m.s.state(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(a.m.s.s().POSDSYMROWS, 3);
    EXPECT_EQ(a.m.s.s().POSDDIMSUM, 3);
    // After the code come the dimension 3 and the entry count 6, then a triple of column, row and
    // column index for each entry of the lower triangle, all zero-based. Element (i, j) lies in
    // column 3i + j, so (2, 1) gives 7, 2, 1.
    EXPECT_EQ(a.words(1), (std::vector<std::int32_t>{scode::EP_POSD, 3, 6, 0, 0, 0, 3, 1, 0, 4, 1, 1,
                                                     6, 2, 0, 7, 2, 1, 8, 2, 2}));
    EXPECT_EQ(heapElems<char>(a.m.s.s().SCROWTYPE)[0], 'G');
    // Row 2 states x(1,0) - x(0,1) = 0, columns 3 and 1. Row 4 does the same for (2,1) and (1,2),
    // columns 7 and 5. Three pairs lie off the diagonal, hence three symmetry rows after the
    // matrix row.
    EXPECT_EQ(a.words(2), (std::vector<std::int32_t>{scode::PUSHVAR, 3, scode::PUSHVAR, 1,
                                                     scode::MINUS}));
    EXPECT_EQ(a.words(4), (std::vector<std::int32_t>{scode::PUSHVAR, 7, scode::PUSHVAR, 5,
                                                     scode::MINUS}));
    EXPECT_EQ(heapElems<char>(a.m.s.s().SCROWTYPE)[3], 'E');
}

TEST(PsdConstraints, TrianglesAndRejectedSets) {
    const std::vector<std::int32_t> lower = {1, 1, 2, 1, 2, 2, 3, 1, 3, 2, 3, 3};
    std::vector<std::int32_t> upper;
    // Swapping each pair turns the lower triangle into the upper one with the elements in the same
    // sequence.
    for (std::size_t i = 0; i < lower.size(); i += 2) upper.insert(upper.end(), {lower[i + 1], lower[i]});
    std::vector<std::int32_t> triples;
    for (const auto& [layout, tuples] : {std::pair{2, lower}, std::pair{3, upper}}) {
        Matrix a(tuples);
        EXPECT_EQ(CLASSIFYMATRIXSET(a.m.s.pool(), a.m.s.state(), &a.q), layout);
        std::int32_t status = -1;
        ADDPOSDROWS(a.m.s.pool(), a.m.s.state(), &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(a.m.s.s().POSDSYMROWS, 0);
        const std::vector<std::int32_t> w = a.words(1);
        // Three leading words plus six triples make 21.
        ASSERT_EQ(w.size(), 21u);
        std::vector<std::int32_t> indices;
        // The column word of each triple is skipped. The first layout stores its index pairs and
        // the second must reproduce them, so an upper triangle has to be written with
        // lower-triangle indices.
        for (std::size_t t = 3; t < w.size(); t += 3) indices.insert(indices.end(), {w[t + 1], w[t + 2]});
        if (triples.empty())
            triples = indices;
        else
            EXPECT_EQ(indices, triples);
    }

    // With (1,2) above the diagonal and (2,1) below it, the sparse set is neither triangle.
    Matrix mixed({1, 2, 2, 1, 1, 1});
    EXPECT_EQ(CLASSIFYMATRIXSET(mixed.m.s.pool(), mixed.m.s.state(), &mixed.q), 0);
    Matrix wide({}, 2, 3);
    EXPECT_EQ(CLASSIFYMATRIXSET(wide.m.s.pool(), wide.m.s.state(), &wide.q), 0);
    // The same 2 by 3 set makes the row builder fail with status 2. Set 1 is then refused as well,
    // since it has no parent sets to act as rows and columns.
    std::int32_t status = -1;
    ADDPOSDROWS(wide.m.s.pool(), wide.m.s.state(), &status);
    EXPECT_EQ(status, 2);
    std::int32_t primitive = 1;
    EXPECT_EQ(CLASSIFYMATRIXSET(wide.m.s.pool(), wide.m.s.state(), &primitive), 0);
}

}  // namespace
