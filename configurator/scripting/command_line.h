#pragma once
// The subcommands on krvacon's command line: main adds them to the configurator's parser.

#include <functional>
#include <istream>
#include <ostream>

#include "configurator/scripting/scripting.h"
#include "platform/dos/dos.h"

namespace CLI {
class App;
}

namespace scripting {

// A subcommand chosen on the command line, to be run on the drives in place of the full screen;
// returns the exit status.
using Subcommand = std::function<int(platform::Dos& drives, std::ostream& out, std::ostream& err)>;

// Adds show, check, export and import, each with a help of its own; the one given on the command
// line is put into `chosen` when the parser is done. `password` asks for the password, `input` is
// standard input.
void addSubcommands(CLI::App& parser, Subcommand* chosen, PasswordSource password,
                    std::istream* input);

}  // namespace scripting
