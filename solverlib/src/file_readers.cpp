// MPS and LP files read line by line. A reader stops at the first line it cannot take and
// says which line and why; nothing it has not checked gets into the model.
#include "file_readers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "numerics/name_hash.h"
#include "unique_names.h"

namespace zumra {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A line longer than this is not a line of a model file.
constexpr std::size_t kLineMax = 100000;

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool sameLetters(std::string_view s, std::string_view upperWord) {
    if (s.size() != upperWord.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(s[k])) != static_cast<unsigned char>(upperWord[k])) return false;
    return true;
}

// Plain decimals ("-12", "3.25") of at most 15 digits, the numbers of most files, read
// without the general routine: the digits make an exact whole number, and one division by
// an exact power of ten rounds as correctly as the general reading does. False for any
// other form, which the general reading takes.
bool plainDecimal(std::string_view text, double& value) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = text[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    std::uint64_t digits = 0;
    std::size_t count = 0, point = 0;
    bool dot = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (++count > 15) return false;
            if (dot) ++point;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    const double v = static_cast<double>(digits) / kTens[point];
    value = negative ? -v : v;
    return true;
}

// A number as the files write it, "inf" and "infinity" with either sign among them; false for
// anything else, NaN included. Read in place: a file has a number on every line.
bool parseNumber(std::string_view text, double& value) {
    if (text.empty() || text.size() > 64) return false;
    if (plainDecimal(text, value)) return true;
    const bool sign = text[0] == '+' || text[0] == '-';
    const std::string_view body = sign ? text.substr(1) : text;
    if (sameLetters(body, "INF") || sameLetters(body, "INFINITY")) {
        value = text[0] == '-' ? -kInf : kInf;
        return true;
    }
    // Hex numbers and NaN are no model file's numbers.
    for (char c : body)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'E' && c != 'e' &&
            c != '+' && c != '-')
            return false;
    // A second sign is no number; from_chars takes no '+' in front.
    if (body.empty() || body[0] == '+' || body[0] == '-') return false;
    const char* from = text[0] == '-' ? text.data() : body.data();
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(from, end, value, std::chars_format::general);
    if (r.ec == std::errc{}) return r.ptr == end;
    if (r.ptr != end) return false;
    // Past the range of a double is as good as infinite: such bounds are open sides; below
    // it, the nearest value strtod gives.
    const std::string s(text);
    value = std::strtod(s.c_str(), nullptr);
    return !std::isnan(value);
}

// The characters a model file may hold: printable ASCII, tabs, and bytes of UTF-8 text in
// comments are left to the caller.
bool isTextByte(unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); }

// Reads lines, counting them, without the line end.
class LineSource {
public:
    explicit LineSource(std::istream& in) : in_(in) {}
    // The same as a view, valid until the next call: a line that lies whole in the block
    // read is not copied.
    bool next(std::string_view& line, bool& tooLong) {
        if (at_ < end_) {
            const char* from = block_.data() + at_;
            const std::size_t avail = end_ - at_;
            const auto* nl = static_cast<const char*>(std::memchr(from, '\n', std::min(avail, kLineMax + 1)));
            if (nl != nullptr) {
                std::size_t len = static_cast<std::size_t>(nl - from);
                at_ += len + 1;
                tooLong = false;
                if (len > 0 && from[len - 1] == '\r') --len;
                ++number_;
                line = {from, len};
                return true;
            }
        }
        const bool got = next(spill_, tooLong);
        line = spill_;
        return got;
    }
    // False at the end of the file. A line over the limit is cut and flagged.
    bool next(std::string& line, bool& tooLong) {
        line.clear();
        tooLong = false;
        bool any = false;
        // Whole blocks from the stream buffer, each line found with memchr: reading a
        // character at a time cost more than the rest of the reader.
        while (true) {
            if (at_ == end_ && !refill()) break;
            any = true;
            const char* from = block_.data() + at_;
            const std::size_t avail = end_ - at_;
            const auto* nl = static_cast<const char*>(std::memchr(from, '\n', avail));
            const std::size_t len = nl != nullptr ? static_cast<std::size_t>(nl - from) : avail;
            if (line.size() + len > kLineMax) {
                // The reader stops here: no need to find the line's end.
                const std::size_t take = kLineMax - line.size();
                line.append(from, take);
                at_ += take + 1;
                tooLong = true;
                break;
            }
            line.append(from, len);
            if (nl != nullptr) {
                at_ += len + 1;
                break;
            }
            at_ = end_;
        }
        if (!any) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number_;
        return true;
    }
    std::int32_t number() const { return number_; }

private:
    bool refill() {
        if (ended_ || !in_ || in_.rdbuf() == nullptr) return false;
        block_.resize(1 << 16);
        const std::streamsize got = in_.rdbuf()->sgetn(block_.data(), static_cast<std::streamsize>(block_.size()));
        at_ = 0;
        end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        if (end_ == 0) ended_ = true;
        return end_ > 0;
    }

    std::istream& in_;
    std::int32_t number_ = 0;
    std::string spill_;  // a line across two blocks
    std::vector<char> block_;
    std::size_t at_ = 0, end_ = 0;
    bool ended_ = false;
};

// The text shown for a bad line: the start of it, printable.
std::string shown(std::string_view line) {
    std::string out;
    for (char c : line.substr(0, 160)) out.push_back(isTextByte(static_cast<unsigned char>(c)) ? c : '?');
    return out;
}

// ---------------------------------------------------------------------------------------
// MPS

enum class Section { None, Name, Sense, ObjName, Rows, Columns, Rhs, Ranges, Bounds, Sos, QuadObj, QMatrix, Cone, End };

// A (row, column) pair of the COLUMNS section; row -1 is the objective.
std::uint64_t pairKey(std::int32_t row, std::int32_t column) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row + 3)) << 32) |
           static_cast<std::uint32_t>(column);
}

// The names of one kind (rows or columns) of a file, each kept once in one arena and found
// through an open-addressing table whose slots keep each name's hash beside it, so that a
// probe reads a name only when the hashes agree: a large file has a name per column, and
// each of its lines looks one or two of them up.
class NameIndex {
public:
    // The value stored under n, or `none`.
    std::int32_t find(std::string_view n, std::int32_t none) const {
        if (slots_.empty()) return none;
        const auto h = static_cast<std::uint32_t>(hashOf(n));
        for (std::size_t s = h & mask_;; s = (s + 1) & mask_) {
            const Slot& sl = slots_[s];
            if (sl.entry == 0) return none;
            if (sl.hash == h && holds(sl.entry, n)) return entries_[sl.entry - 1].value;
        }
    }
    // Stores n under v; false when n is there already.
    bool insert(std::string_view n, std::int32_t v) {
        place(n, v);
        return placed_;
    }
    // The value stored under n, or v after storing n under it: one probe for a name that
    // is new, as nearly every column of a large file is.
    std::int32_t place(std::string_view n, std::int32_t v) {
        if (2 * (entries_.size() + 1) > slots_.size()) grow();
        const auto h = static_cast<std::uint32_t>(hashOf(n));
        std::size_t s = h & mask_;
        placed_ = false;
        for (; slots_[s].entry != 0; s = (s + 1) & mask_)
            if (slots_[s].hash == h && holds(slots_[s].entry, n)) return entries_[slots_[s].entry - 1].value;
        entries_.push_back({static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(n.size()), v});
        chars_.append(n);
        slots_[s] = {h, static_cast<std::uint32_t>(entries_.size())};
        placed_ = true;
        return v;
    }

private:
    struct Entry {
        std::uint32_t at, len;
        std::int32_t value;
    };
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;  // entry + 1; 0 empty
    };
    bool holds(std::uint32_t entry, std::string_view n) const {
        const Entry& e = entries_[entry - 1];
        return e.len == n.size() && std::memcmp(chars_.data() + e.at, n.data(), n.size()) == 0;
    }
    static std::uint64_t hashOf(std::string_view n) { return hashNameBytes(n); }
