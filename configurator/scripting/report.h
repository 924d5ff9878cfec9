#pragma once
// How the subcommands speak to the user: faults and warnings on standard error under the
// program's name, and every text that may come from a file or the JSON with its control
// characters escaped, so that no value can move the cursor or retitle the terminal.

#include <ostream>
#include <string>
#include <string_view>

namespace scripting {

// What a step returns when the command goes on; any other value is the exit status.
inline constexpr int kGoOn = -1;

// Each prints its text with its control characters escaped (platform::escapeControls).

// "krvacon: <text>" on standard error.
void fault(std::ostream& err, std::string_view text);
// "krvacon: warning: <text>" on standard error.
void warn(std::ostream& err, std::string_view text);
// One line of output, escaped.
void print(std::ostream& out, std::string_view text);

}  // namespace scripting
