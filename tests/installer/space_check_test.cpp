/*
 * Tests the room check in its two steps: computeTotalRequired() turns the catalogue into a number
 * of bytes, and probeFreeSpace() finds out whether C: has that much, as a rule by allocating it in
 * the scratch file TKRVA.DSK. The probe answers through two channels. False with code still at
 * Completed means a full disk; false with FreeSpaceUnreadable means that the question could not be
 * answered. Fault hooks provoke both results, and small mounted file systems check the real limit.
 */
#include "installer/space_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/installer/installer_fixture.h"
#include "tests/support/ext2_mount.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using installer::InstallCatalogue;
using installer::Status;
using installer::TerminationCode;
using platform::DosError;
using platform::FileOp;

// Sets an entry as the detection and the list would leave it.
void found(InstallCatalogue& catalogue, size_t index, int64_t existingSize, Status status) {
  auto& entry = catalogue.entries[index];
  entry.exists = true;
  entry.existingSize = existingSize;
  entry.status = status;
  // Replaced and renamed files both make way for the new one; saving keeps the new one off C:.
  entry.install = status != Status::WillSave;
}

TEST(ComputeTotalRequired, SumsTheFilesToInstallAndGivesBackTheRoomOfReplacedOnes) {
  {
    InstallCatalogue nothingFound;
    EXPECT_EQ(installer::computeTotalRequired(nothingFound), 1542500);
  }
  {
    InstallCatalogue mixed;
    found(mixed, 0, 500, Status::WillReplace);  // 3000 - 500
    found(mixed, 1, 90000, Status::WillSave);   // not installed
    found(mixed, 2, 99999, Status::Renamed);    // stays on C: under its new name: full 2500
    found(mixed, 7, 0, Status::WillReplace);    // an empty file gives nothing back
    // From the full 1,542,500 go the 500 bytes that entry 0 gives back and the 85,000 of the saved
    // entry 1, which leaves 1,457,000.
    EXPECT_EQ(installer::computeTotalRequired(mixed),
              2500 + 2500 + 100000 + 130000 + 22000 + 140000 + 1060000);
    EXPECT_EQ(mixed.entries[0].requiredSize, 2500);
  }
  {
    // Everything replaced by smaller files, or saved: the sum goes below zero and is 0.
    InstallCatalogue larger;
    for (size_t i = 0; i < 8; ++i)
      found(larger, i, 2'000'000, i == 3 ? Status::WillSave : Status::WillReplace);
    EXPECT_EQ(installer::computeTotalRequired(larger), 0);
    // A single entry may be negative, here 3,000 - 2,000,000 = -1,997,000; the lower limit of 0
    // applies to the sum.
    EXPECT_LT(larger.entries[0].requiredSize, 0);
  }
  {
    // A file of several gigabytes on C: must not wrap the arithmetic around.
    InstallCatalogue huge;
    // The low 32 bits of 5 << 32 are zero, so 32-bit arithmetic would take this for an empty file
    // and ask for 1,060,000 bytes instead of 0.
    found(huge, 7, int64_t{5} << 32, Status::WillReplace);
    for (size_t i = 0; i < 7; ++i) found(huge, i, 0, Status::WillSave);
    EXPECT_EQ(installer::computeTotalRequired(huge), 0);
  }
}

// The count is total / 1024 + 1 in whole numbers: 1,542,500 / 1024 gives 1506, hence 1507. An
// exact multiple also gets one more, so 1024 bytes ask for 2 blocks.
TEST(ProbeBlocks, AlwaysAsksForMoreThanTheAmount) {
  struct Case {
    int64_t total;
    uint32_t blocks;
  } cases[] = {{1, 1}, {1023, 1}, {1024, 2}, {1025, 2}, {2047, 2}, {2048, 3}, {1542500, 1507}};
  for (const Case& c : cases) EXPECT_EQ(installer::probeBlocks(c.total), c.blocks) << c.total;
}

