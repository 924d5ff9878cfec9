#pragma once
// The one lock that every writer of a drive holds for its whole run: an advisory lock on the
// drive's folder itself. The folder is never renamed or deleted while it is held, so the lock
// cannot slip off onto a name that has moved, and it adds no file to the drive. The kernel lets go
// of it when the holder ends, however it ends. The configurator, its import and the installer all
// take it, so none of them writes a drive another of them is writing.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_file.h"
#include "platform/posix/descriptor.h"

namespace platform {

// What a writer says when another holds the drive: the lock does not tell which program holds it.
inline constexpr std::string_view kDriveInUse = "A configurator or installer is using this drive.";

// The environment variable that lets a writer go on where the drive cannot be locked at all (a
// network file system without a lock daemon, a folder that may not be opened), with a warning.
inline constexpr std::string_view kUnlockedVariable = "KORVA_UNLOCKED";

class DriveLock {
 public:
  DriveLock() = default;

  // Takes the lock on the folder without waiting, in place of any lock this one held: InUse when
  // another holds it, DriveNotReady when there is no such folder. Where it cannot be taken for any
  // other reason, NotLocked with the reason in failure(); unless `goOnUnlocked`, which makes that
  // None with nothing held (the caller warns).
  DosError take(const std::filesystem::path& folder, const HostCalls& calls = {},
                bool goOnUnlocked = false);
  bool held() const { return fd_.open(); }
  // Why the last take could not lock the folder; empty when it did, or another holds it.
  const std::string& failure() const { return failure_; }
  // Whether this lock covers `folder` (the same folder under any name).
  bool covers(const std::filesystem::path& folder) const;
  void release();

 private:
  posix::Descriptor fd_;  // the folder's, which holds the lock while open
  std::string failure_;
};

// Where the lock cannot be taken: "<where> cannot be locked: <why>.", then kUnlockedHint. Where
// the user went on all the same: "<where> is not locked: <why>.", then kUnlockedRisk.
std::string lockRefusal(std::string_view where, const DriveLock& lock);
std::string lockWarning(std::string_view where, const DriveLock& lock);
inline constexpr std::string_view kUnlockedHint =
    "Nothing was changed; KORVA_UNLOCKED=1 goes on without the lock.";
inline constexpr std::string_view kUnlockedRisk = "Another program may write it at the same time.";

// Whether the user asked to go on without a lock that cannot be taken (kUnlockedVariable set).
bool unlockedAllowedByEnvironment();

}  // namespace platform
