#include "platform/dos/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform {

void DriveLock::release() {
  fd_.reset();
}

DosError DriveLock::take(const std::filesystem::path& folder, const HostCalls& calls,
                         bool goOnUnlocked) {
  release();
  failure_.clear();
  auto cannot = [&](std::string why) {
    failure_ = std::move(why);
    return goOnUnlocked ? DosError::None : DosError::NotLocked;
  };
  // Not O_PATH: a lock needs a descriptor that refers to the folder itself.
  posix::Descriptor fd(calls.openFolder(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.open()) {
    const DosError error = fromErrno(errno, false);
    // No folder, nothing to lock and nothing to write in: what comes next says so.
    if (error == DosError::FileNotFound) return DosError::DriveNotReady;
    return cannot(std::string(describe(error)));
  }
  while (calls.flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EWOULDBLOCK) return DosError::InUse;
    // A network file system without a lock daemon says ENOLCK; some others have no flock.
    if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL)
      return cannot("the file system takes no locks");
    return cannot(std::string(describe(fromErrno(error, false))));
  }
  fd_ = std::move(fd);
  return DosError::None;
}

bool DriveLock::covers(const std::filesystem::path& folder) const {
  struct stat mine {};
  struct stat other {};
  return fd_.open() && ::fstat(fd_.get(), &mine) == 0 && ::stat(folder.c_str(), &other) == 0 &&
         mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

std::string lockRefusal(std::string_view where, const DriveLock& lock) {
  return std::string(where) + " cannot be locked: " + lock.failure() + ".";
}

std::string lockWarning(std::string_view where, const DriveLock& lock) {
  return std::string(where) + " is not locked: " + lock.failure() + ".";
}

bool unlockedAllowedByEnvironment() {
  const char* value = std::getenv(std::string(kUnlockedVariable).c_str());
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace platform
