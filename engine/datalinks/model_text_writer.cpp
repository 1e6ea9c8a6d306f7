/*
 * Writes the model held by the solver library as model text: one pool block of characters and one
 * of line ends. GENEQUIVMODEL runs a Writer, which reads dimensions, names and data in that order,
 * because the counts size the later arrays. It builds the title, objective and rows in strings of
 * its own, commits them to the pool, and then lets the declaration writers add lines through
 * CMDLINE and ADDTEXTLINE. Variable names are kept both in a pool list, for those writers, and in
 * varText_, for the rows, since pool blocks may move. Errors travel up as a Failure, and
 * GENEQUIVMODEL prints the message.
 */
#include "engine/datalinks/model_text_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/datalinks/instruction_text.h"
#include "engine/datalinks/model_declarations_text.h"
#include "numerics/scalar_codes.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

namespace {

constexpr std::int32_t kMaxName = 64;
// This answer from ZSgetConstraintProperty is no failure: writeRow goes on with property 0, an
// ordinary row.
constexpr std::int32_t kNoProperty = 2010;

// Takes a 64-bit count so that sums of sizes can be checked against GROWLIMIT before they are
// narrowed. A nonzero result means the block could not be sized; h is created or resized in place.
std::int32_t setBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int64_t n,
                      std::int32_t& h) {
    if (n > GROWLIMIT) return 2;
    std::int32_t t = type, count = static_cast<std::int32_t>(n), status = 0;
    SETBLK(&t, &count, pool, state, &h, &status);
    return status;
}

std::string g16(double v) {
    char buf[FMT_BUFLEN + 1];
    const std::int32_t n = FMTG16(&v, buf);
    return std::string(buf, static_cast<std::size_t>(std::max(n, 0)));
}

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void traceLine(KSMTYPE* state, const std::string& line) {
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
}

// Names into a list's two blocks (created or resized); 0, or 1 when they cannot be made.
std::int32_t storeNames(std::int32_t* pool, KSMTYPE* state, const std::vector<std::string>& in,
                        NAMELIST& out) {
    // Summed in 64 bits, so that an oversized total is refused by setBlock instead of wrapping. An
    // empty list still gets blocks of one element.
    std::int64_t chars = 0;
    for (const auto& n : in) chars += static_cast<std::int64_t>(n.size());
    const auto count = static_cast<std::int64_t>(in.size());
    if (setBlock(pool, state, BT_INT, std::max<std::int64_t>(count, 1), out.ENDS) != 0 ||
        setBlock(pool, state, BT_CHAR, std::max<std::int64_t>(chars, 1), out.CHARS) != 0)
        return 1;
    // Both pointers are taken after the second setBlock, because sizing one block may move the
    // other.
    std::int32_t* ends = blockPtr<std::int32_t>(pool, state, out.ENDS);
    char* text = blockPtr<char>(pool, state, out.CHARS);
    std::int32_t at = 0;
    for (std::size_t k = 0; k < in.size(); ++k) {
        std::memcpy(text + at, in[k].data(), in[k].size());
        at += static_cast<std::int32_t>(in[k].size());
        // Each entry is the end of its name in the packed text: "AB" and "C" are stored as "ABC"
        // with ends 2 and 3.
        ends[k] = at;
    }
    out.COUNT = static_cast<std::int32_t>(count);
    return 0;
}

// Copies the names out of the pool, so the result stays valid while the same list's blocks are
// resized or rewritten.
std::vector<std::string> namesOf(std::int32_t* pool, const KSMTYPE* state, const NAMELIST& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(std::max(list.COUNT, 0)));
    for (std::int32_t k = 1; k <= list.COUNT; ++k) out.emplace_back(nameOf(pool, state, list, k));
    return out;
}

void releaseNames(KSMTYPE* state, NAMELIST& list) {
    RLSBLK(state, &list.ENDS);
    RLSBLK(state, &list.CHARS);
    list.COUNT = 0;
}

// Handles a to z only and ignores the locale, which lets the table in legalNameInto be built at
// compile time.
constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name made legal as MAKEVALIDNAME makes it, appended to `out`; true when it changed more
// than in case (names are read without regard to case, so upper-casing alone changes
// nothing a user could notice).
bool legalNameInto(std::string_view name, std::string& out) {
    // One lookup per character both upper-cases and replaces: letters, digits and '_' stay legal,
    // and every other byte, those above 127 included, becomes '_'.
    static constexpr auto kLegal = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const char u = upperAscii(static_cast<char>(c));
            t[static_cast<std::size_t>(c)] =
                (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ? u : '_';
        }
        return t;
    }();
    // Leading blanks are dropped. For a name of blanks alone find_first_not_of gives npos, which
    // the min turns into the full length, leaving an empty name.
    const std::size_t lead = std::min(name.find_first_not_of(' '), name.size());
    const std::string_view in = name.substr(lead);
    const bool digitFirst = !in.empty() && in[0] >= '0' && in[0] <= '9';
    // A leading digit gets a '_' in front, so one character less is kept and the result still fits
    // in buf's 64. "2x-a" becomes "_2X_A".
    const std::size_t keep = std::min<std::size_t>(in.size(), digitFirst ? kMaxName - 1 : kMaxName);
    char buf[kMaxName];
    std::size_t n = 0;
    if (digitFirst) buf[n++] = '_';
    for (std::size_t k = 0; k < keep; ++k) buf[n++] = kLegal[static_cast<unsigned char>(in[k])];
    // A different length already proves a change. At equal length the characters are compared
    // after upper-casing, so "cost" to "COST" is no patch while "x.1" to "X_1" is.
    bool patched = n != name.size();
    for (std::size_t k = 0; k < n && !patched; ++k) patched = buf[k] != upperAscii(name[k]);
    out.append(buf, n);
    return patched;
}

// The same in place.
bool legalName(std::string& name) {
    // Built in a second string, because legalNameInto reads name through a view while it appends.
    std::string out;
    out.reserve(kMaxName);
    const bool patched = legalNameInto(name, out);
    name = out;
    return patched;
}

// Names seen so far, an open-addressing table of views: a large file has a name per column.
// Each slot keeps the name's hash beside its number, so a probe reads a name only when the
// hashes agree.
class NameSet {
public:
    // The size is a power of two so that a mask can replace the division, and at least twice the
    // expected number of names. 100 names ask for 202 slots and get 256.
    explicit NameSet(std::size_t expected) {
        std::size_t size = 64;
        while (size < 2 * expected + 2) size *= 2;
        slots_.assign(size, Slot{});
        names_.reserve(expected);
    }
    // False when `name` is there already; the name's characters must outlive the set.
    bool insert(std::string_view name) {
        // Keeps the table at most half full. The probe loops here and in contains stop only at a
        // match or an empty slot, so a full table would make them run forever.
        if (2 * (names_.size() + 1) > slots_.size()) grow();
        const std::size_t h = std::hash<std::string_view>{}(name);
        std::size_t s = h & (slots_.size() - 1);
        for (; slots_[s].name != 0; s = (s + 1) & (slots_.size() - 1))
            if (slots_[s].hash == static_cast<std::uint32_t>(h) && names_[slots_[s].name - 1] == name)
                return false;
        names_.push_back(name);
        // names_ has just grown, so its size is this name's number counted from 1; 0 stays free to
        // mark an empty slot. The 32-bit hash is a filter only, as equality is decided on the
        // names.
        slots_[s] = {static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(names_.size())};
        return true;
    }
    // Follows the same probe sequence as insert. The two must change together, or names already
    // stored would not be found.
    bool contains(std::string_view name) const {
        const std::size_t h = std::hash<std::string_view>{}(name);
        for (std::size_t s = h & (slots_.size() - 1); slots_[s].name != 0; s = (s + 1) & (slots_.size() - 1))
            if (slots_[s].hash == static_cast<std::uint32_t>(h) && names_[slots_[s].name - 1] == name)
                return true;
        return false;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t name = 0;  // name + 1; 0 empty
    };
    // Moves each slot to its place in a table twice the size. The hash is computed again because
    // the slot keeps only 32 bits of it. No names are compared, since the stored ones are known to
    // differ.
    void grow() {
        std::vector<Slot> old(2 * slots_.size());
        old.swap(slots_);
        for (const Slot& o : old) {
            if (o.name == 0) continue;
            std::size_t s = std::hash<std::string_view>{}(names_[o.name - 1]) & (slots_.size() - 1);
            while (slots_[s].name != 0) s = (s + 1) & (slots_.size() - 1);
            slots_[s] = o;
        }
    }
    std::vector<Slot> slots_;
    std::vector<std::string_view> names_;
};

