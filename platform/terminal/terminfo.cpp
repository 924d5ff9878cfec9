/*
 * Answers terminfo questions through the curses library, whose capability calls read cur_term, so
 * another entry is examined by exchanging that pointer for a while.
 */
#include "platform/terminal/terminfo.h"

#include <unistd.h>

#include "platform/terminal/curses_library.h"

namespace platform::terminfo {

const char* string(const char* name) {
  const char* value = curses::library().tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

bool flag(const char* name) {
  return curses::library().tigetflag(const_cast<char*>(name)) > 0;
}

Load withEntry(const char* terminalName, const std::function<void()>& use) {
  const curses::Library& library = curses::library();
  TERMINAL* running = *library.cur_term;
  int error = 0;
  if (library.setupterm(const_cast<char*>(terminalName), STDOUT_FILENO, &error) != OK) {
    library.set_curterm(running);
    return error == 1 ? Load::HardCopy : error == -1 ? Load::NoDatabase : Load::NoEntry;
  }
  use();
  // set_curterm returns the entry it replaces, so the running terminal is current again before the
  // temporary entry is freed.
  library.del_curterm(library.set_curterm(running));
  return Load::Loaded;
}

}  // namespace platform::terminfo
