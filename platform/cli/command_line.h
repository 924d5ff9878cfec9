#pragma once
// The Unix face of both programs: their command lines, read before the terminal is touched.
// `--help` and `--version` answer and end; anything not understood ends with the usage on
// standard error and status 2. Each program adds its own text, and may add options or
// subcommands to the parser before it parses.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace platform::command_line {

inline constexpr int kExitUsage = 2;

struct ProgramText {
  std::string name;         // as shown in the usage line ("krvacon")
  std::string description;  // what the program does, above the usage line
  std::string footer;       // drives, keys and exit statuses, below the options
};

// What the command line asks for. `exitNow` set: end at once with `exitStatus`, the answer to
// --help or --version written to `out`, or the fault and the usage to `err`.
struct Parsed {
  bool exitNow = false;
  int exitStatus = 0;
};

// Parses `arguments` (without the program name) with -h/--help and --version (printing
// "<name> <version>"). `addCommands`, when given, adds the program's own options or subcommands
// to the parser first; only this file and those that add commands compile the parser's header.
Parsed parse(const ProgramText& text, const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream& err, const std::function<void(CLI::App&)>& addCommands = {});

// Whether the command line (argv) is `--version` alone: a main answers it with `versionLine`
// before it sets up anything else, as `parse` would answer it.
bool versionAlone(int argc, const char* const* argv);
// "<name> <version>".
std::string versionLine(const std::string& name);

// argv[1] onwards.
std::vector<std::string> arguments(int argc, const char* const* argv);

}  // namespace platform::command_line
