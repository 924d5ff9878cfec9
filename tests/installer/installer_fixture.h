#pragma once
// An in-memory PC with A: and C: in temporary folders, and read-back helpers for the installer's
// screens.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <memory>

#include "installer/catalogue.h"
#include "installer/existing_files.h"
#include "installer/key_map.h"
#include "installer/termination.h"
#include "platform/pc/cp437.h"
#include "tests/support/temp_folder.h"

namespace installer_testing {

class InstallerFixture : public ::testing::Test {
 protected:
  testing_support::TestPc tp;
  platform::MemoryPc& pc = *tp.pc;

  // The text of `length` cells from a row and column, as UTF-8.
  std::string cells(int row, int column, int length) const {
    std::string codes;
    for (int c = column; c < column + length; ++c)
      codes += static_cast<char>(pc.screen().at(row, c).ch);
    return platform::cp437::toUtf8(codes);
  }
  std::string row(int r) const { return pc.screen().rowText(r); }
  // A row without its trailing blanks.
  std::string trimmedRow(int r) const {
    std::string text = row(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  bool screenShows(std::string_view text) const {
    return pc.screen().text().find(text) != std::string::npos;
  }
  bool screenBlank() const {
    for (int r = 1; r <= platform::TextScreen::kRows; ++r)
      if (!trimmedRow(r).empty()) return false;
    return true;
  }

  // Puts files of the given catalogue names on C: (contents of the given lengths).
  void putOnC(std::string_view name, size_t length = 100) const {
    tp.c.write(name, std::string(length, 'x'));
  }
  bool onC(std::string_view name) const { return tp.c.exists(name); }
};

inline std::string blanks(size_t n) {
  return std::string(n, ' ');
}

// The existing-files list over the files put on C:.
class ListFixture : public InstallerFixture {
 protected:
  installer::InstallCatalogue catalogue;
  installer::SpecialKeys keys;
  installer::TerminationCode code = installer::TerminationCode::Completed;
  std::unique_ptr<installer::ExistingFilesScreen> list;

  // Puts the files on C:, detects them and sets up a fresh list screen.
  void found(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) putOnC(name);
    restart();
  }
  void restart() {
    list.reset();
    catalogue = installer::InstallCatalogue();
    installer::detectExistingFiles(pc.dos(), catalogue);
    list = std::make_unique<installer::ExistingFilesScreen>(pc, keys, catalogue, code);
    pc.resetBeeps();
  }
  // Runs the resolution (instructions first) until the script is used up.
  void runUntilWaiting(std::string_view script) {
    pc.keys(script);
    EXPECT_THROW(list->run(), platform::ScriptExhausted);
  }
  // Runs the resolution to its end; the script must be used up by then.
  void runToEnd(std::string_view script) {
    pc.keys(script);
    list->run();
    EXPECT_EQ(pc.keysLeft(), 0u) << pc.screen().dump();
  }

  // The row the pointer is drawn on, 0 when there is none or more than one.
  int pointerRow() const {
    int found = 0;
    for (int r = 12; r <= 19; ++r) {
      if (cells(r, 4, 2) == "═►") {
        if (found) return 0;
        found = r;
      }
    }
    return found;
  }
  std::string status(int row) const { return cells(row, 55, 20); }
  std::string message() const { return cells(23, 8, 70); }
  const installer::CatalogueEntry& entry(std::string_view name) const {
    for (const auto& e : catalogue.entries)
      if (e.fileName == name) return e;
    throw std::invalid_argument("not a catalogue file");
  }
};

}  // namespace installer_testing
