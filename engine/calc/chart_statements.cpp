// The typed chart statements (@CHARTBAR ... @CHARTTORNADO): the values of the attributes
// named in the arguments become one data series of numbered objects in groups, sent with
// titles, legends and category labels to a new chart window of the host.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc/chart_builders.h"
#include "engine/calc/executor.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_members.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/value_stores.h"
#include "engine/messages/message_format.h"
#include "engine/reports/data_exports.h"
#include "engine/reports/query_exports.h"

namespace charts {

// BLKSIZE counts words of four characters, so a block of 10 words is searched over 40. Without a
// NUL the whole block is the text.
std::string blockText(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    if (!settab::holds(state, h)) return {};
    const char* chars = blockPtr<char>(pool, state, h);
    const auto room = static_cast<std::size_t>(state->BLKSIZE[h]) * 4;
    const void* nul = std::memchr(chars, '\0', room);
    return {chars, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - chars) : room};
}

std::string attributeName(std::int32_t* pool, KSMTYPE* state, std::int32_t a) {
    std::array<char, NAMEWIDTH + 1> buffer{};
    std::int32_t len = 0;
    GTATTR(pool, state, &a, buffer.data(), &len);
    return {buffer.data(), static_cast<std::size_t>(std::clamp(len, 0, NAMEWIDTH))};
}

bool sendTitle(std::int32_t (*callback)(std::int64_t*, const char*, std::int64_t),
               std::int64_t* handle, std::string_view text) {
    // A string_view need not end in a NUL, and the callback reads a C string.
    const std::string copy(text);
    return callback(handle, copy.c_str(), 1) != 0;
}

bool sendType(std::int64_t* handle, std::string_view name) {
    const std::string copy(name);
    // The length counts the NUL: "BAR" is sent with 4.
    return CHART2TYPE(handle, copy.c_str(), static_cast<std::int64_t>(copy.size()) + 1) != 0;
}

namespace {

// Releases a pool block when the scope ends.
struct BlockRelease {
    KSMTYPE* state;
    // A reference, so the block released is the one whose handle stands there at the end of the
    // scope, even when it was made or replaced after this object.
    std::int32_t& h;
    ~BlockRelease() { RLSBLK(state, &h); }
};

using calc::KIND_ATTRREF;
using calc::KIND_NUMBER;
using calc::KIND_OMITTED;
using calc::KIND_SETREF;
using calc::KIND_STRING;
using calc::KIND_VARREF;

constexpr std::int32_t MAXLABELENTRIES = 48;
// Bounds a bin count before its conversion to 32 bits.
constexpr std::int32_t MAXBINS = 2147483640;

enum class Kind { Bar, Bubble, Contour, Curve, Histo, Line, NetArc, NetNode, Pie, Radar,
                  Scatter, Surface, Tornado, SpaceTime };

struct KindInfo {
    Kind kind;
    const char* type;
};

KindInfo kindOf(std::int32_t op) {
    switch (op) {
    case OP_CHARTBAR: return {Kind::Bar, "BAR"};
    case OP_CHARTBUBBLE: return {Kind::Bubble, "BUBBLE"};
    case OP_CHARTCONTOUR: return {Kind::Contour, "CONTOUR"};
    case OP_CHARTCURVE: return {Kind::Curve, "CURVE"};
    case OP_CHARTHIST: return {Kind::Histo, "HISTO"};
    case OP_CHARTLINE: return {Kind::Line, "LINE"};
    case OP_CHARTNETARC: return {Kind::NetArc, "NETARC"};
    case OP_CHARTNETNODE: return {Kind::NetNode, "NETNODE"};
    case OP_CHARTPIE: return {Kind::Pie, "PIE"};
    case OP_CHARTRADAR: return {Kind::Radar, "RADAR"};
    case OP_CHARTSCATTER: return {Kind::Scatter, "SCATTER"};
    case OP_CHARTSURFACE: return {Kind::Surface, "SURFACE"};
    case OP_CHARTTORNADO: return {Kind::Tornado, "TORNADO"};
    // Takes every opcode not listed above. CALCCHART hands the stacked bars and the Gantt chart to
    // other builders first, so those do not arrive here.
    default: return {Kind::SpaceTime, "SPACETIME"};
    }
}

// The chart being built. Label entries: a set number, or minus a count of empty labels.
class ChartBuild {
public:
    // Only the pointers to the arguments are kept, so the arrays must outlive the object.
    ChartBuild(std::int32_t* pool, KSMTYPE* state, std::int32_t op, std::int32_t n,
               const double* values, const std::int32_t* indexes, const std::int32_t* kinds)
        : pool_(pool), state_(state), info_(kindOf(op)), n_(n), values_(values),
          indexes_(indexes), kinds_(kinds) {}

