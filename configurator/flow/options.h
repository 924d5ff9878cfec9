#pragma once
// krvacon's command line. Without arguments the configurator runs full screen; subcommands are
// added to the parser here, through command_line::parse's addCommands.

#include <ostream>
#include <string>
#include <vector>

#include "command_line/command_line.h"

namespace flow {

// The text of `krvacon --help` besides the options.
command_line::ProgramText helpText();

// `arguments` without the program name.
command_line::Parsed parseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                      std::ostream& err);

}  // namespace flow
