// The workbook and database links are opened when a run first uses them, not when the
// engine is loaded: most runs use neither, and their libraries (and all that those pull in)
// would otherwise be loaded and bound at every start.
#pragma once

namespace linklib {

// The library file `file` (a name, or the path where it was built), opened for the life of
// the process from the folder that holds the engine, else by name (one the program already
// loaded, or the loader's own search), else from that path; null when it cannot be opened.
void* open(const char* file);

// The symbol `name` of a library that open() gave; null when it has none.
void* symbol(void* library, const char* name);

template <class Fn>
Fn function(void* library, const char* name) {
    return reinterpret_cast<Fn>(symbol(library, name));
}

}  // namespace linklib
