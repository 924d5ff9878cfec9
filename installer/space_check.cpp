#include "installer/space_check.h"

namespace installer {

int64_t computeTotalRequired(InstallCatalogue& catalogue) {
  int64_t totalRequired = 0;
  for (CatalogueEntry& entry : catalogue.entries) {
    if (entry.status == Status::WillReplace) entry.requiredSize -= entry.existingSize;
    if (entry.install) totalRequired += entry.requiredSize;
  }
  return totalRequired < 0 ? 0 : totalRequired;
}

uint32_t probeBlocks(int64_t totalRequired) {
  return static_cast<uint32_t>(totalRequired / kProbeRecordLength + 1);
}

bool probeFreeSpace(const platform::Dos& dos, int64_t totalRequired,
                    TerminationCode& terminationCode) {
  using platform::DosError;
  if (totalRequired <= 0) return true;

  auto unreadable = [&terminationCode] {
    terminationCode = TerminationCode::FreeSpaceUnreadable;
    return false;
  };
  platform::DosFile file;
  bool created = false;
  DosError error = dos.openOrCreate(kScratchFileName, file, created);
  // A disk too full to take even the new directory entry has no room for the files either.
  if (error == DosError::DiskFull) return false;
  if (error != DosError::None) return unreadable();

  const uint32_t blocks = probeBlocks(totalRequired);
  bool supported = true;
  error = file.allocateWithoutWriting(uint64_t{blocks} * kProbeRecordLength, supported);
  // Writing the last record allocates the whole file first, so a full disk shows here and not
  // later when the copies run.
  if (error == DosError::None && supported)
    error = file.writeRecord(kProbeRecordLength, blocks, "");
  if (error == DosError::DiskFull) {
    file.close();
    return false;
  }
  if (error != DosError::None) {
    file.close();
    return unreadable();
  }
  if (!supported) {
    // The file system could reserve the space only by writing every block of it, which takes
    // seconds on a slow disk: what it reports as free stands in for the probe.
    if (file.close() != DosError::None || dos.remove(kScratchFileName) != DosError::None)
      return unreadable();
    uint64_t free = 0;
    if (dos.freeSpace('C', free) != DosError::None) return unreadable();
    return free >= uint64_t{blocks} * kProbeRecordLength;
  }
  if (file.close() != DosError::None) return unreadable();
  if (dos.remove(kScratchFileName) != DosError::None) return unreadable();
  return true;
}

}  // namespace installer
