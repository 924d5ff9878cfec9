#pragma once
// A secret asked for on the controlling terminal with echo off, for the programs' command-line
// faces: the terminal's settings come back however the question ends, a signal included.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes `prompt` on /dev/tty and reads one line there without echo; nothing when there is no
// terminal, or when it ends before anything was typed.
std::optional<std::string> askPasswordOnTerminal(std::string_view prompt);

}  // namespace platform
