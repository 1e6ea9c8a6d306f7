// The database link library kesmdb64: ODBC data sources through the driver manager.
// Every operation takes the address of a link handle first; texts are NUL-terminated, each
// followed by its length; failures give a status above 0 and the database's text (or the
// link's own) in an 800-character message buffer.
#pragma once

#include <cstdint>

#define KESMDB_EXPORT __attribute__((visibility("default")))

inline constexpr std::int32_t KESMDB_MESSAGE_LEN = 800;
inline constexpr std::int32_t KESMDB_NAME_WIDTH = 64;

extern "C" {
// A new link; *link is 0 when it could not be made.
KESMDB_EXPORT void ODBCINIT(std::int64_t* link);
// Connects the link. A source holding '=' is a connection string (for example
// "DRIVER=/path/libdriver.so;Database=/path/file"), anything else a data source name.
KESMDB_EXPORT void ODBCDSRC(std::int64_t* link, const char* source, const std::int32_t* sourceLen,
                            const char* user, const std::int32_t* userLen, const char* password,
                            const std::int32_t* passwordLen, std::int32_t* status, char* message);
// Reads `columns` (*ncols NUL-separated names) of `table` as texts, record by record, into
// `names` (slots of *width characters, blank-padded, *capacity slots). *delivered: slots
// filled; *available: slots the table holds (more than *capacity: call again, larger).
KESMDB_EXPORT void ODBCGETS(std::int64_t* link, const char* table, const std::int32_t* tableLen,
                            const char* columns, const std::int32_t* ncols, char* names,
                            const std::int32_t* width, const std::int32_t* capacity,
                            std::int32_t* delivered, std::int32_t* available, std::int32_t* status,
                            char* message);
// As ODBCGETS for numbers; *records is the number of records read.
KESMDB_EXPORT void ODBCGETD(std::int64_t* link, double* values, const std::int32_t* capacity,
                            const char* table, const std::int32_t* tableLen, const char* columns,
                            const std::int32_t* ncols, std::int32_t* delivered,
                            std::int32_t* available, std::int32_t* records, const char* spare1,
                            const char* spare2, std::int32_t* status, char* message);
// Replaces the rows of `table` by *count rows holding the values in `column`.
KESMDB_EXPORT void ODBCPUTD(std::int64_t* link, const double* values, const std::int32_t* count,
                            const char* table, const std::int32_t* tableLen, const char* column,
                            const std::int32_t* columnLen, std::int32_t* total, const char* spare1,
                            const char* spare2, const std::int32_t* option, std::int32_t* status,
                            char* message);
// As ODBCPUTD for names of *width characters each (trailing blanks are not written).
KESMDB_EXPORT void ODBCPUTS(std::int64_t* link, const char* names, const std::int32_t* count,
                            const std::int32_t* width, const char* table,
                            const std::int32_t* tableLen, const char* column,
                            const std::int32_t* columnLen, std::int32_t* total, const char* spare1,
                            const char* spare2, const std::int32_t* option, std::int32_t* status,
                            char* message);
// Replaces the rows of `table` by *rows records over *ncols NUL-separated columns. Column
// j is text when textColumn[j] is non-zero (its cells in `texts`, *width characters each,
// record by record over the text columns), else numeric (its cells in `numbers`, record by
// record over the numeric columns). All rows or none are written.
KESMDB_EXPORT void ODBCPUT(std::int64_t* link, const char* table, const std::int32_t* tableLen,
                           const char* columns, const std::int32_t* ncols,
                           const std::int32_t* textColumn, const double* numbers,
                           const char* texts, const std::int32_t* width,
                           const std::int32_t* rows, std::int32_t* total,
                           const std::int32_t* option, std::int32_t* status, char* message);
// Ends the link and frees it; *link becomes 0.
KESMDB_EXPORT void ODBCEND(std::int64_t* link);
}
