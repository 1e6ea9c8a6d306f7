#include "engine/datalinks/database_link.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/core/value_transfer.h"
#include "engine/datalinks/link_library.h"
#include "engine/datalinks/pointer_memory.h"
#include "engine/datalinks/single_values.h"
#include "engine/eval/value_services.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/tabular_report.h"
#include "links/database/kesmdb.h"

namespace {

#ifndef KESMO_DATABASE_LINK
#error "KESMO_DATABASE_LINK names the database link's library file"
#endif

// The database link's entries, from its library opened at first use; all or none.
struct Database {
    decltype(&ODBCINIT) init = nullptr;
    decltype(&ODBCDSRC) source = nullptr;
    decltype(&ODBCGETS) get = nullptr;
    decltype(&ODBCPUT) put = nullptr;
    decltype(&ODBCEND) end = nullptr;
};

const Database& databaseLink() {
    static const Database link = [] {
        Database d;
        void* lib = linklib::open(KESMO_DATABASE_LINK);
        using linklib::function;
        d.init = function<decltype(d.init)>(lib, "ODBCINIT");
        d.source = function<decltype(d.source)>(lib, "ODBCDSRC");
        d.get = function<decltype(d.get)>(lib, "ODBCGETS");
        d.put = function<decltype(d.put)>(lib, "ODBCPUT");
        d.end = function<decltype(d.end)>(lib, "ODBCEND");
        if (!d.source || !d.get || !d.put || !d.end) d = Database{};
        return d;
    }();
    return link;
}

constexpr std::int32_t MSG_SERVER = 38;     // the database's own message in ERRTEXT
constexpr std::int32_t MSG_ARGS = 45;       // an unusable @ODBC( argument list
constexpr std::int32_t MSG_LENGTHS = 143;   // objects of different lengths

void setText(char* field, std::string_view t) {
    const std::size_t n = std::min<std::size_t>(t.size(), KSM_TEXTLEN);
    std::memcpy(field, t.data(), n);
    field[n] = '\0';
}

std::int32_t len32(const std::string& s) { return static_cast<std::int32_t>(s.size()); }

std::string joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all.append(n).push_back('\0');
    return all;
}

// Opens the source named in ERRTEXT terms: 0, or the message number.
std::int32_t openSource(std::int32_t* pool, KSMTYPE* state, const std::string& source) {
    if (source.empty()) return MSG_ARGS;
    std::int32_t len = len32(source), status = 0;
    ODBCOPEN(pool, state, source.c_str(), &len, &status);
    return status == 0 ? 0 : MSG_SERVER;
}

// Long texts (a data source) stay on one line.
void line(KSMTYPE* state, const std::string& text) {
    const std::int32_t saved = state->OPTIONCOPIES.LINLEN;
    state->OPTIONCOPIES.LINLEN = KSM_TEXTLEN;
    PUTLINE(state, &state->CUROUTPUT, text.c_str(), len32(text));
    state->OPTIONCOPIES.LINLEN = saved;
}

std::string count7(std::int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%7d", n);
    return buf;
}

void exportSummary(KSMTYPE* state, const std::string& source, const std::string& table,
                   const std::vector<std::string>& columns, std::int32_t ours,
                   std::int32_t theirs) {
    if (state->OPTIONCOPIES.OUTLEVEL != 0) return;
    line(state, "  Export Summary Report");
    line(state, "  ---------------------");
    line(state, "  Transfer Method:       ODBC BASED");
    // A connection string may carry a login: only its driver part is shown.
    std::string shown = source;
    if (source.find('=') != std::string::npos) {
        std::string kept;
        std::size_t from = 0;
        while (from <= source.size()) {
            const std::size_t end = std::min(source.find(';', from), source.size());
            std::string part = source.substr(from, end - from);
            std::string key = part.substr(0, part.find('='));
            for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (key != "PWD" && key != "PASSWORD" && !part.empty()) kept += (kept.empty() ? "" : ";") + part;
            from = end + 1;
        }
        shown = kept;
    }
    line(state, "  ODBC Data Source:      " + shown);
    line(state, "  Data Table Name:       " + table);
    line(state, "  Columns Specified:        " + count7(static_cast<std::int32_t>(columns.size())));
    for (const std::string& c : columns) line(state, "     " + c);
    line(state, "  KESMO Column Length:      " + count7(ours));
    line(state, "  Database Column Length:   " + count7(theirs));
    std::int32_t two = 2;
    PUTBLANKS(state, &state->CUROUTPUT, &two);
}

std::string memberOf(std::int32_t* pool, const KSMTYPE* s, std::int32_t primitiveSet, std::int32_t i) {
    return std::string(settab::memberName(
        pool, s, settab::get(pool, s, &KSMTYPE::SETMEMBERSTART, primitiveSet) + i - 1));
}

// The set attribute a is defined on; 0 when none.
std::int32_t setOfAttribute(std::int32_t* pool, const KSMTYPE* s, std::int32_t a) {
    for (std::int32_t q = 1; q <= std::min(s->NUMSETS, s->SETCAP); ++q) {
        const std::int32_t first = settab::get(pool, s, &KSMTYPE::SETATTRSTART, q);
        if (first >= 1 && a >= first && a < first + settab::attributes(pool, s, q)) return q;
    }
    return 0;
}

