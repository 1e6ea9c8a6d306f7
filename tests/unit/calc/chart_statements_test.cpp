// Chart statements of calc sections, seen through the chart callbacks they make.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "core/model_session.h"
#include "engine/calc/calc_runner.h"
#include "engine/calc/chart_builders.h"
#include "engine/calc/executor.h"
#include "engine/compiler/compile_driver.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"
#include "engine/reports/query_exports.h"

namespace {

using testhost::ChartCall;
using Names = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;
using Values = std::vector<double>;

// Tests here write a small model as script lines, run it through the command session, and compare
// the chart calls the test host recorded with the expected ones. runCalc builds and runs the
// script; the other helpers read the recording or the session's output. The recording and the list
// of callbacks told to fail live in testhost, outside the fixture, so they have to be cleared
// between tests. Derived fixtures skip the script: they hand argument arrays or instruction words
// straight to the engine and reuse the same readers.
class ChartStatements : public ModelSession {
protected:
    // The recording and the failure list are reached through free functions and outlive a test
    // object, so whatever an earlier test left behind is dropped here.
    void SetUp() override {
        ModelSession::SetUp();
        testhost::chartCalls().clear();
        testhost::failingChartCalls().clear();
    }
    void TearDown() override {
        // A test that ends with a callback still marked as failing must not pass that on to other
        // users of the test host.
        testhost::failingChartCalls().clear();
        ModelSession::TearDown();
    }
    // Compiles and runs a model whose calc section holds the statements (one per line).
    void runCalc(const std::string& sets, const std::string& data, const std::string& calc,
                 const std::string& procedures = "") {
        std::vector<std::string> script = {"MODEL:"};
        // Splits a text at its newlines, because the session takes one script entry per line. An
        // empty text adds no entry at all.
        auto lines = [&script](const std::string& text) {
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) script.push_back(line);
        };
        // An empty sets or data text leaves out the whole section, keywords included, so a model
        // may consist of a calc section alone.
        if (!sets.empty()) {
            script.push_back("SETS:");
            lines(sets);
            script.push_back("ENDSETS");
        }
        if (!data.empty()) {
            script.push_back("DATA:");
            lines(data);
            script.push_back("ENDDATA");
        }
        lines(procedures);
        script.push_back("CALC:");
        lines(calc);
        script.insert(script.end(), {" @STOP( 'done');", "ENDCALC", "END", "GO", "QUIT"});
        // Clearing here lets a test call runCalc several times and see the last run alone. It also
        // ends the life of any record reference that call() returned earlier, so fetch those again
        // after a run. The failure list is left as the test set it.
        testhost::chartCalls().clear();
        run(script);
    }
    const std::vector<ChartCall>& calls() const { return testhost::chartCalls(); }
    Names names() const {
        Names out;
        for (const ChartCall& c : calls()) out.push_back(c.name);
        return out;
    }
    // The nth call of that name (an empty record when there is none).
    const ChartCall& call(const std::string& name, int nth = 1) const {
        // Static, because the function returns a reference and the fallback record has to outlive
        // the call.
        static const ChartCall none{"", 0, {""}, 0, {}, {}, 0};
        // The count goes down only on a matching name, since && stops at the first false operand.
        // With nth = 2 the first match brings it to 1 and the second to 0, which is returned.
        for (const ChartCall& c : calls())
            if (c.name == name && --nth == 0) return c;
        // ADD_FAILURE marks the test as failed but lets it go on, so the caller still needs a
        // record to compare with.
        ADD_FAILURE() << "no call " << name;
        return none;
    }
    bool error(int n) const {
        char code[32];
        // The number is padded to four places, so 329 is looked for as "[Error Code:  329]" with
        // two spaces. A search text typed with one space would not match.
        std::snprintf(code, sizeof code, "[Error Code: %4d]", n);
        return out().find(code) != std::string::npos;
    }
    // Titles sent, in order, as "CALL:text".
    Names titles() const {
        Names out;
        // substr(6) cuts off "CHART2", so CHART2XAXISTITLE with the text Region becomes
        // "XAXISTITLE:Region". The one-title-per-call form keeps the sending order, which matters
        // where the same axis is titled twice.
        for (const ChartCall& c : calls())
            if (c.name.find("TITLE") != std::string::npos) out.push_back(c.name.substr(6) + ":" + c.texts[0]);
        return out;
    }
};

// X, Y and Z hold the numbers 1 to 9 without repetition, so a value seen in a chart call tells its
// attribute and member: 5 is Y at B. W repeats a value on purpose or not, so it tells less.
const std::string ABC = " S /A B C/: X, Y, Z, W;";
const std::string ABCDATA = " X = 1 2 3; Y = 4 5 6; Z = 7 8 9; W = 1 1 2;";

// In title mode the texts come first (title, x axis, y axis) and are followed by pairs of a legend
// and an attribute.
TEST_F(ChartStatements, BarInTitleModeSendsTheCallsInOrder) {
    runCalc(ABC, ABCDATA, " @CHARTBAR( 'Sales', 'Region', 'Units', 'Plan', X);");
    EXPECT_EQ(names(), (Names{"CHART2CREATE", "CHART2TITLE", "CHART2XAXISTITLE", "CHART2YAXISTITLE",
                              "CHART2TYPE", "CHART2LOADDATA", "CHART2LOADOBJECTDATA",
                              "CHART2LOADGROUPDATA", "CHART2LEGENDS", "CHART2LABELS", "CHART2SHOW"}));
    EXPECT_EQ(titles(), (Names{"TITLE:Sales", "XAXISTITLE:Region", "YAXISTITLE:Units"}));
    EXPECT_EQ(call("CHART2TYPE").texts[0], "BAR");
    // The length sent is one more than the letters: 4 for BAR here, 6 for STBAR and CURVE, 8 for
    // SURFACE in the tests below.
    EXPECT_EQ(call("CHART2TYPE").len, 4);
    EXPECT_EQ(call("CHART2LOADDATA").values, (Values{1, 2, 3}));
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 1);
    // One object number goes with each value, counted from 1. Three values of one attribute
    // therefore give 1, 1, 1.
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints, (Ints{1, 1, 1}));
    // Group bounds start with 0, and group g owns the objects after bound g-1 up to bound g. One
    // group with one object is 0, 1.
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 1}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"Plan"}));
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"A", "B", "C"}));
    // Every call after the first gets the handle that the first made.
    for (std::size_t k = 1; k < calls().size(); ++k) EXPECT_EQ(calls()[k].handle, calls()[1].handle);
    // The loop above would also pass if the handles were all 0, so a real handle is asked for
    // separately.
    EXPECT_NE(calls()[1].handle, 0);
    EXPECT_FALSE(error(329));
}

