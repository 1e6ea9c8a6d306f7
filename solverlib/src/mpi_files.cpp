// MPI files: the whole model as text, every row as its instruction list, so that models
// with nonlinear rows can be saved and read back exactly.
//
//   ZUMRA-MPI 1
//   BEGINMODEL <title, the rest of the line>
//   VARIABLES <n>
//     <name> <C|B|I> <lower> <upper> [<start>]
//   OBJECTIVE <MIN|MAX> <name>                  (absent without an objective)
//   CONSTRAINTS <m>
//     <name> <L|G|E> [<range>]
//   INSTRUCT <OBJECTIVE | row number from 1> <instruction count>
//     <instruction name> [<operand>]
//   SETS <k>                                    (optional)
//     <SOS1|SOS2|SOS3|CARD> <cardinality> <member count>
//       <variable name> <weight>
//   SEMICONTINUOUS <k>                          (optional)
//     <variable name> <lower> <upper>
//   PRIORITIES <k>                              (optional)
//     <variable name> <branching priority>
//   MIPSTART <k>                                (optional)
//     <variable name> <value>
//   ENDMODEL
//
// Every list has one INSTRUCT block. PUSHNUM takes the constant itself, PUSHVAR the
// variable's name, other instructions with an operand word the integer; WORD <n> holds a
// word that is no instruction. Numbers are written with 17 digits so they read back
// bit for bit; INF stands for the library's infinite value. Keywords begin in the first
// column, blank lines and lines whose first non-blank is '#' are skipped, and a name with
// blanks, quotes or a leading '#' is written in double quotes with \" and \\ escapes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "environment.h"
#include "model_store.h"
#include "mpi_files.h"
#include "solution.h"
#include "solverlib/include/zumra.h"
#include "tape.h"

using namespace zumra;

namespace {

// Shared by writer and reader. read compares the header word exactly, case included, and the
// version for equality, so raising kVersion makes it refuse files that carry the old number.
constexpr std::string_view kHeader = "ZUMRA-MPI";
constexpr int kVersion = 1;

// The instruction's name in files: the mnemonic, except where the mnemonic table gives
// one name to two codes.
std::string instructionName(std::int32_t c) {
    // Two codes must not share a name here: instructionCode builds its table from these names and
    // keeps the first code of a repeated one, so the second would read back as the first.
    switch (c) {
    case code::MARKER: return "MARKER";
    case code::PUSHNUM2: return "PUSHNUM_ALT";
    case code::PUSHVAR2: return "PUSHVAR_ALT";
    default: return mnemonic(c);
    }
}

std::string upper(std::string_view s) {
    std::string u(s);
    // toupper is undefined for negative values, which bytes above 127 have where char is signed,
    // hence the cast.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Code of an instruction name, any case; 0 for none.
std::int32_t instructionCode(std::string_view name) {
    // Built once, on the first call, from the names the writer uses, so the two directions cannot
    // drift apart. Keys are stored as spelled but looked up in upper case, so a table name with a
    // lower-case letter would not be found.
    static const std::map<std::string, std::int32_t> codes = [] {
        std::map<std::string, std::int32_t> m;
        for (std::int32_t c = code::FIRST; c <= code::LAST; ++c) m.emplace(instructionName(c), c);
        return m;
    }();
    const auto it = codes.find(upper(name));
    return it == codes.end() ? 0 : it->second;
}

std::string number(double v) {
    // Everything at or past the infinite value becomes INF, which parseNumber turns back into
    // exactly ZS_INFINITE_VALUE; larger magnitudes are not kept apart.
    if (v >= ZS_INFINITE_VALUE) return "INF";
    if (v <= -ZS_INFINITE_VALUE) return "-INF";
    // The longest %.17g result has 24 characters (sign, 17 digits, point, e-308), so 40 is ample.
    // Negative zero compares equal to 0.0 and is written as 0.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v == 0.0 ? 0.0 : v);
    return buf;
}

std::optional<double> parseNumber(const std::string& t) {
    const std::string u = upper(t);
    // The infinity words are tested before strtod, which would read them as a true infinity that
    // the isfinite test below refuses.
    if (u == "INF" || u == "+INF") return ZS_INFINITE_VALUE;
    if (u == "-INF") return -ZS_INFINITE_VALUE;
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole word must be used up: for 12abc strtod stops after 12 and the word is refused.
    // isfinite turns away nan and overflowing text such as 1e999.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::int64_t> parseInteger(const std::string& t) {
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    // Text beyond 64 bits comes back as the largest or smallest long long, not as a failure, so
    // callers compare the result with a 32-bit limit, a row count or the version before they use
    // it.
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (end != t.c_str() + t.size()) return std::nullopt;
    return v;
}

std::optional<std::int32_t> parseCount(const std::string& t) {
    const auto v = parseInteger(t);
    // Accepts 0 to 2147483647; both -1 and 3000000000 give nullopt.
    if (!v || *v < 0 || *v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

bool needsQuotes(const std::string& name) {
    // An empty name written bare would leave no word on the line, and a bare '#' at the start of a
    // data line would make next skip that line as a comment.
    if (name.empty() || name[0] == '#') return true;
    return std::any_of(name.begin(), name.end(), [](char c) {
        return c == '"' || c == '\\' || std::isspace(static_cast<unsigned char>(c)) != 0;
    });
}

std::string quoted(const std::string& name) {
    if (!needsQuotes(name)) return name;
    std::string q = "\"";
    for (char c : name) {
        // The name 5" pipe is written as "5\" pipe", and tokens drops the backslash to get the
        // same name back.
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + '"';
}

// Blank-separated words, double-quoted words taken whole; false for an open quote.
bool tokens(std::string_view line, std::vector<std::string>& out) {
    // Cleared first so that no word of the previous line survives. When the result is false, out
    // holds the words that came before the fault.
    out.clear();
    std::size_t i = 0;
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (true) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i == line.size()) return true;
        std::string w;
        // A quote opens a quoted word only as the word's first character; in ab"c it is an
        // ordinary character.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // The character after a backslash is taken as it stands, so \" does not close the
                // word. A backslash that ends the line is kept, but the word is then still open
                // and the line is refused.
                if (c == '\\' && i < line.size()) {
                    w += line[i++];
                } else {
                    w += c;
                }
            }
            // The closing quote must be followed by a blank or the end of the line: "ab"c is
            // refused, not split into two words.
            if (!closed || (i < line.size() && !blank(line[i]))) return false;
        } else {
            while (i < line.size() && !blank(line[i])) w += line[i++];
        }
        out.push_back(std::move(w));
    }
}

// ---------------------------------------------------------------------------------------
// Writing

// Column names made distinct, since the file refers to columns by name.
std::vector<std::string> distinctColumnNames(const ModelStore& s) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (std::int32_t j = 0; j < s.numColumns(); ++j) {
        const std::string base = s.columnName(j);
        std::string name = base;
        // Tries the base, then base_2, base_3 and so on until one is free. Columns x, x, x_2
        // become x, x_2, x_2_2, because the second column has already taken x_2. The result stays
        // in column order, so names[j] belongs to column j.
        for (int k = 2; !taken.insert(name).second; ++k) name = base + "_" + std::to_string(k);
        names.push_back(std::move(name));
    }
    return names;
}