public:
    // Every name of `names` stored under its position, into an empty index; false when two
    // are the same. The names go into the table in the order of their home slots, so that
    // the table is written from one end to the other instead of a cache miss a name.
    bool fill(const std::vector<std::string>& names) {
        const std::size_t n = names.size();
        std::size_t size = 64;
        while (size < 2 * n + 2) size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        entries_.clear();
        entries_.reserve(n);
        chars_.clear();
        std::size_t total = 0;
        for (const std::string& name : names) total += name.size();
        chars_.reserve(total);
        std::vector<std::uint32_t> hashes(n);
        for (std::size_t k = 0; k < n; ++k) {
            hashes[k] = static_cast<std::uint32_t>(hashOf(names[k]));
            entries_.push_back({static_cast<std::uint32_t>(chars_.size()),
                                static_cast<std::uint32_t>(names[k].size()), static_cast<std::int32_t>(k)});
            chars_.append(names[k]);
        }
        // Dealt by the top bits of the home slot: each part is a stretch of the table.
        constexpr int kPartBits = 11;
        const int bits = std::countr_zero(size);
        const int shift = bits > kPartBits ? bits - kPartBits : 0;
        std::vector<std::uint32_t> start((size >> shift) + 1, 0), order(n);
        for (std::size_t k = 0; k < n; ++k) ++start[((hashes[k] & mask_) >> shift) + 1];
        for (std::size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
        for (std::size_t k = 0; k < n; ++k) order[start[(hashes[k] & mask_) >> shift]++] = static_cast<std::uint32_t>(k);
        for (const std::uint32_t k : order) {
            const std::string_view name = names[k];
            std::size_t s = hashes[k] & mask_;
            for (; slots_[s].entry != 0; s = (s + 1) & mask_)
                if (slots_[s].hash == hashes[k] && holds(slots_[s].entry, name)) return false;
            slots_[s] = {hashes[k], k + 1};
        }
        return true;
    }
    // Room for about `names` names without rehashing them on the way.
    void reserve(std::size_t names) {
        if (!entries_.empty() || names < 32) return;
        std::size_t size = 64;
        while (size < 2 * names + 2) size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        entries_.reserve(names);
    }

private:
    void grow() {
        const std::size_t size = std::max<std::size_t>(64, 2 * slots_.size());
        std::vector<Slot> old(size);
        old.swap(slots_);
        mask_ = size - 1;
        for (const Slot& o : old) {
            if (o.entry == 0) continue;
            std::size_t s = o.hash & mask_;
            while (slots_[s].entry != 0) s = (s + 1) & mask_;
            slots_[s] = o;
        }
    }

    std::string chars_;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    bool placed_ = false;
};

// The fields of a line: views into the line itself.
using Words = std::vector<std::string_view>;

class MpsReader {
public:
    // A reader that takes every column name of the COLUMNS section for a new column and
    // checks them all at once when the section ends (`deferColumns`): a large file's lines
    // then look no name up in a table of a million. It fails on a column given apart, for
    // the caller to read the file again with the exact reader.
    MpsReader(FileModel& m, FileError& e, bool deferColumns)
        : m_(m), e_(e), deferColumns_(deferColumns) {}
    bool read(std::istream& in);
    // Room for a file of `bytes` characters. The lists are given more room than the name
    // table, whose every page a name may land on: room never used costs no memory.
    void expectSize(std::size_t bytes) {
        if (!deferColumns_) cols_.reserve(bytes / 48);
        const std::size_t columns = bytes / 32;
        m_.colNames.reserve(columns);
        m_.colLower.reserve(columns);
        m_.colUpper.reserve(columns);
        m_.obj.reserve(columns);
        m_.kind.reserve(columns);
        m_.entries.reserve(bytes / 12);
    }

private:
    bool fail(const std::string& reason) {
        e_.line = line_;
        e_.text = shown(text_);
        e_.reason = reason;
        return false;
    }
    bool section(const Words& w);
    bool data(const Words& w);
    bool rowLine(const Words& w);
    bool columnLine(const Words& w);
    bool rhsLine(const Words& w, bool ranges);
    bool boundLine(const Words& w);
    bool sosLine(const Words& w);
    bool quadLine(const Words& w);
    bool coneLine(const Words& w);
    bool name(std::string_view n) {
        if (n.size() > kFileNameMax)
            return fail("a name longer than " + std::to_string(kFileNameMax) + " characters");
        return true;
    }
    bool number(std::string_view s, double& v) {
        if (!parseNumber(s, v)) return fail("\"" + shown(s.substr(0, 40)) + "\" is not a number");
        return true;
    }
    // -1 the objective, -2 unknown; otherwise the row.
    std::int32_t row(std::string_view n) const { return rows_.find(n, -2); }
    std::int32_t column(std::string_view n) const { return cols_.find(n, -1); }
    bool knownColumn(std::string_view n, std::int32_t& j) {
        j = column(n);
        if (j < 0) return fail("column " + std::string(n) + " is not in the COLUMNS section");
        return true;
    }
    bool finish();

    // The deferred column names into the index; false when one is there twice.
    bool indexColumns() {
        if (!deferColumns_ || indexed_) return true;
        indexed_ = true;
        return cols_.fill(m_.colNames) || fail("a column given apart");
    }

    FileModel& m_;
    FileError& e_;
    bool deferColumns_ = false;
    bool indexed_ = false;
    std::int32_t line_ = 0;
    std::string_view text_;    // the line being read
    std::string textOwned_;  // a line made up for a message
    Section sec_ = Section::None;
    bool sawRows_ = false, sawColumns_ = false, sawEnd_ = false;
    bool integerBlock_ = false;
    std::vector<char> rowType_;                       // per row: N L G E
    std::vector<double> rhs_, range_;
    std::vector<bool> hasRange_, boundSet_, defaultBinary_;
    NameIndex rows_, cols_;  // rows: -1 the objective, -3 a free row (an N row after it)
    std::int32_t current_ = -1;                       // the column being read
    // A row given twice in a column: while each column's lines come together, the column
    // that last had an entry in each row (the objective first) finds it; once a column is
    // taken up again after others, every (row, column) pair is kept in a set instead.
    bool seen(std::int32_t row);
    std::vector<std::int32_t> lastColumn_;
    std::vector<bool> objGiven_;
    std::unordered_set<std::uint64_t> pairs_;
    bool keepPairs_ = false;
    Words words_;  // the fields of the line, kept for their room
    std::string rhsSet_, rangeSet_, boundName_, lastRhs_, lastRange_;
    bool quadFull_ = false;
    std::map<std::pair<std::int32_t, std::int32_t>, double> quad_;
    bool objSeen_ = false, rhsSeen_ = false, rangeSeen_ = false, boundSeen_ = false;
};

