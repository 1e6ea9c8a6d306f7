// A prepared state block with a registered pool, and helpers that lay out the few model
// tables the message routines read.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace msgtest {

class Session : public testsupport::EngineSession {
public:
    explicit Session(std::int64_t bytes = 4'000'000) : EngineSession(bytes) {}

    // Appends a name to the symbol table of a kind and counts it there; returns its number.
    std::int32_t addName(std::int32_t kind, std::string_view name) {
        const std::int32_t count = EngineSession::addName(kind, name);
        if (kind != SYMKIND_SET && kind != SYMKIND_SCALAR) s().SYMTABS[kind].COUNT = count;
        return count;
    }

    // A block of 64-character name slots.
    std::int32_t nameBlock(const std::vector<std::string>& names) {
        std::int32_t type = BT_INT8, n = static_cast<std::int32_t>(names.size()) * 8, h = 0,
                     status = -1;
        SETBLK(&type, &n, pool(), state(), &h, &status);
        char* slots = blockPtr<char>(pool(), state(), h);
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::memset(slots + 64 * i, ' ', 64);
            std::memcpy(slots + 64 * i, names[i].data(), names[i].size());
        }
        return h;
    }
    // The member-name table of all sets.
    void setMembers(const std::vector<std::string>& names) {
        s().MEMBERNAMES = nameBlock(names);
        s().MEMBERCOUNT = static_cast<std::int32_t>(names.size());
    }

    // Stores model text lines: the line-start table and the character block.
    void setModelText(const std::vector<std::string>& lines) {
        std::vector<std::int32_t> starts{1};
        std::string chars;
        for (const std::string& line : lines) {
            chars += line;
            starts.push_back(static_cast<std::int32_t>(chars.size()) + 1);
        }
        s().LINETAB = intBlock(starts);
        std::int32_t type = BT_CHAR, n = static_cast<std::int32_t>(chars.size()) + 1, h = 0,
                     status = -1;
        SETBLK(&type, &n, pool(), state(), &h, &status);
        std::memcpy(blockPtr<char>(pool(), state(), h), chars.data(), chars.size());
        s().TEXTBLK = h;
        s().NUMLINES = static_cast<std::int32_t>(lines.size());
    }

    // Sets the 800-character text argument fields.
    static void setText(char* field, std::string_view text) {
        std::memset(field, ' ', KSM_TEXTLEN);
        std::memcpy(field, text.data(), text.size());
        field[KSM_TEXTLEN] = '\0';
    }
};

// The lines of the collected output.
inline std::vector<std::string> outputLines() {
    std::vector<std::string> lines;
    std::string_view out = testhost::output();
    while (!out.empty()) {
        const std::size_t end = out.find('\n');
        lines.emplace_back(out.substr(0, end));
        if (end == std::string_view::npos) break;
        out.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace msgtest
