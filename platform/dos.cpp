/*
 * Maps DOS names on four lettered drives onto host folders and carries out file operations there,
 * reporting failures as DosError. An operation on a named file goes through resolve, which checks
 * the name, then the drive, and scans the folder for a match in any case; the fault hook is asked
 * next, and then the host call is made. Reading is layered: readTextLines uses readFile, which,
 * like fileLength, starts from openRead. No listing is kept between calls, so each resolve sees
 * the folder as it is then. Opened files receive pointers to this object's faultHook and
 * hostCalls.
 */
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform {

// A variable that is set but empty counts as unset. Index 2 is C:, the one drive with a fallback;
// the current folder is taken as an absolute path here, so a later change of directory does not
// move the drive.
Dos Dos::fromEnvironment() {
  Folders folders;
  for (int i = 0; i < 4; ++i) {
    std::string variable = std::string("KORVA_DRIVE_") + static_cast<char>('A' + i);
    if (const char* value = std::getenv(variable.c_str()); value && *value) folders[i] = value;
  }
  if (!folders[2]) folders[2] = std::filesystem::current_path();
  return Dos(std::move(folders));
}

// Looks at the host on each call, so a folder that vanishes makes its drive not ready. stat
// follows links, so a link to a folder counts as one. For 'd' the index is 'D' - 'A' = 3; 'E'
// gives 4 and is refused before folders_ is indexed.
bool Dos::driveReady(char drive) const {
  int i = upperCase(std::string(1, drive))[0] - 'A';
  if (i < 0 || i > 3 || !folders_[i]) return false;
  struct stat st {};
  return ::stat(folders_[i]->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Prefers the host's own spelling: with readme.txt on disk, README.TXT leads to that file, and no
// second file differing only in case is made.
std::filesystem::path Dos::Resolved::target() const {
  return existing ? *existing : folder / name.fileName();
}

DosError Dos::resolve(std::string_view text, Resolved& out) const {
  if (DosError e = parseDosName(text, out.name); e != DosError::None) return e;
  if (!driveReady(out.name.drive)) return DosError::DriveNotReady;
  out.folder = *folders_[out.name.drive - 'A'];
  // Cleared because the caller's object may hold a match from before, and the scan sets it only
  // when it finds one.
  out.existing.reset();
  DIR* dir = ::opendir(out.folder.c_str());
  if (!dir) return fromErrno(errno, false);
  std::string wanted = out.name.fileName();
  while (dirent* entry = ::readdir(dir)) {
    // Only the host's entry is folded; wanted is already upper case from parsing. The first match
    // in directory order wins.
    if (upperCase(entry->d_name) == wanted) {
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
  // Comes after the hook, so a test can make the open of an absent file report another error.
  if (!r.existing) return DosError::FileNotFound;
  int fd = -1;
  if (DosError e = host::openInFolder(r.folder, r.existing->filename(), O_RDONLY,
                                      host::Links::WithinDrive, false, fd);
      e != DosError::None)
    return e;
  file = DosFile(fd, r.name, &faultHook, &hostCalls);
  return DosError::None;
}

DosError Dos::openOrCreate(std::string_view name, DosFile& file, bool& created) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  // Set before the hook and the open, so it holds a value even when either fails; it also picks
  // which operation the hook is told of.
  created = !r.existing;
  if (DosError e = fault(created ? FileOp::Create : FileOp::Open, r.name); e != DosError::None)
    return e;
  int fd = -1;
  if (DosError e = host::openInFolder(r.folder, r.target().filename(), O_RDWR | O_CREAT,
                                      host::Links::Refuse, true, fd);
      e != DosError::None)
    return e;
  file = DosFile(fd, r.name, &faultHook, &hostCalls);
  return DosError::None;
}

DosError Dos::create(std::string_view name, DosFile& file) const {
  Resolved r;
  if (DosError e = resolve(name, r); e != DosError::None) return e;
  if (DosError e = fault(FileOp::Create, r.name); e != DosError::None) return e;
  int fd = -1;
  // An existing file is opened under its own host spelling and emptied; the hook hears Create in
  // both cases.
  if (DosError e = host::openInFolder(r.folder, r.target().filename(), O_WRONLY | O_CREAT | O_TRUNC,
                                      host::Links::Refuse, true, fd);
      e != DosError::None)
    return e;
  file = DosFile(fd, r.name, &faultHook, &hostCalls);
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
  // Reached only after a successful read, so a failure leaves the caller's lines as they were.
  lines.clear();
  size_t start = 0;
  // "A\r\nB\x1aC" is first cut to "A\r\nB"; the loop then yields "A" and, from position 3, "B". A
  // newline at the very end adds no empty line, but an empty line in the middle is kept.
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
  // Renaming A:OLD.TXT to B:NEW.TXT looks for A:NEW.TXT, so B: need not be ready.
  if (DosError e = resolve(std::string(1, target.drive) + ":" + target.fileName(), destination);
      e != DosError::None)
    return e;
  if (DosError e = fault(FileOp::Rename, source.name); e != DosError::None) return e;
  if (!source.existing) return DosError::FileNotFound;
  // Matching ignores case, so renaming a file to its own name in other letters also ends here.
  if (destination.existing) return DosError::FileExists;
  // renameat2 with RENAME_NOREPLACE would close the window between the check and the rename, but
  // it is not available on every file system; a link-and-unlink does the same atomically.
  std::filesystem::path newPath = destination.target();
  // link fails if the new name has been taken since the scan, where a plain rename would replace
  // that file.
  if (::link(source.existing->c_str(), newPath.c_str()) != 0) {
    int error = errno;
    // These errors are taken to mean that a hard link cannot be made here, and a plain rename is
    // used instead; others are reported.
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
    if (DosError e = host::openInFolder(source.folder, source.existing->filename(), O_RDONLY,
                                        host::Links::Refuse, true, fd);
        e != DosError::None)
      return e;
    // Done before the rename, so the new version never stands under the old name with wider
    // rights. The mask drops the file type: 0100600 becomes 0600.
    int rc = ::fchmod(fd, old.st_mode & 07777);
    // Saved first, as close may change errno.
    int error = errno;
    ::close(fd);
    if (rc != 0) return fromErrno(error, true);
  }
  if (::rename(source.existing->c_str(), destination.target().c_str()) != 0)
    return fromErrno(errno, true);
  // The rename has already happened, so an error from here on leaves the new version in place.
  if (DosError e = fault(FileOp::Sync, destination.name); e != DosError::None) return e;
  return host::flushFolder(destination.folder, hostCalls);
}

DosError Dos::freeSpace(char drive, uint64_t& bytes) const {
  if (!driveReady(drive)) return DosError::DriveNotReady;
  // driveReady has shown that the index is in range and the folder is set, so both can be used
  // unchecked.
  const std::filesystem::path& folder = *folders_[upperCase(std::string(1, drive))[0] - 'A'];
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return fromErrno(errno, false);
  // Counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096 give
  // 4,096,000 bytes. Widening first keeps the product in 64 bits.
  bytes = uint64_t{st.f_bavail} * st.f_frsize;
  return DosError::None;
}

DosError Dos::lockDrive(char drive, DriveLock& lock) const {
  if (!driveReady(drive)) return DosError::DriveNotReady;
  return lock.take(*folders_[upperCase(std::string(1, drive))[0] - 'A']);
}

DosError Dos::flushFolder(char drive) const {
  if (!driveReady(drive)) return DosError::DriveNotReady;
  return host::flushFolder(*folders_[upperCase(std::string(1, drive))[0] - 'A'], hostCalls);
}

// The path returned need not exist: for an unused name it is where a new file would go. A bad name
// and a drive that is not ready both give nothing.
std::optional<std::filesystem::path> Dos::hostPath(std::string_view name) const {
  Resolved r;
  if (resolve(name, r) != DosError::None) return std::nullopt;
  return r.target();
}

}  // namespace platform