// The fields of a line, and whether it holds only text bytes, in one pass over it: a large
// file is read at the speed of this loop.
bool splitWords(std::string_view line, bool& dollarComment, Words& w) {
    // 0 not text, 1 a blank or tab, 2 any other text byte.
    static constexpr auto kKind = [] {
        std::array<unsigned char, 256> k{};
        for (int c = 0x21; c < 0x7f; ++c) k[static_cast<std::size_t>(c)] = 2;
        k[' '] = 1;
        k['\t'] = 1;
        return k;
    }();
    const auto kind = [&](std::size_t i) { return kKind[static_cast<unsigned char>(line[i])]; };
    w.clear();
    dollarComment = false;
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char k = 0;
        while (i < n && (k = kind(i)) == 1) ++i;
        if (i >= n) break;
        if (k == 0) return false;
        // A field that starts with '$' after the first begins a comment (an older dialect).
        if (line[i] == '$' && !w.empty()) {
            dollarComment = true;
            for (; i < n; ++i)
                if (kind(i) == 0) return false;
            break;
        }
        std::size_t j = i;
        while (j < n && (k = kind(j)) == 2) ++j;
        if (j < n && k == 0) return false;
        w.push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}


bool MpsReader::read(std::istream& in) {
    LineSource src(in);
    bool tooLong = false;
    while (src.next(text_, tooLong)) {
        line_ = src.number();
        if (tooLong) return fail("a line longer than " + std::to_string(kLineMax) + " characters");
        if (text_.empty() || text_[0] == '*') continue;
        bool dollar = false;
        if (!splitWords(text_, dollar, words_)) return fail("a character that is not text");
        const Words& w = words_;
        if (w.empty()) continue;
        const bool ok = text_[0] == ' ' || text_[0] == '\t' ? data(w) : section(w);
        if (!ok) return false;
        if (sawEnd_) break;
    }
    if (!sawEnd_) {
        line_ = src.number();
        text_ = {};
        return fail("the file ends before its ENDATA line");
    }
    return finish();
}

bool MpsReader::section(const Words& w) {
    if (sec_ == Section::Columns && !indexColumns()) return false;
    const std::string key = upper(w[0]);
    auto noArgs = [&]() { return w.size() == 1 || fail("the " + key + " line takes no fields"); };
    if (key == "NAME") {
        if (sec_ != Section::None) return fail("NAME after the first section");
        sec_ = Section::Name;
        std::size_t n = w.size();
        const bool free = n > 1 && upper(w.back()) == "FREE";
        if (free) --n;
        // Words after the name are a remark (older files write "NAME  FINNIS  (PTABLES3)").
        if (n > 2) n = 2;
        // Our writer names an untitled model in free format BLANK.
        if (n == 2 && !(free && w[1] == kUntitledName)) {
            if (!name(w[1])) return false;
            m_.title = w[1];
        }
        return true;
    }
    if (key == "OBJSENSE" || key == "OBJSENCE") {
        if (sawRows_) return fail("OBJSENSE after ROWS");
        sec_ = Section::Sense;
        if (w.size() == 2) {
            Words v{w[1]};
            return data(v);
        }
        return noArgs();
    }
    if (key == "OBJNAME") {
        if (sawRows_) return fail("OBJNAME after ROWS");
        sec_ = Section::ObjName;
        if (w.size() == 2) {
            Words v{w[1]};
            return data(v);
        }
        return noArgs();
    }
    if (key == "ROWS") {
        if (sawRows_) return fail("a second ROWS section");
        sawRows_ = true;
        sec_ = Section::Rows;
        return noArgs();
    }
    static const std::set<std::string> known{"COLUMNS", "RHS", "RANGES", "BOUNDS", "SOS",
                                             "QUADOBJ", "QSECTION", "QMATRIX", "QCMATRIX",
                                             "CSECTION", "ENDATA"};
    if (!known.count(key)) return fail("unknown section " + shown(w[0].substr(0, 40)));
    if (!sawRows_ && key != "ENDATA") return fail(key + " before the ROWS section");
    if (key == "COLUMNS") {
        if (sawColumns_) return fail("a second COLUMNS section");
        sawColumns_ = true;
        sec_ = Section::Columns;
        return noArgs();
    }
    if (key != "ENDATA" && !sawColumns_) return fail(key + " before the COLUMNS section");
    if (integerBlock_) return fail("the integer marker block is not closed");
    if (key == "RHS") { sec_ = Section::Rhs; return noArgs(); }
    if (key == "RANGES") { sec_ = Section::Ranges; return noArgs(); }
    if (key == "BOUNDS") { sec_ = Section::Bounds; return noArgs(); }
    if (key == "SOS") { sec_ = Section::Sos; return noArgs(); }
    if (key == "QUADOBJ" || key == "QSECTION" || key == "QMATRIX") {
        if (!quad_.empty()) return fail("a second quadratic section");
    }
    if (key == "QUADOBJ") { sec_ = Section::QuadObj; quadFull_ = false; return noArgs(); }
    if (key == "QSECTION" || key == "QMATRIX") {
        if (w.size() > 2) return fail("too many fields");
        if (w.size() == 2 && row(w[1]) != -1)
            return fail("quadratic constraints are not supported");
        sec_ = Section::QMatrix;
        quadFull_ = true;
        return true;
    }
    if (key == "QCMATRIX") return fail("quadratic constraints are not supported");
    if (key == "CSECTION") {
        // CSECTION name [value] type
        if (w.size() < 3 || w.size() > 4) return fail("a cone needs a name and a type (QUAD or RQUAD)");
        if (!name(w[1])) return false;
        const std::string type = upper(w.back());
        if (type != "QUAD" && type != "RQUAD") return fail("cone type " + shown(w.back().substr(0, 20)) + " is not QUAD or RQUAD");
        if (w.size() == 4) {
            double v = 0;
            if (!number(w[2], v)) return false;
        }
        m_.cones.push_back({std::string(w[1]), type == "QUAD" ? 'Q' : 'R', {}, line_});
        sec_ = Section::Cone;
        return true;
    }
    if (key == "ENDATA") {
        if (!sawRows_) return fail("the file has no ROWS section");
        sawEnd_ = true;
        return noArgs();
    }
    return fail("unknown section " + shown(w[0].substr(0, 40)));
}