// True when no two of n names (empty ones aside) are the same. The names are dealt into
// parts by their hash first and each part is checked in a table of its own, small enough
// to stay in the cache: a table of a million names would be read a cache miss a name.
template <class NameAt>
bool namesApart(std::size_t n, NameAt nameAt) {
    // Parts hold about 16384 names each. 40000 names give 4 parts, the first power of two whose
    // total, 65536, is enough.
    constexpr std::size_t kPart = 1 << 14;
    std::size_t parts = 1;
    while (parts * kPart < n) parts *= 2;
    std::vector<std::uint64_t> hashes(n);
    std::vector<std::uint32_t> count(parts + 1, 0);
    const int shift = std::countr_zero(parts);
    // The part comes from the top bits of the hash and the table position from the low bits, so
    // names in one part still spread over its table. The test for 0 is needed because shifting a
    // 64-bit value by 64 is undefined.
    const auto partOf = [&](std::uint64_t h) { return shift == 0 ? 0 : static_cast<std::size_t>(h >> (64 - shift)); };
    for (std::size_t k = 0; k < n; ++k) {
        hashes[k] = std::hash<std::string_view>{}(nameAt(k));
        ++count[partOf(hashes[k]) + 1];
    }
    // Turns the counts into offsets: part p holds order[count[p]] up to, but not including,
    // order[count[p + 1]].
    for (std::size_t p = 0; p < parts; ++p) count[p + 1] += count[p];
    std::vector<std::uint32_t> order(n);
    {
        // A separate copy is moved forward while the names are dealt out, because count must keep
        // the offsets for the loop over the parts.
        std::vector<std::uint32_t> fill(count.begin(), count.end() - 1);
        for (std::size_t k = 0; k < n; ++k) order[fill[partOf(hashes[k])]++] = static_cast<std::uint32_t>(k);
    }
    std::vector<std::uint32_t> table;
    for (std::size_t p = 0; p < parts; ++p) {
        const std::size_t from = count[p], to = count[p + 1];
        std::size_t size = 16;
        while (size < 2 * (to - from) + 2) size *= 2;
        table.assign(size, 0);
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t k = order[i];
            const std::string_view name = nameAt(k);
            if (name.empty()) continue;
            std::size_t at = hashes[k] & (size - 1);
            for (; table[at] != 0; at = (at + 1) & (size - 1)) {
                const std::uint32_t other = table[at] - 1;
                // Equal names have equal hashes and so land in the same part; comparing within a
                // part therefore misses no pair.
                if (hashes[other] == hashes[k] && nameAt(other) == name) return false;
            }
            table[at] = k + 1;
        }
    }
    return true;
}

// Names that equal an earlier one once patched get a number of their own; how many did.
// The names are upper case here (legalName made them so).
std::int32_t separateCollisions(std::vector<std::string>& names, std::string* extra = nullptr) {
    // The set holds views of the strings in names. That works because an entry is rewritten only
    // when its insert failed, and then no view points at it.
    NameSet taken(names.size() + 1);
    // A deque leaves its elements where they are when it grows. A vector would move the strings
    // and break the views the set holds.
    std::deque<std::string> renamed;  // the new names the set points into
    std::int32_t count = 0;
    auto place = [&](std::string& n) {
        if (n.empty() || taken.insert(n)) return;
        ++count;
        for (int k = 2;; ++k) {
            const std::string suffix = "_" + std::to_string(k);
            // Three names X become X, X_2 and X_3. The stem is shortened to keep within 64
            // characters, so a full-length name loses its last two to "_2". A later name that was
            // X_2 by itself then finds it taken and becomes X_2_2.
            std::string candidate =
                n.substr(0, static_cast<std::size_t>(kMaxName) - suffix.size()) + suffix;
            if (!taken.contains(candidate)) {
                renamed.push_back(candidate);
                taken.insert(renamed.back());
                n = std::move(candidate);
                return;
            }
        }
    };
    // The extra name goes first and so keeps its spelling; a row with the same name is the one
    // that gets renumbered.
    if (extra != nullptr) place(*extra);
    for (std::string& n : names) place(n);
    return count;
}

// Renumbers one name's suffix; false when it does not have the form.
bool renumber(std::string& name, std::int32_t width, bool& stop) {
    // Adds one to the number at the end of a name, keeping its zero padding. The part kept is
    // everything up to the last '_' and two characters after it. With width 3, "X_AB0012" splits
    // into "X_AB", the zero "0" and the digits "012", and becomes "X_AB0013". stop is set for a
    // name with neither '_' nor NAC in front; FIXSOLVERNAMES then ends its loop but keeps the
    // names done so far.
    stop = false;
    std::size_t p = name.rfind('_');
    if (p == std::string::npos) {
        if (name.compare(0, 3, "NAC") != 0) {
            stop = true;
            return false;
        }
        // The kept part is then the three letters themselves: with width 4, "NAC0041" becomes
        // "NAC0042".
        p = 0;  // read as if its N were the '_'
    }
    const std::size_t keep = std::min(name.size(), p + 3);
    const std::string rest = name.substr(keep);
    const auto w = static_cast<std::size_t>(width);
    if (w < 1 || rest.size() < w) return false;
    const std::size_t zeros = rest.size() - w;
    for (std::size_t i = 0; i < zeros; ++i)
        if (rest[i] != '0') return false;
    long long value = 0;
    for (std::size_t i = zeros; i < rest.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
        value = value * 10 + (rest[i] - '0');
    }
    char digits[32];
    // The width is a minimum: 999 at width 3 becomes 1000 and the name grows by a character.
    std::snprintf(digits, sizeof digits, "%0*lld", static_cast<int>(w), value + 1);
    name = name.substr(0, keep) + rest.substr(0, zeros) + digits;
    return true;
}

// Everything the writer reads from the library, 0-based as the library counts.
struct ModelData {
    std::int32_t nvars = 0, ncons = 0, nonzeros = 0, coneNz = 0, nlpCons = 0, nlpObj = 0,
                 quadTerms = 0, codeWords = 0, constants = 0, objNz = 0;
    // 1 is written as MIN=, any other value as MAX=.
    std::int32_t sense = 1;
    double objConst = 0.0;
    std::vector<double> cost, rhs, values, lower, upper, numbers, starts;
    std::vector<char> rowType, rowNonlinear, varType;
    std::vector<std::int32_t> colStart, colLength, rowIndex, code, rowBegin, rowLength;
    std::int32_t objBegin = 0, objLength = 0;
    bool objNonlinear = false;
    // Scratch space for one row at a time: each quadratic query in writeRow overwrites what the
    // row before left here.
    std::vector<std::int32_t> qVar1, qVar2;
    std::vector<double> qCoef;
};

// Clears the array and gives it one element more than asked for, so that data() points at real
// storage even when the model has none of the items. A negative count is taken as 0.
template <class T>
void sized(std::vector<T>& v, std::int32_t n) {
    v.assign(static_cast<std::size_t>(std::max(n, 0) + 1), T{});
}

// Outcome of one phase: the status GENEQUIVMODEL ends with and the message it prints.
struct Failure {
    std::int32_t status = 0;
    std::int32_t message = 0;
};

// Message 0 goes with status 5 for every shortage of memory or room in the writer.
constexpr Failure kNoRoom{5, 0};

// Error 191 with the library's code and routine, status 6.
Failure libraryFailure(KSMTYPE* state, std::int32_t code, std::string_view routine) {
    // Records the failure's arguments without printing; message 191 is printed by GENEQUIVMODEL
    // once the phases have unwound.
    recordLibraryFailure(state, code, routine);
    return {6, 191};
}