// Data mode has attributes alone as arguments. There is no chart title call, the axis titles go
// out empty, z included, and the attribute's name serves as legend.
TEST_F(ChartStatements, DataModeSendsEmptyAxisTitlesAndNamesTheLegend) {
    runCalc(ABC, ABCDATA, " @CHARTBAR( X);");
    EXPECT_EQ(titles(), (Names{"XAXISTITLE:", "YAXISTITLE:", "ZAXISTITLE:"}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"X"}));
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"A", "B", "C"}));
    EXPECT_EQ(names().back(), "CHART2SHOW");
}

TEST_F(ChartStatements, ScatterGroupsHoldTwoObjects) {
    runCalc(ABC, ABCDATA, " @CHARTSCATTER( 'T', 'XA', 'YA', 'First', X, Y, 'Second', Z);");
    // Values are joined in argument order, with the legends skipped: X, then Y, then Z.
    EXPECT_EQ(call("CHART2LOADDATA").values, (Values{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 3);
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints, (Ints{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(call("CHART2LOADGROUPDATA").count, 2);
    // The first group has objects 1 and 2 (X and Y). The second has object 3 alone, so a last
    // group with a single attribute is accepted.
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 2, 3}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"First", "Second"}));
    // Scatter charts have no category labels; given axis titles stay.
    for (const auto& n : names()) EXPECT_NE(n, "CHART2LABELS");
    EXPECT_EQ(titles(), (Names{"TITLE:T", "XAXISTITLE:XA", "YAXISTITLE:YA"}));
}

TEST_F(ChartStatements, BarGroupsOnDifferentSetsTakeTheLastGroupsLabels) {
    runCalc(ABC + "\n R /P Q/: V;", ABCDATA + "\n V = 10 20;",
            " @CHARTBAR( 'T', 'XA', 'YA', 'One', X, 'Two', V);");
    EXPECT_EQ(call("CHART2LOADDATA").values, (Values{1, 2, 3, 10, 20}));
    // The first object has three values but two labels are sent: the labels follow the set of the
    // last group, and the sets of the groups need not agree.
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"P", "Q"}));
}

TEST_F(ChartStatements, HistogramBinCounts) {
    // Bin counts are cut to whole numbers (2.7 gives 2), negative ones become 0, and ones too big
    // for 32 bits are capped at 2147483640, a little below the largest int32 of 2147483647. None
    // of these is an error, as the show call at the end confirms.
    const struct {
        const char* bins;
        std::int32_t sent;
    } cases[] = {{"5", 5}, {"2.7", 2}, {"-3", 0}, {"1E12", 2147483640}};
    for (const auto& c : cases) {
        runCalc(ABC, ABCDATA, std::string(" @CHARTHISTO( 'T', 'XA', 'YA', 'L', ") + c.bins + ", X);");
        EXPECT_EQ(call("CHART2HISTOBINS").count, c.sent) << c.bins;
        EXPECT_EQ(names().back(), "CHART2SHOW") << c.bins;
    }
    // In data mode no bin count is sent.
    runCalc(ABC, ABCDATA, " @CHARTHISTO( X);");
    for (const auto& n : names()) EXPECT_NE(n, "CHART2HISTOBINS");
}

TEST_F(ChartStatements, ArgumentCountsOfFixedLengthCharts) {
    // These statements break their pattern by count: the pie lacks a legend, the histogram its bin
    // count, the tornado ends in a legend without an attribute, the first bar has a Y without a
    // legend, the second bar has no pair at all, and the node chart has three attributes where
    // four or five are accepted.
    for (const char* statement : {" @CHARTPIE( 'T', X);", " @CHARTHISTO( 'T', 'XA', 'YA', 'L', X);",
                                  " @CHARTTORNADO( 'T', 'XA', 'YA', 5, 'H', X, 'L');",
                                  " @CHARTBAR( 'T', 'XA', 'YA', 'L', X, Y);",
                                  " @CHARTBAR( 'T', 'XA', 'YA');",
                                  " @CHARTNETNODE( 'T', 'XA', 'YA', 'L', X, Y, Z);"}) {
        runCalc(ABC, ABCDATA, statement);
        EXPECT_TRUE(error(331)) << statement;
        // The chart that was made is deleted again.
        EXPECT_EQ(names().front(), "CHART2CREATE") << statement;
        EXPECT_EQ(names().back(), "CHART2DELETE") << statement;
    }
}

TEST_F(ChartStatements, TornadoInBothModes) {
    // In title mode each legend and attribute pair is a group of its own, hence the bounds 0, 1, 2
    // and the legends as given.
    runCalc(ABC, ABCDATA, " @CHARTTORNADO( 'T', 'XA', 'YA', 5, 'Up', X, 'Down', Y);");
    EXPECT_EQ(call("CHART2TORNADOBASE").values, (Values{5}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"Up", "Down"}));
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 1, 2}));
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"A", "B", "C"}));
    // In data mode the base comes first, here from a variable set to 2.5, and the two attributes
    // share one group with the bounds 0, 2. That group still gets two legends, the fixed texts
    // High and Low rather than the attributes' names.
    runCalc(ABC, ABCDATA, " B = 2.5;\n @CHARTTORNADO( B, X, Y);");
    EXPECT_EQ(call("CHART2TORNADOBASE").values, (Values{2.5}));
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 2}));
    const ChartCall& legends = call("CHART2LEGENDS");
    EXPECT_EQ(legends.count, 2);
    EXPECT_EQ(legends.texts, (Names{"High", "Low"}));
    EXPECT_EQ(legends.len, 32);
}

TEST_F(ChartStatements, NetworkNodesGetAFillerSeriesForFourAttributes) {
    runCalc(ABC, ABCDATA, " @CHARTNETNODE( 'T', 'XA', 'YA', 'L', X, Y, Z, W);");
    // The first twelve values are X, Y, Z and W. The last three are ones that no argument
    // supplied: they fill the fifth series, so the chart has five objects either way.
    EXPECT_EQ(call("CHART2LOADDATA").values, (Values{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 2, 1, 1, 1}));
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 5);
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 5}));
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"A", "B", "C"}));
    // A fifth attribute takes the place of the filler. The number of values stays 15, but the last
    // one is now 3, which is X at C, instead of 1.
    runCalc(ABC, ABCDATA, " @CHARTNETNODE( 'T', 'XA', 'YA', 'L', X, Y, Z, W, X);");
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 5);
    EXPECT_EQ(call("CHART2LOADDATA").values.size(), 15u);
    EXPECT_EQ(call("CHART2LOADDATA").values.back(), 3);
}

