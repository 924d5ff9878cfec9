/*
 * Reads a configuration file from the drive and passes its bytes to the record parser, sorting the
 * outcome into loaded, too many or unreadable. readConfigurationFile adds one side effect to
 * inspectConfigurationFile: it deletes an empty file.
 */
#include "configurator/config/loader.h"

#include "configurator/config/files.h"

namespace config {

FileLoad inspectConfigurationFile(const platform::Dos& dos, std::string_view name,
                                  Configuration& configuration, Spacing spacing) {
  using platform::DosError;
  FileLoad load;
  const std::string cannotRead = "Cannot read " + std::string(name) + ": ";

  std::string image;
  uint64_t length = 0;
  // The length is checked before the read so that a huge file is not brought into memory. An error
  // here skips the read and is judged below.
  DosError error = dos.fileLength(name, length);
  if (error == DosError::None && length > kLargestFile) {
    load.status = LoadStatus::Unreadable;
    load.problem = cannotRead + "the file is too large (" + std::to_string(length) + " bytes)";
    return load;
  }
  if (error == DosError::None) error = dos.readFile(name, image);
  // A file that is there but cannot be read is not a missing file: taking the defaults would let
  // END overwrite a configuration nobody has seen.
  if (error != DosError::None && error != DosError::FileNotFound) {
    load.status = LoadStatus::Unreadable;
    load.problem = cannotRead + std::string(platform::describe(error));
    return load;
  }

  load.found = error == DosError::None;
  // A missing file arrives here as an empty image, which leaves the defaults and produces the
  // report's "Not Found" lines.
  load.report = readConfigurationImage(image, configuration, spacing);
  if (load.report.tooMany) load.status = LoadStatus::TooMany;
  return load;
}

FileLoad readConfigurationFile(const platform::Dos& dos, Configuration& configuration) {
  FileLoad load = inspectConfigurationFile(dos, kConfigFileName, configuration);
  if (load.found && load.report.records == 0) (void)dos.remove(kConfigFileName);
  return load;
}

}  // namespace config
