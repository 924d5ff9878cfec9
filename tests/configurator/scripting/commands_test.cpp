/*
 * Runs the show, check, export and import commands on drives made of temporary folders and
 * compares statuses, messages and file bytes. The `Commands` fixture supplies the drives, the
 * password that is typed and the standard input; its wrappers build each command's options, catch
 * both streams and return an `Outcome`. A typical test writes CONFIG.1KR straight into C:'s
 * folder, keeps its bytes, runs a command and compares them afterwards. Failures and call counts
 * come from hooks placed on the fixture's drives, which stay in force for the commands that follow
 * in the same test.
 */
#include "configurator/scripting/scripting.h"

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "configurator/commit/checks.h"
#include "configurator/config/writer.h"
#include "configurator/flow/configurator.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/report.h"
#include "platform/cli/line_output.h"
#include "tests/configurator/commit/commit_fixture.h"
#include "tests/configurator/config/file_images.h"
#include "tests/configurator/scripting/command_outcome.h"
#include "tests/support/json_schemas.h"
#include "tests/support/temp_folder.h"

namespace {

using config::Configuration;
using config::padTo;
using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

using scripting_testing::Outcome;

Lines lines(const std::string& text) {
  // A final newline adds no empty element: "a\nb\n" and "a\nb" both give two lines. Tests that
  // depend on the newline itself compare the whole text instead.
  Lines out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Standard error's lines as the program prints them.
Lines faults(const Lines& texts) {
  Lines out;
  for (const std::string& text : texts) out.push_back("krvacon: " + text);
  return out;
}

// ---- Configurations ----

void setUser(Configuration& c, int slot, std::string_view id, std::string password,
             std::string storage, std::string aipl = "") {
  // Entry 0 of a slot is the user's own record; devices start at entry 1. Only the USERID is
  // padded here, so a caller that wants the other values as wide as their fields must pass them
  // padded.
  c.entry(slot, 0) = {
      padTo(id, 8), std::move(password), std::move(storage), std::move(aipl), "", "", "", ""};
}

// Two users, a minidisk and a link to it, the option on and an autolog user.
Configuration workedExample() {
  // The defaults carry the configurator password QUARTZ, which is also what the fixture types
  // unless a test changes it.
  Configuration c = config_testing::defaults();
  c.processorControlOption = "Y";
  // USERIDs are held padded to 8 characters, both here and as the owner in a link. The JSON form
  // shows the same value without the blanks.
  c.setting(config::setting::autologUserId) = "MAINT   ";
  setUser(c, 0, "MAINT", "MPW", "1024", "TWS");
  // A minidisk entry holds, in order: kind, virtual address, drive, blocks, mode, read password,
  // write password and the changed mark.
  c.entry(0, 1) = {"M", "191", "C", "100", "W", "", "", ""};
  setUser(c, 1, "GUEST", "GPW", "512");
  // A link entry uses the same places differently: kind, owner's USERID, the owner's virtual
  // address, the link's own address, then the mode.
  c.entry(1, 1) = {"L", "MAINT   ", "191", "192", "R", "", "", ""};
  return c;
}

// 20 users of 26 entries each: minidisks, and links to the first user's minidisks.
Configuration largest() {
  Configuration c = workedExample();
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    setUser(c, slot, "U" + std::to_string(slot), "PW" + std::to_string(slot), "4096", "TWS");
    // Odd entries are minidisks and even ones links to the address just below. For e = 1 the
    // minidisk is 101; for e = 2 the link is at 102 and points to 101 of U0. Every link therefore
    // has an existing minidisk as its target, and no address repeats within a user.
    for (int e = 1; e <= config::kLastDevice; ++e) {
      const std::string address = std::to_string(100 + e);
      if (e % 2 == 1)
        c.entry(slot, e) = {"M", address, "D", "20480", "R", "READ", "WRITE", ""};
      else
        c.entry(slot, e) = {"L", "U0      ", std::to_string(100 + e - 1), address, "W", "", "", ""};
    }
  }
  c.setting(config::setting::autologUserId) = "U19     ";
  return c;
}

// Every value as the screens store it: as wide as its field, blank-padded.
Configuration typedOnTheScreens() {
  Configuration c = config_testing::defaults();
  // One width for each system setting, in their stored order. The loop below runs up to and
  // including the autolog USERID, so a setting added before it needs a width here too, or the loop
  // reads past the array.
  const int widths[] = {1, 1, 3, 14, 14, 14, 14, 14, 14, 14, 14, 14, 3, 3, 8};
  for (int k = 0; k <= config::setting::autologUserId; ++k)
    c.systemSettings[k] = padTo(c.systemSettings[k], widths[k]);
  // Not the default password: a test that exports, imports over or shows the secrets of this
  // configuration must first set `typed` to "new".
  c.configPassword = "NEW     ";
  setUser(c, 0, "MAINT", "MPW     ", "512 ", "TWS     ");
  // The last value, "C", is the changed mark. It has no place in the JSON, so a file newly written
  // from an export of this configuration lacks it.
  c.entry(0, 1) = {"M", "191", "C", "100  ", "W", "RPW     ", "WPW     ", "C"};
  c.entry(0, 2) = {"M", "192", "A", "7    ", "R", "        ", "        ", "C"};
  c.entry(0, 3) = {"L", "MAINT   ", "191", "193", "R", "", "", ""};
  return c;
}

// ---- The commands on a C: of their own ----

class Commands : public ::testing::Test {
 protected:
  void writeConfiguration(const Configuration& c) {
    // Goes straight to the folder, past the commands: it needs no password, takes no lock and
    // replaces whatever CONFIG.1KR held.
    t.machine.c.write("CONFIG.1KR", config::encodeConfiguration(c));
  }
  std::string file() const { return t.machine.c.read("CONFIG.1KR"); }
  std::string cPath() const { return (t.machine.c / "CONFIG.1KR").string(); }
  bool exists(std::string_view name) const { return t.machine.c.exists(name); }
  platform::Dos& drives() { return t.pc.dos(); }
  scripting::PasswordSource password() {
    // The member is read when the command asks, not when the options are built, so a test changes
    // the answer by assigning `typed`. An empty optional means that no password was given.
    return [this] { return typed; };
  }

  // FILE as named; "-" reads `input`.
  scripting::FileOption named(std::string path) { return {std::move(path), &input}; }

  Outcome show(bool secrets = false, scripting::FileOption file = {}, bool json = false) {
    // `secrets` is what makes show ask for the password; without it the command succeeds even when
    // `typed` does not match the file.
    scripting::ShowOptions options{std::move(file), secrets, json, password()};
    return run([&](std::ostream& o, std::ostream& e) {
      return scripting::showCommand(drives(), options, o, e);
    });
  }
  // Every check --json is held to the JSON Schema installed beside the export form's.
  Outcome check(scripting::FileOption file = {}, bool json = false) {
    scripting::CheckOptions options{std::move(file), json};
    Outcome r = run([&](std::ostream& o, std::ostream& e) {
      return scripting::checkCommand(drives(), options, o, e);
    });
    // Status 1 means findings, which are a document like any other and must fit the schema. Only
    // status 2, a file that could not be read, leaves nothing to validate.
    if (json && r.status != 2) {
      EXPECT_EQ(testing_support::schemaViolations(r.out, "krvacon-check.schema.json"), "") << r.out;
    }
    return r;
  }
  // Every export is held to the JSON Schema installed with the documentation.
  Outcome exportJson(scripting::FileOption file = {}) {
    scripting::ExportOptions options{std::move(file), password()};
    Outcome r = run([&](std::ostream& o, std::ostream& e) {
      return scripting::exportCommand(drives(), options, o, e);
    });
    // A refused or failed export prints no document, so only a successful one is validated. The
    // tests that expect a failure use this same wrapper.
    if (r.status == 0) {
      EXPECT_EQ(testing_support::exportSchemaViolations(r.out), "") << r.out;
    }
    return r;
  }
  Outcome import(const std::string& json, bool allocate = false, scripting::FileOption file = {}) {
    // The JSON has a stream of its own, apart from `input`. A test can thus name "-" as FILE as
    // well without the two sharing one stream.
    std::istringstream in(json);
    scripting::ImportOptions options{"-", std::move(file), allocate, password(), &in};
    return run([&](std::ostream& o, std::ostream& e) {
      return scripting::importCommand(drives(), options, o, e);
    });
  }

  // Holds standard input for a FILE of "-". A command reads it to its end, so a test that uses it
  // again must call `clear()` as well as `str()`.
  std::istringstream input;
  // Owns the simulated machine with its drive folders. The commands work through its `dos()`,
  // while the tests look at the same folders directly through `t.machine`.
  commit_testing::Configurator t;
  std::optional<std::string> typed = "QUARTZ";

