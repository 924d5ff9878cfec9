#pragma once
// The installer's command line: --help and --version, and the subcommands plan and run, which
// work without the screen; without arguments it runs full screen.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "platform/dos/dos.h"

namespace installer {

// The text of `--help` besides the options; `name` is the program as it was started.
platform::command_line::ProgramText helpText(const std::string& name);

// A subcommand chosen on the command line, to be run on the drives in place of the full screen;
// returns the exit status.
using Subcommand = std::function<int(platform::Dos& drives, std::ostream& out, std::ostream& err)>;

// `arguments` without the program name. When a subcommand is given, `subcommand` is set to it.
platform::command_line::Parsed parseCommandLine(const std::string& name,
                                                const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err,
                                                Subcommand* subcommand = nullptr);

}  // namespace installer
