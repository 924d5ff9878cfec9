/*
 * Closes a held descriptor once and carries a write through to its end, reporting failures as
 * errno values.
 */
#include "platform/posix/descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace platform::posix {

void Descriptor::reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

int Descriptor::close() {
  if (fd_ < 0) return 0;
  // Released first, so the destructor does not close the number again even when close fails.
  const int rc = ::close(release());
  return rc == 0 ? 0 : errno;
}

int writeAll(int fd, std::string_view bytes, std::optional<off_t> offset) {
  while (!bytes.empty()) {
    const ssize_t n = offset ? ::pwrite(fd, bytes.data(), bytes.size(), *offset)
                             : ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Retrying a write that makes no progress could loop forever.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
    if (offset) *offset += n;
  }
  return 0;
}

}  // namespace platform::posix
