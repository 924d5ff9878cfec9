/*
 * Exercises the allocation of minidisk files against real host folders, checking both the outcome
 * returned and what is left on disk. Most tests map a temporary folder as drive C, make one or
 * more calls through the local allocate helper, then compare file lengths, contents and folder
 * entries. Failures come from three sources: bad arguments or missing folders, errors injected
 * through the fault hook of Dos, and small tmpfs mounts that are really full or read-only. The
 * tmpfs tests skip themselves where the mount cannot be made.
 */
#include "configurator/commit/allocate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/configurator/commit/commit_fixture.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using A = commit::Allocation;
using commit_testing::onlyC;
using platform::DosError;
using platform::FileOp;
using testing_support::TempFolder;
using testing_support::TmpfsMount;

// The bytes run from 'A' to 'W' and repeat every 23, a period that does not divide 128 or 512, so
// contents shifted by a record would not compare equal. No byte is zero, which keeps old data
// distinct from the zeros of an enlarged part.
std::string pattern(size_t bytes) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>('A' + i % 23);
  return s;
}

// Each call gets an empty NewNames, so no test depends on names collected by an earlier call.
A allocate(const platform::Dos& dos, std::string_view name, uint32_t recordLength,
           uint32_t blocks) {
  commit::NewNames newNames;
  return commit::allocateMinidiskFile(dos, name, recordLength, blocks, newNames);
}