bool MpsReader::data(const Words& w) {
    switch (sec_) {
    case Section::None: return fail("a data line before the first section");
    case Section::Name: return fail("a data line in the NAME section");
    case Section::Sense: {
        if (w.size() != 1) return fail("the sense is one word, MAX or MIN");
        const std::string u = upper(w[0]);
        if (u == "MAX" || u == "MAXIMIZE" || u == "MAXIMISE") m_.objSense = ZS_MAX;
        else if (u == "MIN" || u == "MINIMIZE" || u == "MINIMISE") m_.objSense = ZS_MIN;
        else return fail("the sense is MAX or MIN");
        return true;
    }
    case Section::ObjName:
        if (w.size() != 1) return fail("the objective's name is one word");
        if (!name(w[0])) return false;
        m_.objName = w[0];
        return true;
    case Section::Rows: return rowLine(w);
    case Section::Columns: return columnLine(w);
    case Section::Rhs: return rhsLine(w, false);
    case Section::Ranges: return rhsLine(w, true);
    case Section::Bounds: return boundLine(w);
    case Section::Sos: return sosLine(w);
    case Section::QuadObj:
    case Section::QMatrix: return quadLine(w);
    case Section::Cone: return coneLine(w);
    case Section::End: break;
    }
    return fail("a data line after ENDATA");
}

bool MpsReader::rowLine(const Words& w) {
    if (w.size() != 2) return fail("a row is its type (N, L, G or E) and its name");
    const std::string t = upper(w[0]);
    if (t.size() != 1 || std::string_view("NLGE").find(t[0]) == std::string_view::npos)
        return fail("row type " + std::string(w[0]) + " is not N, L, G or E");
    const std::string_view n = w[1];
    if (!name(n)) return false;
    const bool objective = t[0] == 'N' && !objSeen_ && (m_.objName.empty() || m_.objName == n);
    const auto i = static_cast<std::int32_t>(m_.rowNames.size());
    // A free row (an N row after the objective) constrains nothing; its entries are read and
    // dropped.
    if (!rows_.insert(n, objective ? -1 : t[0] == 'N' ? -3 : i))
        return fail("row " + std::string(n) + " is named twice");
    if (objective) {
        objSeen_ = true;
        m_.objName = n;
        return true;
    }
    if (t[0] == 'N') return true;
    m_.rowNames.emplace_back(n);
    rowType_.push_back(t[0]);
    rhs_.push_back(0.0);
    range_.push_back(0.0);
    hasRange_.push_back(false);
    return true;
}

// Compared in place: the test runs on every column line of three fields.
bool isMarker(std::string_view s, std::string_view what) {
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
    if (s.size() != what.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(s[k])) != static_cast<unsigned char>(what[k])) return false;
    return true;
}

bool MpsReader::columnLine(const Words& w) {
    if (w.size() == 3 && isMarker(w[1], "MARKER")) {
        if (isMarker(w[2], "INTORG")) {
            if (integerBlock_) return fail("an integer block inside another");
            integerBlock_ = true;
        } else if (isMarker(w[2], "INTEND")) {
            if (!integerBlock_) return fail("INTEND without INTORG");
            integerBlock_ = false;
        } else if (!isMarker(w[2], "SOSORG") && !isMarker(w[2], "SOSEND")) {
            return fail("unknown marker " + std::string(w[2]));
        }
        return true;
    }
    // NAME ROW VALUE [ROW VALUE]; a blank name continues the column before.
    std::size_t at = 0;
    if (w.size() == 3 || w.size() == 5) {
        const std::string_view n = w[0];
        if (!name(n)) return false;
        // Most lines go on with the column of the line before.
        const bool same = current_ >= 0 && m_.colNames[static_cast<std::size_t>(current_)] == n;
        const auto next = static_cast<std::int32_t>(m_.colNames.size());
        const std::int32_t j = same ? current_ : deferColumns_ ? next : cols_.place(n, next);
        if (j != next) {
            if (j != current_ && !keepPairs_) {
                keepPairs_ = true;
                for (std::size_t c = 0; c < objGiven_.size(); ++c)
                    if (objGiven_[c]) pairs_.insert(pairKey(-1, static_cast<std::int32_t>(c)));
                for (const FileModel::Entry& e : m_.entries) pairs_.insert(pairKey(e.row, e.column));
            }
            current_ = j;
        } else {
            current_ = next;
            m_.colNames.emplace_back(n);
            m_.colLower.push_back(0.0);
            m_.colUpper.push_back(kInf);
            m_.obj.push_back(0.0);
            m_.kind.push_back(integerBlock_ ? 1 : 0);
            boundSet_.push_back(false);
            defaultBinary_.push_back(integerBlock_);
            objGiven_.push_back(false);
        }
        at = 1;
    } else if (w.size() == 2 || w.size() == 4) {
        if (current_ < 0) return fail("an entry without a column name");
    } else {
        return fail("a column entry is a name, then rows and values");
    }
    const auto j = static_cast<std::size_t>(current_);
    for (; at + 1 < w.size(); at += 2) {
        const std::int32_t i = row(w[at]);
        double v = 0;
        if (!number(w[at + 1], v)) return false;
        if (!std::isfinite(v)) return fail("an entry that is not finite");
        if (i == -2) return fail("row " + shown(w[at].substr(0, 80)) + " is not in the ROWS section");
        if (i == -3) continue;
        if (seen(i)) return fail("row " + std::string(w[at]) + " is given twice in column " + m_.colNames[j]);
        if (i == -1) {
            m_.obj[j] = v;
            objGiven_[j] = true;
        } else {
            m_.entries.push_back({current_, i, v});
        }
    }
    return true;
}

bool MpsReader::seen(std::int32_t row) {
    if (keepPairs_) return !pairs_.insert(pairKey(row, current_)).second;
    const auto slot = static_cast<std::size_t>(row + 1);
    if (slot >= lastColumn_.size()) lastColumn_.resize(std::max(slot + 1, m_.rowNames.size() + 1), -1);
    if (lastColumn_[slot] == current_) return true;
    lastColumn_[slot] = current_;
    return false;
}

bool MpsReader::rhsLine(const Words& w, bool ranges) {
    std::size_t at = 0;
    std::string set;
    if (w.size() == 3 || w.size() == 5) {
        set = w[0];
        if (!name(set)) return false;
        at = 1;
    } else if (w.size() != 2 && w.size() != 4) {
        return fail("an entry is a set name, then rows and values");
    }
    std::string& first = ranges ? rangeSet_ : rhsSet_;
    bool& seen = ranges ? rangeSeen_ : rhsSeen_;
    // A blank set name continues the set of the line before.
    std::string& last = ranges ? lastRange_ : lastRhs_;
    if (at == 0 && seen) set = last;
    last = set;
    if (!seen) {
        seen = true;
        first = set;
        (ranges ? m_.rangeName : m_.rhsName) = set;
    }
    const bool use = first == set;  // later sets are alternatives the model does not use
    for (; at + 1 < w.size(); at += 2) {
        const std::int32_t i = row(w[at]);
        double v = 0;
        if (!number(w[at + 1], v)) return false;
        if (i == -2) return fail("row " + shown(w[at].substr(0, 80)) + " is not in the ROWS section");
        if (!use || i == -3) continue;
        if (i == -1) {
            if (ranges) return fail("the objective has no range");
            if (!std::isfinite(v)) return fail("an objective constant that is not finite");
            m_.objConstant = -v;
            continue;
        }
        const auto u = static_cast<std::size_t>(i);
        if (ranges) {
            if (!std::isfinite(v)) return fail("a range that is not finite");
            range_[u] = v;
            hasRange_[u] = true;
        } else {
            rhs_[u] = v;
        }
    }
    return true;
}

