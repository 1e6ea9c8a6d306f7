// The R link library against the R installed on this machine: numbers, texts and sets
// both ways, commands, and the failures a model can cause.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "links/rlink/kesmr.h"

namespace {

// Gives each test a link session of its own. The R behind it is shared and goes on after a session
// ends, so objects made by one test are still there for the next in the same process. The fetching
// helpers call twice: with null buffers to learn the size, then with room of that size.
class RLinkLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RKesmoInit(&session_), KESMR_OK) << lastError(); }
    void TearDown() override { RKesmoDelete(session_); }

    std::string lastError() const {
        char buffer[512] = {};
        // Goes in as the room in the buffer and comes back as the length of the text.
        std::int32_t len = sizeof buffer;
        if (RKesmoGetLastErrorMessage(session_, &len, buffer) != KESMR_OK) return "<none>";
        return std::string(buffer, static_cast<std::size_t>(len));
    }
    void run(const char* command) {
        // A fatal assertion in a helper leaves the helper alone; the test is marked as failed but
        // its next lines still run.
        ASSERT_EQ(RKesmoQuery(session_, command), KESMR_OK) << lastError();
    }

    std::vector<std::int32_t> dims(const char* name, std::int32_t* count) {
        std::int32_t n = -1;
        // With a null array the call gives the number of dimensions in n and the number of
        // elements in count.
        EXPECT_EQ(RKesmoGetObjectDimensions(session_, name, &n, nullptr, count), KESMR_OK)
            << lastError();
        std::vector<std::int32_t> d(static_cast<std::size_t>(n));
        std::int32_t room = n;
        EXPECT_EQ(RKesmoGetObjectDimensions(session_, name, &room, d.data(), count), KESMR_OK);
        EXPECT_EQ(room, n);
        return d;
    }
    std::vector<double> numbers(const char* name) {
        std::int32_t n = -1;
        EXPECT_EQ(RKesmoGetNumericObject(session_, name, &n, nullptr), KESMR_OK) << lastError();
        // If the first call fails, n may still be -1, and the expectation does not stop the
        // helper. Without the floor at 0 the conversion would ask for an enormous vector.
        std::vector<double> v(static_cast<std::size_t>(std::max(n, 0)));
        EXPECT_EQ(RKesmoGetNumericObject(session_, name, &n, v.data()), KESMR_OK) << lastError();
        return v;
    }
    std::vector<std::string> texts(const char* name) {
        std::int32_t count = 0, total = 0;
        EXPECT_EQ(RKesmoGetTextObject(session_, name, &count, nullptr, &total, nullptr), KESMR_OK)
            << lastError();
        // Each text has a pair of entries, its start and its length, so text 1 is described by
        // entries 2 and 3. The extra element here and in chars keeps data() from being null when
        // there are no texts, as a null pointer asks for sizes only.
        std::vector<std::int32_t> offsets(static_cast<std::size_t>(2 * count + 1));
        std::vector<char> chars(static_cast<std::size_t>(total + 1));
        EXPECT_EQ(RKesmoGetTextObject(session_, name, &count, offsets.data(), &total, chars.data()),
                  KESMR_OK);
        std::vector<std::string> out;
        for (std::int32_t k = 0; k < count; ++k)
            out.emplace_back(chars.data() + offsets[2 * k],
                             static_cast<std::size_t>(offsets[2 * k + 1]));
        return out;
    }

    std::int64_t session_ = 0;
};

