#include "installer/installer.h"

#include <string>

#include "installer/copy_batch.h"
#include "installer/existing_files.h"
#include "installer/space_check.h"

namespace installer {

int Installer::run() {
  // The PC's function-key texts on row 25 belong to the interpreter the installer was once run
  // under; this platform has none to switch off.
  terminationCode_ = TerminationCode::Completed;
  pc_.screen().writeAt(12, 34, "Processing...");
  pc_.screen().flush();  // on the screen while the C disk is searched

  Detection detection = detectExistingFiles(pc_.dos(), installCatalogue_);
  if (detection.error != platform::DosError::None) {
    reportFailure("Cannot look for " + std::string(detection.failedName) +
                  " on the C disk: " + std::string(platform::describe(detection.error)) + ".");
    return kDetectionFailed;
  }
  existingCount_ = detection.existingCount;
  if (existingCount_ > 0)
    resolveExistingFiles(pc_, specialKeys_, installCatalogue_, terminationCode_);
  specialKeys_.disableSpecialKeys();
  if (terminationCode_ != TerminationCode::Completed) return terminate();

  totalRequired_ = computeTotalRequired(installCatalogue_);
  pc_.screen().flush();  // the probe allocates the space it asks about
  bool spaceAvailable = probeFreeSpace(pc_.dos(), totalRequired_, terminationCode_);
  if (terminationCode_ != TerminationCode::Completed) return terminate();
  if (!spaceAvailable) {
    terminationCode_ = TerminationCode::InsufficientSpace;
    return terminate();
  }
  bool anyToInstall = false;
  for (const CatalogueEntry& entry : installCatalogue_.entries) anyToInstall |= entry.install;
  if (!anyToInstall) {
    terminationCode_ = TerminationCode::NothingToInstall;
    return terminate();
  }

  pc_.screen().flush();
  if (platform::DosError error = writeCopyBatch(pc_.dos(), installCatalogue_);
      error != platform::DosError::None) {
    reportFailure("The batch file " + std::string(kBatchFileName) +
                  " could not be written: " + std::string(platform::describe(error)) + ".");
    return kBatchFileNotWritten;
  }
  pc_.screen().clear();
  return static_cast<int>(TerminationCode::Completed);
}

int Installer::terminate() {
  showTermination(pc_, specialKeys_, terminationCode_, existingCount_, totalRequired_);
  return static_cast<int>(terminationCode_);
}

void Installer::reportFailure(const std::string& cause) {
  platform::TextScreen& screen = pc_.screen();
  screen.clear();
  screen.writeLine(cause);
  screen.writeLine("The installation process DID NOT COMPLETE.");
  screen.newLine();
  screen.setCursorShape({});
  screen.showCursor(true);
  pc_.beep();
}

int run(platform::Pc& pc) {
  Installer installer(pc);
  return installer.run();
}

}  // namespace installer
