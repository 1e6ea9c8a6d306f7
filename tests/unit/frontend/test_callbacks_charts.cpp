// Charts as the engine builds them: the type words, a chart filled call by call in the order
// the chart statements use, every type drawn, and the older chart settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "callbacks_fixture.h"
#include "engine/core/host.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_types.h"
#include "frontend/charts/chart_view.h"
#include "frontend/documents/solution_dialog.h"

namespace {
// Drives the chart calls the way the engine does and reads the results back from the objects
// behind the handles. A handle is a 64-bit word holding the object's address, so the tests cast it
// back and use IsLive to learn whether the address still names a chart document. Deleting a chart
// is completed by delivering the deferred deletes. Drawing is checked by rendering to an image and
// counting pixels. The last test covers the older calls, whose handle leads to a CSolutionDlg
// instead.
CChartDirDoc* documentOf(std::int64_t handle) {
    return reinterpret_cast<CChartDirDoc*>(static_cast<std::uintptr_t>(handle));
}

// Texts the way the engine passes them: with their NUL, the length argument 1.
std::int32_t title(std::int32_t (*call)(std::int64_t*, const char*, std::int64_t),
                   std::int64_t* handle, const std::string& text) {
    return call(handle, text.c_str(), 1);
}

// n texts, each ended by a NUL.
std::string nulSeparated(const std::vector<std::string>& texts) {
    std::string out;
    // The NUL is added as a real character of the string, so {"A", "B"} becomes four bytes.
    for (const std::string& t : texts) out += t + '\0';
    return out;
}

// Pixels of the image that are not white.
int inkedPixels(const QImage& image) {
    // The comparison is exact, so grey pixels from smoothed edges count as ink too.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++n;
    return n;
}

// Objects released with deleteLater go away only when these events are delivered, and no event
// loop runs here to do it.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
}  // namespace

TEST(ChartTypes, WordsAreMatchedInAnyCaseUpToTheirNul) {
    struct Case {
        std::string word;
        int code;
    };
    // The PIE case gives its length of 6 so that the NUL and the XX behind it stay in the string;
    // matching must stop at the NUL. BARS shows that a word merely starting with a known one is
    // refused.
    for (const Case& c : {Case{"BAR", 0}, Case{"bar", 0}, Case{"Histo", 5}, Case{"gantt", 4},
                          Case{"STBAR", 13}, Case{"SpaceTime", 12}, Case{"tornado", 15},
                          Case{std::string("PIE\0XX", 6), 9}, Case{"BARS", -1}, Case{"", -1},
                          Case{"SVBAR", -1}}) {
        EXPECT_EQ(ChartTypeFromWord(c.word), c.code) << c.word;
    }
    // The round trip also proves that no two codes share a word.
    for (int code = 0; code < kChartTypeCount; ++code)
        EXPECT_EQ(ChartTypeFromWord(ChartTypeWord(code)), code);
    EXPECT_EQ(ChartTypeWord(16), "");
}

