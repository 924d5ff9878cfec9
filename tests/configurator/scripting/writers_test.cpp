// Two writers of one drive meeting: the first is held at the flush of its work file while the
// second starts. The second is refused before it has touched anything, the first finishes and
// says so, and CONFIG.1KR is the first one's file, whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "configurator/config/writer.h"
#include "configurator/flow/configurator.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/scripting.h"
#include "tests/configurator/config/file_images.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using platform::DosError;
using platform::FileOp;
using testing_support::TempFolder;

constexpr std::string_view kToMenu = "{Enter}{Enter}quartz{Enter}";
// END with the system files missing, written all the same.
constexpr std::string_view kEnd = "6{Enter}yn";

enum class Writer { Screens, Import };

const char* nameOf(Writer w) {
  return w == Writer::Screens ? "the screens" : "an import";
}

struct Outcome {
  int status = -1;
  std::string said;  // the screen's first row, or what the import printed on standard output
  std::string err;   // and on standard error
};

platform::Dos::Folders onlyC(const TempFolder& c) {
  platform::Dos::Folders folders;
  folders[2] = c.path();
  return folders;
}

std::string importedJson() {
  config::Configuration c = config_testing::defaults();
  c.processorControlOption = "Y";
  return scripting::exportConfiguration(c);
}

// Runs one writer to its end on C:; `hook` is its DOS layer's fault hook.
Outcome runWriter(Writer writer, const TempFolder& c, platform::FaultHook hook = nullptr) {
  platform::Dos dos(onlyC(c));
  dos.faultHook = std::move(hook);
  Outcome outcome;
  if (writer == Writer::Screens) {
    platform::MemoryPc pc(std::move(dos));
    pc.keys(std::string(kToMenu) + std::string(kEnd));
    try {
      outcome.status = flow::runConfigurator(pc);
    } catch (const platform::ScriptExhausted&) {
      // It went on as if alone: the status stays -1.
    }
    outcome.said = pc.screen().rowText(1);
    outcome.said.erase(outcome.said.find_last_not_of(' ') + 1);
    return outcome;
  }
  std::istringstream json(importedJson());
  scripting::ImportOptions options{
      "-", {}, false, [] { return std::optional<std::string>("QUARTZ"); }, &json};
  std::ostringstream out, err;
  outcome.status = scripting::importCommand(dos, options, out, err);
  outcome.said = out.str();
  outcome.err = err.str();
  return outcome;
}

TEST(TwoWriters, TheSecondIsRefusedUntouchedAndTheFirstOnesFileIsWhole) {
  const struct {
    Writer first, second;
  } cases[] = {{Writer::Screens, Writer::Screens},
               {Writer::Screens, Writer::Import},
               {Writer::Import, Writer::Screens},
               {Writer::Import, Writer::Import}};
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(nameOf(test.first)) + ", then " + nameOf(test.second));
    TempFolder c;
    c.write("CONFIG.1KR", config::encodeConfiguration(config_testing::defaults()));
    std::string meant;  // the work file the first writer has just written
    std::map<std::string, std::string> before, after;
    Outcome second;
    bool raced = false;
    auto holdAtFlush = [&](FileOp op, const platform::DosName& name) {
      if (op == FileOp::Sync && name.fileName() == "CONFIG.UT1" && !raced) {
        raced = true;
        meant = c.read("CONFIG.UT1");
        before = c.files();
        second = runWriter(test.second, c);
        after = c.files();
      }
      return DosError::None;
    };
    const Outcome first = runWriter(test.first, c, holdAtFlush);

    ASSERT_TRUE(raced);
    EXPECT_EQ(second.status,
              test.second == Writer::Screens ? flow::kExitFailed : scripting::kCommandFileError);
    const std::string configFile = (c / "CONFIG.1KR").string();
    EXPECT_EQ(second.said + second.err,
              test.second == Writer::Screens
                  ? "A configurator or installer is using this drive."
                  : "krvacon: A configurator or installer is using this drive.\n"
                    "krvacon: " +
                        configFile + " has not been changed.\n");
    EXPECT_TRUE(before == after) << "the refused writer touched the drive";

    EXPECT_EQ(first.status,
              test.first == Writer::Screens ? flow::kExitWritten : scripting::kCommandDone)
        << first.said;
    if (test.first == Writer::Import) {
      EXPECT_EQ(first.said, configFile + " written\n");
    }
    EXPECT_TRUE(c.read("CONFIG.1KR") == meant);
    EXPECT_EQ(meant.size() % 1280, 0u);
    EXPECT_FALSE(c.exists("CONFIG.UT1"));
  }
}

// The start-up reservation is there to be given up for END's write: nothing may keep its blocks.
TEST(FullDisk, EndOnADiskFilledAtTheMenuWritesTheConfiguration) {
  TempFolder c;
  testing_support::TmpfsMount disk(c.path(), "256k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  platform::MemoryPc pc{platform::Dos(onlyC(c))};
  pc.keys(kToMenu)
      .meanwhile([&] {
        std::ofstream filler(c / "FILLER", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
        filler.clear();
        while (filler.put('x') && filler.flush()) {
        }
      })
      .keys(kEnd);
  EXPECT_EQ(flow::runConfigurator(pc), flow::kExitWritten) << pc.screen().dump();
  EXPECT_EQ(pc.keysLeft(), 0u);
  EXPECT_EQ(std::filesystem::file_size(c / "CONFIG.1KR"), 2560u);
  EXPECT_FALSE(c.exists("CONFIG.UT1"));
}

// A named FILE on a disk too full for the new version: the old one stays whole, nothing is left
// beside it, and the import says it wrote nothing.
TEST(FullDisk, AnImportToANamedFileThatDoesNotFitKeepsTheOldFile) {
  TempFolder c, elsewhere;
  testing_support::TmpfsMount disk(elsewhere.path(), "16k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const std::string old = config::encodeConfiguration(config_testing::defaults());
  elsewhere.write("saved.1kr", old);
  {
    std::ofstream filler(elsewhere / "FILLER", std::ios::binary);
    while (filler.put('x') && filler.flush()) {
    }
  }
  config::Configuration bigger = config_testing::defaults();
  for (int slot = 0; slot < 10; ++slot)
    bigger.entry(slot, 0) = {
        config::padTo("U" + std::to_string(slot), 8), "PW", "512", "", "", "", "", ""};
  std::istringstream json(scripting::exportConfiguration(bigger));
  const std::string path = (elsewhere / "saved.1kr").string();
  scripting::ImportOptions options{
      "-", {path, nullptr}, false, [] { return std::optional<std::string>("QUARTZ"); }, &json};
  std::ostringstream out, err;
  EXPECT_EQ(scripting::importCommand(platform::Dos(onlyC(c)), options, out, err),
            scripting::kCommandFileError);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("krvacon: cannot write " + path + ": "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("krvacon: " + path + " has not been changed.\n"), std::string::npos);
  EXPECT_TRUE(elsewhere.read("saved.1kr") == old);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(elsewhere.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FILLER", "saved.1kr"}));
}

}  // namespace
