/*
 * Exercises the history that a configuration write keeps of the file it replaces, using real
 * folders on the host below a DOS layer that can be told to fail. The tests put a CONFIG.1KR in
 * place, write numbered configurations over it, then compare the file, the listed versions and the
 * folder's contents. A version holds the bytes from before a write, so the history runs one write
 * behind the file. Failing to keep a version is only reported beside a successful write, whereas a
 * failed write must leave no version.
 */
#include "configurator/config/history.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "configurator/config/writer.h"
#include "tests/configurator/config/file_images.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using config::history::Place;
using config::history::Version;
using config::history::Writer;
using platform::DosError;
using platform::FileOp;
using Status = config::FileWrite::Status;

class History : public ::testing::Test {
 protected:
  platform::Dos& dos() { return t.pc->dos(); }
  Place place() { return Place::onDrive(dos(), "CONFIG.1KR"); }
  // Expects the listing itself to succeed, so a test that wants an error from it calls list()
  // directly.
  std::vector<Version> versions() {
    std::vector<Version> found;
    EXPECT_EQ(config::history::list(place(), found), DosError::None);
    return found;
  }
  // A configuration whose file differs from the others by its password.
  config::Configuration numbered(int n) {
    config::Configuration c = config_testing::defaults();
    // The password is padded to eight characters, the form that loading gives it: 1 becomes PW1
    // and five blanks.
    c.configPassword = config::padTo("PW" + std::to_string(n), 8);
    return c;
  }
  config::FileWrite write(int n, Writer writer = Writer::End) {
    return config::writeConfigurationFile(dos(), numbered(n), config::kConfigFileName, writer);
  }
  std::filesystem::path folder() { return t.c / ".CONFIG.1KR.history"; }

  testing_support::TestPc t;
};

TEST_F(History, EachWriteKeepsTheBytesItReplacedWithItsWriterAndTheTwentyFirstDropsTheOldest) {
  // Text that is no configuration shows that the replaced file is kept as plain bytes, whatever it
  // holds.
  t.c.write("CONFIG.1KR", "the start, not even a configuration\r\n");
  const std::string start = t.c.read("CONFIG.1KR");
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(write(1).status, Status::Written);
  const std::string first = t.c.read("CONFIG.1KR");
  ASSERT_EQ(write(2).status, Status::Written);
  const std::string second = t.c.read("CONFIG.1KR");
  ASSERT_EQ(write(3, Writer::Import).status, Status::Written);

  std::vector<Version> kept = versions();
  ASSERT_EQ(kept.size(), 3u);
  // Newest first. The writer belongs to the write that replaced the bytes, not to the one that
  // made them: second was written by End but is listed under Import, because write 3 replaced it.
  const struct {
    std::string bytes;
    Writer writer;
  } expected[] = {{second, Writer::Import}, {first, Writer::End}, {start, Writer::End}};
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kept[i].number, static_cast<int>(i) + 1);
    EXPECT_TRUE(kept[i].bytes == expected[i].bytes);
    EXPECT_EQ(kept[i].writer, expected[i].writer);
    EXPECT_FALSE(kept[i].user.empty());
    EXPECT_GE(kept[i].time, before);
    EXPECT_LE(kept[i].time, std::time(nullptr));
  }

  for (int n = 4; n <= 21; ++n) ASSERT_EQ(write(n).status, Status::Written);
  kept = versions();
  ASSERT_EQ(kept.size(), static_cast<size_t>(config::history::kVersionsKept));
  // The start went with the 21st write; the oldest left is the file the second write replaced.
  EXPECT_TRUE(kept.back().bytes == first);
  // Write 21 replaced the result of write 20, which is therefore the newest version; the result of
  // write 21 is only in CONFIG.1KR.
  EXPECT_TRUE(kept.front().bytes == config::encodeConfiguration(numbered(20)));
  // Counting the folder's entries shows that the dropped version is deleted, not merely left out
  // of the list.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 20);
}

