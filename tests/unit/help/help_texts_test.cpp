/*
 * Pins the stored help texts and the way HELPCMD prints them. The first tests read
 * helpTextLines(), which maps a command's slot number to its lines, and check counts, opening
 * lines, shared passages and selected wording. The middle part walks by index through the function
 * catalogue in the long text of slot 1. The HelpOutput tests call HELPCMD with a slot and compare
 * the screen text, in which a non-empty stored line has gained one leading blank. Positions are
 * counted in lines, so adding or dropping a line in a text moves the indices used further down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/ksmtype.h"
#include "engine/help/help_texts.h"

namespace {

// lines counts blank lines too, and first keeps the single leading blank of the stored form. Slots
// 12 and 13 share one text, as do 34 and 35, so their entries must change together.
struct TextShape {
    std::int32_t slot;
    std::size_t lines;
    std::string_view first;
};

// Every command with a text, by slot: its line count and its first line as stored.
const TextShape kShapes[] = {
    {1, 328, " MODEL command:"},
    {2, 5, " LOOK command:"},
    {3, 3, " QUIT command:"},
    {4, 3, " COMMAND command:"},
    {5, 4, " CATEGORY command:"},
    {6, 6, " TAKE command:"},
    {7, 3, " GO command:"},
    {8, 12, " DELETE command:"},
    {9, 4, " EXTEND command:"},
    {10, 13, " ALTER command:"},
    {11, 5, " DIVERT command:"},
    {12, 5, " RVRT command:"},
    {13, 5, " RVRT command:"},
    {15, 15, " Switches  KESMO  to full  screen  edit  mode.   Cursor keys,"},
    {16, 19, " SOLUTION command:"},
    {17, 18, " NONZEROES command:"},
    {18, 4, " SAVE command:"},
    {19, 11, " GENZ command:"},
    {20, 8, " GEN command:"},
    {21, 5, " HELP command:"},
    {22, 7, " PAGE command:"},
    {23, 5, " Form is:  IPTOL  F;   where  F  is a  nonnegative  fraction."},
    {24, 9, " RANGE command:"},
    {25, 6, " TERSE command:"},
    {26, 4, " VERBOSE command:"},
    {27, 5, " BATCH command:"},
    {28, 6, " MEM command:"},
    {30, 8, " SMPS command:"},
    {32, 5, " PAUSE command:"},
    {33, 3, " TIME command:"},
    {34, 25, " MIN/MAX commands:"},
    {35, 25, " MIN/MAX commands:"},
    {36, 8, " BIP command:"},
    {37, 8, " WIDTH command"},
    {39, 17, " HIDE command:"},
    {43, 8, " FREEZE command:"},
    {45, 4, " STATS command:"},
    {46, 29, " PICTURE command:"},
    {47, 5, " RMPS command:"},
    {48, 6, " FRMPS command:"},
    {49, 8, " DBUID command:"},
    {50, 8, " DBPWD command:"},
    {51, 17, " DEBUG command:"},
    {52, 11, " SMPI command:"},
    {58, 15, " APISET command:"},
    {59, 10, " DUAL command:"},
    {61, 7, " XDETEQ command:"},
    {63, 11, " RMPI command:"},
    {64, 10, " SHOWNL command:"},
    {67, 3, " RLPF command:"},
    {70, 4, " LISTFIX command:"},
};

TEST(HelpTexts, EachTextHasItsLineCountAndFirstLine) {
    for (const TextShape& shape : kShapes) {
        // Adds the slot to any failure in this pass, since the checks themselves show only counts
        // and lines.
        SCOPED_TRACE("slot " + std::to_string(shape.slot));
        const auto lines = helpTextLines(shape.slot);
        // Stops before the index reads when the count is wrong. The smallest count in the table is
        // 3, so lines[0] and lines[1] exist once this holds.
        ASSERT_EQ(lines.size(), shape.lines);
        EXPECT_EQ(lines[0], shape.first);
        EXPECT_EQ(lines[1], "");  // every text opens with a line and a blank line
    }
}

TEST(HelpTexts, CommandsWithoutATextHaveNone) {
    // TRACE, CLRMEM, HMODEL, INT..SUB, VECTOR, SCENE, HEXT, SLPF, SOLVERLOG, SOLVERPAR,
    // VERSION, the retired slots and everything past the table; SET is built live.
    for (std::int32_t slot : {14, 29, 31, 38, 40, 41, 42, 44, 53, 54, 55, 56, 57, 60, 62, 65, 66,
                              68, 69, 71, 72, 1000}) {
        EXPECT_TRUE(helpTextLines(slot).empty()) << "slot " << slot;
    }
}

TEST(HelpTexts, StoredLinesBeginWithABlankAndFitIn87Characters) {
    std::size_t longest = 0;
    std::string_view longestLine;
    // Starts at 0, so the general text is measured as well.
    for (std::int32_t slot = 0; slot <= 71; ++slot) {
        for (std::string_view line : helpTextLines(slot)) {
            // front() needs at least one character. A stored line of a single blank is not empty
            // and passes the check below.
            if (line.empty()) continue;
            EXPECT_EQ(line.front(), ' ') << "slot " << slot << ": " << line;
            // The first of equally long lines is kept. longestLine is a view held on to after its
            // slot is done, so the characters must live in storage that outlasts the call.
            if (line.size() > longest) longest = line.size(), longestLine = line;
        }
    }
    EXPECT_EQ(longest, 87u);
    EXPECT_EQ(longestLine,
              "     @CHARTTORNADO( 'TITLE', 'X-AXIS', 'Y-AXIS', BASE, 'LEGENDH', HIGH, "
              "'LEGENDL', LOW)");
}

TEST(HelpTexts, SharedTextsRepeatTheirSource) {
    EXPECT_EQ(helpTextLines(12), helpTextLines(13));
    EXPECT_EQ(helpTextLines(34), helpTextLines(35));
    const auto solu = helpTextLines(16);
    const auto nonz = helpTextLines(17);
    ASSERT_EQ(solu[7], " use the \"GO\" command.");
    // The tails match line for line: 19 - 8 = 11 lines in slot 16 and 18 - 7 = 11 in slot 17. This
    // form of std::equal reads as many lines from the second range as the first holds, so the
    // second must not be shorter.
    EXPECT_TRUE(std::equal(solu.begin() + 8, solu.end(), nonz.begin() + 7));
    EXPECT_EQ(nonz[6], " the conversational style to \"TERSE\".");
    const auto del = helpTextLines(8);
    const auto alt = helpTextLines(10);
    ASSERT_EQ(del[3], " the current model.");
    // Again equal tails: 12 - 4 = 8 lines in slot 8 and 13 - 5 = 8 in slot 10.
    EXPECT_TRUE(std::equal(del.begin() + 4, del.end(), alt.begin() + 5));
    EXPECT_EQ(alt[4], "    \"ALTER linerange 'oldtext'newtext'\".");
}

TEST(HelpTexts, SmpiAndRmpiShareTheirParagraphOnMpiFiles) {
    const auto smpi = helpTextLines(52);
    const auto rmpi = helpTextLines(63);
    // Both texts have 11 lines, and the last eight, from the blank line at index 3 on, are the
    // same.
    EXPECT_TRUE(std::equal(smpi.begin() + 3, smpi.end(), rmpi.begin() + 3));
    EXPECT_EQ(smpi[3], "");
}

TEST(HelpTexts, QuotedTextsAreStoredAsQuoted) {
    // Compared as whole vectors, so spelling, double blanks and line breaks are all held to the
    // stored form.
    EXPECT_EQ(helpTextLines(21),
              (std::vector<std::string_view>{
                  " HELP command:", "",
                  " Type \"HELP\" To list general information about KESMO.  To get",
                  " help  on  a  specific  command  type  \"HELP  command\", where",
                  " \"command\" refers to the specfic command of interest."}));
    EXPECT_EQ(helpTextLines(45),
              (std::vector<std::string_view>{
                  " STATS command:", "",
                  " The STATS  command displays summary statistics regarding the",
                  " properties of the generated model."}));
    const auto picture = helpTextLines(46);
    EXPECT_EQ(picture[9], "         Z              ( 0.0   , 0.1e-5)");
    EXPECT_EQ(picture[22], "         G                  >= 1.0e+6");
    // The blank before the closing quote belongs to the stored line.
    EXPECT_EQ(picture[24], " Integer valued, linear coefficients ranging from 1 to 9  are ");
    const auto apiset = helpTextLines(58);
    EXPECT_EQ(apiset[7], "    APISET param-id {int|double} param-value");
    EXPECT_EQ(apiset[14], " for more information on the available parameters.");
    const auto minmax = helpTextLines(34);
    EXPECT_EQ(minmax[23], " using KESMO  syntax,  KESMO  can  interpret ZUMRA models for ");
}

TEST(HelpTexts, GeneralTextIsTenLines) {
    const auto general = helpTextLines(0);
    ASSERT_EQ(general.size(), 10u);
    EXPECT_EQ(general[0], "");
    EXPECT_EQ(general[1], " KESMO solves  mathematical  models entered in  natural form.");
    EXPECT_EQ(general[6], " help for a particular command, type \"HELP name\" where \"name\"");
    EXPECT_EQ(general[8], " formulation, type \"HELP MODEL\".");
    EXPECT_EQ(general[9], "");
    // A negative slot falls back to the general text, whereas a slot past the table gives no
    // lines.
    EXPECT_EQ(helpTextLines(-3), general);
}

// ---- The catalogue of @functions in the MODEL text -------------------------------------

struct Group {
    // functions counts the lines below the heading, so a separator line of three dashes is
    // included in it.
    std::string_view heading;
    std::size_t functions;
};

TEST(HelpTexts, ModelCatalogueHasItsGroupsInOrder) {
    const auto model = helpTextLines(1);
    const Group groups[] = {
        {"    Charting:", 17},       {"    Date, Time and Calendar:", 10},
        {"    Distributions:", 72},  {"    External Files:", 7},
        {"    Financial:", 2},       {"    Mathematical:", 20},
        {"    Matrix:", 9},          {"    Probabilty:", 7},
        {"    Programming:", 22},    {"    Report:", 13},
        {"    Set Handling:", 6},    {"    Set Looping:", 5},
        {"    Stochastic:", 39 + 6}, {"    Trigonometric:", 14},
        {"    Variable Domain:", 10}, {"    Other:", 6},
    };
    // A group takes its heading, its lines and, if another group follows, one blank line. Charting
    // has its heading at 19 and its lines at 20 to 36; the blank is at 37 and the next heading at
    // 38.
    std::size_t at = 19;  // line 20, 0-based
    for (std::size_t g = 0; g < std::size(groups); ++g) {
        SCOPED_TRACE(std::string(groups[g].heading));
        // An ASSERT, because once a heading is out of place the indices after it mean nothing.
        ASSERT_EQ(model[at], groups[g].heading);
        for (std::size_t k = 1; k <= groups[g].functions; ++k) {
            const std::string_view line = model[at + k];
            const bool separator = line == "          ---";
            // Function lines are indented by at least five blanks and headings by four, so a
            // heading reached too early fails here.
            EXPECT_TRUE(separator || line.substr(0, 5) == "     ") << line;
            EXPECT_NE(line.find(separator ? "---" : "@"), std::string_view::npos) << line;
        }
        at += groups[g].functions + 1;
        // After the last group nothing is skipped, so at stops on the first of the two blank lines
        // before the example.
        if (g + 1 < std::size(groups)) {
            // Stochastic/Trigonometric and Trigonometric/Variable Domain: a stored blank.
            const bool storedBlank = g == 12 || g == 13;
            EXPECT_EQ(model[at], storedBlank ? " " : "");
            ++at;
        }
    }
    // 19 lines before the catalogue, 16 headings, 265 lines below them and 15 blanks between
    // groups: 19 + 16 + 265 + 15 = 315.
    EXPECT_EQ(at, 315u);  // the example follows from line 316
    EXPECT_EQ(model[315], "");
    EXPECT_EQ(model[316], "");
    EXPECT_EQ(model[317], " The following is an example of a valid model:");
    // Index 327 is the last of the 328 lines.
    EXPECT_EQ(model[327], "     END");
}

TEST(HelpTexts, ModelCatalogueKeepsItsStoredLines) {
    const auto model = helpTextLines(1);
    // Counts whole lines that match exactly, so a result of 1 means the line is present and not
    // repeated.
    auto has = [&](std::string_view line) {
        return std::count(model.begin(), model.end(), line);
    };
    EXPECT_EQ(has("     @CHARTBAR( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1)"), 1);
    EXPECT_EQ(has("     YR, MO, DA, DWK, HR, MN, SC = @STM2YMD( SCALAR_TIME)"), 1);
    EXPECT_EQ(has("     @PNORMCDF( MU, SIGMA, X)"), 1);
    EXPECT_EQ(has("     @PGMBLCDF( LOC, SCALE, X)"), 1);
    EXPECT_EQ(has("     @PGMBLINV( LOC, SHAPE, X)"), 1);
    EXPECT_EQ(has("     @PGMBLPDF( LOC, SHAPE, X)"), 1);
    EXPECT_EQ(has("     @OLE( 'XLSFILE', 'RANGE1'[, ..., 'RANGEN'])"), 1);
    // This line is expected in two places of the text, unlike the others checked here.
    EXPECT_EQ(has("     B, B0, RES, RSQ, F, P, VAR = @REGRESS( Y, X);"), 2);
    EXPECT_EQ(has("     @SOLU( 0/1, VAR/ROW, 'HEAD')"), 1);
    EXPECT_EQ(has("     @WRITEFOR( SET [| COND]: OBJ1[, ..., OBJN])"), 1);
    EXPECT_EQ(has("     @FOR( SET | COND: EXP)"), 1);
    EXPECT_EQ(has("     @SPDISTBTBN( N, ALPHA, BETA)"), 1);
    EXPECT_EQ(has("     @SPDISTTABLE( OUTC_TBLE, RNDV_ATTR[, PROB_ATTR])"), 1);
    EXPECT_EQ(has("     @SPPRBSCENE( [NSCENE])"), 1);
    EXPECT_EQ(has("    \"MIN = expression\" or \"MAX = expression\". "), 1);
    // Every distribution line of the Stochastic group ends with RNDV, but BTBN's.
    std::size_t withRndv = 0;
    for (std::string_view line : model) {
        // The prefix picks the distribution lines and the suffix drops those that end otherwise,
        // such as @SPDISTBTBN( N, ALPHA, BETA).
        if (line.starts_with("     @SPDIST") && line.ends_with(", RNDV)")) ++withRndv;
    }
    EXPECT_EQ(withRndv, 23u);
}

// ---- HELPCMD output ---------------------------------------------------------------------

class HelpOutput : public ::testing::Test {
protected:
    void SetUp() override { testhost::clear(); }
    // Clears the output first, so a test can call it in a loop and still get one command's text
    // each time. The pool argument is null, so these tests cover output that needs no pool block.
    std::string write(std::int32_t command) {
        testhost::clear();
        OUTCHANNEL screen = state->SCREENCHANNEL;
        HELPCMD(nullptr, state.get(), &command, &screen);
        return testhost::output();
    }
    std::unique_ptr<KSMTYPE> state = consolestate::make();
};

TEST_F(HelpOutput, GeneralTextEndsWithAnExtraBlankLine) {
    // Ten stored lines give ten newlines and the closing blank line makes eleven. This text brings
    // its own blank first line, so none is added in front.
    EXPECT_EQ(write(0),
              "\n"
              "  KESMO solves  mathematical  models entered in  natural form.\n"
              "  KESMO's solvers can handle both linear and nonlinear models,\n"
              "  as well as integer variables.\n"
              "\n"
              "  To  learn  the  available  commands type \"COMMANDS\".  To get\n"
              "  help for a particular command, type \"HELP name\" where \"name\"\n"
              "  is  the  command   name.   For  more  help  on   entering  a\n"
              "  formulation, type \"HELP MODEL\".\n"
              "\n"
              "\n");
}

TEST_F(HelpOutput, CommandTextIsFramedByBlankLines) {
    // Three stored lines, the middle one blank, with one blank line added before and one after.
    EXPECT_EQ(write(7), "\n  GO command:\n\n  Solves the current model.\n\n");
}

TEST_F(HelpOutput, CommandsWithoutTextGetTheNoHelpLine) {
    for (std::int32_t slot : {14, 71, 31, 99}) {
        // Two blank lines come before this message, one more than before a command's text.
        EXPECT_EQ(write(slot), "\n\n  No help available on this command\n\n") << "slot " << slot;
    }
}

TEST_F(HelpOutput, NarrowWidthCutsNoHelpLineAndIsRestored) {
    // 64 is narrower than the longest printed line, which has 87 stored characters and the added
    // blank, 88 in all. The line must still come out whole, and the caller's LINLEN must read 64
    // again afterwards.
    state->OPTIONCOPIES.LINLEN = 64;
    const std::string out = write(1);
    EXPECT_NE(out.find("\n      @CHARTTORNADO( 'TITLE', 'X-AXIS', 'Y-AXIS', BASE, 'LEGENDH', "
                       "HIGH, 'LEGENDL', LOW)\n"),
              std::string::npos);
    EXPECT_EQ(state->OPTIONCOPIES.LINLEN, 64);
    // 1 leading blank line, 328 lines of text, 1 closing blank line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 330);
}

TEST_F(HelpOutput, ApisetListsTheOverridesOnTheScreen) {
    // Without a pool the list is empty: three blank lines follow the text.
    const std::string out = write(58);
    // The first of the four newlines ends the sentence itself; an ordinary text such as GO ends
    // with two.
    EXPECT_TRUE(out.ends_with("  for more information on the available parameters.\n\n\n\n"));
}

}  // namespace
