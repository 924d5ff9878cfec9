#pragma once
// DOS file services on drives A: to D:, each a host folder. Names are DOS names (1 to 8
// characters, optionally a dot and 0 to 3 more), matched without regard to case; new files get
// upper-case names. A name that is not a valid DOS name is refused before the host is touched, so
// no name ever reaches outside its drive's folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class DosError {
  None,
  FileNotFound,
  InvalidName,     // not a DOS name
  DriveNotReady,   // no folder for the drive, or the folder does not exist
  WriteProtected,  // EROFS, or EACCES/EPERM on a write
  AccessDenied,    // EACCES/EPERM on a read
  DiskFull,        // ENOSPC, EDQUOT
  DeviceIo,        // EIO
  FileExists,
  TooManyFiles,    // EMFILE, ENFILE
  Other,
};

// Plain words for a condition ("disk full", "drive not ready", ...).
std::string_view describe(DosError error);

// Maps a host errno; `writing` tells whether the failed call was meant to change the disk.
DosError fromErrno(int error, bool writing);

struct DosName {
  char drive = 'C';       // 'A' to 'D'
  std::string base;       // 1 to 8 characters, upper case
  std::string extension;  // 0 to 3 characters, upper case
  std::string fileName() const { return extension.empty() ? base : base + "." + extension; }
};

// Splits "D:NAME.EXT" or "NAME.EXT" (default drive C:). Trailing blanks are not part of a name.
// Refuses as InvalidName: an empty name, a leading dot, "..", a path separator, a blank inside
// the name, a forbidden character, a part longer than 8 or 3 characters, or a drive other than
// A: to D:.
DosError parseDosName(std::string_view text, DosName& name);

// The host operations a test can make fail (see Dos::faultHook).
enum class FileOp { Open, Create, Write, Allocate, Sync, Close, Remove, Rename };

using FaultHook = std::function<DosError(FileOp, const DosName&)>;

// An open file. Move-only; closes itself when destroyed.
class DosFile {
 public:
  DosFile() = default;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  bool isOpen() const { return fd_ >= 0; }
  const DosName& name() const { return name_; }

  DosError length(uint64_t& bytes) const;
  DosError readAll(std::string& bytes);
  // Sequential output at the end of what this handle has written so far.
  DosError append(std::string_view bytes);
  // Random access with fixed-length records numbered from 1: the space up to the end of the
  // record is allocated first, so a record far beyond the end reserves real disk space.
  DosError writeRecord(uint32_t recordLength, uint32_t recordNumber, std::string_view data);
  // Makes the file at least `bytes` long by allocating the space, without writing data. Never
  // shrinks; a failure leaves the file at the length it had.
  DosError allocate(uint64_t bytes);
  DosError sync();
  DosError close();

 private:
  friend class Dos;
  DosError fault(FileOp op) const;

  int fd_ = -1;
  uint64_t position_ = 0;
  DosName name_;
  const FaultHook* hook_ = nullptr;
};

class Dos {
 public:
  using Folders = std::array<std::optional<std::filesystem::path>, 4>;  // drives A: to D:

  explicit Dos(Folders folders) : folders_(std::move(folders)) {}
  // KORVA_DRIVE_A to KORVA_DRIVE_D; C: is the current folder when KORVA_DRIVE_C is not set.
  static Dos fromEnvironment();

  // Drive not ready unless the drive has a folder that exists.
  bool driveReady(char drive) const;

  DosError openRead(std::string_view name, DosFile& file) const;
  // Opens an existing file for reading and writing, or creates it (upper-case name); `created`
  // tells which. Existing contents stay.
  DosError openOrCreate(std::string_view name, DosFile& file, bool& created) const;
  // Creates the file, or empties an existing one, for writing.
  DosError create(std::string_view name, DosFile& file) const;

  DosError fileLength(std::string_view name, uint64_t& bytes) const;
  DosError readFile(std::string_view name, std::string& bytes) const;
  // Lines of a DOS text file: CR LF or LF ends a line, 1Ah ends the file.
  DosError readTextLines(std::string_view name, std::vector<std::string>& lines) const;

  DosError remove(std::string_view name) const;
  // Renames in place (the drive of `to` is ignored); FileExists when `to` exists in any case.
  DosError rename(std::string_view from, std::string_view to) const;
  // Renames `from` over `to`, replacing it if it exists, and flushes the folder, so that at every
  // moment one whole version exists under the name `to`.
  DosError replace(std::string_view from, std::string_view to) const;

  // Tests only: consulted before each host operation; an error it returns is what that
  // operation reports, and nothing is done on the host.
  FaultHook faultHook;

 private:
  struct Resolved {
    DosName name;
    std::filesystem::path folder;
    std::optional<std::filesystem::path> existing;  // the host path of a file matching the name
    std::filesystem::path target() const;            // existing, or the upper-case new name
  };
  DosError resolve(std::string_view text, Resolved& out) const;
  DosError fault(FileOp op, const DosName& name) const;

  Folders folders_;
};

}  // namespace platform
