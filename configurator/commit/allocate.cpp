#include "configurator/commit/allocate.h"

namespace commit {
namespace {

using platform::DosError;

// The outcome of a failure of the platform, while opening or creating the file or while setting
// its length.
Allocation outcomeOf(DosError error, bool opening) {
  switch (error) {
    case DosError::DriveNotReady:
      return Allocation::NotReady;
    case DosError::WriteProtected:
      return Allocation::WriteProtected;
    case DosError::DiskFull:
      return Allocation::DiskFull;
    // The name comes from a USERID that may have been loaded from the file: the platform refuses
    // one that is not a DOS name, and it cannot be created.
    case DosError::InvalidName:
    case DosError::FileNotFound:
    case DosError::TooManyFiles:
      return opening ? Allocation::CannotCreate : Allocation::OtherError;
    default:
      return Allocation::OtherError;
  }
}

int driveIndex(char drive) {
  const int i = (drive >= 'a' ? drive - 'a' : drive - 'A');
  return i >= 0 && i < 4 ? i : -1;
}

}  // namespace

std::string_view allocationWords(Allocation outcome) {
  switch (outcome) {
    case Allocation::Done:
      return "done";
    case Allocation::CannotCreate:
      return "too many files or invalid drive ID";
    case Allocation::DiskFull:
      return "insufficient disk space";
    case Allocation::NotReady:
      return "disk not ready";
    case Allocation::WriteProtected:
      return "disk write protected";
    case Allocation::BadRecordLength:
    case Allocation::OtherError:
      break;
  }
  return "bad disk, or disk not formatted";
}

void NewNames::add(char drive) {
  if (int i = driveIndex(drive); i >= 0) pending_[static_cast<size_t>(i)] = true;
}

bool NewNames::pending(char drive) const {
  const int i = driveIndex(drive);
  return i >= 0 && pending_[static_cast<size_t>(i)];
}

DosError NewNames::flush(const platform::Dos& dos, char& failedDrive, char except) {
  DosError first = DosError::None;
  for (size_t i = 0; i < pending_.size(); ++i) {
    const char drive = static_cast<char>('A' + i);
    if (!pending_[i] || driveIndex(drive) == driveIndex(except)) continue;
    pending_[i] = false;
    if (DosError e = dos.flushFolder(drive); e != DosError::None && first == DosError::None) {
      first = e;
      failedDrive = drive;
    }
  }
  return first;
}

Allocation allocateMinidiskFile(const platform::Dos& dos, std::string_view name,
                                uint32_t recordLength, uint32_t blocks, NewNames& newNames) {
  if (recordLength % 128 != 0) return Allocation::BadRecordLength;
  const uint64_t bytes = uint64_t{blocks} * recordLength;

  platform::DosFile file;
  bool created = false;
  if (DosError e = dos.openOrCreate(name, file, created); e != DosError::None)
    return outcomeOf(e, true);
  // allocate() never shrinks, so a file already longer than asked for keeps its length. The data
  // is on the disk before CONFIG.1KR can come to name the file; its name once the caller has
  // flushed the folder.
  DosError e = file.allocate(bytes);
  if (e == DosError::None) e = file.sync();
  if (e == DosError::None) e = file.close();
  if (e == DosError::None) {
    if (created) newNames.add(file.name().drive);
    return Allocation::Done;
  }
  // A file made here and never given its size is no minidisk file: it would pass for one of 0
  // blocks on the next END.
  if (created) {
    (void)file.close();
    (void)dos.remove(name);
  }
  return outcomeOf(e, false);
}

}  // namespace commit
