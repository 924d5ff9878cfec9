#pragma once
// krvacon's command line. Without arguments the configurator runs full screen; subcommands are
// added to the parser here, through platform::command_line::parse's addCommands.

#include <ostream>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace flow {

// The text of `krvacon --help` besides the options.
platform::command_line::ProgramText helpText();

// `arguments` without the program name.
platform::command_line::Parsed parseCommandLine(const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err);

}  // namespace flow
