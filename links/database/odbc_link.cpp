// The database link over the ODBC driver manager. Names of tables and columns are quoted as
// SQL identifiers and every value travels as a bound parameter, so nothing read from a
// model or a database ever becomes SQL text.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "links/database/kesmdb.h"

namespace {

constexpr std::uint32_t kMagic = 0x6b646231;  // marks a live link

// The state behind a link handle, which is this object's address stored as an integer. It owns
// both ODBC handles. The destructor must go from the inside out, because ODBC refuses to free a
// connection that is still open or an environment that still has connections.
struct Link {
    std::uint32_t magic = kMagic;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;

    // Clearing the flag makes a second call harmless, so both a reconnect and the destructor can
    // call this.
    void disconnect() {
        if (connected) SQLDisconnect(dbc);
        connected = false;
    }
    ~Link() {
        disconnect();
        if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
        magic = 0;
    }
};

// A driver that looks its settings up loads the ODBC installer library and unloads it with
// itself, and what the library read stays allocated with nothing left to free it. Loaded
// for the whole run, the library keeps it.
void keepInstallerLoaded() {
    // The initializer of a static local runs once per process, so later links skip the search. The
    // names are tried in order and the first that loads ends it. RTLD_NODELETE keeps the library
    // mapped even after its last user closes it.
    static const bool loaded = [] {
        for (const char* name : {"libodbcinst.so.2", "libodbcinst.so.1", "libodbcinst.so"})
            if (dlopen(name, RTLD_LAZY | RTLD_NODELETE) != nullptr) return true;
        return false;
    }();
    // The outcome is deliberately ignored: a link can be made without the installer library.
    static_cast<void>(loaded);
}

// Turns a caller's handle back into a Link. A null address, a zero handle or an object without the
// mark gives nullptr, which the callers report as status 1 or, in ODBCEND, pass over.
Link* linkOf(const std::int64_t* handle) {
    if (handle == nullptr || *handle == 0) return nullptr;
    auto* link = reinterpret_cast<Link*>(static_cast<std::uintptr_t>(*handle));
    return link->magic == kMagic ? link : nullptr;
}

// Cuts the text to 799 characters so that the closing NUL still fits the 800-character buffer. An
// empty text clears the message of an earlier call.
void putMessage(char* message, std::string_view text) {
    if (message == nullptr) return;
    const std::size_t n = std::min<std::size_t>(text.size(), KESMDB_MESSAGE_LEN - 1);
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
}

// The driver's own account of the last failure on a handle.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    std::string all;
    // ODBC numbers diagnostic records from 1. At most four are joined with blanks, and the first
    // one that is missing ends the loop.
    for (SQLSMALLINT rec = 1; rec <= 4; ++rec) {
        SQLCHAR state[6] = {};
        SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, h, rec, state, &native, text, sizeof text, &len)))
            break;
        if (!all.empty()) all += ' ';
        all += reinterpret_cast<const char*>(text);
    }
    return all.empty() ? std::string("The database reported a failure without a message.") : all;
}

// The length is an upper limit, not an exact size: a NUL before it ends the text, so length 10
// over "abc" gives "abc". With a null or negative length the text must be NUL-terminated.
std::string textOf(const char* t, const std::int32_t* len) {
    if (t == nullptr) return {};
    const std::size_t cap = len != nullptr && *len >= 0 ? static_cast<std::size_t>(*len) : std::strlen(t);
    return std::string(t, strnlen(t, cap));
}

// Only the end is trimmed, so leading blanks survive: " AB  " becomes " AB", and an all-blank cell
// becomes empty.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return std::string(s);
}

