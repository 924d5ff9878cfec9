/*
 * Runs the search for system files and the allocation of minidisk files against real files in
 * temporary folders, and reads the results back from the screen and the disk. A typical test fills
 * a Configurator, queues the user's keys, makes one call, then compares rows, file sizes and the
 * problem flag. Keys must be queued before the call: a key wait with none left throws, so a test
 * without keys also shows that nothing was asked. Failures that a folder does not give on demand
 * come from faultHook. The full and the read-only disk are tmpfs mounts, and their tests are
 * skipped where mounting fails.
 */
#include "configurator/commit/minidisks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/configurator/commit/commit_fixture.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using commit::allocateMinidisks;
using commit::extendMinidisk;
using commit::searchSystemFiles;
using commit_testing::Configurator;
using commit_testing::onlyC;
using testing_support::TmpfsMount;
using Lines = std::vector<std::string>;

// Letters 'a' to 's' in a cycle of 19, which does not divide 512: byte 0 is 'a' but byte 512 is
// 's' (512 % 19 = 18). Contents moved by a block would therefore not compare equal, as they would
// with a single repeated letter.
std::string pattern(size_t bytes) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>('a' + i % 19);
  return s;
}

// The block count is shown at its stored width of 5, so "100" brings two blanks of its own before
// the one that separates it from BLOCKS.
const std::string kHeading191 = "       MINIDISK 191 ON DRIVE C REQUESTED 100   BLOCKS OF STORAGE";

// ---- System files ----

TEST(SearchSystemFiles, AllPresentGivesTheBannerABlankLineAndNothingElse) {
  Configurator t;
  t.createSystemFiles();  // the page dataset and the remote-session programs are not there
  // The blanks that pad the stored name must not keep KN.1KR from being found.
  t.configuration.setting(config::setting::cpNucleusFile) = "C:KN.1KR      ";
  t.configuration.setting(config::setting::personalityFile) = "ZORAK.1KR";  // default drive
  bool problemReported = false;
  searchSystemFiles(t.forms, t.configuration, problemReported);
  EXPECT_FALSE(problemReported);
  EXPECT_EQ(t.row(1), std::string(22, ' ') + " SEARCHING FOR KORVA SYSTEM FILES");
  // The text with its leading blank is 33 characters, yet 34 columns carry the attribute: the
  // banner ends in a blank that row() trims off.
  EXPECT_EQ(t.pc.screen().rowAttributes(1).substr(22, 34), std::string(34, 'B'));
  EXPECT_EQ(t.rows(2), Lines{}) << t.screen();
  // rows() drops empty rows at the end, so it cannot tell a blank line from none. The cursor can:
  // banner in row 1, blank line in row 2, next output in row 3.
  EXPECT_EQ(t.pc.screen().cursorRow(), 3);
}

TEST(SearchSystemFiles, ListsEachMissingFileAsHeldInOrder) {
  Configurator t;
  t.createSystemFiles();
  std::filesystem::remove(t.machine.c / "VELD.1KR");
  std::filesystem::remove(t.machine.c / "ZORAK.1KR");
  // Stored with four blanks of padding, which the message keeps: with the separating blank, five
  // stand before "not found". The ZORAK.1KR name is left at its default, which has no padding.
  t.configuration.setting(config::setting::cpServicesFile) = "C:VELD.1KR    ";
  bool problemReported = false;
  searchSystemFiles(t.forms, t.configuration, problemReported);
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(t.rows(2), (Lines{"", "File C:VELD.1KR     not found", "File C:ZORAK.1KR not found"}));
}