std::int32_t writeList(std::ofstream& out, const ModelStore& s, const std::string& target,
                       const std::vector<std::int32_t>& words,
                       const std::vector<std::string>& names) {
    // The lines are gathered first because the INSTRUCT line must state their number, and so that
    // a malformed list writes no part of its block. The number counts instructions, not words: a
    // PUSHNUM and a PUSHVAR make two lines from four words.
    std::vector<std::string> lines;
    // A semi-definite row is counts and column positions after its code: word for word.
    const bool raw = !words.empty() && words[0] == code::EP_POSD;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::int32_t w = words[k];
        if (raw) {
            lines.push_back("WORD " + std::to_string(w));
            continue;
        }
        const std::string name = instructionName(w);
        // A word without a name is saved as its integer, and readList puts the same integer back.
        if (name.empty()) {
            lines.push_back("WORD " + std::to_string(w));
            continue;
        }
        std::string line = name;
        if (operandWords(w) == 1) {
            if (k + 1 >= words.size()) return ZS_ERR_MALFORMED_INSTRUCTIONS;
            // The step of k moves past the operand, so the loop does not take it for the next
            // instruction. A list that ends where an operand is due is malformed.
            const std::int32_t operand = words[++k];
            if (w == code::PUSHNUM || w == code::PUSHNUM2) {
                if (operand < 0 || static_cast<std::size_t>(operand) >= s.numbers.size())
                    return ZS_ERR_MALFORMED_INSTRUCTIONS;
                // The operand is an index into s.numbers, but the file gets the value: index 3
                // with 2.5 stored there is written as 2.5. The index itself is not saved, and
                // readList assigns a new one.
                line += ' ' + number(s.numbers[static_cast<std::size_t>(operand)]);
            } else if (w == code::PUSHVAR || w == code::PUSHVAR2) {
                if (operand < 0 || operand >= s.numColumns()) return ZS_ERR_MALFORMED_INSTRUCTIONS;
                line += ' ' + quoted(names[static_cast<std::size_t>(operand)]);
            } else {
                line += ' ' + std::to_string(operand);
            }
        }
        lines.push_back(std::move(line));
    }
    out << "INSTRUCT " << target << ' ' << lines.size() << '\n';
    for (const auto& l : lines) out << "  " << l << '\n';
    return ZS_OK;
}

std::string setTypeWord(char type) {
    switch (type) {
    case ZS_SET_SOS1: return "SOS1";
    case ZS_SET_SOS2: return "SOS2";
    case ZS_SET_SOS3: return "SOS3";
    // ZS_SET_CARD has no case of its own; it and any value other than the three above give CARD.
    default: return "CARD";
    }
}

}  // namespace

