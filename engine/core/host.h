// Callbacks the engine calls on its host. Each engine build defines them: the callable
// build in engine/callable, the desktop program in its own code; the unit tests link a
// test host. The engine library itself never defines them.
// All arguments by address; most return 1 when done.
#pragma once

#include <cstdint>

extern "C" {
// Output to the host's text window or buffer.
std::int32_t TEXTOUTF(const char* text, std::int32_t* count, std::int32_t* lineEnd,
                      std::int32_t* writeThrough);
std::int32_t PRINTB();
std::int32_t MORE();
std::int32_t RECORD(void* state, std::int32_t* on);
std::int32_t EBOX(std::int32_t* errnum);
// Input.
std::int32_t EVENTLOOP(char* line, std::int32_t* length, std::int32_t* typed,
                       std::int32_t* status);
std::int32_t GETRSPC(const char* prompt, std::int32_t* promptLen, char* answer,
                     std::int32_t* answerCap, std::int32_t* length);
std::int32_t GETRTIC(const char* name, std::int32_t* nameLen, std::int32_t* mode, double* value,
                     std::int32_t* cancel);
std::int32_t READCL(char* buffer, std::int32_t* length);
// Status window, status bar and responsiveness.
std::int32_t CLRSTS(std::int32_t* flag);
// After a K-best solve: the host lets the user choose among the stored solutions.
std::int32_t SELECTMULTIMIPSOLUTION(void* unused);
std::int32_t KSBPOST(void* state, std::int32_t* total, const char* text);
std::int32_t KSBUPDT(std::int32_t* step);
std::int32_t KSBREMV();
// The model browser's outline and object view were rebuilt: the front end reloads them.
std::int32_t NEWOUTLINESREADY();
// Sets and locks the text of the status bar's first pane (text with its NUL, length given),
// and releases it.
std::int32_t SETPANE0LOCK2(void* state, const char* text, std::int32_t* length);
std::int32_t SETPANE0UNLOCK(const char* text);
// One reported variable or row: NUL-terminated name, value and second value.
std::int32_t RECVAR(const char* name, double* value, double* second);
std::int32_t STSMEM(std::int64_t* freeWords, std::int64_t* totalWords);
std::int32_t SETKESMOSTABILITYFLAG(std::int32_t* flag);
std::int32_t WINDOZ();
std::int32_t USERINTERRUPT();
std::int32_t GOTOLF(std::int32_t* line);
// Show (non-zero) or hide the solver status window and the status bar.
std::int32_t SHOWSTATUSWINDOW(std::int32_t* show);
std::int32_t DISPLAYSTATUSBAR(std::int32_t* show);
// Dialogs.
std::int32_t PAWS(void* state, const char* text, std::int32_t* textLen, std::int32_t* count);
std::int32_t WARN(const char* text, std::int32_t* cancel);
std::int32_t SIGBOXF(const char* text);
// -1 when the user takes a model that looks like the older LP syntax for one.
std::int32_t MARKASZUMRAMODEL(void* state);
// Caller memory (@POINTER).
std::int32_t PUTPTRVALS(std::int64_t* envSlot, std::int32_t* k, std::int32_t* n,
                        const double* values);
std::int32_t GETPTRVALS(std::int64_t* envSlot, std::int32_t* k, std::int32_t* n, double* values);
// Set members as text: PUTPTRSET copies n bytes to caller memory k; GETPTRNAMES reads the
// names held there as fixed-width fields (nLines written, nTotal found).
std::int32_t PUTPTRSET(std::int64_t* envSlot, std::int32_t* k, std::int32_t* n, const char* text);
std::int32_t GETPTRNAMES(std::int64_t* envSlot, std::int32_t* k, std::int32_t* maxLines,
                         std::int32_t* width, char* buffer, std::int32_t* nLines,
                         std::int32_t* nTotal);
// The calling program's side of a scripted session. envSlot is the address of the state
// block's ENVSLOT. GETCALLINPUT: on entry *n is the capacity, on return the characters
// delivered (no terminator is written); returns 0 when the script is used up, 1 for a
// line (empty lines included) and 2 for a piece of a line longer than the capacity, whose
// rest the next call delivers.
std::int32_t GETCALLINPUT(std::int64_t* envSlot, char* line, std::int32_t* n);
std::int32_t SIGERROR(std::int64_t* envSlot, std::int32_t* errnum, const char* text);
// Progress: model counts while generating (code, value), and the solve-progress record
// (fields from 1; field 6 receives the caller's stop request) with its four doubles.
std::int32_t STATUPD(std::int64_t* envSlot, std::int32_t* code, std::int32_t* value);
std::int32_t WATSUPGEN(std::int64_t* envSlot, std::int32_t* progress);
std::int32_t NWATSUPC(std::int64_t* envSlot, std::int32_t* progress, double* values);
// The solver library's callback at each new integer solution, with the state block as user
// data: the callable build stores the incumbent (MIPSTORE) for the caller's primal queries;
// the desktop build does nothing. Non-zero asks the solver to stop.
std::int32_t MIPNEWSOLUTION(std::uint64_t model, std::int32_t location, void* userData);
// Chart windows. A handle is a 64-bit word that the creating call fills and every later
// call receives by address. Texts end with a NUL; the length after each is passed by value
// and is not a text length unless a call says so. Each returns 1 when done, 0 on failure.
// The template chart of @CHART: its settings object, modes 1 none, 2 a set's name, 3 text.
std::int32_t CHARTCREATE(void* state, std::int64_t* handle);
std::int32_t CHARTTEMPLATESTRING(std::int64_t* handle, const char* text, std::int64_t len);
std::int32_t CHARTTYPE(std::int64_t* handle, const char* name, std::int64_t len);
std::int32_t CHARTHEADER(std::int64_t* handle, const char* text, std::int64_t len);
std::int32_t CHARTLEGEND(std::int64_t* handle, std::int32_t* mode, const char* text,
                         std::int64_t len);
std::int32_t CHARTAXISLABELS(std::int64_t* handle, std::int32_t* mode, const char* text,
                             std::int64_t len);
std::int32_t CHARTHISTOBINS(std::int64_t* handle, std::int32_t* bins);
std::int32_t CHARTDISPLAY(std::int64_t* handle);
std::int32_t CHARTDELETE(std::int64_t* handle);
// The chart documents of the typed charts and function plots.
std::int32_t CHART2CREATE(std::int64_t* handle);
std::int32_t CHART2DELETE(std::int64_t* handle);
// The type by name (BAR, ..., TORNADO, any case); len counts the name and its NUL.
std::int32_t CHART2TYPE(std::int64_t* handle, const char* name, std::int64_t len);
std::int32_t CHART2TITLE(std::int64_t* handle, const char* text, std::int64_t len);
std::int32_t CHART2XAXISTITLE(std::int64_t* handle, const char* text, std::int64_t len);
std::int32_t CHART2YAXISTITLE(std::int64_t* handle, const char* text, std::int64_t len);
std::int32_t CHART2ZAXISTITLE(std::int64_t* handle, const char* text, std::int64_t len);
// n NUL-separated texts: category labels, y-axis labels, one legend per group.
std::int32_t CHART2LABELS(std::int64_t* handle, std::int32_t* n, const char* text,
                          std::int64_t len);
std::int32_t CHART2YAXISLABELS(std::int64_t* handle, std::int32_t* n, const char* text,
                               std::int64_t len);
std::int32_t CHART2LEGENDS(std::int64_t* handle, std::int32_t* n, const char* text,
                           std::int64_t len);
std::int32_t CHART2HISTOBINS(std::int64_t* handle, std::int32_t* bins);
std::int32_t CHART2GANTTTASKS(std::int64_t* handle, std::int32_t* n);
std::int32_t CHART2TORNADOBASE(std::int64_t* handle, double* base);
std::int32_t CHART2STACKEDBARDIR(std::int64_t* handle, std::int32_t* direction);
// n values; n + 1 group bounds in objects; the object number of every value loaded.
std::int32_t CHART2LOADDATA(std::int64_t* handle, std::int32_t* n, double* values);
std::int32_t CHART2LOADGROUPDATA(std::int64_t* handle, std::int32_t* n, std::int32_t* bounds);
std::int32_t CHART2LOADOBJECTDATA(std::int64_t* handle, std::int32_t* n, std::int32_t* objects);
std::int32_t CHART2SHOW(std::int64_t* handle);
}