bool MpsReader::boundLine(const Words& w) {
    const std::string t = upper(w[0]);
    static const std::set<std::string> valued{"UP", "LO", "FX", "LI", "UI"};
    static const std::set<std::string> bare{"FR", "MI", "PL"};
    static const std::set<std::string> either{"BV", "SC"};
    if (!valued.count(t) && !bare.count(t) && !either.count(t))
        return fail("unknown bound type " + shown(w[0].substr(0, 20)));
    std::string set, col, value;
    double probe = 0;
    if (w.size() == 4 && !bare.count(t)) {
        set = w[1];
        col = w[2];
        value = w[3];
    } else if ((w.size() == 3 || w.size() == 4) && bare.count(t)) {
        set = w[1];  // a value after a bound that takes none is not read
        col = w[2];
    } else if (w.size() == 3 && parseNumber(w[2], probe) && column(w[1]) >= 0) {
        col = w[1];  // no bound set name
        value = w[2];
    } else if (w.size() == 3 && either.count(t)) {
        set = w[1];
        col = w[2];
    } else if (w.size() == 2 && !valued.count(t)) {
        col = w[1];
    } else {
        return fail(valued.count(t) ? "a " + t + " bound needs a column and a value"
                                    : "a bound is a type, set name, column and value");
    }
    if (!name(set) || !name(col)) return false;
    // A blank set name continues the set of the line before.
    if (set.empty() && boundSeen_) set = boundName_;
    if (!boundSeen_) {
        boundSeen_ = true;
        boundName_ = set;
        m_.boundName = set;
    }
    if (set != boundName_) return true;  // an alternative set the model does not use
    std::int32_t j = 0;
    if (!knownColumn(col, j)) return false;
    double v = 0;
    if (!value.empty() && !number(value, v)) return false;
    const auto u = static_cast<std::size_t>(j);
    double& lo = m_.colLower[u];
    double& hi = m_.colUpper[u];
    if (defaultBinary_[u] && !boundSet_[u]) hi = kInf;
    boundSet_[u] = true;
    if (t == "UP") {
        if (v < 0 && lo == 0.0) lo = -kInf;
        hi = v;
    } else if (t == "LO") {
        lo = v;
    } else if (t == "FX") {
        lo = hi = v;
    } else if (t == "FR") {
        lo = -kInf;
        hi = kInf;
    } else if (t == "MI") {
        lo = -kInf;
    } else if (t == "PL") {
        hi = kInf;
    } else if (t == "BV") {
        m_.kind[u] = 1;
        lo = 0.0;
        hi = 1.0;
    } else if (t == "LI") {
        m_.kind[u] = 1;
        lo = v;
    } else if (t == "UI") {
        m_.kind[u] = 1;
        if (v < 0 && lo == 0.0) lo = -kInf;
        hi = v;
    } else {  // SC
        m_.kind[u] = m_.kind[u] == 1 ? 4 : 2;
        hi = value.empty() ? kInf : v;
    }
    if (std::isnan(lo) || std::isnan(hi)) return fail("a bound that is not a number");
    return true;
}

bool MpsReader::sosLine(const Words& w) {
    const std::string t = upper(w[0]);
    double probe = 0;
    // A set of no name (as CoinMpsIO writes them) is its type alone.
    const bool header = (t == "S1" || t == "S2") && w.size() <= 4 &&
                        !(w.size() == 2 && parseNumber(w[1], probe) && column(w[0]) >= 0) &&
                        !(w.size() == 1 && column(w[0]) >= 0);
    if (header) {
        for (std::size_t k = 1; k < w.size(); ++k)
            if (!name(w[k])) return false;
        SpecialSet s;
        s.type = t == "S1" ? ZS_SET_SOS1 : ZS_SET_SOS2;
        m_.sets.push_back(std::move(s));
        return true;
    }
    if (m_.sets.empty()) return fail("a set member before the set's S1 or S2 line");
    if (w.size() > 2) return fail("a set member is a column and its weight");
    std::int32_t j = 0;
    if (!knownColumn(w[0], j)) return false;
    SpecialSet& s = m_.sets.back();
    double weight = static_cast<double>(s.members.size() + 1);
    if (w.size() == 2) {
        if (!number(w[1], weight)) return false;
        if (!std::isfinite(weight)) return fail("a weight that is not finite");
    }
    if (std::find(s.members.begin(), s.members.end(), j) != s.members.end())
        return fail("column " + std::string(w[0]) + " is in the set twice");
    s.members.push_back(j);
    s.weights.push_back(weight);
    return true;
}

bool MpsReader::quadLine(const Words& w) {
    // COLUMN COLUMN VALUE [COLUMN VALUE]
    if (w.size() != 3 && w.size() != 5) return fail("a quadratic entry is two columns and a value");
    std::int32_t a = 0;
    if (!knownColumn(w[0], a)) return false;
    for (std::size_t at = 1; at + 1 < w.size(); at += 2) {
        std::int32_t b = 0;
        if (!knownColumn(w[at], b)) return false;
        double v = 0;
        if (!number(w[at + 1], v)) return false;
        if (!std::isfinite(v)) return fail("a quadratic entry that is not finite");
        if (!quad_.emplace(std::make_pair(a, b), v).second) return fail("a quadratic entry given twice");
    }
    return true;
}

bool MpsReader::coneLine(const Words& w) {
    if (w.size() != 1) return fail("a cone member is one column");
    std::int32_t j = 0;
    if (!knownColumn(w[0], j)) return false;
    FileCone& c = m_.cones.back();
    if (std::find(c.members.begin(), c.members.end(), j) != c.members.end())
        return fail("column " + std::string(w[0]) + " is in the cone twice");
    c.members.push_back(j);
    return true;
}

