/*
 * Reads, edits and saves .xlsx workbooks as zip packages of XML, keeping the markup it does not
 * need to change. open() reads the package and holds the text of its sheets; find() turns a name
 * or reference into an Area and parses that sheet through loadSheet(). cell() and setCell() then
 * work on the parsed rows, so a find() has to come first. save() splices the rows back into the
 * sheet text with sheetXml(), writes a temporary copy, reads it back and renames it over the file.
 * The byte offsets taken in loadSheet() belong to the sheet text they were read from, so text and
 * offsets must change together.
 */
#include "links/spreadsheet/workbook.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace kesmxl {
namespace {

// Grid limits, with rows and columns counted from 1. They bound what columnNumber(), parseCell()
// and the row numbers in loadSheet() accept; the last column, 16384, is "XFD".
constexpr std::int32_t kMaxRow = 1048576;
constexpr std::int32_t kMaxColumn = 16384;

// The parser is created without namespace handling, so names arrive with their prefix. Cutting it
// lets "x:row" match "row" and "r:id" match "id".
std::string_view localName(std::string_view name) {
  auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has.
bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Serves element text as well as attribute values. The values are written between double quotes,
// so that quote is escaped and the apostrophe can stay.
std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

using Attributes = const XML_Char**;

// Event-driven XML reading over a whole document held in memory.
struct XmlReader {
  std::function<void(std::string_view, Attributes)> onStart;
  std::function<void(std::string_view)> onEnd;
  std::function<void(std::string_view)> onText;
  // Set only while parse() runs. Handlers use it to ask for the byte position of the current
  // event.
  XML_Parser parser = nullptr;

  // The document is handed over in one final piece, so an incomplete one fails here. Text of one
  // element may still reach onText in several calls, which is why the handlers append rather than
  // assign.
  bool parse(const std::string& xml) {
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> owner(XML_ParserCreate(nullptr),
                                                                        &XML_ParserFree);
    if (!owner) return false;
    parser = owner.get();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(
        parser,
        [](void* self, const XML_Char* name, Attributes attrs) {
          auto* r = static_cast<XmlReader*>(self);
          if (r->onStart) r->onStart(localName(name), attrs);
        },
        [](void* self, const XML_Char* name) {
          auto* r = static_cast<XmlReader*>(self);
          if (r->onEnd) r->onEnd(localName(name));
        });
    XML_SetCharacterDataHandler(parser, [](void* self, const XML_Char* s, int len) {
      auto* r = static_cast<XmlReader*>(self);
      if (r->onText) r->onText(std::string_view(s, static_cast<std::size_t>(len)));
    });
    bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    parser = nullptr;
    return ok;
  }
};

// An absent attribute and an empty one both give an empty view; hasAttribute() tells them apart.
// The list alternates names and values up to a null, hence the step of 2. The view points into the
// parser's memory and must be copied before the handler returns.
std::string_view attribute(Attributes attrs, std::string_view wanted) {
  for (int i = 0; attrs[i]; i += 2)
    if (localName(attrs[i]) == wanted) return attrs[i + 1];
  return {};
}

bool hasAttribute(Attributes attrs, std::string_view wanted) {
  for (int i = 0; attrs[i]; i += 2)
    if (localName(attrs[i]) == wanted) return true;
  return false;
}

using ZipPtr = std::unique_ptr<zip_t, decltype(&zip_discard)>;

// XML in UTF-16 (with or without its byte-order mark) as UTF-8, its declaration saying so:
// markup is spliced into sheets as UTF-8, so a sheet must be UTF-8 before anything is
// changed. Other text is returned as it is; nullopt for UTF-16 that does not decode.
std::optional<std::string> utf8Xml(std::string data) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
  if (data.size() < 2) return data;
  bool little = false;
  std::size_t at = 0;
  if (byte(0) == 0xFF && byte(1) == 0xFE) {
    little = true;
    // Steps over the byte-order mark, so the output starts with the markup itself and the "<?xml"
    // test further down can look at position 0.
    at = 2;
  } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
    at = 2;
  } else if (byte(0) == '<' && byte(1) == 0) {
    little = true;
  } else if (!(byte(0) == 0 && byte(1) == '<')) {
    return data;
  }
  // UTF-16 comes in two-byte units. The even length also keeps unit() from reading past the end.
  if ((data.size() - at) % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(data.size() / 2);
  auto unit = [&](std::size_t i) -> std::uint32_t {
    return little ? byte(i) | (std::uint32_t{byte(i + 1)} << 8) : (std::uint32_t{byte(i)} << 8) | byte(i + 1);
  };
  for (std::size_t i = at; i < data.size(); i += 2) {
    std::uint32_t cp = unit(i);
    // Characters above U+FFFF come as a high and a low surrogate. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600, written below as the four bytes F0 9F 98 80. A half without its
    // partner makes the whole text fail.
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 3 >= data.size()) return std::nullopt;
      const std::uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::nullopt;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // The declaration names the encoding the text is now in.
  if (out.compare(0, 5, "<?xml") == 0) {
    const std::size_t end = out.find("?>");
    std::string decl = out.substr(0, end);
    for (const char* name : {"UTF-16", "utf-16", "Utf-16", "UTF16", "utf16"}) {
      const std::size_t p = decl.find(name);
      if (p != std::string::npos) {
        out.replace(p, std::string_view(name).size(), "UTF-8");
        break;
      }
    }
  }
  return out;
}

// Gives nullopt when the entry is missing, its size is unknown or fewer bytes arrive than the
// archive states, so a truncated part is not parsed as if it were complete.
std::optional<std::string> readEntry(zip_t* archive, const std::string& name) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return std::nullopt;
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive, name.c_str(), 0),
                                                          &zip_fclose);
  if (!file) return std::nullopt;
  std::string data(static_cast<std::size_t>(st.size), '\0');
  zip_int64_t got = zip_fread(file.get(), data.data(), st.size);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) return std::nullopt;
  return utf8Xml(std::move(data));
}

