#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr std::string_view kForbidden = "\"*+,/\\|<>:;=[]?";

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool validPart(std::string_view part, size_t maxLength) {
  if (part.size() > maxLength) return false;
  for (char c : part) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || kForbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// How the last component of a name may be reached.
enum class Links { Refuse, WithinDrive };

// A folder opened only to name files relative to it; closes itself.
class FolderHandle {
 public:
  explicit FolderHandle(const std::filesystem::path& folder)
      : fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// An open that failed on a link or on something other than a file says so, instead of the
// generic meaning of the error number.
DosError openError(int error, bool writing) {
  switch (error) {
    case EXDEV:  // RESOLVE_BENEATH: the link leads out of the drive's folder
    case ELOOP:  // a link not followed, or a loop of links
      return DosError::AccessDenied;
    default:
      return fromErrno(error, writing);
  }
}

int openNoFollow(int folder, const char* name, int flags) {
  return ::openat(folder, name, flags | O_NOFOLLOW, 0644);
}

// Opens `name`, a host name in the drive's folder, without blocking and without leaving the
// folder, and only if it is a regular file. A folder of the name is not there for a read, as a
// directory entry is not a file to DOS, and is NotAFile for a write.
DosError openInFolder(const std::filesystem::path& folder, const std::string& name, int flags,
                      Links links, bool writing, int& fd) {
  fd = -1;
  FolderHandle dir(folder);
  if (dir.fd() < 0) return fromErrno(errno, writing);
  // Something that is plainly not a file is not opened at all: opening a device can act on it.
  struct stat st {};
  auto notAFile = [writing](const struct stat& s) {
    return S_ISDIR(s.st_mode) && !writing ? DosError::FileNotFound : DosError::NotAFile;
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
  DosError error = DosError::None;
  if (::fstat(fd, &st) != 0)
    error = fromErrno(errno, writing);
  else if (!S_ISREG(st.st_mode))
    error = notAFile(st);
  if (error != DosError::None) {
    ::close(fd);
    fd = -1;
  }
  return error;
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

std::string_view describe(DosError error) {
  switch (error) {
    case DosError::None:
      return "no error";
    case DosError::FileNotFound:
      return "file not found";
    case DosError::InvalidName:
      return "invalid file name";
    case DosError::DriveNotReady:
      return "drive not ready";
    case DosError::WriteProtected:
      return "disk write-protected";
    case DosError::AccessDenied:
      return "access denied";
    case DosError::DiskFull:
      return "disk full";
    case DosError::DeviceIo:
      return "device input/output error";
    case DosError::FileExists:
      return "file already exists";
    case DosError::TooManyFiles:
      return "too many files open";
    case DosError::NotAFile:
      return "not a regular file (a folder, pipe or device)";
    case DosError::InUse:
      return "in use by another program";
    case DosError::Other:
      break;
  }
  return "unexpected error";
}

DosError fromErrno(int error, bool writing) {
  switch (error) {
    case 0:
      return DosError::None;
    case ENOENT:
    case ENOTDIR:
      return DosError::FileNotFound;
    case ENOSPC:
    case EDQUOT:
      return DosError::DiskFull;
    case EROFS:
      return DosError::WriteProtected;
    case EACCES:
    case EPERM:
      return writing ? DosError::WriteProtected : DosError::AccessDenied;
    case EIO:
      return DosError::DeviceIo;
    case EEXIST:
      return DosError::FileExists;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
      return DosError::InvalidName;
    case ELOOP:
      return DosError::AccessDenied;
    case EISDIR:
    case ENXIO:
      return DosError::NotAFile;

    default:
      return DosError::Other;
  }
}

DosError parseDosName(std::string_view text, DosName& name) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  DosName parsed;
  if (text.size() >= 2 && text[1] == ':') {
    char d = upper(text.substr(0, 1))[0];
    if (d < 'A' || d > 'D') return DosError::InvalidName;
    parsed.drive = d;
    text.remove_prefix(2);
  }
  size_t dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (base.empty() || !validPart(base, 8) || !validPart(extension, 3) ||
      extension.find('.') != std::string_view::npos)
    return DosError::InvalidName;
  parsed.base = upper(base);
  parsed.extension = upper(extension);
  name = std::move(parsed);
  return DosError::None;
}

// ---- DosFile ----

DosFile::DosFile(DosFile&& other) noexcept {
  *this = std::move(other);
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    position_ = other.position_;
    name_ = std::move(other.name_);
    hook_ = other.hook_;
    other.fd_ = -1;
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd_ >= 0) ::close(fd_);
}

DosError DosFile::fault(FileOp op) const {
  return hook_ && *hook_ ? (*hook_)(op, name_) : DosError::None;
}

DosError DosFile::length(uint64_t& bytes) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return fromErrno(errno, false);
  bytes = static_cast<uint64_t>(st.st_size);
  return DosError::None;
}

DosError DosFile::readAll(std::string& bytes) {
  bytes.clear();
  char buffer[8192];
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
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
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fromErrno(errno, true);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return DosError::None;
}

DosError DosFile::append(std::string_view bytes) {
  if (DosError e = fault(FileOp::Write); e != DosError::None) return e;
  if (DosError e = writeAll(fd_, bytes, position_); e != DosError::None) return e;
  position_ += bytes.size();
  return DosError::None;
}

DosError DosFile::writeRecord(uint32_t recordLength, uint32_t recordNumber, std::string_view data) {
  // Records count from 1: a record 0 would wrap round to an offset terabytes past the end.
  if (recordNumber == 0 || recordLength == 0) return DosError::Other;
  uint64_t offset = uint64_t{recordLength} * (recordNumber - 1);
  if (DosError e = allocate(offset + recordLength); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Write); e != DosError::None) return e;
  std::string record(data.substr(0, recordLength));
  record.resize(recordLength, '\0');
  return writeAll(fd_, record, offset);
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
  if (DosError e = length(current); e != DosError::None) return e;
  if (bytes == 0) return DosError::None;
  // The whole range, not only what lies past the end: a file made long with a sparse hole must
  // not pass for reserved space.
  int error = 0;
  while (::fallocate(fd_, 0, 0, static_cast<off_t>(bytes)) != 0) {
    error = errno;
    if (error != EINTR) break;
    error = 0;
  }
  if (error == EOPNOTSUPP) {
    supported = false;
    if (!writeIfUnsupported) return DosError::None;
    error = writeMissingBlocks(fd_, current, bytes);
  }
  if (error == 0) return DosError::None;
  // A failed extension may leave part of the new length behind; put the length back.
  if (bytes > current && ::ftruncate(fd_, static_cast<off_t>(current)) != 0) {
    // Nothing more can be done; the allocation error is what matters to the caller.
  }
  return fromErrno(error, true);
}