class ProbeTest : public installer_testing::InstallerFixture {
 protected:
  TerminationCode code = TerminationCode::Completed;
  std::vector<FileOp> ops;

  // Records every host operation and fails `failing` with `error`.
  void failOn(FileOp failing, DosError error) {
    pc.dos().faultHook = [this, failing, error](FileOp op, const platform::DosName&) {
      ops.push_back(op);
      return op == failing ? error : DosError::None;
    };
  }
};

TEST_F(ProbeTest, AllocatesWholeBlocksPlusOneThenDeletesTheScratchFile) {
  for (auto [total, bytes] : {std::pair<int64_t, uint64_t>{1023, 1024}, {1024, 2048}}) {
    uint64_t sizeBeforeDelete = 0;
    pc.dos().faultHook = [&](FileOp op, const platform::DosName&) {
      // The hook runs before the removal, the last moment at which the file still has its full
      // size.
      if (op == FileOp::Remove) sizeBeforeDelete = std::filesystem::file_size(tp.c / "TKRVA.DSK");
      return DosError::None;
    };
    EXPECT_TRUE(installer::probeFreeSpace(pc.dos(), total, code)) << total;
    EXPECT_EQ(sizeBeforeDelete, bytes) << total;
    EXPECT_FALSE(onC("TKRVA.DSK"));
    EXPECT_EQ(code, TerminationCode::Completed);
  }
}

TEST_F(ProbeTest, NothingToProbeTouchesNoFile) {
  // With the error None nothing fails; the call is there to record the operations.
  failOn(FileOp::Open, DosError::None);
  EXPECT_TRUE(installer::probeFreeSpace(pc.dos(), 0, code));
  EXPECT_TRUE(ops.empty());
}

TEST_F(ProbeTest, AFullDiskAnswersNoAndLeavesTheScratchFile) {
  failOn(FileOp::Allocate, DosError::DiskFull);
  EXPECT_FALSE(installer::probeFreeSpace(pc.dos(), 5000, code));
  EXPECT_EQ(code, TerminationCode::Completed);
  // The file is created before the allocation, so it is still there when the allocation fails.
  EXPECT_TRUE(onC("TKRVA.DSK"));
}

TEST_F(ProbeTest, AnyOtherFailureIsFreeSpaceUnreadable) {
  for (FileOp op :
       {FileOp::Create, FileOp::Allocate, FileOp::Write, FileOp::Close, FileOp::Remove}) {
    // An earlier round can leave the file behind, and the probe would reuse it instead of reaching
    // Create.
    std::filesystem::remove(tp.c / "TKRVA.DSK");
    code = TerminationCode::Completed;
    failOn(op, op == FileOp::Create ? DosError::WriteProtected : DosError::DeviceIo);
    EXPECT_FALSE(installer::probeFreeSpace(pc.dos(), 5000, code)) << static_cast<int>(op);
    EXPECT_EQ(code, TerminationCode::FreeSpaceUnreadable) << static_cast<int>(op);
  }
}

TEST_F(ProbeTest, ALeftoverScratchFileIsReused) {
  // The lookup on C: ignores case, so the probe takes over this lower-case file and deletes it
  // instead of creating a second one beside it.
  tp.c.write("tkrva.dsk", std::string(10, 'x'));
  EXPECT_TRUE(installer::probeFreeSpace(pc.dos(), 3000, code));
  EXPECT_FALSE(onC("tkrva.dsk"));
  EXPECT_FALSE(onC("TKRVA.DSK"));
}

TEST_F(ProbeTest, AScratchFileOfLinksIsNeverFollowed) {
  testing_support::TempFolder outside;
  outside.write("victim", std::string(2048, 'v'));
  // One link points to an existing file and the other to a missing one; following them would
  // change the first and create the second.
  for (const char* target : {"victim", "new-victim"}) {
    std::filesystem::remove(tp.c / "TKRVA.DSK");
    std::filesystem::create_symlink(outside / target, tp.c / "TKRVA.DSK");
    code = TerminationCode::Completed;
    EXPECT_FALSE(installer::probeFreeSpace(pc.dos(), 1542500, code)) << target;
    EXPECT_EQ(code, TerminationCode::FreeSpaceUnreadable) << target;
  }
  EXPECT_EQ(outside.read("victim"), std::string(2048, 'v'));
  EXPECT_FALSE(outside.exists("new-victim"));
}