// Used for one run. The phases share d_, the name lists and the line under construction, and each
// depends on the ones before it. The object owns the pool blocks of vars_ and rows_ and releases
// them when it goes, which is why it cannot be copied: two copies would release the same blocks.
class Writer {
public:
    Writer(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}
    ~Writer() {
        releaseNames(state_, vars_);
        releaseNames(state_, rows_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Failure run(GENTEXT& text, bool reportPatched, std::int32_t scenario);

private:
    Failure readDimensions();
    Failure readNames(std::int32_t scenario);
    Failure readData();
    void traceLists();
    Failure writeTitle(GENTEXT& text);
    Failure writeRow(GENTEXT& text, std::int32_t row, std::span<const std::int32_t> cols,
                     std::span<const double> coefs);
    Failure writeNonlinear(GENTEXT& text, std::int32_t row, std::int32_t relation);
    // The writer's own lines are built in out_, as ADDTEXTLINE would store them (a line
    // that would reach LINLEN - 1 with the next piece is stored first, with one blank in
    // front), and go into the text's blocks in one piece before the declarations: a large
    // model's text grows no pool block step by step.
    Failure piece(GENTEXT&, std::string_view p) {
        append(p);
        return {};
    }
    Failure endLine(GENTEXT&) {
        storeLine();
        return {};
    }
    void append(std::string_view p) {
        const auto room = static_cast<std::int64_t>(p.size());
        // With LINLEN 80 and 70 characters in the line, a piece of 8 still joins it, while one of
        // 9 makes 79 and has the line stored first.
        if (lineLen_ > 0 && (room + lineLen_ >= state_->OPTIONCOPIES.LINLEN - 1 ||
                             lineLen_ + room > KSM_TEXTLEN))
            storeLine();
        // A piece longer than the line buffer is cut to KSM_TEXTLEN, so callers with long text
        // split it themselves.
        const std::size_t n = std::min(p.size(), static_cast<std::size_t>(KSM_TEXTLEN - lineLen_));
        if (n == 0) return;
        // The blank in front of a line goes into out_ but is not counted in lineLen_.
        if (lineLen_ == 0) out_.push_back(' ');
        out_.append(p.data(), n);
        lineLen_ += static_cast<std::int32_t>(n);
    }
    void storeLine() {
        if (lineLen_ == 0) return;
        // Ends are counted from the start of out_; commit shifts them by the characters already in
        // the text.
        outEnds_.push_back(out_.size());
        lineLen_ = 0;
    }
    Failure commit(GENTEXT& text);
    // j is 0-based, unlike nameOf's k. The view points into varText_ and lasts until that string
    // is changed.
    std::string_view varName(std::int32_t j) const {
        const auto u = static_cast<std::size_t>(j);
        return {varText_.data() + varEnds_[u], static_cast<std::size_t>(varEnds_[u + 1] - varEnds_[u])};
    }
    void copyVarNames();
    Failure legalVarNames(const std::vector<char>& chars, const std::vector<std::int32_t>& ends);
    bool namesCopied_ = false;  // varText_ and varEnds_ hold the final names

    std::int32_t* pool_;
    KSMTYPE* state_;
    ModelData d_;
    NAMELIST vars_{}, rows_{};
    std::string title_, objName_;
    std::int32_t varsPatched_ = 0, rowsPatched_ = 0;
    std::string scratch_;
    std::string out_;
    std::vector<std::size_t> outEnds_;
    std::int32_t lineLen_ = 0;
    // The variables' names outside the pool (whose blocks may move): varEnds_[j] .. [j + 1].
    std::string varText_;
    std::vector<std::int32_t> varEnds_;
};

// Fills varText_ and varEnds_ from the pool list when legalVarNames has not done so already. run
// calls it before the first row, since varName and writeNonlinear read nothing else.
void Writer::copyVarNames() {
    if (namesCopied_) return;
    const std::int32_t n = std::max(vars_.COUNT, 0);
    varEnds_.assign(static_cast<std::size_t>(n) + 1, 0);
    if (n == 0 || vars_.ENDS < 1 || vars_.CHARS < 1) {
        varText_.clear();
        return;
    }
    const std::int32_t* ends = blockPtr<std::int32_t>(pool_, state_, vars_.ENDS);
    // The pool list holds ends only. Shifting them by one leaves varEnds_[0] at 0, so each name
    // has both its start and its end.
    std::memcpy(varEnds_.data() + 1, ends, static_cast<std::size_t>(n) * sizeof(std::int32_t));
    varText_.assign(blockPtr<char>(pool_, state_, vars_.CHARS),
                    static_cast<std::size_t>(std::max(ends[n - 1], 0)));
}

// The lines built so far into the text's blocks, with room for what the declaration
// writers will add after them.
Failure Writer::commit(GENTEXT& text) {
    // An estimate of the declarations' length: a typed variable counts its name and 10 characters,
    // one whose bounds are not 0 .. infinity its name and 64. Being short does no harm, because
    // ADDTEXTLINE enlarges the blocks when needed. No line may be open here, or its characters
    // would be copied without an end.
    std::int64_t slack = 16;
    for (std::int32_t j = 0; j < d_.nvars; ++j) {
        const auto u = static_cast<std::size_t>(j);
        const std::int64_t name = varEnds_[u + 1] - varEnds_[u];
        if (d_.varType[u] == 'B' || d_.varType[u] == 'I') slack += name + 10;
        if (d_.lower[u] != 0.0 || d_.upper[u] < 1e30) slack += name + 64;
    }
    const std::int64_t chars = std::int64_t{text.USED} + static_cast<std::int64_t>(out_.size());
    const std::int64_t lines = std::int64_t{text.LINES} + static_cast<std::int64_t>(outEnds_.size());
    const std::int64_t charCap = std::min<std::int64_t>(chars + slack, GROWLIMIT);
    const std::int64_t endCap = lines + slack / 8 + 4;
    // What has been built must fit below GROWLIMIT. The spare room is merely trimmed to that limit
    // and causes no failure.
    if (chars > GROWLIMIT || lines > GROWLIMIT) return kNoRoom;
    if (charCap > text.CHARCAP || text.CHARBLK < 1) {
        if (setBlock(pool_, state_, BT_CHAR, charCap, text.CHARBLK) != 0) return kNoRoom;
        text.CHARCAP = static_cast<std::int32_t>(charCap);
    }
    if (endCap > text.ENDCAP || text.ENDBLK < 1) {
        if (setBlock(pool_, state_, BT_INT, std::min<std::int64_t>(endCap, GROWLIMIT), text.ENDBLK) != 0)
            return kNoRoom;
        text.ENDCAP = static_cast<std::int32_t>(std::min<std::int64_t>(endCap, GROWLIMIT));
    }
    // The block addresses are taken after both resizes, which may move blocks.
    std::memcpy(blockPtr<char>(pool_, state_, text.CHARBLK) + text.USED, out_.data(), out_.size());
    std::int32_t* ends = blockPtr<std::int32_t>(pool_, state_, text.ENDBLK) + text.LINES;
    // The first line, " MODEL:", gives the end 7 when the text was empty.
    for (const std::size_t e : outEnds_) *ends++ = text.USED + static_cast<std::int32_t>(e);
    text.USED = static_cast<std::int32_t>(chars);
    text.LINES = static_cast<std::int32_t>(lines);
    // Swapping with an empty string gives the memory back now; clear() would keep it through the
    // declarations.
    std::string().swap(out_);
    std::vector<std::size_t>().swap(outEnds_);
    return {};
}

// Has to run first: the counts it reads size the arrays of readNames and readData and bound the
// loops over rows and variables.
Failure Writer::readDimensions() {
    const std::int32_t rc = ZSGETDIMENSIONS(&state_->ZSMODELHANDLE, &d_.nvars, &d_.ncons,
                                            &d_.nonzeros, &d_.coneNz, &d_.nlpCons, &d_.nlpObj,
                                            &d_.quadTerms, &d_.codeWords, &d_.constants,
                                            &d_.objNz);
    if (rc != 0) {
        state_->ERRINT1 = rc;
        return {2, 181};
    }
    return {};
}

// Leaves the final names in vars_, rows_ and objName_. With RCMPSN set they are numbered C and R
// names; otherwise they are the library's, made legal and distinct. With GENSTATE at 0 or more,
// both kinds also pass through FIXSOLVERNAMES. Library names without that step take the packed
// path of legalVarNames, which avoids a string per variable.
Failure Writer::readNames(std::int32_t scenario) {
    std::vector<char> title(ZSTEXTCAP, '\0'), obj(ZSTEXTCAP, '\0');
    std::vector<std::string> varNames, rowNames;
    const bool generated = state_->OPTIONCOPIES.RCMPSN != 0;
    const bool stochastic = state_->GENSTATE >= 0;
    // The library's variable names, packed: an imported file's are made legal as they are.
    std::vector<char> varText;
    const bool packed = !generated && !stochastic;
    std::vector<std::int32_t> rowEnds(static_cast<std::size_t>(d_.ncons + 1)),
        varEnds(static_cast<std::size_t>(d_.nvars + 1));
    const std::int32_t zero = 0;
    // The first call passes no text buffers and asks for the titles and the name ends. The last
    // ends give the exact sizes for the second call, which fetches the characters.
    std::int32_t rc = GETNAMEDATA(&state_->ZSMODELHANDLE, title.data(), obj.data(), nullptr, &zero,
                                  rowEnds.data(), nullptr, &zero, varEnds.data());
    if (rc != 0) {
        state_->ERRINT1 = rc;
        return {2, 181};
    }
    title_.assign(title.data());
    if (generated) {
        std::int32_t st = 0;
        GENNAMES(pool_, state_, &d_.nvars, &vars_, "C", &st);
        if (st == 0) GENNAMES(pool_, state_, &d_.ncons, &rows_, "R", &st);
        if (st != 0) return kNoRoom;
        objName_ = "ROBJ";
    } else {
        const std::int32_t rowChars = d_.ncons > 0 ? rowEnds[static_cast<std::size_t>(d_.ncons - 1)] : 0;
        const std::int32_t varChars = d_.nvars > 0 ? varEnds[static_cast<std::size_t>(d_.nvars - 1)] : 0;
        std::vector<char> rowText(static_cast<std::size_t>(rowChars + 1));
        varText.resize(static_cast<std::size_t>(varChars + 1));
        const std::int32_t rowCap = rowChars + 1, varCap = varChars + 1;
        rc = GETNAMEDATA(&state_->ZSMODELHANDLE, nullptr, obj.data(), rowText.data(), &rowCap,
                         rowEnds.data(), varText.data(), &varCap, varEnds.data());
        if (rc != 0) {
            state_->ERRINT1 = rc;
            return {2, 181};
        }
        // Each name begins where the one before ended, so the ends alone are enough to cut the
        // packed text.
        auto unpack = [](const std::vector<char>& chars, const std::vector<std::int32_t>& ends,
                         std::int32_t n) {
            std::vector<std::string> out;
            std::int32_t from = 0;
            for (std::int32_t k = 0; k < n; ++k) {
                const std::int32_t to = ends[static_cast<std::size_t>(k)];
                out.emplace_back(chars.data() + from, static_cast<std::size_t>(to - from));
                from = to;
            }
            return out;
        };
        rowNames = unpack(rowText, rowEnds, d_.ncons);
        if (!packed) varNames = unpack(varText, varEnds, d_.nvars);
        objName_.assign(obj.data(), std::min<std::size_t>(std::strlen(obj.data()), 256));
    }

    // Done before any name is handled; the title is cut to 255 characters with the suffix
    // included.
    if (stochastic && scenario > 0) {
        title_ += " - Scenario " + std::to_string(scenario);
        if (title_.size() > 255) title_.resize(255);
    }
    if (generated) {
        if (stochastic) {
            varNames = namesOf(pool_, state_, vars_);
            rowNames = namesOf(pool_, state_, rows_);
        }
    }
    if (stochastic) {
        const auto nonEmpty = [](const std::vector<std::string>& v) {
            return !v.empty() && std::none_of(v.begin(), v.end(),
                                              [](const std::string& s) { return s.empty(); });
        };
        // One empty name in either list, or an empty list, leaves both unchanged. The test also
        // ensures that the counts under log10 are at least 1.
        if (nonEmpty(varNames) && nonEmpty(rowNames)) {
            if (storeNames(pool_, state_, varNames, vars_) != 0 ||
                storeNames(pool_, state_, rowNames, rows_) != 0)
                return kNoRoom;
            // The number of digits in the count, which is the padding the names carry: 120
            // variables give 2 + 1 = 3.
            const std::int32_t wv = static_cast<std::int32_t>(std::log10(d_.nvars)) + 1;
            const std::int32_t wr = static_cast<std::int32_t>(std::log10(d_.ncons)) + 1;
            FIXSOLVERNAMES(pool_, state_, &vars_, &wv);
            FIXSOLVERNAMES(pool_, state_, &rows_, &wr);
            // Read back whatever FIXSOLVERNAMES returned: when it declined, the lists still hold
            // the names stored just above.
            varNames = namesOf(pool_, state_, vars_);
            rowNames = namesOf(pool_, state_, rows_);
        }
    }
    if (packed)
        if (Failure f = legalVarNames(varText, varEnds); f.status != 0) return f;
    if (!generated) {
        for (auto& n : varNames)
            if (legalName(n)) ++varsPatched_;
        // An unnamed row is known by its number; "_" and the number is the name it gets
        // wherever it needs one, so that is no patch worth a warning.
        auto rowName = [](std::string& n) {
            const bool number = !n.empty() && std::all_of(n.begin(), n.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            });
            // legalName comes first so that the name is changed in either case: "17" becomes "_17"
            // but is not counted.
            return legalName(n) && !number;
        };
        for (auto& n : rowNames)
            if (rowName(n)) ++rowsPatched_;
        if (rowName(objName_)) ++rowsPatched_;
        // On the packed path legalVarNames has already separated the variables and counted them.
        // Rows share one set with the objective's name, variables have their own.
        if (!packed) varsPatched_ += separateCollisions(varNames);
        rowsPatched_ += separateCollisions(rowNames, &objName_);
    }
    // Numbered names without the stochastic step are in the pool already, put there by GENNAMES.
    // In every other case the lists are written from the strings.
    if (!generated || stochastic) {
        if ((!packed && storeNames(pool_, state_, varNames, vars_) != 0) ||
            storeNames(pool_, state_, rowNames, rows_) != 0)
            return kNoRoom;
    }
    return {};
}

// The variables' names of a file made legal and kept apart, as legalName and
// separateCollisions make them, without a string per name: a file has a name per column.
// `ends` holds each name's end in `chars`.
Failure Writer::legalVarNames(const std::vector<char>& chars, const std::vector<std::int32_t>& ends) {
    const auto n = static_cast<std::size_t>(std::max(d_.nvars, 0));
    varText_.clear();
    varText_.reserve(chars.size() + n / 4 + 16);
    varEnds_.assign(n + 1, 0);
    std::int32_t from = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t to = ends[k];
        // Appends straight to varText_, so the end of the new name is simply the string's length
        // after the call.
        if (legalNameInto({chars.data() + from, static_cast<std::size_t>(to - from)}, varText_))
            ++varsPatched_;
        varEnds_[k + 1] = static_cast<std::int32_t>(varText_.size());
        from = to;
    }
    // The strings of the general path are made only when two names clash, which spares most of the
    // memory for a file whose names stay distinct.
    const bool apart = namesApart(n, [this](std::size_t k) { return varName(static_cast<std::int32_t>(k)); });
    if (!apart) {
        // Some names came out the same: numbered apart as the general path numbers them.
        std::vector<std::string> names;
        names.reserve(n);
        for (std::size_t k = 0; k < n; ++k) names.emplace_back(varName(static_cast<std::int32_t>(k)));
        varsPatched_ += separateCollisions(names);
        // Safe to clear only because names holds copies; varName's views would be left pointing at
        // the text being replaced.
        varText_.clear();
        for (std::size_t k = 0; k < n; ++k) {
            varText_ += names[k];
            varEnds_[k + 1] = static_cast<std::int32_t>(varText_.size());
        }
    }
    // The declarations' writers read the names from the pool.
    if (setBlock(pool_, state_, BT_INT, std::max<std::int64_t>(static_cast<std::int64_t>(n), 1), vars_.ENDS) != 0 ||
        setBlock(pool_, state_, BT_CHAR, std::max<std::int64_t>(static_cast<std::int64_t>(varText_.size()), 1), vars_.CHARS) != 0)
        return kNoRoom;
    // The leading 0 of varEnds_ is skipped, since a pool list starts with the end of its first
    // name.
    std::memcpy(blockPtr<std::int32_t>(pool_, state_, vars_.ENDS), varEnds_.data() + 1, n * sizeof(std::int32_t));
    std::memcpy(blockPtr<char>(pool_, state_, vars_.CHARS), varText_.data(), varText_.size());
    vars_.COUNT = static_cast<std::int32_t>(n);
    // Tells copyVarNames that varText_ is final, so the names are not copied back from the pool.
    namesCopied_ = true;
    return {};
}

