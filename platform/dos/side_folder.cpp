/*
 * Opens or makes one folder by descriptor, then lists, reads, replaces and removes files relative
 * to that descriptor, so a later rename of the folder's path does not redirect the work. open()
 * has to succeed first, since the members that touch files work through fd_, which the object owns
 * and closes. Steps that pass through fault() ask the hook beforehand, so a hook can make a step
 * fail before it runs. Failures come back as DosError, with errno read before a cleanup call can
 * overwrite it.
 */
#include "platform/dos/side_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/descriptor.h"

namespace platform::host {
namespace {

// With O_NOFOLLOW, openat reports a link as the last component with ELOOP, so that one value
// becomes LinkRefused.
DosError linkOr(int error, bool writing) {
  return error == ELOOP ? DosError::LinkRefused : fromErrno(error, writing);
}

}  // namespace

// fd_ is already -1 from its initializer here, so the assignment finds nothing to close.
SideFolder::SideFolder(SideFolder&& other) noexcept {
  *this = std::move(other);
}

SideFolder& SideFolder::operator=(SideFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // The source is left with -1, so its destructor cannot close the descriptor that now belongs
    // here.
    fd_ = std::exchange(other.fd_, -1);
    hook_ = other.hook_;
    calls_ = other.calls_;
    hookName_ = std::move(other.hookName_);
  }
  return *this;
}

SideFolder::~SideFolder() {
  if (fd_ >= 0) ::close(fd_);
}

// A null hook_ and an empty hook both let the step go ahead.
DosError SideFolder::fault(FileOp op) const {
  return hook_ && *hook_ ? (*hook_)(op, hookName_) : DosError::None;
}

DosError SideFolder::open(const std::filesystem::path& parent, const std::string& name, bool create,
                          unsigned rights, const FaultHook* hook, const HostCalls* calls,
                          const DosName& hookName, SideFolder& out) {
  // Closes whatever folder `out` held; if a later step fails, `out` stays closed.
  out = SideFolder();
  out.hook_ = hook;
  out.calls_ = calls;
  out.hookName_ = hookName;
  // Only a single path component is accepted: "a/b" or ".." would lead somewhere other than a
  // direct child of `parent`.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return DosError::InvalidName;
  FolderHandle dir(parent);
  if (dir.fd() < 0) return fromErrno(errno, create);
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return fromErrno(errno, create);
    if (!create) return DosError::FileNotFound;
    if (DosError e = out.fault(FileOp::Create); e != DosError::None) return e;
    // EEXIST means the name appeared after fstatat looked; the openat below still refuses it
    // unless it is a folder.
    if (::mkdirat(dir.fd(), name.c_str(), static_cast<mode_t>(rights)) != 0 && errno != EEXIST)
      return fromErrno(errno, true);
    // The new name in the parent survives a power loss only once the parent is flushed; what is
    // kept in a folder that may not survive is not kept.
    const int parentFd = ::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return fromErrno(errno, true);
    const int flushed = (calls ? calls->fsync : systemFsync)(parentFd);
    const int error = errno;
    ::close(parentFd);
    if (flushed != 0) return fromErrno(error, true);
  } else if (S_ISLNK(st.st_mode)) {
    return DosError::LinkRefused;
  } else if (!S_ISDIR(st.st_mode)) {
    return DosError::NotAFile;
  }
  if (DosError e = out.fault(FileOp::Open); e != DosError::None) return e;
  // The flags test the type once more, because the name may have been replaced since fstatat.
  out.fd_ = ::openat(dir.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (out.fd_ < 0) {
    const int error = errno;
    return error == ENOTDIR ? DosError::NotAFile : linkOr(error, false);
  }
  return DosError::None;
}

DosError SideFolder::names(std::vector<std::string>& out) const {
  out.clear();
  // Opening "." gives a read position of its own, which a dup of fd_ would share, so each call
  // lists from the start. Once fdopendir succeeds the descriptor belongs to `dir`, and closedir
  // closes it.
  const int copy = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return fromErrno(errno, false);
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    const int error = errno;
    ::close(copy);
    return fromErrno(error, false);
  }
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") out.emplace_back(name);
  }
  ::closedir(dir);
  return DosError::None;
}

