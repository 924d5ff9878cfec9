#pragma once
// The host side of the DOS file services: a file opened in a drive's folder without following a
// link out of it and without waiting on a pipe, the open file itself, and the few system calls a
// test may watch.

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/posix/descriptor.h"

namespace platform {

// The host operations a test can make fail (see Dos::faultHook).
enum class FileOp { Open, Create, Write, Allocate, Sync, Close, Remove, Rename };

using FaultHook = std::function<DosError(FileOp, const DosName&)>;

int systemFsync(int fd);
int systemFstatat(int folder, const char* name, struct stat* st, int flags);
int systemOpenFolder(const char* path, int flags);
int systemFlock(int fd, int operation);
int systemStatvfs(const char* path, struct statvfs* st);
int systemLink(const char* from, const char* to);
int systemRenameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
int systemFstatfs(int fd, struct statfs* st);
int systemInotifyInit(int flags);
int systemInotifyAddWatch(int notices, const char* path, uint32_t mask);
ssize_t systemRead(int fd, void* buffer, size_t bytes);

// System calls whose effect no test can see on the disk afterwards (a flush leaves nothing to
// look at, a look at a file's length takes nothing), or whose failures a test cannot bring about
// on a local disk (a lock the file system does not take, a rename flag it does not know), so that
// a test can watch them or make them fail.
struct HostCalls {
  std::function<int(int fd)> fsync = systemFsync;
  // Dos::fileLength's look at a file where it stands.
  std::function<int(int folder, const char* name, struct stat* st, int flags)> fstatat =
      systemFstatat;
  // The open of a folder to lock it, and the lock (see DriveLock).
  std::function<int(const char* path, int flags)> openFolder = systemOpenFolder;
  std::function<int(int fd, int operation)> flock = systemFlock;
  std::function<int(const char* path, struct statvfs* st)> statvfs = systemStatvfs;
  // The rename that refuses to replace, and the link that stands in for it where it is missing.
  std::function<int(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)>
      renameat2 = systemRenameat2;
  std::function<int(const char* from, const char* to)> link = systemLink;
  // The kernel's notices of changes in the folders read (see Dos::rereadFolders): the file
  // system of a folder, which tells whether they can be trusted there, the notice queue, a
  // watch on a folder, and the read of what was queued.
  std::function<int(int fd, struct statfs* st)> fstatfs = systemFstatfs;
  std::function<int(int flags)> inotifyInit = systemInotifyInit;
  std::function<int(int notices, const char* path, uint32_t mask)> inotifyAddWatch =
      systemInotifyAddWatch;
  std::function<ssize_t(int notices, void* buffer, size_t bytes)> readNotices = systemRead;
};

// An open file. Move-only; closes itself when destroyed.
class DosFile {
 public:
  DosFile() = default;
  DosFile(DosFile&& other) noexcept = default;
  DosFile& operator=(DosFile&& other) noexcept;

  bool isOpen() const { return fd_.open(); }
  const DosName& name() const { return name_; }

  DosError length(uint64_t& bytes) const;
  DosError readAll(std::string& bytes);
  // Sequential output at the end of what this handle has written so far.
  DosError append(std::string_view bytes);
  // Random access with fixed-length records numbered from 1: the space up to the end of the
  // record is allocated first, so a record far beyond the end reserves real disk space.
  DosError writeRecord(uint32_t recordLength, uint32_t recordNumber, std::string_view data);
  // Makes the file at least `bytes` long and reserves every block up to there, holes in what is
  // already there included, without changing its data. Never shrinks; a failure leaves the file
  // at the length it had. Where the file system cannot reserve space without writing, zeros are
  // written into the blocks that are not there.
  DosError allocate(uint64_t bytes);
  // As allocate, but where the file system cannot reserve space without writing, nothing is done
  // and `supported` is set to false, for a caller with a cheaper way to learn the free space.
  DosError allocateWithoutWriting(uint64_t bytes, bool& supported);
  DosError sync();
  DosError close();

 private:
  friend class Dos;
  DosFile(posix::Descriptor fd, DosName name, const FaultHook* hook, const HostCalls* calls,
          int64_t openedLength = -1)
      : fd_(std::move(fd)),
        name_(std::move(name)),
        hook_(hook),
        calls_(calls),
        openedLength_(openedLength) {}
  DosError fault(FileOp op) const;
  DosError reserve(uint64_t bytes, bool writeIfUnsupported, bool& supported);

  posix::Descriptor fd_;
  uint64_t position_ = 0;
  DosName name_;
  const FaultHook* hook_ = nullptr;
  const HostCalls* calls_ = nullptr;
  // The length the open found, while nothing has been written: an allocation right after the open
  // need not look again. -1 when unknown.
  int64_t openedLength_ = -1;
};

namespace host {

// A folder opened only to name files relative to it; closes itself.
class FolderHandle {
 public:
  FolderHandle() = default;
  explicit FolderHandle(const std::filesystem::path& folder);
  explicit FolderHandle(posix::Descriptor fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }

 private:
  posix::Descriptor fd_;
};

// How the last component of a name may be reached.
enum class Links { Refuse, WithinDrive };

// Opens `name`, a host name in `folder`, without blocking and without leaving the folder, and
// only if it is a regular file: a folder of the name is Folder, a pipe or device NotAFile, a link
// not followed LinkRefused. The file's length is put in `length` when given.
DosError openInFolder(const std::filesystem::path& folder, const std::string& name, int flags,
                      Links links, bool writing, posix::Descriptor& fd, uint64_t* length = nullptr);

// Makes the folder's entries durable: a new or renamed name survives a power loss only then.
DosError flushFolder(const std::filesystem::path& folder, const HostCalls& calls);

// Whether every change to a folder on this file system, whoever makes it, passes through this
// kernel and so reaches its notices: local disks and memory. Anything else (NFS, SMB, FUSE, 9p,
// overlays, whose lower layers change unseen) must be read again to be known.
bool noticesComplete(const struct statfs& st);

}  // namespace host
}  // namespace platform