DosError DosFile::sync() {
  if (DosError e = fault(FileOp::Sync); e != DosError::None) return e;
  if (::fsync(fd_) != 0) return fromErrno(errno, true);
  return DosError::None;
}

DosError DosFile::close() {
  if (fd_ < 0) return DosError::None;
  DosError injected = fault(FileOp::Close);
  int rc = ::close(fd_);
  int error = errno;
  fd_ = -1;
  if (injected != DosError::None) return injected;
  return rc == 0 ? DosError::None : fromErrno(error, true);
}

// ---- Dos ----

Dos::Dos(Dos&& other) noexcept
    : faultHook(std::move(other.faultHook)),
      folders_(std::move(other.folders_)),
      heldLock_(std::exchange(other.heldLock_, -1)) {}

Dos& Dos::operator=(Dos&& other) noexcept {
  if (this != &other) {
    if (heldLock_ >= 0) ::close(heldLock_);
    faultHook = std::move(other.faultHook);
    folders_ = std::move(other.folders_);
    heldLock_ = std::exchange(other.heldLock_, -1);
  }
  return *this;
}

Dos::~Dos() {
  if (heldLock_ >= 0) ::close(heldLock_);
}

Dos Dos::fromEnvironment() {
  Folders folders;
  for (int i = 0; i < 4; ++i) {
    std::string variable = std::string("KORVA_DRIVE_") + static_cast<char>('A' + i);
    if (const char* value = std::getenv(variable.c_str()); value && *value) folders[i] = value;
  }
  if (!folders[2]) folders[2] = std::filesystem::current_path();
  return Dos(std::move(folders));
}

