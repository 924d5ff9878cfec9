#include "platform/dos/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "platform/dos/host_path.h"
#include "tests/support/ext2_mount.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

std::set<std::string> hostNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

uint64_t lengthOf(const Dos& dos, std::string_view name) {
  uint64_t bytes = 0;
  EXPECT_EQ(dos.fileLength(name, bytes), DosError::None) << name;
  return bytes;
}

// Drive C: in a temporary folder, A: in another, B: without a folder, D: a folder that is gone.
class DosDrives : public ::testing::Test {
 protected:
  DosDrives() : dos(folders()) {}
  Dos::Folders folders() {
    Dos::Folders f;
    f[0] = a.path();
    f[2] = c.path();
    f[3] = c.path() / "no-such-folder";
    return f;
  }

  TempFolder a;
  TempFolder c;
  Dos dos;
};

TEST_F(DosDrives, NamesMatchTheHostWithoutRegardToCase) {
  c.write("config.1kr", "lower");
  std::string bytes;
  for (const char* name : {"CONFIG.1KR", "config.1kr", "Config.1Kr", "C:CONFIG.1KR", "c:config.1kr",
                           "CONFIG.1KR   "}) {
    ASSERT_EQ(dos.readFile(name, bytes), DosError::None) << name;
    EXPECT_EQ(bytes, "lower") << name;
  }
  // Opening for writing keeps the host's name instead of making a second file.
  DosFile file;
  bool created = true;
  ASSERT_EQ(dos.openOrCreate("CONFIG.1KR", file, created), DosError::None);
  EXPECT_FALSE(created);
  EXPECT_EQ(hostNames(c.path()), std::set<std::string>{"config.1kr"});
}

TEST_F(DosDrives, NewFilesGetUpperCaseNames) {
  DosFile file;
  ASSERT_EQ(dos.create("new.txt", file), DosError::None);
  ASSERT_EQ(file.append("hello"), DosError::None);
  ASSERT_EQ(file.close(), DosError::None);
  bool created = false;
  DosFile other;
  ASSERT_EQ(dos.openOrCreate("a:minidisk.191", other, created), DosError::None);
  EXPECT_TRUE(created);
  EXPECT_EQ(hostNames(c.path()), std::set<std::string>{"NEW.TXT"});
  EXPECT_EQ(hostNames(a.path()), std::set<std::string>{"MINIDISK.191"});
  EXPECT_EQ(c.read("NEW.TXT"), "hello");
}

TEST_F(DosDrives, HostPathIsTheMatchingFileOrTheNewUpperCaseName) {
  c.write("config.1kr", "");
  EXPECT_EQ(dos.hostPath("CONFIG.1KR"), c.path() / "config.1kr");
  EXPECT_EQ(dos.hostPath("a:maint.191"), a.path() / "MAINT.191");
  EXPECT_EQ(dos.hostPath("B:MAINT.191"), std::nullopt);  // not ready
  EXPECT_EQ(dos.hostPath("../CONFIG.1KR"), std::nullopt);
}

TEST_F(DosDrives, InvalidNamesNeverReachTheHost) {
  bool touched = false;
  dos.faultHook = [&](FileOp, const DosName&) {
    touched = true;
    return DosError::None;
  };
  c.write("secret", "x");
  const char* names[] = {
      "",    "   ",      "a/b",   "../secret", "..",        ".",      ".hidden", "a\\b",
      "a b", "name*.x",  "what?", "ab:c",      "ABCDEFGHI", "A.ABCD", "A.B.C",   "E:FILE",
      "C:",  "\x01name", "a|b",   "a<b",       "a\"b",      "x+y",    "[x]",     "a;b",
  };
  for (const char* name : names) {
    DosName parsed;
    EXPECT_EQ(parseDosName(name, parsed), DosError::InvalidName) << "'" << name << "'";
    DosFile file;
    bool created = false;
    std::string bytes;
    EXPECT_EQ(dos.openRead(name, file), DosError::InvalidName) << name;
    EXPECT_EQ(dos.create(name, file), DosError::InvalidName) << name;
    EXPECT_EQ(dos.openOrCreate(name, file, created), DosError::InvalidName) << name;
    EXPECT_EQ(dos.readFile(name, bytes), DosError::InvalidName) << name;
    EXPECT_EQ(dos.remove(name), DosError::InvalidName) << name;
    EXPECT_EQ(dos.rename("secret", name), DosError::InvalidName) << name;
    EXPECT_EQ(dos.replace(name, "secret"), DosError::InvalidName) << name;
  }
  EXPECT_FALSE(touched);
  EXPECT_EQ(hostNames(c.path()), std::set<std::string>{"secret"});
  EXPECT_EQ(hostNames(c.path().parent_path()).count("secret"), 0u);
}