// Fetches the linear part, the nonlinear flags, the instruction lists and the variable types. The
// array sizes come from readDimensions. A failure of the first two queries ends in status 2,
// message 181; the later ones end in status 6, message 191.
Failure Writer::readData() {
    try {
        sized(d_.cost, d_.nvars);
        sized(d_.rhs, d_.ncons);
        sized(d_.rowType, d_.ncons);
        sized(d_.colStart, d_.nvars + 1);
        sized(d_.colLength, d_.nvars);
        sized(d_.values, d_.nonzeros);
        sized(d_.rowIndex, d_.nonzeros);
        sized(d_.lower, d_.nvars);
        sized(d_.upper, d_.nvars);
        sized(d_.rowNonlinear, d_.ncons);
        sized(d_.varType, d_.nvars);
        sized(d_.qVar1, d_.quadTerms);
        sized(d_.qVar2, d_.quadTerms);
        sized(d_.qCoef, d_.quadTerms);
    } catch (const std::bad_alloc&) {
        return kNoRoom;
    }
    std::int32_t rc = ZSGETLPDATA7(&state_->ZSMODELHANDLE, &d_.sense, &d_.objConst,
                                   d_.cost.data(), d_.rhs.data(), d_.rowType.data(),
                                   d_.colStart.data(), d_.colLength.data(), d_.values.data(),
                                   d_.rowIndex.data(), d_.lower.data(), d_.upper.data());
    if (rc != 0) {
        state_->ERRINT1 = rc;
        return {2, 181};
    }
    std::int32_t nobj = 0;
    rc = ZSGETNLPDATA(&state_->ZSMODELHANDLE, nullptr, nullptr, nullptr, &nobj, nullptr,
                      d_.rowNonlinear.data(), nullptr);
    if (rc != 0) {
        state_->ERRINT1 = rc;
        return {2, 181};
    }
    d_.objNonlinear = nobj > 0 || d_.nlpObj > 0;
    // The instruction lists are fetched only when the objective or some row needs them. Otherwise
    // code stays empty, which is also how run knows there is nothing to trace.
    const bool anyNonlinear =
        d_.objNonlinear || std::any_of(d_.rowNonlinear.begin(), d_.rowNonlinear.end(),
                                       [](char c) { return c != 0; });
    if (anyNonlinear) {
        try {
            sized(d_.code, d_.codeWords);
            sized(d_.numbers, d_.constants);
            sized(d_.starts, d_.nvars);
            sized(d_.rowBegin, d_.ncons);
            sized(d_.rowLength, d_.ncons);
        } catch (const std::bad_alloc&) {
            return kNoRoom;
        }
        std::int32_t lsize = 0;
        rc = ZSGETINSTRUCT(&state_->ZSMODELHANDLE, d_.code.data(), &lsize, d_.numbers.data(),
                           d_.starts.data(), &d_.objBegin, &d_.objLength, d_.rowBegin.data(),
                           d_.rowLength.data());
        if (rc != 0) return libraryFailure(state_, rc, "ZSgetInstruct");
    }
    rc = ZSGETVARTYPE2(&state_->ZSMODELHANDLE, d_.varType.data());
    if (rc != 0) return libraryFailure(state_, rc, "ZSgetVarType");
    return {};
}

