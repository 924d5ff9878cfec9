#pragma once
// An ext2 file system in a small image, loop-mounted on a folder for the length of a test: a
// file system that cannot reserve space without writing (no fallocate). Needs root and the
// ext2 tools; without them reason() says why, for GTEST_SKIP.

#include <unistd.h>

#include <cstdlib>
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
    const std::string make = "truncate -s " + size + " '" + image_ + "' && mkfs.ext2 -q -F '" +
                             image_ + "' >/dev/null 2>&1 && mount -o loop '" + image_ + "' '" +
                             where_.string() + "' 2>/dev/null";
    if (std::system(make.c_str()) != 0) {
      reason_ = "cannot make or mount an ext2 image";
      return;
    }
    mounted_ = true;
  }
  ~Ext2Mount() {
    if (mounted_ && std::system(("umount '" + where_.string() + "'").c_str()) != 0) {
      // Nothing more can be done at the end of a test.
    }
    std::error_code ignored;
    std::filesystem::remove(image_, ignored);
  }
  Ext2Mount(const Ext2Mount&) = delete;
  Ext2Mount& operator=(const Ext2Mount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path where_;
  std::string image_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace testing_support
