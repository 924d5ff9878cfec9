// The installer and the configurator meeting on one C:. The first writer is held at a step of its
// writing (through its DOS layer's fault hook) while the second starts: the second is refused
// before it has touched anything and says so, the first finishes and says so, and no file is lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "configurator/config/writer.h"
#include "configurator/flow/configurator.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/scripting.h"
#include "installer/installer.h"
#include "installer/unattended.h"
#include "platform/dos/drive_lock.h"
#include "tests/configurator/config/file_images.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::DosError;
using platform::FileOp;
using testing_support::TempFolder;

enum class Writer { Configurator, Import, InstallerScreens, InstallerRun };

const char* nameOf(Writer w) {
  switch (w) {
    case Writer::Configurator:
      return "the configurator";
    case Writer::Import:
      return "an import";
    case Writer::InstallerScreens:
      return "the installer's screens";
    case Writer::InstallerRun:
      return "the installer's run";
  }
  return "";
}

bool isInstaller(Writer w) {
  return w == Writer::InstallerScreens || w == Writer::InstallerRun;
}

platform::Dos::Folders onlyC(const TempFolder& c) {
  platform::Dos::Folders folders;
  folders[2] = c.path();
  return folders;
}

struct Outcome {
  int status = -1;
  std::string said;        // the screen's first rows, or what a command printed on both streams
  std::string shown = {};  // the screen's rows, each ending in a newline
};

std::string screenSays(const platform::TextScreen& screen) {
  std::string said;
  for (int row = 1; row <= 2; ++row) {
    std::string text = screen.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) said += text + "\n";
  }
  return said;
}

// The configurator from the title to END, with the system files missing and written all the same.
constexpr std::string_view kConfiguratorEnd = "{Enter}{Enter}quartz{Enter}6{Enter}yn";
// The installer's list: the instructions, CONFIG.1KR renamed to CONFIG.OLD, Enter.
constexpr std::string_view kInstallerRename = "{Enter}{F2}config.old{Enter}{Enter}";

std::string screenShows(const platform::TextScreen& screen) {
  std::string shown;
  for (int row = 1; row <= 25; ++row) {
    std::string text = screen.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    shown += text + "\n";
  }
  return shown;
}

// The writer on a PC with drive C: `c`, and D: `d` when given.
Outcome runWriter(Writer writer, const TempFolder& c, platform::FaultHook hook = nullptr,
                  std::string_view keys = "", bool allocate = false, std::string file = "",
                  std::string json = "", const TempFolder* d = nullptr) {
  platform::Dos::Folders folders = onlyC(c);
  if (d) folders[3] = d->path();
  platform::Dos dos(std::move(folders));
  dos.faultHook = std::move(hook);
  Outcome outcome;
  std::ostringstream out, err;
  switch (writer) {
    case Writer::Configurator: {
      platform::MemoryPc pc(std::move(dos));
      pc.keys(keys.empty() ? kConfiguratorEnd : keys);
      try {
        outcome.status = flow::runConfigurator(pc);
      } catch (const platform::ScriptExhausted&) {
        // It went on as if alone: the status stays -1.
      }
      outcome.said = screenSays(pc.screen());
      outcome.shown = screenShows(pc.screen());
      return outcome;
    }
    case Writer::Import: {
      if (json.empty()) {
        config::Configuration imported = config_testing::defaults();
        imported.processorControlOption = "Y";
        json = scripting::exportConfiguration(imported);
      }
      std::istringstream in(json);
      scripting::ImportOptions options{
          "-", {file, nullptr}, allocate, [] { return std::optional<std::string>("QUARTZ"); }, &in};
      outcome.status = scripting::importCommand(dos, options, out, err);
      break;
    }
    case Writer::InstallerScreens: {
      platform::MemoryPc pc(std::move(dos));
      pc.keys(kInstallerRename);
      try {
        outcome.status = installer::Installer(pc).run();
      } catch (const platform::ScriptExhausted&) {
      }
      outcome.said = screenSays(pc.screen());
      return outcome;
    }
    case Writer::InstallerRun: {
      installer::Answers answers;
      answers.rename = {"CONFIG.1KR=CONFIG.OLD"};
      answers.saveAll = true;
      outcome.status = installer::runInstallation(dos, answers, "korva-installer", out, err);
      break;
    }
  }
  outcome.said = out.str() + err.str();
  return outcome;
}

