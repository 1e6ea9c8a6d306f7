// The engine's side of the spreadsheet link: ranges of a workbook read at compile time and
// model values written into ranges after a solve.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ksmtype.h"

namespace sheetlink {
// The cells of `range` in `workbook` (empty: the active one), as texts (blank cells
// dropped) or as numbers. 0, or the number of the message to give (its texts set).
std::int32_t readRange(KSMTYPE* state, const std::string& workbook, const std::string& range,
                       bool names, std::vector<std::string>& texts, std::vector<double>& numbers);
// Writes objects (output type codes) into the ranges named by `args` (workbook first, then
// one range per object, or the objects' own names). Failures are reported here; the result
// is 0 or a status above 0. With `quiet` a failure's message is not given but returned
// (its texts set), except one already given while fetching values.
std::int32_t exportValues(std::int32_t* pool, KSMTYPE* state,
                          const std::vector<std::int32_t>& objects,
                          const std::vector<std::int32_t>& types,
                          const std::vector<std::string>& args, bool quiet = false);
// Writes the single value of output code -5..-1 into the one range of `args` (workbook,
// range); a failure is reported here and gives a result above 0.
std::int32_t exportSingle(std::int32_t* pool, KSMTYPE* state, std::int32_t code,
                          const std::vector<std::string>& args);
// Ends the link when it is open.
void close(KSMTYPE* state);
}  // namespace sheetlink