TEST(DosNames, PartsAreSplitAndFolded) {
  DosName name;
  ASSERT_EQ(parseDosName("a:config.1kr  ", name), DosError::None);
  EXPECT_EQ(name.drive, 'A');
  EXPECT_EQ(name.base, "CONFIG");
  EXPECT_EQ(name.extension, "1KR");
  ASSERT_EQ(parseDosName("TKRVALC", name), DosError::None);
  EXPECT_EQ(name.drive, 'C');
  EXPECT_EQ(name.fileName(), "TKRVALC");
  ASSERT_EQ(parseDosName("ABCDEFGH.XYZ", name), DosError::None);
  EXPECT_EQ(name.fileName(), "ABCDEFGH.XYZ");
}

TEST_F(DosDrives, DriveWithoutAnExistingFolderIsNotReady) {
  EXPECT_TRUE(dos.driveReady('A'));
  EXPECT_TRUE(dos.driveReady('c'));
  EXPECT_FALSE(dos.driveReady('B'));  // no folder
  EXPECT_FALSE(dos.driveReady('D'));  // folder does not exist
  DosFile file;
  std::string bytes;
  EXPECT_EQ(dos.create("B:FILE", file), DosError::DriveNotReady);
  EXPECT_EQ(dos.readFile("D:FILE", bytes), DosError::DriveNotReady);
  c.write("plain", "");  // a drive folder that is a file is no folder
  Dos::Folders f;
  f[2] = c / "plain";
  EXPECT_FALSE(Dos(f).driveReady('C'));
}

TEST_F(DosDrives, MissingFileIsFileNotFound) {
  fs::create_directory(c / "FOLDER");  // a folder is not a file
  DosFile file;
  uint64_t bytes = 0;
  EXPECT_EQ(dos.openRead("NONE.TXT", file), DosError::FileNotFound);
  EXPECT_EQ(dos.fileLength("NONE.TXT", bytes), DosError::FileNotFound);
  EXPECT_EQ(dos.remove("NONE.TXT"), DosError::FileNotFound);
  EXPECT_EQ(dos.rename("NONE.TXT", "OTHER.TXT"), DosError::FileNotFound);
  EXPECT_EQ(dos.openRead("FOLDER", file), DosError::Folder);
}

// A folder is read once: what this Dos does in it is seen at once, what another program does is
// seen from the next reread on (the start of a command).
TEST_F(DosDrives, OwnCreatesRenamesAndDeletesAreSeenAtOnceAndOthersFilesAfterAReread) {
  uint64_t bytes = 0;
  EXPECT_EQ(dos.fileLength("A.DAT", bytes), DosError::FileNotFound);
  DosFile file;
  ASSERT_EQ(dos.create("a.dat", file), DosError::None);
  ASSERT_EQ(file.close(), DosError::None);
  EXPECT_EQ(dos.fileLength("A.DAT", bytes), DosError::None);

  ASSERT_EQ(dos.rename("A.DAT", "b.dat"), DosError::None);
  EXPECT_EQ(dos.fileLength("a.dat", bytes), DosError::FileNotFound);
  EXPECT_EQ(dos.hostPath("b.DAT"), c / "B.DAT");
  EXPECT_EQ(dos.rename("B.DAT", "b.dat"), DosError::FileExists);

  bool created = false;
  ASSERT_EQ(dos.openOrCreate("C.DAT", file, created), DosError::None);
  EXPECT_TRUE(created);
  ASSERT_EQ(dos.openOrCreate("c.dat", file, created), DosError::None);
  EXPECT_FALSE(created);
  ASSERT_EQ(dos.replace("C.DAT", "B.DAT"), DosError::None);
  EXPECT_EQ(dos.fileLength("C.DAT", bytes), DosError::FileNotFound);
  EXPECT_EQ(dos.fileLength("B.DAT", bytes), DosError::None);
  ASSERT_EQ(dos.remove("B.DAT"), DosError::None);
  EXPECT_EQ(dos.fileLength("B.DAT", bytes), DosError::FileNotFound);
  EXPECT_EQ(hostNames(c.path()), std::set<std::string>{});
  // A name deleted is free at once: the length alone would not show a listing that kept it.
  ASSERT_EQ(dos.create("D.DAT", file), DosError::None);
  ASSERT_EQ(file.close(), DosError::None);
  EXPECT_EQ(dos.rename("D.DAT", "B.DAT"), DosError::None);
  ASSERT_EQ(dos.remove("B.DAT"), DosError::None);

  // A name another program deleted is free too, for a rename onto it.
  c.write("GONE.DAT", "deleted by another program");
  c.write("MINE.DAT", "mine");
  dos.rereadFolders();
  EXPECT_EQ(dos.fileLength("GONE.DAT", bytes), DosError::None);
  fs::remove(c / "GONE.DAT");
  EXPECT_EQ(dos.rename("MINE.DAT", "GONE.DAT"), DosError::None);
  EXPECT_EQ(c.read("GONE.DAT"), "mine");
  ASSERT_EQ(dos.remove("GONE.DAT"), DosError::None);

  c.write("other.dat", "made by another program");
  dos.rereadFolders();
  EXPECT_EQ(dos.fileLength("OTHER.DAT", bytes), DosError::None);
  EXPECT_EQ(bytes, 23u);
}