// An SQL identifier: double quotes around it, each quote inside doubled.
std::string quoted(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

// Splits names that lie one after another, each ended by its NUL: "A\0B\0" with a count of 2 gives
// A and B. The count must not exceed the names present, since nothing else marks the end. Null
// arguments give an empty list, which selectAll and replaceRows reject.
std::vector<std::string> columnList(const char* columns, const std::int32_t* ncols) {
    std::vector<std::string> list;
    const char* c = columns;
    for (std::int32_t j = 0; c != nullptr && ncols != nullptr && j < *ncols; ++j) {
        list.emplace_back(c);
        c += list.back().size() + 1;
    }
    return list;
}

// A connection-string value in braces when it holds what would end or split it.
std::string attributeValue(const std::string& v) {
    // A leading blank also calls for braces. Inside them a closing brace is doubled, so a;b}
    // becomes {a;b}}}, while a plain value such as ann is returned unchanged.
    if (v.find_first_of(";{}=") == std::string::npos && (v.empty() || v.front() != ' ')) return v;
    std::string b = "{";
    for (char c : v) {
        if (c == '}') b += '}';
        b += c;
    }
    return b + '}';
}

// Thrown by the helpers below and turned into status 2 with this text by guarded.
struct Failure {
    std::string text;
};

// Owns one statement handle, so that a throw halfway through a query still frees it. It cannot be
// copied, because two owners would free the same handle twice.
class Statement {
public:
    explicit Statement(Link& link) {
        // When the allocation fails there is no statement to ask, so the reason is read from the
        // connection.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link.dbc, &h_)))
            throw Failure{diagnostics(SQL_HANDLE_DBC, link.dbc)};
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, h_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // SQL_NO_DATA counts as success because ODBC 3 returns it for a DELETE that matches no rows,
    // and emptying an already empty table must not fail.
    void check(SQLRETURN r) const {
        if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) throw Failure{diagnostics(SQL_HANDLE_STMT, h_)};
    }
    void run(const std::string& sql) {
        check(SQLExecDirect(h_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));
    }
    SQLHSTMT h() const { return h_; }

private:
    SQLHSTMT h_ = SQL_NULL_HSTMT;
};

// Keeps an SQL NULL apart from an empty text. ODBCGETD names the NULL's record in an error, while
// ODBCGETS delivers it as a blank slot.
struct Cell {
    bool null = false;
    std::string text;
};

// Every record of the columns, as texts.
std::vector<std::vector<Cell>> selectAll(Link& link, const std::string& table,
                                        const std::vector<std::string>& cols) {
    if (cols.empty()) throw Failure{"No column named for table " + table + "."};
    // Qualified by the table, a missing column is an error: some databases take a lone
    // quoted name they cannot find for a text constant.
    const std::string from = quoted(table);
    std::string sql = "SELECT ";
    for (std::size_t j = 0; j < cols.size(); ++j) sql += (j ? ", " : "") + from + "." + quoted(cols[j]);
    sql += " FROM " + from;
    Statement st(link);
    st.run(sql);
    std::vector<std::vector<Cell>> rows;
    for (;;) {
        const SQLRETURN r = SQLFetch(st.h());
        // The end of the records must be tested before check(), which lets SQL_NO_DATA pass;
        // otherwise the loop would go on past the last record.
        if (r == SQL_NO_DATA) break;
        st.check(r);
        std::vector<Cell> row(cols.size());
        for (std::size_t j = 0; j < cols.size(); ++j) {
            std::string value;
            char buf[256];
            // SQLGetData hands out a long value in pieces, each of at most 255 characters plus a
            // NUL. It returns SQL_SUCCESS_WITH_INFO while more is left and SQL_SUCCESS with the
            // last piece. A value of 300 single-byte characters arrives as 255 and then 45.
            for (;;) {
                SQLLEN ind = 0;
                const SQLRETURN g = SQLGetData(st.h(), static_cast<SQLUSMALLINT>(j + 1), SQL_C_CHAR,
                                               buf, sizeof buf, &ind);
                if (g == SQL_NO_DATA) break;
                st.check(g);
                if (ind == SQL_NULL_DATA) {
                    row[j].null = true;
                    break;
                }
                value += std::string(buf, strnlen(buf, sizeof buf));
                if (g == SQL_SUCCESS) break;
            }
            row[j].text = std::move(value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Replaces the rows of a table in one transaction.
void replaceRows(Link& link, const std::string& table, const std::vector<std::string>& cols,
                 const std::vector<bool>& isText, const double* numbers, const char* texts,
                 std::int32_t width, std::int32_t rows) {
    if (cols.empty()) throw Failure{"No column named for table " + table + "."};
    // With autocommit on, the DELETE would be final before the first INSERT ran, and a failing row
    // would leave the table without its old contents.
    SQLSetConnectAttr(link.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    // Runs on each way out, thrown or not. The rollback has to precede the switch back to
    // autocommit, because ODBC commits an open transaction when autocommit is turned on. As
    // restore is declared before the statements, they are freed before it acts.
    struct Restore {
        Link& l;
        bool done = false;
        ~Restore() {
            if (!done) SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_ROLLBACK);
            SQLSetConnectAttr(l.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        }
    } restore{link};
    {
        // The block frees the DELETE's statement before the INSERT is prepared.
        Statement del(link);
        del.run("DELETE FROM " + quoted(table));
    }
    // Table T with columns A and B gives INSERT INTO "T" ("A", "B") VALUES (?, ?). The statement
    // is prepared once and executed for each row.
    std::string sql = "INSERT INTO " + quoted(table) + " (";
    std::string marks;
    for (std::size_t j = 0; j < cols.size(); ++j) {
        sql += (j ? ", " : "") + quoted(cols[j]);
        marks += j ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    Statement ins(link);
    ins.check(SQLPrepare(ins.h(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
    std::int32_t numCols = 0, textCols = 0;
    // The text cells and the numeric cells lie in separate arrays, so each kind needs its own
    // number of columns per record to find a row.
    for (bool t : isText) (t ? textCols : numCols) += 1;
    // ODBC reads bound parameters only when SQLExecute runs, so these buffers must outlive the
    // binding. They get their full size here because growing them later would move values already
    // bound.
    std::vector<double> num(cols.size());
    std::vector<std::string> txt(cols.size());
    std::vector<SQLLEN> ind(cols.size());
    for (std::int32_t r = 0; r < rows; ++r) {
        std::int32_t nj = 0, tj = 0;
        for (std::size_t j = 0; j < cols.size(); ++j) {
            const auto p = static_cast<SQLUSMALLINT>(j + 1);
            if (isText[j]) {
                // With two text columns of width 8, the second text cell of row 3 (counted from 0)
                // starts at (3 * 2 + 1) * 8 = 56. The product is formed in 64 bits so that large
                // tables do not overflow it.
                const char* cell = texts + (static_cast<std::int64_t>(r) * textCols + tj++) * width;
                txt[j] = trimmed(std::string_view(cell, static_cast<std::size_t>(width)));
                ind[j] = static_cast<SQLLEN>(txt[j].size());
                // Texts are bound anew for each row, because assigning txt[j] can move its
                // characters and change its length. The column size is at least 1, since drivers
                // may reject a size of 0 for an empty text.
                ins.check(SQLBindParameter(ins.h(), p, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                           std::max<SQLULEN>(1, txt[j].size()), 0, txt[j].data(),
                                           ind[j], &ind[j]));
            } else {
                num[j] = numbers[static_cast<std::int64_t>(r) * numCols + nj++];
                // Infinities and NaN have no portable SQL value and are written as NULL.
                ind[j] = std::isfinite(num[j]) ? 0 : SQL_NULL_DATA;
                ins.check(SQLBindParameter(ins.h(), p, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE,
                                           0, 0, &num[j], 0, &ind[j]));
            }
        }
        ins.check(SQLExecute(ins.h()));
    }
    const SQLRETURN c = SQLEndTran(SQL_HANDLE_DBC, link.dbc, SQL_COMMIT);
    if (!SQL_SUCCEEDED(c)) throw Failure{diagnostics(SQL_HANDLE_DBC, link.dbc)};
    // Set only after the commit has succeeded; a failed commit throws above and is rolled back by
    // restore.
    restore.done = true;
}

// The common frame of the read and write calls. It clears status and message, refuses a link that
// is not connected with status 1, and turns a Failure into status 2 and anything else thrown into
// status 3. No exception from body may leave it, as the callers are reached through a C interface.
template <class F>
void guarded(std::int64_t* handle, std::int32_t* status, char* message, F&& body) {
    *status = 0;
    putMessage(message, "");
    Link* link = linkOf(handle);
    if (link == nullptr || !link->connected) {
        *status = 1;
        putMessage(message, "The database link is not connected.");
        return;
    }
    try {
        body(*link);
    } catch (const Failure& f) {
        *status = 2;
        putMessage(message, f.text);
    } catch (...) {
        *status = 3;
        putMessage(message, "The database link ran out of memory.");
    }
}

// Counts above the 32-bit range are capped at INT32_MAX instead of wrapping to a negative number.
// A null address means the caller does not want the count.
void setCount(std::int32_t* to, std::size_t n) {
    if (to != nullptr) *to = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
}

}  // namespace

extern "C" {

// The unique_ptr holds the link until both handles exist, so each early return frees what was made
// so far and leaves *link at 0. After release() the caller owns the link and gives it back through
// ODBCEND.
void ODBCINIT(std::int64_t* link) {
    *link = 0;
    keepInstallerLoaded();
    try {
        auto l = std::make_unique<Link>();
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &l->env))) return;
        // The driver manager needs the ODBC version before it allocates a connection on this
        // environment.
        SQLSetEnvAttr(l->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, l->env, &l->dbc))) return;
        *link = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(l.release()));
    } catch (...) {
        *link = 0;
    }
}

// Does not go through guarded, which would turn away a link that is not yet connected.
void ODBCDSRC(std::int64_t* link, const char* source, const std::int32_t* sourceLen,
              const char* user, const std::int32_t* userLen, const char* password,
              const std::int32_t* passwordLen, std::int32_t* status, char* message) {
    *status = 0;
    putMessage(message, "");
    Link* l = linkOf(link);
    if (l == nullptr) {
        *status = 1;
        putMessage(message, "The database link is not initialized.");
        return;
    }
    try {
        // ODBC rejects a connect on a handle already in use, so an earlier connection ends first.
        // If the new attempt fails, the link stays unconnected and the old source is not restored.
        l->disconnect();
        std::string src = textOf(source, sourceLen);
        std::string uid = textOf(user, userLen);
        std::string pwd = textOf(password, passwordLen);
        SQLRETURN r;
        if (src.find('=') != std::string::npos) {
            // A connection string; the login, when given, goes after its own attributes.
            std::string cs = src;
            // Source DRIVER=x with user ann and password a;b becomes DRIVER=x;UID=ann;PWD={a;b}.
            if (!uid.empty()) cs += ";UID=" + attributeValue(uid);
            if (!pwd.empty()) cs += ";PWD=" + attributeValue(pwd);
            SQLCHAR out[1024];
            SQLSMALLINT outLen = 0;
            r = SQLDriverConnect(l->dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS,
                                 out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
            std::fill(cs.begin(), cs.end(), '\0');
            std::memset(out, 0, sizeof out);
        } else {
            r = SQLConnect(l->dbc, reinterpret_cast<SQLCHAR*>(src.data()), SQL_NTS,
                           reinterpret_cast<SQLCHAR*>(uid.data()), SQL_NTS,
                           reinterpret_cast<SQLCHAR*>(pwd.data()), SQL_NTS);
        }
        std::fill(pwd.begin(), pwd.end(), '\0');
        if (!SQL_SUCCEEDED(r)) {
            *status = 2;
            // The text is read from the connection handle before another ODBC call on it can
            // replace the diagnostics.
            putMessage(message, diagnostics(SQL_HANDLE_DBC, l->dbc));
            return;
        }
        l->connected = true;
    } catch (...) {
        *status = 3;
        putMessage(message, "The database link ran out of memory.");
    }
}

// Fetches the whole result before writing to names. If it does not fit, nothing is copied and
// status stays 0: 10 records of 2 columns with a capacity of 15 give 0 delivered and 20 available.
void ODBCGETS(std::int64_t* link, const char* table, const std::int32_t* tableLen,
              const char* columns, const std::int32_t* ncols, char* names,
              const std::int32_t* width, const std::int32_t* capacity, std::int32_t* delivered,
              std::int32_t* available, std::int32_t* status, char* message) {
    setCount(delivered, 0);
    setCount(available, 0);
    guarded(link, status, message, [&](Link& l) {
        const std::string t = textOf(table, tableLen);
        const auto rows = selectAll(l, t, columnList(columns, ncols));
        const auto w = static_cast<std::size_t>(std::max(*width, 1));
        std::size_t n = 0;
        for (const auto& row : rows) n += row.size();
        setCount(available, n);
        if (n > static_cast<std::size_t>(std::max(*capacity, 0))) return;
        std::size_t k = 0;
        for (const auto& row : rows) {
            for (const Cell& c : row) {
                char* slot = names + k++ * w;
                // Slots carry no NUL. At width 4, AB is stored with two trailing blanks and ABCDE
                // is cut to ABCD.
                std::memset(slot, ' ', w);
                std::memcpy(slot, c.text.data(), std::min(w, c.text.size()));
            }
        }
        setCount(delivered, n);
    });
}

void ODBCGETD(std::int64_t* link, double* values, const std::int32_t* capacity, const char* table,
              const std::int32_t* tableLen, const char* columns, const std::int32_t* ncols,
              std::int32_t* delivered, std::int32_t* available, std::int32_t* records,
              const char*, const char*, std::int32_t* status, char* message) {
    setCount(delivered, 0);
    setCount(available, 0);
    setCount(records, 0);
    guarded(link, status, message, [&](Link& l) {
        const std::string t = textOf(table, tableLen);
        const std::vector<std::string> cols = columnList(columns, ncols);
        const auto rows = selectAll(l, t, cols);
        // Values are converted here first, so a bad cell leaves the caller's array untouched and
        // the counts at 0.
        std::vector<double> all;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t j = 0; j < rows[r].size(); ++j) {
                const Cell& c = rows[r][j];
                const std::string v = trimmed(c.text);
                char* end = nullptr;
                const double x = c.null ? 0.0 : std::strtod(v.c_str(), &end);
                // The whole cell must be a number: strtod stops at the x of 12x, which leaves *end
                // non-zero. NULL and blank cells are errors too, not zeros.
                if (c.null || v.empty() || end == nullptr || *end != '\0')
                    throw Failure{"Column " + cols[j] + " of table " + t + " has no number in record " +
                                  std::to_string(r + 1) + "."};
                all.push_back(x);
            }
        }
        // Both counts are set before the capacity test, so the caller learns the size it needs
        // even when nothing is delivered.
        setCount(available, all.size());
        setCount(records, rows.size());
        if (all.size() > static_cast<std::size_t>(std::max(*capacity, 0))) return;
        std::copy(all.begin(), all.end(), values);
        setCount(delivered, all.size());
    });
}

void ODBCPUT(std::int64_t* link, const char* table, const std::int32_t* tableLen,
             const char* columns, const std::int32_t* ncols, const std::int32_t* textColumn,
             const double* numbers, const char* texts, const std::int32_t* width,
             const std::int32_t* rows, std::int32_t* total, const std::int32_t*,
             std::int32_t* status, char* message) {
    setCount(total, 0);
    guarded(link, status, message, [&](Link& l) {
        const std::vector<std::string> cols = columnList(columns, ncols);
        std::vector<bool> isText(cols.size());
        for (std::size_t j = 0; j < cols.size(); ++j) isText[j] = textColumn[j] != 0;
        // A negative row count is taken as 0, which empties the table and inserts nothing.
        replaceRows(l, textOf(table, tableLen), cols, isText, numbers, texts, std::max(*width, 1),
                    std::max(*rows, 0));
        // Counts cells, not records: 3 rows of 4 columns give 12. It is reached only after the
        // commit, so a failure leaves total at 0.
        setCount(total, static_cast<std::size_t>(std::max(*rows, 0)) * cols.size());
    });
}

// A single numeric column handed to ODBCPUT. The texts pointer can be null and the width a mere 1,
// because replaceRows reads neither for a numeric column.
void ODBCPUTD(std::int64_t* link, const double* values, const std::int32_t* count,
              const char* table, const std::int32_t* tableLen, const char* column,
              const std::int32_t* columnLen, std::int32_t* total, const char*, const char*,
              const std::int32_t* option, std::int32_t* status, char* message) {
    const std::string c = textOf(column, columnLen);
    const std::int32_t one = 1, numeric = 0, w = 1;
    ODBCPUT(link, table, tableLen, c.c_str(), &one, &numeric, values, nullptr, &w, count, total,
            option, status, message);
}

// The text counterpart: here numbers is null, since the only column is marked as text.
void ODBCPUTS(std::int64_t* link, const char* names, const std::int32_t* count,
              const std::int32_t* width, const char* table, const std::int32_t* tableLen,
              const char* column, const std::int32_t* columnLen, std::int32_t* total, const char*,
              const char*, const std::int32_t* option, std::int32_t* status, char* message) {
    const std::string c = textOf(column, columnLen);
    const std::int32_t one = 1, text = 1;
    ODBCPUT(link, table, tableLen, c.c_str(), &one, &text, nullptr, names, width, count, total,
            option, status, message);
}

void ODBCEND(std::int64_t* link) {
    if (link == nullptr) return;
    // The unique_ptr deletes the link on return, which disconnects it and frees its handles. For a
    // zero handle it holds nothing, so ending a link twice through the same variable does no harm.
    std::unique_ptr<Link> owned(linkOf(link));
    *link = 0;
}

}  // extern "C"
