// The link operations: a handle names one link, which keeps the workbooks it opened.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "links/spreadsheet/kesmxl.h"
#include "links/spreadsheet/workbook.h"

namespace {

using kesmxl::Area;
using kesmxl::Cell;
using kesmxl::Workbook;

// The workbook in use is held as an index, not a pointer, so it stays right when books grows and
// moves its elements. A pointer from current() holds only until the next push_back or until the
// link goes away; fetch it again after opening a file.
struct Link {
  std::vector<Workbook> books;
  std::size_t active = 0;  // index + 1 of the workbook opened last; 0 when none
  Workbook* current() { return active ? &books[active - 1] : nullptr; }
};

// Guards links and lastHandle only. A Link found through the map is used after the lock is
// released, so calls on one handle have to take turns.
std::mutex linksLock;
std::map<std::int64_t, std::unique_ptr<Link>> links;
// Counts up before use, so the first handle is 1 and 0 never names a link. XLXEXIT relies on this
// when it writes 0 back.
std::int64_t lastHandle = 0;

// A null handle and an unknown one both give nullptr, so callers need a single check. Must not be
// called with linksLock held, as the mutex is not recursive.
Link* linkOf(const std::int64_t* handle) {
  if (!handle) return nullptr;
  std::lock_guard guard(linksLock);
  auto it = links.find(*handle);
  return it == links.end() ? nullptr : it->second.get();
}

// Cuts the text to fit and always ends it with a null: capacity 4 turns "Sheet" into "She". The
// capacity must be at least 1, because capacity - 1 is unsigned and would wrap at 0.
void copyText(const std::string& text, char* out, std::size_t capacity) {
  std::size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Texts of the cells of an area, row by row.
std::string cellText(const Cell* c) {
  // A cell that is not there reads like an empty one, as empty text.
  if (!c) return {};
  switch (c->kind) {
    case Cell::Kind::Number: return kesmxl::formatNumber(c->number);
    case Cell::Kind::Text: return c->text;
    case Cell::Kind::Empty: break;
  }
  return {};
}

// Shared body of the XLXPUT operations. fill(k) makes the cell at position k, counted row by row,
// and is asked only for k below count; the cells after that are overwritten with empty ones. With
// a 2 by 3 area and count 4, the first row and one cell of the second are filled and the last two
// are cleared. Exceptions pass through to the caller, which turns them into answers.
template <typename Fill>
std::int32_t writeArea(std::int64_t* handle, const char* range, std::int64_t count,
                       std::int32_t* cells, Fill fill) {
  if (cells) *cells = 0;
  Link* link = linkOf(handle);
  Workbook* book = link ? link->current() : nullptr;
  if (!book || !range) return XLX_FAILED;
  auto hit = book->find(range);
  if (hit.answer != XLX_OK) return hit.answer;
  const Area& a = hit.area;
  std::int64_t size = a.cellCount();
  // Set before the size check, so a caller that gets XLX_OK can compare this figure with its count
  // to learn whether anything was written.
  if (cells) *cells = static_cast<std::int32_t>(size);
  if (size < count) return XLX_OK;  // left untouched: the caller reports the short range
  std::int64_t k = 0;
  for (std::int32_t r = a.row1; r <= a.row2; ++r)
    for (std::int32_t c = a.col1; c <= a.col2; ++c, ++k) book->setCell(a, r, c, k < count ? fill(k) : Cell{});
  // The package is saved within the same call, so the link has no separate save operation.
  return book->save() ? XLX_OK : XLX_FAILED;
}

}  // namespace

extern "C" {

// The value in *handle is read first, so it must be initialised. If it already names a live link,
// that link is kept and the answer is 1; a repeated call does not lose the open workbooks.
std::int32_t XLXINIT(std::int64_t* handle) {
  if (!handle) return 0;
  try {
    std::lock_guard guard(linksLock);
    if (links.count(*handle)) return 1;
    // Allocated before the counter moves, so running out of memory here leaves *handle as it was.
    auto fresh = std::make_unique<Link>();
    *handle = ++lastHandle;
    links.emplace(*handle, std::move(fresh));
    return 1;
  } catch (...) {
    return 0;
  }
}

// Answers -1 on success and 0 on failure. The file opened becomes the active workbook, which the
// range operations then work on. A missing file is no failure, since Workbook::open gives an empty
// workbook for it.
std::int32_t XLXOPENFILE(std::int64_t* handle, const char* file) {
  Link* link = linkOf(handle);
  if (!link || !file || !*file) return 0;
  try {
    // Read into a local first: when this fails, the workbooks already held and the active one stay
    // as they are.
    auto book = Workbook::open(file);
    if (!book) return 0;
    // Paths are compared as plain text, so two spellings of one file are kept as two workbooks.
    auto same = std::find_if(link->books.begin(), link->books.end(),
                             [&](const Workbook& b) { return b.path() == file; });
    // Reopening reads the file again: it may have changed in between.
    if (same != link->books.end()) {
      *same = std::move(*book);
      link->active = static_cast<std::size_t>(same - link->books.begin()) + 1;
    } else {
      // This may move the other workbooks in memory, which ends the life of pointers taken from
      // current() before.
      link->books.push_back(std::move(*book));
      link->active = link->books.size();
    }
    return -1;
  } catch (...) {
    return 0;
  }
}

// The buffer must hold XLX_TEXT_LEN characters. It receives an empty string when there is no link
// or no workbook.
void XLXGETNAMEOFACTIVEWORKBOOK(std::int64_t* handle, char* name) {
  if (!name) return;
  name[0] = '\0';
  Link* link = linkOf(handle);
  if (Workbook* book = link ? link->current() : nullptr) copyText(book->path(), name, XLX_TEXT_LEN);
}

// Describes a range in four figures that XLXBUILDRANGE can turn back into a reference. A null or
// empty workbook means the active one; another name is opened and stays active afterwards.
std::int32_t XLXGETRANGEINFO(std::int64_t* handle, const char* range, const char* workbook,
                             std::int32_t* where, std::int32_t* column, std::int32_t* rows,
                             std::int32_t* columns) {
  Link* link = linkOf(handle);
  if (!link || !range || !where || !column || !rows || !columns) return XLX_FAILED;
  try {
    if (workbook && *workbook) {
      Workbook* book = link->current();
      if ((!book || book->path() != workbook) && XLXOPENFILE(handle, workbook) == 0) return XLX_FAILED;
    }
    // Fetched again because XLXOPENFILE may have moved the workbooks or changed the active one.
    Workbook* book = link->current();
    if (!book) return XLX_FAILED;
    auto hit = book->find(range);
    if (hit.answer != XLX_OK) return hit.answer;
    // The row is packed zero-based, as row 1048576 itself would need a 21st bit. For B5:D9 on the
    // sheet with index 2, where is 2 * 1048576 + 4 = 2097156, column is 2, rows is 9 (the last
    // row, not a number of rows) and columns is 3.
    const Area& a = hit.area;
    // The sheet and first row share one figure (rows fit in 20 bits), the last row is the third.
    *where = static_cast<std::int32_t>((a.sheet << 20) | static_cast<std::size_t>(a.row1 - 1));
    *column = a.col1;
    *rows = a.row2;
    *columns = a.col2 - a.col1 + 1;
    return XLX_OK;
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

std::int32_t XLXBUILDRANGE(std::int64_t* handle, const char* workbook, const std::int32_t* where,
                           const std::int32_t* column, const std::int32_t* rows,
                           const std::int32_t* width, char* reference) {
  Link* link = linkOf(handle);
  if (!link || !where || !column || !rows || !width || !reference || *where < 0 || *width < 1)
    return 0;
  try {
    if (workbook && *workbook) {
      Workbook* book = link->current();
      if ((!book || book->path() != workbook) && XLXOPENFILE(handle, workbook) == 0) return 0;
    }
    Workbook* book = link->current();
    if (!book) return 0;
    Area a;
    // Undoes the packing of XLXGETRANGEINFO: 2097156 gives sheet index 2 and, from the low 20
    // bits, 4 + 1 = row 5. A negative figure was refused above.
    a.sheet = static_cast<std::size_t>(*where) >> 20;
    a.row1 = (*where & 0xFFFFF) + 1;
    a.row2 = *rows;
    a.col1 = *column;
    a.col2 = *column + *width - 1;
    // The figures come from the caller and may belong to another workbook, so the sheet is checked
    // against this one. 16384 is column XFD, the last one.
    if (a.sheet >= book->sheetCount() || a.row2 < a.row1 || a.col1 < 1 || a.col2 > 16384) return 0;
    copyText(book->reference(a), reference, XLX_TEXT_LEN);
    return -1;
  } catch (...) {
    return 0;
  }
}

// Fills names with slots of width characters, row by row, padded with blanks and without a
// terminating null. The buffer must hold capacity * width characters.
std::int32_t XLXGETSET(std::int64_t* handle, const char* range, char* names,
                       const std::int32_t* capacity, const std::int32_t* width,
                       std::int32_t* count) {
  if (!count || !capacity || !width || *width < 1) return XLX_FAILED;
  *count = 0;
  Link* link = linkOf(handle);
  Workbook* book = link ? link->current() : nullptr;
  if (!book || !range) return XLX_FAILED;
  try {
    auto hit = book->find(range);
    if (hit.answer != XLX_OK) return hit.answer;
    const Area& a = hit.area;
    std::int64_t size = a.cellCount();
    // Nothing is copied in part. Passing null names is a way to ask for the size: count then holds
    // the number of slots needed.
    if (size > *capacity || !names) {
      *count = static_cast<std::int32_t>(size);
      return XLX_TOO_SMALL;
    }
    auto w = static_cast<std::size_t>(*width);
    std::size_t k = 0;
    for (std::int32_t r = a.row1; r <= a.row2; ++r)
      for (std::int32_t c = a.col1; c <= a.col2; ++c, ++k) {
        std::string text = cellText(book->cell(a, r, c));
        char* slot = names + k * w;
        // Blanks go in first, so a short text is padded and an empty cell leaves a blank slot. A
        // text longer than the slot is cut.
        std::memset(slot, ' ', w);
        std::memcpy(slot, text.data(), std::min(text.size(), w));
      }
    *count = static_cast<std::int32_t>(size);
    return XLX_OK;
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

// Unlike XLXGETSET, a short buffer is no error here. Six cells with capacity 4 give XLX_OK, count
// 4, needed 6 and more -1.
std::int32_t XLXGETVALUES(std::int64_t* handle, const char* range, double* values,
                          const std::int32_t* capacity, std::int32_t* count,
                          std::int32_t* needed, std::int32_t* more) {
  if (!count || !capacity || !needed || !more) return XLX_FAILED;
  *count = *needed = *more = 0;
  Link* link = linkOf(handle);
  Workbook* book = link ? link->current() : nullptr;
  if (!book || !range) return XLX_FAILED;
  try {
    auto hit = book->find(range);
    if (hit.answer != XLX_OK) return hit.answer;
    const Area& a = hit.area;
    std::int64_t size = a.cellCount();
    *needed = static_cast<std::int32_t>(size);
    if (size > *capacity) *more = -1;
    std::int32_t k = 0;
    for (std::int32_t r = a.row1; r <= a.row2; ++r)
      for (std::int32_t c = a.col1; c <= a.col2; ++c) {
        const Cell* cell = book->cell(a, r, c);
        // Cells beyond the capacity are tested too, so one text cell anywhere in the area refuses
        // the whole range. count is then still 0, though values may already hold some numbers.
        if (cell && cell->kind == Cell::Kind::Text) return XLX_NOT_NUMERIC;
        if (k < *capacity && values) values[k++] = cell ? cell->number : 0.0;
      }
    *count = k;
    return XLX_OK;
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

// A count of 0 is accepted, even with null values, and clears the range.
std::int32_t XLXPUTVALUES(std::int64_t* handle, const char* range, const double* values,
                          const std::int32_t* count, std::int32_t* cells) {
  if (!count || *count < 0 || (*count > 0 && !values)) return XLX_FAILED;
  try {
    return writeArea(handle, range, *count, cells, [&](std::int64_t k) {
      Cell c;
      c.kind = Cell::Kind::Number;
      c.number = values[k];
      return c;
    });
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

std::int32_t XLXPUTSET(std::int64_t* handle, const char* range, const char* names,
                       const std::int32_t* width, const std::int32_t* count, std::int32_t* cells) {
  if (!count || !width || *width < 1 || *count < 0 || (*count > 0 && !names)) return XLX_FAILED;
  try {
    auto w = static_cast<std::size_t>(*width);
    return writeArea(handle, range, *count, cells, [&](std::int64_t k) {
      std::string_view slot(names + static_cast<std::size_t>(k) * w, w);
      // A slot ends at its first null or at its full width, so callers may pad with either nulls
      // or blanks; the trailing blanks go next.
      slot = slot.substr(0, std::min(slot.find('\0'), slot.size()));
      while (!slot.empty() && slot.back() == ' ') slot.remove_suffix(1);
      Cell c;
      c.kind = Cell::Kind::Text;
      c.text = std::string(slot);
      // A blank slot becomes an empty cell rather than an empty text, because XLXGETVALUES refuses
      // text cells but reads an empty one as a number.
      if (c.text.empty()) c.kind = Cell::Kind::Empty;
      return c;
    });
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

std::int32_t XLXPUTMIXED(std::int64_t* handle, const char* range, const std::int32_t* count,
                         const std::int32_t* kinds, const void* const* items, std::int32_t* cells,
                         std::int32_t* written) {
  if (written) *written = 0;
  if (!count || *count < 0 || (*count > 0 && (!kinds || !items))) return XLX_FAILED;
  try {
    std::int32_t answer = writeArea(handle, range, *count, cells, [&](std::int64_t k) {
      Cell c;
      // Text items point to null-terminated strings; an item of another kind is read as a pointer
      // to a double. An empty string stays a text cell here, unlike in XLXPUTSET.
      if (kinds[k] == XLX_ITEM_TEXT) {
        c.kind = Cell::Kind::Text;
        c.text = static_cast<const char*>(items[k]);
      } else {
        c.kind = Cell::Kind::Number;
        c.number = *static_cast<const double*>(items[k]);
      }
      return c;
    });
    // writeArea also answers XLX_OK when the range was too short and nothing was written, so the
    // area size decides. Without cells to compare, written stays 0.
    if (answer == XLX_OK && written && cells && *cells >= *count) *written = *count;
    return answer;
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

// One return value carries both results: zero or more is a cell count, a negative one is an answer
// code with its sign turned. Callers negate it to get the code back.
std::int32_t XLXGETCELLCOUNT(std::int64_t* handle, const char* range) {
  Link* link = linkOf(handle);
  Workbook* book = link ? link->current() : nullptr;
  if (!book || !range) return -XLX_FAILED;
  try {
    auto hit = book->find(range);
    if (hit.answer != XLX_OK) return -hit.answer;
    return static_cast<std::int32_t>(hit.area.cellCount());
  } catch (...) {
    return -XLX_FAILED;
  }
}

void XLXEXIT(std::int64_t* handle) {
  if (!handle) return;
  // Declared outside the locked block, so the link and its workbooks are destroyed after the lock
  // is released and other handles need not wait for that.
  std::unique_ptr<Link> gone;
  {
    std::lock_guard guard(linksLock);
    auto it = links.find(*handle);
    if (it != links.end()) {
      gone = std::move(it->second);
      links.erase(it);
    }
  }
  *handle = 0;
}

}  // extern "C"
