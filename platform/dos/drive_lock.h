#pragma once
// The one lock that every writer of a drive's configuration holds for its whole run: an advisory
// lock on the drive's folder itself. The folder is never renamed or deleted while it is held, so
// the lock cannot slip off onto a name that has moved, and it adds no file to the drive. The
// kernel lets go of it when the holder ends, however it ends.

#include <filesystem>

#include "platform/dos/dos_error.h"

namespace platform {

class DriveLock {
 public:
  DriveLock() = default;
  DriveLock(DriveLock&& other) noexcept;
  DriveLock& operator=(DriveLock&& other) noexcept;
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;
  ~DriveLock();

  // Takes the lock on the folder without waiting, in place of any lock this one held: InUse when
  // another holds it. Where the file system has no locks, None with nothing held, so that a run
  // there goes on as it would without.
  DosError take(const std::filesystem::path& folder);
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
};

}  // namespace platform
