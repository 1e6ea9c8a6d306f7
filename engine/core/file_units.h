// The file-unit table of the state block, and the file-name question of file commands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/ksmtype.h"

extern "C" {
// Makes every unit free (streams are not closed) and resets the model-text reader's
// READLINE, PUSHLEN and SRCLINE.
void INITUNITS(KSMTYPE* state);
// The newest open unit registered under `name` (NUL-terminated), 0 when none.
std::int32_t FINDUNIT(KSMTYPE* state, const char* name);
// Registers the stream in *file, already opened by the caller, under a free unit (the
// first *len characters of `name`); it becomes UNITCUR. Returns 0, or 1 when no unit is
// free, *file then set to 0.
std::int32_t OPENUNIT(KSMTYPE* state, const char* name, std::int32_t* len, std::int64_t* file);
// Closes the unit's stream and frees the unit; nothing when it has no stream.
void CLOSEUNIT(KSMTYPE* state, std::int32_t* unit);
// Closes every unit opened after *u0 (all units when *u0 is 0).
void CLOSEUNITS(KSMTYPE* state, std::int32_t* u0);
// Takes a file name from the command line (asking "File name?" when none follows the
// command word) and opens it: *mode 1 for reading, anything else for writing. *handle is
// the stream, or 0 when nothing was opened (error 7 when the file cannot be opened).
void ASKFILENAME(KSMTYPE* state, std::int64_t* handle, std::int32_t* mode);
}

// An output file asked for as ASKFILENAME does, written to a temporary beside it and put
// in its place by commit(): a failed write leaves the old file as it was.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();
    // False when no name was given or nothing could be opened (error 7 given).
    bool ask(KSMTYPE* state);
    std::FILE* stream() const { return stream_; }
    // Puts the written file in the target's place; error 7 and false when that fails.
    bool commit(KSMTYPE* state);

private:
    std::string target_, temp_;
    std::FILE* stream_ = nullptr;
};
