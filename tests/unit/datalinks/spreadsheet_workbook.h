// Workbook files for the spreadsheet link tests: the checked-in fixture and scratch copies.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "links/spreadsheet/kesmxl.h"

namespace sheettest {

// A scratch folder removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kesmxl_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // A copy of the fixture workbook (sheets "Data" and "Out Sheet", names Plants, Capacity,
  // Table, Split (two areas), Result, and Local scoped to "Out Sheet").
  std::string fixtureCopy() const {
    auto source = std::filesystem::path(KESMO_UNIT_TEST_DIR) / "datalinks" / "fixtures" / "plants.xlsx";
    auto target = path_ / "plants.xlsx";
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return target.string();
  }

 private:
  std::filesystem::path path_;
};

// One link, ended with the object.
struct Link {
  std::int64_t handle = 0;
  Link() { XLXINIT(&handle); }
  ~Link() { XLXEXIT(&handle); }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
};

// The texts of a range, trailing blanks removed; empty with *answer set on failure.
inline std::vector<std::string> readNames(std::int64_t& h, const char* range,
                                          std::int32_t* answer = nullptr) {
  std::int32_t capacity = 0, width = 64, count = 0;
  std::int32_t rc = XLXGETSET(&h, range, nullptr, &capacity, &width, &count);
  std::vector<char> buf;
  if (rc == XLX_TOO_SMALL) {
    capacity = count;
    buf.assign(static_cast<std::size_t>(capacity) * 64 + 1, '\0');
    rc = XLXGETSET(&h, range, buf.data(), &capacity, &width, &count);
  }
  if (answer) *answer = rc;
  std::vector<std::string> out;
  if (rc != XLX_OK) return out;
  for (std::int32_t k = 0; k < count; ++k) {
    std::string s(buf.data() + k * 64, 64);
    s.erase(s.find_last_not_of(' ') + 1);
    out.push_back(s);
  }
  return out;
}

inline std::vector<double> readValues(std::int64_t& h, const char* range,
                                      std::int32_t* answer = nullptr) {
  std::vector<double> values(64);
  std::int32_t capacity = 64, count = 0, needed = 0, more = 0;
  std::int32_t rc = XLXGETVALUES(&h, range, values.data(), &capacity, &count, &needed, &more);
  if (answer) *answer = rc;
  values.resize(rc == XLX_OK ? static_cast<std::size_t>(count) : 0);
  return values;
}

}  // namespace sheettest
