#pragma once
// The installer without a screen: `plan` tells what an installation would find and need, `run`
// takes the answers to the existing-files list from the command line and goes on as the screens
// do from the space check on, so that the same answers write the same TKRVALC.BAT.

#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace installer {

// A refused set of answers: nothing on C: was changed.
inline constexpr int kAnswersRefused = 2;

// The answers for the product files found on C:, as given on the command line. Names are DOS
// names of catalogue files, in any case; a rename is "NAME=NEW".
struct Answers {
  std::vector<std::string> save;
  std::vector<std::string> replace;
  std::vector<std::string> rename;
  // The action of every file found that has none of its own.
  bool saveAll = false;
  bool replaceAll = false;
  // Checks everything and says what would be done, changing nothing on C:.
  bool dryRun = false;
};

// Prints the catalogue files found on C: with their sizes, the bytes the files not found would
// take and the free space of C:. Writes nothing. 0, 24 when C: cannot be searched, 4 when its free
// space cannot be read. `program` starts the lines on `err`.
int planInstallation(const platform::Dos& dos, const std::string& program, std::ostream& out,
                     std::ostream& err);

// Detects the files on C:, checks the answers (every file found exactly one action; renames as
// the rename dialog checks them, all before the first is made), renames, then the space check
// and TKRVALC.BAT. Returns the exit status of the screens for the same outcome, or
// kAnswersRefused with nothing changed on C:. Each reason goes to `err`, the batch file's path
// to `out`. A dry run takes the same steps up to the renames, puts the free space the file system
// reports in place of the probe, and prints on `out` each rename and copy it would make instead
// of making the renames and the batch file; its status and reasons are the run's.
int runInstallation(const platform::Dos& dos, const Answers& answers, const std::string& program,
                    std::ostream& out, std::ostream& err);

}  // namespace installer