// A folder read once may go away later (a diskette taken out): the drive is then not ready at once,
// not a drive whose files are all missing.
TEST(DosListing, ADriveWhoseFolderGoesAwayIsNotReadyAtOnce) {
  TempFolder outer;
  fs::create_directory(outer / "d");
  std::ofstream(outer / "d" / "MAINT.191") << "x";
  Dos::Folders folders;
  folders[3] = outer / "d";
  Dos dos(folders);
  uint64_t bytes = 0;
  ASSERT_EQ(dos.fileLength("D:MAINT.191", bytes), DosError::None);
  EXPECT_EQ(dos.fileLength("D:OTHER.191", bytes), DosError::FileNotFound);
  fs::remove_all(outer / "d");
  EXPECT_EQ(dos.fileLength("D:MAINT.191", bytes), DosError::DriveNotReady);
  EXPECT_EQ(dos.fileLength("D:OTHER.191", bytes), DosError::DriveNotReady);
  DosFile file;
  bool created = false;
  for (std::string_view name : {"D:MAINT.191", "D:OTHER.191"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos.openRead(name, file), DosError::DriveNotReady);
    EXPECT_EQ(dos.openOrCreate(name, file, created), DosError::DriveNotReady);
    EXPECT_EQ(dos.createNew(name, file), DosError::DriveNotReady);
  }
  fs::create_directory(outer / "d");  // another diskette
  EXPECT_EQ(dos.fileLength("D:MAINT.191", bytes), DosError::FileNotFound);
}

// What a hostile neighbour can put in place of a file in a folder that others can write.
enum class Hostile {
  LinkOutside,
  DanglingLink,
  LinkToFolder,
  Fifo,
  Folder,
  LinkLoop,
  LinkInside,
  LinkToFifoInside,
  LinkToFolderInside
};

const char* describeHostile(Hostile kind) {
  switch (kind) {
    case Hostile::LinkOutside:
      return "a link to a file outside the drive";
    case Hostile::DanglingLink:
      return "a dangling link";
    case Hostile::LinkToFolder:
      return "a link to a folder";
    case Hostile::Fifo:
      return "a FIFO";
    case Hostile::Folder:
      return "a folder";
    case Hostile::LinkLoop:
      return "a link loop";
    case Hostile::LinkInside:
      return "a link to a file in the drive";
    case Hostile::LinkToFifoInside:
      return "a link to a FIFO in the drive";
    case Hostile::LinkToFolderInside:
      return "a link to a folder in the drive";
  }
  return "?";
}

// Puts `kind` under `name` in `drive`; `outside` is a folder next to it that must not change.
void placeHostile(Hostile kind, const TempFolder& drive, const TempFolder& outside,
                  const std::string& name) {
  const fs::path at = drive / name;
  switch (kind) {
    case Hostile::LinkOutside:
      fs::create_symlink(outside / "victim", at);
      break;
    case Hostile::DanglingLink:
      fs::create_symlink(outside / "new-victim", at);
      break;
    case Hostile::LinkToFolder:
      fs::create_directory_symlink(outside.path(), at);
      break;
    case Hostile::Fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
      break;
    case Hostile::Folder:
      fs::create_directory(at);
      break;
    case Hostile::LinkLoop:
      fs::create_symlink(name + ".2", at);
      fs::create_symlink(name, drive / (name + ".2"));
      break;
    case Hostile::LinkInside:
      drive.write("INSIDE.DAT", "inside");
      fs::create_symlink("INSIDE.DAT", at);
      break;
    // Only the check after the open can see what these lead to.
    case Hostile::LinkToFifoInside:
      ASSERT_EQ(::mkfifo((drive / "PIPE").c_str(), 0666), 0);
      fs::create_symlink("PIPE", at);
      break;
    case Hostile::LinkToFolderInside:
      fs::create_directory(drive / "SUB");
      fs::create_symlink("SUB", at);
      break;
  }
}

// Without O_NONBLOCK the open of a pipe waits for a writer. While it lives, this plays the writer
// of `fifo` for every open that still waits after a second, so that such a fault fails the test
// in a second or so instead of hanging it until ctest gives up; waited() then says so.
class PipeWatchdog {
 public:
  explicit PipeWatchdog(fs::path fifo)
      : fifo_(std::move(fifo)), thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          auto timeout = std::chrono::milliseconds(1000);
          while (!stop_.wait_for(lock, timeout, [this] { return done_; })) {
            // Lets a waiting open go on (a writer that does not write is end of file at once),
            // and the next one after it.
            const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              waited_ = true;
              ::close(fd);
            }
            timeout = std::chrono::milliseconds(20);
          }
        }) {}
  ~PipeWatchdog() { finish(); }
  // Stops the watch; whether anything waited for a writer meanwhile.
  bool waited() {
    finish();
    return waited_;
  }

 private:
  void finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    stop_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  fs::path fifo_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool done_ = false;
  std::atomic<bool> waited_{false};
  std::thread thread_;
};

