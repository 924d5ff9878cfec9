#include "platform/dos/host_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/posix/descriptor.h"

namespace platform {
namespace {

// An open that failed on a link or on something other than a file says so, instead of the
// generic meaning of the error number.
DosError openError(int error, bool writing) {
  switch (error) {
    case EXDEV:  // RESOLVE_BENEATH: the link leads out of the drive's folder
    case ELOOP:  // a link not followed, or a loop of links
      return DosError::LinkRefused;
    default:
      return fromErrno(error, writing);
  }
}

int openNoFollow(int folder, const char* name, int flags) {
  return ::openat(folder, name, flags | O_NOFOLLOW, 0644);
}

// Zeros written into every block of [0, bytes) that holds none, for a file system that cannot
// reserve space otherwise: the part beyond `current` is written whole, and inside the file only
// blocks that read as zeros are written, so the data stays as it was. Returns an errno value.
int writeMissingBlocks(int fd, uint64_t current, uint64_t bytes) {
  constexpr size_t kChunk = 1 << 20;
  constexpr size_t kSector = 512;
  static const std::string zeros(kChunk, '\0');
  auto writeZeros = [fd](uint64_t offset, size_t length) {
    while (length > 0) {
      ssize_t n = ::pwrite(fd, zeros.data(), length, static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      offset += static_cast<uint64_t>(n);
      length -= static_cast<size_t>(n);
    }
    return 0;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  const uint64_t inside = std::min(current, bytes);
  // A file with as many blocks as its length has no holes to fill.
  if (static_cast<uint64_t>(st.st_blocks) * 512 < inside) {
    std::string chunk(kChunk, '\0');
    for (uint64_t offset = 0; offset < inside; offset += kChunk) {
      size_t length = static_cast<size_t>(std::min<uint64_t>(kChunk, inside - offset));
      ssize_t n = ::pread(fd, chunk.data(), length, static_cast<off_t>(offset));
      if (n < 0) return errno;
      // Runs of zero sectors are written back as they are; a sector is the smallest block any
      // file system has, so no hole next to data is missed.
      const size_t read = static_cast<size_t>(n);
      size_t run = 0;  // where the current run of zero sectors began
      for (size_t sector = 0; sector < read; sector += kSector) {
        const size_t size = std::min(kSector, read - sector);
        if (std::string_view(chunk.data() + sector, size) == std::string_view(zeros.data(), size))
          continue;
        if (sector > run)
          if (int error = writeZeros(offset + run, sector - run); error != 0) return error;
        run = sector + size;
      }
      if (read > run)
        if (int error = writeZeros(offset + run, read - run); error != 0) return error;
    }
  }
  for (uint64_t offset = current; offset < bytes; offset += kChunk)
    if (int error =
            writeZeros(offset, static_cast<size_t>(std::min<uint64_t>(kChunk, bytes - offset)));
        error != 0)
      return error;
  return 0;
}

}  // namespace

int systemFsync(int fd) {
  return ::fsync(fd);
}

int systemFstatat(int folder, const char* name, struct stat* st, int flags) {
  return ::fstatat(folder, name, st, flags);
}

int systemOpenFolder(const char* path, int flags) {
  return ::open(path, flags);
}

int systemFlock(int fd, int operation) {
  return ::flock(fd, operation);
}

int systemStatvfs(const char* path, struct statvfs* st) {
  return ::statvfs(path, st);
}

int systemLink(const char* from, const char* to) {
  return ::link(from, to);
}

int systemRenameat2(int fromFolder, const char* from, int toFolder, const char* to,
                    unsigned flags) {
  return ::renameat2(fromFolder, from, toFolder, to, flags);
}

int systemFstatfs(int fd, struct statfs* st) {
  return ::fstatfs(fd, st);
}

int systemInotifyInit(int flags) {
  return ::inotify_init1(flags);
}

int systemInotifyAddWatch(int notices, const char* path, uint32_t mask) {
  return ::inotify_add_watch(notices, path, mask);
}

ssize_t systemRead(int fd, void* buffer, size_t bytes) {
  return ::read(fd, buffer, bytes);
}

namespace host {

FolderHandle::FolderHandle(const std::filesystem::path& folder)
    : fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

DosError openInFolder(const std::filesystem::path& folder, const std::string& name, int flags,
                      Links links, bool writing, posix::Descriptor& out, uint64_t* length) {
  out.reset();
  int fd = -1;
  FolderHandle dir(folder);
  if (dir.fd() < 0) return fromErrno(errno, writing);
  // Something that is plainly not a file is not opened at all: opening a device can act on it.
  struct stat st {};
  auto notAFile = [](const struct stat& s) {
    return S_ISDIR(s.st_mode) ? DosError::Folder : DosError::NotAFile;
  };
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISLNK(st.st_mode))
    return notAFile(st);
  flags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::Refuse) {
    fd = openNoFollow(dir.fd(), name.c_str(), flags);
  } else {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & O_CREAT) ? 0644 : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    fd = static_cast<int>(::syscall(SYS_openat2, dir.fd(), name.c_str(), &how, sizeof how));
    // Without openat2 (an older kernel, or a sandbox that filters it) nothing can tell where a
    // link leads, so none is followed.
    if (fd < 0 && (errno == ENOSYS || errno == EPERM))
      fd = openNoFollow(dir.fd(), name.c_str(), flags);
  }
  if (fd < 0) return openError(errno, writing);
  posix::Descriptor opened(fd);
  if (::fstat(fd, &st) != 0) return fromErrno(errno, writing);
  if (!S_ISREG(st.st_mode)) return notAFile(st);
  if (length) *length = static_cast<uint64_t>(st.st_size);
  out = std::move(opened);
  return DosError::None;
}

DosError flushFolder(const std::filesystem::path& folder, const HostCalls& calls) {
  const posix::Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.open()) return fromErrno(errno, true);
  return calls.fsync(dir.get()) == 0 ? DosError::None : fromErrno(errno, true);
}