    std::int32_t build(std::int64_t* handle);

private:
    // Gives 0 outside 1 to n_, which lets the parsers look past the last argument. The two
    // accessors below have no such check: call them only once kind has shown that the argument
    // exists.
    std::int32_t kind(std::int32_t i) const { return i >= 1 && i <= n_ ? kinds_[i - 1] : 0; }
    std::int32_t index(std::int32_t i) const { return indexes_[i - 1]; }
    double value(std::int32_t i) const { return values_[i - 1]; }
    bool is(Kind k) const { return info_.kind == k; }
    std::string text(std::int32_t i) const { return blockText(pool_, state_, index(i)); }
    // Limit in characters for all the legends together, their NULs included.
    std::int32_t capacity() const { return std::max<std::int32_t>(state_->LINECAP, 2); }

    std::int32_t titles();
    std::int32_t seriesGroups();
    std::int32_t bubbleGroups();
    std::int32_t surfaceData();
    std::int32_t histogramBins();
    std::int32_t legendArgument(bool& fromNames);
    std::int32_t appendLegendText(std::string_view text);
    void openGroup() { groups_.push_back(nObjects_); }
    std::int32_t appendAttribute(std::int32_t a);
    void nameIntoLegend(std::int32_t a, std::string& legend);
    std::int32_t appendSpaceTime(std::int32_t a, std::int32_t position);
    void appendFiller(std::int32_t count);
    std::int32_t addLabelEntry(std::int32_t entry);
    std::int32_t omittedAxisTitles();
    std::int32_t finish();
    std::int32_t sendLabels();

    std::int32_t* pool_;
    KSMTYPE* state_;
    KindInfo info_;
    std::int32_t n_;
    const double* values_;
    const std::int32_t* indexes_;
    const std::int32_t* kinds_;
    std::int64_t* handle_ = nullptr;

