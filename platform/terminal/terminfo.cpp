#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace platform::terminfo {

const char* string(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

bool flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

Load withEntry(const char* terminalName, const std::function<void()>& use) {
  TERMINAL* running = cur_term;
  int error = 0;
  if (setupterm(const_cast<char*>(terminalName), STDOUT_FILENO, &error) != OK) {
    set_curterm(running);
    return error == 1 ? Load::HardCopy : error == -1 ? Load::NoDatabase : Load::NoEntry;
  }
  use();
  del_curterm(set_curterm(running));
  return Load::Loaded;
}

}  // namespace platform::terminfo
