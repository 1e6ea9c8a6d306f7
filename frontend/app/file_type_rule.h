// Small rules of the application's file commands that need no window.
#pragma once

#include <string>
#include <string_view>

// The file name a file dialog shows after its file type changed to filter `index` (1-based)
// of `filter` (the platform form: description and pattern strings, each ended by a NUL): a
// name with an extension takes the new type's extension; a name without one, a list of
// names, and the types "*.*" or without a "*." pattern of at most 4 characters leave it.
std::string FileNameForTypeChange(std::string_view filter, int index, const std::string& name);
// The name a Save As gives the file: a name without an extension takes that of filter
// `index` (1-based) of the bar-separated `filter` ("desc|*.ext|..."), unless that type is
// "*.*" or has no single extension.
std::string FileNameWithFilterExtension(std::string_view filter, int index, const std::string& name);
// The kind of a new window for the parameter FILFMT: 0 text model, 1 model document, 2 the
// older syntax.
int DocumentKindForFileFormat(int fileFormat);
// The kind of a new window for entry `entry` of the New dialog; 0 when there is none.
int DocumentKindForNewEntry(int entry);
