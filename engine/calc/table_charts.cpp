// Charts that read their series and categories from the structure of a set: stacked bars
// of a table attribute and Gantt charts of start and end times over (resource, task)
// members.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/calc/chart_builders.h"
#include "engine/calc/executor.h"
#include "engine/core/host.h"
#include "engine/core/pool.h"
#include "engine/core/set_members.h"
#include "engine/core/set_tables.h"
#include "engine/datalinks/value_stores.h"
#include "engine/messages/message_format.h"
#include "engine/reports/data_exports.h"
#include "engine/reports/query_exports.h"

namespace charts {
namespace {

using calc::KIND_ATTRREF;
using calc::KIND_OMITTED;
using calc::KIND_STRING;

// The labels of set q, NUL-ended one after the other; false when memory ran out.
bool labelsOf(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::string& out) {
    std::int32_t set = q, block = 0, len = 0, st = 0;
    SETLABELS(pool, state, &set, &block, &len, &st);
    out.clear();
    // The text is copied out before RLSBLK gives the block back, so the caller owns its labels and
    // no pointer into the pool outlives this call.
    if (st == 0 && block != 0) out.assign(blockPtr<char>(pool, state, block), static_cast<std::size_t>(len));
    RLSBLK(state, &block);
    // Only status 1 counts as running out of memory. With another nonzero status the function
    // still returns true and leaves `out` empty, so the caller goes on with no labels.
    return st != 1;
}

// The values of attribute a, which must have `expected` elements.
bool valuesOf(std::int32_t* pool, KSMTYPE* state, std::int32_t a, std::int32_t expected,
              std::vector<double>& out) {
    // One element more than expected keeps the buffer non-empty even for zero values. The resize
    // after the call drops it again, so callers see exactly `expected` elements.
    out.assign(static_cast<std::size_t>(std::max(expected, 0)) + 1, 0.0);
    std::int32_t attr = a, flags = 0, count = 0, st = 0;
    GETATTRVALUES(pool, state, &attr, &flags, &count, out.data(), &st);
    out.resize(static_cast<std::size_t>(std::max(expected, 0)));
    // A count other than the expected one is a failure too, because the callers index the result
    // by set member without further bounds checks.
    return st == 0 && count == expected;
}

// CHARTTITLES' status for the table charts: 1, 2 and 3 pass, anything else is 2.
std::int32_t titlesFor(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle, std::int32_t n,
                       std::int32_t* indexes, std::int32_t* kinds) {
    std::int32_t count = n, st = 0;
    CHARTTITLES(pool, state, handle, &count, indexes, kinds, &st);
    return st >= CHART_DONE && st <= CHART_NOMEMORY ? st : CHART_CALLBACK;
}

// The argument the `data` arguments start at (1-based): after the three titles, which are
// sent first, when they come, else the first.
std::int32_t dataStart(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle, std::int32_t n,
                       std::int32_t data, std::int32_t* indexes, std::int32_t* kinds,
                       std::int32_t* first) {
    // `data` is the number of arguments the chart itself needs, and the titles come all together
    // or not at all. With data = 1, n = 4 gives *first = 4 and n = 1 gives *first = 1, while n = 2
    // or 3 is a bad argument. The titles go out before the data arguments are checked, so a later
    // error leaves them sent.
    if (n == data + 3) {
        if (const std::int32_t st = titlesFor(pool, state, handle, n, indexes, kinds); st != CHART_DONE)
            return st;
        *first = 4;
    } else if (n == data) {
        *first = 1;
    } else {
        return CHART_BADARG;
    }
    return CHART_DONE;
}

// Turns the attribute's values into a stacked bar chart: position 1 of its set supplies the series
// and position 2 the categories. The type, titles and direction are sent before the attribute is
// checked, so a bad argument can still leave the chart partly set up.
std::int32_t stackedBars(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle,
                         std::int32_t direction, std::int32_t n, std::int32_t* indexes,
                         std::int32_t* kinds) {
    if (!sendType(handle, "STBAR")) return CHART_CALLBACK;
    std::int32_t table = 0;
    if (const std::int32_t st = dataStart(pool, state, handle, n, 1, indexes, kinds, &table); st != CHART_DONE)
        return st;
    // `direction` is this function's own copy, so the callback gets the address of a local and not
    // of the caller's variable.
    CHART2STACKEDBARDIR(handle, &direction);
    if (kinds[table - 1] != KIND_ATTRREF) return CHART_BADARG;
    std::int32_t a = indexes[table - 1];
    const std::int32_t set = ::attributeSet(pool, state, a);
    if (set == 0) return CHART_BADARG;
    const std::int32_t total = std::max(0, ATTRSIZE(pool, state, &a));
    // Defaults for a set with one position: m1 = total and m2 = 1 make the reordering below an
    // identity copy, and the labels come from the set itself.
    std::int32_t seriesSet = 0, categorySet = set, m1 = total, m2 = 1;
    if (settab::positions(pool, state, set) >= 2) {
        seriesSet = settab::positionSet(pool, state, set, 1);
        categorySet = settab::positionSet(pool, state, set, 2);
        m1 = settab::count(pool, state, seriesSet);
        m2 = settab::count(pool, state, categorySet);
    }
    // The set must have as many members as the full table, since the loops below address stored
    // values by row and column. Series of 3 and categories of 4 need 12 members, and a set of 10
    // pairs is refused. The product is taken in 64 bits so that it cannot overflow.
    if (std::int64_t{m1} * m2 != total) return CHART_BADARG;
    std::vector<double> stored;
    if (!valuesOf(pool, state, a, total, stored)) return CHART_BADARG;
    // Stored with the series index outermost; the chart takes one category after another.
    std::vector<double> values(static_cast<std::size_t>(total) + 1, 0.0);
    std::vector<std::int32_t> objects(static_cast<std::size_t>(total) + 1, 0);
    // With m1 = 2 and m2 = 3, series 1 of category 3 (i = 0, j = 2) moves from stored[2] to
    // values[4].
    for (std::int32_t i = 0; i < m1; ++i)
        for (std::int32_t j = 0; j < m2; ++j)
            values[static_cast<std::size_t>(j) * m1 + i] = stored[static_cast<std::size_t>(i) * m2 + j];
    // The series number of each value, from 1, repeating within every category: for m1 = 2 it runs
    // 1, 2, 1, 2 and so on.
    for (std::int32_t v = 0; v < total; ++v) objects[static_cast<std::size_t>(v)] = v % std::max(m1, 1) + 1;
    // Holds m1 + 1 entries, 0 through m1, although the count passed with it is m1.
    std::vector<std::int32_t> groups(static_cast<std::size_t>(m1) + 1);
    for (std::int32_t g = 0; g <= m1; ++g) groups[static_cast<std::size_t>(g)] = g;
    // Without a series set every legend is empty.
    std::string legends(static_cast<std::size_t>(m1), '\0');
    if (seriesSet != 0 && !labelsOf(pool, state, seriesSet, legends)) return CHART_NOMEMORY;
    // The length compared here includes the NUL after each legend but not the closing one added
    // next.
    if (static_cast<std::int64_t>(legends.size()) >= state->LINECAP) return CHART_CALLBACK;
    // A further NUL after the last legend's own marks the end of the list; the labels are closed
    // the same way.
    legends.push_back('\0');
    std::string labels;
    if (!labelsOf(pool, state, categorySet, labels)) return CHART_NOMEMORY;
    labels.push_back('\0');
    std::int32_t nValues = total, series = m1, categories = settab::count(pool, state, categorySet);
    // The calls run in this order and stop at the first that returns 0; what was loaded before it
    // is not taken back.
    if (CHART2LOADDATA(handle, &nValues, values.data()) == 0 ||
        CHART2LOADOBJECTDATA(handle, &series, objects.data()) == 0 ||
        CHART2LOADGROUPDATA(handle, &series, groups.data()) == 0 ||
        CHART2LEGENDS(handle, &series, legends.data(), 1) == 0 ||
        CHART2LABELS(handle, &categories, labels.data(), 1) == 0)
        return CHART_CALLBACK;
    return CHART_DONE;
}

// Sends one bar per member of the set shared by the start and end attributes. The last position of
// a member is the task and the one before it the resource; a third, leading position is optional.
std::int32_t gantt(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle, std::int32_t n,
                   std::int32_t* indexes, std::int32_t* kinds) {
    if (!sendType(handle, "GANTT")) return CHART_CALLBACK;
    std::int32_t first = 0;
    if (const std::int32_t st = dataStart(pool, state, handle, n, 2, indexes, kinds, &first); st != CHART_DONE)
        return st;
    // `first` counts from 1, so kinds[first - 1] is the start attribute and kinds[first] the end
    // attribute.
    if (kinds[first - 1] != KIND_ATTRREF || kinds[first] != KIND_ATTRREF) return CHART_BADARG;
    const std::int32_t starts = indexes[first - 1], ends = indexes[first];
    std::int32_t set = ::attributeSet(pool, state, starts);
    // Both attributes must be on the very same set, because one member index k picks the start and
    // the end of a bar.
    if (set == 0 || ::attributeSet(pool, state, ends) != set) return CHART_BADARG;
    const std::int32_t e = settab::positions(pool, state, set);
    if (e != 2 && e != 3) return CHART_BADARG;
    // Counting from the end serves both shapes: for e = 2 the resource is position 1 and the task
    // 2, for e = 3 they are 2 and 3.
    const std::int32_t taskSet = settab::positionSet(pool, state, set, e);
    const std::int32_t resourceSet = settab::positionSet(pool, state, set, e - 1);
    if (!settab::primitive(pool, state, taskSet) || !settab::primitive(pool, state, resourceSet) ||
        (e == 3 && !settab::primitive(pool, state, settab::positionSet(pool, state, set, 1))))
        return CHART_BADARG;
    std::int32_t tasks = settab::count(pool, state, taskSet);
    CHART2GANTTTASKS(handle, &tasks);
    const std::int32_t m = settab::count(pool, state, set);
    std::vector<double> startValues, endValues;
    if (!valuesOf(pool, state, starts, m, startValues) || !valuesOf(pool, state, ends, m, endValues))
        return CHART_BADARG;
    std::vector<double> values;
    std::vector<std::int32_t> objects;
    values.reserve(static_cast<std::size_t>(m) * 4 + 1);
    objects.reserve(static_cast<std::size_t>(m) * 4 + 1);
    std::array<std::int32_t, settab::MAXDIM> tuple{};
    for (std::int32_t k = 1; k <= m; ++k) {
        std::int32_t member = k, dim = 0;
        SETTUPLE(pool, state, &set, &member, &dim, tuple.data());
        // Checked before the tuple is indexed with e - 1 and e - 2, so entries left from an
        // earlier member are not read.
        if (dim != e) return CHART_BADARG;
        const auto at = static_cast<std::size_t>(k - 1);
        // Each member adds four values: leading index, task, start, end. With e = 2, member 5 =
        // (resource 2, task 3) from 1.5 to 4 gives 5, 3, 1.5, 4 and the object 2 four times. With
        // e = 3 the leading index is the first position instead of the member number.
        values.push_back(e == 3 ? tuple[0] : k);
        values.push_back(tuple[static_cast<std::size_t>(e - 1)]);
        values.push_back(startValues[at]);
        values.push_back(endValues[at]);
        objects.insert(objects.end(), 4, tuple[static_cast<std::size_t>(e - 2)]);
    }
    // The closing zeros are not part of the count 4 * m passed below; they keep both arrays
    // non-empty when the set has no members.
    values.push_back(0);
    objects.push_back(0);
    std::string taskNames, resourceNames;
    if (!labelsOf(pool, state, taskSet, taskNames) || !labelsOf(pool, state, resourceSet, resourceNames))
        return CHART_NOMEMORY;
    taskNames.push_back('\0');
    resourceNames.push_back('\0');
    std::int32_t count = 4 * m, resources = settab::count(pool, state, resourceSet);
    if (CHART2LOADDATA(handle, &count, values.data()) == 0 ||
        CHART2LOADOBJECTDATA(handle, &resources, objects.data()) == 0 ||
        CHART2LABELS(handle, &tasks, taskNames.data(), 1) == 0 ||
        CHART2LEGENDS(handle, &resources, resourceNames.data(), 1) == 0)
        return CHART_CALLBACK;
    return CHART_DONE;
}

}  // namespace
}  // namespace charts