bool MpsReader::finish() {
    if (!objSeen_) m_.objName.clear();
    for (std::size_t j = 0; j < m_.colNames.size(); ++j)
        if (defaultBinary_[j] && !boundSet_[j]) m_.colUpper[j] = 1.0;
    const std::size_t n = m_.rowNames.size();
    m_.rowLower.assign(n, -kInf);
    m_.rowUpper.assign(n, kInf);
    for (std::size_t i = 0; i < n; ++i) {
        const double r = rhs_[i], w = std::fabs(range_[i]);
        switch (rowType_[i]) {
        case 'L':
            m_.rowUpper[i] = r;
            if (hasRange_[i]) m_.rowLower[i] = r - w;
            break;
        case 'G':
            m_.rowLower[i] = r;
            if (hasRange_[i]) m_.rowUpper[i] = r + w;
            break;
        default:
            m_.rowLower[i] = hasRange_[i] && range_[i] < 0 ? r - w : r;
            m_.rowUpper[i] = hasRange_[i] && range_[i] > 0 ? r + w : r;
            break;
        }
    }
    // Q of 0.5 x'Qx: the whole matrix, or in QUADOBJ one triangle of it (both triangles
    // there are read as the whole matrix).
    for (const auto& [key, v] : quad_) {
        const auto [a, b] = key;
        if (a == b) {
            m_.quadratic.push_back({a, a, 0.5 * v});
            continue;
        }
        const auto mirror = quad_.find({b, a});
        if (mirror == quad_.end()) {
            m_.quadratic.push_back({std::min(a, b), std::max(a, b), quadFull_ ? 0.5 * v : v});
        } else if (a < b) {
            m_.quadratic.push_back({a, b, 0.5 * (v + mirror->second)});
        }
    }
    for (const FileCone& c : m_.cones)
        if (c.members.size() < (c.type == 'Q' ? 2u : 3u)) {
            line_ = c.line;
            textOwned_ = "CSECTION      " + c.name;
            text_ = textOwned_;
            return fail("cone " + c.name + " has too few members");
        }
    return true;
}


// ---------------------------------------------------------------------------------------
// LP

enum class Tok { Name, Number, Op, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::int32_t line = 0;
    bool lineStart = false;
};

enum class LpSection { None, Objective, Rows, Bounds, Integers, Binaries, Semi, Sos, End };

bool nameStart(unsigned char c) {
    return std::isalpha(c) || std::string_view("!\"#$%&()/,;?@_`'{}|~").find(static_cast<char>(c)) != std::string_view::npos;
}
bool nameChar(unsigned char c) { return nameStart(c) || std::isdigit(c) || c == '.'; }

class LpReader {
public:
    LpReader(FileModel& m, FileError& e) : m_(m), e_(e) {}
    bool read(std::istream& in);

private:
    bool tokenize(std::istream& in);
    bool fail(const Token& t, const std::string& reason) {
        e_.line = t.line;
        e_.text = t.line > 0 && static_cast<std::size_t>(t.line) <= lines_.size()
                      ? shown(lines_[static_cast<std::size_t>(t.line - 1)])
                      : std::string();
        e_.reason = reason;
        return false;
    }
    const Token& at(std::size_t k) const { return k < toks_.size() ? toks_[k] : end_; }
    const Token& cur() const { return at(p_); }
    bool isOp(std::size_t k, std::string_view op) const {
        return at(k).kind == Tok::Op && at(k).text == op;
    }
    // The section a keyword at token k opens, and how many tokens it takes; None if not one.
    LpSection keyword(std::size_t k, std::size_t& width) const;
    bool atSectionStart() const {
        std::size_t w = 0;
        return cur().kind == Tok::End || keyword(p_, w) != LpSection::None;
    }
    bool isRelation(std::size_t k) const {
        const Token& t = at(k);
        return t.kind == Tok::Op && (t.text == "<=" || t.text == ">=" || t.text == "=");
    }
    std::int32_t columnOf(const std::string& n) {
        const auto it = cols_.find(n);
        if (it != cols_.end()) return it->second;
        const auto j = static_cast<std::int32_t>(m_.colNames.size());
        cols_[n] = j;
        m_.colNames.push_back(n);
        m_.colLower.push_back(0.0);
        m_.colUpper.push_back(kInf);
        m_.obj.push_back(0.0);
        m_.kind.push_back(0);
        return j;
    }
    bool checkName(const Token& t) {
        if (t.text.size() > kFileNameMax)
            return fail(t, "a name longer than " + std::to_string(kFileNameMax) + " characters");
        return true;
    }
    bool isInfinity(const Token& t) const {
        const std::string u = upper(t.text);
        return t.kind == Tok::Name && (u == "INF" || u == "INFINITY");
    }
    // [sign] number or infinity.
    bool value(double& v);
    bool label(std::string& name);
    bool expression(std::vector<std::pair<std::int32_t, double>>& terms, double& constant);
    bool objective();
    bool rowStatement();
    bool boundStatement();
    bool listStatement(LpSection s);
    bool sosStatement(char sectionType);

    FileModel& m_;
    FileError& e_;
    std::vector<std::string> lines_;
    std::vector<Token> toks_;
    Token end_;
    std::size_t p_ = 0;
    std::unordered_map<std::string, std::int32_t> cols_;
    std::set<std::string> rowNames_;
};

bool LpReader::tokenize(std::istream& in) {
    LineSource src(in);
    std::string line;
    bool tooLong = false;
    while (src.next(line, tooLong)) {
        lines_.push_back(line);
        const std::int32_t n = src.number();
        Token where;
        where.line = n;
        if (tooLong) return fail(where, "a line longer than " + std::to_string(kLineMax) + " characters");
        bool first = true;
        std::size_t i = 0;
        while (i < line.size()) {
            const auto c = static_cast<unsigned char>(line[i]);
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (c == '\\') break;  // a comment to the end of the line
            if (!isTextByte(c)) return fail(where, "a character that is not text");
            Token t;
            t.line = n;
            t.lineStart = first;
            first = false;
            std::size_t j = i + 1;
            if (std::isdigit(c) || (c == '.' && i + 1 < line.size() &&
                                    std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
                t.kind = Tok::Number;
                while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.')) ++j;
                if (j < line.size() && (line[j] == 'e' || line[j] == 'E')) {
                    std::size_t k = j + 1;
                    if (k < line.size() && (line[k] == '+' || line[k] == '-')) ++k;
                    if (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]))) {
                        j = k;
                        while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
                    }
                }
            } else if (nameStart(c)) {
                t.kind = Tok::Name;
                while (j < line.size() && nameChar(static_cast<unsigned char>(line[j]))) ++j;
            } else {
                t.kind = Tok::Op;
                const char d = i + 1 < line.size() ? line[i + 1] : '\0';
                if ((c == '<' || c == '>' || c == '=') && (d == '=' || d == '<' || d == '>')) {
                    j = i + 2;
                } else if (c == ':' && d == ':') {
                    j = i + 2;
                } else if (std::string_view("+-*^/[]:<>=").find(static_cast<char>(c)) == std::string_view::npos) {
                    return fail(where, std::string("the character '") + static_cast<char>(c) + "' has no place here");
                }
            }
            t.text.assign(line, i, j - i);
            if (t.kind == Tok::Op) {
                // One spelling for each relation.
                std::string& o = t.text;
                if (o == "<" || o == "=<") o = "<=";
                else if (o == ">" || o == "=>") o = ">=";
                else if (o == "==") o = "=";
                else if (o.size() == 2 && o != "<=" && o != ">=" && o != "::")
                    return fail(where, "\"" + o + "\" is not a relation");
            }
            toks_.push_back(std::move(t));
            i = j;
        }
    }
    end_.line = src.number();
    return true;
}