// Every failure but a drive that is not ready is "not found": a name that is no DOS name, one
// that tries to leave the drive, a folder of the name, a file the user may not read.
TEST(SearchSystemFiles, ABadNameOrAFolderIsNotFound) {
  Configurator t;
  t.createSystemFiles();
  // The refusal is injected at the open instead of being set through file modes, which would not
  // stop a test run as root.
  t.pc.dos().faultHook = [](platform::FileOp op, const platform::DosName& name) {
    return op == platform::FileOp::Open && name.fileName() == "KNMSG.1KR"
               ? platform::DosError::AccessDenied
               : platform::DosError::None;
  };
  std::filesystem::remove(t.machine.c / "TWS.1KR");
  std::filesystem::create_directory(t.machine.c / "TWS.1KR");
  t.configuration.setting(config::setting::cpNucleusFile) = "C:../KN.1KR";
  t.configuration.setting(config::setting::cpServicesFile) = "C:/ETC/PASSWD";
  bool problemReported = false;
  searchSystemFiles(t.forms, t.configuration, problemReported);
  EXPECT_TRUE(problemReported);
  const Lines expected = {"File C:../KN.1KR not found", "File C:/ETC/PASSWD not found",
                          "File C:KNMSG.1KR not found", "File C:TWS.1KR not found"};
  EXPECT_EQ(t.rows(2), (Lines{"", expected[0], expected[1], expected[2], expected[3]}))
      << t.screen();
  // systemFileProblems gets no Forms, so it reports through its return value alone. Its lines must
  // be the same, in the same order, as those the search puts on the screen.
  Lines found;
  for (const commit::Finding& f : commit::systemFileProblems(t.pc.dos(), t.configuration))
    found.push_back(f.line);
  EXPECT_EQ(found, expected);
}

TEST(SearchSystemFiles, APipeOrALinkOutOfTheDriveIsNamedWithoutWaiting) {
  Configurator t;
  t.createSystemFiles();
  testing_support::TempFolder outside;
  outside.write("KN.1KR", "elsewhere");
  std::filesystem::remove(t.machine.c / "VELD.1KR");
  std::filesystem::remove(t.machine.c / "ZORAK.1KR");
  // Nothing ever opens this pipe for writing, so a plain blocking open for reading would hang the
  // test here.
  ASSERT_EQ(::mkfifo((t.machine.c / "VELD.1KR").c_str(), 0666), 0);
  // The target exists and holds data: a search that simply followed the link would find the file
  // and report nothing.
  std::filesystem::create_symlink(outside / "KN.1KR", t.machine.c / "ZORAK.1KR");
  t.configuration.setting(config::setting::cpServicesFile) = "VELD.1KR";
  bool problemReported = false;
  searchSystemFiles(t.forms, t.configuration, problemReported);
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(
      t.rows(2),
      (Lines{"", "File VELD.1KR cannot be read: not a regular file (a folder, pipe or device)",
             "File C:ZORAK.1KR cannot be read: access denied"}))
      << t.screen();
}

// Drive D has no folder in this PC, so the open fails as not ready. Y drops the file without a
// "not found" line, but the flag stays set, so the caller still learns that the search was not
// complete.
TEST(SearchSystemFiles, AnIgnoredDriveIsNotListedButIsAProblem) {
  Configurator t;
  t.createSystemFiles();
  t.configuration.setting(config::setting::cpMessageFile) = "D:KNMSG.1KR";
  t.pc.keys("Y");
  bool problemReported = false;
  searchSystemFiles(t.forms, t.configuration, problemReported);
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(t.rows(2), (Lines{"", "Drive D not ready for file D:KNMSG.1KR",
                              "Do you wish to ignore this file/drive? - Y/N"}));
}

// ---- Minidisks ----

TEST(MinidiskFileName, IsDriveUseridUpToItsFirstBlankAndAddress) {
  // A USERID is stored padded to 8, so MAINT ends at its first blank, while ABCDEFGH fills the
  // field and has no blank to stop at. Drive D is not ready here, which does not matter: the name
  // is built from the configuration alone.
  Configurator t;
  int maint = t.addUser("MAINT");
  int full = t.addUser("ABCDEFGH");
  EXPECT_EQ(commit::minidiskFileName(t.configuration, maint, t.addMinidisk(maint, "191", "C", "1")),
            "C:MAINT.191");
  EXPECT_EQ(commit::minidiskFileName(t.configuration, full, t.addMinidisk(full, "192", "D", "1")),
            "D:ABCDEFGH.192");
}

