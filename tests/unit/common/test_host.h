// A host for the engine in unit tests: output lines are collected instead of shown.
#pragma once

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
}
