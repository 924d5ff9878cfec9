#pragma once
// File descriptors of the host: one that closes itself, and a write that writes everything.

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace platform::posix {

// Owns a descriptor and closes it on every way out; -1 holds none.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes what it holds (if anything) and holds `fd` instead.
  void reset(int fd = -1);
  // Closes now; close(2)'s errno, or 0. A file whose close fails may not be on the disk.
  int close();

 private:
  int fd_ = -1;
};

// Writes all of `bytes` (at `offset` through pwrite, else where the descriptor stands), again
// after a short write or EINTR. 0 when everything was written, else the errno of the failure.
// Safe in a signal handler.
int writeAll(int fd, std::string_view bytes, std::optional<off_t> offset = std::nullopt);

}  // namespace platform::posix
