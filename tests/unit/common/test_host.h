// A host for the engine in unit tests: output lines are collected instead of shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testhost {
// Everything the engine wrote through TEXTOUTF since the last clear, with "\n" line ends.
std::string& output();
void clear();
// Answers handed out by the input callbacks, in order.
std::vector<std::string>& inputLines();
// Set to make USERINTERRUPT report an interrupt.
extern int interruptRequested;
// Every text passed to WARN, with the thread that called it.
struct Warning {
    std::string text;
    std::thread::id thread;
};
std::vector<Warning>& warnings();
// One call of a chart callback: its name, the handle word it received and its arguments
// (texts split at their NULs, counts, values, integer arrays, the length argument).
struct ChartCall {
    std::string name;
    std::int64_t handle = 0;
    std::vector<std::string> texts;
    std::int32_t count = 0;
    std::vector<double> values;
    std::vector<std::int32_t> ints;
    std::int64_t len = 0;
};
std::vector<ChartCall>& chartCalls();
// Callbacks named here answer 0 (failure); the others succeed.
std::vector<std::string>& failingChartCalls();
// Run by NEWOUTLINESREADY when set: the model browser's view of the new lists.
std::function<void()>& outlinesReady();
}
