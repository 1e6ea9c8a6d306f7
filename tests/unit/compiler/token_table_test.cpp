/*
 * Compares the compiler's token tables with literal values. One pass walks the packed token text
 * and its 1-based start offsets, a parameterised sample checks whole rows across the parallel
 * tables, and the remaining tests check rules that hold over ranges of token numbers. The tests
 * read the tables and change nothing, so they share no state and can run in any order. Inserting
 * or moving a token shifts the literal numbers here as well as the tables.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "engine/compiler/token_table.h"

namespace {

TEST(TokenTable, HoldsAllTokensBackToBack) {
    EXPECT_EQ(NUMTOKENS, 363);
    EXPECT_EQ(TOKENSTART[1], 1);
    // The extra entry after the last token gives that token an end, so its length comes from the
    // same subtraction as the others. With starts counted from 1, 2878 means 2877 characters of
    // text.
    EXPECT_EQ(TOKENSTART[NUMTOKENS + 1], 2878);
    // The terminator sits just past the counted text and is not part of TOKENTEXTLEN.
    EXPECT_EQ(TOKENTEXT[TOKENTEXTLEN], '\0');
    std::size_t total = 0;
    std::set<std::string_view> seen;
    for (std::int32_t t = 1; t <= NUMTOKENS; ++t) {
        const std::string_view text = tokenText(t);
        ASSERT_FALSE(text.empty()) << t;
        // Starts are 1-based, hence the -1 before adding to the data pointer. Token 1, "!1",
        // starts at 1 and has two characters, so token 2 must start at 3.
        EXPECT_EQ(std::string_view(TOKENTEXT.data() + TOKENSTART[t] - 1,
                                   static_cast<std::size_t>(TOKENSTART[t + 1] - TOKENSTART[t])),
                  text);
        EXPECT_TRUE(seen.insert(text).second) << "duplicate " << text;
        for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z') << text;
        total += text.size();
    }
    // Since the slices above meet end to end, equal totals also rule out stray characters before,
    // between or after the tokens.
    EXPECT_EQ(total, static_cast<std::size_t>(TOKENTEXTLEN));
    // Numbers just outside 1..NUMTOKENS, here 0 and 364, give an empty text.
    EXPECT_EQ(tokenText(0), "");
    EXPECT_EQ(tokenText(364), "");
    // Through this accessor the start of token 1 is at index 0, while TOKENSTART has it at index
    // 1.
    EXPECT_EQ(tokenStartTable()[0], 1);
}

// One expected row: the token number, its text, and the value each parallel table holds at that
// number.
struct Entry {
    std::int32_t number;
    std::string_view text;
    std::int32_t code, args, modelOk, safe;
};

class TokenEntries : public ::testing::TestWithParam<Entry> {};

TEST_P(TokenEntries, MatchTheLanguage) {
    const Entry& e = GetParam();
    EXPECT_EQ(tokenText(e.number), e.text);
    EXPECT_EQ(TOKENCODES[e.number], e.code) << e.text;
    // Argument counts are compared from token 44 on, so the args value in rows with lower numbers
    // is a filler that checks nothing.
    if (e.number >= 44) {
        EXPECT_EQ(TOKENARGS[e.number], e.args) << e.text;
    }
    EXPECT_EQ(TOKENMODELOK[e.number], e.modelOk) << e.text;
    EXPECT_EQ(TOKENSAFE[e.number], e.safe) << e.text;
}

// The fields follow the order of Entry: {51, "@FPA(", 57, 2, 1, 1} expects code 57, two arguments
// and both flags set. Function names include their opening parenthesis, and "DATA:" and "DATA "
// are separate tokens.
INSTANTIATE_TEST_SUITE_P(
    Sample, TokenEntries,
    ::testing::Values(Entry{1, "!1", TOKEN_NOCODE, 0, 1, 1}, Entry{2, "!2", TOKEN_NOCODE, 0, 1, 1},
                      Entry{3, "!3", TOKEN_NOCODE, 0, 1, 0}, Entry{4, "#NOT#", 22, 0, 1, 1},
                      Entry{17, "#OR#", 43, 0, 1, 1}, Entry{18, "MAX=", TOKEN_NOCODE, 0, 1, 1},
                      Entry{20, "END", TOKEN_NOCODE, 0, 1, 1}, Entry{33, "|", TOKEN_NOCODE, 0, 1, 1},
                      // Stored codes the compiler replaces by its own.
                      Entry{36, "]", 161, 0, 1, 1}, Entry{37, "@SIZE(", TOKEN_NOCODE, 0, 1, 1},
                      Entry{43, "@WRITEFOR(", TOKEN_NOCODE, 0, 1, 0},
                      Entry{44, "(", TOKEN_NOCODE, 1, 1, 1}, Entry{51, "@FPA(", 57, 2, 1, 1},
                      Entry{69, "@SMAX(", 75, TOKEN_ANYARGS, 1, 1},
                      Entry{82, "@DUAL(", 85, 1, 0, 0}, Entry{89, "@SYSTEM(", 255, 1, 0, 0},
                      Entry{93, "@RIM(", 95, 1, 0, 0}, Entry{125, "@YMD2STM(", 280, 6, 1, 1},
                      Entry{210, "@TIME(", 127, 0, 0, 0}, Entry{217, "@GIN(", -6, 1, 1, 1},
                      Entry{221, "@FREE(", -17, 1, 1, 1}, Entry{227, "@ALLDIFF(", -67, -1, 1, 0},
                      Entry{239, "@SPCORRSPEARMAN(", -34, 3, 1, 0},
                      Entry{271, "@IMPORT(", TOKEN_NOCODE, -1, 0, 0},
                      Entry{278, "@INPUT(", 335, 1, 0, 0}, Entry{293, "DATA:", TOKEN_NOCODE, -1, 1, 0},
                      Entry{294, "DATA ", TOKEN_NOCODE, -1, 1, 0}, Entry{300, "1..", TOKEN_NOCODE, -1, 1, 0},
                      Entry{306, "!4", TOKEN_NOCODE, -1, 1, 0}, Entry{308, "!5", TOKEN_NOCODE, -1, 1, 1},
                      Entry{310, "CALC ", TOKEN_NOCODE, -1, 1, 1}, Entry{312, ");", TOKEN_NOCODE, -1, 1, 1},
                      Entry{327, "@GENDUAL(", 153, -1, 0, 1}, Entry{328, "@GENXDET(", 153, -1, 0, 1},
                      Entry{329, "@SMPS(", 152, -1, 0, 1}, Entry{330, "@GENSCENE(", TOKEN_NOCODE, -1, 0, 1},
                      Entry{334, "@BREAK(", 254, 0, 0, 1}, Entry{353, "@CHARTPCONTOUR(", 269, -1, 0, 0},
                      Entry{360, "@INTEGRAL(", 295, 5, 0, 0}, Entry{361, "@POSD(", 300, 1, 1, 0},
                      Entry{363, "@SOLVERLOG(", 333, -1, 0, 0}));

TEST(TokenTable, OperatorsCompileToTheirOperations) {
    // Tokens 5 to 17 have their code at a fixed distance: 5 gives 31 and 17 gives 43, which agrees
    // with the "#OR#" row above. Token 4 breaks the pattern with 22 instead of 30.
    for (std::int32_t t = 5; t <= 17; ++t) EXPECT_EQ(TOKENCODES[t], t + 26) << tokenText(t);
    EXPECT_EQ(TOKENCODES[4], 4 + 18);
}

TEST(TokenTable, PrioritiesBindUnaryMinusTightest) {
    // Ranges are inclusive and together cover tokens 3 to 17 once, from the highest priority to
    // the lowest.
    struct {
        std::int32_t first, last, priority;
    } const groups[] = {{3, 4, 12}, {9, 9, 10}, {7, 8, 8}, {5, 6, 6}, {10, 15, 4}, {16, 17, 2}};
    for (const auto& g : groups)
        for (std::int32_t t = g.first; t <= g.last; ++t) EXPECT_EQ(TOKENPRIO[t], g.priority) << t;
    // Tokens that are not operators, such as "MAX=" (18) and "(" (44), have priority 0.
    EXPECT_EQ(TOKENPRIO[18], 0);
    EXPECT_EQ(TOKENPRIO[44], 0);
}

TEST(TokenTable, ModelSectionsRefuseTheCalcFunctions) {
    // Tokens 82..104 are the calc and report functions; 105..133 are allowed again.
    for (std::int32_t t = 82; t <= 104; ++t) EXPECT_EQ(TOKENMODELOK[t], 0) << tokenText(t);
    for (std::int32_t t = 105; t <= 133; ++t) EXPECT_EQ(TOKENMODELOK[t], 1) << tokenText(t);
    // The totals catch a flag changed outside the ranges above: 82 to 104 account for 23 of the
    // 105 refused tokens, so the other 82 lie elsewhere.
    std::int32_t refused = 0, unsafe = 0;
    for (std::int32_t t = 1; t <= NUMTOKENS; ++t) {
        refused += TOKENMODELOK[t] == 0;
        unsafe += TOKENSAFE[t] == 0;
    }
    EXPECT_EQ(refused, 105);
    EXPECT_EQ(unsafe, 146);
}

}  // namespace
