/*
 * Works out file names and document kinds from the arguments alone, with no state kept between
 * calls. Both name functions walk a filter list to the pattern of a 1-based type and return the
 * name unchanged when a check fails. One replaces an existing extension and reads NUL-separated
 * fields; the other adds a missing one and reads fields separated by bars.
 */
#include "frontend/app/file_type_rule.h"

#include <iterator>

#include "frontend/documents/document_kinds.h"

std::string FileNameForTypeChange(std::string_view filter, int index, const std::string& name) {
    if (index <= 0) return name;
    std::size_t pos = 0;
    // Each type takes two fields, so type 2 skips 2 * 2 - 1 = 3 of them to reach its pattern.
    for (int skip = 2 * index - 1; skip > 0; --skip) {
        const std::size_t end = filter.find('\0', pos);
        if (end == std::string_view::npos) return name;
        pos = end + 1;
    }
    if (pos >= filter.size()) return name;
    std::string_view pattern = filter.substr(pos);
    pattern = pattern.substr(0, pattern.find('\0'));
    if (pattern == "*.*" || pattern.size() < 2 || pattern.substr(0, 2) != "*.") return name;
    const std::string_view extension = pattern.substr(1);
    // The size counts the dot: ".txt" has 4 and passes, ".html" has 5 and leaves the name alone.
    if (extension.empty() || extension.size() > 4) return name;
    if (name.empty() || name.find_first_of("\"'") != std::string::npos) return name;
    const std::size_t slash = name.rfind('/');
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < baseStart) return name;  // no extension
    if (dot == baseStart) return name;                              // no base name
    return name.substr(0, dot) + std::string(extension);
}

std::string FileNameWithFilterExtension(std::string_view filter, int index, const std::string& name) {
    if (index <= 0 || name.empty()) return name;
    const std::size_t slash = name.rfind('/');
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    // Only a dot past the base name's first character counts as an extension: "a.b/model" and
    // ".model" still get one added, "model." does not.
    if (baseStart >= name.size() || (dot != std::string::npos && dot > baseStart)) return name;
    // Field 2 * index - 1 (0-based) is the type's pattern.
    std::size_t pos = 0;
    for (int skip = 2 * index - 1; skip > 0; --skip) {
        const std::size_t bar = filter.find('|', pos);
        if (bar == std::string_view::npos) return name;
        pos = bar + 1;
    }
    std::string_view pattern = filter.substr(pos);
    pattern = pattern.substr(0, pattern.find('|'));
    // A further wildcard or a ';' means no single extension, so "*.txt;*.log" adds nothing.
    if (pattern.size() < 3 || pattern.substr(0, 2) != "*." ||
        pattern.find_first_of("*?;", 2) != std::string_view::npos)
        return name;
    return name + std::string(pattern.substr(1));
}

int DocumentKindForFileFormat(int fileFormat) {
    switch (fileFormat) {
    case 0: return KIND_TEXT_MODEL;
    case 2: return KIND_OLDER_MODEL;
    // Format 1 and every unlisted value end here.
    default: return KIND_MODEL;
    }
}

int DocumentKindForNewEntry(int entry) {
    static constexpr int kKinds[] = {KIND_MODEL, KIND_TEXT_MODEL, KIND_DATA, KIND_SCRIPT,
                                     KIND_OLDER_MODEL};
    if (entry < 0 || entry >= static_cast<int>(std::size(kKinds))) return 0;
    return kKinds[entry];
}
