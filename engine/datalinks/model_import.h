// Models read from MPS, MPI and LP files become the model text, and the model text handed
// out to a caller as one buffer.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// File kinds of CMDLOADMP and LOADMPFILE.
inline constexpr std::int32_t MPFILE_MPS = 1;
inline constexpr std::int32_t MPFILE_MPI = 2;
inline constexpr std::int32_t MPFILE_LP = 3;

extern "C" {
// RMPS, FRMPS, RMPI, RLPF: the file name from the command line; an empty name does
// nothing, a missing file is error 7, else LOADMPFILE. *format is the MPS format code.
// Returns 0 when done (or nothing to do), else the failure's status.
std::int32_t CMDLOADMP(std::int32_t* pool, KSMTYPE* state, const std::int32_t* kind,
               const std::int32_t* format);

// Reads the file (the first *length characters of name) into a new solver model and makes
// its model text the current text. Status 0 imported; 1 no solver model; 3 an error in the
// file; 4 the file cannot be opened; 5 no memory for the text; 6 a library failure; other
// values are the writer's (GENEQUIVMODEL). The old text stays on every failure, and the
// one message of the failure is printed.
void LOADMPFILE(std::int32_t* pool, KSMTYPE* state, const char* name, const std::int32_t* length,
                const std::int32_t* kind, const std::int32_t* format, std::int32_t* status);

// Installs generated text (GENEQUIVMODEL's blocks) as the model text; *charBlk passes to
// the model text and is set to 0, *endBlk stays the caller's. The generated model is
// released and the solution status becomes 12. Status 0, or 1 when a block cannot be sized
// (the old text then stays).
void STOREMODELTEXT(std::int32_t* pool, KSMTYPE* state, const std::int32_t* lines,
                    std::int32_t* endBlk, std::int32_t* charBlk, std::int32_t* status);

// Bytes GETMODEL writes: the text's characters, 2 per line and the NUL.
std::int32_t GETMODELSIZE(std::int32_t* pool, KSMTYPE* state, std::int32_t* size);
// Every line and CR LF, then a NUL, into buffer; never more than *length bytes.
void GETMODEL(std::int32_t* pool, KSMTYPE* state, char* buffer, const std::int32_t* length);
}
