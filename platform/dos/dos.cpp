#include "platform/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// What is watched in a drive's folder: the names in it, and the folder itself going away.
constexpr uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_MOVE_SELF | IN_ONLYDIR;
// The notices after which a folder's listing cannot be brought up to date from them.
constexpr uint32_t kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

Dos Dos::fromEnvironment() {
  Folders folders;
  for (int i = 0; i < 4; ++i) {
    std::string variable = std::string("KORVA_DRIVE_") + static_cast<char>('A' + i);
    if (const char* value = std::getenv(variable.c_str()); value && *value) folders[i] = value;
  }
  if (!folders[2]) folders[2] = std::filesystem::current_path();
  Dos dos(std::move(folders));
  dos.goOnUnlocked = unlockedAllowedByEnvironment();
  return dos;
}

bool Dos::driveReady(char drive) const {
  int i = upperCase(std::string(1, drive))[0] - 'A';
  if (i < 0 || i > 3 || !folders_[i]) return false;
  struct stat st {};
  return ::stat(folders_[i]->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::filesystem::path Dos::Resolved::target() const {
  return existing ? *existing : folder / name.fileName();
}

DosError Dos::listingOf(char drive, DriveCheck check, const Listing*& listing) const {
  std::optional<Listing>& cached = listings_[drive - 'A'];
  if ((check == DriveCheck::Always || !cached) && !driveReady(drive)) {
    // Another diskette may be in the drive when it is ready again.
    rereadFolder(drive);
    return DosError::DriveNotReady;
  }
  if (!cached) {
    Listing read;
    if (DosError e = readListing(*folders_[drive - 'A'], read); e != DosError::None) return e;
    cached = std::move(read);
  }
  listing = &*cached;
  return DosError::None;
}

DosError Dos::readListing(const std::filesystem::path& folder, Listing& out) const {
  posix::Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.open()) return fromErrno(errno, false);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, false);
  out.device = st.st_dev;
  out.inode = st.st_ino;
  // The watch first: whatever changes from here on is in the notices, read or not.
  out.watch = watchFolder(fd.get());
  const int forReading = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
  DIR* dir = forReading < 0 ? nullptr : ::fdopendir(forReading);
  if (!dir) {
    const int error = errno;
    if (forReading >= 0) ::close(forReading);
    releaseWatch(std::exchange(out.watch, -1));
    return fromErrno(error, false);
  }
  out.names = DosListing::read(dir);
  ::closedir(dir);
  if (!out.names.complete()) releaseWatch(std::exchange(out.watch, -1));  // read again next time
  out.folder = host::FolderHandle(std::move(fd));
  return DosError::None;
}

int Dos::watchFolder(int folder) const {
  if (!watching_) return -1;
  struct statfs st {};
  if (hostCalls.fstatfs(folder, &st) != 0 || !host::noticesComplete(st)) return -1;
  if (!noticesTried_) {
    noticesTried_ = true;
    notices_.reset(hostCalls.inotifyInit(IN_CLOEXEC | IN_NONBLOCK));
  }
  if (!notices_.open()) return -1;
  // Through the open folder, so that the watch is on the folder read even if its name has been
  // given to another meanwhile.
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", folder);
  const int watch = hostCalls.inotifyAddWatch(notices_.get(), path, kWatched);
  return watch < 0 ? -1 : watch;
}

void Dos::applyNotices() const {
  if (!notices_.open()) return;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = hostCalls.readNotices(notices_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;  // nothing more queued
    if (n <= 0) {
      // The queue cannot be read: no listing can be trusted from now on.
      dropListings();
      notices_.reset();
      return;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (at > n || (event.mask & IN_Q_OVERFLOW)) {  // a notice cut short, or some lost
        dropListings();
        continue;
      }
      // The name is padded with NULs to the length given.
      const std::string_view host(name, event.len == 0 ? 0 : ::strnlen(name, event.len));
      for (size_t i = 0; i < listings_.size(); ++i) {
        std::optional<Listing>& listing = listings_[i];
        if (!listing || listing->watch != event.wd) continue;
        if (event.mask & kFolderGone)
          dropListing(i);
        else if (event.mask & (IN_CREATE | IN_MOVED_TO))
          listing->names.created(host);
        else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) && !listing->names.removed(host))
          dropListing(i);
      }
    }
  }
}

