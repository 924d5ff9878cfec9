// What another program does in a folder already read is seen after the next reread, whether the
// listing is brought up to date from the kernel's notices or read again because there are none
// or they cannot be trusted; and where they are trusted, a reread with nothing changed reads
// nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_file.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// The inotify descriptors this process holds, to see that none outlives its Dos.
int inotifyDescriptors() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error).string() == "anon_inode:inotify") ++count;
  }
  return count;
}

// Whether the temporary folders of this machine are on a file system whose notices the DOS
// layer trusts; elsewhere (an overlay, a network) each reread reads.
bool noticesTrustedHere() {
  const TempFolder probe;
  struct statfs st {};
  return ::statfs(probe.path().c_str(), &st) == 0 && platform::host::noticesComplete(st);
}

#define SKIP_WITHOUT_NOTICES() \
  if (!noticesTrustedHere()) GTEST_SKIP() << "the temporary folders' file system is not trusted"

// How the listing learns of the change.
enum class Way {
  Notices,
  NotAsked,
  NoInotify,
  NoWatch,
  NetworkFileSystem,
  Overflow,
  FolderReplaced
};

const char* describe(Way way) {
  switch (way) {
    case Way::Notices:
      return "from the notices";
    case Way::NotAsked:
      return "without being asked to watch";
    case Way::NoInotify:
      return "without an inotify descriptor";
    case Way::NoWatch:
      return "without a watch";
    case Way::NetworkFileSystem:
      return "on a file system whose notices are not trusted";
    case Way::Overflow:
      return "after the queue overflowed";
    case Way::FolderReplaced:
      return "with the drive's folder replaced by a copy";
  }
  return "?";
}

// Drive C: in `c` of `outer`, where the test can put another folder in its place.
struct Drive {
  TempFolder outer;
  fs::path c = outer / "c";
  int reads = 0;  // each read of a watched folder looks at its file system first
  std::optional<Dos> dos;