TEST(ChartCallbacks, ABarChartBuiltInTheEnginesOrderHoldsItsData) {
    CallbacksApp fx;
    std::int64_t handle = 0;
    ASSERT_EQ(CHART2CREATE(&handle), 1);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(title(CHART2TITLE, &handle, "Shipments"), 1);
    EXPECT_EQ(title(CHART2XAXISTITLE, &handle, "Warehouse"), 1);
    EXPECT_EQ(title(CHART2YAXISTITLE, &handle, "Units"), 1);
    // The length counts the closing NUL: 4 for BAR, 5 for BARS further down.
    EXPECT_EQ(CHART2TYPE(&handle, "BAR", 4), 1);
    // Two series (two attributes over the same three warehouses).
    std::vector<double> values = {10, 20, 30, 5, 15, 25};
    // One object number per value, counted from 1: the first three values belong to series 1, the
    // last three to series 2.
    std::vector<std::int32_t> objects = {1, 1, 1, 2, 2, 2};
    // The group array has one entry more than the group count passed with it: three entries for
    // nGroups = 2.
    std::vector<std::int32_t> groups = {0, 1, 2};
    std::int32_t nValues = 6, nObjects = 2, nGroups = 2, nLabels = 3;
    EXPECT_EQ(CHART2LOADDATA(&handle, &nValues, values.data()), 1);
    EXPECT_EQ(CHART2LOADOBJECTDATA(&handle, &nObjects, objects.data()), 1);
    EXPECT_EQ(CHART2LOADGROUPDATA(&handle, &nGroups, groups.data()), 1);
    const std::string legends = nulSeparated({"SHIP", "COST"});
    EXPECT_EQ(CHART2LEGENDS(&handle, &nGroups, legends.data(), 1), 1);
    const std::string labels = nulSeparated({"WH1", "WH2", "WH3"});
    EXPECT_EQ(CHART2LABELS(&handle, &nLabels, labels.data(), 1), 1);
    EXPECT_EQ(CHART2SHOW(&handle), 1);

    CChartDirDoc* doc = documentOf(handle);
    // Must hold before the document is touched, since the pointer is only a cast of the handle.
    ASSERT_TRUE(CChartDirDoc::IsLive(doc));
    EXPECT_EQ(doc->DocumentKind(), 22);
    EXPECT_EQ(doc->ChartTypeCode(), static_cast<int>(ChartType::Bar));
    EXPECT_EQ(doc->Title(), "Shipments");
    EXPECT_EQ(doc->XAxisTitle(), "Warehouse");
    EXPECT_EQ(doc->YAxisTitle(), "Units");
    EXPECT_EQ(doc->Data(), values);
    EXPECT_EQ(doc->ObjectCount(), 2);
    EXPECT_EQ(doc->GroupCount(), 2);
    // Picks the values tagged 2 in the object array, which are the fourth to sixth: 5, 15, 25.
    EXPECT_EQ(doc->ObjectValues(2), (std::vector<double>{5, 15, 25}));
    EXPECT_EQ(doc->Legends(), (std::vector<std::string>{"SHIP", "COST"}));
    EXPECT_EQ(doc->Labels(), (std::vector<std::string>{"WH1", "WH2", "WH3"}));
    ASSERT_NE(doc->GetFrame(), nullptr);
    EXPECT_TRUE(doc->GetFrame()->windowTitle().startsWith("Kesmo Chart"));

    // An unknown word leaves the type as it was.
    EXPECT_EQ(CHART2TYPE(&handle, "BARS", 5), 0);
    EXPECT_EQ(doc->ChartTypeCode(), 0);
    // The window draws it.
    EXPECT_GT(inkedPixels(CChartView::RenderChart(*doc, 400, 300)), 1000);

    // The call leaves the handle word as it is; the document is checked for being gone only after
    // the deferred deletes have run.
    EXPECT_EQ(CHART2DELETE(&handle), 1);
    flushDeletes();
    EXPECT_FALSE(CChartDirDoc::IsLive(doc));
    // The word still holds the old address; it names no chart any more.
    EXPECT_EQ(title(CHART2TITLE, &handle, "late"), 0);
}

TEST(ChartCallbacks, AMissingHandleOrWordFailsEveryCall) {
    std::int64_t zero = 0;
    std::int32_t n = 1;
    double v = 1.0;
    // Covers both ways of having no chart: no word at all, and a word holding 0. The setters
    // answer 0 to both, while showing and deleting answer 1.
    for (std::int64_t* h : {static_cast<std::int64_t*>(nullptr), &zero}) {
        EXPECT_EQ(CHART2TYPE(h, "BAR", 4), 0);
        EXPECT_EQ(title(CHART2ZAXISTITLE, h, "z"), 0);
        EXPECT_EQ(CHART2HISTOBINS(h, &n), 0);
        EXPECT_EQ(CHART2TORNADOBASE(h, &v), 0);
        EXPECT_EQ(CHART2LOADDATA(h, &n, &v), 0);
        EXPECT_EQ(CHART2SHOW(h), 1);
        EXPECT_EQ(CHART2DELETE(h), 1);
    }
    // Without a word there is nowhere to put the new handle, so creation reports 0.
    EXPECT_EQ(CHART2CREATE(nullptr), 0);
}