 private:
  Outcome run(const std::function<int(std::ostream&, std::ostream&)>& command) {
    // The namespace has to be written out: a plain `run` would find this member first and call
    // itself without end.
    return scripting_testing::run(command);
  }
};

// ---- export, then import ----

// The validator every export is held to runs, and finds and places what the schema forbids.
TEST(ExportSchema, TheValidatorPlacesWhatTheSchemaForbids) {
  const struct {
    const char* name;
    const char* json;
    const char* at;  // the start of what the validator says; empty: valid
  } cases[] = {
      {"the least document", R"({"version": 1, "configPassword": "X"})", ""},
      {"no version", R"({"configPassword": "X"})", "\"\": "},
      {"another version", R"({"version": 2, "configPassword": "X"})", "\"/version\": "},
      {"a name the schema does not have",
       R"({"version": 1, "configPassword": "X", "colour": "RED"})", "\"\": "},
      {"a number for a text",
       R"({"version": 1, "configPassword": "X",
           "users": [{"userId": "A", "logonPassword": "P", "storageSize": 512}]})",
       "\"/users/0/storageSize\": "},
      {"a device of no kind",
       R"({"version": 1, "configPassword": "X", "users": [{"userId": "A", "logonPassword": "P",
           "storageSize": "512", "devices": [{"kind": "disk"}]}]})",
       "\"/users/0/devices/0\": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string said = testing_support::exportSchemaViolations(c.json);
    // An empty prefix would match any text, so the valid document needs an exact comparison of its
    // own.
    if (*c.at == '\0') {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_TRUE(said.starts_with(c.at)) << said;
    }
  }
}

TEST_F(Commands, ExportThenImportGivesBackTheSameBytes) {
  // The passwords differ from the stored ones in case or padding: "quartz" opens a file holding
  // QUARTZ, and "new" one holding NEW with five blanks after it.
  const struct {
    const char* name;
    Configuration configuration;
    const char* password;
  } cases[] = {
      {"the worked example", workedExample(), "quartz"},
      {"the default file", config_testing::defaults(), "QUARTZ"},
      {"the largest file", largest(), "QUARTZ"},
      {"values padded as typed on the screens", typedOnTheScreens(), "new"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    writeConfiguration(test.configuration);
    // The comparison at the end is against the bytes on the disk, so it covers padding and marks
    // that the JSON does not show.
    const std::string before = file();
    typed = test.password;
    const Outcome exported = exportJson();
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(file(), before) << "export changed the file";

    // The JSON holds no field blanks: the values that did not change take theirs from the file.
    for (const char* blankAtTheEnd : {" \",", " \"\n"})
      EXPECT_EQ(exported.out.find(blankAtTheEnd), std::string::npos) << exported.out;
    // The same `typed` answers for both commands, since the export left the file and its password
    // alone.
    const Outcome imported = import(exported.out);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, cPath() + " written\n");
    EXPECT_TRUE(file() == before) << "the imported file differs";
    // CONFIG.UT1 is the name the new file is written under before it becomes CONFIG.1KR; a
    // finished import must not leave it behind.
    EXPECT_FALSE(exists("CONFIG.UT1"));
  }
}

TEST_F(Commands, ExportListsUsersAndDevicesInFileOrderWithVersionAndPasswords) {
  Configuration c = workedExample();
  // A free slot and a free entry: the JSON form has no gaps, the file neither.
  c.userTable[3] = c.userTable[1];
  // The copy to slot 3 has to come before this, or GUEST would be lost. Slots 1 and 2 are now
  // free, and GUEST must still come out as the second user, index 1.
  c.deleteUser(1);
  c.entry(3, 4) = c.entry(3, 1);
  // Clearing the kind alone makes the entry free, although its other values are still there. The
  // link copied to entry 4 must then be exported as device 0.
  c.entry(3, 1)[config::device::deviceKind].clear();
  writeConfiguration(c);
  const Outcome exported = exportJson();
  ASSERT_EQ(exported.status, 0);
  const Json json = Json::parse(exported.out);
  EXPECT_EQ(json["version"], 1);
  EXPECT_EQ(json["configPassword"], "QUARTZ");
  EXPECT_EQ(json["system"]["autologUserId"], "MAINT");
  // Asserted before any indexing, because the users below are reached by position.
  ASSERT_EQ(json["users"].size(), 2u);
  EXPECT_EQ(json["users"][0]["logonPassword"], "MPW");
  EXPECT_EQ(json["users"][1]["userId"], "GUEST");
  EXPECT_EQ(json["users"][1]["devices"][0],
            Json::parse(R"({"kind": "link", "ownerUserId": "MAINT", "ownerVirtualAddress": "191",
                            "virtualAddress": "192", "accessMode": "R"})"));
}

// ---- import refusals ----

Json exampleJson() {
  // Built in memory, without a drive or a password. Each caller gets a fresh document that it may
  // change as it likes.
  return Json::parse(scripting::exportConfiguration(workedExample()));
}

TEST_F(Commands, ImportRefusesWhatTheScreensRefuseAndNamesItsPath) {
  using Change = std::function<void(Json&)>;
  auto set = [](std::string pointer, Json value) -> Change {
    // Writing through a JSON pointer creates a member that is not there yet, so the same helper
    // can also add an unknown name such as /users/0/colour. Pointer and value are captured by copy
    // because the change runs long after `set` has returned.
    return [=](Json& j) { j[Json::json_pointer(pointer)] = value; };
  };
  const struct {
    const char* name;
    Change change;
    std::string line;
  } cases[] = {
      {"drive", set("/system/spoolDirectoryDrive", "E"),
       "/system/spoolDirectoryDrive: Invalid Drive ID in Field 1"},
      {"spool count", set("/system/maxSpoolFiles", "0"),
       "/system/maxSpoolFiles: Invalid Number in Field 3"},
      {"system file on a diskette", set("/system/cpNucleusFile", "A:KN.1KR"),
       "/system/cpNucleusFile: Invalid File ID in Field 4"},
      {"file name too long for its field", set("/system/cpNucleusFile", "C:NUCLEUS.1KR.X"),
       "/system/cpNucleusFile: longer than its field of 14 characters"},
      {"printer at the terminal address", set("/system/terminalAddress", "00e"),
       "/system/terminalAddress: Printer and Terminal address must not be the same"},
      {"option", set("/processorControlOption", "X"),
       "/processorControlOption: Response must be Y or N in field 1"},
      {"password character", set("/configPassword", "A.B"),
       "/configPassword: Invalid character/s in password"},
      {"blank password", set("/configPassword", ""), "/configPassword: must not be blank"},
      {"storage above 4096K", set("/users/0/storageSize", "4100"),
       "/users/0/storageSize: Size of storage greater than 4096K"},
      {"storage not in 4K", set("/users/0/storageSize", "1022"),
       "/users/0/storageSize: Please provide storage size in 4K multiples."},
      {"no logon password", set("/users/1/logonPassword", " "),
       "/users/1/logonPassword: Please provide password"},
      {"USERID of nine", set("/users/1/userId", "ABCDEFGHI"),
       "/users/1/userId: longer than its field of 8 characters"},
      {"duplicate USERID", set("/users/1/userId", "maint"),
       "/users/1/userId: Duplicate USERID. This ID already exists"},
      {"709 blocks on a diskette",
       [](Json& j) {
         // Both changes are needed: the limit being tested belongs to a diskette, and the worked
         // example has this minidisk on C:.
         j["users"][0]["devices"][0]["driveId"] = "A";
         j["users"][0]["devices"][0]["blockCount"] = "709";
       },
       "/users/0/devices/0/blockCount: Invalid, value too large, or leading blank in Field 3"},
      {"mode", set("/users/0/devices/0/accessMode", "X"),
       "/users/0/devices/0/accessMode: Must be W or R in Field 4"},
      {"write password alone", set("/users/0/devices/0/writeSharePassword", "WPW"),
       "/users/0/devices/0/readSharePassword: Read password prerequisite for write password"},
      {"minidisk at the printer address", set("/users/0/devices/0/virtualAddress", "00E"),
       "/users/0/devices/0/virtualAddress: Duplicate device address. This user has another 00E"},
      {"link without owner", set("/users/1/devices/0/ownerUserId", ""),
       "/users/1/devices/0/ownerUserId: Please Provide ID in Field 1"},
      {"link without its own address", set("/users/1/devices/0/virtualAddress", ""),
       "/users/1/devices/0/virtualAddress: must not be blank"},
      {"two devices at one address",
       [](Json& j) { j["users"][1]["devices"].push_back(j["users"][1]["devices"][0]); },
       "/users/1/devices/1/virtualAddress: Duplicate device address. This user has another 192"},
      {"a 21st user",
       [](Json& j) {
         // The example has two users and the loop adds 19, U2 to U20, which makes 21; the one too
         // many is at index 20. Each gets its own USERID, or the duplicate check would report as
         // well and spoil the exact comparison of the lines.
         for (int i = 2; i <= 20; ++i) {
           Json user = j["users"][1];
           user["userId"] = "U" + std::to_string(i);
           j["users"].push_back(user);
         }
       },
       "/users/20: Exceeding maximum of 20 users"},
      {"a 27th entry",
       [](Json& j) {
         // One minidisk is there already and 26 more make 27, so the entry refused is at index 26.
         // The addresses 201 to 226 keep clear of 191 and of each other.
         for (int i = 1; i <= 26; ++i) {
           Json minidisk = j["users"][0]["devices"][0];
           minidisk["virtualAddress"] = std::to_string(200 + i);
           j["users"][0]["devices"].push_back(minidisk);
         }
       },
       "/users/0/devices/26: Exceeding maximum of 26 minidisks and/or links"},
      {"the autolog user undefined", set("/system/autologUserId", "NOBODY"),
       "/system/autologUserId: AUTOLOG user NOBODY   does not exist"},
      {"a schema version not known", set("/version", 2),
       "/version: schema version 2 is not known here (version 1 is)"},
      {"no version", [](Json& j) { j.erase("version"); }, "/version: missing"},
      {"a name the schema does not have", set("/users/0/colour", "RED"),
       "/users/0/colour: not a name of this schema"},
      {"a number for a text", set("/users/0/storageSize", 1024),
       "/users/0/storageSize: must be a string"},
      {"a device of no kind", set("/users/0/devices/0/kind", "tape"),
       "/users/0/devices/0/kind: must be \"minidisk\" or \"link\""},
  };
  // Written once for all cases: since a refused import must leave the file alone, each case also
  // starts from what the one before it left.
  writeConfiguration(workedExample());
  const std::string before = file();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Json json = exampleJson();
    test.change(json);
    const Outcome r = import(json.dump());
    EXPECT_EQ(r.status, scripting::kCommandRefused);
    // The whole of standard error is compared, so one wrong value must give exactly one fault,
    // with no further complaints that follow from it.
    EXPECT_EQ(lines(r.err), faults({test.line, cPath() + " has not been changed."}));
    EXPECT_TRUE(file() == before);
    EXPECT_FALSE(exists("CONFIG.UT1"));
  }
}