TEST_F(ChartStatements, NetworkArcsLabelFromAndToNodes) {
    const std::string sets = " N /U V W/;\n ARC(N, N) / U V, U W, V W/: FX, FY, TX, TY;\n K /1..2/: KX;";
    const std::string data = " FX = 1 1 2; FY = 0 0 1; TX = 2 3 3; TY = 1 0 0; KX = 5 6;";
    runCalc(sets, data, " @CHARTNETARC( 'T', 'XA', 'YA', 'L', FX, FY, TX, TY);");
    EXPECT_EQ(call("CHART2LABELS").count, 6);
    // The from nodes of all arcs come first, then the to nodes. The arcs U V, U W, V W give U, U,
    // V and then V, W, W. Paired arc by arc it would read U, V, U, W, V, W, so this order tells
    // the two layouts apart.
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"U", "U", "V", "V", "W", "W"}));
    EXPECT_EQ(titles(), (Names{"TITLE:T", "XAXISTITLE:XA", "YAXISTITLE:YA"}));
    // On a one-dimensional set: two empty labels per member, all counted.
    runCalc(sets, data, " @CHARTNETARC( 'T', 'XA', 'YA', 'L', KX, KX, KX, KX);");
    EXPECT_EQ(call("CHART2LABELS").count, 4);
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"", "", "", ""}));
}

// The arguments follow the regular pattern of a legend and four attributes, 3 + 49 * 5 = 248 of
// them, so the refusal comes from the number of groups and not from an incomplete one.
TEST_F(ChartStatements, AFortyNinthLabelEntryIsRefused) {
    std::string statement = " @CHARTNETARC( 'T', 'XA', 'YA'";
    for (int g = 1; g <= 49; ++g) statement += ",\n 'L', X, X, X, X";
    runCalc(ABC, ABCDATA, statement + ");");
    EXPECT_TRUE(error(331)) << out();
    // An assertion that ends the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(names().empty());
    EXPECT_EQ(names().back(), "CHART2DELETE");
}

TEST_F(ChartStatements, BubbleTriples) {
    runCalc(ABC, ABCDATA, " @CHARTBUBBLE( 'T', 'XA', 'YA', 'Three', X, Y, Z, 'One', W);");
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 4);
    // Groups need not be full in title mode: 'Three' owns objects 1 to 3 and 'One' owns object 4
    // alone. In data mode, by contrast, two attributes are refused below.
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 3, 4}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"Three", "One"}));
    runCalc(ABC, ABCDATA, " @CHARTBUBBLE( X, Y, Z);");
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"X,Y,Z"}));
    // The axis titles go out in two rounds: empty ones for x, y and z at first, then the names of
    // the first two attributes. Comparing the whole list pins that order, as the later titles are
    // the ones that come last to the chart.
    EXPECT_EQ(titles(), (Names{"XAXISTITLE:", "YAXISTITLE:", "ZAXISTITLE:", "XAXISTITLE:X", "YAXISTITLE:Y"}));
    runCalc(ABC, ABCDATA, " @CHARTBUBBLE( X, Y);");
    EXPECT_TRUE(error(331));
}

TEST_F(ChartStatements, SurfaceAttributesNameTheAxes) {
    runCalc(ABC + "\n R /P Q/: V;", ABCDATA + "\n V = 1 2;",
            " @CHARTSURFACE( 'T', 'XA', 'YA', 'ZA', 'L', X, Y, Z);");
    // The attributes' names are sent after the titles given in the statement, so each axis is
    // titled twice: ZA goes out first and Z follows.
    EXPECT_EQ(titles(), (Names{"TITLE:T", "XAXISTITLE:XA", "YAXISTITLE:YA", "ZAXISTITLE:ZA",
                               "XAXISTITLE:X", "YAXISTITLE:Y", "ZAXISTITLE:Z"}));
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 3}));
    for (const auto& n : names()) EXPECT_NE(n, "CHART2LABELS");
    // The form HELP MODEL shows, without a legend: the attributes' names make it.
    runCalc(ABC, ABCDATA, " @CHARTSURFACE( 'TITLE', 'X-AXIS', 'Y-AXIS', 'Z-AXIS', X, Y, Z);");
    EXPECT_FALSE(error(331));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"X,Y,Z"}));
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 3}));
    // V has two values on its own set while X and Y have three, and the three coordinates of a
    // contour must run over the same set. The run after it fails for having two attributes instead
    // of three.
    runCalc(ABC + "\n R /P Q/: V;", ABCDATA + "\n V = 1 2;",
            " @CHARTCONTOUR( 'T', 'XA', 'YA', 'L', X, Y, V);");
    EXPECT_TRUE(error(331));
    runCalc(ABC, ABCDATA, " @CHARTCONTOUR( 'T', 'XA', 'YA', 'L', X, Y);");
    EXPECT_TRUE(error(331));
}

// The statement takes a three-dimensional set before its two attributes, and the expected data
// shows which of the set's indexes are used.
TEST_F(ChartStatements, SpaceTimeSendsValuesIndexesAndYAxisLabels) {
    const std::string sets = " V /V1 V2/;\n T /T1 T2 T3/;\n L /L1 L2/;\n VTL(V, T, L) / V1 T1 L1, V1 T3 L2, V2 T2 L1/: A, B;";
    runCalc(sets, " A = 10 20 30; B = 1 2 3;", " @CHARTSPACETIME( 'T', 'XA', 'YA', 'L', VTL, A, B);");
    // Five series of three values: A, the position in T (T1, T3, T2 give 1, 3, 2), B, the position
    // in L (L1, L2, L1 give 1, 2, 1), and a series of ones. The position in V is not among them;
    // it would read 1, 1, 2.
    EXPECT_EQ(call("CHART2LOADDATA").values,
              (Values{10, 20, 30, 1, 3, 2, 1, 2, 3, 1, 2, 1, 1, 1, 1}));
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 5);
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints, (Ints{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}));
    EXPECT_EQ(call("CHART2YAXISLABELS").texts, (Names{"T1", "T2", "T3"}));
    for (const auto& n : names()) EXPECT_NE(n, "CHART2LABELS");
    // The same statement on a set of two dimensions is refused, since there is no third index to
    // send.
    runCalc(sets + "\n VT(V, T): C, D;", "", " @CHARTSPACETIME( 'T', 'XA', 'YA', 'L', VT, C, D);");
    EXPECT_TRUE(error(331));
}