TEST(AllocateMinidisks, AMissingFileIsReportedAndCreatedOnY) {
  Configurator t;
  int maint = t.addUser("MAINT");
  t.addMinidisk(maint, "191", "C", "100");
  // x and F3 are no answer to the question: they are consumed without a beep or a second showing,
  // and Y then allocates 100 blocks of 512 bytes, 51200 in all.
  t.pc.keys("x{F3}Y");
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(t.row(1), std::string(28, ' ') + " ALLOCATING MINIDISKS");
  EXPECT_EQ(t.rows(2), (Lines{"", "USER==>MAINT", kHeading191,
                              "This minidisk file does not exist on the specified disk drive.",
                              "Do you want to allocate the space now? Y/N"}))
      << t.screen();
  EXPECT_EQ(std::filesystem::file_size(t.machine.c / "MAINT.191"), 51200u);
  EXPECT_EQ(t.pc.keysLeft(), 0u);
  EXPECT_EQ(t.pc.beeps(), 0);
}

// Declining does not clear the flag: the missing file is itself the problem, whatever the user
// answers.
TEST(AllocateMinidisks, NLeavesTheFileMissing) {
  Configurator t;
  t.addMinidisk(t.addUser("MAINT"), "191", "C", "100");
  t.pc.keys("N");
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  EXPECT_TRUE(problemReported);
  EXPECT_FALSE(t.machine.c.exists("MAINT.191"));
}

TEST(AllocateMinidisks, ASmallerFileIsEnlargedKeepingItsContents) {
  Configurator t;
  t.addMinidisk(t.addUser("MAINT"), "191", "C", "120");
  t.machine.c.write("MAINT.191", pattern(51200));
  t.pc.keys("Y");
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  EXPECT_EQ(t.rows(2), (Lines{"", "USER==>MAINT",
                              "       MINIDISK 191 ON DRIVE C REQUESTED 120   BLOCKS OF STORAGE",
                              "The actual minidisk file is smaller than the new requested size.",
                              "Do you want to allocate the space now? Y/N"}));
  // 120 blocks are 61440 bytes. The first 51200 must be the old contents; of the added 10240 only
  // the length is checked.
  std::string after = t.machine.c.read("MAINT.191");
  EXPECT_EQ(after.size(), 61440u);
  EXPECT_EQ(after.substr(0, 51200), pattern(51200));
}

TEST(AllocateMinidisks, OnlyTheFilesAllocatedAreListedAsCreatedOrEnlarged) {
  Configurator t;
  int maint = t.addUser("MAINT");
  t.addMinidisk(maint, "191", "C", "10");  // missing: created
  t.addMinidisk(maint, "192", "C", "10");  // smaller: enlarged
  t.machine.c.write("MAINT.192", "x");
  t.addMinidisk(maint, "193", "C", "10");  // missing, declined
  t.addMinidisk(maint, "194", "C", "10");  // the right size already
  t.machine.c.write("MAINT.194", std::string(5120, 'x'));
  // Answers go in entry order: Y creates 191, Y enlarges 192, N declines 193. 194 asks nothing, so
  // a fourth key would be left over.
  t.pc.keys("YYN");
  bool problemReported = false;
  commit::AllocatedFiles allocated;
  allocateMinidisks(t.forms, t.configuration, problemReported, &allocated);
  EXPECT_EQ(allocated.created, Lines{"C:MAINT.191"});
  EXPECT_EQ(allocated.enlarged, Lines{"C:MAINT.192"});
  EXPECT_EQ(t.pc.keysLeft(), 0u);
}

// The file holds 100 blocks and 80 are requested. Cutting it would destroy data, so size and
// contents must both come through unchanged, although the mismatch still counts as a problem.
TEST(AllocateMinidisks, ALargerFileGetsTheWarningAndIsNotShrunk) {
  Configurator t;
  t.addMinidisk(t.addUser("MAINT"), "191", "C", "80");
  t.machine.c.write("MAINT.191", pattern(51200));
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);  // asks nothing: no keys
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(t.rows(2), (Lines{"", "USER==>MAINT",
                              "       MINIDISK 191 ON DRIVE C REQUESTED 80    BLOCKS OF STORAGE",
                              "WARNING - Configurator will not decrease the size of a minidisk "
                              "file"}));
  EXPECT_EQ(t.machine.c.read("MAINT.191"), pattern(51200));
}

