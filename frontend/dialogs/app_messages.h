// The desktop program's own numbered messages, 1001 to 1016.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kFirstAppMessage = 1001;
inline constexpr int kLastAppMessage = 1016;

// The text of message `number`; for 1006 the path takes the place of "%s", whole.
// Numbers outside the table give the general text.
std::string AppMessageText(int number, std::string_view path = {});
