#include "configurator/config/writer.h"

#include "configurator/config/files.h"
#include "configurator/config/records.h"

namespace config {
namespace {

using platform::Dos;
using platform::DosError;
using platform::DosFile;
using Status = FileWrite::Status;

FileWrite failed(std::string step, DosError error) {
  return FileWrite{Status::Failed, std::move(step), error, ""};
}

FileWrite writeWorkFile(const Dos& dos, std::string_view image) {
  const std::string work(kWorkFileName);
  DosFile file;
  if (DosError e = dos.create(kWorkFileName, file); e != DosError::None)
    return failed("Cannot create " + work, e);
  for (size_t offset = 0; offset < image.size(); offset += kRecordLength) {
    if (DosError e = file.append(image.substr(offset, kRecordLength)); e != DosError::None)
      return failed("Cannot write " + work, e);
  }
  if (DosError e = file.sync(); e != DosError::None)
    return failed("Cannot flush " + work + " to the disk", e);
  if (DosError e = file.close(); e != DosError::None) return failed("Cannot close " + work, e);
  return FileWrite{};
}

}  // namespace

FileWrite writeConfigurationFile(const Dos& dos, const Configuration& configuration,
                                 std::string_view name, history::Writer writer) {
  return writeConfigurationImage(dos, encodeConfiguration(configuration), name, writer);
}

FileWrite writeConfigurationImage(const Dos& dos, std::string_view image, std::string_view name,
                                  history::Writer writer) {
  deleteWorkFile(dos);
  FileWrite result = writeWorkFile(dos, image);
  if (result.status == Status::Written) {
    // The new file is whole on the disk before the old one is kept, so that the version takes
    // no room the new file needed.
    const history::Place place = history::Place::onDrive(dos, name);
    const history::Kept kept = history::keep(place, writer);
    result.notKept = kept.problem;
    DosError e = dos.replace(kWorkFileName, name);
    if (e == DosError::None) return result;
    uint64_t length = 0;
    // The rename took place but the folder could not be flushed: the new file is there, yet may
    // not survive a power loss.
    if (dos.fileLength(kWorkFileName, length) == DosError::FileNotFound)
      return FileWrite{Status::NotConfirmed, "", e, kept.problem};
    history::takeBack(place, kept);
    result = failed("Cannot rename " + std::string(kWorkFileName) + " to " + std::string(name), e);
  }
  // A half-written work file is of no use; the configuration stays in memory.
  deleteWorkFile(dos);
  return result;
}

}  // namespace config