extern "C" {

// Sends the main title and then the two axis titles from the first three arguments, stopping at
// the first failure. Further arguments are ignored, which lets the table charts pass their whole
// list.
void CHARTTITLES(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle, std::int32_t* n,
                 std::int32_t* indexes, std::int32_t* kinds, std::int32_t* status) {
    using namespace charts;
    *status = CHART_DONE;
    if (*n < 3) {
        *status = CHART_BADARG;
        return;
    }
    if (kinds[0] == KIND_STRING) {
        std::string title = blockText(pool, state, indexes[0]);
        auto len = static_cast<std::int32_t>(title.size());
        // A main title that ISNONE recognises is sent as empty text; the axis titles are not
        // tested this way.
        if (ISNONE(title.data(), 1, &len) != 0) title.clear();
        if (!sendTitle(CHART2TITLE, handle, title)) {
            *status = CHART_CALLBACK;
            return;
        }
    } else if (kinds[0] != KIND_OMITTED) {
        *status = CHART_BADARG;
        return;
    }
    // An omitted axis title is still sent, as empty text, whereas an omitted main title sends
    // nothing. A wrong kind here gives CHART_CALLBACK, not the CHART_BADARG of the main title.
    for (std::int32_t i = 1; i <= 2; ++i) {
        if (kinds[i] != KIND_STRING && kinds[i] != KIND_OMITTED) {
            *status = CHART_CALLBACK;
            return;
        }
        const std::string text = kinds[i] == KIND_STRING ? blockText(pool, state, indexes[i]) : std::string();
        if (!sendTitle(i == 1 ? CHART2XAXISTITLE : CHART2YAXISTITLE, handle, text)) {
            *status = CHART_CALLBACK;
            return;
        }
    }
}

void CHARTSTBAR(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle,
                std::int32_t* direction, std::int32_t* n, std::int32_t* indexes,
                std::int32_t* kinds, std::int32_t* status) {
    // The vectors and strings of the builder can throw; every exception becomes a status here, so
    // none crosses the C interface.
    try {
        *status = charts::stackedBars(pool, state, handle, *direction, *n, indexes, kinds);
    } catch (const std::bad_alloc&) {
        *status = charts::CHART_NOMEMORY;
    } catch (...) {
        *status = charts::CHART_CALLBACK;
    }
}

void CHARTGANTT(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle, std::int32_t* n,
                std::int32_t* indexes, std::int32_t* kinds, std::int32_t* status) {
    // As in CHARTSTBAR, a failed allocation becomes CHART_NOMEMORY and any other exception
    // CHART_CALLBACK.
    try {
        *status = charts::gantt(pool, state, handle, *n, indexes, kinds);
    } catch (const std::bad_alloc&) {
        *status = charts::CHART_NOMEMORY;
    } catch (...) {
        *status = charts::CHART_CALLBACK;
    }
}

}  // extern "C"