std::int32_t fail(std::int32_t* pool, KSMTYPE* state, std::int32_t message) {
    ERRMSH(pool, state, &message);
    return 1;
}

}  // namespace

extern "C" {

void ODBCOPEN(std::int32_t* pool, KSMTYPE* state, const char* source, std::int32_t* length,
              std::int32_t* status) {
    *status = 0;
    const std::string_view wanted(source, static_cast<std::size_t>(std::max(*length, 0)));
    if (state->DBLINKOPEN > 0 && state->DBHANDLE != 0 && settab::holds(state, state->DBLINKTEXT) &&
        state->DBLINKOPEN == *length &&
        std::string_view(blockPtr<char>(pool, state, state->DBLINKTEXT),
                         static_cast<std::size_t>(*length)) == wanted)
        return;
    ODBCCLOSE(state);
    if (databaseLink().init != nullptr) databaseLink().init(&state->DBHANDLE);
    if (state->DBHANDLE == 0) {
        setText(state->ERRTEXT, "Could not initialize database object.");
        *status = 1;
        return;
    }
    setText(state->ERRTEXT, " ");
    const std::string src(wanted);
    std::int32_t srcLen = len32(src), st = 0;
    char message[KESMDB_MESSAGE_LEN] = {};
    databaseLink().source(&state->DBHANDLE, src.c_str(), &srcLen, state->DBUSERID, &state->DBUSERLEN,
             state->DBPASSWORD, &state->DBPWDLEN, &st, message);
    if (st > 0) {
        setText(state->ERRTEXT, message);
        databaseLink().end(&state->DBHANDLE);
        *status = 2;
        return;
    }
    RLSBLK(state, &state->DBLINKTEXT);
    std::int32_t type = BT_CHAR, room = std::max(1, *length), h = 0, st2 = 0;
    SETBLK(&type, &room, pool, state, &h, &st2);
    if (st2 != 0 || h <= 0) {
        RLSBLK(state, &h);
        databaseLink().end(&state->DBHANDLE);
        *status = 1;
        return;
    }
    std::memcpy(blockPtr<char>(pool, state, h), src.data(), src.size());
    state->DBLINKTEXT = h;
    state->DBLINKOPEN = *length;
}

void ODBCCLOSE(KSMTYPE* state) {
    if (state->DBHANDLE != 0 && databaseLink().end != nullptr) databaseLink().end(&state->DBHANDLE);
    state->DBHANDLE = 0;
    state->DBLINKOPEN = 0;
}

}  // extern "C"

