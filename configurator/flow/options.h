#pragma once
// krvacon's command line. Without arguments the configurator runs full screen; subcommands are
// added to the parser here, through platform::command_line::parse's addCommands.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/dos.h"

namespace flow {

// The text of `krvacon --help` besides the options.
platform::command_line::ProgramText helpText();

// A subcommand chosen on the command line (show, check, export, import; see commands.h), to be
// run on the drives in place of the full screen; returns the exit status.
using Subcommand = std::function<int(platform::Dos& drives, std::ostream& out, std::ostream& err)>;

// `arguments` without the program name. When a subcommand is given, `subcommand` is set to it.
platform::command_line::Parsed parseCommandLine(const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err,
                                                Subcommand* subcommand = nullptr);

}  // namespace flow