TEST_F(History, NothingIsKeptWithoutAFileOrWithTheHistoryOff) {
  ASSERT_EQ(write(1).status, Status::Written);
  EXPECT_FALSE(std::filesystem::exists(folder())) << "a first write has nothing to keep";

  ::setenv(config::history::kOffVariable, "1", 1);
  const config::FileWrite result = write(2);
  ::unsetenv(config::history::kOffVariable);
  EXPECT_EQ(result.status, Status::Written);
  // A history that is switched off is not a failure, so no reason is given.
  EXPECT_EQ(result.notKept, "");
  EXPECT_FALSE(std::filesystem::exists(folder()));
}

// A write killed at any step leaves CONFIG.1KR old or new, and a history of whole versions only:
// the old file whenever the new one is in place.
TEST_F(History, AWriteKilledAtEveryStepLeavesTheFileOldOrNewAndOnlyWholeVersions) {
  const std::string old = config::encodeConfiguration(numbered(1));
  const std::string fresh = config::encodeConfiguration(numbered(2));
  bool finished = false;
  int step = 1;
  // Each pass kills the write at its step-th file operation, starting over from the old file. The
  // loop ends when the child gets through before its count is reached; the limit of 100 stops it
  // should that never happen.
  for (; !finished && step < 100; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    std::filesystem::remove_all(folder());
    t.c.write("CONFIG.1KR", old);
    // The files were changed directly on the host, so the DOS layer must look again before the
    // child inherits its state.
    dos().rereadFolders();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has its own copy of the DOS layer, so the hook does not reach the parent. SIGKILL
    // lets no cleanup run, much like a sudden stop, and _exit keeps a surviving child from running
    // on into the rest of the tests.
    if (child == 0) {
      int count = 0;
      dos().faultHook = [&count, step](FileOp, const platform::DosName&) {
        if (++count == step) ::raise(SIGKILL);
        return DosError::None;
      };
      write(2);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    finished = WIFEXITED(status);
    ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));

    const std::string now = t.c.read("CONFIG.1KR");
    ASSERT_TRUE(now == old || now == fresh);
    dos().rereadFolders();
    const std::vector<Version> kept = versions();
    ASSERT_LE(kept.size(), 1u);
    for (const Version& v : kept) EXPECT_TRUE(v.bytes == old) << "a partial version is listed";
    // The version must be complete before the new file takes its place. In the opposite order, a
    // kill between the two steps would lose the old bytes.
    if (now == fresh) {
      EXPECT_EQ(kept.size(), 1u) << "the old file was replaced without a trace";
    }
  }
  // With N hooked operations the child first survives at step N + 1, and the loop's increment
  // leaves step at N + 2. The check below thus asks for at least 14 operations.
  EXPECT_TRUE(finished);
  // The work file's steps, the history's (folder, file, flush, rename, flush), the replace's.
  EXPECT_GT(step, 15) << "the hook saw too few steps to have reached the history";

  // What a killed write left in the folder goes with the next write.
  ASSERT_EQ(write(3).status, Status::Written);
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    EXPECT_EQ(entry.path().extension(), ".version") << entry.path();
}

TEST_F(History, AVersionThatCannotBeKeptLetsTheWriteGoOnAndSaysWhy) {
  const struct {
    const char* what;
    FileOp op;
    DosError error;
  } cases[] = {
      {"a full disk", FileOp::Write, DosError::DiskFull},
      {"a folder that cannot be made", FileOp::Create, DosError::WriteProtected},
      {"a flush that fails", FileOp::Sync, DosError::DeviceIo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder());
    t.c.write("CONFIG.1KR", "old");
    // Only operations on the name HISTORY fail, so the same operation on the work file or on
    // CONFIG.1KR goes through.
    dos().faultHook = [&c](FileOp op, const platform::DosName& name) {
      return op == c.op && name.base == "HISTORY" ? c.error : DosError::None;
    };
    const config::FileWrite result = write(1);
    dos().faultHook = nullptr;
    EXPECT_EQ(result.status, Status::Written);
    EXPECT_EQ(result.notKept, platform::describe(c.error));
    EXPECT_TRUE(t.c.read("CONFIG.1KR") == config::encodeConfiguration(numbered(1)));
    EXPECT_TRUE(versions().empty());
    if (std::filesystem::exists(folder())) {
      EXPECT_TRUE(std::filesystem::is_empty(folder())) << "no half version is left";
    }
    EXPECT_EQ(
        config::history::notKeptMessage("C:CONFIG.1KR", config::history::Kept{"", "disk full"}),
        "the previous C:CONFIG.1KR was not kept in its history: disk full");
  }
}

