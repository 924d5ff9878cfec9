#pragma once
// Reading CONFIG.1KR from the default drive into the configuration. Nothing is shown here: the
// result says what happened and which lines the user must see.

#include <cstdint>
#include <string>
#include <string_view>

#include "configurator/config/configuration.h"
#include "configurator/config/records.h"
#include "platform/dos/dos.h"

namespace config {

// The largest file the configurator writes is 49,920 bytes. A file many times that size is not a
// configuration anyone wrote, and reading it whole could exhaust the memory.
inline constexpr uint64_t kLargestFile = 1024 * 1024;

enum class LoadStatus {
  Loaded,      // the configuration holds the file's values, or the defaults when there is none
  TooMany,     // too many users or devices: the report's last lines say so; the program must end
  Unreadable,  // the file exists but cannot be read: `problem` says why; nothing was applied
};

struct FileLoad {
  LoadStatus status = LoadStatus::Loaded;
  bool found = false;   // the file exists (it may be empty)
  LoadReport report;    // what reading the records did (Loaded and TooMany)
  std::string problem;  // Unreadable: "Cannot read CONFIG.1KR: <reason>"
};

// Reads the named configuration file on the drive and applies it to the configuration, which
// holds the defaults, and changes nothing on the disk.
FileLoad inspectConfigurationFile(const platform::Dos& dos, std::string_view name,
                                  Configuration& configuration, Spacing spacing = Spacing::Tokens);

// Reads CONFIG.1KR and applies it to the configuration, which holds the defaults. An empty file
// is deleted, as it would only be taken for a configuration next time.
FileLoad readConfigurationFile(const platform::Dos& dos, Configuration& configuration);

}  // namespace config
