// A host for the engine in unit tests: output lines are collected instead of shown.
#pragma once

#include <string>
#include <vector>

namespace testhost {
// Everything the engine wrote through TEXTOUTF since the last clear, with "\n" line ends.
std::string& output();
void clear();
// Answers handed out by the input callbacks, in order.
std::vector<std::string>& inputLines();
// Set to make USERINTERRUPT report an interrupt.
extern int interruptRequested;
}