TEST_F(Commands, ImportReportsEveryFailureAndTakesNoBadJson) {
  writeConfiguration(workedExample());
  const std::string before = file();
  Json json = exampleJson();
  // Three faults in different parts of the document, none causing another. The import must go on
  // past the first and report them in document order: system, then users, then their devices.
  json["system"]["spoolFilesDrive"] = "Z";
  json["users"][0]["storageSize"] = "5000";
  json["users"][1]["devices"][0]["accessMode"] = "Q";
  Outcome r = import(json.dump());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.err), faults({"/system/spoolFilesDrive: Invalid Drive ID in Field 2",
                                  "/users/0/storageSize: Size of storage greater than 4096K",
                                  "/users/1/devices/0/accessMode: Must be W or R in Field 4",
                                  cPath() + " has not been changed."}));

  // Two texts that do not parse and two that do but are no object. In none of them is there a
  // value to point at, so the fault stands under (JSON) in place of a pointer.
  for (const char* text : {"{", "", "[1, 2]", "\"version\""}) {
    SCOPED_TRACE(text);
    r = import(text);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("krvacon: (JSON): "), std::string::npos) << r.err;
  }
  EXPECT_TRUE(file() == before);
}

TEST_F(Commands, ImportFillsWhatIsLeftOutWithDefaultsAndTakesSmallLetters) {
  // Blanks past a field would push the record's last values beyond column 80: they are dropped.
  const std::string spaced = "100" + std::string(70, ' ');
  // The drive has no CONFIG.1KR yet. The password inside the JSON is the one the new file will
  // carry, not the one to be typed: the import succeeds while `typed` is still QUARTZ.
  const Outcome r = import(R"({"version": 1, "configPassword": "secret", "users": [
      {"userId": "maint", "logonPassword": "pw", "storageSize": "512", "devices": [
        {"kind": "minidisk", "virtualAddress": "191", "driveId": "c", "blockCount": ")" +
                           spaced + R"(", "accessMode": "w", "readSharePassword": "rpw",
         "writeSharePassword": "wpw"}]}]})");
  ASSERT_EQ(r.status, 0) << r.err;
  // The JSON has no system part at all, so the expected file starts from the defaults and changes
  // only what the document names, in capitals.
  Configuration expected = config_testing::defaults();
  expected.configPassword = "SECRET  ";
  setUser(expected, 0, "MAINT", "PW", "512");
  // The 73 characters have been cut to the field, "100" and two blanks. Blanks inside the field
  // are kept; only those beyond it go.
  expected.entry(0, 1) = {"M", "191", "C", "100  ", "W", "RPW", "WPW", ""};
  EXPECT_TRUE(file() == config::encodeConfiguration(expected));
}

// The blanks past a field go before any check sees the value: a padded autolog user and a padded
// link owner name the user MAINT, which the autolog and link checks look for by name.
TEST_F(Commands, ImportDropsTheBlanksPastAFieldBeforeItsChecks) {
  Json json = exampleJson();
  // 25 characters for a field of 8, of which the first 8 are "MAINT" and three blanks. Only blanks
  // may be cut this way: a USERID of nine letters is refused as too long.
  const std::string padded = "MAINT" + std::string(20, ' ');
  json["system"]["autologUserId"] = padded;
  json["users"][1]["devices"][0]["ownerUserId"] = padded;
  const Outcome r = import(json.dump());
  ASSERT_EQ(r.status, 0) << r.err;
  // Equal to the unpadded example byte for byte, so the surplus blanks leave no trace in the file.
  EXPECT_TRUE(file() == config::encodeConfiguration(workedExample()));
}

TEST_F(Commands, ImportLeavesTheFileToAConfiguratorRunningOnTheDrive) {
  writeConfiguration(workedExample());
  const std::string before = file();
  // Takes the place of the running configurator's own work file. The import must leave its
  // contents alone, not just refuse to write CONFIG.1KR.
  t.machine.c.write("CONFIG.UT1", std::string(49664, ' '));
  // A second set of drives over the same folders meets the fixture's as another program would. The
  // lock lasts as long as `held`, which therefore has to outlive the import.
  platform::Dos running(t.machine.folders());
  platform::DriveLock held;
  ASSERT_EQ(running.lockDrive('C', held), platform::DosError::None);
  const Outcome r = import(scripting::exportConfiguration(largest()));
  EXPECT_EQ(r.status, scripting::kCommandFileError);
  EXPECT_EQ(lines(r.err), faults({"A configurator or installer is using this drive.",
                                  cPath() + " has not been changed."}));
  EXPECT_TRUE(file() == before);
  EXPECT_EQ(t.machine.c.read("CONFIG.UT1"), std::string(49664, ' '));
}

// A named FILE is written under its own folder's lock, not the current folder's, and an import
// whose folder could not be flushed says the file is written but not confirmed.
TEST_F(Commands, AnImportToANamedFileHoldsItsOwnFolderAndSaysWhenItIsNotConfirmed) {
  testing_support::TempFolder other;
  const std::string old = config::encodeConfiguration(config_testing::defaults());
  other.write("saved.1kr", old);
  const std::string path = (other / "saved.1kr").string();
  const std::string json = scripting::exportConfiguration(workedExample());
  {
    // The inner block gives the lock back at its end; otherwise the second half of the test would
    // be refused here instead of reaching the flush.
    platform::DriveLock held;
    // The folder is locked directly, as it belongs to none of the drives. The refusal then shows
    // that the import locks the folder of FILE.
    ASSERT_EQ(held.take(other.path()), platform::DosError::None);
    const Outcome r = import(json, false, named(path));
    EXPECT_EQ(r.status, scripting::kCommandFileError);
    EXPECT_EQ(lines(r.err), faults({"A configurator or installer is using this drive.",
                                    path + " has not been changed."}));
    EXPECT_TRUE(other.read("saved.1kr") == old);
  }
  // Every flush of the file's folder fails (the file's own goes through).
  const std::filesystem::path folder = std::filesystem::canonical(other.path());
  // Fails as the system call would, with -1 and errno set, but only for descriptors of that
  // folder. Everything else goes to the real flush.
  drives().hostCalls.fsync = [&](int fd) {
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)) == folder) {
      errno = EIO;
      return -1;
    }
    return platform::systemFsync(fd);
  };
  const Outcome r = import(json, false, named(path));
  EXPECT_EQ(r.status, scripting::kCommandFileError);
  // Only the last line is compared, because warnings about the configuration, such as system files
  // not found, may come before it.
  EXPECT_EQ(lines(r.err).back(), "krvacon: " + path +
                                     " written, but not confirmed on the disk: the folder could "
                                     "not be flushed: Input/output error");
  // The usual line is held back and the status is a failure, yet the file below already has its
  // new contents. A script must not take this status to mean that the old file is still there.
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(other.read("saved.1kr") == config::encodeConfiguration(workedExample()));
}

// A lock that cannot be taken stops the import before it writes, unless the user asked to go on
// without it; then a warning says so.
TEST_F(Commands, AnImportOnADriveThatCannotBeLockedIsRefusedUnlessToldToGoOn) {
  writeConfiguration(workedExample());
  const std::string before = file();
  // The hook stays in place for both imports, so only `goOnUnlocked` makes the difference between
  // them.
  drives().hostCalls.flock = [](int, int) {
    errno = ENOLCK;
    return -1;
  };
  // A configuration that differs from the one in the file, so that a write would show in the
  // bytes.
  const std::string json = scripting::exportConfiguration(typedOnTheScreens());
  Outcome r = import(json);
  EXPECT_EQ(r.status, scripting::kCommandFileError);
  EXPECT_EQ(lines(r.err),
            faults({"Drive C: cannot be locked: the file system takes no locks.",
                    "Nothing was changed; KORVA_UNLOCKED=1 goes on without the lock."}));
  EXPECT_TRUE(file() == before);
  drives().goOnUnlocked = true;
  r = import(json);
  EXPECT_EQ(r.status, 0) << r.err;
  const Lines said = lines(r.err);
  // Asserted because the next line steps two places into the list, which would be undefined on a
  // shorter one. More warnings may follow these two.
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(Lines(said.begin(), said.begin() + 2),
            faults({"warning: Drive C: is not locked: the file system takes no locks.",
                    "warning: Another program may write it at the same time."}));
  EXPECT_EQ(r.out, cPath() + " written\n");
  EXPECT_FALSE(file() == before);
}

