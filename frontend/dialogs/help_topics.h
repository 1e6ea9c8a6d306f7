// Help ids (a command id plus 0x10000, a dialog's template id plus 0x20000) and the
// topics of the program's help file they open.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kCommandHelpBase = 0x10000;
inline constexpr std::uint32_t kDialogHelpBase = 0x20000;
inline constexpr int kDefaultHelpTopic = 2835;

// The topic of a help id; kDefaultHelpTopic for ids that have none.
int HelpTopicForId(std::uint32_t helpId);
