#pragma once
// The configurator from start-up to its end: title panel, configuration loaded, password,
// function menu, QUIT and END.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace flow {

// Exit statuses, so that a script can tell whether the configuration changed.
inline constexpr int kExitWritten = 0;     // END wrote CONFIG.1KR
inline constexpr int kExitFailed = 1;      // had to stop: no room for the work file, or a
                                           // CONFIG.1KR that is overfull or cannot be read
inline constexpr int kExitUsage = 2;       // the command line was not understood
inline constexpr int kExitNotWritten = 3;  // QUIT, F10, a declined work file, stopped on the
                                           // title panel: CONFIG.1KR was not written

// What a run wrote on the host, for the line shown once the terminal is back to normal.
struct WrittenFiles {
  std::filesystem::path configuration;  // empty unless END wrote CONFIG.1KR
  std::vector<std::filesystem::path> createdMinidisks;
  std::vector<std::filesystem::path> enlargedMinidisks;
  std::string historyNotKept;  // why the file END replaced is not in the history; empty if it is
};

// Runs the configurator on the PC; returns one of the exit statuses above. Fills `written` when
// given; minidisk files are listed even when the configuration was not written in the end, as
// they stay on the disk, and also when the run ends by an exception (a signal) halfway.
int runConfigurator(platform::Pc& pc, WrittenFiles* written = nullptr);

// What was written where ("wrote /x/CONFIG.1KR; created ..."), or empty when nothing was.
std::string listWritten(const WrittenFiles& written);
// The same as the one line shown at the end ("krvacon: wrote ..."), or empty.
std::string describe(const WrittenFiles& written);
// The warning for standard error when END could not keep the file it replaced, or empty.
std::string historyWarning(const WrittenFiles& written);

}  // namespace flow
