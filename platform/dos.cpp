#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

DosError openError(int error, bool writing) {
  return fromErrno(error, writing);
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
  if (DosError e = fault(FileOp::Allocate); e != DosError::None) return e;
  uint64_t current = 0;
  if (DosError e = length(current); e != DosError::None) return e;
  if (bytes <= current) return DosError::None;
  // posix_fallocate reports its error as its result, not in errno.
  int rc = ::posix_fallocate(fd_, 0, static_cast<off_t>(bytes));
  if (rc != 0) {
    // Some file systems leave a partial extension behind; put the length back.
    if (::ftruncate(fd_, static_cast<off_t>(current)) != 0) {
      // Nothing more can be done; the allocation error is what matters to the caller.
    }
    return fromErrno(rc, true);
  }
  return DosError::None;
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
  int fd = ::open(r.existing->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return openError(errno, false);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    return DosError::FileNotFound;
  }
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
  int fd = ::open(r.target().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return openError(errno, true);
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
  int fd = ::open(r.target().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return openError(errno, true);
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
  struct stat old {};
  if (destination.existing && ::stat(destination.existing->c_str(), &old) == 0 &&
      ::chmod(source.existing->c_str(), old.st_mode & 07777) != 0)
    return fromErrno(errno, true);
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

std::optional<std::filesystem::path> Dos::hostPath(std::string_view name) const {
  Resolved r;
  if (resolve(name, r) != DosError::None) return std::nullopt;
  return r.target();
}

}  // namespace platform
