#include "engine/datalinks/spreadsheet_export_summary.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/output_channels.h"

namespace {

// Long texts (a workbook path) stay on one line.
void line(KSMTYPE* state, const std::string& text) {
    const std::int32_t saved = state->OPTIONCOPIES.LINLEN;
    state->OPTIONCOPIES.LINLEN = KSM_TEXTLEN;
    PUTLINE(state, &state->CUROUTPUT, text.c_str(), static_cast<std::int32_t>(text.size()));
    state->OPTIONCOPIES.LINLEN = saved;
}

std::string count7(std::int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%7d", n);
    return buf;
}

}  // namespace

extern "C" void OLEEXPSUMMARY(KSMTYPE* state, const char* workbook, const std::int32_t* len,
                              const std::int32_t* ranges, const char* names,
                              const std::int32_t* ends, const std::int32_t* found,
                              const std::int32_t* mismatches, const std::int32_t* transferred) {
    if (state->OPTIONCOPIES.OUTLEVEL != 0) return;
    std::int32_t one = 1;
    PUTBLANKS(state, &state->CUROUTPUT, &one);
    line(state, "  Export Summary Report");
    line(state, "  ---------------------");
    line(state, "  Transfer Method:       OLE BASED");
    line(state, "  Workbook:              " +
                    std::string(workbook, static_cast<std::size_t>(std::max(*len, 0))));
    const std::int32_t n = std::max(*ranges, 0);
    line(state, "  Ranges Specified:         " + count7(n));
    // Ends that run backwards or past the previous one give an empty name, never a read
    // outside the list.
    std::int32_t from = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t to = std::max(ends[i], from);
        line(state, "     " + std::string(names + from, static_cast<std::size_t>(to - from)));
        from = to;
    }
    line(state, "  Ranges Found:             " + count7(*found));
    line(state, "  Range Size Mismatches:    " + count7(*mismatches));
    line(state, "  Values Transferred:       " + count7(*transferred));
    PUTBLANKS(state, &state->CUROUTPUT, &one);
}