    // Number of the last argument used, 0 before the first. The parsing methods advance it in
    // turn, and finish requires it to equal n_.
    std::int32_t cursor_ = 0;
    // Set when the statement starts straight with its data, without titles or legend arguments.
    bool dataMode_ = false;
    // Axes that still have no title of their own; omittedAxisTitles may name them later and then
    // clears the flags.
    bool xOmitted_ = false, yOmitted_ = false;
    std::vector<double> data_;
    // Runs parallel to data_: entry i is the number, from 1, of the object that value i belongs
    // to.
    std::vector<std::int32_t> objects_;
    std::int32_t nObjects_ = 0;
    // Number of objects that came before each group; finish adds the total as the end. Groups of
    // two objects and one object give 0, 2, 3.
    std::vector<std::int32_t> groups_;
    std::string legends_;
    std::vector<std::int32_t> labels_;
    // Set of the last space-time group, kept for the Y axis labels in finish.
    std::int32_t spaceSet_ = 0;
};

// Titles and type go to the host at once, while data, legends and labels are gathered in the
// members and sent by finish, after every argument has been accepted. A failure part-way therefore
// leaves a half-filled chart, which CALCCHART deletes.
std::int32_t ChartBuild::build(std::int64_t* handle) {
    handle_ = handle;
    if (n_ < 1) return CHART_BADARG;
    // A tornado without titles starts with its base value, so its first attribute is argument 2.
    dataMode_ = kind(1) == KIND_ATTRREF || (is(Kind::Tornado) && kind(2) == KIND_ATTRREF);
    // Statements of a fixed length.
    auto needs = [&](std::int32_t titled, std::int32_t data) {
        return n_ == (dataMode_ ? data : titled);
    };
    // A titled pie is title, legend and attribute, 3 arguments; a histogram adds two axis titles
    // and a bin count, 6; a tornado has three titles, the base and two pairs of legend and
    // attribute, 8.
    if ((is(Kind::Pie) && !needs(3, 1)) || (is(Kind::Histo) && !needs(6, 1)) ||
        (is(Kind::Tornado) && !needs(8, 3)))
        return CHART_BADARG;
    if (const std::int32_t st = titles(); st != CHART_DONE) return st;
    if (!sendType(handle_, info_.type)) return CHART_CALLBACK;
    std::int32_t st = CHART_DONE;
    if (is(Kind::Bubble)) st = bubbleGroups();
    else if (is(Kind::Contour) || is(Kind::Surface)) st = surfaceData();
    else st = seriesGroups();
    if (st != CHART_DONE) return st;
    return finish();
}

// Sends the leading titles and leaves cursor_ on the last of them: 0 without titles, 1 for pie and
// radar, 3 for the others.
std::int32_t ChartBuild::titles() {
    if (dataMode_) {
        for (auto* callback : {CHART2XAXISTITLE, CHART2YAXISTITLE, CHART2ZAXISTITLE})
            if (!sendTitle(callback, handle_, "")) return CHART_CALLBACK;
        // Marks both axes as untitled, so that the kinds that call omittedAxisTitles replace the
        // empty titles with X and Y.
        xOmitted_ = yOmitted_ = true;
        return CHART_DONE;
    }
    if (kind(1) == KIND_STRING) {
        std::string title = text(1);
        auto len = static_cast<std::int32_t>(title.size());
        // The word NONE as chart title, in any case, gives an empty title; the axis titles have no
        // such rule.
        if (ISNONE(title.data(), 1, &len) != 0) title.clear();
        if (!sendTitle(CHART2TITLE, handle_, title)) return CHART_CALLBACK;
    } else if (kind(1) != KIND_OMITTED) {
        return CHART_BADARG;
    }
    cursor_ = 1;
    if (is(Kind::Pie) || is(Kind::Radar)) return CHART_DONE;
    if (n_ < 3) return CHART_BADARG;
    if (kind(2) == KIND_STRING) {
        if (!sendTitle(CHART2XAXISTITLE, handle_, text(2))) return CHART_CALLBACK;
    } else if (kind(2) == KIND_OMITTED) {
        // Nothing is sent for an omitted X title, whereas an omitted Y title is sent below as an
        // empty text.
        xOmitted_ = true;
    } else {
        return CHART_BADARG;
    }
    if (kind(3) != KIND_STRING && kind(3) != KIND_OMITTED) return CHART_BADARG;
    yOmitted_ = kind(3) == KIND_OMITTED;
    if (!sendTitle(CHART2YAXISTITLE, handle_, yOmitted_ ? std::string() : text(3)))
        return CHART_CALLBACK;
    cursor_ = 3;
    return CHART_DONE;
}

std::int32_t ChartBuild::appendLegendText(std::string_view text) {
    // The sum counts the new NUL and must stay below the capacity. With capacity 10 and 4
    // characters stored, a text of 4 gives 9 and fits; one of 5 gives 10 and is refused.
    if (static_cast<std::int64_t>(legends_.size()) + static_cast<std::int64_t>(text.size()) + 1 >=
        capacity())
        return CHART_BADARG;
    legends_.append(text);
    legends_.push_back('\0');
    return CHART_DONE;
}

// The group's legend argument in title mode; fromNames when the attribute names make it.
std::int32_t ChartBuild::legendArgument(bool& fromNames) {
    fromNames = true;
    if (dataMode_) return CHART_DONE;
    // With titles each group must have a legend argument, if only an omitted one.
    if (cursor_ >= n_) return CHART_BADARG;
    const std::int32_t i = ++cursor_;
    // The omitted argument is used up, but fromNames stays true, so the caller builds the legend
    // from attribute names.
    if (kind(i) == KIND_OMITTED) return CHART_DONE;
    if (kind(i) != KIND_STRING) return CHART_BADARG;
    fromNames = false;
    return appendLegendText(text(i));
}

std::int32_t ChartBuild::histogramBins() {
    if (cursor_ >= n_) return CHART_DONE;
    const std::int32_t i = ++cursor_;
    std::int32_t bins = 0;
    if (kind(i) == KIND_OMITTED) {
        // An omitted bin count falls back on the option.
        bins = state_->OPTIONCOPIES.NUMBIN;
    } else if (kind(i) == KIND_NUMBER || kind(i) == KIND_VARREF) {
        // Limited before the cast, which would be undefined for a larger double. 7.9 gives 7 bins;
        // a negative value or NaN gives 0.
        const double x = std::min(value(i), static_cast<double>(MAXBINS));
        bins = x > 0 ? static_cast<std::int32_t>(x) : 0;
    } else {
        return CHART_BADARG;
    }
    CHART2HISTOBINS(handle_, &bins);
    return CHART_DONE;
}

// One object of attribute a's values.
std::int32_t ChartBuild::appendAttribute(std::int32_t a) {
    std::int32_t attr = a;
    const std::int32_t size = std::max(0, ATTRSIZE(pool_, state_, &attr));
    // The spare element keeps the buffer's address usable for an attribute without values.
    std::vector<double> v(static_cast<std::size_t>(size) + 1);
    std::int32_t flags = 0, count = 0, st = 0;
    GETATTRVALUES(pool_, state_, &attr, &flags, &count, v.data(), &st);
    if (st != 0) return CHART_BADARG;
    // Keeps the copy below inside the buffer, whatever count was returned.
    count = std::clamp(count, 0, size);
    // Objects are numbered from 1 in the order they are added, and an attribute without values
    // still takes a number.
    ++nObjects_;
    data_.insert(data_.end(), v.begin(), v.begin() + count);
    // One entry per value: a second object of three values adds 2, 2, 2.
    objects_.insert(objects_.end(), static_cast<std::size_t>(count), nObjects_);
    if (is(Kind::Scatter) || is(Kind::Curve) || is(Kind::NetArc) || is(Kind::NetNode))
        return omittedAxisTitles();
    return CHART_DONE;
}

// Joins attribute a's name to a legend made of names, when it still fits the legend text.
void ChartBuild::nameIntoLegend(std::int32_t a, std::string& legend) {
    std::int32_t attr = a;
    // What is left of the capacity after the stored legends and the NUL to come. A name is taken
    // only while the length stays below this, which is the same limit appendLegendText applies, so
    // a legend built here is never too long for it.
    std::int32_t cap = capacity() - static_cast<std::int32_t>(legends_.size()) - 1;
    std::string buffer = legend;
    if (!buffer.empty()) buffer.push_back(',');
    const auto before = static_cast<std::int32_t>(buffer.size());
    std::int32_t len = before;
    // Makes room for the longest name, since APPENDATTRNAME writes straight into the buffer.
    buffer.resize(buffer.size() + NAMEWIDTH + 1);
    APPENDATTRNAME(pool_, state_, &attr, buffer.data(), 1, &cap, &len);
    // The comma stays only before a name that fitted.
    if (len > before) legend.assign(buffer.data(), static_cast<std::size_t>(len));
}

std::int32_t ChartBuild::omittedAxisTitles() {
    if (xOmitted_) {
        if (!sendTitle(CHART2XAXISTITLE, handle_, "X")) return CHART_CALLBACK;
        // Cleared after sending, so each default title is sent once however many attributes
        // follow.
        xOmitted_ = false;
    }
    if (yOmitted_) {
        if (!sendTitle(CHART2YAXISTITLE, handle_, "Y")) return CHART_CALLBACK;
        yOmitted_ = false;
    }
    return CHART_DONE;
}

// A space-time attribute: its values, then each member's index at `position` of its
// tuple, as two consecutive objects.
std::int32_t ChartBuild::appendSpaceTime(std::int32_t a, std::int32_t position) {
    std::int32_t attr = a;
    std::int32_t q = ::attributeSet(pool_, state_, a);
    // The attribute's members must have a tuple long enough to hold the wanted position.
    if (q == 0 || settab::dimension(pool_, state_, q) < position) return CHART_BADARG;
    const std::int32_t m = settab::count(pool_, state_, q);
    std::vector<double> v(static_cast<std::size_t>(std::max(m, 0)) + 1);
    std::int32_t flags = 0, count = 0, st = 0;
    // The values and the indexes below become two objects of equal length, so there must be
    // exactly one value per member.
    if (ATTRSIZE(pool_, state_, &attr) != m) return CHART_BADARG;
    GETATTRVALUES(pool_, state_, &attr, &flags, &count, v.data(), &st);
    if (st != 0 || count != m) return CHART_BADARG;
    data_.insert(data_.end(), v.begin(), v.begin() + m);
    std::array<std::int32_t, settab::MAXDIM> tuple{};
    for (std::int32_t k = 1; k <= m; ++k) {
        std::int32_t member = k, dim = 0;
        SETTUPLE(pool_, state_, &q, &member, &dim, tuple.data());
        if (dim < position) return CHART_BADARG;
        // The tuple array counts from 0: position 2 is element 1.
        data_.push_back(static_cast<double>(tuple[static_cast<std::size_t>(position - 1)]));
    }
    // Numbers follow the order in data_, all the values first and then all the indexes. With m 2
    // and no objects yet this gives 1, 1, 2, 2.
    objects_.insert(objects_.end(), static_cast<std::size_t>(m), nObjects_ + 1);
    objects_.insert(objects_.end(), static_cast<std::size_t>(m), nObjects_ + 2);
    nObjects_ += 2;
    return CHART_DONE;
}

// Adds an object of ones where the statement gives no attribute for it, so that the group still
// has its full number of objects.
void ChartBuild::appendFiller(std::int32_t count) {
    ++nObjects_;
    data_.insert(data_.end(), static_cast<std::size_t>(std::max(count, 0)), 1.0);
    objects_.insert(objects_.end(), static_cast<std::size_t>(std::max(count, 0)), nObjects_);
}

std::int32_t ChartBuild::addLabelEntry(std::int32_t entry) {
    // The limit is on entries, not labels; one entry may stand for a whole set.
    if (static_cast<std::int32_t>(labels_.size()) >= MAXLABELENTRIES) return CHART_BADARG;
    labels_.push_back(entry);
    return CHART_DONE;
}

// Reads the groups of every kind except bubble, contour and surface. Each pass takes a legend
// argument (with titles), a bin count for a titled histogram, and then the longest run of
// attributes. How long that run may be depends on the kind.
std::int32_t ChartBuild::seriesGroups() {
    if (is(Kind::Tornado)) {
        // The base value is argument 4 after the titles, or argument 1 without them.
        const std::int32_t i = ++cursor_;
        if (kind(i) != KIND_NUMBER && kind(i) != KIND_VARREF) return CHART_BADARG;
        double base = value(i);
        CHART2TORNADOBASE(handle_, &base);
    }
    if (cursor_ >= n_) return CHART_BADARG;  // no data series
    while (cursor_ < n_) {
        openGroup();
        bool nameLegend = true;
        if (const std::int32_t st = legendArgument(nameLegend); st != CHART_DONE) return st;
        if (is(Kind::Histo) && !dataMode_)
            if (const std::int32_t st = histogramBins(); st != CHART_DONE) return st;
        // The run of data arguments.
        const std::int32_t start = cursor_ + 1;
        std::int32_t end = start;
        // A space-time group starts with its set, which counts towards the run's length.
        if (is(Kind::SpaceTime) && kind(end) == KIND_SETREF) ++end;
        while (end <= n_ && kind(end) == KIND_ATTRREF) ++end;
        const std::int32_t length = end - start;
        bool fits = false;
        switch (info_.kind) {
        case Kind::Pie: case Kind::Radar: case Kind::Histo: case Kind::Bar: case Kind::Line:
            fits = length == 1;
            break;
        case Kind::Scatter: case Kind::Curve: fits = length == 1 || length == 2; break;
        case Kind::SpaceTime: fits = length == 3 && kind(start) == KIND_SETREF; break;
        // The fifth attribute is optional; a filler object takes its place below.
        case Kind::NetArc: case Kind::NetNode: fits = length == 4 || length == 5; break;
        default: fits = true; break;  // tornado
        }
        if (!fits) return CHART_BADARG;
        // end is one past the run. With cursor_ at 4 and two attributes, start is 5, end is 7 and
        // cursor_ becomes 6.
        cursor_ = end - 1;
        std::string legend;
        if (is(Kind::SpaceTime)) {
            spaceSet_ = index(start);
            std::int32_t q = spaceSet_;
            // The set must have tuples of three: the loop below reads positions 2 and 3, one for
            // each attribute.
            if (!settab::isSet(state_, q) || SETDIMU(pool_, state_, &q) != 3) return CHART_BADARG;
            for (std::int32_t k = 1; k <= 2; ++k) {
                const std::int32_t a = index(start + k);
                if (const std::int32_t st = appendSpaceTime(a, k + 1); st != CHART_DONE) return st;
                if (nameLegend) nameIntoLegend(a, legend);
            }
            const std::int32_t m = settab::count(pool_, state_, ::attributeSet(pool_, state_, index(end - 1)));
            // The fifth object of the group, after two for each attribute. It is sized by the last
            // attribute's set.
            appendFiller(m);
        } else {
            std::int32_t firstSet = 0;
            for (std::int32_t i = start; i < end; ++i) {
                const std::int32_t a = index(i);
                if (const std::int32_t st = appendAttribute(a); st != CHART_DONE) return st;
                if (nameLegend) nameIntoLegend(a, legend);
                const std::int32_t q = ::attributeSet(pool_, state_, a);
                const std::int32_t m = settab::count(pool_, state_, q);
                const bool first = i == start;
                if (first) firstSet = q;
                switch (info_.kind) {
                case Kind::Pie: case Kind::Bar: case Kind::Line: case Kind::Radar:
                case Kind::Tornado:
                    // Replaces the entry of an earlier group, so at most one set labels these
                    // charts. An attribute of the same group on another set removes the entry, and
                    // finish then sends no labels.
                    if (first) labels_.assign(1, q);
                    else if (q != firstSet) labels_.clear();
                    break;
                case Kind::NetArc:
                    if (first) {
                        std::int32_t set = q;
                        // Only a set of pairs can name both ends of an arc.
                        const bool two = settab::isSet(state_, q) && SETDIMU(pool_, state_, &set) == 2;
                        // An arc has two ends, so without names 5 arcs need 10 empty labels,
                        // entered as -10.
                        if (const std::int32_t st = addLabelEntry(two ? q : -2 * m); st != CHART_DONE)
                            return st;
                    } else if (q != firstSet) {
                        // Attributes on different sets have no common names, so the group's entry
                        // becomes empty labels of the same number, two per arc of the first set.
                        labels_.back() = -2 * settab::count(pool_, state_, firstSet);
                    }
                    break;
                case Kind::NetNode:
                    if (first) {
                        if (const std::int32_t st = addLabelEntry(q); st != CHART_DONE) return st;
                    } else if (i == start + 1 && q != firstSet) {
                        // Only the second attribute is compared here; the later ones may stand on
                        // another set without costing the nodes their labels.
                        labels_.back() = -settab::count(pool_, state_, firstSet);
                    }
                    break;
                default: break;
                }
            }
            // Four attributes leave the fifth object out; ones are added instead, as many as the
            // last attribute has values.
            if ((is(Kind::NetArc) || is(Kind::NetNode)) && length == 4) {
                std::int32_t last = index(end - 1);
                appendFiller(ATTRSIZE(pool_, state_, &last));
            }
        }
        // Without titles a tornado stores no legend, because finish sends the fixed pair High and
        // Low.
        if (nameLegend && !(is(Kind::Tornado) && dataMode_))
            if (const std::int32_t st = appendLegendText(legend); st != CHART_DONE) return st;
    }
    return CHART_DONE;
}

// A bubble group is either three attributes or, with titles, a single one. Unlike scatter and
// curve, the default axis titles wait until all the groups are read.
std::int32_t ChartBuild::bubbleGroups() {
    if (cursor_ >= n_) return CHART_BADARG;  // no data series
    while (cursor_ < n_) {
        openGroup();
        bool nameLegend = true;
        if (const std::int32_t st = legendArgument(nameLegend); st != CHART_DONE) return st;
        std::int32_t take = 3;
        if (dataMode_) {
            // Without titles the attributes come strictly in threes, so any left over are an
            // error.
            if (n_ - cursor_ < 3) return CHART_BADARG;
        } else {
            const std::int32_t i = cursor_ + 1;
            if (kind(i) != KIND_ATTRREF) return CHART_BADARG;
            // kind gives 0 past the last argument, so looking two ahead is harmless. Two
            // attributes in a row count as a group of one, and the second is then read as the next
            // legend and refused.
            take = kind(i + 1) == KIND_ATTRREF && kind(i + 2) == KIND_ATTRREF ? 3 : 1;
        }
        std::string legend;
        for (std::int32_t k = 1; k <= take; ++k) {
            const std::int32_t i = ++cursor_;
            if (kind(i) != KIND_ATTRREF) return CHART_BADARG;
            if (const std::int32_t st = appendAttribute(index(i)); st != CHART_DONE) return st;
            if (nameLegend) nameIntoLegend(index(i), legend);
        }
        if (nameLegend)
            if (const std::int32_t st = appendLegendText(legend); st != CHART_DONE) return st;
    }
    return omittedAxisTitles();
}

// Contours and surfaces have one group only, of one attribute or of three on the same set.
std::int32_t ChartBuild::surfaceData() {
    if (is(Kind::Surface) && !dataMode_) {
        // Only a titled surface has this fourth title argument; a contour goes straight on to its
        // legend.
        const std::int32_t i = ++cursor_;
        if (kind(i) != KIND_STRING && kind(i) != KIND_OMITTED) return CHART_BADARG;
        if (!sendTitle(CHART2ZAXISTITLE, handle_, kind(i) == KIND_STRING ? text(i) : std::string()))
            return CHART_CALLBACK;
    }
    openGroup();
    bool nameLegend = true;
    // The surface's legend may be left out altogether, as HELP MODEL shows the statement:
    // the attributes then follow the Z axis title and name the legend.
    const bool noLegend = is(Kind::Surface) && !dataMode_ && cursor_ < n_ && kind(cursor_ + 1) == KIND_ATTRREF;
    if (!noLegend)
        if (const std::int32_t st = legendArgument(nameLegend); st != CHART_DONE) return st;
    const std::int32_t left = n_ - cursor_;
    // Checked before any data is read; the loop below then makes sure that all the remaining
    // arguments are attributes of one set.
    if (left != 1 && left != 3) return CHART_BADARG;
    std::int32_t set = 0;
    for (std::int32_t i = cursor_ + 1; i <= n_; ++i) {
        if (kind(i) != KIND_ATTRREF) return CHART_BADARG;
        const std::int32_t q = ::attributeSet(pool_, state_, index(i));
        if (i == cursor_ + 1) set = q;
        else if (q != set) return CHART_BADARG;
    }
    std::string legend;
    static constexpr std::array axes = {CHART2XAXISTITLE, CHART2YAXISTITLE, CHART2ZAXISTITLE};
    for (std::int32_t k = 0; k < left; ++k) {
        const std::int32_t a = index(++cursor_);
        if (const std::int32_t st = appendAttribute(a); st != CHART_DONE) return st;
        if (nameLegend) nameIntoLegend(a, legend);
        // With three attributes the axes are named after them in order, which replaces the axis
        // titles sent earlier.
        if (left == 3 && !sendTitle(axes[static_cast<std::size_t>(k)], handle_, attributeName(pool_, state_, a)))
            return CHART_CALLBACK;
    }
    if (nameLegend) return appendLegendText(legend);
    return CHART_DONE;
}

// Turns the label entries into one run of NUL-ended texts in a pool block. count is the number of
// labels, used the number of characters.
std::int32_t ChartBuild::sendLabels() {
    std::int32_t block = 0, used = 0, count = 0;
    // Either block may be replaced by a larger one in the loop; the guards release whichever
    // handle is current on every way out.
    BlockRelease release{state_, block};
    for (const std::int32_t entry : labels_) {
        std::int32_t chunk = 0, len = 0, st = 0;
        BlockRelease chunkRelease{state_, chunk};
        if (entry > 0) {
            std::int32_t q = entry;
            if (is(Kind::NetArc)) {
                if (NODELABELS(pool_, state_, &q, &chunk, &len) == 0) return CHART_NOMEMORY;
                // NODELABELS gives a from-node and a to-node for each member.
                count += 2 * settab::count(pool_, state_, q);
            } else {
                SETLABELS(pool_, state_, &q, &chunk, &len, &st);
                if (st == 1) return CHART_NOMEMORY;
                if (st != 0) return CHART_BADARG;
                count += settab::count(pool_, state_, q);
            }
        } else {
            // An empty label is just its NUL, so an entry of -10 becomes 10 zero characters and
            // adds 10 to the count.
            len = -entry;
            // A block of at least one character is asked for even when no labels are needed.
            std::int32_t type = BT_CHAR, size = std::max(len, 1);
            SETBLK(&type, &size, pool_, state_, &chunk, &st);
            if (st != 0 || size < std::max(len, 1)) return CHART_NOMEMORY;
            std::memset(blockPtr<char>(pool_, state_, chunk), 0, static_cast<std::size_t>(len));
            count += len;
        }
        if (len > 0 && APPENDBLOCK(pool_, state_, &block, &used, &chunk, &len) == 0)
            return CHART_NOMEMORY;
    }
    // Copied by length, because the text holds a NUL after each label.
    const std::string copy = block != 0 ? std::string(blockPtr<char>(pool_, state_, block),
                                                      static_cast<std::size_t>(used))
                                        : std::string();
    std::string withEnd = copy;
    withEnd.push_back('\0');
    return CHART2LABELS(handle_, &count, withEnd.data(), 1) != 0 ? CHART_DONE : CHART_CALLBACK;
}

std::int32_t ChartBuild::finish() {
    // Arguments left unread mean that the statement does not have the form of its kind.
    if (cursor_ != n_) return CHART_BADARG;
    // Closes the last group, which is why the number of groups is one less than the number of
    // entries.
    groups_.push_back(nObjects_);
    // Counted before the padding below, so the host is not told of the extra element.
    std::int32_t nValues = static_cast<std::int32_t>(data_.size());
    std::int32_t nGroups = static_cast<std::int32_t>(groups_.size()) - 1;
    data_.push_back(0);  // no empty arrays for the host
    objects_.push_back(0);
    if (CHART2LOADDATA(handle_, &nValues, data_.data()) == 0) return CHART_CALLBACK;
    if (CHART2LOADOBJECTDATA(handle_, &nObjects_, objects_.data()) == 0) return CHART_CALLBACK;
    if (CHART2LOADGROUPDATA(handle_, &nGroups, groups_.data()) == 0) return CHART_CALLBACK;
    if (is(Kind::Tornado) && dataMode_) {
        std::array<char, 33> text{};
        // The two legends are sent in a field of 32 characters, blank after the 9 that hold High
        // and Low with their NULs.
        std::memset(text.data(), ' ', 32);
        std::memcpy(text.data(), "High\0Low\0", 9);
        std::int32_t two = 2;
        if (CHART2LEGENDS(handle_, &two, text.data(), 32) == 0) return CHART_CALLBACK;
    } else {
        std::string text = legends_;
        text.push_back('\0');
        if (CHART2LEGENDS(handle_, &nGroups, text.data(), 1) == 0) return CHART_CALLBACK;
    }
    // An empty list means that no labels are sent at all, for instance for a scatter chart.
    if (!labels_.empty())
        if (const std::int32_t st = sendLabels(); st != CHART_DONE) return st;
    if (is(Kind::SpaceTime) && settab::positions(pool_, state_, spaceSet_) >= 2) {
        // The members of the set at position 2 of the space-time set label the Y axis.
        std::int32_t parent = settab::positionSet(pool_, state_, spaceSet_, 2);
        std::int32_t block = 0, len = 0, st = 0;
        SETLABELS(pool_, state_, &parent, &block, &len, &st);
        std::string names = st == 0 && block != 0
                                ? std::string(blockPtr<char>(pool_, state_, block), static_cast<std::size_t>(len))
                                : std::string();
        // Released before the status is looked at, so the failing return does not leak it; names
        // already holds a copy.
        RLSBLK(state_, &block);
        if (st == 1) return CHART_NOMEMORY;
        names.push_back('\0');
        std::int32_t m = settab::count(pool_, state_, parent);
        if (CHART2YAXISLABELS(handle_, &m, names.data(), 1) == 0) return CHART_CALLBACK;
    }
    return CHART_DONE;
}

}  // namespace
}  // namespace charts

