#include "configurator/commit/allocate.h"

namespace commit {
namespace {

using platform::DosError;

// What opening or creating the file failed with.
int openResult(DosError error) {
  switch (error) {
    case DosError::DriveNotReady:
      return allocation::NotReady;
    case DosError::WriteProtected:
      return allocation::WriteProtected;
    case DosError::DiskFull:
      return allocation::DiskFull;
    // The name comes from a USERID that may have been loaded from the file: the platform refuses
    // one that is not a DOS name, and it cannot be created.
    case DosError::InvalidName:
    case DosError::FileNotFound:
    case DosError::TooManyFiles:
      return allocation::CannotCreate;
    default:
      return allocation::OtherError;
  }
}

// What setting the length (or closing the file) failed with.
int lengthResult(DosError error) {
  switch (error) {
    case DosError::DriveNotReady:
      return allocation::NotReady;
    case DosError::WriteProtected:
      return allocation::WriteProtected;
    case DosError::DiskFull:
      return allocation::DiskFull;
    default:
      return allocation::OtherError;
  }
}

}  // namespace

void allocateMinidiskFile(const platform::Dos& dos, std::string_view name, uint32_t recordLength,
                          uint32_t blocks, int& result) {
  result = allocation::Done;
  if (recordLength % 128 != 0) {
    result = allocation::BadRecordLength;
    return;
  }
  const uint64_t bytes = uint64_t{blocks} * recordLength;

  platform::DosFile file;
  bool created = false;
  if (DosError e = dos.openOrCreate(name, file, created); e != DosError::None) {
    result = openResult(e);
    return;
  }
  // allocate() never shrinks, so a file already longer than asked for keeps its length.
  if (DosError e = file.allocate(bytes); e != DosError::None) {
    result = lengthResult(e);
    return;
  }
  if (DosError e = file.close(); e != DosError::None) result = lengthResult(e);
}

}  // namespace commit