// Counts the direct entries only, whether files, folders or links; what lies inside a subfolder is
// not counted.
size_t folderEntries(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(AllocateMinidiskFile, Contract) {
  struct Case {
    const char* what;
    const char* existing;  // host file present before the call, or null
    size_t existingBytes;
    const char* name;
    uint32_t recordLength;
    uint32_t blocks;
    A result;
    const char* file;  // host file to look at afterwards, or null when none may exist
    size_t bytes;
  };
  // The expected length is recordLength * blocks unless the file is already longer: 384 * 3 gives
  // 1152, while 512 * 80 = 40960 leaves a file of 51200 bytes alone. A refused record length must
  // leave an existing file untouched and must not create a missing one.
  const Case cases[] = {
      {"creates a missing file", nullptr, 0, "C:MAINT.191", 512, 100, A::Done, "MAINT.191", 51200},
      {"enlarges", "MAINT.191", 51200, "C:MAINT.191", 512, 120, A::Done, "MAINT.191", 61440},
      {"never shrinks", "MAINT.191", 51200, "C:MAINT.191", 512, 80, A::Done, "MAINT.191", 51200},
      {"equal size", "MAINT.191", 51200, "C:MAINT.191", 512, 100, A::Done, "MAINT.191", 51200},
      {"matches the name without regard to case", "maint.191", 5120, "C:MAINT.191", 512, 20,
       A::Done, "maint.191", 10240},
      {"any multiple of 128", nullptr, 0, "C:OP.192", 384, 3, A::Done, "OP.192", 1152},
      {"record length 500 touches nothing", "MAINT.191", 1024, "C:MAINT.191", 500, 100,
       A::BadRecordLength, "MAINT.191", 1024},
      {"record length 500 creates nothing", nullptr, 0, "C:MAINT.191", 500, 100, A::BadRecordLength,
       nullptr, 0},
      {"a slash in the USERID", nullptr, 0, "C:A/B.191", 512, 10, A::CannotCreate, nullptr, 0},
      {"a USERID of dots", nullptr, 0, "C:...191", 512, 10, A::CannotCreate, nullptr, 0},
      {"a USERID of nine characters", nullptr, 0, "C:ABCDEFGHI.191", 512, 10, A::CannotCreate,
       nullptr, 0},
      {"a drive beyond D", nullptr, 0, "E:MAINT.191", 512, 10, A::CannotCreate, nullptr, 0},
      {"a drive without a folder", nullptr, 0, "B:MAINT.191", 512, 10, A::NotReady, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder outer;
    // The drive folder sits one level below the temporary folder, so a name that escaped upwards,
    // through its dots for instance, would leave a second entry in `outer` for the last check to
    // find.
    std::filesystem::path folder = outer / "c";
    std::filesystem::create_directory(folder);
    const std::string before = pattern(c.existingBytes);
    if (c.existing) std::ofstream(folder / c.existing, std::ios::binary) << before;
    platform::Dos dos(onlyC(folder));
    A result = allocate(dos, c.name, c.recordLength, c.blocks);
    EXPECT_EQ(result, c.result);
    if (c.file) {
      ASSERT_TRUE(std::filesystem::exists(folder / c.file));
      EXPECT_EQ(std::filesystem::file_size(folder / c.file), c.bytes);
      // A single entry also proves that the case-insensitive match reused maint.191 rather than
      // making MAINT.191 beside it.
      EXPECT_EQ(folderEntries(folder), 1u);
      if (c.existing) {
        std::ifstream in(folder / c.file, std::ios::binary);
        std::string after((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(after.substr(0, before.size()), before) << "existing contents changed";
        // The added part must read as zeros: growing from 51200 to 61440 bytes checks the last
        // 10240. When the length did not change, the search starts at the end of the string and
        // finds nothing, so the check passes.
        EXPECT_EQ(after.find_first_not_of('\0', before.size()), std::string::npos);
      }
    } else {
      EXPECT_EQ(folderEntries(folder), 0u);
    }
    EXPECT_EQ(folderEntries(outer.path()), 1u) << "something was made outside the drive";
  }
}

// The drive is looked at only when the open fails; a drive gone since its folder was read is
// still not ready, whether the file was there or not.
TEST(AllocateMinidiskFile, ADriveGoneAfterItsFolderWasReadIsNotReady) {
  TempFolder outer;
  const std::filesystem::path folder = outer / "a";
  std::filesystem::create_directory(folder);
  platform::Dos dos(onlyC(folder));
  // This call has to succeed first: it makes the drive's folder known to `dos` and leaves a file
  // whose later disappearance the next call meets.
  EXPECT_EQ(allocate(dos, "C:MAINT.191", 512, 10), A::Done);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(allocate(dos, "C:MAINT.191", 512, 20), A::NotReady);
  EXPECT_EQ(allocate(dos, "C:MAINT.192", 512, 20), A::NotReady);
  // A failing call must not bring the folder back in order to make its file there.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(AllocateMinidiskFile, EachCallWorksOnItsOwnNameOnly) {
  TempFolder c;
  platform::Dos dos(onlyC(c.path()));
  A result = allocate(dos, "C:ABCDEFGH.192", 512, 100);
  EXPECT_EQ(result, A::Done);
  // The second name and size are both smaller than the first, so anything carried over from the
  // previous call would show up as a wrong name or length.
  result = allocate(dos, "C:OP.191", 512, 10);
  EXPECT_EQ(result, A::Done);
  EXPECT_EQ(std::filesystem::file_size(c / "ABCDEFGH.192"), 51200u);
  EXPECT_EQ(std::filesystem::file_size(c / "OP.191"), 5120u);
  EXPECT_EQ(folderEntries(c.path()), 2u);
}

// Conditions the platform reports, and the outcomes they come back as.
TEST(AllocateMinidiskFile, PlatformConditionsBecomeOutcomes) {
  struct Case {
    FileOp op;
    DosError error;
    bool fileExists;
    A result;
  };
  // The outcome depends on the operation as well as the error: TooManyFiles while creating is
  // CannotCreate, whereas InvalidName while allocating falls to OtherError. The rows with
  // fileExists false at Allocate and Sync cover failures after the file was made, when it has to
  // be removed again.
  const Case cases[] = {
      {FileOp::Create, DosError::WriteProtected, false, A::WriteProtected},
      {FileOp::Create, DosError::DriveNotReady, false, A::NotReady},
      {FileOp::Create, DosError::DeviceIo, false, A::OtherError},
      {FileOp::Create, DosError::TooManyFiles, false, A::CannotCreate},
      {FileOp::Create, DosError::DiskFull, false, A::DiskFull},
      {FileOp::Open, DosError::WriteProtected, true, A::WriteProtected},
      {FileOp::Open, DosError::DeviceIo, true, A::OtherError},
      {FileOp::Allocate, DosError::DiskFull, true, A::DiskFull},
      {FileOp::Allocate, DosError::WriteProtected, true, A::WriteProtected},
      {FileOp::Allocate, DosError::DriveNotReady, true, A::NotReady},
      {FileOp::Allocate, DosError::DeviceIo, true, A::OtherError},
      {FileOp::Allocate, DosError::InvalidName, true, A::OtherError},
      {FileOp::Allocate, DosError::Other, false, A::OtherError},
      {FileOp::Close, DosError::DeviceIo, true, A::OtherError},
      {FileOp::Sync, DosError::DeviceIo, true, A::OtherError},
      {FileOp::Allocate, DosError::DiskFull, false, A::DiskFull},
      {FileOp::Sync, DosError::DeviceIo, false, A::OtherError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "op " << static_cast<int>(c.op) << ", " << platform::describe(c.error));
    TempFolder folder;
    if (c.fileExists) folder.write("MAINT.191", pattern(5120));
    platform::Dos dos(onlyC(folder.path()));
    // The fault hits only the operation of the case; for the others None lets the real work go on,
    // so a failure at Sync is reached with a file actually on disk.
    dos.faultHook = [&](FileOp op, const platform::DosName&) {
      return op == c.op ? c.error : DosError::None;
    };
    // The request is for 51200 bytes, so the existing file of 5120 has to grow and the call cannot
    // finish without allocating.
    A result = allocate(dos, "C:MAINT.191", 512, 100);
    EXPECT_EQ(result, c.result);
    // By the time Close or Sync fails the file may already have been enlarged, so the old contents
    // are required to be the whole file only for faults at earlier operations.
    if (c.fileExists && c.op != FileOp::Close && c.op != FileOp::Sync) {
      EXPECT_EQ(folder.read("MAINT.191"), pattern(5120));
    }
    // A file that the call made and could not give its size would pass for a minidisk file.
    if (!c.fileExists) {
      EXPECT_FALSE(folder.exists("MAINT.191"));
    }
  }
}

TEST(AllocateMinidiskFile, AFullDiskIsDiskFullAndLeavesTheFileAtItsLength) {
  TempFolder outer;
  TmpfsMount disk(outer / "c", "64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  std::ofstream(outer / "c" / "MAINT.191", std::ios::binary) << pattern(10240);
  platform::Dos dos(onlyC(outer / "c"));

  // 400 blocks of 512 bytes are 204800 bytes, far beyond the 65536 of the mount, so neither
  // enlarging nor creating can succeed.
  A result = allocate(dos, "C:MAINT.191", 512, 400);
  EXPECT_EQ(result, A::DiskFull);
  EXPECT_EQ(std::filesystem::file_size(outer / "c" / "MAINT.191"), 10240u);

  result = allocate(dos, "C:NEW.192", 512, 400);
  EXPECT_EQ(result, A::DiskFull);
  EXPECT_FALSE(std::filesystem::exists(outer / "c" / "NEW.192"));
  // 20 blocks need 10240 bytes, which fit beside MAINT.191 only if the two failures gave back
  // whatever they had claimed.
  result = allocate(dos, "C:SMALL.193", 512, 20);
  EXPECT_EQ(result, A::Done) << "the failed calls must not have kept the space";
  EXPECT_EQ(std::filesystem::file_size(outer / "c" / "SMALL.193"), 10240u);
}

TEST(AllocateMinidiskFile, AMinidiskOfTheRightLengthWithoutBlocksIsNoRoom) {
  TempFolder outer;
  TmpfsMount disk(outer / "c", "64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  std::ofstream(outer / "c" / "MAINT.191", std::ios::binary) << "data";
  // The length is now 204800 bytes, exactly what is asked for below, but only the four bytes of
  // "data" were written and the 64k disk could not hold the rest. Comparing lengths alone would
  // therefore report Done for a minidisk that cannot be filled.
  std::filesystem::resize_file(outer / "c" / "MAINT.191", 400 * 512);  // sparse
  platform::Dos dos(onlyC(outer / "c"));
  A result = allocate(dos, "C:MAINT.191", 512, 400);
  EXPECT_EQ(result, A::DiskFull);
  EXPECT_EQ(std::filesystem::file_size(outer / "c" / "MAINT.191"), 400u * 512);
}

TEST(AllocateMinidiskFile, ALinkOfTheMinidiskNameIsNotFollowed) {
  TempFolder c;
  TempFolder outside;
  outside.write("victim", "precious");
  // One link leads to an existing file and the other to a name that does not exist; following the
  // first could enlarge the victim, and following the second while creating would make a file
  // outside the drive.
  std::filesystem::create_symlink(outside / "victim", c / "MAINT.191");
  std::filesystem::create_symlink(outside / "new", c / "MAINT.192");
  platform::Dos dos(onlyC(c.path()));
  A result = allocate(dos, "C:MAINT.191", 512, 20);
  // Only success is ruled out here; which failure is reported is left open.
  EXPECT_NE(result, A::Done);
  result = allocate(dos, "C:MAINT.192", 512, 20);
  EXPECT_NE(result, A::Done);
  EXPECT_EQ(outside.read("victim"), "precious");
  EXPECT_FALSE(outside.exists("new"));
}

TEST(AllocateMinidiskFile, AWriteProtectedDiskIsWriteProtected) {
  TempFolder outer;
  TmpfsMount disk(outer / "c", "1m");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  // The file has to be written before the remount, since nothing can be added to the disk
  // afterwards.
  std::ofstream(outer / "c" / "MAINT.191", std::ios::binary) << pattern(5120);
  if (!disk.makeReadOnly()) GTEST_SKIP() << "cannot remount the tmpfs read-only";
  platform::Dos dos(onlyC(outer / "c"));

  // 20 blocks are 10240 bytes against the 5120 present, so the call has to write to the disk and
  // cannot pass as an unchanged size.
  A result = allocate(dos, "C:MAINT.191", 512, 20);
  EXPECT_EQ(result, A::WriteProtected) << "enlarging";
  result = allocate(dos, "C:OP.191", 512, 20);
  EXPECT_EQ(result, A::WriteProtected) << "creating";
  EXPECT_EQ(std::filesystem::file_size(outer / "c" / "MAINT.191"), 5120u);
  EXPECT_FALSE(std::filesystem::exists(outer / "c" / "OP.191"));
}

}  // namespace
