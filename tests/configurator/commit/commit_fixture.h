#pragma once
// A configurator on the in-memory PC with the default configuration, and helpers that fill it
// the way the user screens would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"
#include "tests/configurator/config/file_images.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace commit_testing {

struct Configurator {
  testing_support::TestPc machine;  // A: and C: in temporary folders, B: and D: not ready
  std::unique_ptr<platform::MemoryPc> own;
  platform::MemoryPc& pc;
  forms::Forms forms;
  config::Configuration configuration;

  Configurator() : pc(*machine.pc), forms(pc) { config::setDefaults(configuration); }
  // A PC with other drives than the usual ones.
  explicit Configurator(platform::Dos::Folders folders)
      : own(std::make_unique<platform::MemoryPc>(platform::Dos(std::move(folders)))),
        pc(*own),
        forms(pc) {
    config::setDefaults(configuration);
  }

  int addUser(std::string_view userId) {
    int slot = configuration.addUser();
    configuration.userId(slot) = config::padTo(userId, 8);
    return slot;
  }
  // As the minidisk screen stores it: every field at its width, marked as changed.
  int addMinidisk(int slot, std::string_view address, std::string_view drive,
                  std::string_view blocks, bool changed = true) {
    int e = configuration.addDevice(slot, true);
    configuration.entry(slot, e) = {
        "M", std::string(address), std::string(drive),   config::padTo(blocks, 5),
        "W", config::padTo("", 8), config::padTo("", 8), changed ? "C" : ""};
    return e;
  }
  int addLink(int slot, std::string_view owner, std::string_view ownerAddress,
              std::string_view address) {
    int e = configuration.addDevice(slot, false);
    config::Entry& link = configuration.entry(slot, e);
    link[config::device::deviceKind] = "L";
    link[config::device::ownerUserId] = config::padTo(owner, 8);
    link[config::device::ownerVirtualAddress] = std::string(ownerAddress);
    link[config::device::linkVirtualAddress] = std::string(address);
    link[config::device::linkAccessMode] = "R";
    return e;
  }
  // The five system files that END looks for, on C:.
  void createSystemFiles() {
    for (const char* name : config_testing::kSystemFileNames) machine.c.write(name, "x");
  }

  std::string row(int r) const { return testing_support::trimmedRow(pc.screen(), r); }
  // Rows from `first` on, without trailing blanks, up to the last row that is not empty.
  std::vector<std::string> rows(int first = 2, int last = 24) const {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r) out.push_back(row(r));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  std::string screen() const { return pc.screen().dump(); }
};

// A PC whose C: is `c` and whose other drives are not ready.
inline platform::Dos::Folders onlyC(const std::filesystem::path& c) {
  platform::Dos::Folders folders;
  folders[2] = c;
  return folders;
}

}  // namespace commit_testing