bool Dos::driveReady(char drive) const {
  int i = upper(std::string(1, drive))[0] - 'A';
  if (i < 0 || i > 3 || !folders_[i]) return false;
  struct stat st {};
  return ::stat(folders_[i]->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::filesystem::path Dos::Resolved::target() const {
  return existing ? *existing : folder / name.fileName();
}

DosError Dos::resolve(std::string_view text, Resolved& out) const {
  if (DosError e = parseDosName(text, out.name); e != DosError::None) return e;
  if (!driveReady(out.name.drive)) return DosError::DriveNotReady;
  out.folder = *folders_[out.name.drive - 'A'];
  out.existing.reset();
  DIR* dir = ::opendir(out.folder.c_str());
  if (!dir) return fromErrno(errno, false);
  std::string wanted = out.name.fileName();
  while (dirent* entry = ::readdir(dir)) {
    if (upper(entry->d_name) == wanted) {
      out.existing = out.folder / entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return DosError::None;
}

DosError Dos::fault(FileOp op, const DosName& name) const {
  return faultHook ? faultHook(op, name) : DosError::None;
}

DosError Dos::openRead(std::string_view name, DosFile& file) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Open, r.name); e != DosError::None) return e;
  if (!r.existing) return DosError::FileNotFound;
  int fd = -1;
  if (DosError e =
          openInFolder(r.folder, r.existing->filename(), O_RDONLY, Links::WithinDrive, false, fd);
      e != DosError::None)
    return e;
  file = DosFile();
  file.fd_ = fd;
  file.name_ = r.name;
  file.hook_ = &faultHook;
  return DosError::None;
}

DosError Dos::openOrCreate(std::string_view name, DosFile& file, bool& created) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  created = !r.existing;
  if (DosError e = fault(created ? FileOp::Create : FileOp::Open, r.name); e != DosError::None)
    return e;
  int fd = -1;
  if (DosError e =
          openInFolder(r.folder, r.target().filename(), O_RDWR | O_CREAT, Links::Refuse, true, fd);
      e != DosError::None)
    return e;
  file = DosFile();
  file.fd_ = fd;
  file.name_ = r.name;
  file.hook_ = &faultHook;
  return DosError::None;
}

DosError Dos::create(std::string_view name, DosFile& file) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Create, r.name); e != DosError::None) return e;
  int fd = -1;
  if (DosError e = openInFolder(r.folder, r.target().filename(), O_WRONLY | O_CREAT | O_TRUNC,
                                Links::Refuse, true, fd);
      e != DosError::None)
    return e;
  file = DosFile();
  file.fd_ = fd;
  file.name_ = r.name;
  file.hook_ = &faultHook;
  return DosError::None;
}

DosError Dos::fileLength(std::string_view name, uint64_t& bytes) const {
  DosFile file;
  if (DosError e = openRead(name, file); e != DosError::None) return e;
  return file.length(bytes);
}

DosError Dos::readFile(std::string_view name, std::string& bytes) const {
  DosFile file;
  if (DosError e = openRead(name, file); e != DosError::None) return e;
  return file.readAll(bytes);
}

DosError Dos::readTextLines(std::string_view name, std::vector<std::string>& lines) const {
  std::string bytes;
  if (DosError e = readFile(name, bytes); e != DosError::None) return e;
  if (size_t eof = bytes.find('\x1a'); eof != std::string::npos) bytes.resize(eof);
  lines.clear();
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return DosError::None;
}

DosError Dos::remove(std::string_view name) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Remove, r.name); e != DosError::None) return e;
  if (!r.existing) return DosError::FileNotFound;
  if (::unlink(r.existing->c_str()) != 0) return fromErrno(errno, true);
  return DosError::None;
}