void Writer::traceLists() {
    using scalar_codes::FIRSTCODE;
    using scalar_codes::LASTCODE;
    traceLine(state_, " CONSTANT LIST: ");
    for (std::int32_t k = 1; k <= d_.constants; ++k)
        traceLine(state_, "   " + std::to_string(k) + ". " +
                              g16(d_.numbers[static_cast<std::size_t>(k - 1)]));
    auto list = [&](std::int32_t row, std::int32_t begin, std::int32_t length) {
        traceLine(state_, " BEGIN I-LIST: " + std::to_string(row));
        for (std::int32_t k = 1; k <= length; ++k) {
            const std::int32_t at = begin + k - 1;
            // Stops the list at the end of the code array, whatever length the library reported.
            if (at < 0 || at >= d_.codeWords) break;
            const std::int32_t w = d_.code[static_cast<std::size_t>(at)];
            // A word in the range of the scalar codes is shown by its mnemonic, any other as a
            // number; the decision rests on the value alone.
            const std::string word =
                w >= FIRSTCODE && w <= LASTCODE
                    ? std::string(scalar_codes::MNEMONICS[static_cast<std::size_t>(w - FIRSTCODE)])
                    : std::to_string(w);
            traceLine(state_, "   " + std::to_string(k) + ". " + word);
        }
    };
    // Number 0 stands for the objective, so rows are shown counted from 1.
    if (d_.objNonlinear) list(0, d_.objBegin, d_.objLength);
    for (std::int32_t i = 0; i < d_.ncons; ++i)
        if (d_.rowNonlinear[static_cast<std::size_t>(i)] != 0)
            list(i + 1, d_.rowBegin[static_cast<std::size_t>(i)],
                 d_.rowLength[static_cast<std::size_t>(i)]);
}

Failure Writer::writeTitle(GENTEXT& text) {
    std::string t = title_;
    // Commas, parentheses and semicolons become blanks; a ';' inside the title would end the
    // statement too early.
    for (char& c : t)
        if (c == '(' || c == ')' || c == ',' || c == ';') c = ' ';
    // Leaves room for "TITLE " and the ';': with LINLEN 80 a piece has at most 68 characters, and
    // with the 6 in front the first makes 74, still under the limit of 79.
    const auto chunk = static_cast<std::size_t>(std::max(state_->OPTIONCOPIES.LINLEN - 12, 1));
    append("TITLE ");
    for (std::size_t at = 0; at < t.size(); at += chunk)
        if (Failure f = piece(text, t.substr(at, chunk)); f.status != 0) return f;
    if (Failure f = piece(text, ";"); f.status != 0) return f;
    return endLine(text);
}