// Resolves a relationship target against the folder of the part that refers to it.
std::string partPath(std::string_view folder, std::string_view target) {
  if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
  std::filesystem::path p = std::filesystem::path(std::string(folder)) / std::string(target);
  return p.lexically_normal().generic_string();
}

// Adds (or replaces) an entry whose bytes libzip copies on close.
bool putEntry(zip_t* archive, const std::string& name, const std::string& data) {
  // The buffer comes from malloc because libzip releases it with free (the last argument of
  // zip_source_buffer). At least one byte is requested, so that null always means failure, also
  // for empty data.
  void* copy = std::malloc(data.size() ? data.size() : 1);
  if (!copy) return false;
  std::copy(data.begin(), data.end(), static_cast<char*>(copy));
  zip_source_t* src = zip_source_buffer(archive, copy, data.size(), 1);
  if (!src) {
    std::free(copy);
    return false;
  }
  // The archive takes over the source only when the add succeeds. On failure it is still ours, and
  // freeing it frees the buffer as well.
  if (zip_file_add(archive, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(src);
    return false;
  }
  return true;
}

// The parts of an empty workbook, as pairs of entry name and content. The worksheet is not among
// them: save() writes it from sheets_. Its path must agree in the content types, the relationships
// and the Sheet made in open().
const char* const kNewPackage[][2] = {
    {"[Content_Types].xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
     "<Default Extension=\"rels\" "
     "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
     "<Override PartName=\"/xl/workbook.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
     "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
     "</Types>"},
    {"_rels/.rels",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
     "<Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
     "Target=\"xl/workbook.xml\"/></Relationships>"},
    {"xl/workbook.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
     "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
    {"xl/_rels/workbook.xml.rels",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
     "<Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
     "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
};

// The empty sheetData element has to be there: loadSheet() fails on a sheet without one, and
// sheetXml() puts the rows in its place.
constexpr const char* kNewSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<sheetData/></worksheet>";

// Splits "Sheet!rest" (the sheet possibly quoted with '' for a quote); sheet empty when none.
bool splitSheet(std::string_view text, std::string& sheet, std::string_view& rest) {
  sheet.clear();
  if (!text.empty() && text.front() == '\'') {
    std::size_t i = 1;
    for (; i < text.size(); ++i) {
      if (text[i] == '\'') {
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          sheet += '\'';
          ++i;
        } else {
          break;
        }
      } else {
        sheet += text[i];
      }
    }
    if (i + 1 >= text.size() || text[i + 1] != '!') return false;
    rest = text.substr(i + 2);
    return true;
  }
  auto bang = text.rfind('!');
  if (bang == std::string_view::npos) {
    rest = text;
    return true;
  }
  sheet = std::string(text.substr(0, bang));
  rest = text.substr(bang + 1);
  return true;
}

// Whether a comma outside quotes joins several areas.
bool isUnion(std::string_view text) {
  bool quoted = false;
  for (char ch : text) {
    // A doubled quote inside a name flips the state twice and so leaves it as it was.
    if (ch == '\'') quoted = !quoted;
    if (ch == ',' && !quoted) return true;
  }
  return false;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

// Reads letters as base 26 with digits 1 to 26: "AB" is 1 * 26 + 2 = 28. Returns 0 for anything
// that is not a column, such as "ZZZ" (18278, beyond the limit). Three letters at most also rule
// out an overflow.
std::int32_t columnNumber(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  std::int32_t col = 0;
  for (char ch : letters) {
    auto up = std::toupper(static_cast<unsigned char>(ch));
    if (up < 'A' || up > 'Z') return 0;
    col = col * 26 + (up - 'A' + 1);
  }
  return col <= kMaxColumn ? col : 0;
}

// The reverse of columnNumber(). There is no zero digit, so 1 is taken off before each division:
// 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1, "A", together "AB".
std::string columnLetters(std::int32_t column) {
  std::string out;
  while (column > 0) {
    out.insert(out.begin(), static_cast<char>('A' + (column - 1) % 26));
    column = (column - 1) / 26;
  }
  return out;
}

// "$B$12" gives row 12 and column 2. The whole text must be used up, so "B2x" fails, and so does
// "A" for want of a row. row and col may have been changed even when the answer is false.
bool parseCell(std::string_view text, std::int32_t& row, std::int32_t& col) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  std::size_t i = 0;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  col = columnNumber(text.substr(0, i));
  if (col == 0) return false;
  text.remove_prefix(i);
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  if (text.empty() || text.front() == '0') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), row);
  return ec == std::errc() && end == text.data() + text.size() && row >= 1 && row <= kMaxRow;
}