LpSection LpReader::keyword(std::size_t k, std::size_t& width) const {
    const Token& t = at(k);
    width = 1;
    if (t.kind != Tok::Name || !t.lineStart) return LpSection::None;
    const std::string u = upper(t.text);
    static const std::set<std::string> objective{"MINIMIZE", "MINIMISE", "MINIMUM", "MIN",
                                                 "MAXIMIZE", "MAXIMISE", "MAXIMUM", "MAX"};
    if (objective.count(u)) return LpSection::Objective;
    if (u == "ST" || u == "S.T." || u == "ST.") return LpSection::Rows;
    if ((u == "SUBJECT" || u == "SUCH") && at(k + 1).kind == Tok::Name &&
        at(k + 1).line == t.line) {
        const std::string v = upper(at(k + 1).text);
        if ((u == "SUBJECT" && v == "TO") || (u == "SUCH" && v == "THAT")) {
            width = 2;
            return LpSection::Rows;
        }
    }
    if (u == "BOUNDS" || u == "BOUND") return LpSection::Bounds;
    if (u == "INTEGERS" || u == "INTEGER" || u == "GENERALS" || u == "GENERAL" || u == "GEN")
        return LpSection::Integers;
    if (u == "BINARIES" || u == "BINARY" || u == "BIN") return LpSection::Binaries;
    if (u == "SEMIS" || u == "SEMI-CONTINUOUS" || u == "SEMICONTINUOUS") return LpSection::Semi;
    if (u == "SEMI") {
        if (isOp(k + 1, "-") && upper(at(k + 2).text) == "CONTINUOUS") width = 3;
        return LpSection::Semi;
    }
    if (u == "SOS" || u == "SOS1" || u == "SOS2") return LpSection::Sos;
    if (u == "END") return LpSection::End;
    return LpSection::None;
}

bool LpReader::value(double& v) {
    double sign = 1.0;
    while (isOp(p_, "+") || isOp(p_, "-")) {
        if (cur().text == "-") sign = -sign;
        ++p_;
    }
    const Token& t = cur();
    if (isInfinity(t)) {
        v = sign * kInf;
    } else if (t.kind == Tok::Number && parseNumber(t.text, v)) {
        v *= sign;
    } else {
        return fail(t, "a number is missing");
    }
    ++p_;
    return true;
}

// name ':' before a statement; empty when there is none.
bool LpReader::label(std::string& name) {
    name.clear();
    if (cur().kind == Tok::Name && isOp(p_ + 1, ":")) {
        if (!checkName(cur())) return false;
        name = cur().text;
        p_ += 2;
    }
    return true;
}

// Linear terms up to a relation, a section or the next label; constants summed apart.
bool LpReader::expression(std::vector<std::pair<std::int32_t, double>>& terms, double& constant) {
    constant = 0.0;
    bool any = false;
    while (!atSectionStart() && !isRelation(p_)) {
        if (any && cur().kind == Tok::Name && isOp(p_ + 1, ":")) break;  // the next statement
        const Token& start = cur();
        if (isOp(p_, "[")) return fail(start, "quadratic terms are not supported");
        double sign = 1.0;
        bool signed_ = false;
        while (isOp(p_, "+") || isOp(p_, "-")) {
            if (cur().text == "-") sign = -sign;
            signed_ = true;
            ++p_;
        }
        if (any && !signed_) return fail(start, "a term needs a + or - before it");
        if (signed_ && (atSectionStart() || isRelation(p_)))
            return fail(at(p_ - 1), "a term is missing after the sign");
        double coef = 1.0;
        bool number = false;
        if (cur().kind == Tok::Number) {
            if (!parseNumber(cur().text, coef)) return fail(cur(), "a malformed number");
            number = true;
            ++p_;
            if (isOp(p_, "*")) ++p_;
        } else if (isInfinity(cur()) && !(at(p_ + 1).kind == Tok::Name)) {
            return fail(cur(), "an infinite coefficient");
        }
        if (!std::isfinite(coef)) return fail(start, "a coefficient that is not finite");
        if (cur().kind == Tok::Name && !(isOp(p_ + 1, ":")) && !atSectionStart()) {
            if (!checkName(cur())) return false;
            if (isOp(p_ + 1, "^")) return fail(cur(), "quadratic terms are not supported");
            const std::int32_t j = columnOf(cur().text);
            terms.push_back({j, sign * coef});
            ++p_;
        } else if (number) {
            constant += sign * coef;
        } else {
            return fail(cur(), cur().kind == Tok::End ? "the file ends inside an expression"
                                                      : "a variable or a number is missing");
        }
        any = true;
    }
    return true;
}

bool LpReader::objective() {
    std::string name;
    if (!label(name)) return false;
    m_.objName = name;
    std::vector<std::pair<std::int32_t, double>> terms;
    double constant = 0;
    if (!expression(terms, constant)) return false;
    if (isRelation(p_)) return fail(cur(), "the objective has no relation");
    if (!atSectionStart()) return fail(cur(), "the objective ends here");
    for (const auto& [j, c] : terms) m_.obj[static_cast<std::size_t>(j)] += c;
    m_.objConstant = constant;
    return true;
}

bool LpReader::rowStatement() {
    const Token& start = cur();
    std::string name;
    if (!label(name)) return false;
    if (!name.empty() && !rowNames_.insert(folded(name)).second)
        return fail(start, "row " + name + " is named twice");
    std::vector<std::pair<std::int32_t, double>> terms;
    double constant = 0;
    if (!expression(terms, constant)) return false;
    if (!isRelation(p_))
        return fail(cur(), cur().kind == Tok::End ? "the file ends inside a constraint"
                                                  : "a constraint needs <=, >= or =");
    if (terms.empty()) return fail(start, "a constraint without variables");
    const std::string rel = cur().text;
    ++p_;
    double rhs = 0;
    if (!value(rhs)) return false;
    rhs -= constant;
    const auto i = static_cast<std::int32_t>(m_.rowNames.size());
    m_.rowNames.push_back(name);
    m_.rowLower.push_back(rel == "<=" ? -kInf : rhs);
    m_.rowUpper.push_back(rel == ">=" ? kInf : rhs);
    std::map<std::int32_t, double> merged;
    for (const auto& [j, c] : terms) merged[j] += c;
    for (const auto& [j, c] : merged)
        if (c != 0.0) m_.entries.push_back({j, i, c});
    return true;
}