// Linear and quadratic rows; row 0 is the objective.
Failure Writer::writeRow(GENTEXT& text, std::int32_t row, std::span<const std::int32_t> cols,
                         std::span<const double> coefs) {
    const bool objective = row == 0;
    // Copied, because nameOf gives a view into a pool block.
    const std::string name(objective ? std::string_view(objName_) : nameOf(pool_, state_, rows_, row));
    if (!name.empty())
        if (Failure f = piece(text, "[" + name + "]"); f.status != 0) return f;
    if (objective)
        if (Failure f = piece(text, d_.sense == 1 ? " MIN=" : " MAX="); f.status != 0) return f;

    bool first = true;
    // Each term is put together on the stack: a row of a large file has thousands.
    char p[2 * FMT_BUFLEN + 96];
    for (std::size_t k = 0; k < cols.size(); ++k) {
        const double c = coefs[k];
        if (c == 0.0) continue;
        const std::string_view var = varName(cols[k]);
        std::size_t n = 0;
        // The first term carries a sign only when negative, and a coefficient of size 1 is left
        // out. Coefficients 1, -2.5 and 1 on A, B and C come out as " A - 2.5 * B + C".
        if (c < 0.0 || !first) {
            p[n++] = ' ';
            p[n++] = c < 0.0 ? '-' : '+';
        }
        if (const double a = std::fabs(c); a != 1.0) {
            p[n++] = ' ';
            n += static_cast<std::size_t>(std::max(FMTG16(&a, p + n), 0));
            p[n++] = ' ';
            p[n++] = '*';
        }
        // The stack buffer has room for the sign, the number and a name of usual length; a longer
        // name goes through scratch_, which keeps its memory between terms.
        if (n + 1 + var.size() <= sizeof p) {
            p[n++] = ' ';
            std::memcpy(p + n, var.data(), var.size());
            append({p, n + var.size()});
        } else {
            scratch_.assign(p, n);
            scratch_ += ' ';
            scratch_ += var;
            append(scratch_);
        }
        first = false;
    }
    std::int32_t property = 0;
    if (!objective) {
        // The library counts rows from 0. The objective has no such property and keeps 0.
        const std::int32_t libRow = row - 1;
        const std::int32_t rc = ZSGETCONSTRAINTPROPERTY(&state_->ZSMODELHANDLE, &libRow, &property);
        if (rc != 0 && rc != kNoProperty)
            return libraryFailure(state_, rc, "ZSgetConstraintProperty");
        if (rc == kNoProperty) property = 0;
    }
    if (d_.quadTerms > 0) {
        std::int32_t nterms = 0;
        // For the objective this is -1, the row number the query is given for the objective's
        // quadratic terms.
        const std::int32_t libRow = row - 1;
        const std::int32_t rc = ZSGETQCDATAI(&state_->ZSMODELHANDLE, &libRow, &nterms,
                                             d_.qVar1.data(), d_.qVar2.data(), d_.qCoef.data());
        if (rc != 0) return libraryFailure(state_, rc, "ZSgetQCDatai");
        std::vector<std::int32_t> order;
        // The terms are taken from last to first, and no more of them than the arrays were sized
        // for.
        for (std::int32_t k = std::min(nterms, d_.quadTerms) - 1; k >= 0; --k) order.push_back(k);
        // A cone row reads as cones are written: the squares under the root in column
        // order, then the head's square or the product of the two heads.
        const bool cone = property >= 3 && property <= 6;
        if (cone)
            std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
                const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
                const bool na = d_.qCoef[ua] < 0.0, nb = d_.qCoef[ub] < 0.0;
                // Positive coefficients come before negative ones, and within each group the first
                // variable's number decides.
                return na != nb ? nb : d_.qVar1[ua] < d_.qVar1[ub];
            });
        for (const std::int32_t k : order) {
            const auto u = static_cast<std::size_t>(k);
            double c = d_.qCoef[u];
            if (c == 0.0) continue;
            const bool square = d_.qVar1[u] == d_.qVar2[u];
            // The library's coefficient on a variable with itself is twice the factor in the text:
            // 6 on X and X is written " 3 * X * X", while 6 on X and Y stays " 6 * X * Y".
            if (square) c /= 2.0;
            std::string p = c < 0.0 ? " -" : first ? "" : " +";
            if (std::fabs(c) != 1.0) p += " " + g16(std::fabs(c)) + " *";
            p += " ";
            // The library's variable numbers start at 0, nameOf's at 1.
            p += nameOf(pool_, state_, vars_, d_.qVar1[u] + 1);
            if (cone && square) {
                p += " ^ 2";
            } else {
                p += " * ";
                p += nameOf(pool_, state_, vars_, d_.qVar2[u] + 1);
            }
            if (Failure f = piece(text, p); f.status != 0) return f;
            first = false;
        }
    }
    // With no term written, the statement still needs an expression: an empty row reads "[R1] 0 <=
    // 5;".
    if (first)
        if (Failure f = piece(text, " 0"); f.status != 0) return f;

    double value = d_.objConst;
    if (!objective) {
        const auto u = static_cast<std::size_t>(row - 1);
        const char type = d_.rowType[u];
        std::string relation = type == 'L' ? " <=" : type == 'G' ? " >=" : " =";
        // The cone signs need the property and the row type to agree: 3 and 5 go with 'L', 4 and 6
        // with 'G', any of the four with 'E'. Other combinations keep the ordinary sign.
        if ((property == 3 || property == 5) && type == 'L') relation = " <C=";
        if ((property == 4 || property == 6) && type == 'G') relation = " >C=";
        if (property >= 3 && property <= 6 && type == 'E') relation = " =C=";
        if (Failure f = piece(text, relation); f.status != 0) return f;
        value = d_.rhs[u];
        // The sign is set apart from the digits, so a right side of -3 reads " <= - 3".
        const std::string number = std::string(value < 0.0 ? " - " : " ") + g16(std::fabs(value));
        if (Failure f = piece(text, number); f.status != 0) return f;
    } else if (value != 0.0) {
        // The objective has no relation; its constant is added as one more term and left out when
        // it is 0.
        const std::string number = std::string(value < 0.0 ? " - " : " + ") + g16(std::fabs(value));
        if (Failure f = piece(text, number); f.status != 0) return f;
    }
    if (Failure f = piece(text, ";"); f.status != 0) return f;
    return endLine(text);
}

// A row written from its instruction list; relation as ILISTTOTEXT takes it.
Failure Writer::writeNonlinear(GENTEXT& text, std::int32_t row, std::int32_t relation) {
    const bool objective = row == 0;
    const std::string name(objective ? std::string_view(objName_) : nameOf(pool_, state_, rows_, row));
    if (!name.empty())
        if (Failure f = piece(text, "[" + name + "]"); f.status != 0) return f;
    if (objective)
        if (Failure f = piece(text, d_.sense == 1 ? " MIN=" : " MAX="); f.status != 0) return f;

    // The names as the routine reads them, outside the pool, which it may grow.
    const std::vector<std::int32_t>& ends = varEnds_;
    const std::string& chars = varText_;
    const std::int32_t begin = objective ? d_.objBegin : d_.rowBegin[static_cast<std::size_t>(row - 1)];
    const std::int32_t count = objective ? d_.objLength : d_.rowLength[static_cast<std::size_t>(row - 1)];
    // ILISTTOTEXT is given a 1-based first position, while the library's begin counts from 0.
    const std::int32_t first = begin + 1;
    std::int64_t handle = 0;
    std::int32_t length = 0, st = 0;
    ILISTTOTEXT(pool_, state_, &row, d_.code.data(), d_.numbers.data(), &d_.constants, &first,
                &count, &handle, &length, &relation, &d_.nvars, ends.data() + 1, chars.data(),
                &st);
    std::string expr;
    // handle is the address of the finished text. It is copied before FREEALLOC, which runs ahead
    // of the switch so that the error returns release the memory as well.
    if (st == 0 && handle != 0 && length > 0)
        expr.assign(reinterpret_cast<const char*>(static_cast<std::intptr_t>(handle)),
                    static_cast<std::size_t>(length));
    FREEALLOC(&handle);
    switch (st) {
    case 0: break;
    case 3: return {3, 327};
    case 4: return {6, 191};
    case 5: return {7, 85};
    default: return {1, 175};
    }
    // Pieces break before blanks only, so no token is split across lines.
    const auto width = static_cast<std::size_t>(std::max(state_->OPTIONCOPIES.LINLEN - 2, 1));
    std::size_t at = 0;
    while (at < expr.size()) {
        // The search starts at at + 1 because a piece begins with the blank it was broken at: "A +
        // B" is cut into "A", " +" and " B". The limit of width keeps any piece from exceeding a
        // line, and each pass moves forward by at least one character.
        std::size_t next = expr.find(' ', at + 1);
        if (next == std::string::npos) next = expr.size();
        next = std::min(next, at + width);
        if (Failure f = piece(text, expr.substr(at, next - at)); f.status != 0) return f;
        at = next;
    }
    if (Failure f = piece(text, ";"); f.status != 0) return f;
    return endLine(text);
}

