/*
 * Checks the text that belongs to a message number, before anything is printed. messageLines reads
 * its arguments from the state block and returns the finished lines together with the kind of
 * context to show after them. The tests set the argument fields a message uses, ask for its lines
 * and compare them, including lines that appear, change or drop out depending on an argument.
 * Fields keep their values within a test, so a later check may rest on an argument set for an
 * earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config.h"
#include "engine/messages/message_texts.h"
#include "message_session.h"

namespace {

using Lines = std::vector<std::string>;

Lines linesOf(msgtest::Session& session, std::int32_t number) {
    return messageLines(session.pool(), session.state(), number).lines;
}

TEST(MessageTexts, SeriousAndUnexpectedNumbers) {
    msgtest::Session session;
    const Lines serious = {"  The optimizer failed due to a serious error.  Please refer",
                           "  to your documentation under Appendix B, \"Error Messages\"."};
    const Lines unexpected = {"  An unexpected error occurred.  Please contact ZUMRA.",
                              "  Systems Technical Support."};
    // The serious text begins at 9999 and holds up to the largest 32-bit integer. The list below
    // ends with 9998 to pin that border from the other side.
    for (std::int32_t n : {9999, 10000, 2147483647}) EXPECT_EQ(linesOf(session, n), serious) << n;
    // Negative numbers and numbers without a text of their own, including gaps in the middle of
    // the range, share one fallback.
    for (std::int32_t n : {388, -1, 142, 9, 10, 25, 79, 95, 99, 206, 333, 9998})
        EXPECT_EQ(linesOf(session, n), unexpected) << n;
    EXPECT_EQ(messageLines(session.pool(), session.state(), 388).context, MessageContext::None);
}

// Runs with a freshly prepared session and no arguments set, so every text from 0 to 396 must also
// cope with missing names and numbers. A brace left in a line points to a placeholder that was not
// replaced, and a blank at the end to a line that was not trimmed.
TEST(MessageTexts, EveryMessageFillsAllItsPlaceholders) {
    msgtest::Session session;
    for (std::int32_t n = 0; n <= 396; ++n) {
        for (const std::string& line : linesOf(session, n)) {
            EXPECT_EQ(line.find('{'), std::string::npos) << n << ": " << line;
            EXPECT_TRUE(line.empty() || line.back() != ' ') << n << ": " << line;
        }
    }
}

// One number for each kind of context that the cases name; the kind decides what follows the
// message on the screen, such as a model line or the input line with its caret.
TEST(MessageTexts, ContextsOfSomeMessages) {
    msgtest::Session session;
    const std::pair<std::int32_t, MessageContext> cases[] = {
        {0, MessageContext::Input},          {5, MessageContext::None},
        {11, MessageContext::OffendingLine}, {16, MessageContext::ModelOrInput},
        {42, MessageContext::Model},         {225, MessageContext::InputOrModel},
        {316, MessageContext::SolverText},   {381, MessageContext::RErrorThenModel},
    };
    for (const auto& [number, context] : cases)
        EXPECT_EQ(messageLines(session.pool(), session.state(), number).context, context) << number;
}

TEST(MessageTexts, IntegerFieldsAndTexts) {
    msgtest::Session session;
    KSMTYPE& s = session.s();
    s.NUMLINES = 12;
    EXPECT_EQ(linesOf(session, 4),
              Lines{"  Valid lines are 1 to    12. Type 'ALL' to reference all lines."});

    s.ERRINT2 = 5;
    EXPECT_EQ(linesOf(session, 29)[1],
              "  statement.  The required number of values is:           5.");

    // The two digits of 12 are replaced by a star. With 7 the same field shows the digit.
    s.ERRINT1 = 12;  // does not fit its one-character field
    EXPECT_EQ(linesOf(session, 62)[0], "  Ran out of workspace in model generation. (*)");
    s.ERRINT1 = 7;
    // Out of memory says which setting gives more.
    const Lines advice = {
        "  Raise the memory setting with SET MXMEMB (megabytes), save it with FREEZE,",
        "  and start a new session: it is read at start from the configuration file."};
    EXPECT_EQ(linesOf(session, 62),
              (Lines{"  Ran out of workspace in model generation. (7)", advice[0], advice[1]}));
    EXPECT_EQ(linesOf(session, 0), (Lines{"  The model generator ran out of memory.", advice[0], advice[1]}));

    msgtest::Session::setText(s.ERRFILE, "FROB");
    EXPECT_EQ(linesOf(session, 117),
              (Lines{"  Invalid command: FROB", "  Type 'COM' to see valid commands."}));

    // Of the 50 characters 40 are shown, behind one blank, so a long input line cannot stretch the
    // message.
    msgtest::Session::setText(s.ERRTEXT, std::string(50, 'X'));
    EXPECT_EQ(
        linesOf(session, 3),
        (Lines{"  Overlength line, characters may have been lost off end.",
               "  Use carriage returns to break up over several input lines",
               "  so that line length does not exceed: 800", "", " " + std::string(40, 'X')}));

    // An empty line inside the lines, and one that closes them.
    EXPECT_EQ(linesOf(session, 11), (Lines{"  Invalid input.  A syntax error has occurred.", ""}));
}

TEST(MessageTexts, RealForms) {
    msgtest::Session session;
    KSMTYPE& s = session.s();
    s.ERRINT1 = 0;
    // The three values cover the fixed form, zero and a large negative number. The 24-character
    // form ends in five blanks for 2.5, and these disappear at the end of the line.
    s.ERRREAL1 = 2.5;
    s.ERRREAL2 = 0.0;
    s.ERRREAL3 = -1e30;
    const Lines lines = linesOf(session, 349);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "  Variable value:    2.50000000000000");
    EXPECT_EQ(lines[3], "  Lower bound:      0.000000000000000E+000");
    EXPECT_EQ(lines[4], "  Upper bound:     -1.000000000000000E+030");

    EXPECT_EQ(linesOf(session, 74)[0], "  Magnitude of bound exceeds:   0.1000+308");

    s.BIGNUMCOUNT = 3;
    EXPECT_EQ(linesOf(session, 234),
              Lines{"3 large number(s) were truncated to a value of: 1e+307"});

    // This message uses a shorter number form than the one above: 0.1 stays "0.1" and negative
    // zero loses its sign. Index 0 stands for the right-hand side, so no variable name is looked
    // up for either coefficient.
    s.ERRREAL1 = 0.1;
    s.ERRREAL2 = -0.0;
    s.ERRINT2 = 0;
    s.ERRINT4 = 0;
    const Lines scaled = linesOf(session, 205);
    EXPECT_EQ(scaled[4], "   Largest coef: 0.1");
    EXPECT_EQ(scaled[5], "    On variable: <right-hand side>");
    EXPECT_EQ(scaled[7], "  Smallest coef: 0");
    EXPECT_EQ(scaled[8], "    On variable: <right-hand side>");
}

TEST(MessageTexts, LinesThatDependOnTheArguments) {
    msgtest::Session session;
    KSMTYPE& s = session.s();

    // ERRINT1 selects the function to name. Zero leaves out both extra lines and 2 gives all
    // three, while 9 has no name to show and the message stops at two lines.
    s.ERRINT1 = 0;
    EXPECT_EQ(linesOf(session, 222), Lines{"  A variable or row reference argument was expected"});
    s.ERRINT1 = 2;
    EXPECT_EQ(linesOf(session, 222), (Lines{"  A variable or row reference argument was expected",
                                            "  for the following function:", "     @RANGEU()"}));
    s.ERRINT1 = 9;
    EXPECT_EQ(linesOf(session, 222).size(), 2u);

    s.ERRINT1 = 4;
    // ERRINT2 is the required number of ranges. When it is 0 the count given is left out as well,
    // although ERRINT1 still holds 4.
    s.ERRINT2 = 0;
    EXPECT_EQ(linesOf(session, 167), Lines{"  Incorrect number of ranges specified."});
    s.ERRINT2 = 2;
    EXPECT_EQ(linesOf(session, 167),
              (Lines{"  Incorrect number of ranges specified:            4",
                     "  Number of ranges required:                       2"}));

    s.ERRINT1 = 0;
    msgtest::Session::setText(s.ERRTEXT, "");
    EXPECT_EQ(linesOf(session, 182), Lines{"  Error in MPS, MPI or LP file."});
    s.ERRINT1 = 7;
    msgtest::Session::setText(s.ERRTEXT, "ROWS X");
    EXPECT_EQ(linesOf(session, 182),
              (Lines{"  Error in MPS, MPI or LP file on line number:            7", "",
                     "  Text of invalid line:", " ROWS X"}));

    // -1 stands for no particular stage and changes the wording; a stage number is printed in its
    // place.
    s.ERRINT1 = -1;
    EXPECT_EQ(linesOf(session, 334),
              Lines{"  No recourse variables assigned to at least one stage."});
    s.ERRINT1 = 2;
    EXPECT_EQ(linesOf(session, 334),
              Lines{"  No recourse variables assigned to stage:           2"});

    // ERRINT2 tells the type of the parameter and thereby where its value comes from: 0 takes the
    // integer in ERRINT3, 1 the real number in ERRREAL1.
    s.ERRINT1 = 7;
    s.ERRINT2 = 0;
    s.ERRINT3 = 41;
    EXPECT_EQ(linesOf(session, 231),
              (Lines{"  Unable to set Zumra API parameter:", "       id:            7",
                     "     type:          INT", "    value:           41"}));
    s.ERRINT2 = 1;
    s.ERRREAL1 = 0.5;
    EXPECT_EQ(linesOf(session, 231)[3], "    value:   0.500000000000000");

    s.ERRINT2 = 0;  // not a set number: the name lines are left out
    EXPECT_EQ(linesOf(session, 355).size(), 1u);
    EXPECT_EQ(linesOf(session, 356).size(), 2u);

    s.ERRINT1 = 17;
    EXPECT_EQ(linesOf(session, 63).back(), "    17");
}

TEST(MessageTexts, NonUniqueRootsShowAtMostThreePairs) {
    msgtest::Session session;
    KSMTYPE& s = session.s();
    // The block alternates row and variable, so its first pair is row 5 with variable 1. With a
    // count of 4 the total still says 4, but the pair (8, 4) is not listed.
    s.NONUNIQUEPAIRS = session.intBlock({5, 1, 6, 2, 7, 3, 8, 4});
    s.NONUNIQUECOUNT = 4;
    EXPECT_EQ(linesOf(session, 66),
              (Lines{"   Warning: Total fixed rows with non-unique roots:            4",
                     "   The first three non-unique root row and variable pairs are:",
                     "     _R5, _C1", "     _R6, _C2", "     _R7, _C3",
                     "   The solution is not unique and may not be optimal.", ""}));
    // A single pair switches to the singular heading. The five lines are the total, the heading,
    // the pair, the closing remark and the empty line.
    s.NONUNIQUECOUNT = 1;
    EXPECT_EQ(linesOf(session, 66)[1], "   The non-unique root row and variable pair is:");
    EXPECT_EQ(linesOf(session, 66).size(), 5u);
}

TEST(MessageTexts, ArithmeticErrorNamesTheExpressionOrTheRow) {
    msgtest::Session session;
    KSMTYPE& s = session.s();
    // The table holds the 1-based start of each expression and one closing entry. Position 6 lies
    // between 5 and 8 and so belongs to expression 2.
    s.EXPRTABLE = session.intBlock({1, 5, 9});
    s.NUMEXP = 2;
    s.ERRINT1 = 6;
    MessageLines msg = messageLines(session.pool(), session.state(), 69);
    EXPECT_EQ(msg.lines, (Lines{"  Undefined arithmetic operation.", "",
                                "  The error occurred in expression:           2"}));
    EXPECT_EQ(msg.context, MessageContext::Model);

    // The same message now names a row instead of an expression, and its context changes from
    // Model to None, so no model line is listed after it.
    s.ERRINT1 = -2147483640;  // a row of the scalar model
    msg = messageLines(session.pool(), session.state(), 69);
    EXPECT_EQ(msg.lines.back(), "  The error occurred in row index:          -1");
    EXPECT_EQ(msg.context, MessageContext::None);
}

TEST(MessageTexts, ParameterRanges) {
    msgtest::Session session;
    KSMTYPE& s = session.s();
    // The range follows the kind of the parameter: integer bounds for LINLEN, an open upper end
    // shown as +inf. for TIMLIM, and decimal bounds with a different sentence for FLFTOL.
    s.ERRINT1 = param::LINLEN;
    EXPECT_EQ(linesOf(session, 129), (Lines{"  The parameter value is not valid.",
                                            "  An integer value was expected in the range of:",
                                            "          64 to          800"}));
    s.ERRINT1 = param::TIMLIM;
    EXPECT_EQ(linesOf(session, 129)[2], "           0 to +inf.");
    s.ERRINT1 = param::FLFTOL;
    EXPECT_EQ(linesOf(session, 129), (Lines{"  The parameter value is not valid.",
                                            "  A decimal value was expected in the range of:",
                                            "      1.000000000000000E-016 to +inf."}));
    s.ERRINT1 = param::HURDLE;  // a parameter of its own kind adds no range
    EXPECT_EQ(linesOf(session, 129).size(), 1u);
}

TEST(MessageTexts, TextsFromTheCommandLine) {
    msgtest::Session session;
    KSMTYPE& s = session.s();
    // Message 102 takes the first word of the command line, message 57 all of it. CMDLEN must
    // match the text: 10 + 1 + 3 + 1 + 3 = 18 characters.
    msgtest::Session::setText(s.CMDLINE, "FROBNICATE ALL NOW");
    s.CMDLEN = 18;
    EXPECT_EQ(linesOf(session, 102), Lines{"  Unrecognized model object name: FROBNICATE"});
    msgtest::Session::setText(s.ERRFILE, "data.txt");
    EXPECT_EQ(linesOf(session, 57).back(), "    FROBNICATE ALL NOW");
}

TEST(MessageTexts, NamesOfSetsAndMembers) {
    msgtest::Session session;
    KSMTYPE& s = session.s();
    session.addName(SYMKIND_SET, "PLANTS");
    session.setMembers({"SEATTLE", "DENVER", "AUSTIN"});
    s.ERRINT2 = 1;
    EXPECT_EQ(linesOf(session, 177), (Lines{"  Out of memory allocating set:", "    PLANTS"}));
    EXPECT_EQ(linesOf(session, 356).back(), "  Set name: PLANTS");

    // The three arguments are member numbers, shown in the order of the arguments and not of the
    // table: 3 gives AUSTIN and 1 gives SEATTLE. The 0 in between produces no line.
    s.ERRINT1 = 3;
    s.ERRINT2 = 0;
    s.ERRINT3 = 1;
    EXPECT_EQ(linesOf(session, 146),
              (Lines{"  The following names appeared in the model and the data:", "    AUSTIN",
                     "    SEATTLE"}));
}

}  // namespace
