// Hidden models: the model-text reader of the model commands (plain text, the older
// "HMODEL:" form and the "HMODEL2:" form), the HIDE dialogue and the writing of a hidden
// model in the "HMODEL2:" form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ksmtype.h"

// Forms of model text that READMODELTEXT reads.
inline constexpr std::int32_t TEXTFORM_PLAIN = 0;
inline constexpr std::int32_t TEXTFORM_OLDHIDDEN = 1;
inline constexpr std::int32_t TEXTFORM_HIDDEN = 2;
inline constexpr std::int32_t HIDEPWDMAX = 56;

// Reads model text typed after a model command up to END; *append adds it after the
// existing lines, *oneLine stores the command line alone. `input` is not used: lines
// come from the current command input.
void READMODELTEXT(std::int32_t* append, std::int32_t* pool, KSMTYPE* state,
                   std::int32_t* mode, std::int32_t* passwordSize, std::int64_t* input,
                   std::int32_t* oneLine, char* password, std::int32_t* passwordLen);
// Deciphers the hexadecimal lines from *firstHidden on and removes them from the store.
// Status 0 done, 1 no memory, 3 bad layout.
void HIDELOAD(std::int32_t* pool, KSMTYPE* state, std::int32_t* firstHidden, std::string& text,
              char* password, std::int32_t* passwordLen, std::int32_t* status);
// Writes the model in the "HMODEL2:" form to CUROUTPUT; status 0 done, 1 no memory,
// 2 the text is shorter than 64 characters.
void WRITEHIDDEN(std::int32_t* pool, KSMTYPE* state, const char* password,
                 std::int32_t* passwordLen, std::int32_t* status);
// False when the model text is too short for WRITEHIDDEN (its status 2).
bool hiddenTextSavable(std::int32_t* pool, KSMTYPE* state);
// The HIDE command's dialogue.
void HIDE(std::int32_t* pool, KSMTYPE* state);

// The form a HMODEL command line selects: 1 when its first seven non-blank characters
// are "HMODEL:", else 2.
std::int32_t hiddenFormOfCommand(const KSMTYPE* state);
// The outer key in use: HIDEKEY when set, else KESMO64_HIDE_KEY, else the built-in key.
std::string hideOuterKey(const KSMTYPE* state);
// Sets HIDEKEY to the first 1..56 bytes of `key`; an empty key goes back to the default.
void SETHIDEKEY(KSMTYPE* state, const char* key, std::int32_t* length);
