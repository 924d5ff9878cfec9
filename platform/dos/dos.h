#pragma once
// DOS file services on drives A: to D:, each a host folder. Names are DOS names (1 to 8
// characters, optionally a dot and 0 to 3 more), matched without regard to case; new files get
// upper-case names. A name that is not a valid DOS name is refused before the host is touched, so
// no name ever reaches outside its drive's folder.
//
// Symbolic links: a file is created, opened for writing or allocated only under its own name, never
// through a link, and a read may follow a link only as long as it stays inside the drive's folder
// (where the kernel cannot check that, a read follows no link either). A link in the way is
// LinkRefused (described as access denied). Nothing ever waits in an open: a pipe or device in
// place of a file is NotAFile, a folder Folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_listing.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/drive_lock.h"
#include "platform/dos/host_file.h"
#include "platform/dos/side_folder.h"

namespace platform {

class Dos {
 public:
  using Folders = std::array<std::optional<std::filesystem::path>, 4>;  // drives A: to D:

  explicit Dos(Folders folders) : folders_(std::move(folders)) {}
  Dos(Dos&& other) noexcept = default;
  Dos& operator=(Dos&& other) noexcept = default;
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;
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
  // Creates the file for writing only if no file of the name exists, in any case, in the listing
  // or on the host at that moment: FileExists otherwise. Nothing that was there is touched.
  DosError createNew(std::string_view name, DosFile& file) const;
  // What stands under the name, looked at without following a link: None for a plain file,
  // FileNotFound for nothing, LinkRefused for a link, NotAFile or Folder.
  DosError probeOwnName(std::string_view name) const;

  DosError fileLength(std::string_view name, uint64_t& bytes) const;
  DosError readFile(std::string_view name, std::string& bytes) const;
  // Lines of a DOS text file: CR LF or LF ends a line, 1Ah ends the file.
  DosError readTextLines(std::string_view name, std::vector<std::string>& lines) const;

  DosError remove(std::string_view name) const;
  // Renames in place (the drive of `to` is ignored); FileExists when `to` exists in any case. One
  // step that fails if `to` appeared meanwhile, so that no file is ever lost to it; on a file
  // system without such a step, a link then an unlink that leaves a file alone that took the old
  // name meanwhile (the drive's lock keeps the programs of this system out of that window).
  DosError rename(std::string_view from, std::string_view to) const;
  // Renames `from` over `to`, replacing it if it exists, and flushes the folder, so that at every
  // moment one whole version exists under the name `to`.
  DosError replace(std::string_view from, std::string_view to) const;

  // The bytes free for new files on the drive, as the file system reports them.
  DosError freeSpace(char drive, uint64_t& bytes) const;

  // Takes the lock of the drive's folder (see DriveLock): InUse when another program holds it,
  // NotLocked when it cannot be taken (None with nothing held where goOnUnlocked), DriveNotReady.
  DosError lockDrive(char drive, DriveLock& lock) const;
  // The folder of a ready drive.
  std::optional<std::filesystem::path> folderOf(char drive) const;

  // Whether a lock that cannot be taken is gone on without (kUnlockedVariable; see DriveLock).
  bool goOnUnlocked = false;

  // Makes the entries of the drive's folder durable, after a file was created in it.
  DosError flushFolder(char drive) const;

  // The program's own folder `hostName` among the drive's files, under a name that no DOS name
  // can have (InvalidName otherwise), opened as host::SideFolder opens it, with this Dos's fault
  // hook (steps offered as on `hookName`) and flushes.
  DosError sideFolder(char drive, const std::string& hostName, bool create, unsigned rights,
                      const DosName& hookName, host::SideFolder& out) const;

  // Where the file of that name is, or would be created, on the host; empty when the name is not
  // a DOS name or its drive is not ready. For telling the user afterwards what was written where.
  std::optional<std::filesystem::path> hostPath(std::string_view name) const;

  // Names are looked up in a listing of each folder, read once and kept true by this Dos's own
  // creates, renames and deletes, as a DOS drive keeps its directory. A command, the start of the
  // configurator and each END call this first, so that they see every file made before them.
  //
  // Each listing is thrown away and its folder read again, unless watchFolders() was called
  // before the folder was read: then the kernel watched it from just before the read (inotify,
  // on the folder opened for the read, not on its name), and this brings the listing up to date
  // with the names created, moved and deleted since, the last change to a name deciding, which
  // is exact however the changes and the read interleaved: nothing is read again while nothing
  // changed. Even so the folder is read again wherever the notices may be incomplete: on a file
  // system not known to report every change made on it (network and FUSE file systems,
  // overlays, 9p, anything not on the list of local ones in dos.cpp), without inotify (no
  // descriptor or watch to be had), after the kernel's queue overflowed, when the folder itself
  // was deleted, moved, unmounted or is no longer what the drive's name leads to, after a read
  // error, and when a name was deleted while the listing hid a name differing only in case.
  void rereadFolders() const;
  // Folders read from now on are watched, for a program that looks at a drive again after
  // reading it (the installer's run chooses its batch file's name as C: is then). Not for one
  // that reads each folder once: a watch still there when the program ends makes its end wait
  // for the kernel, a few milliseconds, more than such a program gains.
  void watchFolders() const { watching_ = true; }
  // Ends the watches, for a program that looks at no folder again: the kernel ends them while
  // the program goes on, not at its end. The listings stay, read again at the next reread.
  void endWatches() const;

  // Tests only: consulted before each host operation; an error it returns is what that
  // operation reports, and nothing is done on the host.
  FaultHook faultHook;
  // Tests only: to watch the calls that leave nothing to see on the disk.
  HostCalls hostCalls;

 private:
  struct Resolved {
    DosName name;
    std::filesystem::path folder;
    std::optional<std::filesystem::path> existing;  // the host path of a file matching the name
    std::filesystem::path target() const;           // existing, or the upper-case new name
  };
  // Whether a lookup in a listing already read looks at the drive's folder first.
  enum class DriveCheck { Always, WhenNotFound };
  // A folder's host names that DOS can see, and the folder held open to reach them.
  struct Listing {
    DosListing names;
    host::FolderHandle folder;
    int watch = -1;    // the kernel's watch of the folder; -1 where its notices are not trusted
    dev_t device = 0;  // the folder read, to tell when the drive's name leads elsewhere
    ino_t inode = 0;
  };
  DosError readListing(const std::filesystem::path& folder, Listing& out) const;
  // A watch of the open folder, or -1 where the kernel's notices are not to be trusted.
  int watchFolder(int folder) const;
  // Brings the listings up to date with the notices queued.
  void applyNotices() const;
  void dropListing(size_t drive) const;
  // Ends a watch that no listing has any more.
  void releaseWatch(int watch) const;
  // The listing of the drive, read if need be.
  DosError listingOf(char drive, DriveCheck check, const Listing*& listing) const;

  DosError resolve(std::string_view text, Resolved& out,
                   DriveCheck check = DriveCheck::Always) const;
  DosError openExisting(const Resolved& r, DosFile& file) const;
  DosError fault(FileOp op, const DosName& name) const;
  // What this Dos did to a folder, so that its listing stays true.
  void remember(const DosName& name, const std::filesystem::path& hostPath) const;
  void forget(const DosName& name) const;
  void rereadFolder(char drive) const;
  void dropListings() const;

  Folders folders_;
  mutable std::array<std::optional<Listing>, 4> listings_;
  mutable posix::Descriptor notices_;  // the inotify queue, made with the first watch
  mutable bool noticesTried_ = false;
  mutable bool watching_ = false;
};

}  // namespace platform
