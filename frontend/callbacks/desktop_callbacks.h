// The desktop program's exported callbacks that the engine's host header does not declare:
// the ones no engine routine calls today, kept to the same calling form (arguments by
// address; the length after a text by value) so that an engine that calls them works.
#pragma once

#include <cstdint>

extern "C" {
std::int32_t GETYESORNO(const char* text, std::int64_t len);
std::int32_t FGETFILENAME2(std::int32_t* mode, std::int32_t* size, char* path, std::int64_t len);
std::int32_t IN2WND(void* unused);
std::int32_t SELECTMULTIMIPSOLUTION(void* unused);
std::int32_t CLRSTAT(std::int32_t* flag);
std::int32_t CLRSOLVETIME();
std::int32_t WATSUPC(void* unused1, void* unused2);
std::int32_t UPDTST(std::int32_t* state);
std::int32_t GETGENERATESTATUS(std::int32_t* counts);
std::int32_t NULLNAME();
std::int32_t SETFEINTFLAG(std::int32_t* value);
std::int32_t SETINTBUTTON(std::int32_t* on);
std::int32_t SETPANE0LOCK(const char* text, std::int64_t len);
std::int32_t UPDATESOLVEBUTTONS(std::int32_t* delta);
std::int32_t NEWOUTLINESREADY();
std::int32_t LOADW();
std::int32_t GETSTARTUPDIR(char* folder, std::int64_t len, std::int32_t* size);
std::int32_t RLSVAR();
std::int32_t QV();
std::int32_t TIMETOUPDATE(std::int32_t* flag);
}