// Gives other callers the very names writeMpiStore puts in the file for the same store, suffixes
// included.
std::vector<std::string> zumra::mpiColumnNames(const ModelStore& s) { return distinctColumnNames(s); }

std::string zumra::mpiQuoted(const std::string& name) { return quoted(name); }

std::int32_t zumra::writeMpiStore(const ModelStore& s, const char* file) {
    if (!file || !*file) return ZS_ERR_INVALID_ARGUMENT;
    if (!s.loaded) return ZS_ERR_NOT_LOADED;
    // trunc empties an existing file on opening, so the argument and loaded checks stay ahead of
    // this line.
    std::ofstream out(file, std::ios::trunc);
    if (!out) return ZS_ERR_CANNOT_OPEN_FILE;
    // This one vector serves every section below, so each reference matches a name on the
    // VARIABLES lines.
    const std::vector<std::string> names = distinctColumnNames(s);

    out << kHeader << ' ' << kVersion << '\n';
    out << "BEGINMODEL";
    if (!s.title.empty()) out << ' ' << s.title;
    out << '\n';
    out << "VARIABLES " << s.numColumns() << '\n';
    for (std::int32_t j = 0; j < s.numColumns(); ++j) {
        const auto u = static_cast<std::size_t>(j);
        out << "  " << quoted(names[u]) << ' ' << s.type[u] << ' ' << number(s.lower[u]) << ' '
            << number(s.upper[u]);
        // The start vector may be shorter than the column count, and NaN marks a column without a
        // start. In both cases the fifth word is left out, which readVariables takes as notGiven.
        if (u < s.start.size() && !std::isnan(s.start[u])) out << ' ' << number(s.start[u]);
        out << '\n';
    }
    // An empty objective name is written as OBJ, so the model read back carries the name OBJ.
    if (s.hasObjective)
        out << "OBJECTIVE " << (s.objSense == ZS_MAX ? "MAX " : "MIN ")
            << quoted(s.objName.empty() ? "OBJ" : s.objName) << '\n';
    out << "CONSTRAINTS " << s.numRows() << '\n';
    for (std::int32_t i = 0; i < s.numRows(); ++i) {
        const Row& r = s.rows[static_cast<std::size_t>(i)];
        out << "  " << quoted(s.rowName(i)) << ' ' << r.type;
        // A zero range is left out, and readConstraints fills in 0.0 for a missing third word.
        if (r.range != 0.0) out << ' ' << number(r.range);
        out << '\n';
    }
    // Any nonzero code from writeList ends the writing here, before ENDMODEL. The reader insists
    // on that line, so it does not accept such a partial file as a model.
    if (s.hasObjective)
        if (std::int32_t rc = writeList(out, s, "OBJECTIVE", s.objective.code.words(), names)) return rc;
    for (std::int32_t i = 0; i < s.numRows(); ++i)
        if (std::int32_t rc = writeList(out, s, std::to_string(i + 1),
                                        s.rows[static_cast<std::size_t>(i)].code.words(), names))
            return rc;
    // The optional sections must keep the order in which read tests for them. One with nothing to
    // list is left out altogether.
    if (!s.sets.empty()) {
        out << "SETS " << s.sets.size() << '\n';
        for (const SpecialSet& set : s.sets) {
            out << "  " << setTypeWord(set.type) << ' ' << set.cardinality << ' '
                << set.members.size() << '\n';
            // members and weights run in parallel: weight k belongs to member k, and members hold
            // column positions.
            for (std::size_t k = 0; k < set.members.size(); ++k)
                out << "    " << quoted(names[static_cast<std::size_t>(set.members[k])]) << ' '
                    << number(set.weights[k]) << '\n';
        }
    }
    if (!s.semicontinuous.empty()) {
        out << "SEMICONTINUOUS " << s.semicontinuous.size() << '\n';
        for (const SemiContinuous& sc : s.semicontinuous)
            out << "  " << quoted(names[static_cast<std::size_t>(sc.column)]) << ' '
                << number(sc.lower) << ' ' << number(sc.upper) << '\n';
    }
    // The columns are collected first because the count goes ahead of the lines. Priority 0 is
    // left out: priorities 0, 5, 0 give a single line, and readMpi sets the other columns to 0.
    std::vector<std::int32_t> ranked;
    for (std::int32_t j = 0; j < s.numColumns(); ++j)
        if (static_cast<std::size_t>(j) < s.priority.size() && s.priority[static_cast<std::size_t>(j)] != 0)
            ranked.push_back(j);
    if (!ranked.empty()) {
        out << "PRIORITIES " << ranked.size() << '\n';
        for (std::int32_t j : ranked)
            out << "  " << quoted(names[static_cast<std::size_t>(j)]) << ' '
                << s.priority[static_cast<std::size_t>(j)] << '\n';
    }
    // NaN marks a column without a value here, so a value of 0 is written like any other.
    std::vector<std::int32_t> started;
    for (std::int32_t j = 0; j < s.numColumns(); ++j)
        if (static_cast<std::size_t>(j) < s.mipStart.size() && !std::isnan(s.mipStart[static_cast<std::size_t>(j)]))
            started.push_back(j);
    if (!started.empty()) {
        out << "MIPSTART " << started.size() << '\n';
        for (std::int32_t j : started)
            out << "  " << quoted(names[static_cast<std::size_t>(j)]) << ' '
                << number(s.mipStart[static_cast<std::size_t>(j)]) << '\n';
    }
    out << "ENDMODEL\n";
    // Stream errors stick, so one test after the flush covers every write above, such as one that
    // met a full disk. It is reported with the same code as a failed open.
    out.flush();
    return out ? ZS_OK : ZS_ERR_CANNOT_OPEN_FILE;
}