TEST_F(ChartStatements, StackedBarsTakeCategoriesOneAfterAnother) {
    const std::string sets = " P /P1 P2 P3/;\n C /C1 C2 C3 C4/;\n PC(P, C): T;\n SP(P, C) / P1 C1, P2 C2/: U;";
    const std::string data = " T = 1 2 3 4\n 5 6 7 8\n 9 10 11 12;";
    runCalc(sets, data, " @CHARTSVBAR( T);");
    EXPECT_EQ(names(), (Names{"CHART2CREATE", "CHART2TYPE", "CHART2STACKEDBARDIR", "CHART2LOADDATA",
                              "CHART2LOADOBJECTDATA", "CHART2LOADGROUPDATA", "CHART2LEGENDS",
                              "CHART2LABELS", "CHART2SHOW"}));
    EXPECT_EQ(call("CHART2TYPE").texts[0], "STBAR");
    EXPECT_EQ(call("CHART2TYPE").len, 6);
    EXPECT_EQ(call("CHART2STACKEDBARDIR").count, 0);
    // The table is stored row by row, with P as the row, but sent column by column: 1, 5, 9 are
    // the values of P1, P2, P3 at C1. The object numbers therefore cycle through 1, 2, 3 instead
    // of staying the same for a run of values.
    EXPECT_EQ(call("CHART2LOADDATA").values, (Values{1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12}));
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints, (Ints{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 1, 2, 3}));
    // The first index of the table gives the legends and the second the category labels. Swapping
    // them would also break the match with the three objects.
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"P1", "P2", "P3"}));
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"C1", "C2", "C3", "C4"}));
    runCalc(sets, data, " @CHARTSHBAR( 'T', 'XA', 'YA', T);");
    EXPECT_EQ(call("CHART2STACKEDBARDIR").count, 1);
    EXPECT_EQ(titles(), (Names{"TITLE:T", "XAXISTITLE:XA", "YAXISTITLE:YA"}));
    // A sparse table, and a table that is no attribute.
    for (const char* statement : {" @CHARTSVBAR( U);", " @CHARTSVBAR( 'T', 'XA', 'YA', 5);",
                                  " @CHARTSVBAR( 'T', T);"}) {
        // U covers two of the twelve pairs of P and C, so it is no full table. The other two
        // statements fail on a number in the table's place and on a count that fits neither form.
        runCalc(sets, data, statement);
        EXPECT_TRUE(error(331)) << statement;
        EXPECT_EQ(names().back(), "CHART2DELETE") << statement;
    }
    // A wrong kind of axis title is a failed chart, not a bad argument.
    runCalc(sets, data, " @CHARTSVBAR( 'T', 4, 'YA', T);");
    EXPECT_TRUE(error(329));
}

// MJ is a sparse set of machine and job pairs. Its member order sets the row order, and the two
// attributes give start and finish.
TEST_F(ChartStatements, GanttRowsCarryTheResourceIndex) {
    const std::string sets = " M /M1 M2/;\n J /J1 J2 J3/;\n MJ(M, J) / M1 J2, M2 J1, M2 J3/: S, F;\n R /1..3/: G;";
    const std::string data = " S = 0 1 4; F = 2 3 5; G = 1 2 3;";
    runCalc(sets, data, " @CHARTGANTT( 'Plan', 'Time', 'Machine', S, F);");
    EXPECT_EQ(names(), (Names{"CHART2CREATE", "CHART2TYPE", "CHART2TITLE", "CHART2XAXISTITLE",
                              "CHART2YAXISTITLE", "CHART2GANTTTASKS", "CHART2LOADDATA",
                              "CHART2LOADOBJECTDATA", "CHART2LABELS", "CHART2LEGENDS", "CHART2SHOW"}));
    EXPECT_EQ(call("CHART2GANTTTASKS").count, 3);
    // Four numbers per row: the row number, the job's index, the start and the finish. The first
    // row is M1 J2 from 0 to 2, sent as 1, 2, 0, 2.
    EXPECT_EQ(call("CHART2LOADDATA").values, (Values{1, 2, 0, 2, 2, 1, 1, 3, 3, 3, 4, 5}));
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 2);
    // The object number is the machine's index, repeated for the four numbers of a row. One row
    // belongs to M1 and two to M2, which gives four ones and eight twos.
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints, (Ints{1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"J1", "J2", "J3"}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"M1", "M2"}));
    // S and G lie on different sets. In the next run G is used twice, but its set has one
    // dimension, so no resource and job can be read from it.
    runCalc(sets, data, " @CHARTGANTT( S, G);");
    EXPECT_TRUE(error(331));
    runCalc(sets, data, " @CHARTGANTT( G, G);");
    EXPECT_TRUE(error(331));
    // A number in the place of an axis title counts as a failed chart (329), not as a bad argument
    // (331), the same as for stacked bars.
    runCalc(sets, data, " @CHARTGANTT( 'Plan', 'Time', 3, S, F);");
    EXPECT_TRUE(error(329));
    EXPECT_EQ(names().back(), "CHART2DELETE");
}

TEST_F(ChartStatements, FailingCallbacks) {
    // Assigning the list replaces the names from before, so one callback fails at a time. It has
    // to be set before runCalc, which leaves it alone.
    testhost::failingChartCalls() = {"CHART2CREATE"};
    runCalc(ABC, ABCDATA, " @CHARTBAR( X);");
    EXPECT_TRUE(error(329));
    // With no chart made there is nothing to delete, so the failed create is the only call.
    EXPECT_EQ(names(), (Names{"CHART2CREATE"}));
    testhost::failingChartCalls() = {"CHART2LEGENDS"};
    runCalc(ABC, ABCDATA, " @CHARTBAR( X);");
    EXPECT_TRUE(error(329));
    EXPECT_EQ(names().back(), "CHART2DELETE");
    // The show's answer is not examined.
    testhost::failingChartCalls() = {"CHART2SHOW"};
    runCalc(ABC, ABCDATA, " @CHARTBAR( X);");
    EXPECT_FALSE(error(329));
    EXPECT_EQ(names().back(), "CHART2SHOW");
}

TEST_F(ChartStatements, TemplateChart) {
    runCalc(ABC, ABCDATA, " @CHART( 'TPL', 'BAR', '  ', ' ', S, 7);");
    // The template form uses the callbacks without the 2 in their names. It ends with a delete
    // even when it succeeds, whereas the typed charts end with the show.
    EXPECT_EQ(names(), (Names{"CHARTCREATE", "CHARTTEMPLATESTRING", "CHARTTYPE", "CHARTHEADER",
                              "CHARTLEGEND", "CHARTAXISLABELS", "CHARTHISTOBINS", "CHARTDISPLAY",
                              "CHARTDELETE"}));
    EXPECT_EQ(call("CHARTTEMPLATESTRING").texts[0], "TPL");
    // A header made of blanks goes out as empty text. The blank legend still causes a call, with
    // the count 1, while a legend with letters gives 3 in the run below.
    EXPECT_EQ(call("CHARTHEADER").texts[0], "");
    EXPECT_EQ(call("CHARTLEGEND").count, 1);
    EXPECT_EQ(call("CHARTAXISLABELS").count, 2);
    EXPECT_EQ(call("CHARTAXISLABELS").texts[0], "S");
    EXPECT_EQ(call("CHARTHISTOBINS").count, 7);
    // The template from an attribute's name, and the engine's bin count.
    runCalc(ABC, ABCDATA, " @CHART( X, 'PIE', 'Head', 'Legend');");
    EXPECT_EQ(call("CHARTTEMPLATESTRING").texts[0], "X");
    EXPECT_EQ(call("CHARTLEGEND").count, 3);
    EXPECT_EQ(call("CHARTHISTOBINS").count, st()->OPTIONCOPIES.NUMBIN);
    EXPECT_EQ(names().back(), "CHARTDELETE");
}