bool LpReader::boundStatement() {
    const Token& start = cur();
    auto bound = [&](std::int32_t j, const std::string& rel, double v, bool varOnLeft) {
        const auto u = static_cast<std::size_t>(j);
        const bool upperSide = (rel == "<=") == varOnLeft;
        if (rel == "=") {
            m_.colLower[u] = m_.colUpper[u] = v;
        } else if (upperSide) {
            m_.colUpper[u] = v;
        } else {
            m_.colLower[u] = v;
        }
    };
    if (cur().kind == Tok::Name && !isInfinity(cur())) {
        // x free | x REL value
        if (!checkName(cur())) return false;
        const std::int32_t j = columnOf(cur().text);
        ++p_;
        if (cur().kind == Tok::Name && upper(cur().text) == "FREE") {
            m_.colLower[static_cast<std::size_t>(j)] = -kInf;
            m_.colUpper[static_cast<std::size_t>(j)] = kInf;
            ++p_;
            return true;
        }
        if (!isRelation(p_)) return fail(cur(), "a bound needs <=, >=, = or free");
        const std::string rel = cur().text;
        ++p_;
        double v = 0;
        if (!value(v)) return false;
        bound(j, rel, v, true);
        return true;
    }
    // value REL x [REL value]
    double v = 0;
    if (!value(v)) return false;
    if (!isRelation(p_)) return fail(cur(), "a bound needs <=, >= or =");
    const std::string rel = cur().text;
    ++p_;
    if (cur().kind != Tok::Name || isInfinity(cur())) return fail(cur(), "a bound needs a variable");
    if (!checkName(cur())) return false;
    const std::int32_t j = columnOf(cur().text);
    ++p_;
    bound(j, rel, v, false);
    if (isRelation(p_)) {
        const std::string rel2 = cur().text;
        if (rel2 == "=" || rel == "=" || rel2 != rel) return fail(start, "a double bound runs one way");
        ++p_;
        double w = 0;
        if (!value(w)) return false;
        bound(j, rel2, w, true);
    }
    return true;
}

bool LpReader::listStatement(LpSection s) {
    const Token& t = cur();
    if (t.kind != Tok::Name) return fail(t, "a variable name is missing");
    if (!checkName(t)) return false;
    const auto u = static_cast<std::size_t>(columnOf(t.text));
    char& kind = m_.kind[u];
    if (s == LpSection::Integers) {
        kind = kind == 2 ? 4 : 1;
    } else if (s == LpSection::Binaries) {
        kind = 1;
        m_.colLower[u] = 0.0;
        m_.colUpper[u] = 1.0;
    } else {
        kind = kind == 1 ? 4 : 2;
    }
    ++p_;
    return true;
}

bool LpReader::sosStatement(char sectionType) {
    // name: [S1::] member:weight ...
    const Token& start = cur();
    std::string name;
    if (!label(name)) return false;
    SpecialSet set;
    set.type = sectionType;
    if (cur().kind == Tok::Name && isOp(p_ + 1, "::")) {
        const std::string u = upper(cur().text);
        if (u != "S1" && u != "S2") return fail(cur(), "a set is of type S1 or S2");
        set.type = u == "S1" ? ZS_SET_SOS1 : ZS_SET_SOS2;
        p_ += 2;
    }
    if (set.type != ZS_SET_SOS1 && set.type != ZS_SET_SOS2)
        return fail(start, "a set needs its type, S1:: or S2::");
    while (cur().kind == Tok::Name && isOp(p_ + 1, ":") && !atSectionStart()) {
        // The next set's label.
        if (at(p_ + 2).kind == Tok::Name && isOp(p_ + 3, "::")) break;
        if (!checkName(cur())) return false;
        const std::int32_t j = columnOf(cur().text);
        p_ += 2;
        double w = 0;
        if (!value(w)) return false;
        if (!std::isfinite(w)) return fail(start, "a weight that is not finite");
        if (std::find(set.members.begin(), set.members.end(), j) != set.members.end())
            return fail(start, "a variable is in the set twice");
        set.members.push_back(j);
        set.weights.push_back(w);
    }
    if (set.members.empty()) return fail(cur(), "a set member is a variable, ':' and its weight");
    m_.sets.push_back(std::move(set));
    return true;
}

bool LpReader::read(std::istream& in) {
    if (!tokenize(in)) return false;
    std::size_t width = 0;
    if (toks_.empty()) return fail(end_, "the file holds no model");
    if (keyword(0, width) != LpSection::Objective)
        return fail(toks_[0], "the file does not begin with Minimize or Maximize");
    std::set<LpSection> seen;
    char sosType = 0;
    while (cur().kind != Tok::End) {
        const Token& head = cur();
        const LpSection s = keyword(p_, width);
        if (s == LpSection::None) return fail(head, "a section name is missing");
        if (s == LpSection::End) break;
        if (s == LpSection::Objective || s == LpSection::Rows || s == LpSection::Bounds) {
            if (!seen.insert(s).second) return fail(head, "a section given twice");
        }
        if (s == LpSection::Objective) {
            const std::string u = upper(head.text);
            m_.objSense = u.compare(0, 3, "MAX") == 0 ? ZS_MAX : ZS_MIN;
        }
        if (s == LpSection::Sos) {
            const std::string u = upper(head.text);
            sosType = u == "SOS1" ? ZS_SET_SOS1 : u == "SOS2" ? ZS_SET_SOS2 : 0;
        }
        p_ += width;
        if (s == LpSection::Objective) {
            if (!objective()) return false;
            continue;
        }
        while (!atSectionStart()) {
            const std::size_t before = p_;
            bool ok = false;
            switch (s) {
            case LpSection::Rows: ok = rowStatement(); break;
            case LpSection::Bounds: ok = boundStatement(); break;
            case LpSection::Integers:
            case LpSection::Binaries:
            case LpSection::Semi: ok = listStatement(s); break;
            case LpSection::Sos: ok = sosStatement(sosType); break;
            default: break;
            }
            if (!ok) return false;
            if (p_ == before) return fail(cur(), "nothing could be read here");
        }
    }
    for (std::size_t j = 0; j < m_.colNames.size(); ++j)
        if (m_.colLower[j] > m_.colUpper[j] && m_.colLower[j] == 0.0 && m_.colUpper[j] < 0.0)
            m_.colLower[j] = -kInf;  // x <= -5 alone: the default lower bound gives way
    return true;
}

}  // namespace

bool readMpsStream(std::istream& in, FileModel& model, FileError& error) {
    // A file of many columns has a line or two of some twenty characters or more for each,
    // and every entry takes a handful.
    const std::istream::pos_type at = in.tellg();
    std::size_t bytes = 0;
    if (at != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = in.tellg();
        in.seekg(at);
        if (end != std::istream::pos_type(-1) && end > at) bytes = static_cast<std::size_t>(end - at);
    }
    in.clear();
    auto readWith = [&](bool defer) {
        model = FileModel{};
        error = FileError{};
        MpsReader reader(model, error, defer);
        if (bytes > 0) reader.expectSize(bytes);
        return reader.read(in);
    };
    // A file read from its start again: the columns' names first checked at once, and a
    // file that fails that way (a column given apart, or any error, whose report must be
    // the exact reader's) read line by line as it stands.
    if (bytes > 0) {
        if (readWith(true)) return true;
        in.clear();
        if (!in.seekg(at)) return false;
    }
    return readWith(false);
}

}  // namespace zumra

namespace zumra {

bool readLpStream(std::istream& in, FileModel& model, FileError& error) {
    model = FileModel{};
    error = FileError{};
    LpReader reader(model, error);
    return reader.read(in);
}

}  // namespace zumra
