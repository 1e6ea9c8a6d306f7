// The chart statements of calc sections: the typed charts, the stacked-bar and Gantt
// charts and the function plots, built through the host's CHART2* callbacks. Arguments
// come as the executor's stack entries (values, indexes and kinds, argument 1 first).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ksmtype.h"

namespace charts {

// Statuses of CALCCHART, CHARTTITLES, CHARTSTBAR and CHARTGANTT.
inline constexpr std::int32_t CHART_DONE = 0;
inline constexpr std::int32_t CHART_BADARG = 1;
inline constexpr std::int32_t CHART_CALLBACK = 2;
inline constexpr std::int32_t CHART_NOMEMORY = 3;

// The text of character block h up to its NUL; empty for a handle that holds no block.
std::string blockText(std::int32_t* pool, const KSMTYPE* state, std::int32_t h);
// Name of attribute a; empty when it has none.
std::string attributeName(std::int32_t* pool, KSMTYPE* state, std::int32_t a);
// Passes text with its NUL to a title callback (length argument 1).
bool sendTitle(std::int32_t (*callback)(std::int64_t*, const char*, std::int64_t),
               std::int64_t* handle, std::string_view text);
// CHART2TYPE with the name, its NUL and their length.
bool sendType(std::int64_t* handle, std::string_view name);

}  // namespace charts

extern "C" {
// One typed chart of opcode *opcode over the *n arguments. Status as charts::CHART_*.
void CALCCHART(std::int32_t* pool, KSMTYPE* state, std::int32_t* opcode, std::int32_t* n,
               double* values, std::int32_t* indexes, std::int32_t* kinds, std::int32_t* status);
// True (-1) when the *len characters of text are "NONE" in any case.
std::int32_t ISNONE(const char* text, std::int64_t unused, std::int32_t* len);
// Appends attribute *attr's name at buffer[*len] and advances *len; nothing when the name
// is empty or would reach *capacity.
void APPENDATTRNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* attr, char* buffer,
                    std::int64_t unused, std::int32_t* capacity, std::int32_t* len);
// Labels of two-dimensional set *set into a new character block *block: every member's
// from-node, then every member's to-node, each NUL-ended; *len their total length. False
// (0) when a block cannot be grown, else true (-1).
std::int32_t NODELABELS(std::int32_t* pool, KSMTYPE* state, std::int32_t* set,
                        std::int32_t* block, std::int32_t* len);
// Appends the first *srcLen characters of block *src to block *dest (created when 0),
// whose first *destLen characters are kept; *destLen advances. False (0) when the block
// cannot be grown.
std::int32_t APPENDBLOCK(std::int32_t* pool, KSMTYPE* state, std::int32_t* dest,
                         std::int32_t* destLen, std::int32_t* src, std::int32_t* srcLen);
// The chart title and the two axis titles from arguments 1 to 3.
void CHARTTITLES(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle, std::int32_t* n,
                 std::int32_t* indexes, std::int32_t* kinds, std::int32_t* status);
// Stacked bars of a table attribute: *direction 0 vertical, 1 horizontal.
void CHARTSTBAR(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle,
                std::int32_t* direction, std::int32_t* n, std::int32_t* indexes,
                std::int32_t* kinds, std::int32_t* status);
// A Gantt chart of start and end attributes over a set of (resource, task) members.
void CHARTGANTT(std::int32_t* pool, KSMTYPE* state, std::int64_t* handle, std::int32_t* n,
                std::int32_t* indexes, std::int32_t* kinds, std::int32_t* status);
// A curve, contour or surface plot of a calc procedure. Status 0, or the executor's
// status: 110 a bad argument, 108 a callback failed or too many curves, 22 no memory, or
// the status of a failed procedure run.
void CHARTFUNCPLOT(std::int32_t* pool, KSMTYPE* state, std::int32_t* opcode, std::int32_t* n,
                   double* values, std::int32_t* indexes, std::int32_t* kinds,
                   std::int32_t* status);
// Samples procedure *procedure on a grid: 1000 points of *xVar for a curve (result in
// *yVar), 400 x 400 of (*xVar, *yVar) for a two-variable plot (result in *zVar). Makes
// blocks *xBlock, *yBlock (and *zBlock) of *nx times *ny doubles. Status 0, 1 no memory,
// 110 a variable that does not exist, or the failing run's status.
void SAMPLEGRID(std::int32_t* pool, KSMTYPE* state, std::int32_t* twoVariables,
                std::int32_t* procedure, std::int32_t* xVar, std::int32_t* yVar,
                std::int32_t* zVar, double* xMin, double* xMax, double* yMin, double* yMax,
                std::int32_t* xBlock, std::int32_t* yBlock, std::int32_t* zBlock,
                std::int32_t* nx, std::int32_t* ny, std::int32_t* status);
}
