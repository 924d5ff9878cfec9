#pragma once
// The installer's command line: nothing but --help and --version; without arguments it runs
// full screen.

#include <ostream>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace installer {

// The text of `--help` besides the options; `name` is the program as it was started.
platform::command_line::ProgramText helpText(const std::string& name);

// `arguments` without the program name.
platform::command_line::Parsed parseCommandLine(const std::string& name,
                                                const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err);

}  // namespace installer
