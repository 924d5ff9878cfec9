#pragma once
// The END steps that meet the DOS drives: the system files must exist, and the minidisk files of
// new or changed minidisks must be as large as their minidisks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/commit/allocate.h"
#include "configurator/commit/checks.h"
#include "configurator/commit/drive_locks.h"
#include "configurator/commit/file_access.h"
#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"

namespace commit {

// The system files END looks for, as indices of systemSettings; the page dataset and the
// remote-session programs are not looked for.
inline constexpr std::array<int, 5> kSearchedSystemFiles = {
    config::setting::cpNucleusFile, config::setting::cpServicesFile, config::setting::cpMessageFile,
    config::setting::environmentFile, config::setting::personalityFile};

// What END says of system file `index` after looking for it: nothing when it was found, else
// "File C:KN.1KR not found" or "Drive D not ready for file D:KN.1KR".
std::optional<Finding> systemFileProblem(const config::Configuration& configuration, int index,
                                         const FileProbe& probe);

// The size a minidisk asks for: the leading digits of its block count as the screen stores it
// ("100  "); anything else is 0.
uint32_t requestedBlocks(std::string_view blockCount);

// "D:USERID.VVV": the drive, the USERID up to its first blank and the virtual address.
std::string minidiskFileName(const config::Configuration& configuration, int slot, int entry);

// A minidisk of the configuration and what its drive holds for it.
struct MinidiskFile {
  enum class Fit { Right, Missing, Smaller, Larger, DriveNotReady };

  int slot = 0;
  int entry = 0;
  std::string name;  // as minidiskFileName
  uint32_t requested = 0;
  FileProbe probe;

  Fit fit() const;
  bool right() const { return fit() == Fit::Right; }
};

// The minidisk at `slot` and `entry`, its file not yet looked at.
MinidiskFile minidiskFileOf(const config::Configuration& configuration, int slot, int entry);
// Every minidisk of the configuration, changed or not, in slot and entry order, each file looked
// at once.
std::vector<MinidiskFile> minidiskFiles(const platform::Dos& dos,
                                        const config::Configuration& configuration);
// One line naming the user, the minidisk and what is wrong with its file; empty when it is right.
std::string minidiskFileProblem(const config::Configuration& configuration,
                                const MinidiskFile& file);

// Lists every system file that cannot be found under the banner END shows, asking about each
// drive that is not ready whether to ignore it.
void searchSystemFiles(forms::Forms& forms, const config::Configuration& configuration,
                       bool& problemReported);

// The minidisk files END has created or enlarged, as DOS names ("D:MAINT.191"), so that the user
// can be told when the program has ended.
struct AllocatedFiles {
  std::vector<std::string> created;
  std::vector<std::string> enlarged;
};

// The drive locks END holds while it allocates: the run's own (C:'s), and those it takes for the
// other drives. `settled` holds the letters of the drives END has locked or was allowed to go on
// without locking; a drive that was not ready when END took its locks is locked when END comes to
// allocate there, and one another writer holds by then is not allocated on.
struct AllocationLocks {
  const platform::DriveLock* runLock = nullptr;
  std::vector<platform::DriveLock> taken;
  std::string settled;
};

// Compares each minidisk stored on the minidisk screen since start-up with its file, and offers
// to create or enlarge the file. Files are never shrunk. Each file allocated is added to
// `allocated` when given. The folders of new files are left to `newNames` when given, else
// flushed at the end, once each. With `locks`, nothing is allocated on a drive whose lock END does
// not hold (see extendMinidisk).
void allocateMinidisks(forms::Forms& forms, const config::Configuration& configuration,
                       bool& problemReported, AllocatedFiles* allocated = nullptr,
                       NewNames* newNames = nullptr, AllocationLocks* locks = nullptr);

// Takes the lock of each drive other than those `runLock` covers that END may create or enlarge a
// minidisk file on, in drive-letter order, into `locks`, for END to hold until it is done. Where
// one is held by another writer or cannot be taken, the screen says so under the allocation
// banner, nothing has been made, the user has pressed ENTER, and the result is false (the caller
// shows the function menu). Where the user asked to go on without a lock that cannot be taken,
// that is said and asked: false when the answer is no.
bool lockMinidiskDrives(forms::Forms& forms, const config::Configuration& configuration,
                        AllocationLocks& locks);

// Allocates the file to `blocks` 512-byte blocks, reporting failures and asking whether to retry
// the ones that may go away. True when the file has its size. A new file's folder is left to
// `newNames` when given, else flushed at once. With `locks`, the file's drive is locked first
// unless it is settled; where another writer holds it or it cannot be locked, that is said, the
// file is left as it is and problemReported set.
bool extendMinidisk(forms::Forms& forms, std::string_view name, uint32_t blocks,
                    bool& problemReported, NewNames* newNames = nullptr,
                    AllocationLocks* locks = nullptr);

// Flushes the folders that got new minidisk files, but not that of drive `except` (0 for none).
// A failure is said on the screen and sets problemReported.
void flushNewNames(forms::Forms& forms, NewNames& newNames, bool& problemReported, char except = 0);

}  // namespace commit
