// The chart types a chart window can show, by code and by the word the engine names them.
#pragma once

#include <array>
#include <string_view>

enum class ChartType : int {
    Bar = 0,
    Bubble,
    Contour,
    Curve,
    Gantt,
    Histo,
    Line,
    NetArc,
    NetNode,
    Pie,
    Radar,
    Scatter,
    SpaceTime,
    StackedBar,
    Surface,
    Tornado,
};

inline constexpr int kChartTypeCount = 16;

// Type words by code, as CHART2TYPE accepts them.
inline constexpr std::array<std::string_view, kChartTypeCount> kChartTypeWords = {
    "BAR",     "BUBBLE",  "CONTOUR", "CURVE",     "GANTT", "HISTO",   "LINE",    "NETARC",
    "NETNODE", "PIE",     "RADAR",   "SCATTER",   "SPACETIME", "STBAR", "SURFACE", "TORNADO"};

// Code of a type word in any letter case, or -1 when it names no type. The word ends at
// its first NUL or at the end of the view.
int ChartTypeFromWord(std::string_view word);
// Index of a word in any letter case among n names, or -1.
int IndexOfWord(const char* const* names, int n, std::string_view word);
// The word of a code; empty for a code outside 0 to 15.
std::string_view ChartTypeWord(int code);