// Each failure has its own code here: 330 for a refused type, 331 for an argument of the wrong
// kind, 329 for a failed create or display.
TEST_F(ChartStatements, TemplateChartFailures) {
    testhost::failingChartCalls() = {"CHARTTYPE"};
    runCalc(ABC, ABCDATA, " @CHART( 'X', 'PIES');");
    EXPECT_TRUE(error(330));
    EXPECT_EQ(names().back(), "CHARTDELETE");
    testhost::failingChartCalls().clear();
    runCalc(ABC, ABCDATA, " @CHART( 'X', 'BAR', 'Title', 3);");
    EXPECT_TRUE(error(331));
    // Arguments are examined while the calls go out, so the template, type and header have been
    // sent before the number in the legend's place is found.
    EXPECT_EQ(names(), (Names{"CHARTCREATE", "CHARTTEMPLATESTRING", "CHARTTYPE", "CHARTHEADER", "CHARTDELETE"}));
    testhost::failingChartCalls() = {"CHARTCREATE"};
    runCalc(ABC, ABCDATA, " @CHART( 'X');");
    EXPECT_TRUE(error(329));
    EXPECT_EQ(names(), (Names{"CHARTCREATE"}));
    testhost::failingChartCalls() = {"CHARTDISPLAY"};
    runCalc(ABC, ABCDATA, " @CHART( 'X');");
    // Unlike CHART2SHOW, the answer of CHARTDISPLAY does count, and the chart is still deleted
    // afterwards.
    EXPECT_TRUE(error(329));
    EXPECT_EQ(names().back(), "CHARTDELETE");
}

TEST_F(ChartStatements, FunctionPlotArgumentCounts) {
    // The curve ends in a legend with no result variable, and the surface below has 12 arguments
    // where 13 are needed.
    runCalc("", "", " X = 0;\n @CHARTPCURVE( 'T', 'XA', 'YA', 1, X, 0, 1, 'A');");
    EXPECT_TRUE(error(331));
    // Plots check the count before they make a chart. The typed charts above make one first and
    // then delete it.
    EXPECT_TRUE(calls().empty());
    runCalc("", "", " X = 0;\n @CHARTPSURFACE( 'T', 'XA', 'YA', 'ZA', 1, X, 0, 1, X, 0, 1, X);");
    EXPECT_TRUE(error(331));
    // 66 curves are refused before a window is made.
    std::string many = " X = 0;\n @CHARTPCURVE( 'T', 'XA', 'YA', 1, X, 0, 1";
    // Each curve adds a legend and a result, so the count fits the pattern at 7 + 66 * 2 = 139
    // arguments. It is the number of curves that is refused, and with 329 instead of 331.
    for (int k = 1; k <= 66; ++k) many += ",\n 'A', X";
    runCalc("", "", many + ");");
    EXPECT_TRUE(error(329));
    EXPECT_TRUE(calls().empty());
}

// Statements with omitted arguments, built as the executor hands them over.
class ChartArguments : public ChartStatements {
public:
    // Compiles a model (running its calc section) and keeps it for the calls that follow.
    void compile(const std::string& text) {
        auto n = static_cast<std::int32_t>(text.size());
        LOADMODEL(pool(), st_(), text.c_str(), &n);
        std::int32_t mode = 0;
        // COMPILE answers -1 when it succeeds. A failed ASSERT here leaves this helper only; the
        // calling test goes on.
        ASSERT_EQ(COMPILE(pool(), st_(), &mode), -1) << out();
        // Calls made by the model's own calc section do not belong to the test.
        testhost::chartCalls().clear();
    }
    void model() {
        compile("MODEL:\nSETS:\n" + ABC + "\nENDSETS\nDATA:\n" + ABCDATA + "\nENDDATA\nEND\n");
    }
    // Puts the text into a pool block with its terminator and passes the handle as index and the
    // length without the terminator as value. The handle is kept in blocks_ so that clear() can
    // release it.
    ChartArguments& text(const std::string& t) {
        std::int32_t type = BT_CHAR, n = static_cast<std::int32_t>(t.size()) + 1, h = 0, st = 0;
        SETBLK(&type, &n, pool(), st_(), &h, &st);
        std::memcpy(blockPtr<char>(pool(), st_(), h), t.c_str(), t.size() + 1);
        blocks_.push_back(h);
        return add(calc::KIND_STRING, h, static_cast<double>(t.size()));
    }
    // An omitted argument still takes up its position, so the ones after it keep their places and
    // the argument count stays the same.
    ChartArguments& omitted() { return add(calc::KIND_OMITTED, -1, 0); }
    ChartArguments& attr(const char* name) {
        return add(calc::KIND_ATTRREF, GETATTRINDEX(pool(), st_(), name), 0);
    }
    ChartArguments& num(double v) { return add(calc::KIND_NUMBER, -1, v); }
    // Passes both the slot and the value the variable has at this moment. Changing the variable
    // later does not change an argument already built.
    ChartArguments& var(const char* name) {
        const std::int32_t v = GETSETINDEX(pool(), st_(), name);
        return add(calc::KIND_VARREF, v, value(v));
    }
    // Procedure names are looked up with the same function as variable and set names.
    ChartArguments& proc(const char* name) {
        return add(calc::KIND_PROCREF, GETSETINDEX(pool(), st_(), name), 0);
    }
    // Slots count from 1 and the value array from 0. The pointer is fetched anew for each read
    // instead of being kept across engine calls.
    double value(std::int32_t slot) { return blockPtr<double>(pool(), st_(), st_()->VARVALUES)[slot - 1]; }
    double value(const char* name) { return value(GETSETINDEX(pool(), st_(), name)); }
    // Runs the plot on the arguments collected so far and then drops them, so the next chain of
    // builder calls starts from nothing.
    std::int32_t plot(std::int32_t op) {
        std::int32_t n = static_cast<std::int32_t>(kinds_.size()), status = -1;
        // Counted after the text arguments got their blocks. An equal count afterwards means that
        // the plot neither kept a block of its own nor released one of the caller's.
        const std::int32_t before = usedBlocks();
        CHARTFUNCPLOT(pool(), st_(), &op, &n, values_.data(), indexes_.data(), kinds_.data(), &status);
        EXPECT_EQ(usedBlocks(), before);
        clear();
        return status;
    }
    std::int32_t chart(std::int32_t op) {
        // The status starts at -1, so a call that never sets it is not mistaken for success, which
        // is 0.
        std::int32_t n = static_cast<std::int32_t>(kinds_.size()), status = -1;
        const std::int32_t before = usedBlocks();
        CALCCHART(pool(), st_(), &op, &n, values_.data(), indexes_.data(), kinds_.data(), &status);
        // Every block the chart made is released again, on every path.
        EXPECT_EQ(usedBlocks(), before);
        clear();
        return status;
    }
    std::int32_t usedBlocks() {
        std::int32_t n = 0;
        // Handles run from 1 to KSM_MAXHANDLES, and a block counts as used when its size is above
        // 0.
        for (std::int32_t h = 1; h <= KSM_MAXHANDLES; ++h) n += st_()->BLKSIZE[h] > 0 ? 1 : 0;
        return n;
    }
    // Releases the text blocks before forgetting their handles; the other way round they would
    // stay in the pool and upset the later counts of usedBlocks.
    void clear() {
        for (std::int32_t& h : blocks_) RLSBLK(st_(), &h);
        blocks_.clear();
        values_.clear();
        indexes_.clear();
        kinds_.clear();
    }

private:
    // The local variable st in text() hides the inherited st(), so the members here go through
    // this second name.
    KSMTYPE* st_() { return st(); }
    // Kind, index and value form three parallel arrays, and one push to each keeps them the same
    // length. The count passed to the engine is taken from kinds_ alone.
    ChartArguments& add(std::int32_t kind, std::int32_t index, double value) {
        kinds_.push_back(kind);
        indexes_.push_back(index);
        values_.push_back(value);
        return *this;
    }
    std::vector<std::int32_t> blocks_, indexes_, kinds_;
    std::vector<double> values_;
};

