#pragma once
// A tmpfs mounted on a folder for the length of a test, for a disk that really fills up or is
// read-only. Mounting needs root (CAP_SYS_ADMIN); without it reason() says why, for GTEST_SKIP.
// Whatever the test's outcome the folder is unmounted at the end, lazily when something still
// holds a file open in it.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testing_support {

class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& where, std::string size) : where_(where), size_(size) {
    std::filesystem::create_directories(where_);
    if (::geteuid() != 0) {
      reason_ = "needs root to mount a tmpfs";
    } else if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, ("size=" + size_).c_str()) != 0) {
      reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~TmpfsMount() {
    if (mounted_ && ::umount(where_.c_str()) != 0) ::umount2(where_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  bool makeReadOnly() {
    return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                   ("size=" + size_).c_str()) == 0;
  }

 private:
  std::filesystem::path where_;
  std::string size_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace testing_support