  explicit Drive(Way way) {
    fs::create_directory(c);
    Dos::Folders folders;
    folders[2] = c;
    dos.emplace(folders);
    if (way != Way::NotAsked) dos->watchFolders();
    HostCalls& calls = dos->hostCalls;
    calls.fstatfs = [this, way](int fd, struct statfs* st) {
      ++reads;
      const int rc = ::fstatfs(fd, st);
      if (way == Way::NetworkFileSystem) st->f_type = 0x6969;  // NFS
      return rc;
    };
    auto fail = [](int error) {
      errno = error;
      return -1;
    };
    if (way == Way::NoInotify) calls.inotifyInit = [fail](int) { return fail(EMFILE); };
    if (way == Way::NoWatch)
      calls.inotifyAddWatch = [fail](int, const char*, uint32_t) { return fail(ENOSPC); };
    if (way == Way::Overflow)
      calls.readNotices = [](int fd, void* buffer, size_t bytes) -> ssize_t {
        // What was queued is lost, as in a queue that overflowed.
        const ssize_t n = ::read(fd, buffer, bytes);
        if (n <= 0) return n;
        inotify_event overflow{};
        overflow.wd = -1;
        overflow.mask = IN_Q_OVERFLOW;
        std::memcpy(buffer, &overflow, sizeof overflow);
        return sizeof overflow;
      };
  }
  void write(const std::string& name, const std::string& bytes = "x") const {
    int fd = ::open((c / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  // The host name the listing has for a DOS name; empty for none.
  std::string seen(const char* name) const {
    uint64_t bytes = 0;
    if (dos->fileLength(name, bytes) != DosError::None) return "";
    return dos->hostPath(name)->filename().string();
  }
};

TEST(DosNotices, WhatAnotherProgramDidIsSeenAfterAReread) {
  struct Case {
    const char* what;
    std::function<void(Drive&)> change;
    std::vector<std::pair<const char*, const char*>> seen;  // DOS name, host name or ""
    bool readAgainEvenWithNotices = false;
  };
  const Case cases[] = {
      {"a name made in lower case", [](Drive& d) { d.write("new.dat"); }, {{"NEW.DAT", "new.dat"}}},
      {"a name deleted", [](Drive& d) { fs::remove(d.c / "OLD.DAT"); }, {{"OLD.DAT", ""}}},
      {"a name renamed",
       [](Drive& d) { fs::rename(d.c / "OLD.DAT", d.c / "Moved.Dat"); },
       {{"OLD.DAT", ""}, {"MOVED.DAT", "Moved.Dat"}}},
      {"a name made and deleted again",
       [](Drive& d) {
         d.write("BRIEF.DAT");
         fs::remove(d.c / "BRIEF.DAT");
       },
       {{"BRIEF.DAT", ""}}},
      {"a name moved out of the folder, another in",
       [](Drive& d) {
         fs::rename(d.c / "OLD.DAT", d.outer / "OLD.DAT");
         std::ofstream(d.outer / "in.dat") << "x";
         fs::rename(d.outer / "in.dat", d.c / "in.dat");
       },
       {{"OLD.DAT", ""}, {"IN.DAT", "in.dat"}}},
      {"a name deleted and made again in another case",
       [](Drive& d) {
         fs::remove(d.c / "OLD.DAT");
         d.write("Old.dat");
       },
       {{"OLD.DAT", "Old.dat"}}},
      // The listing keeps one of two names that differ only in case: once that one goes, the
      // other is found only by reading the folder.
      {"a name deleted while another case of it was made",
       [](Drive& d) {
         d.write("old.dat");
         fs::remove(d.c / "OLD.DAT");
       },
       {{"OLD.DAT", "old.dat"}},
       true},
  };
  const bool trusted = noticesTrustedHere();
  const int before = inotifyDescriptors();
  for (Way way : {Way::Notices, Way::NotAsked, Way::NoInotify, Way::NoWatch, Way::NetworkFileSystem,
                  Way::Overflow, Way::FolderReplaced}) {
    for (const Case& t : cases) {
      SCOPED_TRACE(std::string(t.what) + ", " + describe(way));
      Drive d(way);
      d.write("OLD.DAT");
      d.write("KEEP.DAT");
      d.dos->rereadFolders();
      ASSERT_EQ(d.seen("OLD.DAT"), "OLD.DAT");
      // A Dos not asked to watch reads again at each reread, as a command that reads each
      // folder once wants it, and makes no watch that its end would wait for.
      const bool asked = way != Way::NotAsked;
      EXPECT_EQ(d.reads, asked ? 1 : 0);
      if (!asked) {
        EXPECT_EQ(inotifyDescriptors(), before);
      }
      if (way == Way::FolderReplaced) {
        fs::rename(d.c, d.outer / "old-c");
        fs::create_directory(d.c);
        fs::copy(d.outer / "old-c", d.c);
      }
      t.change(d);
      d.dos->rereadFolders();
      for (const auto& [name, host] : t.seen) EXPECT_EQ(d.seen(name), host) << name;
      EXPECT_EQ(d.seen("KEEP.DAT"), "KEEP.DAT");
      const bool notices = way == Way::Notices && trusted && !t.readAgainEvenWithNotices;
      if (asked) {
        EXPECT_EQ(d.reads, notices ? 1 : 2);
      }
      // Nothing changed since: once read again, the folder's notices are trusted again, unless
      // there are none to trust.
      d.dos->rereadFolders();
      EXPECT_EQ(d.seen("KEEP.DAT"), "KEEP.DAT");
      const bool noNotices =
          way == Way::NoInotify || way == Way::NoWatch || way == Way::NetworkFileSystem || !trusted;
      if (asked) {
        EXPECT_EQ(d.reads, (notices ? 1 : 2) + (noNotices ? 1 : 0));
      }
    }
  }
  EXPECT_EQ(inotifyDescriptors(), before);
}

// This Dos's own creates, renames and deletes are in the listing at once; their notices, which
// come after, change nothing and cost no read.
TEST(DosNotices, OwnChangesNeedNoRead) {
  SKIP_WITHOUT_NOTICES();
  const int before = inotifyDescriptors();
  {
    Drive d(Way::Notices);
    d.write("KEEP.DAT");
    d.write("GONE.DAT");
    d.dos->rereadFolders();
    ASSERT_EQ(d.seen("KEEP.DAT"), "KEEP.DAT");
    EXPECT_EQ(inotifyDescriptors(), before + 1);
    DosFile file;
    ASSERT_EQ(d.dos->create("mine.dat", file), DosError::None);
    ASSERT_EQ(file.close(), DosError::None);
    ASSERT_EQ(d.dos->rename("MINE.DAT", "YOURS.DAT"), DosError::None);
    ASSERT_EQ(d.dos->remove("GONE.DAT"), DosError::None);
    ASSERT_EQ(d.dos->createNew("NEW.TMP", file), DosError::None);
    ASSERT_EQ(file.close(), DosError::None);
    ASSERT_EQ(d.dos->replace("NEW.TMP", "KEEP.DAT"), DosError::None);
    d.dos->rereadFolders();
    EXPECT_EQ(d.seen("MINE.DAT"), "");
    EXPECT_EQ(d.seen("YOURS.DAT"), "YOURS.DAT");
    EXPECT_EQ(d.seen("GONE.DAT"), "");
    EXPECT_EQ(d.seen("NEW.TMP"), "");
    EXPECT_EQ(d.seen("KEEP.DAT"), "KEEP.DAT");
    EXPECT_EQ(d.reads, 1);
    // A Dos moved keeps its descriptor and its listing.
    Dos moved = std::move(*d.dos);
    d.write("late.dat");
    moved.rereadFolders();
    uint64_t bytes = 0;
    EXPECT_EQ(moved.fileLength("LATE.DAT", bytes), DosError::None);
    EXPECT_EQ(d.reads, 1);
  }
  EXPECT_EQ(inotifyDescriptors(), before);
}

// Once the watches end, the listing stays for lookups and a reread reads the folder again.
TEST(DosNotices, AfterTheWatchesEndAChangeIsSeenByReadingAgain) {
  SKIP_WITHOUT_NOTICES();
  Drive d(Way::Notices);
  d.write("KEEP.DAT");
  ASSERT_EQ(d.seen("KEEP.DAT"), "KEEP.DAT");
  d.dos->endWatches();
  d.write("late.dat");
  EXPECT_EQ(d.seen("KEEP.DAT"), "KEEP.DAT");
  EXPECT_EQ(d.reads, 1);
  d.dos->rereadFolders();
  EXPECT_EQ(d.seen("LATE.DAT"), "late.dat");
  EXPECT_EQ(d.reads, 1);  // read again without a watch, its file system not looked at
  d.write("later.dat");
  d.dos->rereadFolders();
  EXPECT_EQ(d.seen("LATER.DAT"), "later.dat");
}

// A: and C: on one folder share the kernel's watch: when one drive's listing is thrown away, the
// other's stays true from the notices.
TEST(DosNotices, TwoDrivesOnOneFolderKeepTheirWatch) {
  SKIP_WITHOUT_NOTICES();
  Drive d(Way::Notices);
  Dos::Folders folders;
  folders[0] = d.c;
  folders[2] = d.c;
  Dos dos(folders);
  dos.watchFolders();
  dos.hostCalls = d.dos->hostCalls;
  uint64_t bytes = 0;
  EXPECT_EQ(dos.fileLength("A:X.DAT", bytes), DosError::FileNotFound);
  EXPECT_EQ(dos.fileLength("C:X.DAT", bytes), DosError::FileNotFound);
  EXPECT_EQ(d.reads, 2);
  d.write("X.DAT");  // not yet seen: the create fails, and C: is read again
  DosFile file;
  EXPECT_EQ(dos.createNew("C:X.DAT", file), DosError::FileExists);
  d.write("y.dat");
  dos.rereadFolders();
  for (const char* name : {"A:X.DAT", "A:Y.DAT", "C:X.DAT", "C:Y.DAT"})
    EXPECT_EQ(dos.fileLength(name, bytes), DosError::None) << name;
  EXPECT_EQ(d.reads, 3);
}

}  // namespace
}  // namespace platform
