#include "platform/dos/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

DriveLock::DriveLock(DriveLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DriveLock& DriveLock::operator=(DriveLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DriveLock::~DriveLock() {
  release();
}

void DriveLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

DosError DriveLock::take(const std::filesystem::path& folder) {
  release();
  // Not O_PATH: a lock needs a descriptor that refers to the folder itself.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fromErrno(errno, false);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    ::close(fd);
    if (error == EWOULDBLOCK) return DosError::InUse;
    if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) return DosError::None;
    return fromErrno(error, false);
  }
  fd_ = fd;
  return DosError::None;
}

}  // namespace platform