// Where each writer is held while the other starts: the configurator's writers at the flush of
// the work file, the installer's screens at the rename, its run at the batch file's creation.
bool holdsHere(Writer w, FileOp op, const platform::DosName& name) {
  switch (w) {
    case Writer::Configurator:
    case Writer::Import:
      return op == FileOp::Sync && name.fileName() == "CONFIG.UT1";
    case Writer::InstallerScreens:
      return op == FileOp::Rename && name.fileName() == "CONFIG.1KR";
    case Writer::InstallerRun:
      return op == FileOp::Create && name.base == "TKRVALC";
  }
  return false;
}

// What a refused writer says, and its status.
Outcome refused(Writer w, const TempFolder& c) {
  const std::string inUse = "A configurator or installer is using this drive.";
  switch (w) {
    case Writer::Configurator:
      return {flow::kExitFailed, inUse + "\n"};
    case Writer::Import:
      return {scripting::kCommandFileError, "krvacon: " + inUse +
                                                "\nkrvacon: " + (c / "CONFIG.1KR").string() +
                                                " has not been changed.\n"};
    case Writer::InstallerScreens:
      return {installer::kDriveHeld, inUse + "\nNothing on the C disk was changed.\n"};
    case Writer::InstallerRun:
      return {installer::kDriveHeld, "korva-installer: " + inUse +
                                         "\nkorva-installer: Nothing on the C disk was changed.\n"};
  }
  return {};
}

TEST(WritersOfOneDrive, AnInstallerAndAConfiguratorNeverWriteAtOnce) {
  const struct {
    Writer first, second;
  } cases[] = {
      {Writer::InstallerScreens, Writer::Configurator},
      {Writer::InstallerRun, Writer::Configurator},
      {Writer::Configurator, Writer::InstallerScreens},
      {Writer::Configurator, Writer::InstallerRun},
      {Writer::Import, Writer::InstallerScreens},
      {Writer::Import, Writer::InstallerRun},
      {Writer::InstallerScreens, Writer::Import},
      {Writer::InstallerRun, Writer::Import},
      {Writer::InstallerScreens, Writer::InstallerRun},
      {Writer::InstallerRun, Writer::InstallerScreens},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(nameOf(test.first)) + ", then " + nameOf(test.second));
    TempFolder c;
    const std::string original = config::encodeConfiguration(config_testing::defaults());
    c.write("CONFIG.1KR", original);
    std::string meant;  // the work file the configurator's writer has just written
    std::map<std::string, std::string> before, after;
    Outcome second;
    bool raced = false;
    auto hold = [&](FileOp op, const platform::DosName& name) {
      if (!raced && holdsHere(test.first, op, name)) {
        raced = true;
        if (c.exists("CONFIG.UT1")) meant = c.read("CONFIG.UT1");
        before = c.files();
        second = runWriter(test.second, c);
        after = c.files();
      }
      return DosError::None;
    };
    const Outcome first = runWriter(test.first, c, hold);

    EXPECT_TRUE(raced);
    if (!raced) continue;
    const Outcome expected = refused(test.second, c);
    EXPECT_EQ(second.status, expected.status);
    EXPECT_EQ(second.said, expected.said);
    EXPECT_TRUE(before == after) << "the refused writer touched the drive";

    EXPECT_FALSE(c.exists("CONFIG.UT1"));
    if (isInstaller(test.first)) {
      EXPECT_EQ(first.status, 0) << first.said;
      EXPECT_EQ(first.said, test.first == Writer::InstallerRun
                                ? "korva-installer: wrote " + (c / "TKRVALC.BAT").string() + "\n"
                                : "");
      EXPECT_TRUE(c.read("CONFIG.OLD") == original);
      EXPECT_FALSE(c.exists("CONFIG.1KR"));
      EXPECT_TRUE(c.read("TKRVALC.BAT").starts_with("LOADEX TKRVADD2\r\n"));
      EXPECT_FALSE(c.exists("TKRVALC.TMP"));
    } else {
      EXPECT_EQ(first.status,
                test.first == Writer::Configurator ? flow::kExitWritten : scripting::kCommandDone)
          << first.said;
      EXPECT_FALSE(meant.empty());
      EXPECT_TRUE(c.read("CONFIG.1KR") == meant);
      EXPECT_FALSE(c.exists("CONFIG.OLD"));
      EXPECT_FALSE(c.exists("TKRVALC.BAT"));
    }
  }
}

