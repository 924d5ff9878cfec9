/*
 * Checks how a configuration becomes the bytes of CONFIG.1KR and how these reach the disk. The
 * encoding tests compare 80-byte records with expected texts built by the helpers, then read an
 * image back through the loader. findValueTooLong is tested on its own with values around the last
 * usable column. The WriteConfigurationFile tests follow the path through the work file
 * CONFIG.UT1, which is filled, flushed, closed and renamed over the old file, and make single
 * steps fail to see which of the two files remains.
 */
#include "configurator/config/writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "configurator/config/loader.h"
#include "tests/configurator/config/file_images.h"
#include "tests/support/temp_folder.h"

namespace {

using config::Configuration;
using config_testing::defaults;
using config_testing::firstDifference;
using config_testing::recordTexts;
using platform::DosError;
using platform::FileOp;
using Status = config::FileWrite::Status;

const std::vector<std::string> kDefaultSystemSection = config_testing::systemRecords();

// The system section with an OPTN and an ALOG record put where they belong.
std::vector<std::string> systemSection(bool option, std::string alog = "") {
  return config_testing::systemRecords({.option = option, .autolog = std::move(alog)});
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Entry 0 of a slot is the user itself: padded USERID, password, storage and the AIPL environment.
// Entries from 1 up are its devices and stay as they were.
void addUser(Configuration& c, int slot, const std::string& id, const std::string& aipl = "") {
  c.entry(slot, 0) = {config::padTo(id, 8), "PW", "512", aipl, "", "", "", ""};
}
// Must agree with minidiskRecords: entry 1 has address 101, entry 26 has 126. A user has 26 device
// entries, so count may not exceed 26.
void addMinidisks(Configuration& c, int slot, int count) {
  for (int e = 1; e <= count; ++e)
    c.entry(slot, e) = {"M", std::to_string(100 + e), "C", "10", "W", "", "", ""};
}
std::vector<std::string> minidiskRecords(int count) {
  std::vector<std::string> texts;
  for (int e = 1; e <= count; ++e) texts.push_back("MDSK " + std::to_string(100 + e) + " C 10 W");
  return texts;
}

struct WriteCase {
  std::string name;
  std::function<void(Configuration&)> setup;
  std::vector<std::string> dataRecords;  // without trailing blanks
  size_t totalRecords;
};

std::vector<WriteCase> writeCases() {
  // Each user gives 30 records: USER, STOR, AIPL, 26 MDSK and END. Twenty users make 600, and the
  // 20 of the system section bring the largest file to 620; the final record makes 621, which
  // rounds up to 624.
  std::vector<std::string> everyUser;
  for (int slot = 0; slot < 20; ++slot)
    everyUser =
        everyUser +
        std::vector<std::string>{"USER " + config::padTo("U" + std::to_string(slot), 8) + " PW",
                                 "STOR 512", "AIPL TWS"} +
        minidiskRecords(26) + std::vector<std::string>{"END"};
  // The total is the data records plus one final record, rounded up to a multiple of 16. For the
  // defaults 18 + 1 = 19 gives 32, so 13 are filler. 31 + 1 = 32 fits exactly, while 32 + 1 = 33
  // needs 48.
  return {
      {"defaults: 18 data records, 13 filler, the final record", [](Configuration&) {},
       kDefaultSystemSection, 32},
      {"option on and an autolog user",
       [](Configuration& c) {
         c.processorControlOption = "Y";
         c.setting(config::setting::autologUserId) = "MAINT   ";
       },
       systemSection(true, "MAINT"), 32},
      {"31 data records need no filler",
       [](Configuration& c) { addUser(c, 0, "A"), addMinidisks(c, 0, 10); },
       kDefaultSystemSection + std::vector<std::string>{"USER A        PW", "STOR 512"} +
           minidiskRecords(10) + std::vector<std::string>{"END"},
       32},
      {"32 data records take a second block",
       [](Configuration& c) { addUser(c, 0, "A"), addMinidisks(c, 0, 11); },
       kDefaultSystemSection + std::vector<std::string>{"USER A        PW", "STOR 512"} +
           minidiskRecords(11) + std::vector<std::string>{"END"},
       48},
      {"users in slot order, free slots skipped",
       [](Configuration& c) { addUser(c, 3, "LAST"), addUser(c, 1, "FIRST"); },
       kDefaultSystemSection + std::vector<std::string>{"USER FIRST    PW", "STOR 512", "END",
                                                        "USER LAST     PW", "STOR 512", "END"},
       32},
      {"devices in entry order, free entries skipped",
       [](Configuration& c) {
         addUser(c, 0, "A");
         // Entry 5 is filled before entry 2 to show that the order of the file comes from the
         // entry number and not from the order of filling. The last value, C, does not appear in
         // the expected MDSK record.
         c.entry(0, 5) = {"M", "195", "D", "20", "R", "RPW", "WPW", "C"};
         c.entry(0, 2) = {"L", "B       ", "191", "192", "R", "", "", ""};
         c.entry(0, 3) = {"", "193", "C", "5", "W", "", "", ""};  // deleted: kind emptied
       },
       kDefaultSystemSection + std::vector<std::string>{"USER A        PW", "STOR 512",
                                                        "LINK B        191 192 R",
                                                        "MDSK 195 D 20 R RPW WPW", "END"},
       32},
      {"values stored from the screen keep their padding",
       [](Configuration& c) {
         addUser(c, 0, "A", "TWS     ");
         c.entry(0, 0)[2] = "1024";
         // The two blanks that pad 100 stay inside the record, before the separating blank and W,
         // hence three blanks in the expected text. The blank passwords fall at the end, where the
         // comparison leaves trailing blanks out.
         c.entry(0, 1) = {"M", "191", "C", "100  ", "W", "        ", "        ", "C"};
       },
       kDefaultSystemSection + std::vector<std::string>{"USER A        PW", "STOR 1024", "AIPL TWS",
                                                        "MDSK 191 C 100   W", "END"},
       32},
      {"no AIPL record for an empty or blank environment",
       [](Configuration& c) { addUser(c, 0, "A", ""), addUser(c, 1, "B", "        "); },
       kDefaultSystemSection + std::vector<std::string>{"USER A        PW", "STOR 512", "END",
                                                        "USER B        PW", "STOR 512", "END"},
       32},
      {"the largest file: 620 data records in 624",
       [](Configuration& c) {
         c.processorControlOption = "Y";
         c.setting(config::setting::autologUserId) = "U0      ";
         for (int slot = 0; slot < 20; ++slot)
           addUser(c, slot, "U" + std::to_string(slot), "TWS"), addMinidisks(c, slot, 26);
       },
       systemSection(true, "U0") + everyUser, 624},
  };
}

TEST(EncodeConfiguration, WritesTheRecordsInOrderAndPadsToBlocksOf16) {
  for (const WriteCase& test : writeCases()) {
    SCOPED_TRACE(test.name);
    Configuration c = defaults();
    test.setup(c);
    std::string image = config::encodeConfiguration(c);
    // A fatal check, because with a shorter image the iterator range and substr below could run
    // past the end.
    ASSERT_EQ(image.size(), test.totalRecords * 80);
    ASSERT_EQ(image.back(), '\x1a');
    std::vector<std::string> texts = recordTexts(image);
    std::vector<std::string> data(texts.begin(), texts.begin() + test.dataRecords.size());
    EXPECT_EQ(data, test.dataRecords);
    for (size_t r = test.dataRecords.size(); r + 1 < test.totalRecords; ++r)
      EXPECT_EQ(image.substr(r * 80, 80), config_testing::fillerRecord()) << "record " << r + 1;
    EXPECT_EQ(image.substr(image.size() - 80), config_testing::finalRecord());
  }
}

TEST(EncodeConfiguration, MinidiskFromTheScreenReadsBackAsTheLoadedOne) {
  Configuration fromFile = defaults(), fromScreen = defaults();
  addUser(fromFile, 0, "A"), addUser(fromScreen, 0, "A");
  fromFile.entry(0, 1) = {"M", "191", "C", "100", "W", "", "", ""};
  fromScreen.entry(0, 1) = {"M", "191", "C", "100  ", "W", "        ", "        ", "C"};
  Configuration a = defaults(), b = defaults();
  // Both images are loaded into fresh defaults. The padding, the blank passwords and the last
  // value C must be gone after loading, or a configuration would change by being saved and loaded
  // again.
  config::readConfigurationImage(config::encodeConfiguration(fromFile), a);
  config::readConfigurationImage(config::encodeConfiguration(fromScreen), b);
  EXPECT_EQ(firstDifference(a, b), "");
  EXPECT_EQ(firstDifference(a, fromFile), "");
}

// ---- Writing the file ----

class WriteConfigurationFile : public ::testing::Test {
 protected:
  WriteConfigurationFile() {
    t.c.write("CONFIG.1KR", kOldFile);
    t.c.write("CONFIG.UT1", std::string(49664, '\0'));  // the start-up reservation
    configuration.processorControlOption = "Y";
  }
  // Makes the n-th operation `op` on `file` fail (n from 1).
  void failAt(FileOp op, int n, DosError error, std::string file = "CONFIG.UT1") {
    // The lambda keeps its own copies and a counter that lasts from call to call, hence mutable.
    // Only matching operations are counted, and just the n-th one fails: later ones succeed again,
    // so the clean-up after the failure is not disturbed. A new failAt replaces the hook and
    // counts from 0.
    t.pc->dos().faultHook = [=, count = 0](FileOp o, const platform::DosName& name) mutable {
      if (o != op || name.fileName() != file) return DosError::None;
      return ++count == n ? error : DosError::None;
    };
  }
  config::FileWrite write() { return config::writeConfigurationFile(t.pc->dos(), configuration); }

  const std::string kOldFile = "old configuration";
  testing_support::TestPc t;
  Configuration configuration = defaults();
};

// The loader never reads column 80: a record whose values reach it would lose their end on the
// next load.
TEST(FindValueTooLong, NamesTheFirstValueThatWouldReachColumn80) {
  struct Case {
    const char* what;
    std::function<void(Configuration&)> change;
    std::optional<config::ValueTooLong> expected;
  };
  // Gives a change that sets a name of the given length. With the 11 columns before it, 68
  // characters end in column 79 and 69 in column 80, the first length refused.
  auto nucleus = [](size_t length) {
    return [length](Configuration& c) {
      c.setting(config::setting::cpNucleusFile) = std::string(length, 'N');
    };
  };
  const std::vector<Case> cases = {
      {"the defaults", [](Configuration&) {}, std::nullopt},
      // "FILE CPNUC " takes columns 1 to 11.
      {"a file name ending in column 79", nucleus(68), std::nullopt},
      {"a file name ending in column 80", nucleus(69),
       config::ValueTooLong{"", "FILE CPNUC", std::string(69, 'N')}},
      {"trailing blanks past column 79 are no loss",
       [](Configuration& c) {
         c.setting(config::setting::cpNucleusFile) = "C:KN.1KR" + std::string(80, ' ');
       },
       std::nullopt},
      {"the first of two in the order of the file",
       [](Configuration& c) {
         // The password is too long as well, but SPOOL MAX stands in the system section, before
         // the users, and so is the one reported.
         c.setting(config::setting::maxSpoolFiles) = std::string(80, '9');
         addUser(c, 3, "LATE");
         c.entry(3, 0)[config::env::logonPassword] = std::string(80, 'P');
       },
       config::ValueTooLong{"", "SPOOL MAX", std::string(80, '9')}},
      {"a user's password",
       [](Configuration& c) {
         addUser(c, 3, "LATE");
         // USER, the USERID padded to 8 and two separating blanks take 14 columns, so 66
         // characters end exactly in column 80. The result names the user and the record without
         // that padding.
         c.entry(3, 0)[config::env::logonPassword] = std::string(66, 'P');
       },
       config::ValueTooLong{"LATE", "USER LATE", std::string(66, 'P')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configuration configuration = defaults();
    c.change(configuration);
    std::optional<config::ValueTooLong> found = config::findValueTooLong(configuration);
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found) continue;
    EXPECT_EQ(found->userId, c.expected->userId);
    EXPECT_EQ(found->record, c.expected->record);
    EXPECT_EQ(found->value, c.expected->value);
  }
}

TEST_F(WriteConfigurationFile, PutsTheNewFileInPlaceAndLeavesNoWorkFile) {
  EXPECT_EQ(write().status, Status::Written);
  EXPECT_EQ(t.c.read("CONFIG.1KR"), config::encodeConfiguration(configuration));
  EXPECT_FALSE(t.c.exists("CONFIG.UT1"));
}

TEST_F(WriteConfigurationFile, FirstConfigurationNeedsNoOldFile) {
  // Neither an old file to replace nor a reserved work file is there, so the writer has to create
  // CONFIG.UT1 itself.
  std::filesystem::remove(t.c / "CONFIG.1KR");
  std::filesystem::remove(t.c / "CONFIG.UT1");
  EXPECT_EQ(write().status, Status::Written);
  EXPECT_EQ(t.c.read("CONFIG.1KR"), config::encodeConfiguration(configuration));
}

TEST_F(WriteConfigurationFile, FailureAtAnyStepKeepsTheOldFileAndNamesTheStep) {
  struct Fault {
    FileOp op;
    int occurrence;
    DosError error;
    std::string step;
  };
  // The 20th write fails after 19 have succeeded, so that case has a partly filled work file to
  // remove.
  const std::vector<Fault> faults = {
      {FileOp::Create, 1, DosError::DiskFull, "Cannot create CONFIG.UT1"},
      {FileOp::Write, 1, DosError::WriteProtected, "Cannot write CONFIG.UT1"},
      {FileOp::Write, 20, DosError::DiskFull, "Cannot write CONFIG.UT1"},
      {FileOp::Sync, 1, DosError::DeviceIo, "Cannot flush CONFIG.UT1 to the disk"},
      {FileOp::Close, 1, DosError::DiskFull, "Cannot close CONFIG.UT1"},
      {FileOp::Rename, 1, DosError::WriteProtected, "Cannot rename CONFIG.UT1 to CONFIG.1KR"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.step);
    // Restores the starting point for the next fault. The work file of the fixture is there only
    // in the first round, since each failed write removes it.
    t.c.write("CONFIG.1KR", kOldFile);
    failAt(fault.op, fault.occurrence, fault.error);
    config::FileWrite result = write();
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_EQ(result.step, fault.step);
    EXPECT_EQ(result.error, fault.error);
    EXPECT_EQ(t.c.read("CONFIG.1KR"), kOldFile);
    EXPECT_FALSE(t.c.exists("CONFIG.UT1")) << "no half-written work file is left";
  }
}

// A replaced file survives a power loss only if the new file is flushed before the rename and the
// folder after it: the flushes are watched as the system calls themselves, on what each is made.
// The file replaced is kept whole in the history (flushed, renamed, its folder flushed) between
// the two.
TEST_F(WriteConfigurationFile, FlushesTheWorkFileBeforeTheRenameAndTheFolderAfterIt) {
  std::vector<std::string> steps;
  platform::Dos& dos = t.pc->dos();
  dos.faultHook = [&steps](FileOp op, const platform::DosName& name) {
    if (op == FileOp::Rename || op == FileOp::Close)
      steps.push_back(std::string(op == FileOp::Close ? "close " : "rename ") + name.fileName());
    return DosError::None;
  };
  // fsync is given only a descriptor, so its target is read from the /proc link of that
  // descriptor. C: is recognised by its canonical path, because the link holds the resolved one.
  // Names that start with new- are logged under one fixed label, as the rest of the name is not
  // part of the check. The real flush still runs.
  dos.hostCalls.fsync = [&](int fd) {
    const std::filesystem::path flushed =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
    const std::string name = flushed.filename().string();
    steps.push_back("fsync " + (flushed == std::filesystem::canonical(t.c.path()) ? "C:"
                                : name.starts_with("new-")                        ? "new version"
                                                                                  : name));
    return platform::systemFsync(fd);
  };
  ASSERT_EQ(write().status, Status::Written);
  EXPECT_EQ(steps, (std::vector<std::string>{"fsync CONFIG.UT1", "close CONFIG.UT1",
                                             "fsync C:", "fsync new version", "close HISTORY",
                                             "rename HISTORY", "fsync .CONFIG.1KR.history",
                                             "rename CONFIG.UT1", "fsync C:"}));
}

TEST_F(WriteConfigurationFile, FolderFlushFailingAfterTheRenameIsNotReportedAsSuccess) {
  // The folder flush is reported to the hook under the name of the file put in place. By then the
  // rename is done, so the new contents stand and the old file cannot be said to be kept; the
  // result is therefore NotConfirmed and not Failed.
  failAt(FileOp::Sync, 1, DosError::DeviceIo, "CONFIG.1KR");
  config::FileWrite result = write();
  EXPECT_EQ(result.status, Status::NotConfirmed);
  EXPECT_EQ(result.error, DosError::DeviceIo);
  EXPECT_EQ(t.c.read("CONFIG.1KR"), config::encodeConfiguration(configuration));
}

}  // namespace
