#pragma once
// Test helpers: a temporary folder removed at the end of the test, and an in-memory PC whose
// drives are such folders.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/testing/memory_pc.h"

namespace testing_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const { return std::filesystem::exists(path_ / name); }
  // Every file of the folder with its bytes, to see what a run changed.
  std::map<std::string, std::string> files() const;

 private:
  std::filesystem::path path_;
};

// An in-memory PC with C: (and optionally A:, B:, D:) in temporary folders.
struct TestPc {
  TempFolder c;
  TempFolder a;
  std::unique_ptr<platform::MemoryPc> pc;

  // Drives A: and C: have folders; B: and D: are not ready.
  TestPc();
  platform::Dos::Folders folders() const;
};

}  // namespace testing_support
