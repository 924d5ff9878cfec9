#pragma once
// The installer's main flow: detect the product files already on C:, let the user resolve them,
// check the room on C: and write TKRVALC.BAT, or show why the installation cannot go on.

#include <cstdint>
#include <string>
#include <vector>

#include "installer/catalogue.h"
#include "installer/copy_batch.h"
#include "installer/key_map.h"
#include "installer/termination.h"
#include "platform/dos/drive_lock.h"
#include "platform/pc/pc.h"

namespace installer {

// Exit statuses besides the termination codes (0, 4, 12, 16, 20).
inline constexpr int kBatchFileNotWritten = 8;
inline constexpr int kDetectionFailed = 24;
inline constexpr int kDriveHeld = 28;       // a configurator or another installer is writing C:
inline constexpr int kDriveNotLocked = 32;  // C:'s lock cannot be taken (see DriveLock)

// C:'s lock, taken before C: is searched and held to the end of the installation, so that no
// configurator, import or other installer writes C: meanwhile, nor the installer while they do.
struct DriveCLock {
  platform::DriveLock lock;
  int status = 0;  // 0 to go on, else kDriveHeld or kDriveNotLocked with nothing changed
  // Why the installation stops; or, going on without the lock at the user's request, the warning.
  std::vector<std::string> lines;
};
void lockDriveC(const platform::Dos& dos, DriveCLock& locked);

// Why a detection stopped, in the words both the screen and the unattended run use.
std::string detectionFailure(const Detection& detection);

// What the steps after the resolution came to: the space check, then the batch file.
struct Completion {
  TerminationCode terminationCode = TerminationCode::Completed;
  int64_t totalRequired = 0;
  // Set when everything called for the batch file: what became of it.
  BatchOutcome batch;

  bool batchWritten() const {
    return terminationCode == TerminationCode::Completed && batch.status == BatchStatus::Written;
  }
  // The termination code, or kBatchFileNotWritten (also for a batch file in place but not
  // confirmed on the disk).
  int exitStatus() const;
  // What the termination screen would not say: what became of the batch file, line by line.
  std::vector<std::string> batchFailure() const;
};

// The space computation and probe, the test for an empty installation and TKRVALC.BAT, for the
// actions chosen in the catalogue entries. The screens and the unattended run both end here, so
// that the same answers give the same batch file. Changes the entries (see computeTotalRequired).
Completion completeInstallation(const platform::Dos& dos, InstallCatalogue& catalogue);

class Installer {
 public:
  explicit Installer(platform::Pc& pc) : pc_(pc) {}

  // Runs once from top to bottom; returns the exit status: the termination code (0 when the
  // batch file was written), or one of the two statuses above.
  int run();

  const InstallCatalogue& installCatalogue() const { return installCatalogue_; }
  TerminationCode terminationCode() const { return terminationCode_; }
  int existingCount() const { return existingCount_; }
  int64_t totalRequired() const { return totalRequired_; }

 private:
  int terminate();
  // For the failures the termination screen has no headline for.
  void reportFailure(const std::vector<std::string>& cause, bool didNotComplete = true);
  // Shows that C: is not locked; false when the user quits there (with nothing changed).
  bool warnUnlocked(const std::vector<std::string>& warning);

  platform::Pc& pc_;
  InstallCatalogue installCatalogue_;
  TerminationCode terminationCode_ = TerminationCode::Completed;
  int existingCount_ = 0;
  SpecialKeys specialKeys_;
  int64_t totalRequired_ = 0;
};

int run(platform::Pc& pc);

}  // namespace installer