// The probe on a real file system of a known size: the disk-full answer must come exactly at the
// block boundary. Needs the right to mount; skipped with the reason otherwise.
class ProbeOnSmallDisk : public ::testing::Test {
 protected:
  static constexpr uint64_t kDiskBytes = 256 * 1024;
  testing_support::TempFolder a;
  testing_support::TempFolder c;
  // Has to be declared after c, because its initializer uses c.path().
  testing_support::TmpfsMount disk{c.path(), std::to_string(kDiskBytes)};

  void SetUp() override {
    // A skip in SetUp() keeps the test body from running.
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  }
  platform::Dos dos() const {
    platform::Dos::Folders folders;
    folders[0] = a.path();
    folders[2] = c.path();
    return platform::Dos(folders);
  }
};

TEST_F(ProbeOnSmallDisk, FitsUpToTheLastBlockAndIsFullOneByteLater) {
  platform::Dos drives = dos();
  TerminationCode code = TerminationCode::Completed;
  // 262143 bytes probe with 256 blocks: the whole disk.
  EXPECT_TRUE(installer::probeFreeSpace(drives, kDiskBytes - 1, code));
  EXPECT_FALSE(std::filesystem::exists(c / "TKRVA.DSK"));
  // 262144 bytes probe with 257 blocks: one more than there is.
  EXPECT_FALSE(installer::probeFreeSpace(drives, kDiskBytes, code));
  EXPECT_EQ(code, TerminationCode::Completed);
  EXPECT_TRUE(std::filesystem::exists(c / "TKRVA.DSK"));
  EXPECT_EQ(std::filesystem::file_size(c / "TKRVA.DSK"), 0u);  // nothing half allocated is kept
}

TEST_F(ProbeOnSmallDisk, ALeftoverSparseScratchFileIsNoRoom) {
  platform::Dos drives = dos();
  std::filesystem::path scratch = c / "TKRVA.DSK";
  { std::ofstream(scratch).put('x'); }
  // The length of 2,000,000 exceeds the 1,542,500 asked for, but the file holds hardly any blocks
  // and the disk has 262,144 bytes in all. A probe that went by the length would answer yes.
  std::filesystem::resize_file(scratch, 2'000'000);
  TerminationCode code = TerminationCode::Completed;
  EXPECT_FALSE(installer::probeFreeSpace(drives, 1542500, code));
  EXPECT_EQ(code, TerminationCode::Completed);
}

// A file system that cannot reserve space without writing it: the probe takes the free space it
// reports and writes nothing.
TEST(ProbeWithoutFallocate, TakesTheFreeSpaceTheFileSystemReports) {
  testing_support::TempFolder c;
  testing_support::Ext2Mount disk(c.path(), "4M");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  platform::Dos::Folders folders;
  folders[2] = c.path();
  platform::Dos drives(folders);
  TerminationCode code = TerminationCode::Completed;
  EXPECT_TRUE(installer::probeFreeSpace(drives, 1542500, code));
  EXPECT_FALSE(std::filesystem::exists(c / "TKRVA.DSK"));
  // 8,000,000 bytes are more than the whole disk of 4 MiB, or 4,194,304 bytes, so the answer does
  // not depend on what the file system takes for itself.
  EXPECT_FALSE(installer::probeFreeSpace(drives, 8'000'000, code));
  EXPECT_EQ(code, TerminationCode::Completed);
  // Unlike a failed allocation on a full disk, this path leaves no scratch file.
  EXPECT_FALSE(std::filesystem::exists(c / "TKRVA.DSK"));
}

}  // namespace
