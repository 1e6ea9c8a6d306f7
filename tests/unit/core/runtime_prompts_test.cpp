/*
 * Runs the prompts for missing values against a scripted console: input lines are queued in the
 * test host, a prompt routine runs, and the test looks at the stored values, the returned status
 * and the printed text. The fixture leaves five variables open, and askList hands variable numbers
 * to ASKRTVALUES through a session list. The last two tests call askValueFromInput directly for a
 * single variable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datalinks/values_session.h"
#include "engine/core/runtime_prompts.h"
#include "engine/core/symbol_tables.h"

namespace {

class RuntimePrompts : public ::testing::Test {
protected:
    void SetUp() override {
        m.variables(8);
        for (const char* name : {"X", "Y", "Z", "U", "W"}) {
            SYMTAB& t = m.s().SYMTABS[SYMKIND_SCALAR];
            std::int32_t len = static_cast<std::int32_t>(std::strlen(name)), status = 0;
            HASHINSERT(m.pool(), m.state(), &t.NAMEBLK, &m.s().NUMSCALARS, &t.NAMECAP, name, &len,
                       &t.HASHBLK, &t.HSIZE, &status);
        }
        // BOUNDLIMIT marks a value as open, which open() tests with >=; a variable at 0 would
        // count as defined and not be asked.
        for (std::int32_t v = 1; v <= 5; ++v) m.value(v) = m.s().BOUNDLIMIT;
        m.s().CMDINPUT = m.s().CONSOLECHANNEL;
        m.s().HOSTKIND = 0;
        testhost::clear();
    }
    std::int32_t askList(std::int32_t which, const std::vector<std::int32_t>& vars) {
        // The list and its count are picked by the same test on which, so that ASKRTVALUES finds
        // both for the kind it is told.
        std::int32_t& list = which == 1 ? m.s().RTDATALIST : m.s().RTSTARTLIST;
        list = m.ints(vars);
        (which == 1 ? m.s().RTDATACOUNT : m.s().RTSTARTCOUNT) =
            static_cast<std::int32_t>(vars.size());
        std::int32_t status = -1;
        ASKRTVALUES(m.pool(), m.state(), &which, &status);
        return status;
    }
    bool open(std::int32_t v) { return m.value(v) >= m.s().BOUNDLIMIT; }

    valuestest::Session m;
};

TEST_F(RuntimePrompts, DefinedValuesAreNotAsked) {
    for (std::int32_t v = 1; v <= 3; ++v) m.value(v) = v;
    testhost::inputLines() = {"99"};
    EXPECT_EQ(askList(1, {1, 2, 3}), 0);
    EXPECT_EQ(m.value(2), 2);
    EXPECT_EQ(testhost::inputLines().size(), 1u);
    EXPECT_NE(testhost::output().find(" Please input data values for the following variables:"),
              std::string::npos);
}

TEST_F(RuntimePrompts, CancelledDialogLeavesTheValueOpen) {
    testhost::inputLines() = {"1", "2", "", "4", "5"};
    EXPECT_EQ(askList(1, {1, 2, 3, 4, 5}), 1);
    EXPECT_EQ(m.value(1), 1);
    EXPECT_EQ(m.value(2), 2);
    EXPECT_TRUE(open(3));  // no 0 taken as data
    EXPECT_TRUE(open(4));
    EXPECT_TRUE(open(5));
}

TEST_F(RuntimePrompts, StartingValuesSkipFixedVariables) {
    m.status(1) = 4;
    testhost::inputLines() = {"7"};
    EXPECT_EQ(askList(2, {1, 2}), 0);
    EXPECT_TRUE(open(1));
    EXPECT_EQ(m.value(2), 7);
    EXPECT_NE(testhost::output().find(" Please input starting values for the following variables:"),
              std::string::npos);
}

TEST_F(RuntimePrompts, NoHeadingOffTheConsoleOrForSomeHosts) {
    // Defined values need no input, so only the heading could print; output gathers over the five
    // calls and is checked once.
    for (std::int32_t v = 1; v <= 2; ++v) m.value(v) = 0;
    m.s().CMDINPUT = 12345;
    EXPECT_EQ(askList(1, {1, 2}), 0);
    m.s().CMDINPUT = m.s().CONSOLECHANNEL;
    for (std::int32_t kind : {7, 8, 13, 14}) {
        m.s().HOSTKIND = kind;
        EXPECT_EQ(askList(1, {1, 2}), 0);
    }
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(RuntimePrompts, AnswersFromTheNextInputLine) {
    struct Case {
        std::vector<std::string> lines;
        std::int32_t status;
        double value;  // 0 when the value stays open
        bool retried;
    };
    // A blank may follow the sign, text after the first number is ignored, abc costs one line and
    // a retry message, and an empty line gives status 1.
    const Case cases[] = {
        {{"12.5"}, 0, 12.5, false}, {{"-3"}, 0, -3, false},     {{"+ 2"}, 0, 2, false},
        {{"7 8"}, 0, 7, false},     {{"abc", "4"}, 0, 4, true}, {{"", "9"}, 1, 0, false},
    };
    for (const Case& c : cases) {
        // The previous case's answer would leave the variable defined, and then no prompt would
        // appear.
        m.value(1) = m.s().BOUNDLIMIT;
        testhost::clear();
        testhost::inputLines() = c.lines;
        EXPECT_EQ(askValueFromInput(m.pool(), m.state(), 1), c.status) << c.lines[0];
        if (c.status == 0) {
            EXPECT_EQ(m.value(1), c.value) << c.lines[0];
        } else {
            EXPECT_TRUE(open(1));
        }
        const std::string& out = testhost::output();
        EXPECT_NE(out.find("X ?"), std::string::npos) << out;
        EXPECT_EQ(out.find("\nInvalid number, please retry!\n\n") != std::string::npos, c.retried)
            << out;
    }
}

TEST_F(RuntimePrompts, DefinedValueIsNeverPrompted) {
    m.value(2) = 3;
    testhost::inputLines() = {"5"};
    EXPECT_EQ(askValueFromInput(m.pool(), m.state(), 2), 0);
    EXPECT_EQ(m.value(2), 3);
    EXPECT_EQ(testhost::output(), "");
}

}  // namespace
