// An object embedded in a model text.
#pragma once

#include <string>

class CTextDoc;

class CKESMOCntrItem {
 public:
  // Schema number of items read back from a document.
  static constexpr int kSchema = 0;
  // The object's description (may be empty) and its container (may be null).
  explicit CKESMOCntrItem(std::string description = {}, CTextDoc* container = nullptr);
  ~CKESMOCntrItem();
  const std::string& Description() const { return m_description; }
  CTextDoc* GetDocument() const { return m_pContainer; }

 private:
  std::string m_description;
  CTextDoc* m_pContainer = nullptr;
};