TEST(ChartCallbacks, SettersKeepTheEnginesValues) {
    CallbacksApp fx;
    std::int64_t handle = 0;
    ASSERT_EQ(CHART2CREATE(&handle), 1);
    CChartDirDoc* doc = documentOf(handle);
    std::int32_t bins = -3, tasks = 4, dir = 1;
    double base = 12.5;
    // A negative count is stored as 0, not refused or kept: -3 becomes 0, while 7 below is kept as
    // it is.
    CHART2HISTOBINS(&handle, &bins);
    EXPECT_EQ(doc->HistogramBins(), 0);
    bins = 7;
    CHART2HISTOBINS(&handle, &bins);
    EXPECT_EQ(doc->HistogramBins(), 7);
    CHART2GANTTTASKS(&handle, &tasks);
    CHART2TORNADOBASE(&handle, &base);
    CHART2STACKEDBARDIR(&handle, &dir);
    EXPECT_EQ(doc->GanttTasks(), 4);
    EXPECT_EQ(doc->TornadoBase(), 12.5);
    EXPECT_EQ(doc->StackedBarDirection(), 1);
    // Tornado legends come blank-padded in a fixed field.
    char legends[32];
    std::memset(legends, ' ', sizeof legends);
    // The two texts with their NULs take 5 + 4 = 9 bytes, and the other 23 stay blank. The count
    // of 2 ends the reading before the blanks, so they must not become a third legend. The length
    // passed is the field's 32 here, not 1.
    std::memcpy(legends, "High\0Low\0", 9);
    std::int32_t two = 2, m = 2;
    CHART2LEGENDS(&handle, &two, legends, 32);
    EXPECT_EQ(doc->Legends(), (std::vector<std::string>{"High", "Low"}));
    const std::string places = nulSeparated({"A", "B"});
    CHART2YAXISLABELS(&handle, &m, places.data(), 1);
    EXPECT_EQ(doc->YAxisLabels(), (std::vector<std::string>{"A", "B"}));
    CHART2DELETE(&handle);
    flushDeletes();
}

// Each type drawn from data shaped as the chart statements send it.
TEST(ChartView, EveryTypeDrawsItsData) {
    for (int code = 0; code < kChartTypeCount; ++code) {
        // The document is made directly, without a handle or a window; rendering needs nothing but
        // the document.
        CChartDirDoc doc;
        doc.SetChartType(code);
        doc.SetTitle(std::string(ChartTypeWord(code)));
        std::vector<double> values;
        std::vector<std::int32_t> objects, groups;
        std::int32_t nObjects = 0;
        const auto type = static_cast<ChartType>(code);
        // Adds one series: the object number goes up first, so numbering starts at 1, and each
        // value gets its tag, which keeps the two arrays equally long.
        auto addObject = [&](const std::vector<double>& v) {
            ++nObjects;
            for (double d : v) {
                values.push_back(d);
                objects.push_back(nObjects);
            }
        };
        groups.push_back(0);
        switch (type) {
        case ChartType::Gantt:
            // resource, task, start, end
            for (double d : {1.0, 1.0, 0.0, 3.0, 2.0, 2.0, 1.0, 4.0, 1.0, 3.0, 3.0, 6.0}) values.push_back(d);
            // The tags repeat each task's resource. Tasks 1 and 3 belong to resource 1 and task 2
            // to resource 2, so there are two objects for three tasks.
            objects = {1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1};
            nObjects = 2;
            break;
        case ChartType::StackedBar:
            values = {1, 2, 3, 4, 5, 6};
            // The values of the two objects alternate: object 1 gets 1, 3, 5 and object 2 gets 2,
            // 4, 6. The group array is set whole here, so nothing is added to it after the switch.
            objects = {1, 2, 1, 2, 1, 2};
            nObjects = 2;
            groups = {0, 1};
            break;
        case ChartType::Contour:
        case ChartType::Surface: {
            // A 20 by 20 grid as three parallel lists of 400 numbers. The height is 0 at (10, 10)
            // and rises to 200 at (0, 0), so there is a real slope to draw.
            std::vector<double> x, y, z;
            for (int j = 0; j < 20; ++j)
                for (int i = 0; i < 20; ++i) {
                    x.push_back(i);
                    y.push_back(j);
                    z.push_back((i - 10) * (i - 10) + (j - 10) * (j - 10));
                }
            addObject(x);
            addObject(y);
            addObject(z);
            break;
        }
        case ChartType::NetArc:
        case ChartType::NetNode:
        case ChartType::SpaceTime:
            // The three network types share one input shape: five objects of three values each.
            addObject({0, 1, 2});
            addObject({0, 2, 1});
            addObject({1, 2, 0});
            addObject({2, 1, 0});
            addObject({1, 1, 1});
            break;
        case ChartType::Bubble:
            addObject({1, 2, 3});
            addObject({3, 1, 2});
            addObject({5, 10, 20});
            break;
        case ChartType::Scatter:
        case ChartType::Curve:
            addObject({1, 2, 3, 4});
            addObject({1, 4, 9, 16});
            break;
        default:
            // Two series in two groups: the bound pushed between them makes the array 0, 1, and
            // the closing one makes it 0, 1, 2.
            addObject({3, 1, 4, 1, 5});
            groups.push_back(1);
            addObject({2, 7, 1, 8, 2});
            break;
        }
        // Closes the last group with the number of objects. A scatter chart ends up with 0, 2,
        // which is one group holding both objects.
        if (type != ChartType::StackedBar) groups.push_back(nObjects);
        const std::int32_t n = static_cast<std::int32_t>(values.size());
        doc.LoadData(n, values.data());
        doc.LoadObjectData(nObjects, objects.data());
        // Gantt data goes without groups; for the others the count sent is one less than the
        // number of bounds.
        if (type != ChartType::Gantt)
            doc.LoadGroupData(static_cast<std::int32_t>(groups.size()) - 1, groups.data());
        const std::string labels = nulSeparated({"one", "two", "three", "four", "five"});
        doc.SetLabels(5, labels.data());
        // An empty document may leave ink of its own, so it serves as the baseline. The 500 pixels
        // above it must come from what was loaded: values, title and labels.
        const QImage blank = CChartView::RenderChart(CChartDirDoc{}, 400, 300);
        const QImage drawn = CChartView::RenderChart(doc, 400, 300);
        EXPECT_GT(inkedPixels(drawn), inkedPixels(blank) + 500) << ChartTypeWord(code);
    }
}

