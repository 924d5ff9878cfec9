#include "configurator/commit/file_access.h"

#include <gtest/gtest.h>

#include "tests/configurator/commit/commit_fixture.h"

namespace {

using commit::checkFileAccess;
using commit::FileAccess;
using commit_testing::Configurator;

TEST(CheckFileAccess, FoundFilesGiveTheirSizeInBlocksRoundedToTheNearest) {
  struct Case {
    size_t bytes;
    uint32_t blocks;
  };
  // A tie (an odd multiple of 256 bytes) counts as the smaller number, so a file half a block
  // short of a minidisk is seen as too small.
  const Case cases[] = {{0, 0},       {255, 0},     {256, 0},     {257, 1},    {51200, 100},
                        {51455, 100}, {51456, 100}, {51457, 101}, {61440, 120}};
  for (const Case& c : cases) {
    Configurator t;
    t.machine.c.write("MAINT.191", std::string(c.bytes, 'x'));
    bool problemReported = false;
    commit::FileCheck check = checkFileAccess(t.forms, "C:MAINT.191", problemReported);
    EXPECT_EQ(check.result, FileAccess::Found) << c.bytes;
    EXPECT_EQ(check.blocks, c.blocks) << c.bytes;
    EXPECT_FALSE(problemReported) << c.bytes;
    EXPECT_TRUE(t.rows(1).empty()) << t.screen();
  }
}

TEST(CheckFileAccess, TrailingBlanksAreNotPartOfTheNameAndCaseDoesNotMatter) {
  Configurator t;
  t.machine.c.write("kn.1kr", std::string(1024, 'x'));
  bool problemReported = false;
  commit::FileCheck check = checkFileAccess(t.forms, "C:KN.1KR      ", problemReported);
  EXPECT_EQ(check.result, FileAccess::Found);
  EXPECT_EQ(check.blocks, 2u);
  EXPECT_FALSE(problemReported);
}

TEST(CheckFileAccess, EveryFailureButNotReadyIsNotFoundWithoutAQuestion) {
  for (const char* name : {"C:MAINT.191", "MISSING.1KR", "C:A/B.191", "C:..", "C:SUBDIR", ""}) {
    Configurator t;
    std::filesystem::create_directory(t.machine.c / "SUBDIR");
    bool problemReported = false;
    EXPECT_EQ(checkFileAccess(t.forms, name, problemReported).result, FileAccess::NotFound) << name;
    EXPECT_TRUE(problemReported) << name;
    EXPECT_TRUE(t.rows(1).empty()) << name << t.screen();
  }
}

TEST(CheckFileAccess, ADriveNotReadyIsIgnoredOnYAfterOtherKeysDoNothing) {
  Configurator t;
  t.pc.keys("x{Enter}{F3}Y");
  bool problemReported = false;
  EXPECT_EQ(checkFileAccess(t.forms, "B:MAINT.191  ", problemReported).result, FileAccess::Ignored);
  EXPECT_TRUE(problemReported);
  EXPECT_EQ(t.rows(1), (std::vector<std::string>{"Drive B not ready for file B:MAINT.191",
                                                 "Do you wish to ignore this file/drive? - Y/N"}));
  EXPECT_EQ(t.pc.beeps(), 0);
  EXPECT_EQ(t.pc.keysLeft(), 0u);
}

TEST(CheckFileAccess, NRetriesAndTheNewAttemptIsJudgedOnItsOwn) {
  Configurator t;
  t.machine.a.write("MAINT.191", std::string(512, 'x'));
  // The diskette goes in while the question is shown: only the first open finds the drive empty.
  int opens = 0;
  t.pc.dos().faultHook = [&](platform::FileOp op, const platform::DosName&) {
    if (op == platform::FileOp::Open && opens++ == 0) return platform::DosError::DriveNotReady;
    return platform::DosError::None;
  };
  t.pc.keys("n");
  bool problemReported = false;
  commit::FileCheck check = checkFileAccess(t.forms, "A:MAINT.191", problemReported);
  EXPECT_EQ(check.result, FileAccess::Found);
  EXPECT_EQ(check.blocks, 1u);
  EXPECT_TRUE(problemReported);  // the failed first open was reported
  EXPECT_EQ(t.row(1), "Drive A not ready for file A:MAINT.191");
  EXPECT_EQ(t.row(3), "");
}

TEST(CheckFileAccess, ANotReadyDriveKeepsAskingUntilY) {
  Configurator t;
  t.pc.keys("NNY");
  bool problemReported = false;
  EXPECT_EQ(checkFileAccess(t.forms, "D:X.191", problemReported).result, FileAccess::Ignored);
  EXPECT_EQ(t.rows(1).size(), 6u) << t.screen();
}

// The question names the first character of the name. For a name without a drive, such as the
// work file on the default drive, that is the first letter of the name, not the drive.
TEST(CheckFileAccess, QuirkANameWithoutDriveNamesItsFirstLetterAsTheDrive) {
  testing_support::TempFolder a;
  Configurator t(platform::Dos::Folders{a.path(), std::nullopt, std::nullopt, std::nullopt});
  t.pc.keys("Y");
  bool problemReported = false;
  EXPECT_EQ(checkFileAccess(t.forms, "WORK.UT1", problemReported).result, FileAccess::Ignored);
  EXPECT_EQ(t.row(1), "Drive W not ready for file WORK.UT1");
}

}  // namespace