// END allocating a minidisk file and an import allocating on the same drive for a FILE
// elsewhere: the one that comes second is refused before it has allocated or written anything,
// so that neither removes or reports a file the other made. On C: the configurator's run holds the
// drive from its start; on D: END takes the drive's lock before it allocates there.
TEST(WritersOfOneDrive, AnImportAllocatingForAFileElsewhereAndEndOnThatDriveNeverMeet) {
  auto holdAtAllocation = [](const platform::DosName& name, FileOp op) {
    return op == FileOp::Allocate && name.fileName() == "MAINT.191";
  };
  for (const char drive : {'C', 'D'}) {
    const std::string letter(1, drive);
    // From the menu: user MAINT with minidisk 191 of 100 blocks on the drive, then END, which
    // asks to allocate it (Y) and whether to go back to the configurator (N).
    const std::string endAllocating =
        "{Enter}{Enter}quartz{Enter}3{Enter}{Enter}maint{Tab}openup{Tab}1024{Enter}2{Enter}{Enter}"
        "191" +
        letter + "100{Tab}w{Enter}{F3}6{Enter}ynyn";
    config::Configuration imported = config_testing::defaults();
    imported.entry(0, 0) = {config::padTo("MAINT", 8), "MPW", "1024", "", "", "", "", ""};
    imported.entry(0, 1) = {"M", "191", letter, "100", "W", "", "", ""};
    const std::string json = scripting::exportConfiguration(imported);
    for (Writer first : {Writer::Configurator, Writer::Import}) {
      SCOPED_TRACE(letter + ": " + nameOf(first) + " first");
      TempFolder c, d, elsewhere;
      const TempFolder& target = drive == 'C' ? c : d;
      const std::string original = config::encodeConfiguration(config_testing::defaults());
      c.write("CONFIG.1KR", original);
      const std::string file = (elsewhere / "other.1kr").string();
      Outcome second;
      std::map<std::string, std::string> before, after;
      bool raced = false;
      auto hold = [&](FileOp op, const platform::DosName& name) {
        if (!raced && holdAtAllocation(name, op)) {
          raced = true;
          before = target.files();
          second =
              first == Writer::Configurator
                  ? runWriter(Writer::Import, c, nullptr, "", true, file, json, &d)
                  : runWriter(Writer::Configurator, c, nullptr, endAllocating, false, "", "", &d);
          after = target.files();
        }
        return DosError::None;
      };
      const Outcome done =
          first == Writer::Configurator
              ? runWriter(Writer::Configurator, c, hold, endAllocating, false, "", "", &d)
              : runWriter(Writer::Import, c, hold, "", true, file, json, &d);
      EXPECT_TRUE(raced);
      if (!raced) continue;
      EXPECT_TRUE(before == after) << "the refused writer touched " << letter << ":";
      EXPECT_EQ(std::filesystem::file_size(target / "MAINT.191"), 51200u);
      if (first == Writer::Configurator) {
        EXPECT_EQ(second.status, scripting::kCommandFileError);
        EXPECT_EQ(second.said, "krvacon: Drive " + letter +
                                   ": is in use. A configurator or installer is using "
                                   "this drive.\nkrvacon: " +
                                   file + " has not been changed.\n");
        EXPECT_FALSE(elsewhere.exists("other.1kr"));
        EXPECT_EQ(done.status, flow::kExitWritten) << done.said;
        EXPECT_FALSE(c.read("CONFIG.1KR") == original);
        continue;
      }
      EXPECT_TRUE(c.read("CONFIG.1KR") == original) << "the refused END wrote";
      if (drive == 'C') {
        EXPECT_EQ(second.status, flow::kExitFailed);
        EXPECT_EQ(second.said, "A configurator or installer is using this drive.\n");
      } else {
        // Refused at END, it waits at its message to go back to the menu.
        EXPECT_NE(second.shown.find(" ALLOCATING MINIDISKS\n\nDrive D: is in use. A configurator "
                                    "or installer is using this drive.\nNo minidisk file was "
                                    "created or enlarged.\nConfiguration file NOT written. "
                                    "CONFIG.1KR has not been changed.\n"),
                  std::string::npos)
            << second.shown;
      }
      EXPECT_EQ(done.status, scripting::kCommandDone) << done.said;
      EXPECT_NE(done.said.find(letter + ":MAINT.191 allocated: 100 blocks\n"), std::string::npos)
          << done.said;
      EXPECT_NE(done.said.find(file + " written\n"), std::string::npos);
      // What the import wrote names a file that is there.
      platform::Dos::Folders folders = onlyC(c);
      folders[3] = d.path();
      platform::Dos dos(std::move(folders));
      std::ostringstream out, err;
      scripting::checkCommand(dos, scripting::CheckOptions{{file, nullptr}, false}, out, err);
      EXPECT_EQ((out.str() + err.str()).find("does not exist"), std::string::npos)
          << out.str() << err.str();
    }
  }
}