Failure Writer::run(GENTEXT& text, bool reportPatched, std::int32_t scenario) {
    std::int32_t step = 1;
    if (Failure f = readDimensions(); f.status != 0) return f;
    KSBUPDT(&step);
    if (Failure f = readNames(scenario); f.status != 0) return f;
    KSBUPDT(&step);
    if (Failure f = readData(); f.status != 0) return f;
    // code holds something only when readData fetched instruction lists, so a linear model prints
    // no trace.
    if (state_->TRACELEVEL >= 3 && !d_.code.empty()) traceLists();
    KSBUPDT(&step);

    copyVarNames();
    append("MODEL:");
    storeLine();
    if (!title_.empty())
        if (Failure f = writeTitle(text); f.status != 0) return f;

    // The rows from the column-wise data: each row's columns and coefficients side by side
    // (columns ascending), the column-wise copy let go once the rows hold it.
    std::vector<std::int32_t> rowStart, rowCol, objCol;
    std::vector<double> rowCoef, objCoef;
    try {
        const auto nrows = static_cast<std::size_t>(std::max(d_.ncons, 0));
        rowStart.assign(nrows + 1, 0);
        // Gives -1 for a position outside the nonzeros. Both passes skip such entries in the same
        // way, which keeps the counts and the filling in step.
        auto entryRow = [&](std::int32_t k) {
            return k >= 0 && k < d_.nonzeros ? d_.rowIndex[static_cast<std::size_t>(k)] : -1;
        };
        for (std::int32_t j = 0; j < d_.nvars; ++j) {
            const auto u = static_cast<std::size_t>(j);
            for (std::int32_t k = d_.colStart[u]; k < d_.colStart[u] + d_.colLength[u]; ++k) {
                const std::int32_t r = entryRow(k);
                if (r >= 0 && r < d_.ncons) ++rowStart[static_cast<std::size_t>(r) + 1];
            }
        }
        // Two rows with 2 and 1 entries give rowStart 0, 2, 3; row r then owns rowStart[r] up to
        // rowStart[r + 1].
        for (std::size_t r = 0; r < nrows; ++r) rowStart[r + 1] += rowStart[r];
        rowCol.resize(static_cast<std::size_t>(rowStart[nrows]));
        rowCoef.resize(rowCol.size());
        // Next free place of each row. The columns are walked in ascending order, so every row
        // receives its terms in that order without a sort.
        std::vector<std::int32_t> fill(rowStart.begin(), rowStart.end() - 1);
        for (std::int32_t j = 0; j < d_.nvars; ++j) {
            const auto u = static_cast<std::size_t>(j);
            if (d_.cost[u] != 0.0) {
                objCol.push_back(j);
                objCoef.push_back(d_.cost[u]);
            }
            for (std::int32_t k = d_.colStart[u]; k < d_.colStart[u] + d_.colLength[u]; ++k) {
                const std::int32_t r = entryRow(k);
                if (r < 0 || r >= d_.ncons) continue;
                const auto at = static_cast<std::size_t>(fill[static_cast<std::size_t>(r)]++);
                rowCol[at] = j;
                rowCoef[at] = d_.values[static_cast<std::size_t>(k)];
            }
        }
        // No later step reads the column-wise values, so their memory is returned before the text
        // is built.
        std::vector<double>().swap(d_.values);
        std::vector<std::int32_t>().swap(d_.rowIndex);
        // The text takes about a name and a few characters per term.
        const std::size_t terms = rowCol.size() + objCol.size();
        // The average name length plus 8 characters for sign, coefficient and blanks. This only
        // sets reservations; the strings still grow when it falls short.
        const std::size_t perTerm =
            varText_.size() / std::max<std::size_t>(static_cast<std::size_t>(d_.nvars), 1) + 8;
        out_.reserve(terms * perTerm + 64 * (nrows + 2));
        outEnds_.reserve(out_.capacity() / 64 + 2 * nrows + 8);
    } catch (const std::bad_alloc&) {
        return kNoRoom;
    }

    // The relation codes are 4 for a minimum and 5 for a maximum; the rows below use 1 for 'L', 2
    // for equality and 3 for 'G'.
    Failure f = d_.objNonlinear ? writeNonlinear(text, 0, d_.sense == 1 ? 4 : 5)
                                : writeRow(text, 0, objCol, objCoef);
    if (f.status != 0) return f;
    WINDOZ();
    for (std::int32_t i = 1; i <= d_.ncons; ++i) {
        const auto u = static_cast<std::size_t>(i - 1);
        if (d_.rowNonlinear[u] != 0) {
            const char type = d_.rowType[u];
            f = writeNonlinear(text, i, type == 'L' ? 1 : type == 'G' ? 3 : 2);
        } else {
            const auto from = static_cast<std::size_t>(rowStart[u]);
            const auto n = static_cast<std::size_t>(rowStart[u + 1] - rowStart[u]);
            f = writeRow(text, i, std::span(rowCol).subspan(from, n),
                         std::span(rowCoef).subspan(from, n));
        }
        if (f.status != 0) return f;
        WINDOZ();
    }
    KSBUPDT(&step);
    // The declaration writers add to the pool blocks directly, so the rows have to be there first
    // or the declarations would come before them.
    if (Failure c = commit(text); c.status != 0) return c;

    std::int32_t st = 0;
    GENVARTYPES(pool_, state_, &text, &vars_, &d_.nvars, d_.varType.data(), &st);
    if (st != 0) return kNoRoom;
    KSBUPDT(&step);
    GENBOUNDS(pool_, state_, &text, &vars_, &d_.nvars, d_.lower.data(), d_.upper.data(), &st);
    if (st != 0) return kNoRoom;
    KSBUPDT(&step);
    GENSEMICONT(pool_, state_, &text, &vars_, &st);
    // The declaration writer has already set the arguments of error 191, so only the status and
    // number are passed on.
    if (st == 2) return {6, 191};
    if (st != 0) return kNoRoom;
    KSBUPDT(&step);
    GENSOSSETS(pool_, state_, &text, &vars_, &st);
    if (st == 2) return {6, 191};
    if (st != 0) return kNoRoom;
    KSBUPDT(&step);

    text.LINELEN = 0;
    appendToLine(state_, text, "END");
    // Asking for more than a whole line makes ADDTEXTLINE store "END" at once; otherwise it would
    // stay in CMDLINE and be missing from the text.
    if (askRoom(pool_, state_, text, state_->OPTIONCOPIES.LINLEN + 1, true) != 0) return kNoRoom;

    // Reached only when the whole text was written, so the warning about changed names does not
    // appear next to an error.
    if (reportPatched && (varsPatched_ > 0 || rowsPatched_ > 0)) {
        state_->ERRINT1 = varsPatched_;
        state_->ERRINT2 = rowsPatched_;
        message(pool_, state_, 179);
    }
    return {};
}

}  // namespace

// Adds to the open line in CMDLINE and cuts what does not fit into KSM_TEXTLEN. Callers use
// askRoom beforehand, so that a full line is stored instead of cut.
void appendToLine(KSMTYPE* state, GENTEXT& text, std::string_view piece) {
    const auto at = static_cast<std::size_t>(std::clamp(text.LINELEN, 0, KSM_TEXTLEN));
    const std::size_t n = std::min(piece.size(), static_cast<std::size_t>(KSM_TEXTLEN) - at);
    std::memcpy(state->CMDLINE + at, piece.data(), n);
    text.LINELEN = static_cast<std::int32_t>(at + n);
}