extern "C" {

// Owns the chart window from creation to show or delete. Each builder only fills it and returns a
// status.
void CALCCHART(std::int32_t* pool, KSMTYPE* state, std::int32_t* opcode, std::int32_t* n,
               double* values, std::int32_t* indexes, std::int32_t* kinds, std::int32_t* status) {
    using namespace charts;
    std::int64_t handle = 0;
    // Callers come through a C interface, so no exception may leave; each becomes a status.
    try {
        if (CHART2CREATE(&handle) == 0) {
            *status = CHART_CALLBACK;
            return;
        }
        std::int32_t st = CHART_DONE;
        if (*opcode == OP_CHARTSVBAR || *opcode == OP_CHARTSHBAR) {
            std::int32_t direction = *opcode == OP_CHARTSHBAR ? 1 : 0;
            CHARTSTBAR(pool, state, &handle, &direction, n, indexes, kinds, &st);
        } else if (*opcode == OP_CHARTGANTT) {
            CHARTGANTT(pool, state, &handle, n, indexes, kinds, &st);
        } else {
            st = ChartBuild(pool, state, *opcode, *n, values, indexes, kinds).build(&handle);
        }
        // Keeps the result within the CHART_* range the caller translates.
        if (st < CHART_DONE || st > CHART_NOMEMORY) st = CHART_CALLBACK;
        // Shown only once complete, so the user never sees a chart that failed half-way.
        if (st == CHART_DONE) CHART2SHOW(&handle);
        *status = st;
    } catch (const std::bad_alloc&) {
        *status = CHART_NOMEMORY;
    } catch (...) {
        *status = CHART_CALLBACK;
    }
    // Any failure after creation deletes the window, also one that came as an exception. A handle
    // still 0 means that there is nothing to delete.
    if (*status != CHART_DONE && handle != 0) CHART2DELETE(&handle);
}

std::int32_t ISNONE(const char* text, std::int64_t, std::int32_t* len) {
    // The length must match exactly, so "NONE" with a trailing blank is an ordinary text.
    if (*len != 4) return 0;
    for (std::int32_t k = 0; k < 4; ++k)
        if (std::toupper(static_cast<unsigned char>(text[k])) != "NONE"[k]) return 0;
    return -1;
}

void APPENDATTRNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* attr, char* buffer,
                    std::int64_t, std::int32_t* capacity, std::int32_t* len) {
    const std::string name = charts::attributeName(pool, state, *attr);
    const auto n = static_cast<std::int32_t>(name.size());
    // The end must stay below the capacity: with 3 characters in place and a name of 4, a capacity
    // of 8 takes it and 7 refuses it. No NUL is written; a refused name leaves *len as it was,
    // which is how nameIntoLegend notices.
    if (n == 0 || *len + n >= *capacity) return;
    std::memcpy(buffer + *len, name.data(), name.size());
    *len += n;
}

