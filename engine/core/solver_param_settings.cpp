/*
 * Keeps a list of solver parameter overrides in a pool block, lets the user edit it in a dialogue,
 * and hands it to the solver model. APISETCMD collects an id, a type and a value and passes them
 * to SETAPIPARAM, which replaces or appends an entry; READAPIPARFILE later applies the parameter
 * file and then the list. The state block holds the list's handle, its count and a changed mark,
 * and the mark is set by whatever alters the list. Library setters are called only in
 * READAPIPARFILE, so a refused id or value shows up there and not in the dialogue.
 */
#include "engine/core/solver_param_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/command_dialogue.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Lies just below the largest 32-bit integer, 2147483647, so a number limited to it can be cast to
// int32 without overflow. It bounds integer values as well as ids.
constexpr double kLargestId = 2147483640.0;
constexpr char kParFile[] = "ZUMRA.PAR";

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void putLine(KSMTYPE* state, std::string_view text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

// The list is a flat run of doubles, three to an entry: id, type (0 integer, otherwise real) and
// value. A double holds each 32-bit id exactly, so ids can be compared with ==.
double* entries(std::int32_t* pool, KSMTYPE* state) {
    return blockPtr<double>(pool, state, state->APIOVRBLK);
}

using cmddialogue::ask;
using cmddialogue::lineChar;

// The word at the cursor; the cursor moves onto its last character.
std::string takeWord(KSMTYPE* state) {
    std::int32_t pos = std::max(state->CMDCURSOR, 1);
    while (pos <= state->CMDLEN && lineChar(state, pos) == ' ') ++pos;
    std::string word;
    while (pos <= state->CMDLEN && lineChar(state, pos) != ' ') word += lineChar(state, pos++);
    // When only blanks are left, the word is empty and the cursor ends at CMDLEN.
    state->CMDCURSOR = pos - 1;
    return word;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A number word (an optional sign allowed when `signed_`); nullopt when it is none.
std::optional<double> parseNumber(const std::string& word, bool signed_) {
    if (word.empty()) return std::nullopt;
    std::size_t at = 0;
    if (signed_ && (word[0] == '+' || word[0] == '-')) at = 1;
    // strtod alone would also take leading blanks, "inf" and "nan"; asking for a digit or point
    // here keeps them out.
    if (at >= word.size() || !(std::isdigit(static_cast<unsigned char>(word[at])) || word[at] == '.'))
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be used up: "1E3" gives 1000, while "12X" and a lone "." are refused.
    if (end == nullptr || *end != '\0') return std::nullopt;
    return v;
}

// Puts the cursor where takeWord leaves it after a line's last word, so the rest of a refused line
// counts as used.
void dropRestOfLine(KSMTYPE* state) { state->CMDCURSOR = std::max(state->CMDLEN, 0); }

// Formats a value with about six significant digits in 18 columns. Magnitudes from 0.1 up to
// 1000000, and zero, get fixed notation; others get an exponent.
std::string general(double v) {
    char buf[64];
    const double a = std::fabs(v);
    if (v == 0.0 || (a >= 0.1 && a < 1000000.0)) {
        // Decimals are six less the digits before the point: 123.456 has three, so three decimals
        // remain. Zero counts as one digit, because its logarithm is not finite.
        int decimals = 6 - (a == 0.0 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1);
        // Just under 1000000 the logarithm can round up to 6, which would give -1 decimals; printf
        // treats a negative precision as if none were given.
        decimals = std::clamp(decimals, 0, 6);
        std::snprintf(buf, sizeof buf, "%14.*f    ", decimals, v);
    } else {
        std::snprintf(buf, sizeof buf, "%18.5E", v);
    }
    return buf;
}

}  // namespace

extern "C" void SETAPIPARAM(std::int32_t* pool, KSMTYPE* state, std::int32_t* id,
                            std::int32_t* type, double* value, std::int32_t* status) {
    // Without a block the list counts as empty, whatever the stored count says.
    const std::int32_t count = state->APIOVRBLK > 0 ? state->APIOVRCOUNT : 0;
    // An index equal to count means "not found" and is also the place of the new entry.
    std::int32_t at = count;
    for (std::int32_t k = 0; k < count; ++k)
        if (entries(pool, state)[3 * k] == static_cast<double>(*id)) at = k;
    if (at == count) {
        // Grows by one entry: with two stored, n is 9. The count rises only after SETBLK succeeds,
        // so a failure does not announce an entry that has no room.
        std::int32_t t = BT_DOUBLE, n = 3 * (count + 1), st = 0;
        SETBLK(&t, &n, pool, state, &state->APIOVRBLK, &st);
        if (st != 0) {
            *status = 1;
            return;
        }
        state->APIOVRCOUNT = count + 1;
    }
    // The address is worked out again after SETBLK and not carried over from the search.
    double* e = entries(pool, state) + 3 * at;
    e[0] = *id;
    e[1] = *type;
    e[2] = *value;
    state->APIOVRCHANGED = -1;
    *status = 0;
}

extern "C" void RLSAPIPARAMS(KSMTYPE* state) {
    // An empty list returns early and leaves the changed mark alone.
    if (state->APIOVRCOUNT <= 0) return;
    RLSBLK(state, &state->APIOVRBLK);
    state->APIOVRCOUNT = 0;
    state->APIOVRCHANGED = -1;
}

extern "C" void LISTAPIPARAMS(std::int32_t* pool, KSMTYPE* state) {
    if (state->APIOVRCOUNT <= 0 || state->APIOVRBLK <= 0) return;
    putLine(state, "  Custom Zumra API Parameter Settings:");
    putLine(state, "");
    putLine(state, "   Index    Type           Value");
    for (std::int32_t k = 0; k < state->APIOVRCOUNT; ++k) {
        const double* e = entries(pool, state) + 3 * k;
        char buf[96];
        if (e[1] != 0.0) {
            std::snprintf(buf, sizeof buf, "%9d    double%s", static_cast<int>(e[0]),
                          general(e[2]).c_str());
        } else {
            // The integer ends in column 33 (9 + 4 + 3 + 17), where a real in fixed notation also
            // ends (9 + 4 + 6 + 14) before its four trailing blanks.
            std::snprintf(buf, sizeof buf, "%9d    int%17d", static_cast<int>(e[0]),
                          static_cast<int>(e[2]));
        }
        putLine(state, buf);
    }
}

extern "C" void READAPIPARFILE(std::int32_t* pool, KSMTYPE* state) {
    std::error_code ec;
    // The error_code form reports a failed file test as false instead of throwing through this C
    // interface.
    if (std::filesystem::is_regular_file(kParFile, ec)) {
        if (state->APIPARNOTICE == 0 && state->OPTIONCOPIES.OUTLEVEL < 2) {
            putLine(state, "  Reading API parameters from: ZUMRA.PAR");
            PRINTB();
        }
        // Set even when the output level kept the notice back, so the notice is not printed on a
        // later call either.
        state->APIPARNOTICE = -1;
        ZSREADMODELPARAMETER(&state->ZSMODELHANDLE, kParFile);
    }
    // The list is applied after the file, so an override wins over a file setting of the same
    // parameter.
    for (std::int32_t k = 0; k < state->APIOVRCOUNT && state->APIOVRBLK > 0; ++k) {
        const double* e = entries(pool, state) + 3 * k;
        const std::int32_t id = static_cast<std::int32_t>(e[0]);
        const bool real = e[1] != 0.0;
        const double value = e[2];
        std::int32_t first = 0, second = 0;
        if (real) {
            first = ZSSETMODELDOUPARAMETER(&state->ZSMODELHANDLE, &id, &value);
            second = ZSSETMODELSTOCDOUPARAMETER(&state->ZSMODELHANDLE, &id, &value);
        } else {
            const std::int32_t iv = static_cast<std::int32_t>(value);
            first = ZSSETMODELINTPARAMETER(&state->ZSMODELHANDLE, &id, &iv);
            second = ZSSETMODELSTOCINTPARAMETER(&state->ZSMODELHANDLE, &id, &iv);
        }
        // Each override is offered to both the ordinary and the stochastic setter, and one
        // acceptance is enough. When both refuse, the second call's code is the one recorded, and
        // the loop goes on to the next entry.
        if (first != 0 && second != 0) {
            state->ERRINT1 = id;
            state->ERRREAL1 = value;
            std::snprintf(state->ERRTEXT, sizeof state->ERRTEXT, "%s",
                          real ? "DOUBLE" : "INT");
            message(pool, state, 231);
            recordLibraryFailure(state, second, "ZSset*Parameter");
            message(pool, state, 191);
        }
    }
}

extern "C" void TRIMTOCSTR(const char* text, char* result, std::int32_t* flags) {
    // At most 799 characters are taken, so result needs room for 800 bytes with the closing NUL.
    std::size_t n = 0;
    while (n < 799 && text[n] != '\0') ++n;
    std::string s(text, n);
    if ((*flags & 1) != 0) {
        const std::size_t first = s.find_first_not_of(' ');
        // A text of blanks alone has no first character to start from; substr would throw on npos.
        s = first == std::string::npos ? std::string() : upper(s.substr(first));
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::memcpy(result, s.c_str(), s.size() + 1);
}

extern "C" void APISETCMD(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t id = 0;
    for (;;) {
        // No answer to the first question means "show the list"; at the two later questions it
        // abandons the entry with nothing stored.
        if (!ask(state, "API Parameter ID? ")) {
            LISTAPIPARAMS(pool, state);
            putLine(state, "");
            return;
        }
        const std::string word = upper(takeWord(state));
        // Signs are not accepted in an id, so "-5" is no number and ends in message 228.
        const std::optional<double> number = parseNumber(word, false);
        if (!number) {
            if (word == "DEFAULT") {
                RLSAPIPARAMS(state);
                putLine(state, "");
                putLine(state, "  Default Zumra API parameter values restored.");
                putLine(state, "");
                return;
            }
        } else {
            // Limited before the cast: 3000000000 becomes 2147483640. Zero and fractions such as
            // 2.5 fail the next test and the question is repeated.
            const double v = std::min(*number, kLargestId);
            if (v > 0 && v == std::floor(v)) {
                id = static_cast<std::int32_t>(v);
                break;
            }
        }
        message(pool, state, 228);
        dropRestOfLine(state);
        // Only typed input gets another try; otherwise a wrong answer ends the dialogue.
        if (!typedAnswers(state)) return;
    }
    std::int32_t type = 0;
    for (;;) {
        if (!ask(state, "Int or Double?")) return;
        const std::string word = upper(takeWord(state));
        if (word == "INT" || word == "DOUBLE") {
            type = word == "INT" ? 0 : 1;
            break;
        }
        message(pool, state, 229);
        dropRestOfLine(state);
        if (!typedAnswers(state)) return;
    }
    double value = 0;
    for (;;) {
        if (!ask(state, "Parameter value?")) return;
        const std::optional<double> number = parseNumber(takeWord(state), true);
        if (number) {
            value = *number;
            if (type == 1) break;
            // Integer values are limited first and then tested for being whole, so 5E9 is stored
            // as 2147483640 and 2.5 is refused.
            value = std::clamp(value, -kLargestId, kLargestId);
            if (value == std::floor(value)) break;
        }
        message(pool, state, 230);
        dropRestOfLine(state);
        if (!typedAnswers(state)) return;
    }
    std::int32_t status = 0;
    SETAPIPARAM(pool, state, &id, &type, &value, &status);
    if (status != 0) {
        message(pool, state, 0);
        return;
    }
    putLine(state, "");
    LISTAPIPARAMS(pool, state);
    putLine(state, "");
}
