/*
 * Checks SideFolder on real files: openIn opens ".own" inside a temporary parent, and reads and
 * whole writes then go through the opened object. One test puts links or a plain file in the way
 * of the folder, of a file in it and of the temporary name. The other makes one step of a write
 * fail at a time through a FaultHook and looks for leftovers.
 */
#include "platform/dos/side_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace {

using platform::DosError;
using platform::FileOp;
using platform::host::SideFolder;
namespace fs = std::filesystem;

DosError openIn(const testing_support::TempFolder& parent, bool create, SideFolder& folder,
                const platform::FaultHook* hook = nullptr) {
  return SideFolder::open(parent.path(), ".own", create, 0700, hook, nullptr,
                          platform::DosName{'C', "OWN", ""}, folder);
}

TEST(SideFolder, IsReachedOnlyAsAFolderOfItsOwnNameNeverThroughALink) {
  testing_support::TempFolder parent, elsewhere;
  SideFolder folder;
  // This has to come first, while nothing is named ".own" yet.
  EXPECT_EQ(openIn(parent, false, folder), DosError::FileNotFound);
  EXPECT_FALSE(fs::exists(parent / ".own")) << "opened without create, it made the folder";

  fs::create_directory_symlink(elsewhere.path(), parent / ".own");
  EXPECT_EQ(openIn(parent, true, folder), DosError::LinkRefused);
  fs::remove(parent / ".own");
  parent.write(".own", "a file");
  EXPECT_EQ(openIn(parent, true, folder), DosError::NotAFile);
  fs::remove(parent / ".own");

  ASSERT_EQ(openIn(parent, true, folder), DosError::None);
  EXPECT_TRUE(fs::is_directory(parent / ".own"));
  // A link inside is not followed either, for reading or for writing.
  elsewhere.write("target", "outside");
  fs::create_symlink(elsewhere / "target", parent / ".own" / "v1");
  std::string bytes;
  EXPECT_EQ(folder.read("v1", 1000, bytes), DosError::LinkRefused);
  EXPECT_EQ(bytes, "");
  // writeWhole builds its temporary name from its second argument and the process id, so process
  // 4321 uses "new4321". The test must build the same name to block it.
  const std::string temporary = "new" + std::to_string(::getpid());
  // The link points to a file that does not exist: a create that followed it would make that file,
  // which the check below would find.
  fs::create_symlink(elsewhere / "temporary", parent / ".own" / temporary);
  // The temporary name is made new or not at all: a link of that name is in the way.
  EXPECT_EQ(folder.writeWhole("v2", "new", "kept", 0600), DosError::FileExists);
  EXPECT_FALSE(fs::exists(elsewhere / "temporary"));
  // Renamed over, a link is replaced itself: what it pointed to stays as it was.
  fs::remove(parent / ".own" / temporary);
  ASSERT_EQ(folder.writeWhole("v1", "new", "kept", 0600), DosError::None);
  EXPECT_FALSE(fs::is_symlink(parent / ".own" / "v1"));
  EXPECT_EQ(elsewhere.read("target"), "outside");
  ASSERT_EQ(folder.read("v1", 1000, bytes), DosError::None);
  EXPECT_EQ(bytes, "kept");
  // "kept" is four bytes, one over the limit of 3.
  EXPECT_EQ(folder.read("v1", 3, bytes), DosError::Other) << "larger than asked for";
}

TEST(SideFolder, AWriteThatFailsAtAnyStepLeavesNeitherNameBehind) {
  for (FileOp failing :
       {FileOp::Create, FileOp::Write, FileOp::Sync, FileOp::Close, FileOp::Rename}) {
    SCOPED_TRACE(static_cast<int>(failing));
    testing_support::TempFolder parent;
    // One step gets DiskFull and the others pass, so the result below also shows that the hook's
    // error comes back unchanged. The hook is declared before the folder and so outlives it.
    const platform::FaultHook hook = [failing](FileOp op, const platform::DosName&) {
      return op == failing ? DosError::DiskFull : DosError::None;
    };
    SideFolder folder;
    // The first open makes the folder without the hook, so the fault for Create is left for the
    // write to meet.
    ASSERT_EQ(openIn(parent, true, folder), DosError::None);
    ASSERT_EQ(openIn(parent, false, folder, &hook), DosError::None);
    EXPECT_EQ(folder.writeWhole("v1", "new", "bytes", 0600), DosError::DiskFull);
    EXPECT_TRUE(fs::is_empty(parent / ".own"));
  }
}

}  // namespace
