// The user function library that evaluates @USER, looked for beside the running program.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view USERLIBNAME = "libmyuser.so";

extern "C" {
// Loads the library from the program's folder and resolves MYUSER. Both outputs 0 when
// the library is absent or unloadable; a library without MYUSER is reported and not kept.
void USERDLLLOAD(std::int64_t* module, std::int64_t* function);
}

// The same from a given folder; the folder may or may not end in '/'.
void loadUserLibraryFrom(std::string_view folder, std::int64_t* module, std::int64_t* function);
