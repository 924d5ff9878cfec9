#include "platform/terminal/curses_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace platform::curses {
namespace {

Library gLibrary;

// The soname gLibrary was taken from; empty before. Made at the first open, not at every start.
std::string& opened() {
  static std::string soname;
  return soname;
}

template <typename Entry>
bool take(void* handle, const char* name, Entry& entry) {
  void* address = ::dlsym(handle, name);
  if (address == nullptr) return false;
  entry = reinterpret_cast<Entry>(address);
  return true;
}

std::string why(const char* soname) {
  const char* reason = ::dlerror();
  return "cannot load " + std::string(soname) + " (" + (reason ? reason : "no reason given") + ")";
}

}  // namespace

const char* const kLibraryName = KORVA_CURSES_LIBRARY;

std::optional<std::string> open(const char* soname) {
  if (!opened().empty() && opened() == soname) return std::nullopt;
  // Every symbol now: a missing one is found here, not at the first call of it.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return why(soname);
  Library table;
#define KORVA_CURSES_TAKE(name)           \
  if (!take(handle, #name, table.name)) { \
    std::string reason = why(soname);     \
    ::dlclose(handle);                    \
    return reason;                        \
  }
  KORVA_CURSES_ENTRIES(KORVA_CURSES_TAKE)
#undef KORVA_CURSES_TAKE
  // Kept open for the rest of the process, as a linked library would be.
  gLibrary = table;
  opened() = soname;
  return std::nullopt;
}

const Library& library() {
  if (opened().empty())
    if (std::optional<std::string> failure = open(kLibraryName)) throw std::runtime_error(*failure);
  return gLibrary;
}

}  // namespace platform::curses
