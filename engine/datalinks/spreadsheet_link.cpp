#include "engine/datalinks/spreadsheet_link.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/link_library.h"
#include "engine/datalinks/pointer_memory.h"
#include "engine/datalinks/single_values.h"
#include "engine/datalinks/spreadsheet_export_summary.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/tabular_report.h"
#include "links/spreadsheet/kesmxl.h"

namespace sheetlink {

namespace {

constexpr std::int32_t MSG_MEMORY = 0;
constexpr std::int32_t MSG_NORANGE = 13;
constexpr std::int32_t MSG_DISCONTINUOUS = 27;
constexpr std::int32_t MSG_GENERAL = 30;
constexpr std::int32_t MSG_NOFILE = 48;
constexpr std::int32_t MSG_NOLINK = 133;
constexpr std::int32_t MSG_RANGECOUNT = 167;
constexpr std::int32_t MSG_NOROOM = 175;
constexpr std::int32_t MSG_TOOSMALL = 224;
constexpr std::int32_t kNameWidth = 64;

#ifndef KESMO_WORKBOOK_LINK
#error "KESMO_WORKBOOK_LINK names the workbook link's library file"
#endif

// The workbook link's entries, from its library opened at first use; all or none.
struct Workbook {
    decltype(&XLXINIT) init = nullptr;
    decltype(&XLXOPENFILE) openFile = nullptr;
    decltype(&XLXGETNAMEOFACTIVEWORKBOOK) activeName = nullptr;
    decltype(&XLXGETSET) getSet = nullptr;
    decltype(&XLXGETVALUES) getValues = nullptr;
    decltype(&XLXPUTSET) putSet = nullptr;
    decltype(&XLXPUTVALUES) putValues = nullptr;
    decltype(&XLXEXIT) exit = nullptr;
};

const Workbook& workbookLink() {
    static const Workbook link = [] {
        Workbook w;
        void* lib = linklib::open(KESMO_WORKBOOK_LINK);
        using linklib::function;
        w.init = function<decltype(w.init)>(lib, "XLXINIT");
        w.openFile = function<decltype(w.openFile)>(lib, "XLXOPENFILE");
        w.activeName = function<decltype(w.activeName)>(lib, "XLXGETNAMEOFACTIVEWORKBOOK");
        w.getSet = function<decltype(w.getSet)>(lib, "XLXGETSET");
        w.getValues = function<decltype(w.getValues)>(lib, "XLXGETVALUES");
        w.putSet = function<decltype(w.putSet)>(lib, "XLXPUTSET");
        w.putValues = function<decltype(w.putValues)>(lib, "XLXPUTVALUES");
        w.exit = function<decltype(w.exit)>(lib, "XLXEXIT");
        if (!w.openFile || !w.activeName || !w.getSet || !w.getValues || !w.putSet ||
            !w.putValues || !w.exit)
            w = Workbook{};
        return w;
    }();
    return link;
}

void setText(char* field, std::string_view t) {
    const std::size_t n = std::min<std::size_t>(t.size(), KSM_TEXTLEN);
    std::memcpy(field, t.data(), n);
    field[n] = '\0';
}

std::string trimmed(std::string_view t) {
    const std::size_t a = t.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return std::string(t.substr(a, t.find_last_not_of(' ') + 1 - a));
}

// The message of a failed range operation; its range name kept for it.
std::int32_t rangeFailure(KSMTYPE* state, std::int32_t answer, const std::string& range) {
    setText(state->ERRTEXT, range);
    switch (answer) {
    case XLX_NOT_FOUND: return MSG_NORANGE;
    case XLX_DISCONTINUOUS: return MSG_DISCONTINUOUS;
    case XLX_NO_MEMORY: return MSG_NOROOM;
    case XLX_FAILED: return MSG_NOLINK;
    default: return MSG_GENERAL;
    }
}

// Starts the link and opens the workbook; 0 or a message number.
std::int32_t openWorkbook(KSMTYPE* state, std::string& workbook) {
    const Workbook& link = workbookLink();
    if (link.init == nullptr || link.init(&state->SSHANDLE) == 0) return MSG_NOLINK;
    if (workbook.empty()) {
        std::string active(XLX_TEXT_LEN + 1, '\0');
        workbookLink().activeName(&state->SSHANDLE, active.data());
        workbook = active.c_str();
        if (workbook.empty()) {
            setText(state->ERRFILE, workbook);
            return MSG_NOFILE;
        }
    }
    if ((workbookLink().openFile(&state->SSHANDLE, workbook.c_str()) & 1) == 0) {
        setText(state->ERRFILE, workbook);
        return MSG_NOFILE;
    }
    return 0;
}

std::string memberOf(std::int32_t* pool, const KSMTYPE* s, std::int32_t primitiveSet, std::int32_t i) {
    return std::string(settab::memberName(
        pool, s, settab::get(pool, s, &KSMTYPE::SETMEMBERSTART, primitiveSet) + i - 1));
}

std::int32_t report(std::int32_t* pool, KSMTYPE* state, std::int32_t message) {
    ERRMSH(pool, state, &message);
    return message == MSG_MEMORY ? 1 : message;
}

}  // namespace

std::int32_t readRange(KSMTYPE* state, const std::string& workbook, const std::string& range,
                       bool names, std::vector<std::string>& texts, std::vector<double>& numbers) {
    std::string book = workbook;
    if (const std::int32_t m = openWorkbook(state, book); m != 0) return m;
    if (names) {
        std::int32_t capacity = 100, width = kNameWidth, count = 0;
        std::vector<char> buffer;
        std::int32_t answer = 0;
        for (int tries = 0; tries < 4; ++tries) {
            buffer.assign(static_cast<std::size_t>(capacity) * kNameWidth, ' ');
            answer = workbookLink().getSet(&state->SSHANDLE, range.c_str(), buffer.data(), &capacity, &width, &count);
            if (answer != XLX_TOO_SMALL) break;
            capacity = std::max(count, capacity + 1);
        }
        if (answer != XLX_OK) return rangeFailure(state, answer, range);
        for (std::int32_t k = 0; k < count; ++k) {
            std::string n = trimmed(std::string_view(buffer.data() + std::size_t(k) * kNameWidth, kNameWidth));
            if (!n.empty()) texts.push_back(std::move(n));
        }
        return 0;
    }
    std::int32_t capacity = 100, count = 0, needed = 0, more = 0, answer = 0;
    std::vector<double> buffer;
    for (int tries = 0; tries < 4; ++tries) {
        buffer.assign(static_cast<std::size_t>(capacity), 0.0);
        answer = workbookLink().getValues(&state->SSHANDLE, range.c_str(), buffer.data(), &capacity, &count,
                              &needed, &more);
        if (answer != XLX_OK || more == 0) break;
        capacity = std::max(needed + 1, 1024);
    }
    if (answer != XLX_OK) return rangeFailure(state, answer, range);
    numbers.assign(buffer.begin(), buffer.begin() + std::min(count, capacity));
    return 0;
}

std::int32_t exportValues(std::int32_t* pool, KSMTYPE* state,
                          const std::vector<std::int32_t>& objects,
                          const std::vector<std::int32_t>& types,
                          const std::vector<std::string>& args, bool quiet) {
    // Quietly, the message is left to the caller: its number (memory: MSG_NOROOM).
    auto give = [&](std::int32_t m) { return quiet ? (m == MSG_MEMORY ? MSG_NOROOM : m) : report(pool, state, m); };
    std::string workbook = args.empty() ? std::string() : args.front();
    const auto count = static_cast<std::int32_t>(objects.size());
    // One range per object; with the workbook alone, ranges are named after the objects.
    if (args.size() > 1 && static_cast<std::int32_t>(args.size()) - 1 != count) {
        state->ERRINT1 = static_cast<std::int32_t>(args.size()) - 1;
        state->ERRINT2 = count;
        return give(MSG_RANGECOUNT);
    }
    if (const std::int32_t m = openWorkbook(state, workbook); m != 0) return give(m);
    std::string rangeNames;
    std::vector<std::int32_t> ends;
    std::int32_t found = 0, mismatches = 0, transferred = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t o = objects[static_cast<std::size_t>(k)];
        const std::int32_t t = types[static_cast<std::size_t>(k)];
        const std::int32_t kind = t < OBJ_ATTR ? SYMKIND_SCALAR
                                  : t < OBJ_ROW ? SYMKIND_ATTR
                                  : t < OBJ_SET ? SYMKIND_ROW
                                                : SYMKIND_SET;
        if (t < 0 || t > OBJ_SET) return give(MSG_GENERAL);
        const std::string name = msgfmt::symbolName(pool, state, kind, o);
        const std::string range =
            args.size() > 1 && !args[static_cast<std::size_t>(k) + 1].empty() ? args[static_cast<std::size_t>(k) + 1] : name;
        std::int32_t answer = 0, cells = 0, values = 0;
        if (kind == SYMKIND_SET) {
            // Member names row by row, one index position per column.
            const std::int32_t d = std::max(1, settab::dimension(pool, state, o));
            const std::int32_t n = settab::count(pool, state, o);
            std::vector<std::int32_t> tuple(static_cast<std::size_t>(d));
            std::string slots;
            for (std::int32_t i = 1; i <= n; ++i) {
                settab::memberTuple(pool, state, o, i, tuple.data());
                for (std::int32_t j = 1; j <= d; ++j) {
                    const std::int32_t p = d == 1 ? o : settab::positionSet(pool, state, o, j);
                    std::string m = memberOf(pool, state, p, tuple[static_cast<std::size_t>(j - 1)]);
                    m.resize(kNameWidth, ' ');
                    slots += m;
                }
            }
            values = n * d;
            std::int32_t width = kNameWidth;
            answer = workbookLink().putSet(&state->SSHANDLE, range.c_str(), slots.data(), &width, &values, &cells);
        } else {
            std::int32_t block = 0, used = 0, cap = 0, got = 0, st = 0, type = t;
            auto len = static_cast<std::int32_t>(name.size());
            GETOBJVALUES(pool, state, &block, &type, name.c_str(), &len, &used, &cap, &got, &st);
            std::vector<double> v;
            if (st == 0 && block > 0) v.assign(blockPtr<double>(pool, state, block), blockPtr<double>(pool, state, block) + used);
            RLSBLK(state, &block);
            if (st > 0) return quiet ? -1 : st;
            values = static_cast<std::int32_t>(v.size());
            answer = workbookLink().putValues(&state->SSHANDLE, range.c_str(), v.data(), &values, &cells);
        }
        if (answer != XLX_OK) return give(rangeFailure(state, answer, range));
        if (cells < values) {
            setText(state->ERRTEXT, range);
            state->ERRINT1 = cells;
            state->ERRINT2 = values;
            return give(MSG_TOOSMALL);
        }
        ++found;
        if (cells != values) ++mismatches;
        transferred += values;
        rangeNames += range;
        ends.push_back(static_cast<std::int32_t>(rangeNames.size()));
    }
    auto len = static_cast<std::int32_t>(workbook.size());
    auto ranges = static_cast<std::int32_t>(ends.size());
    OLEEXPSUMMARY(state, workbook.c_str(), &len, &ranges, rangeNames.c_str(), ends.data(), &found,
                  &mismatches, &transferred);
    return 0;
}

