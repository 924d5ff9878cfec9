#pragma once
// The installer's main flow: detect the product files already on C:, let the user resolve them,
// check the room on C: and write TKRVALC.BAT, or show why the installation cannot go on.

#include <cstdint>
#include <string>

#include "installer/catalogue.h"
#include "installer/key_map.h"
#include "installer/termination.h"
#include "platform/pc/pc.h"

namespace installer {

// Exit statuses besides the termination codes (0, 4, 12, 16, 20).
inline constexpr int kBatchFileNotWritten = 8;
inline constexpr int kDetectionFailed = 24;

// Why a detection stopped, in the words both the screen and the unattended run use.
std::string detectionFailure(const Detection& detection);

// What the steps after the resolution came to: the space check, then the batch file.
struct Completion {
  TerminationCode terminationCode = TerminationCode::Completed;
  int64_t totalRequired = 0;
  // Set when everything called for the batch file and writing it failed.
  platform::DosError batchError = platform::DosError::None;

  bool batchWritten() const {
    return terminationCode == TerminationCode::Completed && batchError == platform::DosError::None;
  }
  // The termination code, or kBatchFileNotWritten.
  int exitStatus() const;
  // What the termination screen would not say: why the batch file could not be written.
  std::string batchFailure() const;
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
  void reportFailure(const std::string& cause);

  platform::Pc& pc_;
  InstallCatalogue installCatalogue_;
  TerminationCode terminationCode_ = TerminationCode::Completed;
  int existingCount_ = 0;
  SpecialKeys specialKeys_;
  int64_t totalRequired_ = 0;
};

int run(platform::Pc& pc);

}  // namespace installer