TEST(ChartSettings, TheOlderSettingsKeepTheirMembers) {
    CallbacksApp fx;
    std::int64_t handle = 0;
    ASSERT_EQ(CHARTCREATE(nullptr, &handle), 1);
    auto* s = reinterpret_cast<CSolutionDlg*>(static_cast<std::uintptr_t>(handle));
    // These are the values a new settings object starts with, before any call has changed it.
    EXPECT_EQ(s->m_nReportOrChart, 1);
    EXPECT_EQ(s->m_strTemplate, "*");
    EXPECT_FALSE(s->isVisible());

    EXPECT_EQ(CHARTTEMPLATESTRING(&handle, "COST", 1), 1);
    EXPECT_EQ(s->m_strTemplate, "COST");
    EXPECT_EQ(CHARTTYPE(&handle, "histo", 6), 1);
    // These codes are not those of ChartTypeFromWord: HISTO is 4 here and 5 there, so a code must
    // not be carried from one set of calls to the other.
    EXPECT_EQ(s->m_nChartType, 4);
    // CHART2TYPE's table knows this word as 4, but the older call refuses it and leaves the
    // earlier type in place.
    EXPECT_EQ(CHARTTYPE(&handle, "GANTT", 6), 0);  // not one of the twelve
    EXPECT_EQ(s->m_nChartType, 4);
    std::int32_t bins = -5;
    CHARTHISTOBINS(&handle, &bins);
    EXPECT_EQ(s->m_nHistogramBins, 0);
    bins = 12;
    CHARTHISTOBINS(&handle, &bins);
    EXPECT_EQ(s->m_nHistogramBins, 12);
    std::int32_t mode = 3;
    // Mode 3 stores its text. Mode 4 is refused and changes nothing, and mode 1 is accepted but
    // ignores the text passed, so "A,B" outlives both calls.
    EXPECT_EQ(CHARTLEGEND(&handle, &mode, "A,B", 1), 1);
    EXPECT_EQ(s->m_strLegendText, "A,B");
    mode = 4;
    EXPECT_EQ(CHARTLEGEND(&handle, &mode, "X", 1), 0);
    EXPECT_EQ(s->m_nLegendMode, 3);
    mode = 1;
    EXPECT_EQ(CHARTLEGEND(&handle, &mode, "unused", 1), 1);
    EXPECT_EQ(s->m_nLegendMode, 1);
    EXPECT_EQ(s->m_strLegendText, "A,B");
    // A missing mode is refused, unlike mode 1, which is valid without using the text.
    EXPECT_EQ(CHARTLEGEND(&handle, nullptr, "X", 1), 0);
    mode = 2;
    EXPECT_EQ(CHARTAXISLABELS(&handle, &mode, "PLANTS", 1), 1);
    EXPECT_EQ(s->m_nAxisLabelMode, 2);
    EXPECT_EQ(s->m_strAxisLabelText, "PLANTS");
    EXPECT_EQ(CHARTHEADER(&handle, "Costs", 1), 1);
    EXPECT_EQ(s->m_strHeader, "Costs");
    // Before any command window exists there is nowhere to show it.
    EXPECT_EQ(CHARTDISPLAY(&handle), 0);
    EXPECT_EQ(CHARTDELETE(&handle), 1);
    EXPECT_NE(handle, 0);  // the word is not cleared, but names nothing now
    EXPECT_EQ(CHARTHEADER(&handle, "late", 1), 0);
    std::int64_t zero = 0;
    // As with the newer calls, a zero handle fails a setter but not the delete.
    EXPECT_EQ(CHARTTYPE(&zero, "BAR", 4), 0);
    EXPECT_EQ(CHARTDELETE(&zero), 1);
}