// to_chars without a precision writes the shortest text that reads back as the same double, and it
// uses a point whatever the locale.
std::string formatNumber(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::optional<Workbook> Workbook::open(const std::string& path) {
  Workbook book;
  book.path_ = path;
  std::error_code ec;
  // A missing file is no error as long as its folder exists; an empty folder part means the
  // current directory. Nothing is written here: isNew_ tells save() to build the package.
  if (!std::filesystem::exists(path, ec)) {
    auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return std::nullopt;
    book.isNew_ = true;
    Sheet sheet;
    sheet.name = "Sheet1";
    sheet.entry = "xl/worksheets/sheet1.xml";
    sheet.xml = kNewSheet;
    book.sheets_.push_back(std::move(sheet));
    return book;
  }
  if (!book.readPackage()) return std::nullopt;
  return book;
}

bool Workbook::readPackage() {
  int error = 0;
  ZipPtr archive(zip_open(path_.c_str(), ZIP_RDONLY, &error), &zip_discard);
  if (!archive) return false;
  auto workbookXml = readEntry(archive.get(), "xl/workbook.xml");
  auto relsXml = readEntry(archive.get(), "xl/_rels/workbook.xml.rels");
  if (!workbookXml || !relsXml) return false;

  // The relationships are read before the workbook part because a sheet there names its entry only
  // through a relationship id.
  std::map<std::string, std::string> targets;
  std::string sharedTarget;
  XmlReader rels;
  rels.onStart = [&](std::string_view name, Attributes attrs) {
    if (name != "Relationship") return;
    std::string target = partPath("xl", attribute(attrs, "Target"));
    targets[std::string(attribute(attrs, "Id"))] = target;
    std::string_view type = attribute(attrs, "Type");
    // Compares the last 13 characters, the length of "sharedStrings", so what precedes the type's
    // last word does not matter.
    if (type.size() >= 13 && type.substr(type.size() - 13) == "sharedStrings") sharedTarget = target;
  };
  if (!rels.parse(*relsXml)) return false;

  std::vector<std::string> sheetIds;
  DefinedName* current = nullptr;
  std::optional<std::size_t> pendingScope;
  XmlReader wb;
  wb.onStart = [&](std::string_view name, Attributes attrs) {
    if (name == "sheet") {
      Sheet sheet;
      sheet.name = attribute(attrs, "name");
      auto it = targets.find(std::string(attribute(attrs, "id")));
      if (it != targets.end()) sheet.entry = it->second;
      sheets_.push_back(std::move(sheet));
    } else if (name == "definedName") {
      DefinedName dn;
      dn.name = attribute(attrs, "name");
      if (hasAttribute(attrs, "localSheetId")) {
        std::string_view id = attribute(attrs, "localSheetId");
        std::size_t v = 0;
        auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
        // The scope is a position in the workbook's sheet list, counted from 0, and find() uses it
        // as an index into sheets_. It may lie outside that list, so it is checked there before
        // use.
        if (ec == std::errc()) dn.scope = v;
        (void)end;
      }
      names_.push_back(std::move(dn));
      // Points into names_ and would dangle after the next push_back. The end of the element
      // clears it first.
      current = &names_.back();
    }
  };
  wb.onText = [&](std::string_view text) {
    if (current) current->value += text;
  };
  wb.onEnd = [&](std::string_view name) {
    if (name == "definedName") current = nullptr;
  };
  (void)pendingScope;
  if (!wb.parse(*workbookXml)) return false;
  for (auto& dn : names_) dn.value = trimmed(dn.value);

  if (!sharedTarget.empty()) {
    auto sharedXml = readEntry(archive.get(), sharedTarget);
    if (!sharedXml) return false;
    bool inText = false;
    int phonetic = 0;
    XmlReader ss;
    ss.onStart = [&](std::string_view name, Attributes) {
      // One entry per si element, also when it has no text: cells refer to these strings by
      // position, and a skipped one would shift those after it. The t pieces of a rich text are
      // joined, while phonetic readings (rPh) are left out.
      if (name == "si") shared_.emplace_back();
      else if (name == "rPh") ++phonetic;
      else if (name == "t" && phonetic == 0) inText = true;
    };
    ss.onEnd = [&](std::string_view name) {
      if (name == "rPh") --phonetic;
      else if (name == "t") inText = false;
    };
    ss.onText = [&](std::string_view text) {
      if (inText && !shared_.empty()) shared_.back() += text;
    };
    if (!ss.parse(*sharedXml)) return false;
  }
  // The text of all sheets is loaded now but parsed on demand. A sheet without a readable entry
  // makes the whole open fail.
  for (auto& sheet : sheets_) {
    if (sheet.entry.empty()) return false;
    auto xml = readEntry(archive.get(), sheet.entry);
    if (!xml) return false;
    sheet.xml = std::move(*xml);
  }
  return !sheets_.empty();
}

// Parses the sheet text into rows once; later calls return at once. Besides the values it keeps
// the raw markup of the cells and the byte range of sheetData, from which sheetXml() rebuilds the
// sheet.
bool Workbook::loadSheet(Sheet& sheet) {
  if (sheet.loaded) return true;
  XmlReader reader;
  bool inData = false, haveData = false;
  std::int32_t rowNo = 0, colNo = 0;
  Row* row = nullptr;
  Cell cell;
  std::string type;
  std::size_t cellBegin = 0, cellTentativeEnd = 0, dataTentativeEnd = 0;
  bool inCell = false, inValue = false, inText = false;
  int phonetic = 0;
  std::string valueText;
  bool bad = false;
  reader.onStart = [&](std::string_view name, Attributes attrs) {
    XML_Parser p = reader.parser;
    if (name == "sheetData" && !haveData) {
      inData = haveData = true;
      sheet.dataBegin = static_cast<std::size_t>(XML_GetCurrentByteIndex(p));
      // The end of the start tag serves as the end of the data until an end tag is seen. For
      // "<sheetData/>" the end event covers no bytes, so this value stands.
      dataTentativeEnd = sheet.dataBegin + static_cast<std::size_t>(XML_GetCurrentByteCount(p));
      sheet.dataEnd = dataTentativeEnd;
    } else if (inData && name == "row") {
      std::string_view r = attribute(attrs, "r");
      std::int32_t n = 0;
      // A row without a usable number follows the one before it; a cell without a reference
      // likewise takes the next column.
      if (r.empty() || std::from_chars(r.data(), r.data() + r.size(), n).ec != std::errc())
        n = rowNo + 1;
      if (n < 1 || n > kMaxRow) {
        // A handler cannot make parse() fail by returning, so the fault is noted here and tested
        // once parsing is over.
        bad = true;
        return;
      }
      rowNo = n;
      colNo = 0;
      row = &sheet.rows[rowNo];
      for (int i = 0; attrs[i]; i += 2) {
        std::string_view an = attrs[i];
        // "r" is written anew by sheetXml(), and "spans" is dropped because written cells could
        // make it untrue. The others keep their full name, prefix included, so that they can be
        // written back.
        if (an != "r" && an != "spans") row->attributes.emplace_back(attrs[i], attrs[i + 1]);
      }
    } else if (row && name == "c") {
      std::int32_t r = 0, c = 0;
      std::string_view ref = attribute(attrs, "r");
      if (ref.empty()) {
        c = colNo + 1;
      } else if (!parseCell(ref, r, c) || r != rowNo) {
        bad = true;
        return;
      }
      colNo = c;
      cell = Cell{};
      cell.style = attribute(attrs, "s");
      type = attribute(attrs, "t");
      valueText.clear();
      inCell = true;
      cellBegin = static_cast<std::size_t>(XML_GetCurrentByteIndex(p));
      cellTentativeEnd = cellBegin + static_cast<std::size_t>(XML_GetCurrentByteCount(p));
    } else if (inCell && name == "v") {
      inValue = true;
    } else if (inCell && name == "rPh") {
      ++phonetic;
    } else if (inCell && name == "t" && phonetic == 0) {
      inText = true;
    }
  };
  reader.onText = [&](std::string_view text) {
    // Formula text is not collected, since neither flag is set inside an f element. A formula cell
    // therefore reads as its stored result, while its formula survives in raw.
    if (inValue || inText) valueText += text;
  };
  reader.onEnd = [&](std::string_view name) {
    XML_Parser p = reader.parser;
    if (name == "sheetData" && inData) {
      inData = false;
      auto count = static_cast<std::size_t>(XML_GetCurrentByteCount(p));
      if (count > 0) sheet.dataEnd = static_cast<std::size_t>(XML_GetCurrentByteIndex(p)) + count;
    } else if (name == "row") {
      row = nullptr;
    } else if (inCell && name == "c") {
      inCell = false;
      auto count = static_cast<std::size_t>(XML_GetCurrentByteCount(p));
      // An empty element such as "<c r="A1" s="2"/>" has an end event of no bytes, so its start
      // tag is the whole cell.
      std::size_t end =
          count > 0 ? static_cast<std::size_t>(XML_GetCurrentByteIndex(p)) + count : cellTentativeEnd;
      cell.raw = sheet.xml.substr(cellBegin, end - cellBegin);
      // Here the value is an index into shared_. When it does not fit, the cell reads as empty but
      // keeps its raw markup.
      if (type == "s") {
        std::size_t index = 0;
        auto [e, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), index);
        (void)e;
        if (ec == std::errc() && index < shared_.size()) {
          cell.kind = Cell::Kind::Text;
          cell.text = shared_[index];
        }
      } else if (type == "inlineStr" || type == "str" || type == "e") {
        cell.kind = Cell::Kind::Text;
        cell.text = valueText;
      } else if (!valueText.empty()) {
        // Numbers and booleans.
        char* end2 = nullptr;
        std::string v = trimmed(valueText);
        double d = std::strtod(v.c_str(), &end2);
        // The whole text must be a number: "12.5" becomes 12.5 and a boolean's "1" becomes 1,
        // while "12 kg" stays text.
        if (end2 && *end2 == '\0' && !v.empty()) {
          cell.kind = Cell::Kind::Number;
          cell.number = d;
        } else {
          cell.kind = Cell::Kind::Text;
          cell.text = valueText;
        }
      }
      if (row) row->cells[colNo] = std::move(cell);
    } else if (name == "v") {
      inValue = false;
    } else if (name == "rPh") {
      --phonetic;
    } else if (name == "t") {
      inText = false;
    }
  };
  if (!reader.parse(sheet.xml) || bad || !haveData) return false;
  sheet.loaded = true;
  return true;
}

