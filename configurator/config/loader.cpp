#include "configurator/config/loader.h"

#include "configurator/config/files.h"

namespace config {

FileLoad readConfigurationFile(const platform::Dos& dos, Configuration& configuration) {
  using platform::DosError;
  FileLoad load;
  const std::string cannotRead = "Cannot read " + std::string(kConfigFileName) + ": ";

  std::string image;
  uint64_t length = 0;
  DosError error = dos.fileLength(kConfigFileName, length);
  if (error == DosError::None && length > kLargestFile) {
    load.status = LoadStatus::Unreadable;
    load.problem = cannotRead + "the file is too large (" + std::to_string(length) + " bytes)";
    return load;
  }
  if (error == DosError::None) error = dos.readFile(kConfigFileName, image);
  // A file that is there but cannot be read is not a missing file: taking the defaults would let
  // END overwrite a configuration nobody has seen.
  if (error != DosError::None && error != DosError::FileNotFound) {
    load.status = LoadStatus::Unreadable;
    load.problem = cannotRead + std::string(platform::describe(error));
    return load;
  }

  load.report = readConfigurationImage(image, configuration);
  if (load.report.records == 0 && error == DosError::None) (void)dos.remove(kConfigFileName);
  if (load.report.tooMany) load.status = LoadStatus::TooMany;
  return load;
}

}  // namespace config