void Dos::dropListing(size_t drive) const {
  std::optional<Listing>& listing = listings_[drive];
  if (!listing) return;
  const int watch = listing->watch;
  listing.reset();
  releaseWatch(watch);
}

void Dos::releaseWatch(int watch) const {
  if (watch < 0 || !notices_.open()) return;
  for (const std::optional<Listing>& other : listings_)
    if (other && other->watch == watch) return;  // two drives, one folder
  ::inotify_rm_watch(notices_.get(), watch);
}

void Dos::endWatches() const {
  watching_ = false;
  for (std::optional<Listing>& listing : listings_)
    if (listing) releaseWatch(std::exchange(listing->watch, -1));
}

void Dos::dropListings() const {
  for (size_t i = 0; i < listings_.size(); ++i) dropListing(i);
}

DosError Dos::resolve(std::string_view text, Resolved& out, DriveCheck check) const {
  if (DosError e = parseDosName(text, out.name); e != DosError::None) return e;
  const Listing* listing = nullptr;
  if (DosError e = listingOf(out.name.drive, check, listing); e != DosError::None) return e;
  out.folder = *folders_[out.name.drive - 'A'];
  out.existing.reset();
  if (const char* found = listing->names.find(out.name.fileName()))
    out.existing = out.folder / found;
  return DosError::None;
}

void Dos::rereadFolders() const {
  applyNotices();
  for (size_t i = 0; i < listings_.size(); ++i) {
    const std::optional<Listing>& listing = listings_[i];
    if (!listing) continue;
    struct stat st {};
    if (listing->watch < 0 || ::stat(folders_[i]->c_str(), &st) != 0 ||
        st.st_dev != listing->device || st.st_ino != listing->inode)
      dropListing(i);
  }
}

void Dos::rereadFolder(char drive) const {
  dropListing(static_cast<size_t>(drive - 'A'));
}

void Dos::remember(const DosName& name, const std::filesystem::path& hostPath) const {
  std::optional<Listing>& listing = listings_[name.drive - 'A'];
  // A host name DOS cannot see is never made here; were it, the folder is read again.
  if (listing && !listing->names.set(name.fileName(), hostPath.filename().string()))
    rereadFolder(name.drive);
}

void Dos::forget(const DosName& name) const {
  if (std::optional<Listing>& listing = listings_[name.drive - 'A'])
    listing->names.erase(name.fileName());
}

DosError Dos::fault(FileOp op, const DosName& name) const {
  return faultHook ? faultHook(op, name) : DosError::None;
}

DosError Dos::openRead(std::string_view name, DosFile& file) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Open, r.name); e != DosError::None) return e;
  return openExisting(r, file);
}

DosError Dos::openExisting(const Resolved& r, DosFile& file) const {
  if (!r.existing) return DosError::FileNotFound;
  posix::Descriptor fd;
  if (DosError e = host::openInFolder(r.folder, r.existing->filename(), O_RDONLY,
                                      host::Links::WithinDrive, false, fd);
      e != DosError::None)
    return e;
  file = DosFile(std::move(fd), r.name, &faultHook, &hostCalls);
  return DosError::None;
}

DosError Dos::openOrCreate(std::string_view name, DosFile& file, bool& created) const {
  Resolved r;
  // The drive's folder is looked at again only when the open fails: the open itself shows that
  // the drive is there, so that making a minidisk file stats nothing twice.
  if (DosError e = resolve(name, r, DriveCheck::WhenNotFound); e != DosError::None) return e;
  created = !r.existing;
  if (DosError e = fault(created ? FileOp::Create : FileOp::Open, r.name); e != DosError::None)
    return e;
  posix::Descriptor fd;
  uint64_t length = 0;
  DosError e = host::openInFolder(r.folder, r.target().filename(), O_RDWR | O_CREAT,
                                  host::Links::Refuse, true, fd, &length);
  // A failure after the create may or may not have left the name behind.
  if (e != DosError::None) {
    if (created) rereadFolder(r.name.drive);
    if (!driveReady(r.name.drive)) {
      rereadFolder(r.name.drive);
      return DosError::DriveNotReady;
    }
    return e;
  }
  if (created) remember(r.name, r.target());
  file = DosFile(std::move(fd), r.name, &faultHook, &hostCalls, static_cast<int64_t>(length));
  return DosError::None;
}

