// The working copies of the parameter table that the engine reads while it runs.
#pragma once

#include <cstdint>

struct OptionCopies {
    std::int32_t LENPAG;   // page length
    std::int32_t LINLEN;   // line width
    std::int32_t OUTLEVEL; // output level (TERSEO)
    std::int32_t MXMEMB;   // memory size in megabytes
    std::int32_t ECHOIN;   // echo switch
    std::int32_t ERRDLG;   // error-dialog switch
    std::int32_t FILFMT;   // file-format switch
    std::int32_t BASEYR;   // base year of dates
};
