#pragma once
// Private to the terminal: what it prints to the normal screen after the program has ended.

#include <string>

#include "platform/pc/screen.h"

namespace platform {

// The rows of the screen as lines of text (UTF-8, or the ASCII stand-ins when `utf8` is false),
// each without its trailing blanks; blank rows at the bottom are left out, so a blank screen
// gives an empty text.
std::string textLeftOnScreen(const TextScreen& screen, bool utf8);

}  // namespace platform
