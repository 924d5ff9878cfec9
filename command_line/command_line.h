#pragma once
// The Unix face of both programs: their command lines, read before the terminal is touched.
// `--help` and `--version` answer and end; anything not understood ends with the usage on
// standard error and status 2. Each program adds its own text, and may add options or
// subcommands to the parser before it parses.

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace command_line {

inline constexpr int kExitUsage = 2;

struct ProgramText {
  std::string name;         // as shown in the usage line ("krvacon")
  std::string description;  // what the program does, above the usage line
  std::string footer;       // drives, keys and exit statuses, below the options
};

// A parser with -h/--help and --version (printing "<name> <version>").
std::unique_ptr<CLI::App> makeParser(const ProgramText& text);

// What the command line asks for. `exitNow` set: end at once with `exitStatus`, the answer to
// --help or --version written to `out`, or the fault and the usage to `err`.
struct Parsed {
  bool exitNow = false;
  int exitStatus = 0;
};

// `arguments` without the program name.
Parsed parse(CLI::App& parser, const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream& err);

// argv[1] onwards.
std::vector<std::string> arguments(int argc, const char* const* argv);

}  // namespace command_line