// Allocating for a FILE elsewhere, the import holds each drive it allocates on, taken in letter
// order before anything is written: one held drive refuses the whole import.
TEST_F(Commands, AnImportAllocatingElsewhereHoldsEveryDriveItAllocatesOn) {
  Configuration c = workedExample();
  // With this minidisk the allocation needs A: as well as C:, while FILE lies in a third folder
  // that is neither.
  c.entry(0, 2) = {"M", "192", "A", "10", "W", "", "", ""};
  const std::string json = scripting::exportConfiguration(c);
  testing_support::TempFolder other;
  const std::string path = (other / "saved.1kr").string();
  // Each drive is held in turn. `held` is declared inside the loop, so the first drive is free
  // again before the second is taken.
  for (char heldDrive : {'A', 'C'}) {
    SCOPED_TRACE(heldDrive);
    platform::Dos running(t.machine.folders());
    platform::DriveLock held;
    ASSERT_EQ(running.lockDrive(heldDrive, held), platform::DosError::None);
    const Outcome r = import(json, true, named(path));
    EXPECT_EQ(r.status, scripting::kCommandFileError);
    EXPECT_EQ(lines(r.err),
              faults({std::string("Drive ") + heldDrive +
                          ": is in use. A configurator or installer is using this drive.",
                      path + " has not been changed."}));
    EXPECT_EQ(r.out, "");
    // With C: held, the import has already got past A: when it is refused. A:'s minidisk file must
    // be missing all the same, which shows that every lock comes before the first allocation.
    EXPECT_FALSE(exists("MAINT.191"));
    EXPECT_FALSE(t.machine.a.exists("MAINT.192"));
    EXPECT_FALSE(other.exists("saved.1kr"));
  }
  std::vector<std::string> locked;
  // Taking a lock opens the drive's folder, so the folders recorded here give the order of the
  // locks.
  drives().hostCalls.openFolder = [&](const char* folder, int flags) {
    locked.push_back(folder);
    return platform::systemOpenFolder(folder, flags);
  };
  const Outcome r = import(json, true, named(path));
  ASSERT_EQ(r.status, 0) << r.err;
  // The folder of FILE comes first, then the drives by letter. A: precedes C: although the
  // minidisk on C: is the earlier entry.
  EXPECT_EQ(locked, (Lines{other.path().string(), t.machine.a.path().string(),
                           t.machine.c.path().string()}));
  EXPECT_TRUE(exists("MAINT.191"));
  EXPECT_TRUE(t.machine.a.exists("MAINT.192"));
}

// Two drives of one folder are one lock: the import does not refuse itself.
TEST_F(Commands, AnImportAllocatingOnADriveOfItsOwnFolderLocksItOnce) {
  Configuration c = workedExample();
  c.entry(0, 2) = {"M", "192", "D", "10", "W", "", "", ""};
  writeConfiguration(c);
  platform::Dos::Folders folders = t.machine.folders();
  // The folders are indexed by letter from A at 0, so 3 is D:.
  folders[3] = t.machine.c.path();  // D: is C:'s folder
  platform::Dos sameFolder(folders);
  std::istringstream in(scripting::exportConfiguration(c));
  // Built by hand rather than through the `import` wrapper, which always works on the fixture's
  // own drives, where D: is not C:'s folder.
  scripting::ImportOptions options{"-", {}, true, password(), &in};
  std::ostringstream out, err;
  EXPECT_EQ(scripting::importCommand(sameFolder, options, out, err), 0) << err.str();
  // Both minidisks end up in the one folder, the second through D:.
  EXPECT_TRUE(exists("MAINT.191"));
  EXPECT_TRUE(exists("MAINT.192"));
}

// ---- the password ----

TEST_F(Commands, AWrongOrMissingPasswordChangesNothingAndShowsNothing) {
  writeConfiguration(workedExample());
  const std::string before = file();
  // Different from what is in the file, so an import that slipped through would change the bytes
  // compared below.
  const std::string json = scripting::exportConfiguration(typedOnTheScreens());
  // "QUARTZ  X" has the right password in its first 8 characters: a comparison cut to the field
  // would let it in. " QUARTZ" would pass if leading blanks were dropped. The empty optional is
  // the case of no password at all.
  for (std::optional<std::string> attempt :
       {std::optional<std::string>("WRONG"), std::optional<std::string>("QUARTZ  X"),
        std::optional<std::string>(" QUARTZ"), std::optional<std::string>()}) {
    SCOPED_TRACE(attempt.value_or("(none)"));
    typed = attempt;
    // show is run with the secrets asked for, since without them it takes no password and would
    // succeed.
    for (const Outcome& r : {import(json), exportJson(), show(true)}) {
      EXPECT_EQ(r.status, scripting::kCommandRefused);
      EXPECT_EQ(r.out, "");
      // MPW is the logon password of the file's first user; the refusal must not carry it along in
      // its message.
      EXPECT_EQ(r.err.find("MPW"), std::string::npos);
    }
    EXPECT_TRUE(file() == before);
  }
}

// ---- show ----

TEST_F(Commands, ShowHidesPasswordsUnlessAskedAndChangesNothing) {
  Configuration c = typedOnTheScreens();
  writeConfiguration(c);
  const std::string before = file();
  // `typed` is still QUARTZ while the file's password is NEW: the plain form works without the
  // right password because it hides every one of them.
  const Outcome plain = show();
  ASSERT_EQ(plain.status, 0) << plain.err;
  const Lines shown = lines(plain.out);
  // Compares whole lines, so the column where each value starts is part of what is tested.
  auto has = [&](const std::string& line) {
    return std::find(shown.begin(), shown.end(), line) != shown.end();
  };
  EXPECT_TRUE(has("  13 Printer device address                00E"));
  EXPECT_TRUE(has("  15 Autolog ID                            none"));
  EXPECT_TRUE(has("Configurator password                      ********"));
  EXPECT_TRUE(has("User MAINT"));
  EXPECT_TRUE(has("  Storage                                  512K"));
  EXPECT_TRUE(
      has("  Minidisk 191                             drive C, 100 blocks, mode W, file "
          "C:MAINT.191"));
  EXPECT_TRUE(
      has("                                           read password ********, write "
          "password ********"));
  EXPECT_TRUE(has("  Link 193                                 to MAINT 191, mode R"));
  for (const char* secret : {"MPW", "RPW", "WPW", "NEW"})
    EXPECT_EQ(plain.out.find(secret), std::string::npos) << secret;

  // Now the password matters. Small letters are accepted for the stored NEW.
  typed = "new";
  const Outcome secrets = show(true);
  ASSERT_EQ(secrets.status, 0) << secrets.err;
  for (const char* secret : {"MPW", "RPW", "WPW", "NEW"})
    EXPECT_NE(secrets.out.find(secret), std::string::npos) << secret;
  EXPECT_TRUE(file() == before);
  EXPECT_FALSE(exists("CONFIG.UT1"));
}

TEST_F(Commands, TheLoadersMessagesGoToStandardErrorAndAnEmptyFileStays) {
  // There is no CONFIG.1KR at this point. show treats that as success with the defaults and says
  // so on standard error; check, in contrast, ends with status 2.
  Outcome r = show();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "krvacon: no " + cPath() + ": the built-in defaults are used\n");
  EXPECT_NE(r.out.find("Users: 0"), std::string::npos);

  t.machine.c.write("CONFIG.1KR", "");
  r = show();
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(exists("CONFIG.1KR")) << "the screens delete an empty file; show must not";

  t.machine.c.write("CONFIG.1KR", config_testing::records({"XYZ SECRET", "STOR 512"}));
  r = show();
  EXPECT_EQ(r.status, 0);
  // A record that is not understood gives a warning only: the status stays 0 and the rest of the
  // file is shown.
  EXPECT_EQ(lines(r.err), (Lines{"krvacon: warning: THE TOKEN XYZ NOT RECOGNIZED"}));
}

// ---- check ----

