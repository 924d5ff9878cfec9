#pragma once
// FILE, the configuration file a subcommand reads: CONFIG.1KR on C: as the screens read it, any
// host path under its own name, or standard input.

#include <ostream>
#include <string>

#include "configurator/config/configuration.h"
#include "configurator/config/records.h"
#include "configurator/scripting/scripting.h"
#include "platform/dos/dos.h"

namespace scripting {

class ConfigFile {
 public:
  // Reads the drives' folders afresh, so that the command sees every file made before it.
  ConfigFile(const platform::Dos& drives, FileOption option);

  bool onDriveC() const { return option_.path.empty(); }
  bool standardInput() const { return option_.path == "-"; }
  // The host path as named, or C:'s CONFIG.1KR with its folder; for every message.
  const std::string& shown() const { return shown_; }
  const std::string& path() const { return option_.path; }
  std::istream* input() const { return option_.standardInput; }
  const platform::Dos& drives() const { return drives_; }

 private:
  const platform::Dos& drives_;
  FileOption option_;
  std::string shown_;
};

// What to do when the file holds no record (it is missing or empty).
enum class WhenEmpty {
  Refuse,    // status 2
  Defaults,  // CONFIG.1KR on C: only, with a note on standard error; a named file: status 2
  NewFile,   // the file about to be written: the defaults, without a word
};

// The configuration holds the file, read with `spacing`, or the defaults as `empty` allows; the
// loader's report is left in `report` for the caller. Otherwise returns the exit status, the
// reason said on `err`.
int loadConfigFile(const ConfigFile& file, config::Configuration& configuration,
                   config::Spacing spacing, WhenEmpty empty, std::ostream& err,
                   config::LoadReport& report);

// FILE as `show` and `export` read it: the bare tokens, the defaults where the file may be
// missing, and the loader's messages as warnings (tokens not recognised), without its record
// lines, as a record can hold a password. Otherwise returns the exit status, the reason said.
int readForOutput(const platform::Dos& drives, const FileOption& option,
                  config::Configuration& configuration, std::ostream& err);

// What `show` prints of a configuration already read (options.file is not looked at); the exit
// status.
int showConfiguration(const config::Configuration& configuration, const ShowOptions& options,
                      std::ostream& out, std::ostream& err);

}  // namespace scripting