namespace {

std::int32_t writeMpi(Model& model, const char* file) { return writeMpiStore(model.store, file); }

// ---------------------------------------------------------------------------------------
// Reading

struct ListText {
    // Tells a list whose block is missing from one whose block has zero instructions, and lets
    // readList refuse a second block for the same list.
    bool given = false;
    // Instruction codes, each followed by its operand word if it has one. lineOfWord has the same
    // length, and an operand carries the line of its instruction.
    std::vector<std::int32_t> words;
    std::vector<std::int32_t> lineOfWord;  // file line of each word's instruction
};

// Everything the file says, held apart from the model until the whole file has been read.
// colNames, types, lower, upper and start run in parallel by column; rowNames, rowTypes, ranges
// and rows by row.
struct FileModel {
    std::string title, objName;
    std::vector<std::string> colNames;
    std::vector<char> types;
    std::vector<double> lower, upper, start;
    bool hasObjective = false;
    std::int32_t sense = ZS_MIN;
    std::vector<std::string> rowNames;
    std::vector<char> rowTypes;
    std::vector<double> ranges;
    ListText objective;
    std::vector<ListText> rows;
    // One pool of constants for all lists: the operand of a PUSHNUM word is an index into it.
    std::vector<double> numbers;
    std::vector<SpecialSet> sets;
    std::vector<SemiContinuous> semicontinuous;
    std::vector<std::pair<std::int32_t, std::int32_t>> priorities;  // column, priority
    std::vector<std::pair<std::int32_t, double>> mipStart;        // column, value
};

// Reads the file line by line; the first fault ends it with its code and line.
class MpiReader {
public:
    // Only a reference is kept, so the stream must outlive the reader. It must also allow seeking,
    // because readList may go back to the start of the file.
    explicit MpiReader(std::ifstream& in) : in_(in) {}

    std::int32_t read(FileModel& m);
    // After a failed read, this and errorText give the place of the fault. They simply return the
    // reader's current line, so code that reads further before reporting must put lineNo_ and
    // line_ back.
    std::int32_t errorLine() const { return lineNo_; }
    const std::string& errorText() const { return line_; }

private:
    // The next line that is not blank nor a comment, split; false at the end of the file.
    bool next() {
        while (std::getline(in_, line_)) {
            // Skipped lines are counted too, so the number is the line's position in the file.
            // Dropping the '\r' below makes files with CRLF line ends read the same.
            ++lineNo_;
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            const auto first = line_.find_first_not_of(" \t");
            if (first == std::string::npos || line_[first] == '#') continue;
            if (!tokens(line_, words_)) {
                // An open quote still returns true so that the fault is reported at this line.
                // Callers must therefore test quoteFault_ as well as the result.
                quoteFault_ = true;
                return true;
            }
            quoteFault_ = false;
            return true;
        }
        ++lineNo_;
        line_.clear();
        words_.clear();
        return false;
    }
    // The first column alone separates keywords from data, so an indented variable named SETS is
    // not taken for the start of a section.
    bool keywordLine() const { return !line_.empty() && !std::isspace(static_cast<unsigned char>(line_[0])); }
    // Pass the keyword in upper case, since only the word from the file is converted.
    bool is(std::string_view keyword) const {
        return keywordLine() && !words_.empty() && upper(words_[0]) == keyword;
    }
    // Next line, required to be a keyword line with `keyword` and `count` more words.
    bool expect(std::string_view keyword, std::size_t count) {
        return next() && !quoteFault_ && is(keyword) && words_.size() == count + 1;
    }
    // Next line, required to be an indented data line of min..max words.
    bool dataLine(std::size_t min, std::size_t max) {
        // A count larger than the lines present fails here, at the keyword line found instead. A
        // count too small leaves an indented line over, which none of the section tests accepts.
        return next() && !quoteFault_ && !keywordLine() && words_.size() >= min &&
               words_.size() <= max;
    }
    // Names match exactly, case included. columns_ is filled by readVariables, so anything that
    // refers to a column has to be read after it.
    std::optional<std::int32_t> column(const std::string& name) const {
        const auto it = columns_.find(name);
        if (it == columns_.end()) return std::nullopt;
        return it->second;
    }
    // The count on the section's keyword line, then that many data lines of `width` words,
    // each taken by `take` (false when it refuses the line).
    template <class Take>
    std::int32_t readCountedLines(std::size_t width, Take take) {
        // On entry words_ still holds the section's keyword line, and the first dataLine
        // overwrites it, so the count is taken beforehand. take finds its line's words in words_
        // in the same way.
        if (words_.size() != 2) return ZS_ERR_FILE_SYNTAX;
        const auto n = parseCount(words_[1]);
        if (!n) return ZS_ERR_FILE_SYNTAX;
        for (std::int32_t k = 0; k < *n; ++k)
            if (!dataLine(width, width) || !take()) return ZS_ERR_FILE_SYNTAX;
        return ZS_OK;
    }

