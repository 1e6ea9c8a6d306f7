// Ranges as lines of text: a model or a command script kept in a workbook.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "links/spreadsheet/kesmxl.h"
#include "links/spreadsheet/workbook.h"

namespace {

constexpr std::int32_t kCellWidth = XLX_TEXT_LEN;

// Gives an empty string when the handle names no link or no workbook is open.
std::string activeWorkbook(std::int64_t* handle) {
  char name[XLX_TEXT_LEN + 1] = {};
  XLXGETNAMEOFACTIVEWORKBOOK(handle, name);
  return name;
}

// The range's text, or the link's answer.
std::int32_t rangeText(std::int64_t* handle, const char* range, std::string& text,
                       std::int32_t* lineCount) {
  text.clear();
  if (lineCount) *lineCount = 0;
  if (!range) return XLX_FAILED;
  std::int32_t kind = 0, column = 0, rows = 0, columns = 0;
  // Naming the workbook that is already active keeps XLXGETRANGEINFO from opening a file. The call
  // is needed for the column count, which tells where a line ends.
  std::string book = activeWorkbook(handle);
  std::int32_t answer = XLXGETRANGEINFO(handle, range, book.c_str(), &kind, &column, &rows, &columns);
  if (answer != XLX_OK) return answer;
  std::int32_t cells = XLXGETCELLCOUNT(handle, range);
  if (cells < 0) return -cells;
  // One slot of kCellWidth characters per cell, the layout XLXGETSET fills; a longer cell text is
  // cut at that width.
  std::vector<char> slots(static_cast<std::size_t>(cells) * kCellWidth);
  std::int32_t capacity = cells, width = kCellWidth, count = 0;
  answer = XLXGETSET(handle, range, slots.data(), &capacity, &width, &count);
  if (answer != XLX_OK) return answer;
  // The loop below advances by columns and would never end with 0.
  if (columns < 1) columns = 1;
  std::vector<std::string> lines;
  for (std::int32_t k = 0; k < count; k += columns) {
    std::string line;
    for (std::int32_t c = 0; c < columns && k + c < count; ++c) {
      std::string_view cell(slots.data() + static_cast<std::size_t>(k + c) * kCellWidth, kCellWidth);
      while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
      // Blank cells add no separator: a row holding "MIN", nothing and "X" becomes "MIN X".
      if (cell.empty()) continue;
      if (!line.empty()) line += ' ';
      line += cell;
    }
    // A blank row is kept as an empty line, so line positions still match the rows. Only those at
    // the end are dropped.
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // The last line gets its line end too, so the lines "a" and "b" make 6 characters.
  for (const std::string& line : lines) text += line + "\r\n";
  if (lineCount) *lineCount = static_cast<std::int32_t>(lines.size());
  return XLX_OK;
}

}  // namespace

extern "C" {

// Answers -1 on success and 0 on failure. With null names it reports the bytes and the number of
// names, so a caller can ask first and then allocate.
std::int32_t XLXGETNAMES2(std::int64_t* handle, char* names, std::int32_t* size,
                          std::int32_t* count) {
  if (!size || !count) return 0;
  try {
    std::string path = activeWorkbook(handle);
    if (path.empty()) return 0;
    // Reads a separate copy from the file and leaves the link's own workbook untouched.
    auto book = kesmxl::Workbook::open(path);
    if (!book) return 0;
    std::vector<std::string> list = book->definedNames();
    std::size_t bytes = 0;
    // The terminating null counts as well: "COST" and "RATE" need 10 bytes.
    for (const std::string& n : list) bytes += n.size() + 1;
    if (!names) {
      *size = static_cast<std::int32_t>(bytes);
      *count = static_cast<std::int32_t>(list.size());
      return -1;
    }
    // A negative size is taken as 0; converted directly to an unsigned type it would pass as a
    // huge buffer.
    if (bytes > static_cast<std::size_t>(std::max(*size, 0))) return 0;
    char* out = names;
    for (const std::string& n : list) {
      std::memcpy(out, n.c_str(), n.size() + 1);
      out += n.size() + 1;
    }
    *count = static_cast<std::int32_t>(list.size());
    return -1;
  } catch (...) {
    return 0;
  }
}

// The size leaves out the terminating null, so XLXREADSCRIPT needs a capacity one larger: 7 for a
// text of 6.
std::int32_t XLXGETSIZEOFTEXTRANGE(std::int64_t* handle, const char* range, std::int32_t* size) {
  if (!size) return XLX_FAILED;
  *size = 0;
  try {
    std::string text;
    std::int32_t answer = rangeText(handle, range, text, nullptr);
    if (answer == XLX_OK) *size = static_cast<std::int32_t>(text.size());
    return answer;
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

std::int32_t XLXREADSCRIPT(std::int64_t* handle, const char* range, char* buffer,
                           const std::int32_t* capacity, std::int32_t* lines) {
  if (!buffer || !capacity || *capacity < 1) return XLX_FAILED;
  // Emptied first, so a failure further on leaves an empty string rather than old contents.
  buffer[0] = '\0';
  try {
    std::string text;
    std::int32_t answer = rangeText(handle, range, text, lines);
    if (answer != XLX_OK) return answer;
    // Text is never cut. lines has been set by now, also when the buffer is too small.
    if (text.size() + 1 > static_cast<std::size_t>(*capacity)) return XLX_TOO_SMALL;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return XLX_OK;
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

// Puts one line into each cell, going along the rows. rangeText joins the cells of a row, so the
// lines come back one by one only from a range one column wide.
std::int32_t XLXWRITESTRINGTORANGE(std::int64_t* handle, const char* workbook, const char* range,
                                   const char* text, std::int32_t* needed,
                                   std::int32_t* available) {
  if (needed) *needed = 0;
  if (available) *available = 0;
  if (!text || !range || !needed || !available) return XLX_FAILED;
  try {
    if (workbook && *workbook && activeWorkbook(handle) != workbook &&
        XLXOPENFILE(handle, workbook) == 0)
      return XLX_FAILED;
    std::vector<std::string> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
      std::size_t end = rest.find_first_of("\r\n");
      lines.emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      std::size_t next = end + 1;
      // A carriage return with a line feed counts as one break, so "a\r\n\r\nb" gives "a", an
      // empty line and "b". A break at the very end adds no further line.
      if (rest[end] == '\r' && next < rest.size() && rest[next] == '\n') ++next;
      rest.remove_prefix(next);
    }
    std::int32_t cells = XLXGETCELLCOUNT(handle, range);
    if (cells < 0) return -cells;
    *needed = static_cast<std::int32_t>(lines.size());
    *available = cells;
    // Nothing is written, yet the answer is XLX_OK: the caller has to compare needed with
    // available.
    if (*needed > cells) return XLX_OK;
    // Starts at 1 because XLXPUTSET refuses a width of 0, which a text of empty lines would
    // otherwise give. An empty text has no lines and clears the range.
    std::size_t width = 1;
    for (const std::string& l : lines) width = std::max(width, l.size());
    std::vector<char> slots(lines.size() * width, ' ');
    for (std::size_t i = 0; i < lines.size(); ++i)
      std::memcpy(slots.data() + i * width, lines[i].data(), lines[i].size());
    std::int32_t w = static_cast<std::int32_t>(width), count = *needed, written = 0;
    return XLXPUTSET(handle, range, slots.data(), &w, &count, &written);
  } catch (const std::bad_alloc&) {
    return XLX_NO_MEMORY;
  } catch (...) {
    return XLX_FAILED;
  }
}

}  // extern "C"
