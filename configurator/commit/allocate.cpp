#include "configurator/commit/allocate.h"

namespace commit {
namespace {

using platform::DosError;

// The result code for a failure of the platform, while opening or creating the file or while
// setting its length.
int resultOf(DosError error, bool opening) {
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
      return opening ? allocation::CannotCreate : allocation::OtherError;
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
    result = resultOf(e, true);
    return;
  }
  // allocate() never shrinks, so a file already longer than asked for keeps its length. The data
  // and, for a new file, its name are on the disk before CONFIG.1KR can come to name the file.
  DosError e = file.allocate(bytes);
  if (e == DosError::None) e = file.sync();
  if (e == DosError::None) e = file.close();
  if (e == DosError::None && created) e = dos.flushFolder(file.name().drive);
  if (e == DosError::None) return;
  result = resultOf(e, false);
  // A file made here and never given its size is no minidisk file: it would pass for one of 0
  // blocks on the next END.
  if (created) {
    (void)file.close();
    (void)dos.remove(name);
  }
}

}  // namespace commit
