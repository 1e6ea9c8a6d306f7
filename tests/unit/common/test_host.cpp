/*
 * Plays the host for the engine in unit tests by defining, with C linkage, the callbacks that a
 * graphical or console host would supply. Most of them just return a fixed value; the rest turn
 * calls into data, so text, warnings and chart calls end up in containers that a test reads
 * through the testhost accessors. Scripted answers, the interrupt flag and the list of failing
 * chart calls go the other way, from test to engine. This state belongs to the process, not to a
 * session, so it carries over from one test to the next unless the test resets it.
 */
#include "common/test_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/host.h"

namespace testhost {
namespace {
// Backing stores of output() and inputLines(). Both accessors hand out references, so a test can
// append answers or read the text in place.
std::string captured;
std::vector<std::string> answers;
}
// Returned as it stands by USERINTERRUPT and not reset by anything here, so a test that sets it
// has to put it back to 0.
int interruptRequested = 0;
// The last values passed to SHOWSTATUSWINDOW and DISPLAYSTATUSBAR (-1 before any call).
int lastStatusWindow = -1;
int lastStatusBar = -1;
std::string& output() { return captured; }
// Empties the text only. Queued answers, warnings, chart calls and the failing names stay as they
// are.
void clear() { captured.clear(); }
std::vector<std::string>& inputLines() { return answers; }
std::vector<Warning>& warnings() {
    // A local static is built at the first call, so the list exists however early it is used, and
    // the returned reference stays valid until the program ends.
    static std::vector<Warning> seen;
    return seen;
}

std::function<void()>& outlinesReady() {
    static std::function<void()> hook;
    return hook;
}

std::vector<ChartCall>& chartCalls() {
    static std::vector<ChartCall> calls;
    return calls;
}
// Names are compared whole: listing CHARTTYPE does not make CHART2TYPE fail. An entry keeps its
// effect until the test removes it.
std::vector<std::string>& failingChartCalls() {
    static std::vector<std::string> names;
    return names;
}

// Records a chart call; its answer, 1 unless the test made that callback fail.
static std::int32_t chartCall(ChartCall call) {
    // Decided before the push below, because the move there may leave call.name empty. A call that
    // is made to fail is still recorded.
    const bool fails = std::find(failingChartCalls().begin(), failingChartCalls().end(),
                                 call.name) != failingChartCalls().end();
    chartCalls().push_back(std::move(call));
    return fails ? 0 : 1;
}
// Record for a callback with one text. A null handle pointer is recorded as handle 0, and len is
// only noted: the text is read up to its NUL.
static ChartCall chartText(const char* name, const std::int64_t* handle, const char* text,
                           std::int64_t len) {
    ChartCall c{name, handle != nullptr ? *handle : 0, {}, 0, {}, {}, len};
    c.texts.emplace_back(text);
    return c;
}
// Record for a callback whose n texts lie one behind the other, each closed by a NUL. The handle
// pointer must not be null here, unlike in chartText.
static ChartCall chartTexts(const char* name, const std::int64_t* handle, std::int32_t n,
                            const char* text, std::int64_t len) {
    ChartCall c{name, *handle, {}, n, {}, {}, len};
    for (std::int32_t k = 0; k < n; ++k) {
        c.texts.emplace_back(text);
        // Steps over the text just copied and its NUL. With "AB", NUL, "C", NUL and n = 2, the
        // first text is "AB", the pointer moves on by 3, and the second is "C". Nothing compares
        // the position with len, so n has to match the texts present.
        text += c.texts.back().size() + 1;
    }
    return c;
}
// n is what the caller passed and is kept as the count; size is how many integers to copy. They
// are separate because the array length need not equal n, as the two callers below show.
static ChartCall chartInts(const char* name, const std::int64_t* handle, std::int32_t n,
                           const std::int32_t* v, std::int32_t size) {
    ChartCall c{name, *handle, {}, n, {}, {}, 0};
    c.ints.assign(v, v + size);
    return c;
}

// Takes the oldest answer off the queue. An exhausted queue gives an empty string, which looks the
// same as a queued empty answer.
static std::string nextAnswer() {
    if (answers.empty()) return {};
    std::string s = answers.front();
    answers.erase(answers.begin());
    return s;
}
}  // namespace testhost