namespace dblink {

std::string defaultSource(std::int32_t* pool, const KSMTYPE* state) {
    if (state->TITLEBLK <= 0 || state->TITLELEN <= 0) return {};
    return std::string(blockPtr<const char>(pool, state, state->TITLEBLK),
                       static_cast<std::size_t>(state->TITLELEN));
}

std::int32_t readCells(std::int32_t* pool, KSMTYPE* state, const std::string& source,
                       const std::string& table, const std::vector<std::string>& columns,
                       std::vector<std::string>& cells) {
    cells.clear();
    if (table.empty() || columns.empty()) return MSG_ARGS;
    if (const std::int32_t m = openSource(pool, state, source); m != 0) return m;
    const std::string cols = joined(columns);
    std::int32_t tl = len32(table), nc = static_cast<std::int32_t>(columns.size());
    std::int32_t width = KESMDB_NAME_WIDTH, capacity = 0, delivered = 0, available = 0, st = 0;
    std::vector<char> names;
    char message[KESMDB_MESSAGE_LEN] = {};
    for (;;) {
        databaseLink().get(&state->DBHANDLE, table.c_str(), &tl, cols.data(), &nc, names.data(), &width,
                 &capacity, &delivered, &available, &st, message);
        if (st > 0) {
            setText(state->ERRTEXT, message);
            return MSG_SERVER;
        }
        if (available <= capacity) break;
        capacity = available;
        names.assign(static_cast<std::size_t>(capacity) * KESMDB_NAME_WIDTH, ' ');
    }
    for (std::int32_t k = 0; k < delivered; ++k) {
        std::string_view v(names.data() + static_cast<std::size_t>(k) * KESMDB_NAME_WIDTH,
                           KESMDB_NAME_WIDTH);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        cells.emplace_back(v);
    }
    return 0;
}

std::int32_t exportValues(std::int32_t* pool, KSMTYPE* state, std::int32_t single,
                          const std::vector<std::int32_t>& objects,
                          const std::vector<std::int32_t>& types,
                          const std::vector<std::string>& args, bool quiet) {
    auto give = [&](std::int32_t m) { return quiet ? m : fail(pool, state, m); };
    std::string source = !args.empty() && !args[0].empty() ? args[0] : defaultSource(pool, state);
    std::string table = args.size() > 1 ? args[1] : std::string();
    // The columns each object fills: a set one per index position (member names), any
    // other object one of numbers.
    std::vector<std::string> names;
    std::vector<std::int32_t> isText;
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<double>> numbers;
    std::int32_t rows = -1;
    auto sameLength = [&](std::int32_t n, const std::string& what) {
        if (rows >= 0 && n != rows) {
            setText(state->ERRTEXT, what);
            return false;
        }
        rows = n;
        return true;
    };
    if (single < 0) {
        const double v = linkvalues::single(state, single);
        if (args.size() != 3) return give(MSG_ARGS);
        names.push_back(args[2]);
        isText.push_back(0);
        numbers.push_back({v});
        texts.emplace_back();
        rows = 1;
    } else {
        for (std::size_t k = 0; k < objects.size(); ++k) {
            const std::int32_t o = objects[k], t = types[k];
            if (t == OBJ_SET) {
                if (table.empty()) table = msgfmt::symbolName(pool, state, SYMKIND_SET, o);
                const std::int32_t d = settab::dimension(pool, state, o);
                const std::int32_t n = settab::count(pool, state, o);
                if (!sameLength(n, msgfmt::symbolName(pool, state, SYMKIND_SET, o)))
                    return give(MSG_LENGTHS);
                std::vector<std::int32_t> tuple(static_cast<std::size_t>(d));
                for (std::int32_t j = 1; j <= d; ++j) {
                    const std::int32_t p = settab::positionSet(pool, state, o, j);
                    names.push_back(msgfmt::symbolName(pool, state, SYMKIND_SET, p));
                    isText.push_back(1);
                    texts.emplace_back();
                    numbers.emplace_back();
                }
                for (std::int32_t i = 1; i <= n; ++i) {
                    settab::memberTuple(pool, state, o, i, tuple.data());
                    for (std::int32_t j = 1; j <= d; ++j)
                        texts[texts.size() - static_cast<std::size_t>(d - j + 1)].push_back(
                            memberOf(pool, state, settab::positionSet(pool, state, o, j), tuple[static_cast<std::size_t>(j - 1)]));
                }
                continue;
            }
            if (t < 0 || t >= OBJ_SET) return give(MSG_ARGS);
            const std::int32_t kind = t < OBJ_ATTR ? SYMKIND_SCALAR : t < OBJ_ROW ? SYMKIND_ATTR : SYMKIND_ROW;
            const std::string name = msgfmt::symbolName(pool, state, kind, o);
            std::int32_t block = 0, used = 0, cap = 0, count = 0, st = 0, len = len32(name), type = t;
            GETOBJVALUES(pool, state, &block, &type, name.c_str(), &len, &used, &cap, &count, &st);
            std::vector<double> v;
            if (st == 0 && block > 0) v.assign(blockPtr<double>(pool, state, block), blockPtr<double>(pool, state, block) + used);
            RLSBLK(state, &block);
            if (st > 0) return quiet ? -1 : st;
            if (!sameLength(static_cast<std::int32_t>(v.size()), name)) return give(MSG_LENGTHS);
            if (table.empty() && kind == SYMKIND_ATTR) {
                const std::int32_t q = setOfAttribute(pool, state, o);
                if (q > 0) table = msgfmt::symbolName(pool, state, SYMKIND_SET, q);
            }
            names.push_back(name);
            isText.push_back(0);
            numbers.push_back(std::move(v));
            texts.emplace_back();
        }
        // Named columns replace the objects' names one for one.
        if (args.size() > 2) {
            if (args.size() != names.size() + 2) return give(MSG_ARGS);
            for (std::size_t j = 0; j < names.size(); ++j)
                if (!args[j + 2].empty()) names[j] = args[j + 2];
        }
    }
    if (source.empty() || table.empty()) return give(MSG_ARGS);
    if (const std::int32_t m = openSource(pool, state, source); m != 0) return give(m);
    rows = std::max(rows, 0);
    std::vector<double> numCells;
    std::vector<char> textCells;
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::size_t j = 0; j < names.size(); ++j) {
            const auto rr = static_cast<std::size_t>(r);
            if (isText[j] != 0) {
                std::string cell = texts[j][rr];
                cell.resize(KESMDB_NAME_WIDTH, ' ');
                textCells.insert(textCells.end(), cell.begin(), cell.end());
            } else {
                numCells.push_back(numbers[j][rr]);
            }
        }
    }
    const std::string cols = joined(names);
    std::int32_t tl = len32(table), nc = static_cast<std::int32_t>(names.size());
    std::int32_t width = KESMDB_NAME_WIDTH, total = 0, option = 0, st = 0;
    char message[KESMDB_MESSAGE_LEN] = {};
    databaseLink().put(&state->DBHANDLE, table.c_str(), &tl, cols.data(), &nc, isText.data(), numCells.data(),
            textCells.data(), &width, &rows, &total, &option, &st, message);
    if (st > 0) {
        setText(state->ERRTEXT, message);
        return give(MSG_SERVER);
    }
    exportSummary(state, source, table, names, rows, rows);
    return 0;
}

}  // namespace dblink