TEST_F(ChartArguments, OmittedAxisTitlesOfScatterChartsAreXAndY) {
    model();
    text("T").omitted().omitted().omitted().attr("X").attr("Y");
    EXPECT_EQ(chart(OP_CHARTSCATTER), 0);
    // An omitted x title sends nothing and an omitted y title sends an empty one. The attributes'
    // names follow for both axes.
    EXPECT_EQ(titles(), (Names{"TITLE:T", "YAXISTITLE:", "XAXISTITLE:X", "YAXISTITLE:Y"}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"X,Y"}));
    testhost::chartCalls().clear();
    // A leading omitted title leaves out the title call altogether, and an omitted legend becomes
    // the attribute's name.
    omitted().text("XA").text("YA").omitted().attr("X");
    EXPECT_EQ(chart(OP_CHARTLINE), 0);
    EXPECT_EQ(titles(), (Names{"XAXISTITLE:XA", "YAXISTITLE:YA"}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"X"}));
}

TEST_F(ChartArguments, AnOmittedBinCountIsTheEngineOption) {
    model();
    // Set after compiling and just before the chart, so the 12 expected below can come only from
    // this option.
    st()->OPTIONCOPIES.NUMBIN = 12;
    text("T").text("XA").text("YA").text("L").omitted().attr("X");
    EXPECT_EQ(chart(OP_CHARTHIST), 0);
    EXPECT_EQ(call("CHART2HISTOBINS").count, 12);
    testhost::chartCalls().clear();
    // The text "5" is not taken as a number: a bin count of the wrong kind ends the chart with
    // status 1.
    text("T").text("XA").text("YA").text("L").text("5").attr("X");
    EXPECT_EQ(chart(OP_CHARTHIST), 1);
    EXPECT_EQ(names().back(), "CHART2DELETE");
}

TEST_F(ChartArguments, AOneDimensionalStackedBarHasEmptyLegends) {
    model();
    attr("X");
    EXPECT_EQ(chart(OP_CHARTSVBAR), 0);
    EXPECT_EQ(call("CHART2LOADDATA").values, (Values{1, 2, 3}));
    // Each member becomes an object of its own, so there are three objects with one value each and
    // three legends. With no second index to name them, the legends are empty.
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints, (Ints{1, 2, 3}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"", "", ""}));
    EXPECT_EQ(call("CHART2LABELS").texts, (Names{"A", "B", "C"}));
}

// The word none asks for an empty title: the call is made, with no text in it. It must be the
// whole word, as NONES is sent unchanged.
TEST_F(ChartArguments, ATitleNoneIsSentEmpty) {
    model();
    for (const char* none : {"none", "NONE", "NoNe"}) {
        testhost::chartCalls().clear();
        text(none).text("L").attr("X");
        EXPECT_EQ(chart(OP_CHARTPIE), 0);
        EXPECT_EQ(titles(), (Names{"TITLE:"})) << none;
    }
    testhost::chartCalls().clear();
    text("NONES").text("L").attr("X");
    EXPECT_EQ(chart(OP_CHARTPIE), 0);
    EXPECT_EQ(titles(), (Names{"TITLE:NONES"}));
}

TEST_F(ChartArguments, ALegendTooLongForTheLineIsRefused) {
    model();
    // A legend of exactly LINECAP characters is already too long, so the longest accepted one must
    // be shorter than that.
    text("T").text("XA").text("YA").text(std::string(static_cast<std::size_t>(st()->LINECAP), 'L')).attr("X");
    EXPECT_EQ(chart(OP_CHARTBAR), 1);
    EXPECT_EQ(names().back(), "CHART2DELETE");
}

// SQUARE and PRODUCT add 1 to N on each run, which lets a test count the runs. FAILS works up to X
// = 0.2 and then takes the logarithm of -1, so it breaks off in the middle of a plot from 0 to 1.
const std::string PROCEDURES =
    "PROCEDURE SQUARE:\n Y = X * X;\n N = N + 1;\nENDPROCEDURE\n"
    "PROCEDURE PRODUCT:\n Z = X * Y;\n N = N + 1;\nENDPROCEDURE\n"
    "PROCEDURE FAILS:\n Y = 1 / ( X - 0.5);\n @IFC( X #GT# 0.2: Y = @LOG( -1));\nENDPROCEDURE";

class FunctionPlots : public ChartArguments {
protected:
    // Hides the model() of the base class. The starting values 7, 8 and 3 differ from where the
    // plots leave X, Y and Z, so a variable that is not put back shows up.
    void model() {
        compile("MODEL:\n" + PROCEDURES + "\nCALC:\n X = 7; Y = 8; Z = 3; N = 0;\nENDCALC\nEND\n");
    }
};

TEST_F(FunctionPlots, ACurveOfAThousandPoints) {
    model();
    // Nine arguments: three titles, the procedure, the x variable, its two bounds, then a legend
    // and result pair for each curve.
    text("Square").text("XA").text("YA").proc("SQUARE").var("X").num(-1).num(1).text("Sq").var("Y");
    EXPECT_EQ(plot(OP_CHARTPCURVE), 0) << out();
    EXPECT_EQ(names(), (Names{"CHART2CREATE", "CHART2TYPE", "CHART2TITLE", "CHART2XAXISTITLE",
                              "CHART2YAXISTITLE", "CHART2LOADDATA", "CHART2LOADOBJECTDATA",
                              "CHART2LOADGROUPDATA", "CHART2LEGENDS", "CHART2SHOW"}));
    EXPECT_EQ(call("CHART2TYPE").texts[0], "CURVE");
    EXPECT_EQ(call("CHART2TYPE").len, 6);
    const Values& v = call("CHART2LOADDATA").values;
    // A thousand x values are followed by a thousand results. The bounds are both included, so the
    // step from -1 to 1 is 2/999.
    ASSERT_EQ(v.size(), 2000u);
    EXPECT_DOUBLE_EQ(v[0], -1);
    EXPECT_NEAR(v[999], 1, 1e-12);
    EXPECT_DOUBLE_EQ(v[1000], 1);
    // Index 1000 + k holds the result for the x at index k, so the result at 1500 must be the
    // square of the x at 500.
    EXPECT_NEAR(v[1500], v[500] * v[500], 1e-12);
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 2);
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints[999], 1);
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints[1000], 2);
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 2}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"Sq"}));
    // The variables the plot moved are back; the procedure ran once per point.
    EXPECT_EQ(value("X"), 7);
    EXPECT_EQ(value("Y"), 8);
    // N is neither the x variable nor a result here, so the plot leaves it as the procedure made
    // it.
    EXPECT_EQ(value("N"), 1000);
}