bool noticesComplete(const struct statfs& st) {
  switch (static_cast<uint32_t>(st.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x58465342u:  // xfs
    case 0x9123683Eu:  // btrfs
    case 0x01021994u:  // tmpfs
    case 0x858458F6u:  // ramfs
    case 0x4D44u:      // msdos, vfat
    case 0x2011BAB0u:  // exfat
    case 0xF2F52010u:  // f2fs
    case 0x2FC12FC1u:  // zfs
    case 0x3153464Au:  // jfs
    case 0x52654973u:  // reiserfs
    case 0x3434u:      // nilfs2
    case 0xCA451A4Eu:  // bcachefs
      return true;
    default:
      return false;
  }
}

}  // namespace host

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    fd_ = std::move(other.fd_);
    position_ = other.position_;
    name_ = std::move(other.name_);
    hook_ = other.hook_;
    calls_ = other.calls_;
    openedLength_ = other.openedLength_;
  }
  return *this;
}

DosError DosFile::fault(FileOp op) const {
  return hook_ && *hook_ ? (*hook_)(op, name_) : DosError::None;
}

DosError DosFile::length(uint64_t& bytes) const {
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) return fromErrno(errno, false);
  bytes = static_cast<uint64_t>(st.st_size);
  return DosError::None;
}

DosError DosFile::readAll(std::string& bytes) {
  bytes.clear();
  char buffer[8192];
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(fd_.get(), buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fromErrno(errno, false);
    }
    if (n == 0) return DosError::None;
    bytes.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
}

static DosError writeAll(int fd, std::string_view bytes, uint64_t offset) {
  const int error = posix::writeAll(fd, bytes, static_cast<off_t>(offset));
  return error == 0 ? DosError::None : fromErrno(error, true);
}

DosError DosFile::append(std::string_view bytes) {
  if (DosError e = fault(FileOp::Write); e != DosError::None) return e;
  openedLength_ = -1;
  if (DosError e = writeAll(fd_.get(), bytes, position_); e != DosError::None) return e;
  position_ += bytes.size();
  return DosError::None;
}

DosError DosFile::writeRecord(uint32_t recordLength, uint32_t recordNumber, std::string_view data) {
  // Records count from 1: a record 0 would wrap round to an offset terabytes past the end.
  if (recordNumber == 0 || recordLength == 0) return DosError::Other;
  uint64_t offset = uint64_t{recordLength} * (recordNumber - 1);
  if (DosError e = allocate(offset + recordLength); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Write); e != DosError::None) return e;
  openedLength_ = -1;
  std::string record(data.substr(0, recordLength));
  record.resize(recordLength, '\0');
  return writeAll(fd_.get(), record, offset);
}

DosError DosFile::allocate(uint64_t bytes) {
  bool supported = true;
  return reserve(bytes, true, supported);
}

DosError DosFile::allocateWithoutWriting(uint64_t bytes, bool& supported) {
  return reserve(bytes, false, supported);
}

DosError DosFile::reserve(uint64_t bytes, bool writeIfUnsupported, bool& supported) {
  supported = true;
  if (DosError e = fault(FileOp::Allocate); e != DosError::None) return e;
  uint64_t current = 0;
  if (openedLength_ >= 0)
    current = static_cast<uint64_t>(std::exchange(openedLength_, -1));
  else if (DosError e = length(current); e != DosError::None)
    return e;
  if (bytes == 0) return DosError::None;
  // The whole range, not only what lies past the end: a file made long with a sparse hole must
  // not pass for reserved space.
  int error = 0;
  while (::fallocate(fd_.get(), 0, 0, static_cast<off_t>(bytes)) != 0) {
    error = errno;
    if (error != EINTR) break;
    error = 0;
  }
  if (error == EOPNOTSUPP) {
    supported = false;
    if (!writeIfUnsupported) return DosError::None;
    error = writeMissingBlocks(fd_.get(), current, bytes);
  }
  if (error == 0) return DosError::None;
  // A failed extension may leave part of the new length behind; put the length back.
  if (bytes > current && ::ftruncate(fd_.get(), static_cast<off_t>(current)) != 0) {
    // Nothing more can be done; the allocation error is what matters to the caller.
  }
  return fromErrno(error, true);
}

DosError DosFile::sync() {
  if (DosError e = fault(FileOp::Sync); e != DosError::None) return e;
  if ((calls_ ? calls_->fsync(fd_.get()) : systemFsync(fd_.get())) != 0)
    return fromErrno(errno, true);
  return DosError::None;
}

DosError DosFile::close() {
  if (!fd_.open()) return DosError::None;
  DosError injected = fault(FileOp::Close);
  const int error = fd_.close();
  if (injected != DosError::None) return injected;
  return error == 0 ? DosError::None : fromErrno(error, true);
}

}  // namespace platform