// A disk that really fills up: the new file fits, the copy of the old one does not.
TEST_F(History, ADiskTooFullForTheVersionStillTakesTheNewFile) {
  // The old file takes 1024k of the 1536k. That leaves room for the small new file but not for a
  // second 1024k copy.
  testing_support::TmpfsMount disk{t.c.path(), "1536k"};
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  t.c.write("CONFIG.1KR", std::string(1024 * 1024, 'o'));
  dos().rereadFolders();
  const config::FileWrite result = write(1);
  EXPECT_EQ(result.status, Status::Written);
  EXPECT_EQ(result.notKept, platform::describe(DosError::DiskFull));
  EXPECT_TRUE(t.c.read("CONFIG.1KR") == config::encodeConfiguration(numbered(1)));
  EXPECT_TRUE(versions().empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder())) << "no half version is left";
}

TEST_F(History, AWriteThatFailsTakesItsVersionBack) {
  t.c.write("CONFIG.1KR", "old");
  // Renaming the work file is the step that puts the new bytes in place. The old file has been
  // copied to the history by then, so the copy has to be withdrawn when the rename fails.
  dos().faultHook = [](FileOp op, const platform::DosName& name) {
    return op == FileOp::Rename && name.fileName() == "CONFIG.UT1" ? DosError::WriteProtected
                                                                   : DosError::None;
  };
  EXPECT_EQ(write(1).status, Status::Failed);
  EXPECT_EQ(t.c.read("CONFIG.1KR"), "old");
  EXPECT_TRUE(versions().empty());
}

TEST_F(History, ALinkInPlaceOfTheFolderIsRefusedAndNothingIsWrittenThroughIt) {
  testing_support::TempFolder elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), folder());
  t.c.write("CONFIG.1KR", "old");
  const config::FileWrite result = write(1);
  EXPECT_EQ(result.status, Status::Written);
  EXPECT_EQ(result.notKept, platform::describe(DosError::LinkRefused));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  std::vector<Version> found;
  EXPECT_EQ(config::history::list(place(), found), DosError::LinkRefused);
  // The link itself must survive: it is neither followed nor replaced by a real folder.
  EXPECT_TRUE(std::filesystem::is_symlink(folder()));
}

TEST_F(History, TheFolderIsNoDosNameAndItsVersionsAreNoWiderThanTheFile) {
  platform::DosName name;
  // The two kinds of name are kept apart in both directions: the history folder's name does not
  // parse as a DOS name, and a plain name such as HISTORY is refused for a side folder.
  EXPECT_EQ(platform::parseDosName(place().folderName(), name), DosError::InvalidName);
  platform::host::SideFolder side;
  EXPECT_EQ(dos().sideFolder('C', "HISTORY", true, 0700, name, side), DosError::InvalidName);

  // With no umask, the modes found below come from the code under test alone.
  const mode_t mask = ::umask(0);
  const struct {
    mode_t file, folder;
  } cases[] = {{0600, 0700}, {0640, 0750}, {0644, 0755}, {0400, 0700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(folder());
    t.c.write("CONFIG.1KR", "old");
    ASSERT_EQ(::chmod((t.c / "CONFIG.1KR").c_str(), c.file), 0);
    ASSERT_EQ(write(1).status, Status::Written);
    struct stat st {};
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    // The owner gets full access, and group and others may enter only where they can read the
    // file: 0640 gives 0750.
    EXPECT_EQ(st.st_mode & 07777, c.folder);
    const std::vector<Version> kept = versions();
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(::stat((folder() / kept[0].entry).c_str(), &st), 0);
    // The owner can read and write a version even if the file was read-only: 0400 gives 0600,
    // while 0640 stays 0640.
    EXPECT_EQ(st.st_mode & 07777, (c.file & 0666) | 0600);
  }
  ::umask(mask);
}

}  // namespace