std::int32_t APPENDBLOCK(std::int32_t* pool, KSMTYPE* state, std::int32_t* dest,
                         std::int32_t* destLen, std::int32_t* src, std::int32_t* srcLen) {
    // Appending nothing succeeds and creates no block, so *dest may still be 0 afterwards.
    if (*srcLen <= 0) return -1;
    if (!settab::holds(state, *src) || std::int64_t{*srcLen} > std::int64_t{state->BLKSIZE[*src]} * 4)
        return 0;
    // Added in 64 bits, since two lengths that each fit in 32 bits may overflow together.
    const std::int64_t need64 = std::int64_t{*destLen} + *srcLen;
    if (need64 > GROWLIMIT) return 0;
    const auto need = static_cast<std::int32_t>(need64);
    const std::int64_t room = *dest >= 1 ? std::int64_t{state->BLKSIZE[*dest]} * 4 : 0;
    if (*dest < 1 || room < need) {
        // Doubling keeps a long run of appends linear.
        std::int32_t type = BT_CHAR, st = 0;
        // At least what is needed and otherwise twice the old room, within GROWLIMIT: room 80 and
        // need 100 give 160.
        std::int32_t size = static_cast<std::int32_t>(std::min<std::int64_t>(GROWLIMIT, std::max<std::int64_t>(need, 2 * room)));
        SETBLK(&type, &size, pool, state, dest, &st);
        if (st != 0 || size < need) return 0;
    }
    // Both addresses are worked out after the block has grown, because growing may move it.
    std::memmove(blockPtr<char>(pool, state, *dest) + *destLen, blockPtr<char>(pool, state, *src),
                 static_cast<std::size_t>(*srcLen));
    *destLen = need;
    return -1;
}