// Tries the defined names first and reads the text as a cell reference when none matches. A
// non-zero first member of the result is the answer code of the range operations and comes with an
// empty Area.
Lookup Workbook::find(std::string_view range) {
  // The same values as XLX_NOT_FOUND, XLX_DISCONTINUOUS and XLX_FAILED.
  constexpr std::int32_t kNotFound = 5, kDiscontinuous = 7, kFailed = 3;
  std::string text = trimmed(range);
  if (text.empty()) return {kNotFound, {}};
  // A defined name: sheet-scoped ones through "Sheet!NAME" or, failing a workbook-wide
  // one, by their name alone.
  std::string sheetPart;
  std::string_view rest;
  if (!splitSheet(text, sheetPart, rest)) return {kNotFound, {}};
  const DefinedName* hit = nullptr;
  for (const auto& dn : names_) {
    if (!equalNoCase(dn.name, rest)) continue;
    if (!sheetPart.empty()) {
      if (dn.scope && *dn.scope < sheets_.size() && equalNoCase(sheets_[*dn.scope].name, sheetPart))
        hit = &dn;
    } else if (!dn.scope) {
      hit = &dn;
      break;
    } else if (!hit) {
      hit = &dn;
    }
  }
  std::string refText = text;
  std::optional<std::size_t> defaultSheet;
  if (hit) {
    refText = hit->value;
    if (!refText.empty() && refText.front() == '=') refText.erase(0, 1);
    if (isUnion(refText)) return {kDiscontinuous, {}};
    if (hit->scope) defaultSheet = hit->scope;
  }
  // The second split works on the name's value or on the original text. From here rest points into
  // refText, which must not change any more. A value that is no plain reference, such as a
  // formula, ends as not found.
  if (!splitSheet(refText, sheetPart, rest)) return {kNotFound, {}};
  Area area;
  if (sheetPart.empty()) {
    area.sheet = defaultSheet.value_or(0);
  } else {
    auto it = std::find_if(sheets_.begin(), sheets_.end(),
                           [&](const Sheet& s) { return equalNoCase(s.name, sheetPart); });
    if (it == sheets_.end()) return {kNotFound, {}};
    area.sheet = static_cast<std::size_t>(it - sheets_.begin());
  }
  auto colon = rest.find(':');
  std::string_view first = rest.substr(0, colon);
  std::string_view second = colon == std::string_view::npos ? first : rest.substr(colon + 1);
  if (!parseCell(first, area.row1, area.col1) || !parseCell(second, area.row2, area.col2))
    return {kNotFound, {}};
  // Puts the corners in order, so "C4:A1" gives the same Area as "A1:C4".
  if (area.row1 > area.row2) std::swap(area.row1, area.row2);
  if (area.col1 > area.col2) std::swap(area.col1, area.col2);
  // cell() and setCell() load nothing themselves; they rely on the sheet of an Area having been
  // parsed here.
  if (area.sheet >= sheets_.size() || !loadSheet(sheets_[area.sheet])) return {kFailed, {}};
  return {0, area};
}