TEST(DosHostilePaths, NoLinkIsFollowedOutOfTheDriveAndNothingBlocks) {
  struct Case {
    Hostile kind;
    DosError read, write;
  };
  // A read may follow a link that stays inside the drive; nothing else is followed or opened.
  const Case cases[] = {
      {Hostile::LinkOutside, DosError::LinkRefused, DosError::LinkRefused},
      {Hostile::DanglingLink, DosError::LinkRefused, DosError::LinkRefused},
      {Hostile::LinkToFolder, DosError::LinkRefused, DosError::LinkRefused},
      {Hostile::Fifo, DosError::NotAFile, DosError::NotAFile},
      {Hostile::Folder, DosError::Folder, DosError::Folder},
      {Hostile::LinkLoop, DosError::LinkRefused, DosError::LinkRefused},
      {Hostile::LinkInside, DosError::None, DosError::LinkRefused},
      {Hostile::LinkToFifoInside, DosError::NotAFile, DosError::LinkRefused},
      {Hostile::LinkToFolderInside, DosError::Folder, DosError::LinkRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describeHostile(c.kind));
    TempFolder drive;
    TempFolder outside;
    outside.write("victim", "precious");
    placeHostile(c.kind, drive, outside, "FILE.DAT");
    Dos::Folders folders;
    folders[2] = drive.path();
    Dos dos(folders);
    PipeWatchdog watchdog(c.kind == Hostile::Fifo ? drive / "FILE.DAT" : drive / "PIPE");

    DosFile file;
    bool created = false;
    std::string bytes;
    uint64_t length = 0;
    EXPECT_EQ(dos.openRead("FILE.DAT", file), c.read);
    EXPECT_EQ(dos.readFile("FILE.DAT", bytes), c.read);
    EXPECT_EQ(dos.fileLength("FILE.DAT", length), c.read);
    EXPECT_EQ(dos.create("FILE.DAT", file), c.write);
    EXPECT_EQ(dos.openOrCreate("FILE.DAT", file, created), c.write);
    EXPECT_NE(describe(c.write), describe(DosError::Other));
    EXPECT_FALSE(watchdog.waited()) << "an open waited for a writer of the pipe";

    EXPECT_EQ(hostNames(outside.path()), std::set<std::string>{"victim"});
    EXPECT_EQ(outside.read("victim"), "precious");
    if (c.kind == Hostile::LinkInside) {
      EXPECT_EQ(drive.read("INSIDE.DAT"), "inside");
    }
  }
}

// Every way to read a file, through a link to a pipe: none waits for a writer.
TEST_F(DosDrives, AReadThroughALinkToAPipeDoesNotWaitForAWriter) {
  ASSERT_EQ(::mkfifo((c / "PIPE").c_str(), 0666), 0);
  fs::create_symlink("PIPE", c / "FILE.DAT");
  PipeWatchdog watchdog(c / "PIPE");
  DosFile file;
  std::string bytes;
  uint64_t length = 0;
  EXPECT_EQ(dos.openRead("FILE.DAT", file), DosError::NotAFile);
  EXPECT_EQ(dos.readFile("FILE.DAT", bytes), DosError::NotAFile);
  EXPECT_EQ(dos.fileLength("FILE.DAT", length), DosError::NotAFile);
  EXPECT_FALSE(platform::host_path::readFile(c / "FILE.DAT", 1 << 20, bytes).empty());
  EXPECT_FALSE(watchdog.waited()) << "a read waited for a writer of the pipe";
}

TEST_F(DosDrives, ReplaceNeitherReadsNorChangesTheRightsOfAFileOutside) {
  TempFolder outside;
  outside.write("victim", "precious");
  fs::permissions(outside / "victim", fs::perms::owner_read);
  fs::create_symlink(outside / "victim", c / "CONFIG.1KR");
  c.write("CONFIG.UT1", "new version");
  ASSERT_EQ(dos.replace("CONFIG.UT1", "CONFIG.1KR"), DosError::None);
  EXPECT_FALSE(fs::is_symlink(c / "CONFIG.1KR"));
  EXPECT_EQ(c.read("CONFIG.1KR"), "new version");
  EXPECT_NE(fs::status(c / "CONFIG.1KR").permissions(), fs::perms::owner_read);
  EXPECT_EQ(fs::status(outside / "victim").permissions(), fs::perms::owner_read);
  EXPECT_EQ(outside.read("victim"), "precious");
}