TEST(AllocateMinidisks, NothingIsSaidAboutRightSizedOrUnchangedMinidisks) {
  Configurator t;
  int maint = t.addUser("MAINT");
  t.addMinidisk(maint, "191", "C", "100");
  t.machine.c.write("MAINT.191", std::string(51200, 'x'));
  // Without the "C" mark the entry is passed over before its file matters: 192 is missing, yet it
  // is neither reported nor created.
  t.addMinidisk(maint, "192", "C", "100", /*changed=*/false);  // loaded, its file missing
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  EXPECT_FALSE(problemReported);
  EXPECT_EQ(t.rows(2), Lines{}) << t.screen();
  EXPECT_FALSE(t.machine.c.exists("MAINT.192"));
}

// The entries are added out of order on purpose of the check: SECOND's minidisks go in before
// FIRST's, but FIRST has the lower slot and must come first. Of SECOND's three entries, 291 has
// its kind cleared, which makes it a free place, and 391 is a link, so 292 alone is handled.
TEST(AllocateMinidisks, RunsInSlotAndEntryOrderSkippingFreePlacesAndLinks) {
  Configurator t;
  int first = t.addUser("FIRST");
  int second = t.addUser("SECOND");
  t.addMinidisk(second, "291", "C", "1");
  t.addLink(second, "FIRST", "191", "391");
  t.addMinidisk(second, "292", "C", "2");
  t.configuration.entry(second, 1)[config::device::deviceKind].clear();  // 291 deleted
  t.addMinidisk(first, "191", "C", "3");
  t.pc.keys("NN");
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  Lines rows = t.rows(2);
  // Two minidisks at five rows each: a blank line, the user, the heading, the reason and the
  // question. That puts the second user at index 6.
  ASSERT_EQ(rows.size(), 10u) << t.screen();
  EXPECT_EQ(rows[1], "USER==>FIRST");
  EXPECT_EQ(rows[2], "       MINIDISK 191 ON DRIVE C REQUESTED 3     BLOCKS OF STORAGE");
  EXPECT_EQ(rows[6], "USER==>SECOND");
  EXPECT_EQ(rows[7], "       MINIDISK 292 ON DRIVE C REQUESTED 2     BLOCKS OF STORAGE");
}

TEST(AllocateMinidisks, ADriveWithoutDisketteIsAskedAgainOnNAndSkippedOnY) {
  Configurator t;
  t.addMinidisk(t.addUser("ABCDEFGH"), "192", "B", "100");
  t.pc.keys("NY");
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  EXPECT_TRUE(problemReported);
  const std::string notReady = "Drive B not ready for file B:ABCDEFGH.192";
  const std::string question = "Do you wish to ignore this file/drive? - Y/N";
  // The question starts in row 2, with no blank line or USER==> heading before it: those belong to
  // a minidisk whose file could be checked. N makes a new attempt that writes the same two rows
  // again, and Y skips the minidisk without offering to allocate it.
  EXPECT_EQ(t.rows(2), (Lines{notReady, question, notReady, question}));
}

// A USERID read from the file can hold anything; the file name it makes must stay on its drive.
TEST(AllocateMinidisks, AUseridThatIsNoDosNameCannotBeCreated) {
  Configurator t;
  // The name becomes C:../X.191, which as a plain path would land beside the drive's folder. Hence
  // both checks at the end: nothing in the folder, and no X.191 in its parent.
  t.addMinidisk(t.addUser("../X"), "191", "C", "10");
  t.pc.keys("Y");
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  Lines rows = t.rows(2);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "Too many files or invalid drive ID") << t.screen();
  EXPECT_TRUE(std::filesystem::is_empty(t.machine.c.path()));
  EXPECT_FALSE(std::filesystem::exists(t.machine.c.path().parent_path() / "X.191"));
}

// ---- Allocation failures ----

TEST(ExtendMinidisk, DriveNotReadyAsksToRetryAndYTriesTheWholeAllocationAgain) {
  Configurator t;
  // x is ignored, Y starts a second attempt that fails the same way, and N gives up. The two equal
  // rows are one question for each attempt.
  t.pc.keys("xYN");
  bool problemReported = false;
  extendMinidisk(t.forms, "B:MAINT.191", 100, problemReported);
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(t.rows(1), (Lines{"Disk not ready. Do you wish to retry?",
                              "Disk not ready. Do you wish to retry?"}));
}

