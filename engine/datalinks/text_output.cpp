/*
 * Joins the prepared output items into one string and sends it in short pieces to a named text
 * file or to the current output. WRITETEXTDATA leaves the work to BUILDREPORT when objects are
 * given and otherwise goes through OPENTEXTOUT, which turns an exception into status 3. The items,
 * their characters and numbers and the line length all come from the shared KSMTYPE state.
 */
#include "engine/datalinks/text_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/reports/tabular_report.h"
#include "engine/solver/result_summary.h"

namespace {

constexpr std::int32_t kLineCapacity = 800;
constexpr std::int32_t kNumberField = 32;

// FMTNUMFIELD fills a 32-character blank field and the leading blanks are cut; a field left blank
// gives an empty string.
std::string numberText(KSMTYPE* s, double v) {
    std::string f(kNumberField, ' ');
    std::int32_t w = kNumberField;
    bool align = false;
    FMTNUMFIELD(s, &v, f.data(), &w, &align);
    const std::size_t first = f.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : f.substr(first);
}

// The line length option is 800 for this one PUTTEXT call and is then put back, so other output
// keeps its own setting.
void putPiece(KSMTYPE* s, OUTCHANNEL channel, const std::string& piece) {
    const std::int32_t saved = s->OPTIONCOPIES.LINLEN;
    s->OPTIONCOPIES.LINLEN = kLineCapacity;
    std::int32_t noLineEnd = 0;
    PUTTEXT(s, &channel, piece.c_str(), static_cast<std::int32_t>(piece.size()), &noLineEnd);
    s->OPTIONCOPIES.LINLEN = saved;
    PRINTB();
}

std::int32_t openTextOut(std::int32_t* pool, KSMTYPE* s, const char* file, const char* mode) {
    OUTCHANNEL channel = s->CUROUTPUT;
    std::FILE* opened = nullptr;
    if (file != nullptr && file[0] != '\0') {
        const bool append = mode != nullptr && (mode[0] == 'A' || mode[0] == 'a');
        opened = openTextStream(file, append ? "at" : "wt");
        if (opened == nullptr) {
            const std::size_t n = strnlen(file, KSM_TEXTLEN);
            std::memcpy(s->ERRFILE, file, n);
            s->ERRFILE[n] = '\0';
            return 1;
        }
        channel = streamChannel(opened);
    }
    std::string text;
    text.reserve(256);
    for (std::int32_t k = 1; k <= s->OUTITEMCOUNT; ++k) {
        const std::int32_t kind = blockPtr<std::int32_t>(pool, s, s->OUTITEMKIND)[k - 1];
        const std::int64_t ref = blockPtr<std::int64_t>(pool, s, s->OUTITEMREF)[k - 1];
        if (kind == 1) {
            const char* c = blockPtr<char>(pool, s, s->OUTCHARS) + ref - 1;
            // References are 1-based, and the length stops at a NUL or at OUTCHARCOUNT, whichever
            // comes first.
            text.append(c, strnlen(c, static_cast<std::size_t>(s->OUTCHARCOUNT - ref + 1)));
        } else {
            text += numberText(s, blockPtr<double>(pool, s, s->OUTNUMBERS)[ref - 1]);
        }
    }
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t limit = std::min<std::size_t>(from + kLineCapacity - 1, text.size());
        const std::size_t lf = text.find('\n', from);
        // A line feed ends the piece and stays in it, provided the piece keeps within 799
        // characters.
        std::size_t end = lf != std::string::npos && lf < limit ? lf + 1 : 0;
        if (end == 0) {
            // Without a line feed a piece takes 799 characters while more text follows and at most
            // 798 at the tail: 2000 characters go out as 799, 799 and 402.
            if (limit < text.size()) end = limit;
            else end = std::min<std::size_t>(from + kLineCapacity - 2, text.size());
        }
        putPiece(s, channel, text.substr(from, end - from));
        from = end;
    }
    if (opened != nullptr) std::fclose(opened);
    return 0;
}

}  // namespace

extern "C" {

void OPENTEXTOUT(std::int32_t* pool, KSMTYPE* state, const char* file, const char* mode,
                 std::int32_t* status) {
    try {
        *status = openTextOut(pool, state, file, mode);
    } catch (...) {
        *status = 3;
    }
}

void WRITETEXTDATA(std::int32_t* pool, KSMTYPE* state, const char* file, const char* mode,
                   std::int32_t* n, const char* names, const std::int32_t* ends,
                   const std::int32_t* types, std::int32_t* status) {
    if (*n < 1) return OPENTEXTOUT(pool, state, file, mode, status);
    std::int32_t header = -1, lines = 0, messages = 0;
    static constexpr char kSeparators[] = {'\0', ' ', ',', '\t'};
    const std::int32_t sep = state->OPTIONCOPIES.SEPCHR;
    // SEPCHR is an index, so 2 gives a comma; a value outside 0 to 3 gives NUL, as 0 does.
    const char separator = sep >= 0 && sep <= 3 ? kSeparators[sep] : '\0';
    BUILDREPORT(pool, state, file, n, names, ends, types, mode, &header, nullptr, &lines,
                &messages, &separator, status);
}

}  // extern "C"