// Writes the form find() can read back, with the sheet always quoted and its quotes doubled:
// 'O''Brien'!$A$1:$B$3. A single cell is given as a range with two equal corners.
std::string Workbook::reference(const Area& area) const {
  std::string sheet = "'";
  for (char ch : sheets_[area.sheet].name) {
    sheet += ch;
    if (ch == '\'') sheet += '\'';
  }
  sheet += "'!";
  auto cellText = [](std::int32_t r, std::int32_t c) {
    return "$" + columnLetters(c) + "$" + std::to_string(r);
  };
  return sheet + cellText(area.row1, area.col1) + ":" + cellText(area.row2, area.col2);
}

// Null means nothing is stored at that position, as for a blank cell. The result points into the
// sheet's rows, so it must not be kept across a setCell() on that cell or a save().
const Cell* Workbook::cell(const Area& area, std::int32_t row, std::int32_t col) {
  Sheet& sheet = sheets_[area.sheet];
  auto r = sheet.rows.find(row);
  if (r == sheet.rows.end()) return nullptr;
  auto c = r->second.cells.find(col);
  return c == r->second.cells.end() ? nullptr : &c->second;
}

void Workbook::setCell(const Area& area, std::int32_t row, std::int32_t col, Cell value) {
  Sheet& sheet = sheets_[area.sheet];
  sheet.changed = true;
  Row& r = sheet.rows[row];
  auto old = r.cells.find(col);
  if (old != r.cells.end()) {
    // The style of the old cell outlives its value, so formatting stays when a cell is overwritten
    // or emptied.
    value.style = old->second.style;
    r.cells.erase(old);
  }
  // Without markup of its own the cell is written from its value; with the old raw text sheetXml()
  // would repeat the former content. An empty cell is kept only if it has a style to carry.
  value.raw.clear();
  if (value.kind != Cell::Kind::Empty || !value.style.empty()) r.cells[col] = std::move(value);
}