TEST_F(Commands, CheckFindsWhatEndFinds) {
  using Build = std::function<void(commit_testing::Configurator&)>;
  const struct {
    const char* name;
    Build build;
  } cases[] = {
      {"a link to a missing user",
       [](commit_testing::Configurator& c) { c.addLink(c.addUser("OP"), "MAINT", "191", "291"); }},
      {"a link to a link",
       [](commit_testing::Configurator& c) {
         // MAINT's 192 is itself a link to 191, and OP links to that 192. The address exists, but
         // as a link it is no proper target.
         int maint = c.addUser("MAINT");
         c.addMinidisk(maint, "191", "C", "10");
         c.addLink(maint, "MAINT", "191", "192");
         c.addLink(c.addUser("OP"), "MAINT", "192", "291");
       }},
      {"devices at the printer and terminal addresses",
       [](commit_testing::Configurator& c) {
         int maint = c.addUser("MAINT");
         c.addMinidisk(maint, "191", "C", "10");
         c.addLink(maint, "MAINT", "191", "192");
         // The settings are moved onto the devices, not the other way round: the minidisk at 191
         // meets the printer and the link at 192 the terminal, so both kinds of device are
         // covered.
         c.configuration.setting(config::setting::printerAddress) = "191";
         c.configuration.setting(config::setting::terminalAddress) = "192";
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A complete configurator of its own, on which END's checks run directly. What they put on its
    // screen is the reference that check's output is held against.
    commit_testing::Configurator end;
    test.build(end);
    end.createSystemFiles();
    writeConfiguration(end.configuration);
    t.createSystemFiles();
    // 10 blocks of 512 bytes, the size the minidisks here ask for, so that no missing minidisk
    // file adds to the findings.
    t.machine.c.write("MAINT.191", std::string(10 * 512, '\0'));

    Lines endLines;
    // The check returns true when it has found something and shown it. The screen is read at once,
    // before the next check can put its own message there.
    if (commit::validateLinks(end.forms, end.configuration)) endLines = end.rows(3);
    if (commit::validateDeviceAddresses(end.forms, end.configuration)) {
      const Lines more = end.rows(3);
      endLines.insert(endLines.end(), more.begin(), more.end());
    }
    // Without this a case that found nothing on the screens would pass with nothing compared.
    ASSERT_FALSE(endLines.empty());
    const Outcome r = check();
    EXPECT_EQ(r.status, 1);
    const Lines found = lines(r.out);
    // Each of END's lines must be among those of check, but check may report more.
    for (const std::string& line : endLines)
      EXPECT_NE(std::find(found.begin(), found.end(), line), found.end()) << line << "\n" << r.out;
  }
}

TEST_F(Commands, CheckReportsFilesAutologAndValuesNoScreenTakes) {
  Configuration c = workedExample();
  c.setting(config::setting::autologUserId) = "NOBODY  ";
  // Not a multiple of 4, and a value the screens would refuse; written straight to the file it
  // gets past them.
  c.entry(0, 0)[config::env::storageSize] = "1001";
  c.entry(1, 2) = {"M", "291", "C", "100", "W", "", "", ""};
  writeConfiguration(c);
  t.createSystemFiles();
  // The other system files stay in place, so exactly one is reported as missing.
  std::filesystem::remove(t.machine.c / "TWS.1KR");
  // 80 blocks where the entry asks for 100: the file exists but is too short, a different finding
  // from MAINT.191, which is not there at all.
  t.machine.c.write("GUEST.291", std::string(80 * 512, '\0'));
  const Outcome r = check();
  EXPECT_EQ(r.status, 1);
  // The order is fixed: values first, then system files, the autolog user and last the minidisk
  // files.
  EXPECT_EQ(lines(r.out),
            (Lines{"User MAINT storageSize: Please provide storage size in 4K multiples.",
                   "File C:TWS.1KR not found", "AUTOLOG user NOBODY   does not exist",
                   "User MAINT    minidisk 191: C:MAINT.191 does not exist",
                   "User GUEST    minidisk 291: C:GUEST.291 has 80 blocks, fewer than the 100 "
                   "blocks requested"}));
}

TEST_F(Commands, CheckReportsARecordThatEndWouldRefuse) {
  // Read, the USERID is padded to 8: written again, the password would run past column 79.
  const std::string password(72, 'P');
  // "USER A " takes 7 columns and the password 72, so the record as read ends exactly at column
  // 79. Padding A to 8 characters moves the password 7 columns on, to end at 86.
  t.machine.c.write("CONFIG.1KR", config_testing::records({"USER A " + password, "STOR 512"}));
  const Outcome r = check();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      lines(r.out),
      (Lines{"User A logonPassword: longer than its field of 8 characters",
             "File C:KN.1KR not found", "File C:VELD.1KR not found", "File C:KNMSG.1KR not found",
             "File C:TWS.1KR not found", "File C:ZORAK.1KR not found",
             "A value does not fit in columns 1 to 79 of its record: user A, record USER A"}));
  // The findings name the user, the field and the record but must not print the value, which is a
  // password.
  EXPECT_EQ(r.out.find("PPP"), std::string::npos);
}

TEST_F(Commands, CheckExitsZeroWhenCleanAndTwoWhenTheFileCannotBeRead) {
  writeConfiguration(workedExample());
  t.createSystemFiles();
  // Exactly the 100 blocks that the worked example asks for, which is enough to pass.
  t.machine.c.write("MAINT.191", std::string(100 * 512, '\0'));
  Outcome r = check();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");

  std::vector<std::string> users;
  // One user more than the 20 a configuration holds. The loader gives the file up altogether,
  // which is status 2, a file not read, and not status 1 for findings.
  for (int i = 0; i < 21; ++i) users.push_back("USER U" + std::to_string(i) + " PW");
  t.machine.c.write("CONFIG.1KR", config_testing::records(users));
  EXPECT_EQ(check().status, 2);
  std::filesystem::remove(t.machine.c / "CONFIG.1KR");
  r = check();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "krvacon: cannot read " + cPath() + ": no such file\n");
}

// A C: full of files no DOS program can see costs check nothing: it looks at the same files, once
// each, and finds the same.
TEST_F(Commands, FilesNoDosNameCanBeDoNotSlowCheck) {
  writeConfiguration(workedExample());
  t.createSystemFiles();
  t.machine.c.write("MAINT.191", std::string(100 * 512, '\0'));
  int stats = 0;
  // Counts and then makes the real call, so check sees true sizes while the test learns how many
  // files it looked at.
  drives().hostCalls.fstatat = [&stats](int folder, const char* name, struct stat* st, int flags) {
    ++stats;
    return platform::systemFstatat(folder, name, st, flags);
  };
  const Outcome before = check();
  ASSERT_EQ(before.status, 0) << before.out << before.err;
  const int statsBefore = stats;
  // If the hook were no longer reached, both counts would be 0 and the comparison at the end would
  // prove nothing.
  EXPECT_GT(statsBefore, 0);

  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    // Five names in each of 200 rounds, a thousand files, several of them close to names check
    // looks for: small letters, a leading dot, an extra part at the end or blanks within.
    for (const std::string& name : {"maint minidisk " + n + ".191", ".MAINT." + n, "MAINT191." + n,
                                    "KN.1KR." + n, "a name longer than any DOS name " + n})
      t.machine.c.write(name, "x");
  }
  // Only the count starts again; the hook itself is still in place for the second run.
  stats = 0;
  const Outcome after = check();
  EXPECT_EQ(after.status, 0) << after.out << after.err;
  EXPECT_EQ(after.out, before.out);
  EXPECT_EQ(stats, statsBefore);
}