extern "C" {
std::int32_t TEXTOUTF(const char* text, std::int32_t*, std::int32_t* lineEnd, std::int32_t*) {
    testhost::output() += text;
    // With *lineEnd at 0 the next text continues on the same line, so one output line may come
    // from several calls.
    if (*lineEnd) testhost::output() += '\n';
    return 1;
}
std::int32_t PRINTB() { return 1; }
std::int32_t MORE() { return 1; }
std::int32_t RECORD(void*, std::int32_t*) { return 1; }
std::int32_t EBOX(std::int32_t*) { return 1; }
std::int32_t EVENTLOOP(char* line, std::int32_t* length, std::int32_t* typed, std::int32_t* status) {
    std::string s = testhost::nextAnswer();
    // An empty string with nothing left in the queue becomes QUIT, so a caller that keeps asking
    // gets a command instead of endless blank lines. An empty answer with others behind it is
    // still delivered as a blank line.
    if (s.empty() && testhost::inputLines().empty()) s = "QUIT";
    std::int32_t n = static_cast<std::int32_t>(s.size());
    // *length is the room in the caller's buffer. A longer answer is cut: with room for 3, "QUIT"
    // arrives as "QUI" and *typed is 3. No NUL is written, so the count is the only end mark.
    if (n > *length) n = *length;
    std::memcpy(line, s.data(), static_cast<size_t>(n));
    *typed = n;
    *status = 0;
    return 1;
}
std::int32_t GETRSPC(const char*, std::int32_t*, char* answer, std::int32_t* answerCap,
                     std::int32_t* length) {
    // Same queue as EVENTLOOP, but once it is exhausted the answer is just empty, with length 0.
    std::string s = testhost::nextAnswer();
    std::int32_t n = static_cast<std::int32_t>(s.size());
    if (n > *answerCap) n = *answerCap;
    std::memcpy(answer, s.data(), static_cast<size_t>(n));
    *length = n;
    return 1;
}
std::int32_t GETRTIC(const char*, std::int32_t*, std::int32_t*, double* value, std::int32_t* cancel) {
    std::string s = testhost::nextAnswer();
    // An empty or exhausted answer counts as cancelling. Text that does not start with a number is
    // not a cancel: strtod gives 0 for it.
    if (s.empty()) {
        *value = 0;
        *cancel = 1;
    } else {
        *value = std::strtod(s.c_str(), nullptr);
        *cancel = 0;
    }
    return 1;
}
std::int32_t READCL(char*, std::int32_t* length) {
    *length = 0;
    return 1;
}
std::int32_t CLRSTS(std::int32_t*) { return 1; }
std::int32_t SELECTMULTIMIPSOLUTION(void*) { return 1; }
std::int32_t KSBPOST(void*, std::int32_t*, const char*) { return 1; }
std::int32_t KSBUPDT(std::int32_t*) { return 1; }
std::int32_t KSBREMV() { return 1; }
std::int32_t SETPANE0LOCK2(void*, const char*, std::int32_t*) { return 1; }
std::int32_t SETPANE0UNLOCK(const char*) { return 1; }
std::int32_t RECVAR(const char*, double*, double*) { return 1; }
std::int32_t STSMEM(std::int64_t*, std::int64_t*) { return 1; }
std::int32_t SETKESMOSTABILITYFLAG(std::int32_t*) { return 1; }
std::int32_t WINDOZ() { return 1; }
std::int32_t USERINTERRUPT() { return testhost::interruptRequested; }
std::int32_t GOTOLF(std::int32_t*) { return 1; }
std::int32_t SHOWSTATUSWINDOW(std::int32_t* show) {
    testhost::lastStatusWindow = *show;
    return 1;
}
std::int32_t DISPLAYSTATUSBAR(std::int32_t* show) {
    testhost::lastStatusBar = *show;
    return 1;
}
std::int32_t PAWS(void*, const char*, std::int32_t*, std::int32_t*) { return 0; }
std::int32_t MARKASZUMRAMODEL(void*) { return 0; }
std::int32_t WARN(const char* text, std::int32_t* cancel) {
    testhost::warnings().push_back({text, std::this_thread::get_id()});
    *cancel = 0;
    return 1;
}
std::int32_t SIGBOXF(const char* text) {
    // Goes into the same text as TEXTOUTF, with the line end always added, so one search of
    // output() covers both.
    testhost::output() += text;
    testhost::output() += '\n';
    return 1;
}
std::int32_t PUTPTRVALS(std::int64_t*, std::int32_t*, std::int32_t*, const double*) { return 0; }
std::int32_t GETPTRVALS(std::int64_t*, std::int32_t*, std::int32_t*, double*) { return 0; }
std::int32_t PUTPTRSET(std::int64_t*, std::int32_t*, std::int32_t*, const char*) { return 0; }
std::int32_t GETPTRNAMES(std::int64_t*, std::int32_t*, std::int32_t*, std::int32_t*, char*,
                         std::int32_t* nLines, std::int32_t* nTotal) {
    *nLines = 0;
    *nTotal = 0;
    return 0;
}
std::int32_t GETCALLINPUT(std::int64_t*, char*, std::int32_t* n) {
    *n = 0;
    return 0;
}
std::int32_t SIGERROR(std::int64_t*, std::int32_t*, const char*) { return 0; }
std::int32_t STATUPD(std::int64_t*, std::int32_t*, std::int32_t*) { return 1; }
std::int32_t WATSUPGEN(std::int64_t*, std::int32_t*) { return 0; }
std::int32_t NWATSUPC(std::int64_t*, std::int32_t*, double*) { return 0; }
std::int32_t MIPNEWSOLUTION(std::uint64_t, std::int32_t, void*) { return 0; }
std::int32_t NEWOUTLINESREADY() {
    // Tested first because calling an empty std::function throws std::bad_function_call.
    if (testhost::outlinesReady()) testhost::outlinesReady()();
    return 1;
}

// Chart callbacks: every call is recorded. The handle words hold 7001, 7002, ...
std::int32_t CHARTCREATE(void*, std::int64_t* handle) {
    // Runs on for the whole process, so the value a test gets depends on the charts created before
    // it. A create that is made to fail leaves both the counter and *handle untouched, so no
    // number is skipped.
    static std::int64_t next = 7000;
    const std::int32_t ok = testhost::chartCall({"CHARTCREATE", 0, {}, 0, {}, {}, 0});
    if (ok != 0) *handle = ++next;
    return ok;
}
std::int32_t CHARTTEMPLATESTRING(std::int64_t* h, const char* text, std::int64_t len) {
    return testhost::chartCall(testhost::chartText("CHARTTEMPLATESTRING", h, text, len));
}
std::int32_t CHARTTYPE(std::int64_t* h, const char* name, std::int64_t len) {
    return testhost::chartCall(testhost::chartText("CHARTTYPE", h, name, len));
}
std::int32_t CHARTHEADER(std::int64_t* h, const char* text, std::int64_t len) {
    return testhost::chartCall(testhost::chartText("CHARTHEADER", h, text, len));
}
std::int32_t CHARTLEGEND(std::int64_t* h, std::int32_t* mode, const char* text, std::int64_t len) {
    auto c = testhost::chartText("CHARTLEGEND", h, text, len);
    // The mode has no field of its own in ChartCall and is kept in count.
    c.count = *mode;
    return testhost::chartCall(std::move(c));
}
std::int32_t CHARTAXISLABELS(std::int64_t* h, std::int32_t* mode, const char* text,
                             std::int64_t len) {
    auto c = testhost::chartText("CHARTAXISLABELS", h, text, len);
    c.count = *mode;
    return testhost::chartCall(std::move(c));
}
std::int32_t CHARTHISTOBINS(std::int64_t* h, std::int32_t* bins) {
    return testhost::chartCall({"CHARTHISTOBINS", *h, {}, *bins, {}, {}, 0});
}
std::int32_t CHARTDISPLAY(std::int64_t* h) {
    return testhost::chartCall({"CHARTDISPLAY", *h, {}, 0, {}, {}, 0});
}
std::int32_t CHARTDELETE(std::int64_t* h) {
    return testhost::chartCall({"CHARTDELETE", *h, {}, 0, {}, {}, 0});
}
std::int32_t CHART2CREATE(std::int64_t* handle) {
    // Counts apart from CHARTCREATE's counter, so the two families can hand out the same number.
    // The call's name tells them apart.
    static std::int64_t next = 7000;
    const std::int32_t ok = testhost::chartCall({"CHART2CREATE", 0, {}, 0, {}, {}, 0});
    if (ok != 0) *handle = ++next;
    return ok;
}
std::int32_t CHART2DELETE(std::int64_t* h) {
    return testhost::chartCall({"CHART2DELETE", *h, {}, 0, {}, {}, 0});
}
std::int32_t CHART2TYPE(std::int64_t* h, const char* name, std::int64_t len) {
    return testhost::chartCall(testhost::chartText("CHART2TYPE", h, name, len));
}
std::int32_t CHART2TITLE(std::int64_t* h, const char* text, std::int64_t len) {
    return testhost::chartCall(testhost::chartText("CHART2TITLE", h, text, len));
}
std::int32_t CHART2XAXISTITLE(std::int64_t* h, const char* text, std::int64_t len) {
    return testhost::chartCall(testhost::chartText("CHART2XAXISTITLE", h, text, len));
}
std::int32_t CHART2YAXISTITLE(std::int64_t* h, const char* text, std::int64_t len) {
    return testhost::chartCall(testhost::chartText("CHART2YAXISTITLE", h, text, len));
}
std::int32_t CHART2ZAXISTITLE(std::int64_t* h, const char* text, std::int64_t len) {
    return testhost::chartCall(testhost::chartText("CHART2ZAXISTITLE", h, text, len));
}
std::int32_t CHART2LABELS(std::int64_t* h, std::int32_t* n, const char* text, std::int64_t len) {
    return testhost::chartCall(testhost::chartTexts("CHART2LABELS", h, *n, text, len));
}
std::int32_t CHART2YAXISLABELS(std::int64_t* h, std::int32_t* n, const char* text,
                               std::int64_t len) {
    return testhost::chartCall(testhost::chartTexts("CHART2YAXISLABELS", h, *n, text, len));
}
std::int32_t CHART2LEGENDS(std::int64_t* h, std::int32_t* n, const char* text, std::int64_t len) {
    return testhost::chartCall(testhost::chartTexts("CHART2LEGENDS", h, *n, text, len));
}
std::int32_t CHART2HISTOBINS(std::int64_t* h, std::int32_t* bins) {
    return testhost::chartCall({"CHART2HISTOBINS", *h, {}, *bins, {}, {}, 0});
}
std::int32_t CHART2GANTTTASKS(std::int64_t* h, std::int32_t* n) {
    return testhost::chartCall({"CHART2GANTTTASKS", *h, {}, *n, {}, {}, 0});
}
std::int32_t CHART2TORNADOBASE(std::int64_t* h, double* base) {
    return testhost::chartCall({"CHART2TORNADOBASE", *h, {}, 0, {*base}, {}, 0});
}
std::int32_t CHART2STACKEDBARDIR(std::int64_t* h, std::int32_t* direction) {
    return testhost::chartCall({"CHART2STACKEDBARDIR", *h, {}, *direction, {}, {}, 0});
}
std::int32_t CHART2LOADDATA(std::int64_t* h, std::int32_t* n, double* values) {
    // The inner braces pick the vector's range constructor, since pointers do not convert to
    // double. The n values are copied, so the record outlives the caller's array.
    return testhost::chartCall({"CHART2LOADDATA", *h, {}, *n, {values, values + *n}, {}, 0});
}
std::int32_t CHART2LOADGROUPDATA(std::int64_t* h, std::int32_t* n, std::int32_t* bounds) {
    // n groups are described by n + 1 bounds: for 2 groups, 3 integers are read.
    return testhost::chartCall(testhost::chartInts("CHART2LOADGROUPDATA", h, *n, bounds, *n + 1));
}
// One object number per value of the last data series.
std::int32_t CHART2LOADOBJECTDATA(std::int64_t* h, std::int32_t* n, std::int32_t* objects) {
    std::int32_t values = 0;
    // The array's length is not passed, so it is taken from the newest recorded CHART2LOADDATA,
    // whatever its handle. After a series of 6 values, a call with n = 2 is recorded with count 2
    // and 6 integers. If chartCalls was cleared in between, no integers are copied.
    for (auto it = testhost::chartCalls().rbegin(); it != testhost::chartCalls().rend(); ++it) {
        if (it->name == "CHART2LOADDATA") {
            values = it->count;
            break;
        }
    }
    return testhost::chartCall(testhost::chartInts("CHART2LOADOBJECTDATA", h, *n, objects, values));
}
std::int32_t CHART2SHOW(std::int64_t* h) {
    return testhost::chartCall({"CHART2SHOW", *h, {}, 0, {}, {}, 0});
}
}
