// The keywords of the modelling language that the editor colours.
#pragma once

#include <memory>
#include <string>

inline constexpr int kKeywordCount = 315;
inline constexpr int kKeywordWidth = 16;

// Writes the keywords, in their list order and NUL-terminated, into the slotAddresses.
void FillKeywordList(char* slotAddresses[kKeywordCount]);
void GetKeywordTableSize(int* width, int* count);

// Fixed-width slotAddresses sorted once and searched by halving.
class KeywordTable {
 public:
  // 1 when the table is built, 0 when memory is short (the table then stays empty).
  int Build();
  // Upper-cases the word in place; 1 when it is a keyword.
  int IsKeyword(std::string& word) const;
  int Count() const { return m_nKeywordCount; }
  // Slot i, i in 0 .. Count() - 1.
  const char* Slot(int i) const { return m_pKeywordTable.get() + m_nKeywordWidth * i; }

 private:
  std::unique_ptr<char[]> m_pKeywordTable;
  int m_nKeywordWidth = kKeywordWidth;
  int m_nKeywordCount = 0;
};