TEST(DosErrors, HostErrorsMapToDosConditions) {
  struct Case {
    int error;
    bool writing;
    DosError expected;
  };
  const Case cases[] = {
      {0, true, DosError::None},
      {ENOENT, false, DosError::FileNotFound},
      {ENOSPC, true, DosError::DiskFull},
      {EDQUOT, true, DosError::DiskFull},
      {EROFS, true, DosError::WriteProtected},
      {EACCES, true, DosError::WriteProtected},
      {EPERM, true, DosError::WriteProtected},
      {EACCES, false, DosError::AccessDenied},
      {EIO, false, DosError::DeviceIo},
      {EIO, true, DosError::DeviceIo},
      {EEXIST, true, DosError::FileExists},
      {EMFILE, false, DosError::TooManyFiles},
      {ENFILE, true, DosError::TooManyFiles},
      {EXDEV, true, DosError::Other},
      {ELOOP, true, DosError::LinkRefused},
      {EISDIR, true, DosError::Folder},
      {ENXIO, false, DosError::NotAFile},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fromErrno(c.error, c.writing), c.expected)
        << std::strerror(c.error) << (c.writing ? " on a write" : " on a read");
  EXPECT_EQ(describe(DosError::DiskFull), "disk full");
  EXPECT_EQ(describe(DosError::DriveNotReady), "drive not ready");
  EXPECT_EQ(describe(DosError::AccessDenied), "access denied");
  EXPECT_EQ(describe(DosError::NotAFile), "not a regular file (a folder, pipe or device)");
  EXPECT_EQ(describe(DosError::InUse), "in use by another program");
}

TEST_F(DosDrives, AllocateReservesRealSpaceAndNeverShrinks) {
  DosFile file;
  bool created = false;
  ASSERT_EQ(dos.openOrCreate("WORK.UT1", file, created), DosError::None);
  ASSERT_EQ(file.allocate(49664), DosError::None);
  EXPECT_EQ(lengthOf(dos, "WORK.UT1"), 49664u);
  struct stat st {};
  ASSERT_EQ(::stat((c / "WORK.UT1").c_str(), &st), 0);
  EXPECT_GE(static_cast<uint64_t>(st.st_blocks) * 512, 49664u) << "allocated, not sparse";
  ASSERT_EQ(file.allocate(1000), DosError::None);
  EXPECT_EQ(lengthOf(dos, "WORK.UT1"), 49664u);
}

TEST_F(DosDrives, InjectedFailuresDoNothingOnTheHost) {
  DosFile file;
  bool created = false;
  ASSERT_EQ(dos.openOrCreate("DISK.191", file, created), DosError::None);
  ASSERT_EQ(file.allocate(4096), DosError::None);
  dos.faultHook = [](FileOp op, const DosName&) {
    return op == FileOp::Allocate || op == FileOp::Create ? DosError::DiskFull : DosError::None;
  };
  EXPECT_EQ(file.allocate(1 << 20), DosError::DiskFull);
  EXPECT_EQ(lengthOf(dos, "DISK.191"), 4096u);
  DosFile other;
  EXPECT_EQ(dos.create("NEW.DAT", other), DosError::DiskFull);
  EXPECT_FALSE(c.exists("NEW.DAT"));
}

TEST_F(DosDrives, RecordsAreNumberedFromOne) {
  DosFile file;
  bool created = false;
  ASSERT_EQ(dos.openOrCreate("CARDS.DAT", file, created), DosError::None);
  ASSERT_EQ(file.writeRecord(80, 3, "third"), DosError::None);
  EXPECT_EQ(lengthOf(dos, "CARDS.DAT"), 240u);
  std::string bytes = c.read("CARDS.DAT");
  EXPECT_EQ(bytes.substr(160, 5), "third");
  EXPECT_EQ(bytes.substr(165), std::string(75, '\0'));
  ASSERT_EQ(file.writeRecord(80, 1, std::string(100, 'x')), DosError::None);  // cut to 80
  EXPECT_EQ(c.read("CARDS.DAT").substr(0, 81), std::string(80, 'x') + '\0');
  // Record 0 does not exist; it must not turn into an offset far beyond the end.
  EXPECT_NE(file.writeRecord(80, 0, "zero"), DosError::None);
  EXPECT_EQ(lengthOf(dos, "CARDS.DAT"), 240u);
}

TEST_F(DosDrives, RenameInPlaceRefusesAnExistingName) {
  c.write("old.txt", "old");
  c.write("taken.txt", "taken");
  EXPECT_EQ(dos.rename("OLD.TXT", "TAKEN.TXT"), DosError::FileExists);
  EXPECT_EQ(dos.rename("OLD.TXT", "a:NEW.TXT"), DosError::None);  // the drive of the new name
  EXPECT_TRUE(c.exists("NEW.TXT"));                               // is not where it goes
  EXPECT_FALSE(c.exists("old.txt"));
  EXPECT_EQ(c.read("NEW.TXT"), "old");
  EXPECT_EQ(c.read("taken.txt"), "taken");
}

TEST_F(DosDrives, ReplaceLeavesTheNewVersionUnderTheOldName) {
  c.write("config.1kr", "old version");
  c.write("CONFIG.UT1", "new version");
  ASSERT_EQ(dos.replace("CONFIG.UT1", "CONFIG.1KR"), DosError::None);
  EXPECT_EQ(hostNames(c.path()), std::set<std::string>{"config.1kr"});
  EXPECT_EQ(c.read("config.1kr"), "new version");
}

