// The engine's side of the database link: the open data source of a run, reading a table's
// columns and writing model values into a table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ksmtype.h"

extern "C" {
// Makes the link ready for the data source (`length` characters); an open link to the
// same source is kept. Status 0, 1 the link could not start, 2 the source could not be
// connected (the database's text in ERRTEXT).
void ODBCOPEN(std::int32_t* pool, KSMTYPE* state, const char* source, std::int32_t* length,
              std::int32_t* status);
// Closes the link when one is open.
void ODBCCLOSE(KSMTYPE* state);
}

namespace dblink {
// Every value of `columns` of `table`, record by record, as texts. 0, or the number of the
// message to give (its texts set).
std::int32_t readCells(std::int32_t* pool, KSMTYPE* state, const std::string& source,
                       const std::string& table, const std::vector<std::string>& columns,
                       std::vector<std::string>& cells);
// Writes objects (output type codes) or, for one code -5..-1, a single value into the
// table named by `args` (data source, table, columns). Failures are reported here; the
// result is 0 or a status above 0. With `quiet` a failure's message is not given but
// returned (its texts set), except one already given while fetching values.
std::int32_t exportValues(std::int32_t* pool, KSMTYPE* state, std::int32_t single,
                          const std::vector<std::int32_t>& objects,
                          const std::vector<std::int32_t>& types,
                          const std::vector<std::string>& args, bool quiet = false);
// The data source of an empty first argument: the model's title.
std::string defaultSource(std::int32_t* pool, const KSMTYPE* state);
}  // namespace dblink