// Needs a loaded sheet. What lies outside sheetData is copied byte for byte, and so are cells that
// were not set; the others are built from kind, value and style.
std::string Workbook::sheetXml(const Sheet& sheet) const {
  std::string data = "<sheetData>";
  for (const auto& [rowNo, row] : sheet.rows) {
    if (row.cells.empty() && row.attributes.empty()) continue;
    data += "<row r=\"" + std::to_string(rowNo) + "\"";
    for (const auto& [name, value] : row.attributes) data += " " + name + "=\"" + escapeXml(value) + "\"";
    data += ">";
    for (const auto& [colNo, c] : row.cells) {
      if (!c.raw.empty()) {
        data += c.raw;
        continue;
      }
      std::string ref = columnLetters(colNo) + std::to_string(rowNo);
      std::string style = c.style.empty() ? "" : " s=\"" + escapeXml(c.style) + "\"";
      switch (c.kind) {
        case Cell::Kind::Number:
          data += "<c r=\"" + ref + "\"" + style + "><v>" + formatNumber(c.number) + "</v></c>";
          break;
        case Cell::Kind::Text:
          // Text goes into the cell itself instead of the shared strings, so that part and the
          // indexes into it stay as they are. xml:space keeps leading and trailing blanks.
          data += "<c r=\"" + ref + "\"" + style + " t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                  escapeXml(c.text) + "</t></is></c>";
          break;
        case Cell::Kind::Empty:
          data += "<c r=\"" + ref + "\"" + style + "/>";
          break;
      }
    }
    data += "</row>";
  }
  data += "</sheetData>";
  return sheet.xml.substr(0, sheet.dataBegin) + data + sheet.xml.substr(sheet.dataEnd);
}