DosError SideFolder::read(const std::string& name, uint64_t largest, std::string& bytes) const {
  bytes.clear();
  if (DosError e = fault(FileOp::Open); e != DosError::None) return e;
  // O_NONBLOCK keeps the open of a pipe without a writer from waiting; the fstat below then turns
  // it away as NotAFile.
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return linkOr(errno, false);
  DosError error = DosError::None;
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    error = fromErrno(errno, false);
  else if (!S_ISREG(st.st_mode))
    error = DosError::NotAFile;
  else if (static_cast<uint64_t>(st.st_size) > largest)
    error = DosError::Other;
  char buffer[8192];
  while (error == DosError::None) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = fromErrno(errno, false);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    // The file may grow after fstat, so the limit is tested again on what arrived. With `largest`
    // 10000, a file grown from 9000 to 12000 bytes ends in Other after reads of 8192 and 3808
    // bytes. `bytes` still holds that data, so callers must go by the result.
    if (bytes.size() > largest) error = DosError::Other;
  }
  ::close(fd);
  return error;
}

DosError SideFolder::writeWhole(const std::string& name, const std::string& temporaryPrefix,
                                std::string_view bytes, unsigned rights) const {
  // Prefix "t." in process 1234 gives "t.1234". O_EXCL makes an existing file of that name an
  // error instead of writing over it.
  const std::string temporary = temporaryPrefix + std::to_string(::getpid());
  const mode_t mode = static_cast<mode_t>(rights);
  if (DosError e = fault(FileOp::Create); e != DosError::None) return e;
  const int fd = ::openat(fd_, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return linkOr(errno, true);
  // The argument is evaluated before the call, so fromErrno sees the errno of the failed step, not
  // one left by close or unlinkat.
  auto abandon = [&](DosError error) {
    ::close(fd);
    ::unlinkat(fd_, temporary.c_str(), 0);
    return error;
  };
  // The umask may have taken rights away; it must not add any either.
  if (::fchmod(fd, mode) != 0) return abandon(fromErrno(errno, true));
  if (DosError e = fault(FileOp::Write); e != DosError::None) return abandon(e);
  if (const int error = posix::writeAll(fd, bytes); error != 0)
    return abandon(fromErrno(error, true));
  if (DosError e = fault(FileOp::Sync); e != DosError::None) return abandon(e);
  // The data is flushed before the rename; otherwise a power loss could leave `name` on an
  // incomplete file.
  if ((calls_ ? calls_->fsync : systemFsync)(fd) != 0) return abandon(fromErrno(errno, true));
  if (DosError e = fault(FileOp::Close); e != DosError::None) return abandon(e);
  // A failed close is not repeated, since the descriptor's number may already be in use again;
  // this is why the later steps use drop() and not abandon().
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlinkat(fd_, temporary.c_str(), 0);
    return fromErrno(error, true);
  }
  auto drop = [&](DosError error) {
    ::unlinkat(fd_, temporary.c_str(), 0);
    return error;
  };
  if (DosError e = fault(FileOp::Rename); e != DosError::None) return drop(e);
  if (::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0)
    return drop(fromErrno(errno, true));
  // The rename has used up the temporary name, so a failure from here on removes `name` itself.
  if (DosError e = fault(FileOp::Sync); e != DosError::None) {
    ::unlinkat(fd_, name.c_str(), 0);
    return e;
  }
  if ((calls_ ? calls_->fsync : systemFsync)(fd_) != 0) {
    const int error = errno;
    ::unlinkat(fd_, name.c_str(), 0);
    return fromErrno(error, true);
  }
  return DosError::None;
}

DosError SideFolder::remove(const std::string& name) const {
  if (DosError e = fault(FileOp::Remove); e != DosError::None) return e;
  // Without AT_REMOVEDIR a folder is not removed, and a link is removed itself, not its target.
  if (::unlinkat(fd_, name.c_str(), 0) != 0) return fromErrno(errno, true);
  return DosError::None;
}

void SideFolder::setRightsIfOwn(unsigned rights) const {
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid())
    (void)::fchmod(fd_, static_cast<mode_t>(rights));
}

bool accessRights(const std::filesystem::path& file, unsigned& rights) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  // The mask drops the file type bits: a mode of 0100644 gives 0644. `rights` is left untouched on
  // failure.
  rights = st.st_mode & 07777;
  return true;
}

std::string effectiveUserName() {
  const uid_t user = ::geteuid();
  const passwd* entry = ::getpwuid(user);
  // The entry lies in storage that a later getpwuid may overwrite, so the name is copied at once.
  std::string name = entry && entry->pw_name ? entry->pw_name : "uid " + std::to_string(user);
  // One line, so that it can stand in a line of its own whatever the user database holds.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return name;
}

}  // namespace platform::host
