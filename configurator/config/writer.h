#pragma once
// Writing the configuration as CONFIG.1KR on the default drive. Nothing is shown here: the result
// says what happened.

#include <string>
#include <string_view>

#include "configurator/config/configuration.h"
#include "configurator/config/files.h"
#include "platform/dos.h"

namespace config {

// The complete file image: the records in EBCDIC, the filler and the final record.
std::string encodeConfiguration(const Configuration& configuration);

struct FileWrite {
  enum class Status {
    Written,       // CONFIG.1KR holds the new configuration, flushed to the disk
    NotConfirmed,  // the new file is in place, but the folder could not be flushed: `error`
    Failed,        // `step` failed with `error`; CONFIG.1KR is as it was, no work file is left
  };
  Status status = Status::Written;
  std::string step;  // "Cannot write CONFIG.UT1", ...
  platform::DosError error = platform::DosError::None;
};

// Deletes the start-up reservation (so that its space is free for the new file), writes the work
// file completely, flushes it and renames it over CONFIG.1KR (or the file named).
FileWrite writeConfigurationFile(const platform::Dos& dos, const Configuration& configuration,
                                 std::string_view name = kConfigFileName);

}  // namespace config