// Standard error as the program gives it to the commands: however a message is put together, each
// of its lines is one write, so that it never reaches a shared terminal or log in pieces.
TEST_F(Commands, EachMessageLineIsOneWrite) {
  Configuration c = workedExample();
  c.setting(config::setting::autologUserId) = "NOBODY  ";
  writeConfiguration(c);
  std::vector<std::string> writes;
  // Reports every byte as written, so the stream has no cause to call again with a remainder. Each
  // element of `writes` is thus one message as the stream sent it.
  const auto seam = [&writes](int, const void* bytes, size_t count) {
    writes.emplace_back(static_cast<const char*>(bytes), count);
    return static_cast<ssize_t>(count);
  };
  std::ostringstream out;
  {
    // The inner block ends the stream's life before `writes` is examined, so anything it still
    // held has been passed on by then.
    platform::LineStream err(STDERR_FILENO, seam);
    scripting::ImportOptions options{
        "-", {named("/no/such/folder/CONFIG.1KR")}, false, password(), &input};
    input.str("{\"version\": 1}");
    EXPECT_NE(scripting::importCommand(drives(), options, out, err), 0);
    // A message of two lines must come out as two writes, each with the program's name in front.
    scripting::warn(err, "a warning\nin two lines");
    scripting::fault(err, "a fault");
  }
  // The warning's two lines and the fault make three; the lines of the refused import come on top.
  ASSERT_GE(writes.size(), 3u);
  for (const std::string& line : writes) {
    EXPECT_TRUE(line.starts_with("krvacon: ")) << line;
    // The first newline is also the last character, so no write holds two lines or ends in the
    // middle of one.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  }
}

// ---- minidisk files ----

TEST_F(Commands, ImportAllocatesMinidiskFilesOnlyWhenAskedAndNeverShrinksOne) {
  Configuration c = workedExample();
  c.entry(1, 2) = {"M", "291", "C", "10", "W", "", "", ""};
  const std::string json = scripting::exportConfiguration(c);
  // Twice the 10 blocks asked for, and filled with x, so that a file cut short or written anew
  // would be noticed.
  t.machine.c.write("GUEST.291", std::string(20 * 512, 'x'));

  // Without allocation a missing minidisk file is only a warning: the configuration is written and
  // the status is 0.
  Outcome r = import(json);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(exists("MAINT.191"));
  EXPECT_NE(r.err.find("krvacon: warning: User MAINT    minidisk 191: C:MAINT.191 does not exist"),
            std::string::npos);

  r = import(json, true);
  ASSERT_EQ(r.status, 0) << r.err;
  // 100 blocks of 512 bytes, 51,200 in all.
  EXPECT_EQ(std::filesystem::file_size(t.machine.c / "MAINT.191"), 100u * 512);
  EXPECT_EQ(t.machine.c.read("GUEST.291"), std::string(20 * 512, 'x'));
  EXPECT_NE(r.err.find("a minidisk file is never made smaller"), std::string::npos);
}

// ---- FILE ----

// FILE in every form a script may give it, against each subcommand: what is read or written is
// the file named, under its own name, and every message names it as given.
TEST_F(Commands, FileIsAnyHostPathReadAndWrittenUnderItsOwnName) {
  testing_support::TempFolder other;
  std::filesystem::create_directories(other / "sub");
  std::filesystem::create_directories(other / "folder");
  const std::string image = config::encodeConfiguration(workedExample());
  // C:'s own CONFIG.1KR only looks on: after each import to a named file it must still have these
  // bytes.
  writeConfiguration(config_testing::defaults());
  const std::string onC = file();
  auto put = [&](const std::filesystem::path& path) {
    // Written through the host's path and not through a drive, so a name no DOS program could use
    // is possible.
    std::ofstream(path, std::ios::binary) << image;
  };
  const std::string json = scripting::exportConfiguration(typedOnTheScreens());
  // The bytes expected after each successful import. The files replaced hold the worked example,
  // whose values carry no blanks past their text that a value from the JSON could take over.
  const std::string jsonImage = [&] {
    Configuration c = typedOnTheScreens();
    // What the JSON writes into a new file: the values without their field blanks.
    for (std::string& v : c.systemSettings) v = std::string(config::trimRight(v));
    // Leaves out value 0, the USERID or the device kind, and value 7, the changed mark, which are
    // dealt with separately below.
    for (auto& entry : c.userTable[0])
      for (int f = 1; f < 7; ++f) entry[f] = std::string(config::trimRight(entry[f]));
    c.entry(0, 0)[0] = "MAINT   ";
    // A link's owner is a USERID and is held padded to 8, so the trimming above has to be undone
    // for it.
    c.entry(0, 3)[config::device::ownerUserId] = "MAINT   ";
    for (int e = 1; e <= 2; ++e) c.entry(0, e)[config::device::changedMark].clear();
    return config::encodeConfiguration(c);
  }();

  const struct {
    const char* name;
    std::filesystem::path path;
    std::function<void(const std::filesystem::path&)> prepare;
    int readStatus;           // show, check (1: the system files are missing), export
    std::string readProblem;  // standard error of show and export, after "krvacon: "
    int importStatus;
  } cases[] = {
      {"a long name in small letters", other / "config-backup.1kr", put, 0, "", 0},
      {"another folder", other / "sub" / "Cfg.Saved", put, 0, "", 0},
      {"missing: read refused, written new", other / "NOSUCH.1KR", nullptr, 2,
       "cannot read " + (other / "NOSUCH.1KR").string() + ": no such file", 0},
      {"a pipe, which must not block", other / "pipe",
       [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, 2,
       "cannot read " + (other / "pipe").string() +
           ": not a regular file (a folder, pipe or device)",
       2},
      {"a folder", other / "folder", nullptr, 2,
       "cannot read " + (other / "folder").string() +
           ": not a regular file (a folder, pipe or device)",
       2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The missing file and the folder, which was made beforehand, need no preparation.
    if (test.prepare) test.prepare(test.path);
    const std::string path = test.path.string();
    typed = "QUARTZ";
    for (const Outcome& r : {show(false, named(path)), exportJson(named(path))}) {
      EXPECT_EQ(r.status, test.readStatus) << r.err;
      EXPECT_EQ(r.err, test.readProblem.empty() ? "" : "krvacon: " + test.readProblem + "\n");
    }
    // The system files are not on C:, so a file that can be read gives findings, status 1; one
    // that cannot be read gives 2.
    EXPECT_EQ(check(named(path)).status, test.readStatus == 0 ? 1 : 2);

    auto names = [&] {
      std::set<std::string> all;
      for (const auto& entry : std::filesystem::directory_iterator(test.path.parent_path()))
        all.insert(entry.path().filename().string());
      return all;
    };
    // Taken before the import, so files left beside it by earlier cases count as expected.
    std::set<std::string> expected = names();
    // Has to be asked before the import, which itself creates the file in the case where it was
    // missing.
    const bool replacing = std::filesystem::is_regular_file(test.path);
    const Outcome r = import(json, false, named(path));
    EXPECT_EQ(r.status, test.importStatus) << r.err;
    if (test.importStatus == 0) {
      EXPECT_EQ(r.out, path + " written\n");
      std::ifstream in(test.path, std::ios::binary);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == jsonImage);
      // Nothing beside it but the history of the file it replaced: no DOS-named twin, no
      // temporary file left.
      expected.insert(test.path.filename().string());
      // Replacing config-backup.1kr, for example, leaves .config-backup.1kr.history next to it. A
      // file written for the first time has no such neighbour.
      if (replacing) expected.insert("." + test.path.filename().string() + ".history");
      EXPECT_EQ(names(), expected);
    } else {
      EXPECT_NE(r.err.find(path + " has not been changed."), std::string::npos) << r.err;
    }
    EXPECT_TRUE(file() == onC) << "C:'s CONFIG.1KR was touched";
  }

  // Root reads files whatever their permissions, so the refusal can be seen only by another user.
  if (geteuid() != 0) {
    const std::filesystem::path locked = other / "LOCKED.1KR";
    put(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // import fails with the same message as the others, since it has to read the old file before
    // it may replace it.
    for (const Outcome& r :
         {show(false, named(locked.string())), check(named(locked.string())),
          exportJson(named(locked.string())), import(json, false, named(locked.string()))})
      EXPECT_EQ(r.err.rfind("krvacon: cannot read " + locked.string() + ": Permission denied", 0),
                0u)
          << r.err;
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
}

// A FILE named with control characters is written under that name, and standard output shows the
// name escaped: no sequence of it reaches the terminal.
TEST_F(Commands, ImportsWrittenLineEscapesTheNameOfTheFile) {
  testing_support::TempFolder other;
  // The literal is split because C is a hexadecimal digit and would otherwise be taken into the
  // escape \x9b. The name holds an escape sequence, a control character encoded in UTF-8 as two
  // bytes, and the byte 9b alone.
  const std::string name =
      "A\x1b[31mB\xc2\x9b\x9b"
      "C";
  const Outcome r = import(scripting::exportConfiguration(workedExample()), false,
                           named((other / name).string()));
  EXPECT_EQ(r.status, 0) << r.err;
  // The name on the disk keeps its raw bytes; escaping applies to what is printed.
  EXPECT_TRUE(std::filesystem::exists(other / name));
  EXPECT_EQ(r.out, other.path().string() + "/A\\x1b[31mB\\xc2\\x9b\\x9bC written\n");
}

// A slip of the arguments (the JSON named as the file to write, or any other file) must not cost
// that file: with no configuration record in it, it has no password to guard it.
TEST_F(Commands, ImportKeepsANamedFileThatIsNoConfiguration) {
  testing_support::TempFolder other;
  const std::string json = scripting::exportConfiguration(workedExample());
  other.write("new.json", json);
  other.write("notes.txt", "Remember the milk.\n");
  other.write("blank.1kr", std::string(160, '\x40'));  // two EBCDIC records of blanks only
  for (const char* name : {"new.json", "notes.txt", "blank.1kr"}) {
    SCOPED_TRACE(name);
    const std::string path = (other / name).string();
    const std::string before = other.read(name);
    const Outcome r = import(json, false, named(path));
    EXPECT_EQ(r.status, scripting::kCommandFileError);
    // The fixture types QUARTZ all along. The refusal comes from what the file contains and not
    // from a wrong password.
    EXPECT_EQ(lines(r.err), faults({"cannot write " + path + ": it is not a configuration file",
                                    path + " has not been changed."}));
    EXPECT_TRUE(other.read(name) == before);
  }
  // An empty file, and a configuration, are written as before.
  other.write("empty.1kr", "");
  // This one does have a password, the default QUARTZ, and it is the one typed.
  other.write("old.1kr", config::encodeConfiguration(config_testing::defaults()));
  for (const char* name : {"empty.1kr", "old.1kr"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(import(json, false, named((other / name).string())).status, 0);
    EXPECT_TRUE(other.read(name) == config::encodeConfiguration(workedExample()));
  }
}

TEST_F(Commands, StandardInputIsAFileForShowCheckAndExportButNotForImport) {
  const std::string image = config::encodeConfiguration(workedExample());
  input.str(image);
  Outcome r = show(false, named("-"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("User GUEST"), std::string::npos);
  // Reading to the end leaves the end-of-file state set, and `str()` does not reset it. Without
  // this call the next command would find nothing to read.
  input.clear();
  input.str(image);
  EXPECT_EQ(check(named("-")).status, 1);  // the system files are not there
  input.clear();
  input.str(image);
  EXPECT_EQ(exportJson(named("-")).status, 0);
  input.clear();
  input.str("");
  r = check(named("-"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "krvacon: cannot read standard input: the file is empty\n");
  // The JSON comes from its own stream here; what is refused is "-" as the file to write.
  r = import(scripting::exportConfiguration(workedExample()), false, named("-"));
  EXPECT_EQ(r.status, 2);
  // Nor may the refused name fall back on C:'s CONFIG.1KR.
  EXPECT_FALSE(exists("CONFIG.1KR"));
}

// ---- hostile JSON ----

TEST_F(Commands, ImportRefusesHostileJsonAtItsPointerAndNeverAborts) {
  std::string deep = R"({"version": 1, "x": )" + std::string(40, '[') + std::string(40, ']') + "}";
  std::string deepPath = "/x";
  // The outer object is level 1 and the array at /x level 2, so each further /0 is one level more.
  // With the limit of 16, the 15 rounds lead to level 17, the first one refused.
  for (int level = 1; level < scripting::kDeepestJson; ++level) deepPath += "/0";
  const std::string whole = exampleJson().dump();
  // Byte positions count from 1. In the string with a NUL, 35 characters come before it, which
  // makes it byte 36. The strings with a NUL are built with an explicit length or by joining,
  // since a plain literal would end there. In a pointer "/" becomes ~1 and "~" becomes ~0, so the
  // name users/0 reads users~10.
  const struct {
    const char* name;
    std::string json;
    Lines lines;
  } cases[] = {
      // The parser stops at a NUL as at the end: what follows would go unread.
      {"a NUL byte after the document",
       whole + std::string("\0 garbage", 9),
       {"(JSON): not JSON: parse error at byte " + std::to_string(whole.size() + 1)}},
      {"a NUL byte and a second document",
       whole + std::string(1, '\0') + whole,
       {"(JSON): not JSON: parse error at byte " + std::to_string(whole.size() + 1)}},
      {"a NUL byte in a string",
       std::string(R"({"version": 1, "configPassword": "Q)") + '\0' + "\"}",
       {"(JSON): not JSON: parse error at byte 36"}},
      {"a number too large for a double",
       R"({"version": 1e400})",
       {"/version: number out of range"}},
      {"a number out of range deep inside",
       R"({"version": 1, "users": [{"userId": "A", "storageSize": -1e999}]})",
       {"/users/0/storageSize: number out of range"}},
      {"a duplicate name", R"({"version": 1, "version": 1})", {"/version: given twice"}},
      {"a duplicate name in a user",
       R"({"version": 1, "users": [{"userId": "A", "userId": "MAINT"}]})",
       {"/users/0/userId: given twice"}},
      {"names that need escaping in a pointer",
       R"({"version": 1, "configPassword": "Q", "users/0": 1, "a~b": 2})",
       {"/users~10: not a name of this schema", "/a~0b: not a name of this schema"}},
      {"control characters in a name",
       R"({"version": 1, "configPassword": "Q", "\u001b]2;TITLE\u0007": 1})",
       {"/\\x1b]2;TITLE\\x07: not a name of this schema"}},
      {"nested too deep", deep, {deepPath + ": nested deeper than 16 levels"}},
      {"too large",
       R"({"version": 1, "x": ")" + std::string(scripting::kLargestJson, 'x') + "\"}",
       {"(JSON): larger than 4194304 bytes"}},
  };
  writeConfiguration(workedExample());
  const std::string before = file();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Outcome r = import(test.json);
    EXPECT_EQ(r.status, scripting::kCommandRefused);
    // The table holds only the faults; the closing notice is the same for every case and is added
    // here.
    Lines expected = test.lines;
    expected.push_back(cPath() + " has not been changed.");
    EXPECT_EQ(lines(r.err), faults(expected));
    EXPECT_TRUE(file() == before);
    EXPECT_FALSE(exists("CONFIG.UT1"));
  }
}

// ---- values without blanks ----

TEST_F(Commands, AnEditOfOneValueChangesOnlyItsRecord) {
  writeConfiguration(typedOnTheScreens());
  const Lines before = config_testing::recordTexts(file());
  typed = "new";
  Json json = Json::parse(exportJson().out);
  // The file holds "100" with two blanks after it; the export drops them.
  EXPECT_EQ(json["users"][0]["devices"][0]["blockCount"], "100");
  EXPECT_EQ(json["users"][0]["devices"][0]["readSharePassword"], "RPW");
  json["users"][0]["devices"][0]["blockCount"] = "200";
  const Outcome r = import(json.dump());
  ASSERT_EQ(r.status, 0) << r.err;
  const Lines after = config_testing::recordTexts(file());
  // The records are compared pair by pair, which makes sense only if none was added or dropped.
  ASSERT_EQ(after.size(), before.size());
  Lines changed;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) changed.push_back(before[i] + " -> " + after[i]);
  // The new value 200 comes without blanks, so W moves two columns to the left. The passwords were
  // not edited and keep the blanks they had in the file, RPW its full 8 characters.
  EXPECT_EQ(changed, (Lines{"MDSK 191 C 100   W RPW      WPW -> MDSK 191 C 200 W RPW      WPW"}));
}

// ---- check and show for machines ----

TEST_F(Commands, CheckCountsWhatTheLoaderFindsInADamagedFile) {
  // Records are 80 bytes long: 12 of them take 960 of the 1,000 bytes, which leaves 40 of record
  // 13.
  const struct {
    const char* name;
    std::string image;
    std::string line;
  } cases[] = {
      {"cut after 1,000 bytes", config::encodeConfiguration(largest()).substr(0, 1000),
       "Record 13 is cut short: the file ends 40 bytes into it, and what followed is lost"},
      {"a minidisk before any user", config_testing::records({"MDSK 191 C 10 W", "USER A PW"}),
       "Record 1 (MDSK) belongs to no user: it is skipped"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    t.machine.c.write("CONFIG.1KR", test.image);
    const Outcome r = check();
    EXPECT_EQ(r.status, 1);
    // What the loader finds stands first, ahead of the findings on the system files, which are
    // also missing here. `at` throws on an empty list where an index would be undefined.
    EXPECT_EQ(lines(r.out).at(0), test.line) << r.out;
    // In JSON without a pointer: no one value is at fault.
    const Json found = Json::parse(check({}, true).out);
    // Compared as a whole object, so a user, device or pointer beside the message would fail.
    EXPECT_EQ(found.at(0), (Json{{"message", test.line}}));
  }
}

TEST_F(Commands, CheckAndShowSpeakJsonWithPointersAndWithoutPasswords) {
  Configuration c = workedExample();
  c.entry(0, 0)[config::env::storageSize] = "1001";
  // MAINT exists but has no device 999, so the fault lies in the link's reference and is placed at
  // its owner.
  c.entry(1, 1)[config::device::ownerVirtualAddress] = "999";
  writeConfiguration(c);
  t.createSystemFiles();
  // Full size, so the two findings expected below are the only ones.
  t.machine.c.write("MAINT.191", std::string(100 * 512, '\0'));
  Outcome r = check({}, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Json::parse(r.out), Json::parse(R"([
      {"message": "User MAINT storageSize: Please provide storage size in 4K multiples.",
       "user": "MAINT", "pointer": "/users/0/storageSize"},
      {"message": "User GUEST    links to MAINT    999 which does not exist",
       "user": "GUEST", "device": "192", "pointer": "/users/1/devices/0/ownerUserId"}])"));

  // A link's conflict is at its own address, its dangling owner at the owner.
  c.setting(config::setting::terminalAddress) = "192";
  writeConfiguration(c);
  r = check({}, true);
  // Records that the conflict was met at all; without it, an output lacking that finding would
  // pass the loop unnoticed.
  bool seen = false;
  for (const Json& finding : Json::parse(r.out))
    if (finding["message"] ==
        "User GUEST    has a link address conflict with terminal or printer 192") {
      EXPECT_EQ(finding["pointer"], "/users/1/devices/0/virtualAddress");
      seen = true;
    }
  EXPECT_TRUE(seen) << r.out;
  writeConfiguration(workedExample());

  r = show(false, {}, true);
  ASSERT_EQ(r.status, 0) << r.err;
  // The last text matches the end of any member name such as logonPassword, so the names must be
  // gone from the output as well as the values.
  for (const char* secret : {"QUARTZ", "MPW", "GPW", "Password\""})
    EXPECT_EQ(r.out.find(secret), std::string::npos) << secret;
  EXPECT_EQ(Json::parse(r.out)["users"][1]["devices"][0]["ownerVirtualAddress"], "191");
  r = show(true, {}, true);
  ASSERT_EQ(r.status, 0) << r.err;
  // With the secrets, show's JSON is the export form to the byte, so a script may use either.
  EXPECT_EQ(r.out, exportJson().out);
}

// A file as END writes it after typing on the screens, where every value is padded to its field:
// the export holds none of those blanks, and imported again over the file it gives the same bytes.
TEST_F(Commands, AFileTypedOnTheScreensComesBackByteForByte) {
  // END looks for the system files, so they have to be there before the keys are played.
  t.createSystemFiles();
  // A full field moves the cursor on by itself.
  t.machine.pc->keys(
      "{Enter}{Enter}quartz{Enter}"                         // to the menu
      "1{Enter}{Tab}{Tab}064{Enter}"                        // 64 spool files
      "3{Enter}{Enter}maint{Tab}pw{Tab}512{Tab}tws{Enter}"  // a user
      "2{Enter}{Enter}191c20{Tab}wrpw{Enter}"               // a minidisk
      "{F5}3{Enter}{Enter}maint{Tab}191193r{Enter}"         // a link to it
      "{F3}6{Enter}yyn");                                   // END, the file allocated
  // The keys were queued beforehand and this call plays them to the end. Any other exit means that
  // they no longer fit the screens, and the screen is then printed to show where they stopped.
  ASSERT_EQ(flow::runConfigurator(*t.machine.pc), flow::kExitWritten) << t.pc.screen().dump();
  const std::string onScreens = file();
  ASSERT_NE(config_testing::recordTexts(onScreens).at(0).find("QUARTZ"), std::string::npos);

  const Outcome exported = exportJson();
  ASSERT_EQ(exported.status, 0) << exported.err;
  const Json json = Json::parse(exported.out);
  ASSERT_EQ(json.at("users").size(), 1u) << exported.out;
  // One minidisk and one link; asserted before the devices are reached by position.
  ASSERT_EQ(json.at("users").at(0).at("devices").size(), 2u) << exported.out;
  // Kept as the text that was typed. As a number it would lose the zero, and the import could not
  // give the same bytes back.
  EXPECT_EQ(json["system"]["maxSpoolFiles"], "064");
  EXPECT_EQ(json["users"][0]["storageSize"], "512");
  EXPECT_EQ(json["users"][0]["devices"][0]["blockCount"], "20");
  EXPECT_EQ(json["users"][0]["devices"][0]["readSharePassword"], "RPW");
  const Outcome imported = import(exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_TRUE(file() == onScreens) << "the import changed the blanks the screens wrote";
}

TEST_F(Commands, AnImportWhoseAllocationFailsWritesNothingAndLeavesNoEmptyMinidiskFile) {
  writeConfiguration(config_testing::defaults());
  const std::string before = file();
  // Only the allocation fails; creating and opening files work as usual. A minidisk file already
  // made by then has to be removed again by the import.
  drives().faultHook = [](platform::FileOp op, const platform::DosName&) {
    return op == platform::FileOp::Allocate ? platform::DosError::DiskFull
                                            : platform::DosError::None;
  };
  const Outcome r = import(scripting::exportConfiguration(workedExample()), true);
  EXPECT_EQ(r.status, scripting::kCommandFileError);
  EXPECT_NE(r.err.find("cannot allocate C:MAINT.191: insufficient disk space"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
  // The allocation comes before the configuration is written, so its failure leaves the old file
  // whole.
  EXPECT_TRUE(file() == before);
  EXPECT_FALSE(exists("MAINT.191"));
  EXPECT_FALSE(exists("CONFIG.UT1"));
}

// CONFIG.1KR must never name a minidisk file that a power loss could take away.
TEST_F(Commands, AMinidiskFileAndItsFolderAreFlushedBeforeTheConfiguration) {
  std::vector<std::string> flushed;
  const std::filesystem::path c = std::filesystem::canonical(t.machine.c.path());
  drives().hostCalls.fsync = [&](int fd) {
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
    // The folder is recorded as "C:" and a file by the name it has at the moment of the flush.
    flushed.push_back(path == c ? "C:" : path.filename().string());
    return platform::systemFsync(fd);
  };
  const Outcome r = import(scripting::exportConfiguration(workedExample()), true);
  ASSERT_EQ(r.status, 0) << r.err;
  // First the minidisk file and the folder entry that names it, then the new configuration under
  // its working name CONFIG.UT1. The folder is flushed again at the end, when the file has become
  // CONFIG.1KR.
  EXPECT_EQ(flushed, (Lines{"MAINT.191", "C:", "CONFIG.UT1", "C:"}));
}

// A new minidisk file whose folder cannot be flushed may vanish: the configuration that would
// name it is not written.
TEST_F(Commands, AnImportWhoseMinidiskFolderCannotBeFlushedWritesNothing) {
  const std::filesystem::path c = std::filesystem::canonical(t.machine.c.path());
  // Minidisk files still flush normally; the first failure is that of their folder, before the
  // configuration's turn.
  drives().hostCalls.fsync = [&](int fd) {
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)) == c) {
      errno = EIO;
      return -1;
    }
    return platform::systemFsync(fd);
  };
  const Outcome r = import(scripting::exportConfiguration(workedExample()), true);
  EXPECT_EQ(r.status, scripting::kCommandFileError);
  EXPECT_NE(r.err.find("cannot flush the folder of drive C to the disk: " +
                       std::string(platform::describe(platform::DosError::DeviceIo))),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("CONFIG.1KR has not been changed."), std::string::npos) << r.err;
  // There was no CONFIG.1KR before, so an unchanged drive means there is none now.
  EXPECT_FALSE(exists("CONFIG.1KR"));
  EXPECT_FALSE(exists("CONFIG.UT1"));
}

// The refusals and the warnings come from one look at the drives: each system file is probed
// once per import, found or not. A file found is measured with one system call, seen as such; the
// one missing is only looked up, seen through the fault hook that every probe consults.
TEST_F(Commands, AnImportLooksForEachSystemFileOnce) {
  t.createSystemFiles();
  std::filesystem::remove(t.machine.c / "TWS.1KR");
  std::map<std::string, int> measured;
  drives().hostCalls.fstatat = [&](int folder, const char* name, struct stat* st, int flags) {
    ++measured[name];
    return platform::systemFstatat(folder, name, st, flags);
  };
  std::map<std::string, int> probes;
  drives().faultHook = [&](platform::FileOp op, const platform::DosName& name) {
    // Other operations pass through the hook as well; counting the opens alone singles out the
    // probes.
    if (op == platform::FileOp::Open) ++probes[name.fileName()];
    return platform::DosError::None;
  };
  const Outcome r = import(scripting::exportConfiguration(workedExample()), true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("File C:TWS.1KR not found"), std::string::npos) << r.err;
  for (const char* name : {"KN.1KR", "VELD.1KR", "KNMSG.1KR", "ZORAK.1KR"})
    EXPECT_EQ(measured[name], 1) << name;
  // Indexing a map with a name it does not hold gives 0, which is what a file that was never
  // measured should show.
  EXPECT_EQ(measured["TWS.1KR"], 0);
  EXPECT_EQ(probes["TWS.1KR"], 1);
}

TEST_F(Commands, AFolderPipeOrDeviceAsTheFileIsNotARegularFileForEveryCommand) {
  namespace fs = std::filesystem;
  testing_support::TempFolder elsewhere;
  const fs::path c = t.machine.c.path();
  struct Case {
    const char* what;
    std::function<std::string()> place;  // puts it there; the FILE argument, empty for CONFIG.1KR
  };
  // A vector and not a fixed array, because the device case is added further down only where
  // devices can be made.
  std::vector<Case> cases = {
      {"a folder as CONFIG.1KR",
       [&] {
         fs::create_directory(c / "CONFIG.1KR");
         return std::string();
       }},
      {"a link to a folder of the drive as CONFIG.1KR",
       [&] {
         fs::create_directory(c / "SUB");
         // The target is relative and so leads to SUB in the same folder. A link to a folder must
         // be refused like the folder itself.
         fs::create_directory_symlink("SUB", c / "CONFIG.1KR");
         return std::string();
       }},
      {"a pipe as CONFIG.1KR",
       [&] {
         // EXPECT rather than ASSERT: a failed ASSERT returns without a value, which a lambda that
         // returns a string does not allow.
         EXPECT_EQ(::mkfifo((c / "CONFIG.1KR").c_str(), 0666), 0);
         return std::string();
       }},
      {"a folder as FILE",
       [&] {
         fs::create_directory(elsewhere / "F.1KR");
         return (elsewhere / "F.1KR").string();
       }},
      {"a pipe as FILE",
       [&] {
         EXPECT_EQ(::mkfifo((elsewhere / "P.1KR").c_str(), 0666), 0);
         return (elsewhere / "P.1KR").string();
       }},
  };
  // A device can be made only with the right to; reading one must not act on it.
  if (::mknod((elsewhere / "PROBE").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    cases.push_back(
        {"a device as FILE", [&] {
           // Reached only when the trial device above could be made. That one is cleared away with
           // everything else before the first case runs.
           EXPECT_EQ(::mknod((elsewhere / "D.1KR").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
           return (elsewhere / "D.1KR").string();
         }});
  const std::string json = scripting::exportConfiguration(workedExample());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Both folders are emptied before each case, so what one case placed cannot stand in the way
    // of the next.
    for (const fs::path& folder : {c, elsewhere.path()})
      for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    const std::string path = test.place();
    // Kept as callables, so that each command runs and is checked before the next one starts. One
    // that changed something would otherwise show only in a later result.
    const std::function<Outcome()> commands[] = {
        [&] { return show(false, named(path)); },
        [&] { return check(named(path)); },
        [&] { return exportJson(named(path)); },
        [&] { return import(json, false, named(path)); },
    };
    for (const auto& command : commands) {
      const Outcome r = command();
      EXPECT_EQ(r.status, scripting::kCommandFileError) << r.out;
      EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(exists("CONFIG.UT1"));
    // A named FILE has its working files in its own folder, so that folder is checked along with
    // C:.
    EXPECT_FALSE(fs::exists(elsewhere / "CONFIG.UT1"));
  }
}

TEST_F(Commands, AFileMadeBeforeACommandIsSeenByIt) {
  writeConfiguration(config_testing::defaults());
  // This first run also gives the drives the chance to remember which files are missing. The
  // second uses the same drives and must look again.
  EXPECT_NE(check().out.find("File C:KN.1KR not found"), std::string::npos);
  t.createSystemFiles();
  const Outcome r = check();
  // The defaults have no users, so the system files are all that check needs to find.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

}  // namespace
