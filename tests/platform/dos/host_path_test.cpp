/*
 * Checks readFile and replaceFile on real files, in a temporary folder made for each test.
 * readFile answers with an empty string or the problem in words and hands the bytes back through
 * its last argument; replaceFile answers with a status and a reason. The flush test passes its own
 * HostCalls to watch the order of the fsync calls, and the other tests leave that argument out.
 * Problem texts are compared whole, so a change of wording fails here too.
 */
#include "platform/dos/host_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::host_path::readFile;
using platform::host_path::replaceFile;
using Status = platform::host_path::Replaced::Status;

TEST(HostPath, ReadsOnlyRegularFilesWithinTheLimitAndNeverWaits) {
  testing_support::TempFolder folder;
  folder.write("small", "12345");
  // Nobody opens this pipe for writing, so a plain blocking open for reading would wait here
  // forever. A reader that waits shows as a hung test, not as a failed comparison.
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  fs::create_directory(folder / "dir");
  const struct {
    const char* name;
    // The limit is inclusive: the five bytes of "small" pass with 5 and are refused with 4.
    uint64_t largest;
    std::string problem;
  } cases[] = {
      {"small", 5, ""},
      {"small", 4, "larger than 4 bytes"},
      {"missing", 5, "no such file"},
      {"pipe", 5, "not a regular file (a folder, pipe or device)"},
      {"dir", 5, "not a regular file (a folder, pipe or device)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::string bytes;
    EXPECT_EQ(readFile(folder / test.name, test.largest, bytes), test.problem);
    if (test.problem.empty()) {
      EXPECT_EQ(bytes, "12345");
    }
  }
}

TEST(HostPath, ReplacesUnderItsOwnNameKeepingThePermissionsAndLeavingNothingBeside) {
  testing_support::TempFolder folder;
  folder.write("config-backup.1kr", "old");
  fs::permissions(folder / "config-backup.1kr", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(replaceFile(folder / "config-backup.1kr", "new").status, Status::Written);
  // No file of this name exists yet, so this covers creating as well as replacing, and the
  // capitals must survive.
  EXPECT_EQ(replaceFile(folder / "New.File", "created").status, Status::Written);
  EXPECT_EQ(folder.read("config-backup.1kr"), "new");
  EXPECT_EQ(folder.read("New.File"), "created");
  EXPECT_EQ(fs::status(folder / "config-backup.1kr").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The two entries are the replaced file and the created one; a temporary file left behind would
  // make three.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 2u);
}

// A flush leaves nothing to see on the disk: the calls themselves are watched. The new file is
// flushed before it takes the name, and the folder after, or a power loss may bring back the old.
TEST(HostPath, FlushesTheNewFileBeforeTheRenameAndTheFolderAfterIt) {
  testing_support::TempFolder folder;
  folder.write("config-backup.1kr", "old");
  // The links under /proc give resolved paths. Without the canonical form, a temporary folder
  // reached through a link would not compare equal, and its flush would be taken for a file's.
  const fs::path canonicalFolder = fs::canonical(folder.path());
  for (const bool folderFlushFails : {false, true}) {
    SCOPED_TRACE(folderFlushFails ? "the folder's flush fails" : "both flushes succeed");
    std::vector<std::string> steps;
    platform::HostCalls calls;
    calls.fsync = [&](int fd) {
      // On Linux this link names whatever the descriptor has open at this moment, so a file
      // flushed before its rename still shows its temporary name.
      const fs::path flushed = fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
      if (flushed != canonicalFolder) {
        // Finding the prefix at position 0 means "starts with". Any other file is recorded by its
        // full path, so that a failed comparison shows what was flushed.
        steps.push_back(flushed.filename().string().rfind(".config-backup.1kr.", 0) == 0
                            ? "the new file"
                            : flushed.string());
        return platform::systemFsync(fd);
      }
      // Reading the file by its final name during the folder's flush shows that the rename is
      // already done.
      steps.push_back("the folder, holding " + folder.read("config-backup.1kr"));
      if (!folderFlushFails) return platform::systemFsync(fd);
      errno = EIO;
      return -1;
    };
    // Both rounds replace the same file, so the second needs other bytes: with "new" again, what
    // the first round left would look like success.
    const std::string bytes = folderFlushFails ? "newer" : "new";
    const platform::host_path::Replaced r = replaceFile(folder / "config-backup.1kr", bytes, calls);
    // A failed flush of the folder comes after the rename: the new bytes are in place, so the
    // status differs from Failed, where the old file stays.
    EXPECT_EQ(r.status, folderFlushFails ? Status::NotConfirmed : Status::Written) << r.reason;
    EXPECT_EQ(steps, (std::vector<std::string>{"the new file", "the folder, holding " + bytes}));
  }
}

TEST(HostPath, LeavesALinkAFolderAndAMissingFolderAloneAndSaysWhy) {
  testing_support::TempFolder folder;
  folder.write("target", "kept");
  fs::create_symlink(folder / "target", folder / "link");
  fs::create_directory(folder / "dir");
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {folder / "link", "a symbolic link: name the file it points to"},
      {folder / "dir", "not a regular file (a folder, pipe or device)"},
      {folder / "nowhere" / "file",
       "cannot create a file in " + (folder / "nowhere").string() + ": no such folder"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path.string());
    const platform::host_path::Replaced r = replaceFile(test.path, "new");
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.reason, test.reason);
  }
  EXPECT_EQ(folder.read("target"), "kept");
  EXPECT_TRUE(fs::is_symlink(folder / "link"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  // The three are "target", "link" and "dir"; the count also shows that "nowhere" was not created
  // on the way.
  EXPECT_EQ(entries, 3u) << "a temporary file was left";
}

}  // namespace