TEST_F(RLinkLibrary, NumbersGoOverAndComeBackInColumnMajorOrder) {
    const std::int32_t shape[] = {2, 3};
    // The digits name row and column. In column order element (2, 3) of a matrix with two rows is
    // number (3 - 1) * 2 + 2 = 6, the 23. Read row by row, m[2, 3] would be 23 as well, but the
    // round trip and the tests of the engine's transfer fix the order.
    const double values[] = {11, 21, 12, 22, 13, 23};
    ASSERT_EQ(RKesmoPutNumericObject(session_, "m", 2, shape, 6, values), KESMR_OK) << lastError();
    run("ok <- identical(m[2, 3], 23) && identical(dim(m), c(2L, 3L)); s <- sum(m); v <- c(1.5, "
        "-2, 1e300)");
    EXPECT_EQ(numbers("ok"), std::vector<double>{1});
    EXPECT_EQ(numbers("s"), std::vector<double>{102});
    EXPECT_EQ(numbers("v"), (std::vector<double>{1.5, -2, 1e300}));
    std::int32_t count = 0;
    EXPECT_EQ(dims("m", &count), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(count, 6);
    EXPECT_EQ(numbers("m"), (std::vector<double>(values, values + 6)));
}

TEST_F(RLinkLibrary, ShapesOfTheObjectKinds) {
    run("iv <- 1:4; df <- data.frame(a = 1:3, b = c(2.5, 3, 4)); arr <- array(0, c(2, 3, 4)); e <- "
        "NULL");
    // A plain vector has one dimension, a data frame counts as rows by columns, and NULL is one
    // dimension of size 0 rather than an error.
    struct Case {
        const char* name;
        std::vector<std::int32_t> dims;
        std::int32_t count;
    } cases[] = {{"iv", {4}, 4}, {"df", {3, 2}, 6}, {"arr", {2, 3, 4}, 24}, {"e", {0}, 0}};
    for (const Case& c : cases) {
        std::int32_t count = -1;
        EXPECT_EQ(dims(c.name, &count), c.dims) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
    EXPECT_EQ(numbers("iv"), (std::vector<double>{1, 2, 3, 4}));
    // Numbers of a data frame come one column after the other, unlike texts, which come by rows.
    EXPECT_EQ(numbers("df"), (std::vector<double>{1, 2, 3, 2.5, 3, 4}));
}

TEST_F(RLinkLibrary, TextsComeRowByRow) {
    // R fills a matrix by columns, so the rows of cm are a c and b d, and the texts come in that
    // order. Factors give their labels, not their integer codes, and the numeric column of df is
    // turned into text, so 7 arrives as "7".
    run("cv <- c('1a', 'b-2'); f <- factor(c('x', 'y', 'x')); cm <- matrix(c('a', 'b', 'c', 'd'), "
        "2);"
        "df <- data.frame(p = c('P1', 'P2'), q = factor(c('Q1', 'Q2')), n = c(7, 8))");
    EXPECT_EQ(texts("cv"), (std::vector<std::string>{"1a", "b-2"}));
    EXPECT_EQ(texts("f"), (std::vector<std::string>{"x", "y", "x"}));
    EXPECT_EQ(texts("cm"), (std::vector<std::string>{"a", "c", "b", "d"}));
    EXPECT_EQ(texts("df"), (std::vector<std::string>{"P1", "Q1", "7", "P2", "Q2", "8"}));
}

TEST_F(RLinkLibrary, SetsOfOneAndTwoPositionsGoOver) {
    // Names lie one after another with a zero byte between them; the last is ended by the
    // literal's own terminator. The call takes the positions per member first and then the number
    // of members.
    const char names[] = "A\0B\0C";
    ASSERT_EQ(RKesmoPutStrings(session_, "s1", 1, 3, names), KESMR_OK) << lastError();
    // Two members of two positions each: (A,X) and (B,Y).
    const char pairs[] = "A\0X\0B\0Y";
    ASSERT_EQ(RKesmoPutStrings(session_, "s2", 2, 2, pairs), KESMR_OK) << lastError();
    // Member after member goes in, but R gets a matrix with one row per member, so its column
    // order is A, B, X, Y.
    run("ok1 <- identical(s1, c('A', 'B', 'C'));"
        "ok2 <- identical(s2, matrix(c('A', 'B', 'X', 'Y'), 2))");
    EXPECT_EQ(numbers("ok1"), std::vector<double>{1});
    EXPECT_EQ(numbers("ok2"), std::vector<double>{1});
    EXPECT_EQ(texts("s2"), (std::vector<std::string>{"A", "X", "B", "Y"}));
}

TEST_F(RLinkLibrary, FailuresGiveTheirCodeAndRsText) {
    run("txt <- 'word'; f <- factor('a'); na <- c(1, NA); l <- list(1, 2)");
    std::int32_t n = -1;
    EXPECT_EQ(RKesmoGetNumericObject(session_, "nosuch", &n, nullptr), KESMR_RERROR);
    EXPECT_NE(lastError().find("nosuch"), std::string::npos) << lastError();
    // A factor is refused as a number although R keeps it as integer codes, and a missing value
    // has a code of its own. Names with a blank or a semicolon, reserved words and names that
    // start with a digit are turned down as names.
    struct Case {
        const char* name;
        std::int32_t code;
    } cases[] = {{"txt", KESMR_NOTNUMERIC}, {"f", KESMR_NOTNUMERIC}, {"l", KESMR_NOTNUMERIC},
                 {"na", KESMR_MISSING},     {"a b", KESMR_BADNAME},  {"if", KESMR_BADNAME},
                 {"x;y", KESMR_BADNAME},    {"1x", KESMR_BADNAME}};
    for (const Case& c : cases) {
        n = -1;
        EXPECT_EQ(RKesmoGetNumericObject(session_, c.name, &n, nullptr), c.code) << c.name;
        EXPECT_FALSE(lastError().empty()) << c.name;
    }
    const double one = 1;
    // A call written where a name belongs is refused as a name. A null shape with 0 dimensions
    // means a plain value.
    EXPECT_EQ(RKesmoPutNumericObject(session_, "system('true')", 0, nullptr, 1, &one),
              KESMR_BADNAME);
    // The shape asks for 2 * 2 = 4 values and one is given.
    const std::int32_t wrong[] = {2, 2};
    EXPECT_EQ(RKesmoPutNumericObject(session_, "w", 2, wrong, 1, &one), KESMR_BADSIZE);

    EXPECT_EQ(RKesmoQuery(session_, "stop('model data is wrong')"), KESMR_RERROR);
    EXPECT_NE(lastError().find("model data is wrong"), std::string::npos) << lastError();
    // A command that cannot be parsed gives the same code as one that stops while running; the
    // text tells them apart.
    EXPECT_EQ(RKesmoQuery(session_, "x <- (1"), KESMR_RERROR);
    EXPECT_FALSE(lastError().empty());
    // A failed call leaves the session usable, and a good one clears the text.
    run("x <- 2");
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(RKesmoQuery(-5, "x <- 1"), KESMR_NOLINK);
}

TEST_F(RLinkLibrary, WhatTheUserDefinesDoesNotChangeTheTransfer) {
    // These definitions hide R's own functions of the same names in the workspace. Commands and
    // transfers have to work all the same, so they must not find their helpers through the user's
    // workspace.
    run("as.double <- function(x) stop('masked'); parse <- function(...) stop('masked');"
        "t <- function(x) stop('masked'); y <- matrix(c('a', 'b', 'c', 'd'), 2)");
    run("z <- 3");
    EXPECT_EQ(numbers("z"), std::vector<double>{3});
    EXPECT_EQ(texts("y"), (std::vector<std::string>{"a", "c", "b", "d"}));
    // The definitions would outlive this session and hide R's functions from later tests.
    run("rm(as.double, parse, t)");
}

TEST_F(RLinkLibrary, SessionsShareOneRThatOutlivesThem) {
    run("kept <- 42");
    std::int64_t other = 0;
    ASSERT_EQ(RKesmoInit(&other), KESMR_OK);
    EXPECT_NE(other, session_);
    // Ending one session makes its handle useless but leaves R and its objects alone: the first
    // session still reads the 42.
    ASSERT_EQ(RKesmoDelete(other), KESMR_OK);
    EXPECT_EQ(RKesmoQuery(other, "1"), KESMR_NOLINK);
    EXPECT_EQ(numbers("kept"), std::vector<double>{42});
}

// In a fresh process, where R has not started: an R_HOME that holds no R is refused before R
// is asked to start (R would end the process), and a later start with a good one succeeds.
TEST(RLinkStart, ABadRHomeIsRefusedAndALaterStartSucceeds) {
    // This style runs the test program again for the child, so no R started by an earlier test is
    // present there. The default style may fork the running process along with its R.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports by its exit code, 0 when the bad start was refused with the session still
    // 0 and the good one succeeded. Its changes to R_HOME do not reach the parent.
    EXPECT_EXIT(
        {
            setenv("R_HOME", "/nonexistent/R", 1);
            std::int64_t session = 0;
            const bool refused = RKesmoInit(&session) == KESMR_NORHOME && session == 0;
            unsetenv("R_HOME");
            const bool started = RKesmoInit(&session) == KESMR_OK && session != 0;
            std::exit(refused && started ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
