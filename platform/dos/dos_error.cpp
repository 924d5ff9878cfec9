/*
 * Turns a host errno into a DosError and a DosError into words, without keeping any state.
 * DriveNotReady, InUse and NotLocked never come out of the errno mapping, so code that detects
 * them must set them itself.
 */
#include "platform/dos/dos_error.h"

#include <cerrno>

namespace platform {

std::string_view describe(DosError error) {
  // Has no default label, so a compiler that checks enum switches can report a condition added
  // without words.
  switch (error) {
    case DosError::None:
      return "no error";
    case DosError::FileNotFound:
      return "file not found";
    case DosError::InvalidName:
      return "invalid file name";
    case DosError::DriveNotReady:
      return "drive not ready";
    case DosError::WriteProtected:
      return "disk write-protected";
    case DosError::AccessDenied:
    case DosError::LinkRefused:  // to the user it is a file they may not read, as on DOS
      return "access denied";
    case DosError::DiskFull:
      return "disk full";
    case DosError::DeviceIo:
      return "device input/output error";
    case DosError::FileExists:
      return "file already exists";
    case DosError::TooManyFiles:
      return "too many files open";
    case DosError::NotAFile:
    case DosError::Folder:
      return "not a regular file (a folder, pipe or device)";
    case DosError::InUse:
      return "in use by another program";
    case DosError::NotLocked:
      return "cannot be locked";
    case DosError::Other:
      break;
  }
  return "unexpected error";
}

DosError fromErrno(int error, bool writing) {
  switch (error) {
    case 0:
      return DosError::None;
    case ENOENT:
    // Part of the path is not a folder, so no file can exist beneath it.
    case ENOTDIR:
      return DosError::FileNotFound;
    case ENOSPC:
    case EDQUOT:
      return DosError::DiskFull;
    case EROFS:
      return DosError::WriteProtected;
    case EACCES:
    case EPERM:
      // EACCES gives "disk write-protected" when writing is true, "access denied" when it is
      // false.
      return writing ? DosError::WriteProtected : DosError::AccessDenied;
    case EIO:
      return DosError::DeviceIo;
    case EEXIST:
      return DosError::FileExists;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
      return DosError::InvalidName;
    // Also what open reports for a link under O_NOFOLLOW.
    case ELOOP:
      return DosError::LinkRefused;
    case EISDIR:
      return DosError::Folder;
    // A non-blocking open for writing of a pipe nobody reads ends here, as does opening a socket.
    case ENXIO:
      return DosError::NotAFile;
    default:
      return DosError::Other;
  }
}

}  // namespace platform
