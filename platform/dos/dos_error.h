#pragma once
// The DOS conditions a file service can end in, and how host errors map onto them.

#include <string_view>

namespace platform {

enum class DosError {
  None,
  FileNotFound,
  InvalidName,     // not a DOS name
  DriveNotReady,   // no folder for the drive, or the folder does not exist
  WriteProtected,  // EROFS, or EACCES/EPERM on a write
  AccessDenied,    // EACCES/EPERM on a read
  LinkRefused,     // a symbolic link that is not followed; described as access denied too
  DiskFull,        // ENOSPC, EDQUOT
  DeviceIo,        // EIO
  FileExists,
  TooManyFiles,  // EMFILE, ENFILE
  NotAFile,      // a pipe, device or socket where a file should be
  Folder,        // a folder where a file should be: to DOS a directory entry, never a file
  InUse,         // another program holds the drive's lock (DriveLock)
  NotLocked,     // the drive's lock cannot be taken at all (DriveLock::failure says why)
  Other,
};

// Plain words for a condition ("disk full", "drive not ready", ...).
std::string_view describe(DosError error);

// Maps a host errno; `writing` tells whether the failed call was meant to change the disk.
DosError fromErrno(int error, bool writing);

}  // namespace platform