std::int32_t askRoom(std::int32_t* pool, KSMTYPE* state, GENTEXT& text, std::int32_t room,
                     bool leadingBlank) {
    const std::int32_t blank = leadingBlank ? -1 : 0;
    std::int32_t status = 0;
    ADDTEXTLINE(pool, state, &room, &text.LINELEN, &text.CHARBLK, &text.USED, &text.CHARCAP,
                &text.ENDBLK, &text.ENDCAP, &text.LINES, &blank, &status);
    // A piece never overruns the line buffer: a line that holds one as long is stored first.
    if (status == 0 && text.LINELEN > 0 && text.LINELEN + std::max(room, 0) > KSM_TEXTLEN) {
        // Needed when LINLEN allows lines longer than the buffer, so that the first call kept the
        // line open. This amount passes ADDTEXTLINE's test for any LINLEN up to KSM_TEXTLEN + 2.
        std::int32_t flush = KSM_TEXTLEN + 1;
        ADDTEXTLINE(pool, state, &flush, &text.LINELEN, &text.CHARBLK, &text.USED, &text.CHARCAP,
                    &text.ENDBLK, &text.ENDCAP, &text.LINES, &blank, &status);
    }
    return status;
}

// k counts from 1: with ends 4 and 8, name 2 is the characters at offsets 4 to 7. An index out of
// range, a list without blocks or ends that run backwards give an empty view. The view points into
// the pool, so copy it before anything that may resize a block.
std::string_view nameOf(std::int32_t* pool, const KSMTYPE* state, const NAMELIST& names,
                        std::int32_t k) {
    if (k < 1 || k > names.COUNT || names.ENDS < 1 || names.CHARS < 1) return {};
    const std::int32_t* ends = blockPtr<std::int32_t>(pool, state, names.ENDS);
    const std::int32_t from = k > 1 ? ends[k - 2] : 0;
    const std::int32_t to = ends[k - 1];
    if (to < from) return {};
    return {blockPtr<char>(pool, state, names.CHARS) + from, static_cast<std::size_t>(to - from)};
}

extern "C" {

// Stores the line held in CMDLINE when a piece of *room characters would no longer fit, and does
// nothing otherwise. An empty line is not stored. On failure the line, its length and the count of
// characters used stay as they were.
void ADDTEXTLINE(std::int32_t* pool, KSMTYPE* state, const std::int32_t* room,
                 std::int32_t* lineLen, std::int32_t* charBlk, std::int32_t* used,
                 std::int32_t* charCap, std::int32_t* endBlk, std::int32_t* endCap,
                 std::int32_t* lines, const std::int32_t* leadingBlank, std::int32_t* status) {
    *status = 0;
    const std::int64_t len = std::clamp(*lineLen, 0, KSM_TEXTLEN);
    if (len <= 0 || std::int64_t{*room} + len < state->OPTIONCOPIES.LINLEN - 1) return;
    const std::int64_t add = len + (*leadingBlank != 0 ? 1 : 0);
    if (*lines >= *endCap || *endBlk < 1) {
        // Doubling, from at least 256 entries, keeps the number of resizes small while a long text
        // grows line by line.
        const std::int64_t cap = std::max<std::int64_t>(2 * std::int64_t{*endCap}, 256);
        if (setBlock(pool, state, BT_INT, cap, *endBlk) != 0) {
            *status = 1;
            return;
        }
        *endCap = static_cast<std::int32_t>(cap);
    }
    if (std::int64_t{*used} + add > *charCap || *charBlk < 1) {
        const std::int64_t needed = std::int64_t{*used} + std::max(*room, 0) + len + 1;
        const std::int64_t cap = std::max<std::int64_t>(2 * needed, 2048);
        // The failure test uses what this line needs, while the doubled size is trimmed to
        // GROWLIMIT, so a text near the limit can still use the remaining space.
        if (std::int64_t{*used} + add > GROWLIMIT ||
            setBlock(pool, state, BT_CHAR, std::min<std::int64_t>(cap, GROWLIMIT), *charBlk) != 0) {
            *status = 1;
            return;
        }
        *charCap = static_cast<std::int32_t>(std::min<std::int64_t>(cap, GROWLIMIT));
    }
    char* chars = blockPtr<char>(pool, state, *charBlk) + *used;
    if (*leadingBlank != 0) *chars++ = ' ';
    std::memcpy(chars, state->CMDLINE, static_cast<std::size_t>(len));
    *used += static_cast<std::int32_t>(add);
    // The end counts the leading blank, and the next line starts right after it.
    blockPtr<std::int32_t>(pool, state, *endBlk)[*lines] = *used;
    ++*lines;
    *lineLen = 0;
}

void ADDNAMETOTEXT(std::int32_t* pool, KSMTYPE* state, GENTEXT* text, const NAMELIST* names,
                   const std::int32_t* k, std::int32_t* status) {
    // Copied before askRoom, which may resize a pool block and so leave a view of the name
    // dangling. The extra character of room is for the blank in front.
    const std::string name(nameOf(pool, state, *names, *k));
    *status = askRoom(pool, state, *text, static_cast<std::int32_t>(name.size()) + 1, true);
    if (*status != 0) return;
    appendToLine(state, *text, " " + name);
}

void GENEQUIVMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* lines,
                   std::int32_t* endBlk, std::int32_t* charBlk,
                   const std::int32_t* reportPatched, const std::int32_t* scenario,
                   std::int32_t* status) {
    // One for each KSBUPDT call of a complete Writer::run; a phase added there needs this number
    // raised.
    std::int32_t total = 8;
    KSBPOST(state, &total, " Generating KESMO equivalent ...");
    GENTEXT text{};
    // The caller's blocks are reused with capacities of 0, so commit resizes them before it
    // writes. The handles go back to the caller even on failure, as it is the one to release them.
    text.ENDBLK = *endBlk;
    text.CHARBLK = *charBlk;
    Failure f;
    try {
        // Lives inside the try block, so its name lists are released before the message is
        // printed, also when an allocation throws.
        Writer writer(pool, state);
        f = writer.run(text, *reportPatched != 0, *scenario);
    } catch (const std::bad_alloc&) {
        f = kNoRoom;
    }
    *endBlk = text.ENDBLK;
    *charBlk = text.CHARBLK;
    *lines = f.status == 0 ? text.LINES : 0;
    if (f.status != 0) message(pool, state, f.message);
    *status = f.status;
    KSBREMV();
}

// Raises the number in each name by one through renumber and returns -1 when the list was
// replaced, 0 when it was left alone. A name of the wrong form abandons the whole list. A name
// that sets stop ends the loop, and the names before it are still stored. Work is done on copies,
// so giving up halfway changes nothing in the pool.
std::int32_t FIXSOLVERNAMES(std::int32_t* pool, KSMTYPE* state, NAMELIST* names,
                            const std::int32_t* width) {
    std::vector<std::string> list;
    try {
        list = namesOf(pool, state, *names);
        bool renamed = false;
        for (auto& name : list) {
            bool stop = false;
            std::string next = name;
            if (!renumber(next, *width, stop)) {
                if (!stop) return 0;
                break;
            }
            name = next;
            renamed = true;
        }
        if (!renamed) return 0;
        if (storeNames(pool, state, list, *names) != 0) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return -1;
}

// Works in place: text needs room for one more character when *prefix is set, since "3ab" becomes
// "_3AB" with *newLength 4. No NUL is written. Unlike legalNameInto, the test for *unchanged is
// exact, so a change of case alone counts as a change.
void MAKEVALIDNAME(char* text, const std::int32_t* length, std::int32_t* newLength,
                   const std::int32_t* prefix, std::int32_t* unchanged) {
    const std::string_view in(text, static_cast<std::size_t>(std::max(*length, 0)));
    std::string out(in);
    out.erase(0, std::min(out.find_first_not_of(' '), out.size()));
    const bool digitFirst =
        *prefix != 0 && !out.empty() && std::isdigit(static_cast<unsigned char>(out[0]));
    // The '_' in front still leaves a name of at most 64 characters.
    out.resize(std::min<std::size_t>(out.size(), digitFirst ? kMaxName - 1 : kMaxName));
    if (digitFirst) out.insert(out.begin(), '_');
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) c = '_';
    }
    *unchanged = out == in ? -1 : 0;
    std::memcpy(text, out.data(), out.size());
    *newLength = static_cast<std::int32_t>(out.size());
}

}  // extern "C"
