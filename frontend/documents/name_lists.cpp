/*
 * Fills combo boxes with names that the engine hands out one at a time by number. Each function
 * reads a count through EngineIntValue, then asks for names 1 to that count and adds them through
 * addName until the box is full. Without a box or an engine nothing happens. The boxes are not
 * cleared here, so names are added to those already present.
 */
#include "frontend/documents/name_lists.h"

#include <QComboBox>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/symbol_tables.h"
#include "engine/eval/evaluator_support.h"
#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/documents/engine_values.h"

namespace {

// Adds a name; false when the box has no more room.
bool addName(QComboBox* combo, const char* name, std::int32_t length) {
  if (combo->count() >= combo->maxCount()) return false;
  combo->addItem(QString::fromLatin1(name, length));
  return combo->count() > 0;
}

template <typename Get>
void fill(QComboBox* combo, int countCode, int bufferSize, Get get) {
  if (!combo || !g_pPool || !g_pState) return;
  int count = EngineIntValue(countCode, 0);
  std::vector<char> name(static_cast<std::size_t>(bufferSize) + 1, '\0');
  for (std::int32_t i = 1; i <= count; ++i) {
    std::int32_t length = get(i, name.data(), bufferSize);
    if (length < 0) length = 0;
    if (length > bufferSize) length = bufferSize;
    name[static_cast<std::size_t>(length)] = '\0';
    if (length == 0) continue;
    if (!addName(combo, name.data(), length)) break;
  }
}

}  // namespace

void FillScalarNameList(QComboBox* combo, int onlyLowClasses) {
  if (!combo || !g_pPool || !g_pState) return;
  int count = EngineIntValue(LK_NSCALARS, 0);
  char name[129] = {};
  for (std::int32_t i = 1; i <= count; ++i) {
    std::int32_t capacity = 128, length = 0;
    GTSCLR(g_pPool, g_pState, &i, name, &capacity, &length);
    if (length <= 0) continue;
    if (length > 128) length = 128;
    name[length] = '\0';
    // The class is looked up by name, so the NUL must already be in place.
    if (onlyLowClasses && GETSCALARCLASS(g_pPool, g_pState, name) >= 4) continue;
    if (!addName(combo, name, length)) break;
  }
}

void FillSetNameList(QComboBox* combo) {
  // GETSETNAME receives no capacity, so 300 has to cover the longest set name.
  fill(combo, LK_NSETS, 300, [](std::int32_t i, char* name, int) {
    std::int32_t length = 0;
    GETSETNAME(g_pPool, g_pState, &i, name, &length);
    return length;
  });
}

void FillAttributeNameList(QComboBox* combo) {
  fill(combo, LK_NATTRS, 66, [](std::int32_t i, char* name, int) {
    std::int32_t length = 0;
    GTATTR(g_pPool, g_pState, &i, name, &length);
    return length;
  });
}

void FillRowNameList(QComboBox* combo) {
  fill(combo, LK_NROWNAMES, 66, [](std::int32_t i, char* name, int capacity) {
    std::int32_t cap = capacity, length = 0;
    GTROWN(g_pPool, g_pState, &i, name, &cap, &length);
    return length;
  });
}