// One pass over the members fills two runs: from-nodes go straight into the caller's block,
// to-nodes into a second one that is joined on at the end. *block belongs to the caller, also
// after a failure.
std::int32_t NODELABELS(std::int32_t* pool, KSMTYPE* state, std::int32_t* set,
                        std::int32_t* block, std::int32_t* len) {
    *len = 0;
    std::int32_t second = 0, secondLen = 0, chunk = 0;
    charts::BlockRelease releaseSecond{state, second}, releasePiece{state, chunk};
    // Appends a text with its NUL. The text goes through the pool block chunk, reused for every
    // label, because APPENDBLOCK copies from block to block.
    auto append = [&](std::int32_t* dest, std::int32_t* destLen, std::string_view text) {
        std::int32_t t = BT_CHAR, size = static_cast<std::int32_t>(text.size()) + 1, st = 0;
        SETBLK(&t, &size, pool, state, &chunk, &st);
        if (st != 0 || size < static_cast<std::int32_t>(text.size()) + 1) return false;
        char* p = blockPtr<char>(pool, state, chunk);
        std::memcpy(p, text.data(), text.size());
        p[text.size()] = '\0';
        std::int32_t n = static_cast<std::int32_t>(text.size()) + 1;
        return APPENDBLOCK(pool, state, dest, destLen, &chunk, &n) != 0;
    };
    const std::int32_t m = settab::count(pool, state, *set);
    std::array<char, 513> name{};
    for (std::int32_t k = 1; k <= m; ++k) {
        std::int32_t member = k, cap = 512;
        const std::int32_t written = GETSETMEMBERNAME(pool, state, set, &member, &cap, name.data());
        std::string_view full(name.data(), static_cast<std::size_t>(std::clamp(written, 0, 512)));
        // A written length may include a NUL; the name ends before it.
        if (const auto nul = full.find('\0'); nul != std::string_view::npos) full = full.substr(0, nul);
        std::vector<std::string> parts(1);
        for (char c : full) {
            // A comma starts the next part, and blanks and parentheses are dropped: "(A, B)" gives
            // "A" and "B".
            if (c == ',') parts.emplace_back();
            else if (c != ' ' && c != '(' && c != ')') parts.back().push_back(c);
        }
        if (!append(block, len, parts[0])) return 0;
        // A name without a comma adds nothing to the second run.
        for (std::size_t j = 1; j < parts.size(); ++j)
            if (!append(&second, &secondLen, parts[j])) return 0;
    }
    if (secondLen > 0 && APPENDBLOCK(pool, state, block, len, &second, &secondLen) == 0) return 0;
    return -1;
}

}  // extern "C"
