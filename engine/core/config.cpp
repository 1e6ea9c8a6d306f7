#include "engine/core/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/parameter_commands.h"

const ParamTable PARAMTABLE = {KSM_NUMPARAMS, {{
    {"", 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"ILFTOL", 2, 0, 0, 0, 3.0E-6, 1.0E-16, -1.0},  // 1
    {"FLFTOL", 2, 0, 0, 0, 1.0E-7, 1.0E-16, -1.0},  // 2
    {"INFTOL", 2, 0, 0, 0, 0.001, 0.0, -1.0},  // 3
    {"FNFTOL", 2, 0, 0, 0, 1.0E-6, 0.0, -1.0},  // 4
    {"RELINT", 2, 0, 0, 0, 8.0E-6, 1.0E-32, 1.0},  // 5
    {"NOPTOL", 2, 0, 0, 0, 1.0E-7, 0.0, 1.0},  // 6
    {"ITRSLW", 1, 5, 2, -1, 0.0, 0.0, 0.0},  // 7
    {"DERCMP", 1, 0, 0, 4, 0.0, 0.0, 0.0},  // 8
    {"ITRLIM", 1, 0, 0, -1, 0.0, 0.0, 0.0},  // 9
    {"TIMLIM", 1, 0, 0, -1, 0.0, 0.0, 0.0},  // 10
    {"OBJCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 11
    {"MXMEMB", 1, 32, 1, -1, 0.0, 0.0, 0.0},  // 12
    {"CUTAPP", 1, 2, 0, 2, 0.0, 0.0, 0.0},  // 13
    {"ABSINT", 2, 0, 0, 0, 1.0E-6, 1.0E-32, 1.0},  // 14
    {"HEURIS", 1, 3, 0, 100, 0.0, 0.0, 0.0},  // 15
    {"HURDLE", 0, 0, 0, 1, 0.0, 1.0, -1.0},  // 16
    {"IPTOLA", 2, 0, 0, 0, 0.0, 0.0, -1.0},  // 17
    {"IPTOLR", 2, 0, 0, 0, 1.0E-5, 0.0, 1.0},  // 18
    {"TIM2RL", 1, 100, 0, -1, 0.0, 0.0, 0.0},  // 19
    {"NODESL", 1, 0, 0, 3, 0.0, 0.0, 0.0},  // 20
    {"LENPAG", 1, 0, 0, -1, 0.0, 0.0, 0.0},  // 21
    {"LINLEN", 1, 85, 64, 800, 0.0, 0.0, 0.0},  // 22
    {"TERSEO", 1, 0, 0, 3, 0.0, 0.0, 0.0},  // 23
    {"STAWIN", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 24
    {"SPLASH", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 25
    {"OROUTE", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 26
    {"WNLINE", 1, 800, 200, -1, 0.0, 0.0, 0.0},  // 27
    {"WNTRIM", 1, 400, 100, -1, 0.0, 0.0, 0.0},  // 28
    {"STABAR", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 29
    {"FILFMT", 1, 1, 0, 2, 0.0, 0.0, 0.0},  // 30
    {"TOOLBR", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 31
    {"CHKDUP", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 32
    {"ECHOIN", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 33
    {"ERRDLG", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 34
    {"USEPNM", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 35
    {"NSTEEP", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 36
    {"NCRASH", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 37
    {"NSLPDR", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 38
    {"SELCON", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 39
    {"PRBLVL", 1, 0, 0, 7, 0.0, 0.0, 0.0},  // 40
    {"SOLVEL", 1, 0, 0, 3, 0.0, 0.0, 0.0},  // 41
    {"REDUCE", 1, 2, 0, 2, 0.0, 0.0, 0.0},  // 42
    {"SCALEM", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 43
    {"PRIMPR", 1, 0, 0, 2, 0.0, 0.0, 0.0},  // 44
    {"DUALPR", 1, 0, 0, 4, 0.0, 0.0, 0.0},  // 45
    {"DUALCO", 1, 1, 0, 3, 0.0, 0.0, 0.0},  // 46
    {"RCMPSN", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 47
    {"MREGEN", 1, 2, 0, 2, 0.0, 0.0, 0.0},  // 48
    {"BRANDR", 1, 0, 0, 2, 0.0, 0.0, 0.0},  // 49
    {"BRANPR", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 50
    {"CUTOFF", 2, 0, 0, 0, 1.0E-9, 0.0, -1.0},  // 51
    {"STRONG", 1, 10, 0, -1, 0.0, 0.0, 0.0},  // 52
    {"REOPTB", 1, 0, 0, 3, 0.0, 0.0, 0.0},  // 53
    {"REOPTX", 1, 0, 0, 3, 0.0, 0.0, 0.0},  // 54
    {"MAXCTP", 1, 100, 0, -1, 0.0, 0.0, 0.0},  // 55
    {"RCTLIM", 2, 0, 0, 0, 0.75, 0.0, -1.0},  // 56
    {"GUBCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 57
    {"FLWCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 58
    {"LFTCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 59
    {"PLOCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 60
    {"DISCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 61
    {"KNPCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 62
    {"LATCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 63
    {"GOMCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 64
    {"COFCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 65
    {"GCDCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 66
    {"SCLRLM", 1, 1000, 0, -1, 0.0, 0.0, 0.0},  // 67
    {"SCLRDL", 1, 0, 0, -1, 0.0, 0.0, 0.0},  // 68
    {"PRNCLR", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 69
    {"MULTIS", 1, 0, 0, -1, 0.0, 0.0, 0.0},  // 70
    {"USEQPR", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 71
    {"GLOBAL", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 72
    {"LNRISE", 1, 0, 0, 3, 0.0, 0.0, 0.0},  // 73
    {"LNBIGM", 2, 0, 0, 0, 1.0E5, 0.0, -1.0},  // 74
    {"LNDLTA", 2, 0, 0, 0, 1.0E-6, 0.0, -1.0},  // 75
    {"BASCTS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 76
    {"MAXCTR", 1, 2, 0, -1, 0.0, 0.0, 0.0},  // 77
    {"HUMNTM", 1, 0, 0, -1, 0.0, 0.0, 0.0},  // 78
    {"DECOMP", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 79
    {"GLBOPT", 2, 0, 0, 0, 1.0E-5, 0.0, 1.0},  // 80
    {"GLBDLT", 2, 0, 0, 0, 1.0E-7, 0.0, -1.0},  // 81
    {"GLBVBD", 2, 0, 0, 0, 1.0E10, 0.0, -1.0},  // 82
    {"GLBUBD", 1, 2, 0, 2, 0.0, 0.0, 0.0},  // 83
    {"GLBBRN", 1, 5, 0, 5, 0.0, 0.0, 0.0},  // 84
    {"GLBBXS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 85
    {"GLBREF", 1, 3, 0, 3, 0.0, 0.0, 0.0},  // 86
    {"SUBOUT", 1, 2, 0, 3, 0.0, 0.0, 0.0},  // 87
    {"NLPVER", 1, 3, 3, 4, 0.0, 0.0, 0.0},  // 88
    {"DBGCLD", 1, 0, 0, 3, 0.0, 0.0, 0.0},  // 89
    {"DBGWRM", 1, 0, 0, 3, 0.0, 0.0, 0.0},  // 90
    {"LCRASH", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 91
    {"BCROSS", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 92
    {"LOWMEM", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 93
    {"FILOUT", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 94
    {"DBGLVL", 1, 15, 1, 15, 0.0, 0.0, 0.0},  // 95
    {"UNARYM", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 96
    {"LINEAR", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 97
    {"LOPTOL", 2, 0, 0, 0, 1.0E-7, 1.0E-16, -1.0},  // 98
    {"SECORD", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 99
    {"NONNEG", 1, 1, 0, 1, 0.0, 0.0, 0.0},  // 100
    {"BIGMVL", 2, 0, 0, 0, 1.0E8, 10.0, -1.0},  // 101
    {"KILLSC", 1, 0, 0, 1, 0.0, 0.0, 0.0},  // 102
    {"TATSLV", 1, 0, 0, -1, 0.0, 0.0, 0.0},  // 103
    {"KBESTS", 1, 1, 1, -1, 0.0, 0.0, 0.0},  // 104
    {"LCORES", 1, 1, 1, 4, 0.0, 0.0, 0.0},  // 105
    {"LCORE1", 1, 1, 1, 3, 0.0, 0.0, 0.0},  // 106
    {"LCORE2", 1, 2, 1, 4, 0.0, 0.0, 0.0},  // 107
    {"LCORE3", 1, 3, 1, 4, 0.0, 0.0, 0.0},  // 108
    {"LCORE4", 1, 4, 1, 4, 0.0, 0.0, 0.0},  // 109
    {"SCALEW", 2, 0, 0, 0, 1.0E12, 0.0, -1.0},  // 110
    {"REFRAQ", 1, 0, 0, -1, 0.0, 0.0, -1.0},  // 111
    {"SPSMSZ", 1, 2, 1, -1, 0.0, 0.0, -1.0},  // 112
    {"SPSCON", 1, 1, 0, 1, 0.0, 0.0, -1.0},  // 113
    {"SPSEED", 1, 1031, 1, -1, 0.0, 0.0, -1.0},  // 114
    {"SPMTHD", 1, 0, 0, 4, 0.0, 0.0, -1.0},  // 115
    {"SPEXPV", 1, 1, 0, 1, 0.0, 0.0, -1.0},  // 116
    {"SPMAXS", 1, 40000, -1, -1, 0.0, 0.0, -1.0},  // 117
    {"PRECIS", 1, 7, 1, 17, 0.0, 0.0, -1.0},  // 118
    {"LOOPOP", 1, 1, 0, 1, 0.0, 0.0, -1.0},  // 119
    {"HEUCUT", 1, 0, 0, 2, 0.0, 0.0, -1.0},  // 120
    {"NUMBIN", 1, 0, 0, -1, 0.0, 0.0, -1.0},  // 121
    {"SPBIGM", 2, 0, 0, 0, 1.0E8, 0.0, -1.0},  // 122
    {"NSLPSV", 1, 0, 0, 1, 0.0, 0.0, -1.0},  // 123
    {"FORCEB", 1, 0, 0, 1, 0.0, 0.0, -1.0},  // 124
    {"NTHRDS", 1, 1, 0, -1, 0.0, 0.0, -1.0},  // 125
    {"MTMODE", 1, -1, -1, 4, 0.0, 0.0, -1.0},  // 126
    {"BNPBLK", 1, 0, -1, -1, 0.0, 0.0, -1.0},  // 127
    {"BNPHEU", 1, 1, 1, 2, 0.0, 0.0, -1.0},  // 128
    {"REPROD", 1, 1, 0, 1, 0.0, 0.0, -1.0},  // 129
    {"STARTP", 2, 0, 0, 0, 1.2345678, -1.0E30, 1.0E30},  // 130
    {"HRDLMS", 0, 0, 0, 1, 0.0, -1.0E30, -1.0},  // 131
    {"SOLVLG", 1, 0, 0, -1, 0.0, 0.0, -1.0},  // 132
    {"SPSCEN", 1, 1, 0, 1, 0.0, 0.0, -1.0},  // 133
    {"SEPCHR", 1, 0, 0, 3, 0.0, 0.0, -1.0},  // 134
    {"XSOLVR", 0, 0, 0, 6, 0.0, 0.0, -1.0},  // 135
    {"CLRAPI", 1, 0, 0, 1, 0.0, 0.0, -1.0},  // 136
    {"SPERRC", 1, 1, 0, 1, 0.0, 0.0, -1.0},  // 137
    {"BASEYR", 1, 1900, -1000000000, -1, 0.0, 0.0, -1.0},  // 138
    {"IPSTRT", 1, 7, -1, 9, 0.0, 0.0, -1.0},  // 139
}}};

const std::array<std::int32_t, GENPARAMCOUNT + 1> GENPARAMLIST = {
    0,   param::CHKDUP, param::USEPNM, param::USEQPR, param::LNRISE, param::LNBIGM,
    param::LNDLTA, param::SUBOUT, param::MULTIS, param::GLOBAL, param::UNARYM,
    param::NONNEG, param::KBESTS, param::SPSMSZ, param::SPSCON, param::SPSEED,
    param::SPMAXS, param::LOOPOP, param::SPBIGM, param::FORCEB, param::BNPBLK};

namespace {

constexpr std::size_t kPathField = KSM_TEXTLEN;  // CNFPATH and the path arguments
constexpr std::string_view kHeader = "! KESMO Custom Configuration Data:";
constexpr std::size_t kCnfFileMax = 300;  // KESMO64_CNF_FILE must be shorter
constexpr std::size_t kHomeMax = 512;     // KESMO64_HOME must be shorter

// The text of a field: up to its first NUL within cap characters, trailing blanks dropped.
std::string_view fieldText(const char* field, std::size_t cap) {
    if (field == nullptr) return {};
    std::size_t n = 0;
    while (n < cap && field[n] != '\0') ++n;
    while (n > 0 && field[n - 1] == ' ') --n;
    return {field, n};
}

// Writes text, a NUL and blanks into an 800-character field.
void fillPathField(char* field, std::string_view text) {
    const std::size_t n = std::min(text.size(), kPathField - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
    std::memset(field + n + 1, ' ', kPathField - n - 1);
}

// The same for a text field of the state block, which has one more byte for a final NUL.
void setPathField(char (&field)[KSM_TEXTLEN + 1], std::string_view text) {
    fillPathField(field, text);
    field[kPathField] = '\0';
}

std::string cnfName() { return std::string(fieldText(CNFNAME, sizeof CNFNAME)); }

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

std::optional<std::string> environmentValue(const char* name, std::size_t limit) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    if (std::strlen(value) >= limit) return std::nullopt;
    return std::string(value);
}

// The places of the configuration file, in search order. A place named twice (both
// folders empty, say) is tried once, so a faulty file is not read and reported twice.
std::vector<std::string> configPlaces(const char* dir1, const char* dir2, std::int32_t dirlen) {
    std::vector<std::string> places;
    auto add = [&](std::string place) {
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(std::move(place));
    };
    if (auto file = environmentValue("KESMO64_CNF_FILE", kCnfFileMax)) add(*file);
    if (auto home = environmentValue("KESMO64_HOME", kHomeMax)) add(joinPath(*home, cnfName()));
    const auto len = static_cast<std::size_t>(std::max(dirlen, 0));
    add(joinPath(fieldText(dir2, len), cnfName()));
    add(joinPath(fieldText(dir1, len), cnfName()));
    return places;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// ---- Values as the file writes them --------------------------------------------------

bool isItemEnd(char c) { return c == ' ' || c == ',' || c == '/' || c == '\t'; }

// A free-format integer item: optional sign, digits.
std::optional<std::int32_t> parseInteger(std::string_view item) {
    std::size_t i = 0;
    bool negative = false;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
    if (i == item.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < item.size(); ++i) {
        if (item[i] < '0' || item[i] > '9') return std::nullopt;
        value = value * 10 + (item[i] - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A free-format real item: fixed or exponent form; the exponent letter (E or D) may be
// left out before a signed exponent, as the file writes three-digit exponents.
std::optional<double> parseReal(std::string_view item) {
    std::string normal;
    std::size_t i = 0;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) normal += item[i++];
    std::size_t digits = 0;
    while (i < item.size() && item[i] >= '0' && item[i] <= '9') normal += item[i++], ++digits;
    if (i < item.size() && item[i] == '.') {
        normal += item[i++];
        while (i < item.size() && item[i] >= '0' && item[i] <= '9') normal += item[i++], ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < item.size()) {
        char c = item[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
        else if (c != '+' && c != '-') return std::nullopt;
        normal += 'e';
        if (i < item.size() && (item[i] == '+' || item[i] == '-')) normal += item[i++];
        std::size_t expDigits = 0;
        while (i < item.size() && item[i] >= '0' && item[i] <= '9') normal += item[i++], ++expDigits;
        if (expDigits == 0 || i != item.size()) return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(normal.c_str(), &end);
    if (end != normal.c_str() + normal.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The value field of a line: its first item and what stands after it.
struct ValueField {
    std::string_view item;
    std::string_view rest;
};

std::optional<ValueField> firstItem(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    if (i == field.size() || field[i] == ',' || field[i] == '/') return std::nullopt;
    std::size_t j = i;
    while (j < field.size() && !isItemEnd(field[j])) ++j;
    return ValueField{field.substr(i, j - i), field.substr(j)};
}

// The module path after the XSOLVR code: the rest of the line, one pair of quotes dropped.
std::string_view moduleText(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (i < rest.size() && rest[i] == ',') ++i;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    std::string_view text = rest.substr(i);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
        text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return text;
}

enum class LineResult { Applied, Skipped, Failed };

LineResult applyLine(KSMTYPE* state, std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) return LineResult::Skipped;
    char name[7] = "      ";
    std::memcpy(name, line.data(), std::min<std::size_t>(line.size(), 6));
    std::int32_t index = 0;
    FINDPARAM(state, name, &index);
    if (index == 0) return LineResult::Skipped;

    const std::string_view field =
        line.size() > 7 ? std::string_view(line).substr(7) : std::string_view{};
    const auto value = firstItem(field);
    // A name without a value cannot be applied; the lines after it still are.
    if (!value) return LineResult::Failed;

    const ParamDef& def = PARAMTABLE.entry[index];
    std::int32_t intValue = 0;
    double realValue = 0.0;
    std::string oldModule;
    if (def.type == PARAM_INTEGER || index == param::XSOLVR) {
        auto parsed = parseInteger(value->item);
        if (!parsed) return LineResult::Failed;
        intValue = *parsed;
    } else {
        auto parsed = parseReal(value->item);
        if (!parsed) return LineResult::Failed;
        realValue = *parsed;
        if (def.type == PARAM_SPECIAL) intValue = 1;
    }
    if (index == param::XSOLVR) {
        oldModule = std::string(fieldText(state->XSOLVRTEXT, kPathField));
        setPathField(state->XSOLVRTEXT, moduleText(value->rest));
    }
    std::int32_t status = 0;
    SETPARAMBYNAME(state, name, &intValue, &realValue, &status);
    if (status != 0) {
        if (index == param::XSOLVR) setPathField(state->XSOLVRTEXT, oldModule);
        return LineResult::Failed;
    }
    return LineResult::Applied;
}

// ---- Writing --------------------------------------------------------------------------

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::vector<std::string> configLines(const KSMTYPE* state) {
    std::vector<std::string> lines;
    lines.emplace_back(kHeader);
    for (std::int32_t i = 1; i <= PARAMTABLE.count; ++i) {
        const ParamDef& def = PARAMTABLE.entry[i];
        const std::string name(def.name);
        const std::int32_t iv = state->PARAMIVAL[i];
        const double dv = state->PARAMDVAL[i];
        if (def.type == PARAM_INTEGER) {
            if (iv != def.intDefault) lines.push_back(name + "=  " + std::to_string(iv));
        } else if (def.type == PARAM_REAL) {
            if (dv != def.realDefault) lines.push_back(name + "=" + formatG(dv, 16, 8));
        } else if (i == param::XSOLVR) {
            if (iv != def.intDefault)
                lines.push_back(name + "=  " + std::to_string(iv) + " " +
                                std::string(fieldText(state->XSOLVRTEXT, kPathField)));
        } else if (iv != def.intDefault) {
            lines.push_back(name + "=" + formatG(dv, 16, 8));
        }
    }
    return lines;
}

bool writeLines(std::FILE* f, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (std::fputs(line.c_str(), f) == EOF || std::fputc('\n', f) == EOF) return false;
    }
    return std::fflush(f) == 0;
}

// Replaces the file only once the new contents are complete, so that a failed write
// keeps the old settings.
bool replaceFile(const std::string& path, const std::vector<std::string>& lines) {
    std::error_code ec;
    std::string target = path;
    if (std::filesystem::is_symlink(path, ec)) {
        auto resolved = std::filesystem::canonical(path, ec);
        if (!ec) target = resolved.string();
    }
    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;

    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        // No room for a second file beside it: write in place.
        File f(std::fopen(target.c_str(), "w"));
        return f && writeLines(f.get(), lines) && std::fclose(f.release()) == 0;
    }
    ::fchmod(fd, hadFile ? (old.st_mode & 07777) : 0644);
    File f(::fdopen(fd, "w"));
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = writeLines(f.get(), lines) && ::fsync(fd) == 0;
    ok = (std::fclose(f.release()) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

void putText(KSMTYPE* state, OUTCHANNEL channel, std::string_view text) {
    std::string line(text);
    line.resize(std::max<std::size_t>(line.size(), 1), ' ');
    PUTLINE(state, &channel, line.data(), static_cast<std::int32_t>(line.size()));
}

}  // namespace

std::string formatG(double value, int width, int digits) {
    digits = std::clamp(digits, 1, 17);
    width = std::clamp(width, 1, 64);
    char buf[64];
    std::string out;
    if (!std::isfinite(value)) {
        out = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    } else if (value == 0.0) {
        out = "0." + std::string(static_cast<std::size_t>(digits - 1), '0') + "    ";
    } else {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
        const char* e = std::strchr(buf, 'e');
        const int exp10 = std::atoi(e + 1);
        const double rounded = std::strtod(buf, nullptr);
        if (exp10 >= -1 && exp10 < digits) {
            const int decimals = digits - (exp10 + 1);
            char fixed[64];
            std::snprintf(fixed, sizeof fixed, "%.*f", std::clamp(decimals, 0, 17), rounded);
            out = fixed;
            if (decimals == 0) out += '.';
            if (out.size() < static_cast<std::size_t>(width - 4))
                out.insert(0, static_cast<std::size_t>(width - 4) - out.size(), ' ');
            out += "    ";
        } else {
            std::string mantissa;
            for (const char* p = buf; p < e; ++p)
                if (*p >= '0' && *p <= '9') mantissa += *p;
            const int exponent = exp10 + 1;
            char expText[16];
            if (std::abs(exponent) <= 99)
                std::snprintf(expText, sizeof expText, "E%c%02d", exponent < 0 ? '-' : '+',
                              std::abs(exponent));
            else
                std::snprintf(expText, sizeof expText, "%c%03d", exponent < 0 ? '-' : '+',
                              std::abs(exponent));
            out = std::string(value < 0 ? "-" : "") + "0." + mantissa + expText;
        }
    }
    if (out.size() < static_cast<std::size_t>(width))
        out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
    else if (out.size() > static_cast<std::size_t>(width))
        out.assign(static_cast<std::size_t>(width), '*');
    return out;
}

extern "C" {

void BLANKAFTERNUL(char* text, std::int32_t* length) {
    const std::int32_t n = *length;
    std::int32_t i = 0;
    while (i < n && text[i] != '\0') ++i;
    for (++i; i < n; ++i) text[i] = ' ';
}

void JOINPATH(const char* dir, std::int32_t* dirlen, const char* name, char* result) {
    const std::string path =
        joinPath(fieldText(dir, static_cast<std::size_t>(std::max(*dirlen, 0))),
                 fieldText(name, 16));
    fillPathField(result, path);
}

void READCONFIG(KSMTYPE* state, const char* path, std::int32_t* exists, std::int32_t* err) {
    *err = 0;
    *exists = 0;
    COLLECTPARAMS(state);
    const std::string file(fieldText(path, kPathField));
    if (!file.empty() && fileExists(file)) {
        *exists = 1;
        std::ifstream in(file);
        if (!in) {
            *err = 1;
        } else {
            std::string line;
            while (std::getline(in, line)) {
                if (applyLine(state, line) == LineResult::Failed) *err = 1;
            }
            if (in.bad()) *err = 1;
        }
    }
    APPLYPARAMTABLE(state);
}

void WRITECONFIG(KSMTYPE* state, std::int32_t* mode, const char* path, std::int32_t* result) {
    *result = 0;
    const std::string file(fieldText(path, kPathField));
    if (file.empty()) return;
    if ((*mode & 1) == 0 && !fileExists(file)) return;
    if (replaceFile(file, configLines(state))) *result = -1;
}

void GETCONFIG(KSMTYPE* state, const char* dir1, const char* dir2, std::int32_t* dirlen,
               std::int32_t* exists, std::int32_t* err) {
    *exists = 0;
    *err = 0;
    bool found = false;
    std::int32_t anyError = 0;
    for (const std::string& place : configPlaces(dir1, dir2, dirlen ? *dirlen : 0)) {
        if (place.size() >= kPathField) continue;
        setPathField(state->CNFPATH, place);
        READCONFIG(state, state->CNFPATH, exists, err);
        anyError |= *err;
        if (*exists != 0 && *err == 0) {
            found = true;
            break;
        }
    }
    // A file that had errors is reported even when the search went on past it.
    *err = anyError;
    if (!found) {
        setPathField(state->CNFPATH, "");
        return;
    }
    if (state->OPTIONCOPIES.OUTLEVEL < 2) {
        putText(state, state->SCREENCHANNEL, " Parameters read from configuration file:");
        putText(state, state->SCREENCHANNEL,
                "   " + std::string(fieldText(state->CNFPATH, kPathField)));
    }
}

void PUTCONFIG(KSMTYPE* state, const char* dir1, const char* dir2, std::int32_t* dirlen,
               std::int32_t* status) {
    *status = 0;
    std::int32_t mode = -1;
    std::int32_t result = 0;
    std::int32_t len = KSM_TEXTLEN;
    BLANKAFTERNUL(state->CNFPATH, &len);
    if (!fieldText(state->CNFPATH, kPathField).empty()) {
        WRITECONFIG(state, &mode, state->CNFPATH, &result);
        if ((result & 1) == 0) *status = -1;
        return;
    }
    for (const std::string& place : configPlaces(dir1, dir2, dirlen ? *dirlen : 0)) {
        if (place.size() >= kPathField) continue;
        setPathField(state->CNFPATH, place);
        WRITECONFIG(state, &mode, state->CNFPATH, &result);
        if ((result & 1) != 0) return;
    }
    *status = -1;
    setPathField(state->CNFPATH, "");
}

void GETCFGLOC(KSMTYPE* state, char* buffer) {
    std::int32_t len = KSM_TEXTLEN;
    BLANKAFTERNUL(state->CNFPATH, &len);
    const std::string_view text = fieldText(state->CNFPATH, kPathField);
    std::memset(buffer, ' ', kPathField);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

void RETTOLS(KSMTYPE* state, std::int32_t* count, std::int32_t* types, double* values,
             double* defaults, double* minima, double* maxima, std::int32_t* ivalues,
             std::int32_t* idefaults, std::int32_t* iminima, std::int32_t* imaxima) {
    COLLECTPARAMS(state);
    for (std::int32_t i = 1; i <= PARAMTABLE.count; ++i) {
        const ParamDef& def = PARAMTABLE.entry[i];
        types[i - 1] = def.type;
        values[i - 1] = state->PARAMDVAL[i];
        defaults[i - 1] = def.realDefault;
        minima[i - 1] = def.realMin;
        maxima[i - 1] = def.realMax;
        ivalues[i - 1] = state->PARAMIVAL[i];
        idefaults[i - 1] = def.intDefault;
        iminima[i - 1] = def.intMin;
        imaxima[i - 1] = def.intMax;
    }
    *count = PARAMTABLE.count;
}

void RECTOLS(KSMTYPE* state, std::int32_t* count, const double* values,
             const std::int32_t* ivalues) {
    const std::int32_t n = std::clamp(*count, 0, PARAMTABLE.count);
    for (std::int32_t i = 1; i <= n; ++i) {
        state->PARAMDVAL[i] = values[i - 1];
        state->PARAMIVAL[i] = ivalues[i - 1];
    }
    APPLYPARAMTABLE(state);
}

void SAVEGENPARAMS(KSMTYPE* state) {
    COLLECTPARAMS(state);
    for (std::int32_t k = 1; k <= GENPARAMCOUNT; ++k) {
        const std::int32_t i = GENPARAMLIST[k];
        if (PARAMTABLE.entry[i].type == PARAM_REAL) state->GENSNAPD[k] = state->PARAMDVAL[i];
        else state->GENSNAPI[k] = state->PARAMIVAL[i];
    }
}

std::int32_t PARAMSCHANGED(KSMTYPE* state) {
    if ((state->APIOVRCHANGED & 1) != 0) return -1;
    for (std::int32_t k = 1; k <= GENPARAMCOUNT; ++k) {
        const std::int32_t i = GENPARAMLIST[k];
        if (PARAMTABLE.entry[i].type == PARAM_REAL) {
            if (state->PARAMDVAL[i] != state->GENSNAPD[k]) return -1;
        } else if (state->PARAMIVAL[i] != state->GENSNAPI[k]) {
            return -1;
        }
    }
    return 0;
}

void FREEZE(std::int32_t* pool, KSMTYPE* state) {
    char folder1[261];
    char folder2[261];
    std::memset(folder1, ' ', sizeof folder1 - 1);
    std::memset(folder2, ' ', sizeof folder2 - 1);
    folder1[260] = folder2[260] = '\0';
    std::int32_t dirlen = 260;
    std::int32_t status = 0;
    // Commands such as PAGE change only the working copies: save what is in force.
    COLLECTPARAMS(state);
    PUTCONFIG(state, folder1, folder2, &dirlen, &status);
    if ((status & 1) != 0) {
        std::int32_t errnum = 131;
        ERRMSH(pool, state, &errnum);
        return;
    }
    std::int32_t one = 1;
    PUTBLANKS(state, &state->CUROUTPUT, &one);
    putText(state, state->CUROUTPUT, " Parameters successfully saved to file:");
    putText(state, state->CUROUTPUT, "   " + std::string(fieldText(state->CNFPATH, kPathField)));
    PUTBLANKS(state, &state->CUROUTPUT, &one);
}

}  // extern "C"
