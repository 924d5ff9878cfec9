#pragma once
// The installer's main flow: detect the product files already on C:, let the user resolve them,
// check the room on C: and write TKRVALC.BAT, or show why the installation cannot go on.

#include <cstdint>

#include "installer/catalogue.h"
#include "installer/key_map.h"
#include "installer/termination.h"
#include "platform/pc.h"

namespace installer {

// Exit statuses besides the termination codes (0, 4, 12, 16, 20).
inline constexpr int kBatchFileNotWritten = 8;
inline constexpr int kDetectionFailed = 24;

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
