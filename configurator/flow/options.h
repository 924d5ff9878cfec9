#pragma once
// krvacon's command line. Without arguments the configurator runs full screen; main adds the
// subcommands of the scripting layer through `addCommands`.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"

namespace flow {

// The name the usage and the version line give.
inline constexpr const char* kProgramName = "krvacon";

// The text of `krvacon --help` besides the options.
platform::command_line::ProgramText helpText();

using AddCommands = std::function<void(CLI::App&)>;

// `arguments` without the program name.
platform::command_line::Parsed parseCommandLine(const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err,
                                                const AddCommands& addCommands = {});

}  // namespace flow