// A drive that is not ready when END takes its locks, and is ready when the user retries at the
// question about it: END locks it before it allocates there, and allocates nothing there while
// another writer holds it.
TEST(WritersOfOneDrive, EndLocksADriveThatBecomesReadyBeforeItAllocatesThere) {
  // From the menu: user MAINT with minidisk 191 of 100 blocks on D:, then END (sure, and on past
  // the missing system files) up to its question about D:.
  const std::string toTheQuestion =
      "{Enter}{Enter}quartz{Enter}3{Enter}{Enter}maint{Tab}openup{Tab}1024{Enter}2{Enter}{Enter}"
      "191D100{Tab}w{Enter}{F3}6{Enter}yn";
  for (const bool heldElsewhere : {false, true}) {
    SCOPED_TRACE(heldElsewhere ? "held by another writer" : "free");
    TempFolder c, d;
    c.write("CONFIG.1KR", config::encodeConfiguration(config_testing::defaults()));
    const std::filesystem::path drive = d / "drive";
    platform::Dos::Folders folders = onlyC(c);
    folders[3] = drive;
    platform::DriveLock other;
    std::optional<DosError> otherWhileAllocating;
    platform::Dos dos(std::move(folders));
    dos.faultHook = [&](FileOp op, const platform::DosName& name) {
      if (op == FileOp::Allocate && name.fileName() == "MAINT.191")
        otherWhileAllocating = platform::DriveLock().take(drive);
      return DosError::None;
    };
    platform::MemoryPc pc(std::move(dos));
    pc.keys(toTheQuestion).meanwhile([&] {
      std::filesystem::create_directory(drive);
      if (heldElsewhere) {
        EXPECT_EQ(other.take(drive), DosError::None);
      }
    });
    // Retry, allocate, and back to the configurator after a problem.
    std::string shown;
    pc.keys("ny").meanwhile([&] { shown = screenShows(pc.screen()); }).keys("y");
    try {
      flow::runConfigurator(pc);
    } catch (const platform::ScriptExhausted&) {
    }
    if (heldElsewhere) {
      EXPECT_FALSE(std::filesystem::exists(drive / "MAINT.191"));
      EXPECT_NE(shown.find("Drive D: is in use. A configurator or installer is using this drive.\n"
                           "This minidisk file was not created or enlarged.\n"),
                std::string::npos)
          << shown;
      continue;
    }
    EXPECT_EQ(std::filesystem::file_size(drive / "MAINT.191"), 51200u) << shown;
    EXPECT_EQ(otherWhileAllocating, DosError::InUse) << "D: was allocated on without its lock";
  }
}

}  // namespace