std::int32_t exportSingle(std::int32_t* pool, KSMTYPE* state, std::int32_t code,
                          const std::vector<std::string>& args) {
    if (args.size() != 2 || args[1].empty()) {
        state->ERRINT1 = static_cast<std::int32_t>(args.size()) - 1;
        state->ERRINT2 = 1;
        return report(pool, state, MSG_RANGECOUNT);
    }
    std::string workbook = args[0];
    const std::string& range = args[1];
    if (const std::int32_t m = openWorkbook(state, workbook); m != 0) return report(pool, state, m);
    double value = linkvalues::single(state, code);
    std::int32_t values = 1, cells = 0;
    const std::int32_t answer = workbookLink().putValues(&state->SSHANDLE, range.c_str(), &value, &values, &cells);
    if (answer != XLX_OK) return report(pool, state, rangeFailure(state, answer, range));
    if (cells < values) {
        setText(state->ERRTEXT, range);
        state->ERRINT1 = cells;
        state->ERRINT2 = values;
        return report(pool, state, MSG_TOOSMALL);
    }
    auto len = static_cast<std::int32_t>(workbook.size());
    std::int32_t ranges = 1, found = 1, mismatches = cells != values ? 1 : 0;
    const auto end = static_cast<std::int32_t>(range.size());
    OLEEXPSUMMARY(state, workbook.c_str(), &len, &ranges, range.c_str(), &end, &found,
                  &mismatches, &values);
    return 0;
}

void close(KSMTYPE* state) {
    if (state->SSHANDLE != 0 && workbookLink().exit != nullptr) workbookLink().exit(&state->SSHANDLE);
}

}  // namespace sheetlink
