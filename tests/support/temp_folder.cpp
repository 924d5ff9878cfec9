/*
 * Gives each test a folder of its own on disk, and builds a PC whose drives are two such folders.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korva-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken away the owner's rights to the folder, which would stop its removal.
  // Errors are dropped because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + std::string(name));
}

std::string TempFolder::read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read test file " + std::string(name));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> TempFolder::files() const {
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    const std::string name = entry.path().filename().string();
    found[name] = read(name);
  }
  return found;
}

// folders() reads a and c, so both must be declared before pc in the struct: members are built in
// that order.
TestPc::TestPc() : pc(std::make_unique<platform::MemoryPc>(platform::Dos(folders()))) {}

platform::Dos::Folders TestPc::folders() const {
  platform::Dos::Folders f;
  // Index 0 is A: and index 2 is C:, counting from the letter A.
  f[0] = a.path();
  f[2] = c.path();
  return f;
}

}  // namespace testing_support
