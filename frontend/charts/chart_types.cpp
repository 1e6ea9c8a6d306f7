/*
 * Looks words up in name tables without regard to ASCII letter case, by upper-casing the word and
 * comparing it exactly, so a table entry has to be in upper case to be found.
 */
#include "frontend/charts/chart_types.h"

#include <cstddef>
#include <string>

namespace {
std::string upperWord(std::string_view word) {
    const std::size_t nul = word.find('\0');
    if (nul != std::string_view::npos) word = word.substr(0, nul);
    std::string up(word);
    // Only a to z change, so the result does not depend on the locale and other bytes pass
    // through.
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return up;
}

}  // namespace

int ChartTypeFromWord(std::string_view word) {
    const std::string up = upperWord(word);
    for (std::size_t i = 0; i < kChartTypeWords.size(); ++i)
        if (kChartTypeWords[i] == up) return static_cast<int>(i);
    return -1;
}

int IndexOfWord(const char* const* names, int n, std::string_view word) {
    const std::string up = upperWord(word);
    for (int i = 0; i < n; ++i)
        if (up == names[i]) return i;
    return -1;
}

std::string_view ChartTypeWord(int code) {
    if (code < 0 || code >= kChartTypeCount) return {};
    return kChartTypeWords[static_cast<std::size_t>(code)];
}
