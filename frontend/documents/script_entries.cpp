// The automation entries of text documents: a script given by the caller, or held in a
// workbook range.
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "frontend/app/kesmo_app.h"
#include "frontend/dialogs/automation_values.h"
#include "frontend/documents/text_document.h"
#include "links/spreadsheet/kesmxl.h"

namespace {

// Statuses of the range runner.
constexpr long kBadName = 1;
constexpr long kEmptyScript = 4;
constexpr long kNoMemory = 9;
constexpr long kLinkFailed = 12;
constexpr long kNoLink = 13;
constexpr long kNotNumeric = 14;
constexpr long kNoRange = 15;

// Translates a non-zero status of the link into this file's codes. The numbers overlap: the link's
// 4 becomes 14, whereas an untranslated 4 would read as kEmptyScript.
long rangeStatus(std::int32_t status) {
  switch (status) {
    case 5: return kNoRange;
    case 4: return kNotNumeric;
    case 2: return kBadName;
    default: return kLinkFailed;
  }
}

// The link, closed on every way out once open.
struct OpenLink {
  std::int64_t handle = 0;
  bool open = false;
  ~OpenLink() {
    if (open) XLXEXIT(&handle);
  }
};

}  // namespace

long CTextDoc::RunScript(automation::Variant* script, automation::Variant* divertFile,
                         automation::Variant* pointerCount, automation::Variant* values,
                         automation::Variant* starts) {
  CKESMOApp* app = CKESMOApp::Instance();
  // Without an application object the caller gets 12, the same code as for a failed link.
  return app ? app->RunScriptCore(script, divertFile, pointerCount, values, starts) : kLinkFailed;
}

// Reads the script text from the named range and runs it through RunScript. Codes up to that point
// come from this function; afterwards the result is whatever RunScript returns.
long CTextDoc::RunScriptRange(automation::Variant* rangeName) {
  if (!rangeName || rangeName->vt() != automation::VT_BSTR || rangeName->text().empty()) return kBadName;
  std::string range;
  // Narrows to one byte per character: U+00E9 becomes byte E9, while U+20AC becomes '?'.
  for (char16_t c : rangeName->text()) range += c < 0x100 ? static_cast<char>(c) : '?';
  OpenLink link;
  if (XLXINIT(&link.handle) == 0 || link.handle == 0) return kNoLink;
  // Set only after a successful start, so the destructor never closes a link that did not open.
  // The link stays open while the script runs, because locals are destroyed after the return value
  // is computed.
  link.open = true;
  // The link starts without a workbook: the one the spreadsheet commands chose last.
  CKESMOApp* app = CKESMOApp::Instance();
  if (app && !app->m_strWorkbookPath.empty()) XLXOPENFILE(&link.handle, app->m_strWorkbookPath.c_str());
  std::int32_t size = 0;
  if (std::int32_t status = XLXGETSIZEOFTEXTRANGE(&link.handle, range.c_str(), &size)) return rangeStatus(status);
  std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
  if (!text) return kNoMemory;
  // Counts the extra byte for the NUL: a size of 120 gives a buffer and a capacity of 121.
  std::int32_t capacity = size + 1, lines = 0;
  if (std::int32_t status = XLXREADSCRIPT(&link.handle, range.c_str(), text.get(), &capacity, &lines))
    return rangeStatus(status);
  if (text[0] == '\0') return kEmptyScript;
  automation::Variant script = automation::Variant::FromUtf8(text.get());
  automation::Variant divert = automation::Variant::FromUtf8(std::string());
  automation::Variant count = automation::Variant::FromInt32(0);
  automation::Variant values, starts;
  return RunScript(&script, &divert, &count, &values, &starts);
}
