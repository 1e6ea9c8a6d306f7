// Opening help topics. The program has no help viewer of its own on this platform: a topic
// request shows the topic's number in a small window beside the owner, so that every
// Help button, F1 and Explain still ends in a visible answer.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

inline constexpr int HH_HELP_CONTEXT = 15;
inline constexpr unsigned HELP_CONTEXT = 1;

// command HH_HELP_CONTEXT opens topic `data` of `helpFile`; other commands do nothing.
void HtmlHelp(QWidget* owner, const std::string& helpFile, int command, std::uintptr_t data);
// The topic most recently opened, 0 before the first.
int LastHelpTopicShown();
// The main frame's help operation: the topic that helpId maps to, in the application's
// help file, owned by `owner` (the main window when null).
void ShowHelpForId(QWidget* owner, std::uint32_t helpId);
