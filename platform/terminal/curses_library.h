#pragma once
// Private to the terminal: ncursesw, opened when the terminal starts rather than linked, so that
// what runs without the terminal (--version, --help, the subcommands) does not load it. Every
// function and variable the terminal uses is one entry of one table, typed from curses' own
// declarations: the compiler checks each call as it would a linked one.

#include <curses.h>
#include <term.h>

#include "platform/terminal/curses_loader.h"

namespace platform::curses {

// X(name) for each entry of the table, the name as the library exports it.
// clang-format off
#define KORVA_CURSES_ENTRIES(X)                                                      \
  X(newterm) X(delscreen) X(endwin) X(doupdate) X(cbreak) X(noecho) X(nonl)          \
  X(intrflush) X(typeahead) X(def_prog_mode) X(has_colors) X(curs_set) X(resizeterm) \
  X(beep) X(setupterm) X(set_curterm) X(del_curterm) X(tigetstr) X(tigetflag)        \
  X(tigetnum) X(tiparm) X(tputs) X(stdscr) X(LINES) X(COLS) X(cur_term)
// clang-format on

// The functions, and pointers to the variables (stdscr, LINES, COLS, cur_term).
struct Library {
#define KORVA_CURSES_MEMBER(name) decltype(&::name) name = nullptr;
  KORVA_CURSES_ENTRIES(KORVA_CURSES_MEMBER)
#undef KORVA_CURSES_MEMBER
};

// The table in use: the one the terminal opened when it started, or else (for the painter used
// without a terminal, as in the tests) the built-against library's, opened now; throws
// std::runtime_error where that cannot be opened.
const Library& library();

}  // namespace platform::curses
