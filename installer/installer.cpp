/*
 * Runs the installation from the drive lock to the finished batch file and turns the outcome into
 * an exit status. Installer::run locks C:, searches it, has existing files resolved by the user,
 * and then calls completeInstallation, which checks the space and writes the batch file. The
 * catalogue carries the decisions from one step to the next, so the order is fixed. Endings with a
 * termination code go through terminate and its screen, while disk failures are listed by
 * reportFailure and return statuses of their own.
 */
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

// The result has three forms: a status other than 0 with lines means stop, status 0 with lines
// means warn and ask, and status 0 without lines means go on silently.
void lockDriveC(const platform::Dos& dos, DriveCLock& locked) {
  using platform::DosError;
  locked.lines.clear();
  locked.status = 0;
  // A C: that is not ready has nothing to lock and nothing to write: the search says so.
  const DosError error = dos.lockDrive('C', locked.lock);
  if (error == DosError::InUse) {
    locked.status = kDriveHeld;
    locked.lines = {std::string(platform::kDriveInUse), "Nothing on the C disk was changed."};
  } else if (error == DosError::NotLocked) {
    locked.status = kDriveNotLocked;
    // Here the lock was refused and the run stops; in the next branch there was no error but no
    // lock is held either, which only warns.
    locked.lines = {platform::lockRefusal("Drive C:", locked.lock),
                    std::string(platform::kUnlockedHint)};
  } else if (error == DosError::None && !locked.lock.held()) {
    locked.lines = {"warning: " + platform::lockWarning("Drive C:", locked.lock),
                    std::string(platform::kUnlockedRisk)};
  }
}

// A termination code takes precedence over the batch result. A batch file that is in place but not
// confirmed still gives kBatchFileNotWritten.
int Completion::exitStatus() const {
  if (terminationCode != TerminationCode::Completed) return static_cast<int>(terminationCode);
  return batch.status == BatchStatus::Written ? 0 : kBatchFileNotWritten;
}

std::vector<std::string> Completion::batchFailure() const {
  const std::string name(kBatchFileName);
  const std::string reason(platform::describe(batch.error));
  if (batch.status == BatchStatus::NotConfirmed)
    return {"The batch file " + name + " was written, but not confirmed on the disk: " + reason +
            "."};
  std::vector<std::string> lines{"The batch file " + name + " could not be written: " + reason +
                                 "."};
  if (!batch.leftBehind.empty())
    lines.push_back("Its unfinished copy " + batch.leftBehind + " is left on the C disk.");
  return lines;
}

// The checks come before the write, so a run that ends for lack of space or of anything to install
// leaves an earlier batch file alone. The code set by probeFreeSpace is tested first, because its
// result says nothing about the space when the probe itself ended the run.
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
  // Happens only when all the product files exist and each was saved, since a missing file keeps
  // its install flag set.
  if (!anyToInstall) {
    completion.terminationCode = TerminationCode::NothingToInstall;
    return completion;
  }
  completion.batch = writeCopyBatch(dos, catalogue);
  return completion;
}

int Installer::run() {
  // The PC's function-key texts on row 25 belong to the interpreter the installer was once run
  // under; this platform has none to switch off.
  terminationCode_ = TerminationCode::Completed;
  // Held to the end of the run, from before C: is searched.
  DriveCLock locked;
  lockDriveC(pc_.dos(), locked);
  // Nothing has been searched or written yet, so the lock's own status is returned without the
  // termination screen.
  if (locked.status != 0) {
    reportFailure(locked.lines);
    return locked.status;
  }
  if (!locked.lines.empty() && !warnUnlocked(locked.lines))
    return static_cast<int>(TerminationCode::UserQuit);
  pc_.screen().writeAt(12, 34, "Processing...");
  pc_.screen().flush();  // on the screen while the C disk is searched

  pc_.dos().watchFolders();  // C: is looked at again for the batch file's name
  Detection detection = detectExistingFiles(pc_.dos(), installCatalogue_);
  if (detection.error != platform::DosError::None) {
    reportFailure({detectionFailure(detection)});
    return kDetectionFailed;
  }
  existingCount_ = detection.existingCount;
  if (existingCount_ > 0)
    resolveExistingFiles(pc_, specialKeys_, installCatalogue_, terminationCode_);
  specialKeys_.disableSpecialKeys();
  // Leaves before the space probe and the batch file, so a QUIT writes neither.
  if (terminationCode_ != TerminationCode::Completed) return terminate();

  pc_.screen().flush();  // the probe allocates the space it asks about, then the batch file
  Completion completion = completeInstallation(pc_.dos(), installCatalogue_);
  // Copied before the code is tested, because terminate passes the total on to the termination
  // screen.
  totalRequired_ = completion.totalRequired;
  terminationCode_ = completion.terminationCode;
  if (terminationCode_ != TerminationCode::Completed) return terminate();
  if (!completion.batchWritten()) {
    // An unconfirmed batch file is in place under its name, so the line saying that the
    // installation did not complete is left out for it.
    reportFailure(completion.batchFailure(), completion.batch.status != BatchStatus::NotConfirmed);
    return kBatchFileNotWritten;
  }
  pc_.screen().clear();
  return static_cast<int>(TerminationCode::Completed);
}

int Installer::terminate() {
  showTermination(pc_, specialKeys_, terminationCode_, existingCount_, totalRequired_);
  return static_cast<int>(terminationCode_);
}

// Returns true on Enter and false on Q or q, and clears the screen in both cases; other keys are
// ignored. The caller has not yet searched C:, so quitting here needs no cleaning up.
bool Installer::warnUnlocked(const std::vector<std::string>& warning) {
  platform::TextScreen& screen = pc_.screen();
  screen.clear();
  for (const std::string& line : warning) screen.writeLine(line);
  screen.newLine();
  screen.writeLine("Press ENTER to go on, or Q to quit with nothing changed.");
  screen.showCursor(true);
  pc_.beep();
  platform::Key key;
  for (;;) {
    if (specialKeys_.poll(pc_, key) != Polled::Ordinary) continue;
    if (key.isChar(platform::ch::Enter)) break;
    if (key.isChar('q') || key.isChar('Q')) {
      screen.clear();
      return false;
    }
  }
  screen.clear();
  return true;
}

// Does not wait for a key: the text stays on the screen, with the cursor visible below it, while
// the caller returns its status.
void Installer::reportFailure(const std::vector<std::string>& cause, bool didNotComplete) {
  platform::TextScreen& screen = pc_.screen();
  screen.clear();
  for (const std::string& line : cause) screen.writeLine(line);
  if (didNotComplete) screen.writeLine("The installation process DID NOT COMPLETE.");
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