DosError Dos::create(std::string_view name, DosFile& file) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Create, r.name); e != DosError::None) return e;
  posix::Descriptor fd;
  DosError e = host::openInFolder(r.folder, r.target().filename(), O_WRONLY | O_CREAT | O_TRUNC,
                                  host::Links::Refuse, true, fd);
  if (e != DosError::None) {
    if (!r.existing) rereadFolder(r.name.drive);
    return e;
  }
  if (!r.existing) remember(r.name, r.target());
  file = DosFile(std::move(fd), r.name, &faultHook, &hostCalls);
  return DosError::None;
}

DosError Dos::createNew(std::string_view name, DosFile& file) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  if (r.existing) return DosError::FileExists;
  if (DosError e = fault(FileOp::Create, r.name); e != DosError::None) return e;
  posix::Descriptor fd;
  DosError e = host::openInFolder(r.folder, r.target().filename(), O_WRONLY | O_CREAT | O_EXCL,
                                  host::Links::Refuse, true, fd);
  if (e != DosError::None) {
    rereadFolder(r.name.drive);
    return e;
  }
  remember(r.name, r.target());
  file = DosFile(std::move(fd), r.name, &faultHook, &hostCalls);
  return DosError::None;
}

DosError Dos::probeOwnName(std::string_view name) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Open, r.name); e != DosError::None) return e;
  if (!r.existing) return DosError::FileNotFound;
  struct stat st {};
  if (::lstat(r.existing->c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT) forget(r.name);  // gone since the folder was read
    return fromErrno(error, false);
  }
  if (S_ISLNK(st.st_mode)) return DosError::LinkRefused;
  if (S_ISDIR(st.st_mode)) return DosError::Folder;
  return S_ISREG(st.st_mode) ? DosError::None : DosError::NotAFile;
}

DosError Dos::fileLength(std::string_view name, uint64_t& bytes) const {
  DosName parsed;
  if (DosError e = parseDosName(name, parsed); e != DosError::None) return e;
  // The drive's folder is looked at only when the file is not there: a file found is proof
  // enough that the drive is ready.
  const Listing* listing = nullptr;
  if (DosError e = listingOf(parsed.drive, DriveCheck::WhenNotFound, listing); e != DosError::None)
    return e;
  if (DosError e = fault(FileOp::Open, parsed); e != DosError::None) return e;
  auto notFound = [&](DosError e) {
    if (e != DosError::FileNotFound || driveReady(parsed.drive)) return e;
    rereadFolder(parsed.drive);
    return DosError::DriveNotReady;
  };
  const char* hostName = listing->names.find(parsed.fileName());
  if (!hostName) return notFound(DosError::FileNotFound);
  // A plain file that may be read is measured where it stands, without opening it, so that END
  // and check look over a drive full of minidisk files in one call a file. A link, or anything
  // that is no plain file, goes through the open and its checks.
  const int folder = listing->folder.fd();
  struct stat st {};
  if (folder >= 0 && hostCalls.fstatat(folder, hostName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode)) {
    // The owner's read bit decides for the owner alone; anyone else asks the kernel. Neither
    // program changes its user, so it is asked once, not once a file.
    static const uid_t user = ::geteuid();
    const bool readable = user == 0 || (user == st.st_uid && (st.st_mode & S_IRUSR) != 0) ||
                          ::faccessat(folder, hostName, R_OK, AT_EACCESS) == 0;
    if (readable) {
      bytes = static_cast<uint64_t>(st.st_size);
      return DosError::None;
    }
  }
  Resolved r;
  if (DosError e = resolve(name, r, DriveCheck::WhenNotFound); e != DosError::None) return e;
  DosFile file;
  if (DosError e = openExisting(r, file); e != DosError::None) return notFound(e);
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
  if (::unlink(r.existing->c_str()) != 0) {
    const int error = errno;
    if (error == ENOENT) forget(r.name);  // another program was first
    return fromErrno(error, true);
  }
  forget(r.name);
  return DosError::None;
}

