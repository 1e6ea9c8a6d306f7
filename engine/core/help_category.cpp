#include "engine/core/help_category.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/command_processor.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

namespace {
void writeLine(KSMTYPE* state, OUTCHANNEL channel, std::string_view text) {
    const std::string line(text);
    PUTLINE(state, &channel, line.c_str(), static_cast<std::int32_t>(line.size()));
}

std::string rightJustified(long long value, std::size_t width) {
    std::string s = std::to_string(value);
    if (s.size() > width) return std::string(width, '*');
    return std::string(width - s.size(), ' ') + s;
}

// Reads the next answer (or the rest of the current line) with the cursor stepped back
// one place, so that the readers start on its first word. False for an empty answer.
bool readAnswer(KSMTYPE* state, const char* prompt, std::int32_t pairs) {
    PROMPTLINE(state, prompt, &pairs);
    if (state->CMDLEN <= 0) return false;
    state->CMDCURSOR = std::max(state->CMDCURSOR - 1, 0);
    return true;
}

// A whole number from the command line within 1..limit; 0 when there is none.
std::int32_t readIndex(KSMTYPE* state, std::int32_t limit) {
    std::int32_t status = 0;
    double value = 0;
    CMDNUMBER(state, &status, &value);
    if (status != 0 || value != std::floor(value) || value < 1 || value > limit ||
        value >= 2147483640.0)
        return 0;
    return static_cast<std::int32_t>(value);
}

std::string_view categoryName(std::int32_t category) {
    const std::int32_t from = 4 * CMDCATEGORIES.ENDS[category - 1];
    const std::int32_t to = 4 * CMDCATEGORIES.ENDS[category];
    return {CMDCATEGORIES.NAMES + from, static_cast<std::size_t>(to - from)};
}

bool atEndOfLine(const KSMTYPE* state) {
    for (std::int32_t p = state->CMDCURSOR + 1; p <= state->CMDLEN; ++p) {
        if (state->CMDLINE[p - 1] != ' ') return false;
    }
    return true;
}
}  // namespace

extern "C" void LOOK2(std::int32_t* pool, KSMTYPE* state, std::int32_t* first,
                      std::int32_t* last, std::int32_t*, const char*, std::int32_t*,
                      std::int32_t* frame, std::int32_t* firstPieceOnly, std::int32_t* numbers,
                      std::int32_t* indent) {
    const std::int32_t from = std::max(*first, 1);
    const std::int32_t to = std::min(*last, state->NUMLINES);
    // A hidden model's text is listed nowhere.
    if (to < from || state->LINETAB == 0 || state->MODELHIDDEN > 0) return;
    const bool framed = (*frame & 1) && state->OLDSYNTAX != 1;
    const bool numbered = (*numbers & 1) && state->OLDSYNTAX != 1;
    const std::int32_t width = std::max(state->OPTIONCOPIES.LINLEN, 1);
    const OUTCHANNEL out = state->CUROUTPUT;
    if (framed) {
        writeLine(state, out, " MODEL:");
        state->MORECOUNT += 1;
    }
    // The field fits the model's last line number, so that every listing lines up.
    const std::size_t numberWidth = std::to_string(std::max(to, state->NUMLINES)).size();
    for (std::int32_t k = from; k <= to; ++k) {
        const std::string line = modelLine(pool, state, k);
        std::string prefix;
        if (numbered) {
            prefix = std::string(static_cast<std::size_t>(std::max(*indent, 0)), ' ') +
                     rightJustified(k, numberWidth) + "]";
        }
        const auto room = std::max<std::int64_t>(width - static_cast<std::int64_t>(prefix.size()) - 1, 0);
        const std::size_t piece = std::min(line.size(), static_cast<std::size_t>(room));
        if (!(*firstPieceOnly & 1) && static_cast<std::int64_t>(prefix.size() + piece) >= width) {
            state->ERRINT1 = k;
            std::int32_t error = 113;
            ERRMSH(pool, state, &error);
            return;
        }
        writeLine(state, out, prefix + line.substr(0, piece));
        if (*firstPieceOnly & 1) continue;
        for (std::size_t at = piece; at < line.size(); at += static_cast<std::size_t>(width)) {
            writeLine(state, out, line.substr(at, static_cast<std::size_t>(width)));
        }
    }
    if (framed) writeLine(state, out, " END");
}

void GETROWRANGE(std::int32_t* pool, KSMTYPE* state, std::int32_t* first, std::int32_t* last) {
    for (;;) {
        *first = 0;
        *last = 0;
        if (!readAnswer(state, "Row?", 2)) return;
        const std::int32_t at = state->CMDCURSOR + 1;
        if (at + 2 <= state->CMDLEN && std::memcmp(state->CMDLINE + at - 1, "ALL", 3) == 0) {
            *first = 1;
            *last = state->NUMLINES;
            state->CMDCURSOR = at + 2;
            return;
        }
        const std::int32_t start = readIndex(state, state->NUMLINES);
        if (start > 0) {
            if (atEndOfLine(state)) {
                *first = *last = start;
                return;
            }
            const std::int32_t cursor = state->CMDCURSOR;
            const std::int32_t end = readIndex(state, state->NUMLINES);
            if (end == 0) {
                state->CMDCURSOR = cursor;
                *first = *last = start;
                return;
            }
            if (end >= start) {
                *first = start;
                *last = end;
                return;
            }
        }
        std::int32_t error = 4;
        ERRMSH(pool, state, &error);
        state->CMDLEN = 0;
        state->CMDCURSOR = 0;
        if (!typedAnswers(state)) return;
    }
}

void HELPCATLIST(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* category) {
    const std::int64_t room = state->OPTIONCOPIES.LINLEN - 6;
    std::string line;
    std::size_t names = 0;
    for (std::int32_t slot = 1; slot <= CMDTABLE.COUNT; ++slot) {
        if (CMDTABLE.CATEGORY[slot] != *category) continue;
        const std::string_view name = commandName(slot);
        if (names > 0 && static_cast<std::int64_t>(8 * names + name.size()) > room) {
            writeLine(state, *channel, "      " + line);
            line.clear();
            names = 0;
        }
        line.resize(8 * names, ' ');
        line += name;
        ++names;
    }
    if (names > 0) writeLine(state, *channel, "      " + line);
}

void HELPCATEGORY(std::int32_t*, KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* namesOnly) {
    const OUTCHANNEL out = *channel;
    const std::int32_t count = CMDCATEGORIES.COUNT;
    state->MORECOUNT = 2;
    writeLine(state, out, "");
    writeLine(state, out,
              std::string(" KESMO commands by category.  For information") +
                  " on a specific command, type:");
    writeLine(state, out, " 'HELP command-name'.");
    for (std::int32_t i = 1; i <= count; ++i) {
        writeLine(state, out, "");
        std::string line(1, ' ');
        line += rightJustified(i, 3);
        line += ") ";
        line += categoryName(i);
        writeLine(state, out, line);
        if (!(*namesOnly & 1)) HELPCATLIST(state, channel, &i);
    }
    writeLine(state, out, "");
    for (;;) {
        writeLine(state, out, " Which category is of interest (1 to" + rightJustified(count, 3) + ")?");
        state->MORECOUNT = 0;
        state->CMDLEN = 0;
        state->CMDCURSOR = 0;
        if (!readAnswer(state, state->PROMPTCONT, 1)) return;
        std::int32_t chosen = readIndex(state, count);
        if (chosen == 0) return;
        writeLine(state, out, " The commands in this category are:");
        HELPCATLIST(state, channel, &chosen);
    }
}
