// KRVACON, the configurator, on the terminal it is started in, or one of its subcommands, which
// work without the screen.

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "configurator/flow/configurator.h"
#include "configurator/flow/options.h"
#include "configurator/scripting/command_line.h"
#include "platform/cli/command_line.h"
#include "platform/cli/control_escape.h"
#include "platform/cli/core_dump.h"
#include "platform/cli/line_output.h"
#include "platform/cli/password_prompt.h"
#include "platform/cli/standard_output.h"
#include "platform/terminal/terminal_pc.h"

int main(int argc, char** argv) {
  // --version alone needs nothing of what follows: answered first.
  if (platform::command_line::versionAlone(argc, argv))
    return platform::answerVersion(flow::kProgramName) ? 0 : flow::kExitFailed;
  platform::LineStream err;  // standard error, each message line in one write
  // Before anything else, so that --help or a mistyped option touches neither a file nor the
  // terminal.
  scripting::Subcommand subcommand;
  const scripting::PasswordSource password = scripting::passwordFromEnvironmentOr(
      [] { return platform::askPasswordOnTerminal("Configurator password: "); });
  const platform::command_line::Parsed parsed = flow::parseCommandLine(
      platform::command_line::arguments(argc, argv), std::cout, err, [&](CLI::App& parser) {
        scripting::addSubcommands(parser, &subcommand, password, &std::cin);
      });
  if (parsed.exitNow) {
    // --help, or --version among other words: the answer is all there is to it.
    if (parsed.exitStatus == 0 &&
        !platform::standardOutputWritten(std::cout, err, flow::kProgramName))
      return flow::kExitFailed;
    return parsed.exitStatus;
  }
  // The configuration's passwords are in memory from the first file read or password asked on:
  // no core dump from here on. A command line answered by itself (--help, --version, one not
  // understood) reads neither; a password the environment gives is no more in its memory than in
  // that of the shell and of every program the shell starts.
  platform::forbidCoreDumps();
  if (subcommand) {
    platform::Dos drives = platform::Dos::fromEnvironment();
    const int status = subcommand(drives, std::cout, err);
    // What the command printed is its answer: not written, the command has not done its job.
    if (!platform::standardOutputWritten(std::cout, err, flow::kProgramName))
      return std::max(status, scripting::kCommandFileError);
    return status;
  }

  flow::WrittenFiles written;
  bool signalled = false;  // the line about the signal names the files then
  const int status = platform::runOnTerminal(
      [&written](platform::Pc& pc) { return flow::runConfigurator(pc, &written); },
      [&written, &signalled] {
        signalled = true;
        return flow::listWritten(written);
      });
  // The normal screen is back: say what the run left on the disks.
  if (std::string line = flow::describe(written); !line.empty() && !signalled)
    std::printf("%s\n", platform::escapeControls(line).c_str());
  if (std::string warning = flow::historyWarning(written); !warning.empty() && !signalled)
    std::fprintf(stderr, "%s\n", platform::escapeControls(warning).c_str());
  // The status tells what END did; a lost line about it is said, not made the outcome.
  platform::standardOutputWritten(std::cout, err, flow::kProgramName);
  return status;
}
