// The installer: prepares the installation of the product files from the diskette in A: to the
// fixed disk C: by writing the batch file TKRVALC.BAT into the current directory of C:, full
// screen or, with the subcommands plan and run, without a screen.
//
// Exit status:
//   0   TKRVALC.BAT was written (plan: the plan was printed)
//   1   no usable terminal, or standard output could not be written
//   2   the command line was not understood; run: the answers were refused, nothing changed
//   4   the free space on C: could not be read (the probe failed other than with a full disk)
//   8   TKRVALC.BAT could not be written; an earlier one is left as it was
//   12  C: has not enough free space for the files to install
//   16  every product file is on C: already and is kept: nothing to install
//   20  the user chose to quit
//   24  the product files on C: could not be looked for (other than by being absent)
//   28  a configurator, an import or another installer holds C:'s lock
//   32  C:'s lock cannot be taken (unless KORVA_UNLOCKED is set)
//   128 + n  ended by signal n
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "installer/copy_batch.h"
#include "installer/installer.h"
#include "installer/options.h"
#include "platform/cli/command_line.h"
#include "platform/cli/control_escape.h"
#include "platform/cli/line_output.h"
#include "platform/cli/standard_output.h"
#include "platform/terminal/terminal_pc.h"

// Where standard output cannot be written the program has lost its way of answering, as without
// a terminal.
constexpr int kOutputLost = 1;

int main(int argc, char** argv) {
  // Installed as korva-installer; the usage names it as it was started.
  std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "";
  if (name.empty()) name = "korva-installer";
  // --version alone needs nothing of what follows: answered first.
  if (platform::command_line::versionAlone(argc, argv))
    return platform::answerVersion(name) ? 0 : kOutputLost;
  // Before anything else, so that --help or a mistyped option touches neither a file nor the
  // terminal.
  installer::Subcommand subcommand;
  platform::LineStream err;  // standard error, each message line in one write
  const platform::command_line::Parsed parsed = installer::parseCommandLine(
      name, platform::command_line::arguments(argc, argv), std::cout, err, &subcommand);
  if (parsed.exitNow) {
    // --help, or --version among other words: the answer is all there is to it.
    if (parsed.exitStatus == 0 && !platform::standardOutputWritten(std::cout, err, name))
      return kOutputLost;
    return parsed.exitStatus;
  }
  if (subcommand) {
    platform::Dos drives = platform::Dos::fromEnvironment();
    const int status = subcommand(drives, std::cout, err);
    // plan's list, or what run did: a status of success with it lost would be untrue.
    if (!platform::standardOutputWritten(std::cout, err, name) && status == 0) return kOutputLost;
    return status;
  }

  std::optional<std::filesystem::path> batchFile;
  const int status = platform::runOnTerminal([&batchFile](platform::Pc& pc) {
    const int installed = installer::run(pc);
    if (installed == 0) batchFile = pc.dos().hostPath(installer::kBatchFileName);
    return installed;
  });
  // The normal screen is back, cleared after a fresh install: say where the batch file is.
  if (batchFile)
    std::printf("%s: wrote %s\n", name.c_str(),
                platform::escapeControls(batchFile->string()).c_str());
  // The status tells what the screens did; a lost line about it is said, not made the outcome.
  platform::standardOutputWritten(std::cout, err, name);
  return status;
}
