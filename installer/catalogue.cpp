/*
 * Records in the catalogue which product files C: already holds, and gives each entry the install
 * flag and status the later steps start from. detectExistingFiles rereads the folders, then sends
 * the name of one entry after another through probeExistingFile and stops at the first real
 * failure. isCatalogueName only compares names and does not touch the disk.
 */
#include "installer/catalogue.h"

namespace installer {

std::string_view statusText(Status status) {
  switch (status) {
    case Status::ActionRequired:
      return "   Action Required  ";
    case Status::WillSave:
      return "    WILL SAVE       ";
    case Status::WillReplace:
      return "    WILL REPLACE    ";
    case Status::Renamed:
      return "     RENAMED        ";
  }
  return "                    ";
}

bool InstallCatalogue::isCatalogueName(std::string_view name) const {
  for (const CatalogueEntry& entry : entries)
    if (entry.fileName == name) return true;
  for (std::string_view reserved : reservedNames)
    if (reserved == name) return true;
  return false;
}

FileProbe probeExistingFile(const platform::Dos& dos, std::string_view fileName) {
  FileProbe probe;
  platform::DosFile file;
  platform::DosError error = dos.openRead(fileName, file);
  // A folder of the name is no file to DOS: the product file is not there.
  if (error == platform::DosError::FileNotFound || error == platform::DosError::Folder)
    return probe;
  // The length is asked for only after a successful open. If it cannot be read, the probe is a
  // failure and found stays false.
  if (error == platform::DosError::None) error = file.length(probe.length);
  if (error != platform::DosError::None) {
    probe.error = error;
    return probe;
  }
  probe.found = true;
  return probe;
}

Detection detectExistingFiles(const platform::Dos& dos, InstallCatalogue& catalogue) {
  dos.rereadFolders();  // C: as it is when the installation starts
  Detection detection;
  for (CatalogueEntry& entry : catalogue.entries) {
    FileProbe probe = probeExistingFile(dos, entry.fileName);
    // Entries before the failed one are already updated by now; the rest keep their old state, so
    // the catalogue is not usable after an error.
    if (probe.error != platform::DosError::None) {
      detection.error = probe.error;
      detection.failedName = entry.fileName;
      return detection;
    }
    entry.exists = probe.found;
    entry.existingSize = static_cast<int64_t>(probe.length);
    // A missing file is installed without asking. An existing one is held back until an action on
    // the list changes the flag.
    entry.install = !probe.found;
    if (probe.found) ++detection.existingCount;
    entry.status = Status::ActionRequired;
  }
  return detection;
}

}  // namespace installer