DosError Dos::rename(std::string_view from, std::string_view to) const {
  Resolved source;
  if (DosError e = resolve(from, source); e != DosError::None) return e;
  DosName target;
  if (DosError e = parseDosName(to, target); e != DosError::None) return e;
  target.drive = source.name.drive;  // in place: same drive and folder
  Resolved destination;
  if (DosError e = resolve(std::string(1, target.drive) + ":" + target.fileName(), destination);
      e != DosError::None)
    return e;
  if (DosError e = fault(FileOp::Rename, source.name); e != DosError::None) return e;
  if (!source.existing) return DosError::FileNotFound;
  if (destination.existing) return DosError::FileExists;
  // renameat2 with RENAME_NOREPLACE would close the window between the check and the rename, but
  // it is not available on every file system; a link-and-unlink does the same atomically.
  std::filesystem::path newPath = destination.target();
  if (::link(source.existing->c_str(), newPath.c_str()) != 0) {
    int error = errno;
    if (error != EPERM && error != EXDEV && error != ENOTSUP && error != EMLINK)
      return fromErrno(error, true);
    if (::rename(source.existing->c_str(), newPath.c_str()) != 0) return fromErrno(errno, true);
    return DosError::None;
  }
  if (::unlink(source.existing->c_str()) != 0) return fromErrno(errno, true);
  return DosError::None;
}

DosError Dos::replace(std::string_view from, std::string_view to) const {
  Resolved source;
  if (DosError e = resolve(from, source); e != DosError::None) return e;
  Resolved destination;
  if (DosError e = resolve(to, destination); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Rename, source.name); e != DosError::None) return e;
  if (!source.existing) return DosError::FileNotFound;
  // The new version takes over the access rights of the one it replaces, so that a file the
  // owner had made private does not become readable by others.
  // Neither name is followed if it is a link: the rights of a file outside the drive are neither
  // read nor changed.
  struct stat old {};
  if (destination.existing && ::lstat(destination.existing->c_str(), &old) == 0 &&
      S_ISREG(old.st_mode)) {
    int fd = -1;
    if (DosError e = openInFolder(source.folder, source.existing->filename(), O_RDONLY,
                                  Links::Refuse, true, fd);
        e != DosError::None)
      return e;
    int rc = ::fchmod(fd, old.st_mode & 07777);
    int error = errno;
    ::close(fd);
    if (rc != 0) return fromErrno(error, true);
  }
  if (::rename(source.existing->c_str(), destination.target().c_str()) != 0)
    return fromErrno(errno, true);
  if (DosError e = fault(FileOp::Sync, destination.name); e != DosError::None) return e;
  int dir = ::open(destination.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fromErrno(errno, true);
  int rc = ::fsync(dir);
  int error = errno;
  ::close(dir);
  return rc == 0 ? DosError::None : fromErrno(error, true);
}

DosError Dos::freeSpace(char drive, uint64_t& bytes) const {
  if (!driveReady(drive)) return DosError::DriveNotReady;
  const std::filesystem::path& folder = *folders_[upper(std::string(1, drive))[0] - 'A'];
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return fromErrno(errno, false);
  bytes = uint64_t{st.f_bavail} * st.f_frsize;
  return DosError::None;
}

DosError Dos::holdLock(std::string_view name) {
  // A name may be removed or replaced between the open and the lock; the lock counts only on the
  // file that still has the name once it is taken.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Resolved r;
    if (DosError e = resolve(name, r); e != DosError::None) return e;
    if (!r.existing) return DosError::FileNotFound;
    int fd = -1;
    if (DosError e =
            openInFolder(r.folder, r.existing->filename(), O_RDONLY, Links::Refuse, false, fd);
        e != DosError::None)
      return e;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? DosError::InUse : fromErrno(error, false);
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::lstat(r.existing->c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      if (heldLock_ >= 0) ::close(heldLock_);
      heldLock_ = fd;
      return DosError::None;
    }
    ::close(fd);
  }
  return DosError::FileNotFound;
}

std::optional<std::filesystem::path> Dos::hostPath(std::string_view name) const {
  Resolved r;
  if (resolve(name, r) != DosError::None) return std::nullopt;
  return r.target();
}

}  // namespace platform