TEST_F(DosDrives, ReplaceKeepsTheAccessRightsOfTheReplacedFile) {
  c.write("CONFIG.1KR", "old version");
  fs::permissions(c / "CONFIG.1KR", fs::perms::owner_read | fs::perms::owner_write);
  c.write("CONFIG.UT1", "new version");
  fs::permissions(c / "CONFIG.UT1",
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(dos.replace("CONFIG.UT1", "CONFIG.1KR"), DosError::None);
  EXPECT_EQ(fs::status(c / "CONFIG.1KR").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DosDrives, TextLinesEndAtCrLfOrLfAndTheFileAtControlZ) {
  c.write("MSG.TXT",
          "one\r\ntwo\nthree\r\n\x1a"
          "garbage");
  std::vector<std::string> lines;
  ASSERT_EQ(dos.readTextLines("MSG.TXT", lines), DosError::None);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(DosDrives, FullDiskIsDiskFullAndLeavesTheLength) {
  testing_support::TmpfsMount disk(a.path(), "64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  DosFile file;
  bool created = false;
  ASSERT_EQ(dos.openOrCreate("A:DISK.191", file, created), DosError::None);
  ASSERT_EQ(file.allocate(8192), DosError::None);
  EXPECT_EQ(file.allocate(10 << 20), DosError::DiskFull);
  EXPECT_EQ(lengthOf(dos, "A:DISK.191"), 8192u);
  EXPECT_EQ(file.writeRecord(512, 20000, "far"), DosError::DiskFull);
  EXPECT_EQ(lengthOf(dos, "A:DISK.191"), 8192u);

  DosFile text;
  ASSERT_EQ(dos.create("A:BIG.TXT", text), DosError::None);
  EXPECT_EQ(text.append(std::string(1 << 20, 'x')), DosError::DiskFull);
}

uint64_t allocatedBytes(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return static_cast<uint64_t>(st.st_blocks) * 512;
}

// A file made long with a hole (a leftover scratch file, a minidisk of the right length that holds
// no blocks) must not pass for reserved space.
TEST_F(DosDrives, AllocationReservesTheHolesOfASparseFile) {
  testing_support::TmpfsMount disk(a.path(), "64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  a.write("DISK.191", "data");
  fs::resize_file(a / "DISK.191", 1 << 20);
  DosFile file;
  bool created = false;
  ASSERT_EQ(dos.openOrCreate("A:DISK.191", file, created), DosError::None);
  EXPECT_EQ(file.allocate(1 << 20), DosError::DiskFull);
  EXPECT_EQ(lengthOf(dos, "A:DISK.191"), uint64_t{1} << 20);
  bool supported = false;
  EXPECT_EQ(file.allocateWithoutWriting(1 << 20, supported), DosError::DiskFull);
  EXPECT_TRUE(supported);

  ASSERT_EQ(file.allocate(16384), DosError::None);  // shorter than the file, yet reserved
  EXPECT_GE(allocatedBytes(a / "DISK.191"), 16384u);
  EXPECT_EQ(lengthOf(dos, "A:DISK.191"), uint64_t{1} << 20);
  EXPECT_EQ(a.read("DISK.191").substr(0, 5), std::string("data") + '\0');
}

TEST_F(DosDrives, WithoutFallocateTheMissingBlocksAreWrittenAndTheDataStays) {
  testing_support::Ext2Mount disk(a.path(), "4M");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  // Its own drive, gone before the file system: the fixture's would hold the folder open and keep
  // the image mounted.
  Dos drive(folders());
  std::string image(300'000, '\0');
  image.replace(0, 4, "head");
  image.replace(150'000, 6, "middle");
  // A sparse file with two pieces of data in it.
  a.write("DISK.191", "");
  fs::resize_file(a / "DISK.191", 300'000);
  std::FILE* f = std::fopen((a / "DISK.191").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fwrite("head", 1, 4, f);
  std::fseek(f, 150'000, SEEK_SET);
  std::fwrite("middle", 1, 6, f);
  std::fclose(f);
  ASSERT_LT(allocatedBytes(a / "DISK.191"), 300'000u);

  DosFile file;
  bool created = false;
  ASSERT_EQ(drive.openOrCreate("A:DISK.191", file, created), DosError::None);
  bool supported = true;
  ASSERT_EQ(file.allocateWithoutWriting(600'000, supported), DosError::None);
  EXPECT_FALSE(supported);
  EXPECT_EQ(lengthOf(drive, "A:DISK.191"), 300'000u) << "nothing is done";

  ASSERT_EQ(file.allocate(600'000), DosError::None);
  EXPECT_EQ(lengthOf(drive, "A:DISK.191"), 600'000u);
  EXPECT_GE(allocatedBytes(a / "DISK.191"), 600'000u);
  image.resize(600'000, '\0');
  EXPECT_EQ(a.read("DISK.191"), image);

  uint64_t free = 0;
  ASSERT_EQ(drive.freeSpace('A', free), DosError::None);
  EXPECT_GT(free, 0u);
  EXPECT_LT(free, uint64_t{4} << 20);
  EXPECT_EQ(file.allocate(8 << 20), DosError::DiskFull);
  EXPECT_EQ(lengthOf(drive, "A:DISK.191"), 600'000u);
}

// The suite's file systems go at the end of their test even while a file in them is still open
// (a drive that outlives its disk): nothing stays mounted, no image, no loop device.
TEST(TestFileSystems, AreUnmountedEvenWithAFileOpenInThem) {
  auto mountedAt = [](const fs::path& folder) {
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);)
      if (line.find(" " + folder.string() + " ") != std::string::npos) return true;
    return false;
  };
  TempFolder outer;
  for (const char* kind : {"ext2", "tmpfs"}) {
    SCOPED_TRACE(kind);
    const fs::path where = outer / kind;
    int open = -1;
    {
      std::optional<testing_support::Ext2Mount> ext2;
      std::optional<testing_support::TmpfsMount> tmpfs;
      bool mounted = false;
      std::string reason;
      if (std::string(kind) == "ext2") {
        mounted = ext2.emplace(where, "1M").mounted();
        reason = ext2->reason();
      } else {
        mounted = tmpfs.emplace(where, "64k").mounted();
        reason = tmpfs->reason();
      }
      if (!mounted) GTEST_SKIP() << reason;
      ASSERT_TRUE(mountedAt(where));
      open = ::open((where / "HELD").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      ASSERT_GE(open, 0);
    }
    EXPECT_FALSE(mountedAt(where));
    EXPECT_FALSE(fs::exists(where.string() + ".img"));
    ::close(open);
  }
}

TEST_F(DosDrives, ReadOnlyDiskIsWriteProtected) {
  testing_support::TmpfsMount disk(a.path(), "64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  a.write("there.txt", "readable");
  if (!disk.makeReadOnly()) GTEST_SKIP() << "remount read-only failed: " << std::strerror(errno);
  DosFile file;
  bool created = false;
  EXPECT_EQ(dos.create("A:NEW.TXT", file), DosError::WriteProtected);
  EXPECT_EQ(dos.openOrCreate("A:THERE.TXT", file, created), DosError::WriteProtected);
  EXPECT_EQ(dos.remove("A:THERE.TXT"), DosError::WriteProtected);
  EXPECT_EQ(dos.rename("A:THERE.TXT", "OTHER.TXT"), DosError::WriteProtected);
  std::string bytes;
  ASSERT_EQ(dos.readFile("A:THERE.TXT", bytes), DosError::None);
  EXPECT_EQ(bytes, "readable");
}

// Another program acting on the drive between the check of a rename and the rename itself, or,
// on a file system that has no rename that refuses to replace, between its link and its unlink:
// no file is ever lost to it.
TEST(DosRename, AFileThatTakesEitherNameMeanwhileIsNeverLost) {
  struct Case {
    const char* what;
    bool withoutTheFlag;
    bool takesTheNewName;  // else it puts a new file under the old name
    const char* renamed;   // what CONFIG.OLD holds afterwards
    const char* left;      // and CONFIG.1KR; null for none
  };
  const Case cases[] = {
      {"one step, the new name taken", false, true, "another program's", "the old configuration"},
      {"one step, the old name replaced", false, false, "the new configuration", nullptr},
      {"link and unlink, the new name taken", true, true, "another program's",
       "the old configuration"},
      {"link and unlink, the old name replaced in between", true, false, "the old configuration",
       "the new configuration"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    TempFolder c;
    c.write("CONFIG.1KR", "the old configuration");
    Dos::Folders folders;
    folders[2] = c.path();
    Dos dos(folders);
    auto replaceOld = [&] {
      c.write("NEW.TMP", "the new configuration");
      fs::rename(c / "NEW.TMP", c / "CONFIG.1KR");
    };
    dos.faultHook = [&](FileOp op, const DosName&) {
      if (op == FileOp::Rename && t.takesTheNewName) c.write("CONFIG.OLD", "another program's");
      if (op == FileOp::Rename && !t.takesTheNewName && !t.withoutTheFlag) replaceOld();
      return DosError::None;
    };
    if (t.withoutTheFlag) {
      dos.hostCalls.renameat2 = [](int, const char*, int, const char*, unsigned) {
        errno = EINVAL;
        return -1;
      };
      dos.hostCalls.link = [&](const char* from, const char* to) {
        const int rc = ::link(from, to);
        if (rc == 0 && !t.takesTheNewName) replaceOld();
        return rc;
      };
    }
    EXPECT_EQ(dos.rename("CONFIG.1KR", "CONFIG.OLD"),
              t.takesTheNewName ? DosError::FileExists : DosError::None);
    EXPECT_EQ(c.read("CONFIG.OLD"), t.renamed);
    if (t.left)
      EXPECT_EQ(c.read("CONFIG.1KR"), t.left);
    else
      EXPECT_FALSE(c.exists("CONFIG.1KR"));
  }
}

TEST_F(DosDrives, CreateNewNeverTouchesAFileOfTheName) {
  uint64_t bytes = 0;
  EXPECT_EQ(dos.fileLength("NEW.TMP", bytes), DosError::FileNotFound);  // the listing is read
  c.write("new.tmp", "made since");                                     // in another case
  c.write("LATE.TMP", "made since");
  DosFile file;
  EXPECT_EQ(dos.createNew("LATE.TMP", file), DosError::FileExists);
  EXPECT_EQ(c.read("LATE.TMP"), "made since");
  dos.rereadFolders();
  EXPECT_EQ(dos.createNew("NEW.TMP", file), DosError::FileExists);
  EXPECT_EQ(c.read("new.tmp"), "made since");
  TempFolder outside;
  fs::create_symlink(outside / "target", c / "LINK.TMP");
  EXPECT_EQ(dos.createNew("LINK.TMP", file), DosError::FileExists);
  EXPECT_FALSE(outside.exists("target"));
  ASSERT_EQ(dos.createNew("FRESH.TMP", file), DosError::None);
  EXPECT_EQ(file.append("x"), DosError::None);
  EXPECT_EQ(file.close(), DosError::None);
  EXPECT_EQ(c.read("FRESH.TMP"), "x");
}

TEST_F(DosDrives, AnOwnNameIsLookedAtWithoutFollowingALink) {
  c.write("CONFIG.1KR", "the configuration");
  c.write("PLAIN.DAT", "");
  fs::create_symlink("CONFIG.1KR", c / "CONFIG.UT1");
  fs::create_directory(c / "FOLDER");
  ASSERT_EQ(::mkfifo((c / "PIPE").c_str(), 0666), 0);
  const std::pair<const char*, DosError> cases[] = {
      {"PLAIN.DAT", DosError::None},         {"NONE.DAT", DosError::FileNotFound},
      {"CONFIG.UT1", DosError::LinkRefused}, {"FOLDER", DosError::Folder},
      {"PIPE", DosError::NotAFile},          {"D:PLAIN.DAT", DosError::DriveNotReady},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(dos.probeOwnName(name), expected) << name;
}

// The free space comes from one system call that a test can fail: the callers must say so.
TEST_F(DosDrives, FreeSpaceThatCannotBeReadIsAnError) {
  uint64_t bytes = 0;
  EXPECT_EQ(dos.freeSpace('C', bytes), DosError::None);
  dos.hostCalls.statvfs = [](const char*, struct statvfs*) {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(dos.freeSpace('C', bytes), DosError::DeviceIo);
  EXPECT_EQ(dos.freeSpace('B', bytes), DosError::DriveNotReady);
}

// A lock that cannot be taken is never taken for no lock: it is refused with the reason, unless
// the user asked to go on without it, and then nothing is held and the reason stays to be said.
TEST(DriveLocks, ALockThatCannotBeTakenIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    HostCalls calls;
    const char* reason;
  };
  HostCalls noLocks;
  noLocks.flock = [](int, int) {
    errno = ENOLCK;
    return -1;
  };
  HostCalls noAccess;
  noAccess.openFolder = [](const char*, int) {
    errno = EACCES;
    return -1;
  };
  const Case cases[] = {{"ENOLCK", noLocks, "the file system takes no locks"},
                        {"EACCES", noAccess, "access denied"}};
  TempFolder c;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    DriveLock lock;
    EXPECT_EQ(lock.take(c.path(), t.calls), DosError::NotLocked);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.failure(), t.reason);
    EXPECT_EQ(lockRefusal("Drive C:", lock),
              std::string("Drive C: cannot be locked: ") + t.reason + ".");
    EXPECT_EQ(lock.take(c.path(), t.calls, true), DosError::None);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lockWarning("Drive C:", lock),
              std::string("Drive C: is not locked: ") + t.reason + ".");
  }
  DriveLock first, second;
  ASSERT_EQ(first.take(c.path()), DosError::None);
  EXPECT_TRUE(first.held());
  EXPECT_TRUE(first.covers(c.path() / "."));
  EXPECT_EQ(second.take(c.path(), {}, true), DosError::InUse);  // never gone on past a holder
  EXPECT_EQ(second.failure(), "");
  // No folder: nothing to lock, and nothing to write there either.
  EXPECT_EQ(second.take(c.path() / "gone"), DosError::DriveNotReady);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(second.failure(), "");
}

// The one switch both programs read to go on without a lock that cannot be taken.
TEST(DriveLocks, KorvaUnlockedSetTo1GoesOnWithoutALockThatCannotBeTaken) {
  const char* const name = "KORVA_UNLOCKED";
  const char* saved = std::getenv(name);
  const std::string before = saved ? saved : "";
  const std::pair<const char*, bool> cases[] = {
      {nullptr, false}, {"", false}, {"0", false}, {"1", true}};
  for (const auto& [value, goesOn] : cases) {
    SCOPED_TRACE(value ? value : "(not set)");
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
    EXPECT_EQ(Dos::fromEnvironment().goOnUnlocked, goesOn);
  }
  if (saved)
    ::setenv(name, before.c_str(), 1);
  else
    ::unsetenv(name);
}

}  // namespace
}  // namespace platform
