#pragma once
// Writing the configuration as CONFIG.1KR on the default drive. Nothing is shown here: the result
// says what happened.

#include <optional>
#include <string>
#include <string_view>

#include "configurator/config/configuration.h"
#include "configurator/config/files.h"
#include "configurator/config/history.h"
#include "platform/dos/dos.h"
#include "platform/dos/write_outcome.h"

namespace config {

// The complete file image: the records in EBCDIC, the filler and the final record.
std::string encodeConfiguration(const Configuration& configuration);

// A value whose record would reach column 80, which the loader never reads: saved, the value
// would lose its end on the next load.
struct ValueTooLong {
  std::string userId;  // the user whose record it is; empty in the system section
  std::string record;  // the record's text in front of the value ("FILE CPNUC", "MDSK 191 C")
  std::string value;   // without trailing blanks
};

// What END and check say of it, before naming the record.
inline constexpr std::string_view kValueTooLong =
    "A value does not fit in columns 1 to 79 of its record:";

// The first value, in the order of the file, whose record would not fit in columns 1 to 79.
std::optional<ValueTooLong> findValueTooLong(const Configuration& configuration);

// NotConfirmed: the folder could not be flushed, with `error`. Failed: `step` failed with
// `error`; CONFIG.1KR is as it was, and no work file is left.
struct FileWrite {
  using Status = platform::WriteOutcome;
  Status status = Status::Written;
  std::string step;  // "Cannot write CONFIG.UT1", ...
  platform::DosError error = platform::DosError::None;
  // Written or NotConfirmed: why the file replaced is not in the history; empty when it is.
  std::string notKept;
};

// Deletes the start-up reservation (so that its space is free for the new file), writes the work
// file completely, flushes it, keeps the file it replaces in the history as replaced by `writer`,
// and renames it over CONFIG.1KR (or the file named).
FileWrite writeConfigurationFile(const platform::Dos& dos, const Configuration& configuration,
                                 std::string_view name = kConfigFileName,
                                 history::Writer writer = history::Writer::End);
// The same with the file image as it is to be written, byte for byte.
FileWrite writeConfigurationImage(const platform::Dos& dos, std::string_view image,
                                  std::string_view name, history::Writer writer);

}  // namespace config