    std::int32_t readVariables(FileModel& m);
    std::int32_t readConstraints(FileModel& m);
    std::int32_t readList(FileModel& m);
    std::int32_t readSets(FileModel& m);
    std::int32_t readSemicontinuous(FileModel& m);
    std::int32_t readPriorities(FileModel& m);
    std::int32_t readMipStart(FileModel& m);

    std::ifstream& in_;
    std::string line_;
    std::vector<std::string> words_;
    bool quoteFault_ = false;
    std::int32_t lineNo_ = 0;
    std::map<std::string, std::int32_t> columns_;
};

std::int32_t MpiReader::read(FileModel& m) {
    // An empty optional is unequal to kVersion, so this comparison also refuses a version that is
    // no integer.
    if (!next() || quoteFault_ || words_.size() != 2 || words_[0] != kHeader ||
        parseInteger(words_[1]) != kVersion)
        return ZS_ERR_FILE_SYNTAX;
    if (!next() || quoteFault_ || !is("BEGINMODEL")) return ZS_ERR_FILE_SYNTAX;
    {
        // The title is cut from the raw line, not joined from words_, to keep its inner spacing: a
        // line with "  my  plan " after the keyword gives "my  plan". If only blanks follow, the
        // title is empty.
        std::string_view rest = std::string_view(line_).substr(std::string_view("BEGINMODEL").size());
        const auto first = rest.find_first_not_of(" \t");
        rest = first == std::string_view::npos ? std::string_view() : rest.substr(first);
        const auto last = rest.find_last_not_of(" \t");
        m.title = std::string(rest.substr(0, last == std::string_view::npos ? 0 : last + 1));
    }
    if (std::int32_t rc = readVariables(m)) return rc;
    if (std::int32_t rc = readConstraints(m)) return rc;
    // The INSTRUCT blocks, then the optional sections, in this order.
    bool more = next();
    // Each block names its own list, so blocks may come in any order. The loop ends with the first
    // line that is not an INSTRUCT line already read, ready for the section tests below.
    while (more && !quoteFault_ && is("INSTRUCT")) {
        if (std::int32_t rc = readList(m)) return rc;
        more = next();
    }
    if (!more || quoteFault_) return ZS_ERR_FILE_SYNTAX;
    // Each test looks at a line already read, and a section that is present moves on to the next
    // line itself. This fixes the order: with PRIORITIES ahead of SETS, the SETS line reaches the
    // ENDMODEL test and is refused.
    if (is("SETS")) {
        if (std::int32_t rc = readSets(m)) return rc;
        if (!next() || quoteFault_) return ZS_ERR_FILE_SYNTAX;
    }
    if (is("SEMICONTINUOUS")) {
        if (std::int32_t rc = readSemicontinuous(m)) return rc;
        if (!next() || quoteFault_) return ZS_ERR_FILE_SYNTAX;
    }
    if (is("PRIORITIES")) {
        if (std::int32_t rc = readPriorities(m)) return rc;
        if (!next() || quoteFault_) return ZS_ERR_FILE_SYNTAX;
    }
    if (is("MIPSTART")) {
        if (std::int32_t rc = readMipStart(m)) return rc;
        if (!next() || quoteFault_) return ZS_ERR_FILE_SYNTAX;
    }
    if (!is("ENDMODEL") || words_.size() != 1) return ZS_ERR_FILE_SYNTAX;
    // The look past the end overwrites the current line and its number, hence these copies. Blank
    // lines and comments after ENDMODEL are accepted, as next skips them.
    const std::int32_t endLine = lineNo_;
    const std::string endText = line_;
    if (next()) return ZS_ERR_FILE_SYNTAX;  // text after the end
    // A list that was never given is reported at the end of the model.
    lineNo_ = endLine;
    line_ = endText;
    if (m.hasObjective && !m.objective.given) return ZS_ERR_FILE_SYNTAX;
    for (const ListText& r : m.rows)
        if (!r.given) return ZS_ERR_FILE_SYNTAX;
    return ZS_OK;
}

std::int32_t MpiReader::readVariables(FileModel& m) {
    if (!expect("VARIABLES", 1)) return ZS_ERR_FILE_SYNTAX;
    const auto n = parseCount(words_[1]);
    if (!n) return ZS_ERR_FILE_SYNTAX;
    for (std::int32_t j = 0; j < *n; ++j) {
        if (!dataLine(4, 5)) return ZS_ERR_FILE_SYNTAX;
        const std::string type = upper(words_[1]);
        // Tested ahead of the numbers, so a wrong type letter gets its own error code even if a
        // bound on the line is faulty too.
        if (type != "C" && type != "B" && type != "I") return ZS_ERR_INVALID_VARIABLE_TYPE;
        const auto lo = parseNumber(words_[2]);
        const auto hi = parseNumber(words_[3]);
        // Begins as notGiven so that a missing fifth word passes the test below, while a fifth
        // word that is no number makes it empty and fails. Equal bounds are accepted, crossed ones
        // are not.
        std::optional<double> start = ModelStore::notGiven;
        if (words_.size() == 5) start = parseNumber(words_[4]);
        if (!lo || !hi || !start || *lo > *hi) return ZS_ERR_FILE_SYNTAX;
        // Records the position j under which lists, sets and the later sections refer to this
        // column.
        if (!columns_.emplace(words_[0], j).second) return ZS_ERR_FILE_SYNTAX;  // named twice
        m.colNames.push_back(words_[0]);
        m.types.push_back(type[0]);
        m.lower.push_back(*lo);
        m.upper.push_back(*hi);
        m.start.push_back(*start);
    }
    return ZS_OK;
}

std::int32_t MpiReader::readConstraints(FileModel& m) {
    if (!next() || quoteFault_) return ZS_ERR_FILE_SYNTAX;
    if (is("OBJECTIVE")) {
        if (words_.size() != 3) return ZS_ERR_FILE_SYNTAX;
        const std::string sense = upper(words_[1]);
        if (sense != "MIN" && sense != "MAX") return ZS_ERR_FILE_SYNTAX;
        m.hasObjective = true;
        m.sense = sense == "MAX" ? ZS_MAX : ZS_MIN;
        m.objName = words_[2];
        // Moves on only when an OBJECTIVE line was there, so the CONSTRAINTS test sees the right
        // line in both cases.
        if (!next() || quoteFault_) return ZS_ERR_FILE_SYNTAX;
    }
    if (!is("CONSTRAINTS") || words_.size() != 2) return ZS_ERR_FILE_SYNTAX;
    const auto n = parseCount(words_[1]);
    if (!n) return ZS_ERR_FILE_SYNTAX;
    for (std::int32_t i = 0; i < *n; ++i) {
        if (!dataLine(2, 3)) return ZS_ERR_FILE_SYNTAX;
        const std::string type = upper(words_[1]);
        if (type != "L" && type != "G" && type != "E") return ZS_ERR_INVALID_CONSTRAINT_TYPE;
        std::optional<double> range = 0.0;
        if (words_.size() == 3) range = parseNumber(words_[2]);
        if (!range) return ZS_ERR_FILE_SYNTAX;
        // Row names may repeat, unlike variable names, because INSTRUCT refers to rows by number.
        m.rowNames.push_back(words_[0]);
        m.rowTypes.push_back(type[0]);
        m.ranges.push_back(*range);
    }
    // Sized now so that blocks can fill the rows in any order. A row that gets no block keeps
    // given false, which read reports at the end.
    m.rows.resize(static_cast<std::size_t>(*n));
    return ZS_OK;
}

std::int32_t MpiReader::readList(FileModel& m) {
    if (words_.size() != 3) return ZS_ERR_FILE_SYNTAX;
    // Stays null for OBJECTIVE in a model without one and for a row number out of range, so a
    // single test below refuses both. Row 1 in the file is rows[0].
    ListText* list = nullptr;
    if (upper(words_[1]) == "OBJECTIVE") {
        if (m.hasObjective) list = &m.objective;
    } else if (const auto row = parseInteger(words_[1]);
               row && *row >= 1 && *row <= static_cast<std::int64_t>(m.rows.size())) {
        list = &m.rows[static_cast<std::size_t>(*row - 1)];
    }
    const auto count = parseCount(words_[2]);
    if (!list || list->given || !count) return ZS_ERR_FILE_SYNTAX;
    list->given = true;
    for (std::int32_t k = 0; k < *count; ++k) {
        if (!dataLine(1, 2)) return ZS_ERR_FILE_SYNTAX;
        std::int32_t word = 0;
        if (upper(words_[0]) == "WORD") {
            // The remainder keeps the index valid when WORD stands alone: 1 % 1 is 0 and 1 % 2 is
            // 1. The size test that follows then refuses the lone word.
            const auto w = parseInteger(words_[1 % words_.size()]);
            if (words_.size() != 2 || !w || *w < INT32_MIN || *w > INT32_MAX)
                return ZS_ERR_FILE_SYNTAX;
            list->words.push_back(static_cast<std::int32_t>(*w));
            list->lineOfWord.push_back(lineNo_);
            continue;
        }
        word = instructionCode(words_[0]);
        if (word == 0) return ZS_ERR_UNKNOWN_INSTRUCTION;
        const bool hasOperand = operandWords(word) == 1;
        if (words_.size() != (hasOperand ? 2u : 1u)) return ZS_ERR_FILE_SYNTAX;
        list->words.push_back(word);
        list->lineOfWord.push_back(lineNo_);
        if (!hasOperand) continue;
        std::int32_t operand = 0;
        if (word == code::PUSHNUM || word == code::PUSHNUM2) {
            const auto v = parseNumber(words_[1]);
            if (!v) return ZS_ERR_FILE_SYNTAX;
            // The index is taken before the push: with two constants already in the pool, the next
            // gets operand 2. Equal constants are not merged.
            operand = static_cast<std::int32_t>(m.numbers.size());
            m.numbers.push_back(*v);
        } else if (word == code::PUSHVAR || word == code::PUSHVAR2) {
            const auto col = column(words_[1]);
            if (!col) return ZS_ERR_FILE_SYNTAX;
            operand = *col;
        } else {
            const auto v = parseInteger(words_[1]);
            if (!v || *v < INT32_MIN || *v > INT32_MAX) return ZS_ERR_FILE_SYNTAX;
            operand = static_cast<std::int32_t>(*v);
        }
        list->words.push_back(operand);
        list->lineOfWord.push_back(lineNo_);
    }
    // A semi-definite row is checked by the load; any other list must compute one value,
    // a fault reported at its instruction's line.
    if (!list->words.empty() && list->words[0] == code::EP_POSD) return ZS_OK;
    TapeStatus status = TapeStatus::Ok;
    std::int32_t at = 0;
    // Compiled only as a check: the result is dropped, and just the status and the position at are
    // used.
    Tape::compile(list->words, m.numbers, status, at);
    if (status == TapeStatus::Ok) return ZS_OK;
    // An empty list has no word to point at, so its fault stays on the current line, which is the
    // INSTRUCT line itself.
    if (!list->words.empty()) {
        // The clamp maps a position past the last word, as for a list that ends too soon, onto the
        // last word.
        const auto u = static_cast<std::size_t>(std::clamp<std::int32_t>(
            at, 0, static_cast<std::int32_t>(list->words.size()) - 1));
        const std::int32_t badLine = list->lineOfWord[u];
        // The fault may lie above the line just read, and errorText must match errorLine, so the
        // text is fetched again.
        if (badLine != lineNo_) {
            // Point at the instruction itself: read the file again up to its line.
            in_.clear();
            // A stream in a failed state ignores seeks, so its state is cleared first. The stream
            // is left just after the bad line, so reading cannot go on from here, and the error
            // returned below ends it.
            in_.seekg(0);
            lineNo_ = 0;
            while (lineNo_ < badLine && std::getline(in_, line_)) ++lineNo_;
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        }
    }
    return status == TapeStatus::Unsupported ? ZS_ERR_UNKNOWN_INSTRUCTION
                                             : ZS_ERR_MALFORMED_INSTRUCTIONS;
}

// readCountedLines does not fit here, because each set's line is followed by as many member lines
// as its own third word says.
std::int32_t MpiReader::readSets(FileModel& m) {
    if (words_.size() != 2) return ZS_ERR_FILE_SYNTAX;
    const auto n = parseCount(words_[1]);
    if (!n) return ZS_ERR_FILE_SYNTAX;
    for (std::int32_t k = 0; k < *n; ++k) {
        if (!dataLine(3, 3)) return ZS_ERR_FILE_SYNTAX;
        SpecialSet set;
        const std::string type = upper(words_[0]);
        if (type == "SOS1") set.type = ZS_SET_SOS1;
        else if (type == "SOS2") set.type = ZS_SET_SOS2;
        else if (type == "SOS3") set.type = ZS_SET_SOS3;
        else if (type == "CARD") set.type = ZS_SET_CARD;
        else return ZS_ERR_FILE_SYNTAX;
        const auto card = parseCount(words_[1]);
        const auto members = parseCount(words_[2]);
        if (!card || !members) return ZS_ERR_FILE_SYNTAX;
        set.cardinality = *card;
        for (std::int32_t e = 0; e < *members; ++e) {
            if (!dataLine(2, 2)) return ZS_ERR_FILE_SYNTAX;
            const auto col = column(words_[0]);
            const auto weight = parseNumber(words_[1]);
            if (!col || !weight) return ZS_ERR_FILE_SYNTAX;
            set.members.push_back(*col);
            set.weights.push_back(*weight);
        }
        m.sets.push_back(std::move(set));
    }
    return ZS_OK;
}

std::int32_t MpiReader::readSemicontinuous(FileModel& m) {
    return readCountedLines(3, [&] {
        const auto col = column(words_[0]);
        const auto lo = parseNumber(words_[1]);
        const auto hi = parseNumber(words_[2]);
        // An unknown column, a bad number or crossed bounds refuse the line; readCountedLines then
        // returns the syntax error.
        if (!col || !lo || !hi || *lo > *hi) return false;
        m.semicontinuous.push_back({*col, *lo, *hi});
        return true;
    });
}

std::int32_t MpiReader::readPriorities(FileModel& m) {
    return readCountedLines(2, [&] {
        const auto col = column(words_[0]);
        const auto priority = parseInteger(words_[1]);
        if (!col || !priority || *priority < INT32_MIN || *priority > INT32_MAX) return false;
        m.priorities.emplace_back(*col, static_cast<std::int32_t>(*priority));
        return true;
    });
}

std::int32_t MpiReader::readMipStart(FileModel& m) {
    return readCountedLines(2, [&] {
        const auto col = column(words_[0]);
        const auto value = parseNumber(words_[1]);
        if (!col || !value) return false;
        // A column listed twice keeps both entries here, and the later one wins when readMpi
        // copies them in order.
        m.mipStart.emplace_back(*col, *value);
        return true;
    });
}

std::int32_t readMpi(ZSmodel handle, Model& model, const char* file) {
    if (!file || !*file) return ZS_ERR_INVALID_ARGUMENT;
    model.fileErrorLine = 0;
    model.fileErrorText.clear();
    struct stat st {};
    if (::stat(file, &st) != 0) return ZS_ERR_FILE_NOT_FOUND;
    // Devices, pipes and folders never end or never open: files only.
    if (!S_ISREG(st.st_mode)) return ZS_ERR_CANNOT_OPEN_FILE;
    std::ifstream probe(file, std::ios::binary);
    if (!probe) return ZS_ERR_CANNOT_OPEN_FILE;
    // Reading into m first means that a file the reader refuses leaves model.store as it was.
    FileModel m;
    MpiReader reader(probe);
    if (const std::int32_t rc = reader.read(m)) {
        model.fileErrorLine = reader.errorLine();
        model.fileErrorText = reader.errorText();
        return rc;
    }

    // Lists back to back, as the loader takes them.
    std::vector<std::int32_t> words, begin, length;
    std::int32_t objBegin = 0, objLength = 0;
    // With an objective of 4 words and rows of 6 and 3, the begins are 0, 4 and 10 and the lengths
    // 4, 6 and 3. Without an objective its begin and length stay 0 and row 1 begins at 0.
    auto append = [&](const ListText& l, std::int32_t& b, std::int32_t& n) {
        b = static_cast<std::int32_t>(words.size());
        n = static_cast<std::int32_t>(l.words.size());
        words.insert(words.end(), l.words.begin(), l.words.end());
    };
    if (m.hasObjective) append(m.objective, objBegin, objLength);
    begin.resize(m.rows.size());
    length.resize(m.rows.size());
    for (std::size_t i = 0; i < m.rows.size(); ++i) append(m.rows[i], begin[i], length[i]);

    const auto ncons = static_cast<std::int32_t>(m.rows.size());
    const auto nvars = static_cast<std::int32_t>(m.colNames.size());
    // The operands in words are positions in m.numbers and in the VARIABLES order, so constants
    // and columns must be passed in the order they were read.
    if (const std::int32_t rc = ZSloadNLPCode(
            handle, ncons, m.hasObjective ? 1 : 0, nvars, static_cast<std::int32_t>(m.numbers.size()),
            &m.sense, m.rowTypes.data(), m.types.data(), words.data(),
            static_cast<std::int32_t>(words.size()), nullptr, m.numbers.data(), m.start.data(),
            &objBegin, &objLength, begin.data(), length.data(), m.lower.data(), m.upper.data()))
        return rc;

    // Names, ranges, sets, priorities and start values for MIPSTART are not among the load's
    // arguments, so they go into the store once it has succeeded.
    ModelStore& s = model.store;
    s.title = m.title;
    s.objName = m.objName;
    s.colNames = m.colNames;
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        s.rows[i].name = m.rowNames[i];
        s.rows[i].range = m.ranges[i];
    }
    s.sets = std::move(m.sets);
    s.semicontinuous = std::move(m.semicontinuous);
    // Without a PRIORITIES section the vector stays as the load left it. Otherwise it gets one
    // entry per column, with 0 for those not listed.
    if (!m.priorities.empty()) {
        s.priority.assign(m.colNames.size(), 0);
        for (const auto& [col, priority] : m.priorities) s.priority[static_cast<std::size_t>(col)] = priority;
    }
    // Unlisted columns get notGiven, so a listed value of 0 stays distinct from no value.
    if (!m.mipStart.empty()) {
        s.mipStart.assign(m.colNames.size(), ModelStore::notGiven);
        for (const auto& [col, value] : m.mipStart) s.mipStart[static_cast<std::size_t>(col)] = value;
    }
    clearSolution(model);
    return ZS_OK;
}

}  // namespace

extern "C" {

int32_t ZSreadMPIFile(ZSmodel handle, const char* file) {
    // readMpi needs both forms of the model: the handle for ZSloadNLPCode, and the Model for the
    // error place and the store fields filled in after the load.
    return withModel(handle, [&](Model& m) { return readMpi(handle, m, file); });
}

int32_t ZSwriteMPIFile(ZSmodel handle, const char* file) {
    return withModel(handle, [&](Model& m) { return writeMpi(m, file); });
}

}  // extern "C"
