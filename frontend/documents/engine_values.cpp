/*
 * Wraps the engine's by-reference calls in functions that take plain values; without g_pPool and
 * g_pState a read returns the caller's fallback and the other functions do nothing.
 */
#include "frontend/documents/engine_values.h"

#include <cstdint>
#include <string>

#include "engine/core/ksmtype.h"
#include "engine/messages/errmsh.h"
#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"

int EngineIntValue(int code, int fallback) {
  if (!g_pPool || !g_pState) return fallback;
  std::int32_t direction = 0, c = code, integer = 0;
  double real = 0.0;
  LINKTOKESM(g_pPool, g_pState, &direction, &c, &real, &integer);
  return integer;
}

void SetEngineIntValue(int code, int value) {
  if (!g_pPool || !g_pState) return;
  std::int32_t direction = 1, c = code, integer = value;
  // The value goes out in both forms: 7 is passed as real 7.0 and integer 7.
  double real = value;
  LINKTOKESM(g_pPool, g_pState, &direction, &c, &real, &integer);
}

void SetEngineMessageText(const char* text) {
  if (!g_pPool || !g_pState) return;
  std::int32_t direction = 1, code = 1;
  // The copy gives the call a writable buffer and turns null into an empty text.
  std::string copy(text ? text : "");
  LINKTOKESMTEXT(g_pPool, g_pState, &direction, &code, copy.data());
}

void ShowEngineError(int number) {
  if (!g_pPool || !g_pState) return;
  std::int32_t n = number;
  ERRMSH(g_pPool, g_pState, &n);
}