TEST_F(FunctionPlots, TwoCurvesWithOmittedTitlesAndLegend) {
    model();
    text("T").omitted().omitted().proc("SQUARE").var("X").num(2).num(2).omitted().var("Y")
        .text("B").var("N");
    EXPECT_EQ(plot(OP_CHARTPCURVE), 0);
    EXPECT_EQ(titles(), (Names{"TITLE:T", "XAXISTITLE:X", "YAXISTITLE:Y"}));
    const Values& v = call("CHART2LOADDATA").values;
    ASSERT_EQ(v.size(), 4000u);
    // Equal bounds: the same x a thousand times, and still a thousand runs.
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[999], 2);
    EXPECT_EQ(v[1999], 4);
    // Each curve runs the procedure a thousand times over. N is at 1000 after the first curve and
    // reaches 2000 at the last point of the second, whose result it is.
    EXPECT_EQ(v[3999], 2000);
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 4);
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").ints[3000], 4);
    // Each curve is a group of two objects, its x values and its results, so two curves give the
    // bounds 0, 2, 4.
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 2, 4}));
    // An omitted legend of a plot stays empty; the typed charts use the attribute's name instead.
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"", "B"}));
    // As a result variable N is put back to what it was before the whole plot, 0, and not to the
    // 1000 it had when its own curve began.
    EXPECT_EQ(value("N"), 0);
}

TEST_F(FunctionPlots, ASurfaceOfAGrid) {
    model();
    text("none").text("XA").text("YA").text("ZA").proc("PRODUCT").var("X").num(0).num(1)
        .var("Y").num(10).num(20).text("L").var("Z");
    EXPECT_EQ(plot(OP_CHARTPSURFAC), 0);
    EXPECT_EQ(call("CHART2TYPE").texts[0], "SURFACE");
    EXPECT_EQ(call("CHART2TYPE").len, 8);
    EXPECT_EQ(titles(), (Names{"TITLE:", "XAXISTITLE:XA", "YAXISTITLE:YA", "ZAXISTITLE:ZA"}));
    const Values& v = call("CHART2LOADDATA").values;
    // The grid has 400 by 400 points, 160000 in all, stored as the x values, then the y values,
    // then the results.
    ASSERT_EQ(v.size(), 3u * 160000u);
    // Point 402: row 2, column 2.
    EXPECT_NEAR(v[401], 1.0 / 399, 1e-12);
    // Index 401 is 400 + 1, one step along both axes. There are 399 steps between the bounds, so y
    // is 10 + 10/399 at this point.
    EXPECT_NEAR(v[160000 + 401], 10 + 10.0 / 399, 1e-12);
    EXPECT_NEAR(v[320000 + 401], v[401] * v[160000 + 401], 1e-12);
    EXPECT_EQ(call("CHART2LOADOBJECTDATA").count, 3);
    EXPECT_EQ(call("CHART2LOADGROUPDATA").ints, (Ints{0, 3}));
    EXPECT_EQ(value("X"), 7);
    EXPECT_EQ(value("Y"), 8);
    EXPECT_EQ(value("Z"), 3);
    // PRODUCT runs once per grid point, and N is not among the variables the plot puts back.
    EXPECT_EQ(value("N"), 160000);
}

TEST_F(FunctionPlots, ArgumentKindsAndFailures) {
    model();
    // A contour plot takes exactly 13 arguments.
    text("T").text("XA").text("YA").text("ZA").proc("PRODUCT").var("X").num(0).num(1)
        .var("Y").num(0).num(1).text("L");
    // The call above has 12 arguments. The count is checked first, so no chart is made and there
    // is nothing to delete.
    EXPECT_EQ(plot(OP_CHARTPCONTOU), 110);
    EXPECT_TRUE(calls().empty());
    const struct {
        const char* what;
        // A wrong kind of argument gives 110 and a failing callback 108. In both cases the chart
        // already exists and has to be deleted.
        std::int32_t status;
    } cases[] = {{"number for the procedure", 110}, {"number for the x variable", 110},
                 {"number for the result", 110}, {"failing type", 108}};
    for (const auto& c : cases) {
        testhost::chartCalls().clear();
        // The cases share one test, so a failure set by one of them would carry over to any case
        // placed after it.
        testhost::failingChartCalls().clear();
        const std::string what = c.what;
        text("T").text("XA").text("YA");
        // Every builder call appends one argument, so the branches must stay in argument order and
        // each must add exactly one.
        if (what == "number for the procedure") num(1); else proc("SQUARE");
        if (what == "number for the x variable") num(1); else var("X");
        num(0).num(1).text("L");
        if (what == "number for the result") num(1); else var("Y");
        if (what == "failing type") testhost::failingChartCalls() = {"CHART2TYPE"};
        EXPECT_EQ(plot(OP_CHARTPCURVE), c.status) << c.what;
        EXPECT_EQ(names().back(), "CHART2DELETE") << c.what;
    }
    testhost::failingChartCalls().clear();
}

TEST_F(FunctionPlots, AFailingProcedureEndsThePlot) {
    model();
    text("T").text("XA").text("YA").proc("FAILS").var("X").num(0).num(1).text("L").var("Y");
    const std::int32_t status = plot(OP_CHARTPCURVE);
    EXPECT_NE(status, 0);
    // The status of the failed run itself comes back, not the 110 that stands for a bad argument.
    EXPECT_NE(status, 110);
    EXPECT_EQ(names().back(), "CHART2DELETE");
    // X keeps the failing point, the result is put back.
    EXPECT_GT(value("X"), 0.2);
    // The points lie 1/999 apart, so the first one above 0.2 is 200/999, about 0.2002.
    EXPECT_LT(value("X"), 0.21);
    // FAILS assigns Y at each point before it breaks off, so the 8 shows that the result is
    // restored on the failure path too.
    EXPECT_EQ(value("Y"), 8);
}

