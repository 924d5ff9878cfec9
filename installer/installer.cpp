#include "installer/installer.h"

#include <string>

#include "installer/copy_batch.h"
#include "installer/existing_files.h"
#include "installer/space_check.h"

namespace installer {

std::string detectionFailure(const Detection& detection) {
  return "Cannot look for " + std::string(detection.failedName) +
         " on the C disk: " + std::string(platform::describe(detection.error)) + ".";
}

int Completion::exitStatus() const {
  if (terminationCode != TerminationCode::Completed) return static_cast<int>(terminationCode);
  return batchError == platform::DosError::None ? 0 : kBatchFileNotWritten;
}

std::string Completion::batchFailure() const {
  return "The batch file " + std::string(kBatchFileName) +
         " could not be written: " + std::string(platform::describe(batchError)) + ".";
}

Completion completeInstallation(const platform::Dos& dos, InstallCatalogue& catalogue) {
  Completion completion;
  completion.totalRequired = computeTotalRequired(catalogue);
  bool spaceAvailable = probeFreeSpace(dos, completion.totalRequired, completion.terminationCode);
  if (completion.terminationCode != TerminationCode::Completed) return completion;
  if (!spaceAvailable) {
    completion.terminationCode = TerminationCode::InsufficientSpace;
    return completion;
  }
  bool anyToInstall = false;
  for (const CatalogueEntry& entry : catalogue.entries) anyToInstall |= entry.install;
  if (!anyToInstall) {
    completion.terminationCode = TerminationCode::NothingToInstall;
    return completion;
  }
  completion.batchError = writeCopyBatch(dos, catalogue);
  return completion;
}

int Installer::run() {
  // The PC's function-key texts on row 25 belong to the interpreter the installer was once run
  // under; this platform has none to switch off.
  terminationCode_ = TerminationCode::Completed;
  pc_.screen().writeAt(12, 34, "Processing...");
  pc_.screen().flush();  // on the screen while the C disk is searched

  Detection detection = detectExistingFiles(pc_.dos(), installCatalogue_);
  if (detection.error != platform::DosError::None) {
    reportFailure(detectionFailure(detection));
    return kDetectionFailed;
  }
  existingCount_ = detection.existingCount;
  if (existingCount_ > 0)
    resolveExistingFiles(pc_, specialKeys_, installCatalogue_, terminationCode_);
  specialKeys_.disableSpecialKeys();
  if (terminationCode_ != TerminationCode::Completed) return terminate();

  pc_.screen().flush();  // the probe allocates the space it asks about, then the batch file
  Completion completion = completeInstallation(pc_.dos(), installCatalogue_);
  totalRequired_ = completion.totalRequired;
  terminationCode_ = completion.terminationCode;
  if (terminationCode_ != TerminationCode::Completed) return terminate();
  if (!completion.batchWritten()) {
    reportFailure(completion.batchFailure());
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
