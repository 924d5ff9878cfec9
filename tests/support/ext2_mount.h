#pragma once
// An ext2 file system in a small image, loop-mounted on a folder for the length of a test: a
// file system that cannot reserve space without writing (no fallocate). Needs root and the
// ext2 tools; without them reason() says why, for GTEST_SKIP. Whatever the test's outcome the
// folder is unmounted at the end (lazily when something still holds a file open in it, so that
// the image and its loop device go as soon as that is closed): close what the test opened on
// the file system before this is destroyed, i.e. declare it after this.

#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace testing_support {

class Ext2Mount {
 public:
  Ext2Mount(const std::filesystem::path& where, const std::string& size) : where_(where) {
    image_ = where_.string() + ".img";
    std::filesystem::create_directories(where_);
    if (::geteuid() != 0) {
      reason_ = "needs root to mount an ext2 image";
      return;
    }
    if (!run("truncate -s " + size + " '" + image_ + "'", "cannot make the image") ||
        !run("mkfs.ext2 -q -F '" + image_ + "'", "cannot make an ext2 file system") ||
        !run("mount -o loop '" + image_ + "' '" + where_.string() + "'",
             "cannot mount the ext2 image"))
      return;
    mounted_ = true;
  }
  ~Ext2Mount() {
    if (mounted_ && ::umount(where_.c_str()) != 0) ::umount2(where_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(image_, ignored);
  }
  Ext2Mount(const Ext2Mount&) = delete;
  Ext2Mount& operator=(const Ext2Mount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

 private:
  // Runs `command`; on failure the reason is `step` and what the command said.
  bool run(const std::string& command, const std::string& step) {
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
      reason_ = step + ": " + std::strerror(errno);
      return false;
    }
    std::string said;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) said += buffer.data();
    const int status = ::pclose(pipe);
    if (status == 0) return true;
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    reason_ = step + (said.empty() ? " (status " + std::to_string(status) + ")" : ": " + said);
    return false;
  }

  std::filesystem::path where_;
  std::string image_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace testing_support