bool Workbook::save() {
  // The package is written into a copy beside the file, checked, and put in its place only
  // then: a write that fails leaves the workbook as it was.
  std::string temp = path_ + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // Removes the copy on every early return. Clearing the name after the rename disarms it.
  struct TempFile {
    std::string name;
    ~TempFile() {
      if (!name.empty()) std::remove(name.c_str());
    }
  } guard{temp};
  struct stat st {};
  // mkstemp creates a file that only its owner can use. The copy therefore takes the mode of the
  // workbook it replaces or, for a new one, the usual default: with a mask of 022 that is 0644.
  mode_t mode = 0;
  if (::stat(path_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  ::close(fd);
  std::error_code ec;
  // An existing package is copied whole and then has its changed sheets overwritten, so all other
  // entries carry over. A new one starts empty and gets kNewPackage first.
  if (!isNew_ &&
      !std::filesystem::copy_file(path_, temp, std::filesystem::copy_options::overwrite_existing, ec))
    return false;
  {
    int error = 0;
    const int flags = isNew_ ? (ZIP_CREATE | ZIP_TRUNCATE) : 0;
    ZipPtr archive(zip_open(temp.c_str(), flags, &error), &zip_discard);
    if (!archive) return false;
    if (isNew_) {
      for (const auto& entry : kNewPackage)
        if (!putEntry(archive.get(), entry[0], entry[1])) return false;
    }
    for (auto& sheet : sheets_) {
      if (!(sheet.changed || isNew_)) continue;
      if (!loadSheet(sheet)) return false;
      if (!putEntry(archive.get(), sheet.entry, sheetXml(sheet))) return false;
    }
    if (zip_close(archive.get()) != 0) return false;
    // A successful zip_close() has already freed the archive, so the pointer must let go of it
    // before its deleter runs. After a failed one the deleter still has to discard it.
    archive.release();
  }
  // The copy must read back, every sheet written among it.
  std::optional<Workbook> check = Workbook::open(temp);
  if (!check || check->sheets_.size() != sheets_.size()) return false;
  for (std::size_t k = 0; k < sheets_.size(); ++k)
    if ((sheets_[k].changed || isNew_) && !check->loadSheet(check->sheets_[k])) return false;
  if (std::rename(temp.c_str(), path_.c_str()) != 0) return false;
  guard.name.clear();
  isNew_ = false;
  // What is on disk now is the base of the next write.
  for (auto& sheet : sheets_) {
    if (!sheet.changed) continue;
    // The order matters: sheetXml() needs the rows and the old offsets, so the new text is built
    // before they are dropped. Clearing loaded makes loadSheet() parse again, which gives offsets
    // and raw markup that fit the new text.
    sheet.xml = sheetXml(sheet);
    sheet.loaded = false;
    sheet.rows.clear();
    sheet.changed = false;
    if (!loadSheet(sheet)) return false;
  }
  return true;
}

}  // namespace kesmxl
