/*
 * Exercises a stack of text pieces that engine routines push, extend, wrap and join, and then the
 * printing of one piece within a line width. The stack is two parallel arrays of handles and
 * lengths plus a count, and the routines receive all three through pointers. Positions count from
 * 1 in the calls and from 0 in the arrays. A test pushes its operands, applies an operation and
 * reads the text back through the handle, which is used as an address.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/core/accessors.h"
#include "engine/reports/text_objects.h"

namespace {

// A stack of text objects over the session's state, freed when the test ends.
class UnparseStack : public ::testing::Test {
protected:
    void SetUp() override { session_ = std::make_unique<testsupport::EngineSession>(1 << 20); }
    void TearDown() override {
        // Objects above count are not visited, so a test that frees objects itself has to lower
        // count as well, or they would be freed here again.
        for (std::int32_t k = 1; k <= count; ++k) FREEALLOC(&handles[static_cast<std::size_t>(k - 1)]);
    }
    KSMTYPE* st() { return session_->state(); }

    std::int32_t push(std::string_view text) {
        // The -1 is neither success (0) nor the status of a full stack (2), so a call that leaves
        // status alone cannot pass for either.
        std::int32_t n = static_cast<std::int32_t>(text.size()), status = -1;
        PUSHSTRING(st(), text.data(), &n, handles.data(), lengths.data(), &count, &status);
        return status;
    }
    std::int32_t append(std::int32_t k, std::string_view text) {
        std::int32_t n = static_cast<std::int32_t>(text.size()), status = -1;
        // The count goes along by pointer because appending can shrink the stack: a closing
        // parenthesis may remove the object it was meant for.
        APPENDSTRINGTOOBJ(st(), &k, text.data(), &n, handles.data(), lengths.data(), &count, &status);
        return status;
    }
    std::int32_t prepend(std::int32_t k, std::string_view text) {
        std::int32_t n = static_cast<std::int32_t>(text.size()), status = -1;
        PREPENDSTRINGTOOBJ(st(), &k, text.data(), &n, handles.data(), lengths.data(), &count, &status);
        return status;
    }
    std::int32_t join() {
        std::int32_t status = -1;
        // The two objects on top become one, so count falls by one; with a single object it stays.
        APPENDTOPTWOOBJS(st(), &count, handles.data(), lengths.data(), &status);
        return status;
    }
    std::int32_t wrap(std::int32_t k) {
        std::int32_t status = -1;
        WRAPTOPWITHPARENS(st(), handles.data(), lengths.data(), &k, &status);
        return status;
    }
    std::string text(std::int32_t k) const {
        const auto i = static_cast<std::size_t>(k - 1);
        // A zero handle reads as the empty text. Otherwise the stored length decides how many
        // characters are copied, so no terminator is needed.
        if (handles[i] == 0) return {};
        return std::string(reinterpret_cast<const char*>(static_cast<std::intptr_t>(handles[i])),
                           static_cast<std::size_t>(lengths[i]));
    }

    std::array<std::int64_t, UNPARSEMAX> handles{};
    std::array<std::int32_t, UNPARSEMAX> lengths{};
    std::int32_t count = 0;

private:
    std::unique_ptr<testsupport::EngineSession> session_;
};

TEST_F(UnparseStack, HoldsAtMostItsCapacity) {
    for (std::int32_t k = 1; k <= UNPARSEMAX; ++k) ASSERT_EQ(push(" X"), 0);
    EXPECT_EQ(push(" Y"), 2);
    EXPECT_EQ(count, UNPARSEMAX);
    EXPECT_EQ(text(UNPARSEMAX), " X");
}

TEST_F(UnparseStack, JoiningOneObjectChangesNothing) {
    push(" X");
    EXPECT_EQ(join(), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text(1), " X");
}

TEST_F(UnparseStack, ASumWithZeroOrAProductWithOneKeepsTheRightOperand) {
    struct Case {
        std::string_view left, right, joined;
    };
    // A left operand of exactly " 0 +" or " 1 *" is dropped and the right one stays as it is.
    // Anything else is put together character by character: " 1 * " and " Y" give two blanks
    // before the Y. " 0 -" has to stay, since 0 - Y is not Y.
    const Case cases[] = {
        {" 0 +", " Y * Z", " Y * Z"},
        {" 1 *", " ( A + B)", " ( A + B)"},
        {" 1 * ", " Y", " 1 *  Y"},  // five characters: an ordinary join
        {" 2 *", " Y", " 2 * Y"},
        {" 0 -", " Y", " 0 - Y"},
    };
    for (const Case& c : cases) {
        // An object below the operands shows that the join touches the top two alone: three
        // objects become two.
        push(" BOTTOM");
        push(c.left);
        push(c.right);
        EXPECT_EQ(join(), 0);
        EXPECT_EQ(count, 2) << c.left;
        EXPECT_EQ(text(2), c.joined) << c.left;
        EXPECT_EQ(text(1), " BOTTOM");
        // Freed by hand, with count set back to zero, so that the next case starts on an empty
        // stack and TearDown has nothing left to free.
        FREEALLOC(&handles[1]);
        FREEALLOC(&handles[0]);
        count = 0;
    }
}

TEST_F(UnparseStack, AClosingParenthesisRemovesAnEmptyGroupOnTop) {
    push(" A");
    push("( ");
    // The text "( " is on top and two characters long, so the object is taken off instead of
    // becoming "( )", and count goes from 2 to 1.
    EXPECT_EQ(append(2, ")"), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text(1), " A");

    push("(AB");  // not of length 2
    append(2, ")");
    EXPECT_EQ(text(2), "(AB)");

    // This becomes object 3 and " Z" object 4. Below the top the same append is an ordinary one,
    // as removing object 3 would leave a gap.
    push("( ");  // below the top
    push(" Z");
    append(3, ")");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(text(3), "( )");
}

TEST_F(UnparseStack, PrependAndWrapKeepTheText) {
    push(" X");
    push("");
    // Wrapping adds " (" in front and ")" behind, so the empty text becomes three characters long.
    EXPECT_EQ(wrap(2), 0);
    EXPECT_EQ(text(2), " ()");
    EXPECT_EQ(lengths[1], 3);
    EXPECT_EQ(wrap(1), 0);
    EXPECT_EQ(prepend(1, " -"), 0);
    EXPECT_EQ(text(1), " - ( X)");
    // Growing past a 32-character step keeps what was there.
    const std::string longer(40, 'Q');
    // Seven characters plus 40 make 47, which takes the text beyond 32.
    append(1, longer);
    EXPECT_EQ(text(1), " - ( X)" + longer);
}

TEST_F(UnparseStack, TracedOperationsShowTheStack) {
    st()->TRACELEVEL = 2;
    testhost::clear();
    // The ENTER part shows the stack before the push, with no objects, and the EXIT part shows it
    // afterwards, with one object and a zero handle in the slot above it.
    push(" X");
    st()->TRACELEVEL = 0;
    const std::string& out = testhost::output();
    EXPECT_NE(out.find(" ENTER PUSHSTRING:\n    STRING: X\n SHOW STACK, NOBJS= 0\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find(" EXIT PUSHSTRING:\n SHOW STACK, NOBJS= 1\n SHOW STACK, nobjhand(2)= 0\n"
                       "   OBJECT #:1\n   OBJ TEXT: X\n"),
              std::string::npos)
        << out;
}

// PRINTTEXTOBJ on one object with a label, at a line width.
std::string printed(testsupport::EngineSession& session, std::int32_t width, std::string_view label,
                    std::string_view text) {
    session.s().OPTIONCOPIES.LINLEN = width;
    // Single variables serve as a stack of one slot, which is enough because one object is pushed.
    std::int64_t handle = 0;
    std::int32_t length = 0, count = 0, status = 0;
    std::int32_t n = static_cast<std::int32_t>(text.size());
    PUSHSTRING(session.state(), text.data(), &n, &handle, &length, &count, &status);
    // Drops what came out before, so the returned text is the print alone.
    testhost::clear();
    std::int32_t labelLength = static_cast<std::int32_t>(label.size());
    PRINTTEXTOBJ(session.state(), label.data(), &labelLength, &handle, &length);
    FREEALLOC(&handle);
    return testhost::output();
}

TEST(PrintTextObject, WrapsWholeWordsBehindTheLabel) {
    testsupport::EngineSession session(1 << 20);
    struct Case {
        std::int32_t width;
        std::string_view label, text, lines;
    };
    // At width 20 the first case breaks after 14 characters, because " CCCC" would bring the line
    // to 19; the next line starts with two blanks. The 26 letters without a label keep their first
    // 18, and the rest is dropped, not carried over.
    const Case cases[] = {
        {20, "AB", "AAAA BBBB CCCC DDDD", " [AB]AAAA BBBB\n  CCCC DDDD\n"},
        {20, "AB", "", " [AB]\n"},
        {20, "", "", "\n"},
        // The label is cut to W - 4 characters; a word that does not fit goes on.
        {20, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", " X", " [ABCDEFGHIJKLMNOP]\n   X\n"},
        // Blanks are not doubled inside a line; a word longer than the line is cut.
        {20, "R", " X  +   Y", " [R] X + Y\n"},
        {20, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", " ABCDEFGHIJKLMNOPQR\n"},
        {20, "R1", " A + B + C + D + E + F", " [R1] A + B + C +\n  D + E + F\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(session, c.width, c.label, c.text), c.lines) << c.text;
}

}  // namespace
