#pragma once
// Private to the terminal: opening the curses library, apart from its table (curses_library.h),
// whose headers define macros named like common words.

#include <functional>
#include <optional>
#include <string>

namespace platform {
class Pc;
}

namespace platform::curses {

// The library the program was built against (its soname).
extern const char* const kLibraryName;

// Opens `soname` and takes every entry of the table from it, unless that library is the one in
// use already; on success its table is the one `library()` gives. Otherwise says why, naming the
// library and the loader's reason, and leaves the table in use as it was.
std::optional<std::string> open(const char* soname);

// runOnTerminal with `soname` as the curses library, for the tests of a library that is missing
// or lacks an entry.
int runOnTerminalWith(const char* soname, const std::function<int(Pc&)>& program,
                      const std::function<std::string()>& signalNote);

}  // namespace platform::curses