// Instruction code run by the executor after the compiled model's own.
struct Words {
    std::vector<std::int32_t> w;
    // The comma operator appends the word and then yields *this, so calls can be chained.
    Words& op(std::int32_t o) { return w.push_back(o), *this; }
    Words& op(std::int32_t o, std::int32_t a) {
        w.push_back(o);
        w.push_back(a);
        return *this;
    }
    // A number takes three words: OP_PUSHN and the eight bytes of the double as two 32-bit words.
    // memcpy copies the bits without breaking the aliasing rules.
    Words& num(double x) {
        std::int32_t words[2];
        std::memcpy(words, &x, 8);
        w.push_back(OP_PUSHN);
        w.push_back(words[0]);
        w.push_back(words[1]);
        return *this;
    }
};

class ExecutedCharts : public FunctionPlots {
protected:
    std::int32_t slot(const char* name) { return GETSETINDEX(pool(), st(), name); }
    // Appends the words behind the instructions already there and runs just that range. The start
    // must be read before emit moves NUMINS. The code stays in place, so a second call begins
    // after the first one's words.
    std::int32_t execute(const Words& code) {
        std::int32_t first = st()->NUMINS + 1;
        EXPECT_EQ(icode::emit(pool(), st(), code.w), 0);
        std::int32_t last = st()->NUMINS, status = -1;
        testhost::chartCalls().clear();
        RUNCALC(pool(), st(), &first, &last, &status);
        return status;
    }
};

TEST_F(ExecutedCharts, APlotTakesItsArgumentsOffTheStack) {
    model();
    Words c;
    // Arguments are pushed from left to right, and the last instruction carries their number, 9,
    // as its operand. An operand that differs from the pushes would make the chart read the wrong
    // part of the stack.
    c.op(OP_PUSHDEFARG).op(OP_PUSHDEFARG).op(OP_PUSHDEFARG).op(OP_PROCPTR, slot("SQUARE"))
        .op(OP_PUSHV, slot("X")).num(0).num(1).op(OP_PUSHDEFARG).op(OP_PUSHV, slot("Y"))
        .op(OP_CHARTPCURVE, 9);
    EXPECT_EQ(execute(c), 0);
    EXPECT_EQ(titles(), (Names{"XAXISTITLE:X", "YAXISTITLE:Y"}));
    EXPECT_EQ(call("CHART2LOADDATA").values.size(), 2000u);
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{""}));
    EXPECT_EQ(names().back(), "CHART2SHOW");
    // A failing run of the procedure ends the statement as a bad argument.
    Words failing;
    failing.op(OP_PUSHDEFARG).op(OP_PUSHDEFARG).op(OP_PUSHDEFARG).op(OP_PROCPTR, slot("FAILS"))
        .op(OP_PUSHV, slot("X")).num(0).num(1).op(OP_PUSHDEFARG).op(OP_PUSHV, slot("Y"))
        .op(OP_CHARTPCURVE, 9);
    // Called directly, the plot returned the status of the failed run; through the executor the
    // same failure arrives as XERR_ARGS.
    EXPECT_EQ(execute(failing), calc::XERR_ARGS);
    EXPECT_EQ(names().back(), "CHART2DELETE");
}

TEST_F(ExecutedCharts, OmittedArgumentsOfATypedChart) {
    compile("MODEL:\nSETS:\n" + ABC + "\nENDSETS\nDATA:\n" + ABCDATA + "\nENDDATA\nEND\n");
    Words c;
    c.op(OP_PUSHDEFARG).op(OP_PUSHDEFARG).op(OP_PUSHDEFARG).op(OP_PUSHDEFARG)
        .op(OP_PSHATREF, GETATTRINDEX(pool(), st(), "X")).op(OP_PSHATREF, GETATTRINDEX(pool(), st(), "Y"))
        .op(OP_CHARTCURVE, 6);
    EXPECT_EQ(execute(c), 0);
    // As in the scatter test, the y title goes out empty before the attributes' names follow, but
    // with the title omitted as well there is no title call.
    EXPECT_EQ(titles(), (Names{"YAXISTITLE:", "XAXISTITLE:X", "YAXISTITLE:Y"}));
    EXPECT_EQ(call("CHART2LEGENDS").texts, (Names{"X,Y"}));
    // An omitted template is "*"; an omitted bin count the engine's.
    Words t;
    t.op(OP_PUSHDEFARG).op(OP_CHART, 1);
    EXPECT_EQ(execute(t), 0);
    EXPECT_EQ(call("CHARTTEMPLATESTRING").texts, (Names{"*"}));
    EXPECT_EQ(call("CHARTHISTOBINS").count, st()->OPTIONCOPIES.NUMBIN);
    Words none;
    // With no arguments at all, the template and bin count are still sent with their defaults,
    // while the type, header, legend and axis label calls are left out.
    none.op(OP_CHART, 0);
    EXPECT_EQ(execute(none), 0);
    EXPECT_EQ(names(), (Names{"CHARTCREATE", "CHARTTEMPLATESTRING", "CHARTHISTOBINS", "CHARTDISPLAY",
                              "CHARTDELETE"}));
    EXPECT_EQ(call("CHARTTEMPLATESTRING").texts, (Names{"*"}));
}

TEST(ChartHelpers, NoneInAnyCase) {
    const struct {
        const char* text;
        bool none;
    } cases[] = {{"NONE", true}, {"none", true}, {"nOnE", true}, {"NON", false},
                 {"NONE ", false}, {"", false}, {"NOPE", false}};
    for (const auto& c : cases) {
        // The length is passed apart from the text and without the terminator. All of it must
        // match, which is why "NONE " with its trailing blank is not taken as none.
        std::int32_t len = static_cast<std::int32_t>(std::strlen(c.text));
        EXPECT_EQ(ISNONE(c.text, 1, &len) != 0, c.none) << c.text;
    }
}

TEST_F(ChartStatements, AppendBlockGrowsTheDestination) {
    // The destination starts with handle 0 and length 0, meaning that there is no block yet; the
    // first append has to make one.
    std::int32_t type = BT_CHAR, n = 3, src = 0, status = 0, dest = 0, destLen = 0, srcLen = 3;
    SETBLK(&type, &n, pool(), st(), &src, &status);
    // Three bytes are copied, so the terminator is part of the data and is appended each time as
    // well.
    std::memcpy(blockPtr<char>(pool(), st(), src), "ab", 3);
    for (int k = 0; k < 100; ++k) ASSERT_NE(APPENDBLOCK(pool(), st(), &dest, &destLen, &src, &srcLen), 0);
    EXPECT_EQ(destLen, 300);
    // Taken after the last append, because growing the block may move it.
    const char* p = blockPtr<char>(pool(), st(), dest);
    // The last of the 100 pieces starts at 99 * 3 = 297. The explicit length 3 keeps the zero byte
    // in the comparison, where a plain string literal would stop before it.
    EXPECT_EQ(std::string(p + 297, 3), std::string("ab\0", 3));
    RLSBLK(st(), &src);
    RLSBLK(st(), &dest);
}

}  // namespace