TEST(ExtendMinidisk, ARetryThatSucceedsEndsQuietly) {
  Configurator t;
  int creates = 0;
  // Only the first create fails; creates++ counts the attempts, so the retry goes through to the
  // real file. The flag stays true even though the allocation succeeds in the end.
  t.pc.dos().faultHook = [&](platform::FileOp op, const platform::DosName&) {
    if (op == platform::FileOp::Create && creates++ == 0) return platform::DosError::WriteProtected;
    return platform::DosError::None;
  };
  t.pc.keys("Y");
  bool problemReported = false;
  extendMinidisk(t.forms, "C:MAINT.191", 100, problemReported);
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(t.rows(1), Lines{"Disk write protected. Do you wish to retry? Y/N"});
  EXPECT_EQ(std::filesystem::file_size(t.machine.c / "MAINT.191"), 51200u);
}

TEST(ExtendMinidisk, ABadDiskAsksToRetry) {
  Configurator t;
  // The create succeeds here and the fault comes later, when space is allocated, so a failure at
  // either step leads to a retry question.
  t.pc.dos().faultHook = [](platform::FileOp op, const platform::DosName&) {
    return op == platform::FileOp::Allocate ? platform::DosError::DeviceIo
                                            : platform::DosError::None;
  };
  t.pc.keys("{Enter}N");
  bool problemReported = false;
  extendMinidisk(t.forms, "C:MAINT.191", 100, problemReported);
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(t.rows(1), Lines{"Bad disk, or disk not formatted. Do you wish to retry? Y/N"});
  EXPECT_EQ(t.pc.keysLeft(), 0u);
}

// The flag is left alone on success. When allocateMinidisks reports a problem for a file it then
// creates, that comes from finding the file missing, not from this step.
TEST(ExtendMinidisk, ASuccessSaysNothingAndIsNoProblem) {
  Configurator t;
  bool problemReported = false;
  extendMinidisk(t.forms, "C:MAINT.191", 100, problemReported);
  EXPECT_FALSE(problemReported);
  EXPECT_EQ(t.rows(1), Lines{});
}

TEST(ExtendMinidisk, AFullDiskIsReportedWithoutAQuestion) {
  testing_support::TempFolder outer;
  // Declared after the folder it is mounted in, so it is destroyed before that folder.
  TmpfsMount disk(outer / "c", "64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  Configurator t(onlyC(outer / "c"));
  // 200 blocks are 102400 bytes, more than the 65536 the mount can hold.
  t.addMinidisk(t.addUser("MAINT"), "191", "C", "200");
  t.pc.keys("Y");  // to the allocation question; none may follow
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  EXPECT_TRUE(problemReported);
  Lines rows = t.rows(2);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "Insufficient disk space for allocation.") << t.screen();
  EXPECT_EQ(t.pc.keysLeft(), 0u);
}

TEST(ExtendMinidisk, AWriteProtectedDiskAsksToRetry) {
  testing_support::TempFolder outer;
  TmpfsMount disk(outer / "c", "1m");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  // Written while the mount still accepts writes. The stream is a temporary that closes at the end
  // of the statement; a file still open for writing would make the read-only remount fail as busy.
  std::ofstream(outer / "c" / "MAINT.191", std::ios::binary) << pattern(5120);
  if (!disk.makeReadOnly()) GTEST_SKIP() << "cannot remount the tmpfs read-only";
  Configurator t(onlyC(outer / "c"));
  t.addMinidisk(t.addUser("MAINT"), "191", "C", "100");
  // Y accepts the allocation, Y retries after the first refusal, N gives up after the second. The
  // file has 10 of the 100 blocks requested and must keep its 5120 bytes.
  t.pc.keys("YYN");
  bool problemReported = false;
  allocateMinidisks(t.forms, t.configuration, problemReported);
  Lines rows = t.rows(2);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[rows.size() - 2], "Disk write protected. Do you wish to retry? Y/N");
  EXPECT_EQ(rows.back(), "Disk write protected. Do you wish to retry? Y/N");
  EXPECT_EQ(std::filesystem::file_size(outer / "c" / "MAINT.191"), 5120u);
}

}  // namespace
