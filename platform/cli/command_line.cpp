#include "platform/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <string_view>

#include "build_settings.h"
#include "platform/cli/control_escape.h"

namespace platform::command_line {

bool versionAlone(int argc, const char* const* argv) {
  return argc == 2 && std::string_view(argv[1]) == "--version";
}

std::string versionLine(const std::string& name) {
  return name + " " + KORVA_VERSION;
}

Parsed parse(const ProgramText& text, const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream& err, const std::function<void(CLI::App&)>& addCommands) {
  // Building the parser with every subcommand and option takes more instructions than the rest
  // of a start to the first screen: a command line with nothing to parse, or the version alone,
  // is answered without it, as the parser would answer it.
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << versionLine(text.name) << "\n";
    return {.exitNow = true, .exitStatus = 0};
  }
  CLI::App parser(text.description, text.name);
  parser.set_help_flag("-h,--help", "Print this help and exit");
  parser.set_version_flag("--version", versionLine(text.name), "Print the version and exit");
  parser.footer(text.footer);
  parser.get_formatter()->column_width(20);
  // One line and where to look, as Unix programs answer; the whole usage is a --help away. The
  // parser quotes the argument it did not understand, which must not reach the terminal raw.
  parser.failure_message([name = text.name](const CLI::App*, const CLI::Error& error) {
    return name + ": " + escapeControls(error.what()) + "\nTry '" + name + " --help'.\n";
  });
  if (addCommands) addCommands(parser);

  // The parser takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    parser.parse(std::move(reversed));
  } catch (const CLI::ParseError& error) {
    const int status = parser.exit(error, out, err);
    return {.exitNow = true, .exitStatus = status == 0 ? 0 : kExitUsage};
  }
  return {};
}

std::vector<std::string> arguments(int argc, const char* const* argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

}  // namespace platform::command_line
