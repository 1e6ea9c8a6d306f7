/*
 * Copies the engine's parameter table into plain arrays and back, and turns the text of option
 * fields into numbers. Retrieve sets m_nCount, on which Record and ResetToDefaults depend; edits
 * to the arrays stay in memory until Record. The two readers test for a none-text first and report
 * through isNone and bad, leaving a parameter's own range to the caller.
 */
#include "frontend/dialogs/parameter_snapshot.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/config.h"
#include "engine/core/ksmtype.h"
#include "frontend/app/kesmo_app.h"

CKESMOTolerances::CKESMOTolerances() : CKESMOTolerances(g_pState) {}

CKESMOTolerances::CKESMOTolerances(KSMTYPE* state) : m_pState(state) {
    if (m_pState != nullptr) Retrieve();
}

void CKESMOTolerances::Retrieve() {
    if (m_pState == nullptr) return;
    // The count goes in as the capacity of the arrays, and m_nCount takes what the call leaves in
    // it.
    std::int32_t count = kToleranceSlots;
    RETTOLS(m_pState, &count, m_nType, m_dValue, m_dDefault, m_dMinimum, m_dMaximum, m_nValue,
            m_nDefault, m_nMinimum, m_nMaximum);
    m_nCount = count;
}

void CKESMOTolerances::Record() {
    // A snapshot that was never filled has m_nCount 0 and sends nothing.
    if (m_pState == nullptr || m_nCount <= 0) return;
    std::int32_t count = m_nCount;
    RECTOLS(m_pState, &count, m_dValue, m_nValue);
}

void CKESMOTolerances::ResetToDefaults() {
    for (int i = 0; i < m_nCount && i < kToleranceSlots; ++i) {
        m_dValue[i] = m_dDefault[i];
        m_nValue[i] = m_nDefault[i];
    }
}

namespace {

std::string_view trimBlanks(std::string_view text) {
    // The cast is needed because isspace is undefined for negative char values.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The readers need a terminated copy; option fields are short.
std::string terminated(std::string_view text) { return std::string(text); }

// Only decimal notation: the C reader would also take hexadecimal, infinities and NaN.
bool startsDecimalNumber(const char* p) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' || *p == '-') ++p;
    // Refuses "0x1F" and, the sign being skipped already, "-0x1F" as well.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
    if (std::isdigit(static_cast<unsigned char>(*p))) return true;
    return *p == '.' && std::isdigit(static_cast<unsigned char>(p[1]));
}

}  // namespace

int IsNoneText(std::string_view text) {
    const std::string_view t = trimBlanks(text);
    // Blank text is not a none-text, and more than four letters cannot match.
    if (t.empty() || t.size() > 4) return 0;
    std::string upper;
    for (char c : t) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "N" || upper == "NO" || upper == "NON" || upper == "NONE" ? 1 : 0;
}

int ParseIntOption(std::string_view text, int* isNone, int* bad) {
    *bad = 0;
    *isNone = IsNoneText(text);
    if (*isNone != 0) return 0;
    const std::string s = terminated(text);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0') {
        *bad = 1;
        return -1;
    }
    // Values outside int are clamped, not flagged: 3000000000 becomes INT_MAX.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double ParseRealOption(std::string_view text, int* isNone, int* bad) {
    *bad = 0;
    *isNone = IsNoneText(text);
    if (*isNone != 0) return 0.0;
    const std::string s = terminated(text);
    if (s.empty()) return 0.0;
    // end stays null when the text does not start like a decimal number, which refuses "inf" or
    // "abc" below.
    char* end = nullptr;
    const double v = startsDecimalNumber(s.c_str()) ? std::strtod(s.c_str(), &end) : 0.0;
    // NaN is refused too: it would pass every range check of the dialogs.
    if (end == nullptr || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e200) {
        *bad = 1;
        *isNone = 0;
        return -1.0;
    }
    return v;
}

int DiffersBeyondTolerance(const double* newValue, const double* oldValue) {
    const double a = *newValue;
    const double b = *oldValue;
    if (a == b) return 0;
    if (b == 0.0) return std::fabs(a) > 1e-10 ? 1 : 0;
    // Settles large changes before dividing, so the ratio stays between -2 and 2 and cannot
    // overflow.
    if (std::fabs(a) > 2.0 * std::fabs(b) || 0.5 * std::fabs(b) > std::fabs(a)) return 1;
    const double ratio = a / b;
    return ratio < 1.0 - 1e-10 || ratio > 1.0 + 1e-10 ? 1 : 0;
}
