/*
 * Runs the import, show, export and history commands in process against a temporary drive and
 * checks their exit status, printed text and the bytes left on disk. A configuration is first
 * written straight to the drive; an import or restore then replaces it and moves the replaced file
 * into the history as version 1, pushing older versions up by one. The password the commands
 * receive comes from one shared field, so a test has to change it at the right moment between
 * commands.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "configurator/config/files.h"
#include "configurator/config/history.h"
#include "configurator/config/writer.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/scripting.h"
#include "tests/configurator/commit/commit_fixture.h"
#include "tests/configurator/config/file_images.h"
#include "tests/configurator/scripting/command_outcome.h"

namespace {

using config::Configuration;
using config::padTo;
using scripting::HistoryVerb;

using scripting_testing::Outcome;

// MAINT with a minidisk, GUEST with a link to it; the system files are on C:, so that END's
// checks let every version through.
Configuration twoUsers() {
  Configuration c = config_testing::defaults();
  c.entry(0, 0) = {padTo("MAINT", 8), "MPW", "1024", "", "", "", "", ""};
  c.entry(0, 1) = {"M", "191", "C", "100", "W", "", "", ""};
  c.entry(1, 0) = {padTo("GUEST", 8), "GPW", "512", "", "", "", "", ""};
  c.entry(1, 1) = {"L", "MAINT   ", "191", "192", "R", "", "", ""};
  return c;
}

// GoogleTest builds a new fixture for each test, so files, history and the typed password never
// carry over from one test to the next.
class HistoryCommand : public ::testing::Test {
 protected:
  HistoryCommand() {
    for (const char* name : {"KN.1KR", "VELD.1KR", "SWAP.1KR", "KNMSG.1KR", "TWS.1KR", "ZORAK.1KR",
                             "PREPX.EXE", "CONSOLEX.EXE", "DATAXFER.EXE", "MAINT.191"})
      t.machine.c.write(name, "");
    // Replaces the empty file the loop has just made: 100 blocks of 512 bytes, 51,200 in all, to
    // agree with the count of 100 in MAINT's device entry.
    t.machine.c.write("MAINT.191", std::string(100 * 512, '\0'));
  }
  std::string file() const { return t.machine.c.read("CONFIG.1KR"); }
  platform::Dos& drives() { return t.pc.dos(); }

  Outcome run(const std::function<int(std::ostream&, std::ostream&)>& command) {
    return scripting_testing::run(command);
  }
  // The configuration travels as JSON through the stream that stands in for "-". An empty path
  // means CONFIG.1KR on C:; otherwise the named file is the one replaced.
  Outcome import(const Configuration& c, std::string path = "") {
    std::istringstream in(scripting::exportConfiguration(c));
    scripting::ImportOptions options{"-", {std::move(path), nullptr}, false, password(), &in};
    return run([&](std::ostream& o, std::ostream& e) {
      return scripting::importCommand(drives(), options, o, e);
    });
  }
  // List is called with number 0 because it needs no version; for the other verbs 0 is an invalid
  // number, since versions count from 1.
  Outcome history(HistoryVerb verb, int number = 0, bool json = false, std::string path = "") {
    scripting::HistoryOptions options;
    options.verb = verb;
    options.number = number;
    options.json = json;
    options.file.path = std::move(path);
    options.password = password();
    return run([&](std::ostream& o, std::ostream& e) {
      return scripting::historyCommand(drives(), options, o, e);
    });
  }
  Outcome exportNow() {
    scripting::ExportOptions options{{}, password()};
    return run([&](std::ostream& o, std::ostream& e) {
      return scripting::exportCommand(drives(), options, o, e);
    });
  }
  Outcome showNow() {
    scripting::ShowOptions options{{}, false, false, password()};
    return run([&](std::ostream& o, std::ostream& e) {
      return scripting::showCommand(drives(), options, o, e);
    });
  }
  scripting::PasswordSource password() {
    // Reads the field when the command asks, not when the options are built, so the latest
    // assignment to it counts.
    return [this] { return typed; };
  }
  // Counts only the versions of CONFIG.1KR on C:, not those of a named file.
  size_t kept() {
    std::vector<config::history::Version> versions;
    EXPECT_EQ(config::history::list(
                  config::history::Place::onDrive(drives(), config::kConfigFileName), versions),
              platform::DosError::None);
    return versions.size();
  }

  commit_testing::Configurator t;
  std::optional<std::string> typed = "QUARTZ";
};

TEST_F(HistoryCommand, ListsNewestFirstWithWriterAndWhatChangedWithoutThePasswords) {
  EXPECT_EQ(history(HistoryVerb::List).out, "") << "no history yet";
  // A direct write bypasses the commands and leaves no history; this file becomes a version only
  // when the first import replaces it.
  t.machine.c.write("CONFIG.1KR", config::encodeConfiguration(twoUsers()));
  Configuration next = twoUsers();
  next.entry(0, 0)[config::env::logonPassword] = "SECRET1";
  next.entry(2, 0) = {padTo("NEWBIE", 8), "NPW", "512", "", "", "", "", ""};
  next.setting(config::setting::maxSpoolFiles) = "040";
  ASSERT_EQ(import(next).status, 0);
  Configuration last = next;
  // Both of GUEST's lines are cleared, yet the list is expected to report just the removed user,
  // not a device change as well.
  last.entry(1, 0) = config::Entry{};
  last.entry(1, 1) = config::Entry{};
  last.entry(0, 1)[config::device::blockCount] = "50";
  last.configPassword = padTo("OTHER", 8);
  // QUARTZ still works because the file being replaced carries it; OTHER only arrives with this
  // import. The import in the failure message runs only if the first one failed, so a pass leaves
  // exactly two versions.
  ASSERT_EQ(import(last).status, 0) << import(last).err;

  // The file's password is now OTHER while QUARTZ is still typed, so status 0 also shows that
  // listing does not depend on the right password.
  const Outcome listed = history(HistoryVerb::List);
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> rows;
  std::istringstream in(listed.out);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 2u) << listed.out;
  EXPECT_EQ(rows[0].substr(0, 3), "1  ");
  EXPECT_NE(rows[0].find("  import  "), std::string::npos) << rows[0];
  // A row tells what replacing that version changed: row 0 is the step from next to last, row 1
  // the step from twoUsers() to next.
  EXPECT_NE(rows[0].find("configurator password changed; users removed: GUEST; devices changed: "
                         "MAINT"),
            std::string::npos)
      << rows[0];
  EXPECT_NE(rows[1].find("settings changed: maxSpoolFiles; users added: NEWBIE; passwords "
                         "changed: MAINT"),
            std::string::npos)
      << rows[1];
  for (const char* secret : {"SECRET1", "MPW", "NPW", "OTHER"})
    EXPECT_EQ(listed.out.find(secret), std::string::npos) << secret;

  const nlohmann::json json = nlohmann::json::parse(history(HistoryVerb::List, 0, true).out);
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[1]["number"], 2);
  // The test wrote this version by hand, so the writer named is the command that replaced it.
  EXPECT_EQ(json[1]["writer"], "import");
  EXPECT_TRUE(std::regex_match(json[1]["time"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << json[1]["time"];
  // The size is that of the kept version, not of the file now in place.
  EXPECT_EQ(json[1]["bytes"], config::encodeConfiguration(twoUsers()).size());
  EXPECT_EQ(json[1]["changes"],
            nlohmann::json::array({"settings changed: maxSpoolFiles", "users added: NEWBIE",
                                   "passwords changed: MAINT"}));
}

// `diff <(krvacon history show 2) <(krvacon show)` compares like with like.
TEST_F(HistoryCommand, ShowAndExportGiveAVersionAsTheyGaveTheFileItWas) {
  t.machine.c.write("CONFIG.1KR", config::encodeConfiguration(twoUsers()));
  const Outcome shownThen = showNow(), exportedThen = exportNow();
  Configuration next = twoUsers();
  next.configPassword = padTo("NEXT", 8);
  ASSERT_EQ(import(next).status, 0);
  // The file now carries NEXT, so the second import must give that. Afterwards version 2 is
  // twoUsers() and version 1 is the one with NEXT.
  typed = "NEXT";
  ASSERT_EQ(import(config_testing::defaults()).status, 0);

  // NEXT is still typed, which is not version 2's password: show must print the same text
  // regardless, unlike export below.
  EXPECT_EQ(history(HistoryVerb::Show, 2).out, shownThen.out);
  typed = "QUARTZ";  // the version's own password guards it
  EXPECT_EQ(history(HistoryVerb::Export, 2).out, exportedThen.out);
  typed = "NEXT";
  const Outcome refused = history(HistoryVerb::Export, 2);
  EXPECT_EQ(refused.status, scripting::kCommandRefused);
  EXPECT_EQ(refused.out, "");
  for (HistoryVerb verb : {HistoryVerb::Show, HistoryVerb::Export, HistoryVerb::Restore})
    for (int number : {0, 3}) {
      const Outcome r = history(verb, number);
      EXPECT_EQ(r.status, scripting::kCommandFileError) << number;
      EXPECT_NE(r.err.find("no version " + std::to_string(number) + " in the history of"),
                std::string::npos)
          << r.err;
    }
}

TEST_F(HistoryCommand, RestoreIsRefusedUnderALockOrAWrongPasswordAndARestoreCanBeUndone) {
  t.machine.c.write("CONFIG.1KR", config::encodeConfiguration(twoUsers()));
  const std::string start = file();
  Configuration next = twoUsers();
  next.entry(1, 0)[config::env::storageSize] = "2048";
  ASSERT_EQ(import(next).status, 0);
  const std::string imported = file();

  {
    // A second DOS layer over the same folders plays another program holding C:. The block ends
    // the lock before the later restores.
    platform::Dos running(t.machine.folders());
    platform::DriveLock held;
    ASSERT_EQ(running.lockDrive('C', held), platform::DosError::None);
    const Outcome r = history(HistoryVerb::Restore, 1);
    EXPECT_EQ(r.status, scripting::kCommandFileError);
    EXPECT_NE(r.err.find(config::kDriveInUse), std::string::npos) << r.err;
  }
  typed = "WRONG";
  EXPECT_EQ(history(HistoryVerb::Restore, 1).status, scripting::kCommandRefused);
  EXPECT_TRUE(file() == imported);
  // Neither the locked nor the refused attempt may add a version.
  EXPECT_EQ(kept(), 1u);

  typed = "QUARTZ";
  const Outcome restored = history(HistoryVerb::Restore, 1);
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_TRUE(file() == start);
  // One version before, two now: the replaced file was added as version 1 and the restored one
  // stayed as version 2.
  EXPECT_EQ(kept(), 2u);
  const nlohmann::json json = nlohmann::json::parse(history(HistoryVerb::List, 0, true).out);
  EXPECT_EQ(json[0]["writer"], "restore");
  // The restore kept what it replaced: restoring that puts it back.
  ASSERT_EQ(history(HistoryVerb::Restore, 1).status, 0);
  EXPECT_TRUE(file() == imported);
}

TEST_F(HistoryCommand, ARestoreThatEndWouldRefuseWritesNothing) {
  Configuration broken = twoUsers();
  broken.setting(config::setting::autologUserId) = padTo("NOBODY", 8);  // END stops on it
  // Written directly, since NOBODY is not among the users; the valid import then pushes this file
  // into the history as version 1.
  t.machine.c.write("CONFIG.1KR", config::encodeConfiguration(broken));
  ASSERT_EQ(import(twoUsers()).status, 0);
  const std::string before = file();
  const Outcome r = history(HistoryVerb::Restore, 1);
  // The typed password is right, so the refusal comes from END's check on the version itself.
  EXPECT_EQ(r.status, scripting::kCommandRefused) << r.err;
  EXPECT_TRUE(file() == before);
  EXPECT_EQ(kept(), 1u);
}

TEST_F(HistoryCommand, ANamedFileKeepsItsHistoryBesideIt) {
  testing_support::TempFolder other;
  const std::string path = (other / "saved.cfg").string();
  other.write("saved.cfg", config::encodeConfiguration(twoUsers()));
  ASSERT_EQ(import(config_testing::defaults(), path).status, 0);
  // The directory name is the file's own name with a leading dot and ".history" added.
  EXPECT_TRUE(std::filesystem::is_directory(other / ".saved.cfg.history"));
  EXPECT_EQ(history(HistoryVerb::List).out, "") << "C:'s history is another";
  ASSERT_EQ(history(HistoryVerb::Restore, 1, false, path).status, 0);
  EXPECT_TRUE(other.read("saved.cfg") == config::encodeConfiguration(twoUsers()));
  EXPECT_NE(history(HistoryVerb::List, 0, false, path).out.find("  restore  "), std::string::npos);
}

TEST_F(HistoryCommand, AnImportThatCannotKeepTheFileWritesItAndSaysSo) {
  t.machine.c.write("CONFIG.1KR", config::encodeConfiguration(twoUsers()));
  // Fails only writes to the name HISTORY; writing CONFIG.1KR itself goes through.
  drives().faultHook = [](platform::FileOp op, const platform::DosName& name) {
    return op == platform::FileOp::Write && name.base == "HISTORY" ? platform::DosError::DiskFull
                                                                   : platform::DosError::None;
  };
  const Outcome r = import(config_testing::defaults());
  // Losing the history copy is a warning, not a failure: status 0, the usual message on standard
  // output, the warning on standard error.
  EXPECT_EQ(r.status, 0);
  const std::string path = (t.machine.c / "CONFIG.1KR").string();
  EXPECT_EQ(r.out, path + " written\n");
  EXPECT_EQ(r.err,
            "krvacon: warning: the previous " + path + " was not kept in its history: disk full\n");
  EXPECT_TRUE(file() == config::encodeConfiguration(config_testing::defaults()));
}

}  // namespace