// The rename of a file system that has no rename that refuses to replace.
static DosError linkThenUnlink(const std::filesystem::path& from, const std::filesystem::path& to,
                               const HostCalls& calls) {
  if (calls.link(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    // No hard links either (a FAT file system): only a rename is left, made right after looking.
    if (error != EPERM && error != EXDEV && error != ENOTSUP && error != EMLINK)
      return fromErrno(error, true);
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return DosError::FileExists;
    return ::rename(from.c_str(), to.c_str()) == 0 ? DosError::None : fromErrno(errno, true);
  }
  // The old name goes only while it is still the file just linked: a file that took the name in
  // between stays where it is.
  struct stat linked {};
  struct stat old {};
  if (::lstat(to.c_str(), &linked) != 0 || ::lstat(from.c_str(), &old) != 0 ||
      linked.st_dev != old.st_dev || linked.st_ino != old.st_ino)
    return DosError::None;
  if (::unlink(from.c_str()) != 0 && errno != ENOENT) return fromErrno(errno, true);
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
  if (destination.existing) {
    // The listing may keep a name another program has deleted since it was read: looked at now.
    struct stat st {};
    if (::lstat(destination.existing->c_str(), &st) == 0 || errno != ENOENT)
      return DosError::FileExists;
    forget(destination.name);
    destination.existing.reset();
  }
  const std::filesystem::path newPath = destination.target();
  DosError e = DosError::None;
  if (hostCalls.renameat2(AT_FDCWD, source.existing->c_str(), AT_FDCWD, newPath.c_str(),
                          RENAME_NOREPLACE) != 0) {
    const int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
      e = linkThenUnlink(*source.existing, newPath,
                         hostCalls);  // the file system knows no such rename
    else
      e = fromErrno(error, true);
  }
  if (e != DosError::None) {
    rereadFolder(source.name.drive);
    return e;
  }
  forget(source.name);
  remember(DosName{target.drive, target.base, target.extension}, newPath);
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
    posix::Descriptor fd;
    if (DosError e = host::openInFolder(source.folder, source.existing->filename(), O_RDONLY,
                                        host::Links::Refuse, true, fd);
        e != DosError::None)
      return e;
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return fromErrno(errno, true);
  }
  if (::rename(source.existing->c_str(), destination.target().c_str()) != 0) {
    const int error = errno;
    rereadFolder(source.name.drive);
    rereadFolder(destination.name.drive);
    return fromErrno(error, true);
  }
  forget(source.name);
  remember(destination.name, destination.target());
  if (DosError e = fault(FileOp::Sync, destination.name); e != DosError::None) return e;
  return host::flushFolder(destination.folder, hostCalls);
}

DosError Dos::freeSpace(char drive, uint64_t& bytes) const {
  if (!driveReady(drive)) return DosError::DriveNotReady;
  const std::filesystem::path& folder = *folders_[upperCase(std::string(1, drive))[0] - 'A'];
  struct statvfs st {};
  if (hostCalls.statvfs(folder.c_str(), &st) != 0) return fromErrno(errno, false);
  bytes = uint64_t{st.f_bavail} * st.f_frsize;
  return DosError::None;
}

DosError Dos::lockDrive(char drive, DriveLock& lock) const {
  if (!driveReady(drive)) return DosError::DriveNotReady;
  return lock.take(*folders_[upperCase(std::string(1, drive))[0] - 'A'], hostCalls, goOnUnlocked);
}

std::optional<std::filesystem::path> Dos::folderOf(char drive) const {
  if (!driveReady(drive)) return std::nullopt;
  return *folders_[upperCase(std::string(1, drive))[0] - 'A'];
}

DosError Dos::flushFolder(char drive) const {
  if (!driveReady(drive)) return DosError::DriveNotReady;
  return host::flushFolder(*folders_[upperCase(std::string(1, drive))[0] - 'A'], hostCalls);
}

DosError Dos::sideFolder(char drive, const std::string& hostName, bool create, unsigned rights,
                         const DosName& hookName, host::SideFolder& out) const {
  DosName asDos;
  if (parseDosName(hostName, asDos) == DosError::None) return DosError::InvalidName;
  if (!driveReady(drive)) return DosError::DriveNotReady;
  return host::SideFolder::open(*folders_[upperCase(std::string(1, drive))[0] - 'A'], hostName,
                                create, rights, &faultHook, &hostCalls, hookName, out);
}

std::optional<std::filesystem::path> Dos::hostPath(std::string_view name) const {
  Resolved r;
  if (resolve(name, r) != DosError::None) return std::nullopt;
  return r.target();
}

}  // namespace platform
