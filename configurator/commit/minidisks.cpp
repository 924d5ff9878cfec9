#include "configurator/commit/minidisks.h"

#include <cctype>

#include "configurator/commit/write.h"
#include "configurator/config/files.h"

namespace commit {
namespace {

using config::device::blockCount;
using config::device::changedMark;
using config::device::driveId;
using config::device::virtualAddress;
using Fit = MinidiskFile::Fit;

void printHeading(platform::TextScreen& screen, const config::Configuration& configuration,
                  int slot, const config::Entry& minidisk, bool& problemReported) {
  screen.writeLine(" ");
  screen.writeLine("USER==>" + configuration.userId(slot));
  screen.writeLine(std::string(7, ' ') + "MINIDISK " + minidisk[virtualAddress] + " ON DRIVE " +
                   minidisk[driveId] + " REQUESTED " + minidisk[blockCount] + " BLOCKS OF STORAGE");
  problemReported = true;
}

// Every failure but a drive that is not ready is "not found", as on DOS, where a bad name or a
// folder of the name cannot be opened either. Only what DOS never had is named as such: a pipe or
// device in place of the file, or a link out of the drive.
std::string systemFileLine(const std::string& file, platform::DosError error) {
  if (error == platform::DosError::NotAFile || error == platform::DosError::LinkRefused)
    return "File " + file + " cannot be read: " + std::string(platform::describe(error));
  return "File " + file + " not found";
}

// The screen's line for a failed allocation, made from its words.
std::string allocationLine(Allocation outcome) {
  std::string line(allocationWords(outcome));
  line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  switch (outcome) {
    case Allocation::CannotCreate:
      return line;
    case Allocation::DiskFull:
      return line + " for allocation.";
    case Allocation::NotReady:
      return line + ". Do you wish to retry?";
    default:
      return line + ". Do you wish to retry? Y/N";
  }
}

// Whether `lock` is held, or went without a word (no lock is needed there).
bool lockTaken(platform::DosError error, const platform::DriveLock& lock) {
  return error == platform::DosError::None && (lock.held() || lock.failure().empty());
}

// Whether END may allocate on `drive` after trying its lock: when it holds it, or when the lock
// cannot be taken, the user allowed that (KORVA_UNLOCKED=1) and says to go on, which `declined`
// tells apart from the screen having said why not.
bool mayAllocateOn(forms::Forms& forms, char drive, platform::DosError error,
                   const platform::DriveLock& lock, bool& declined) {
  if (lockTaken(error, lock)) return true;
  platform::TextScreen& screen = forms.screen();
  const std::string where = std::string("Drive ") + drive + ":";
  switch (error) {
    case platform::DosError::InUse:
      screen.writeLine(where + " is in use. " + std::string(config::kDriveInUse));
      return false;
    case platform::DosError::None:
      // Going on without the lock, as the user asked: said, and asked once more.
      screen.writeLine("Warning: " + platform::lockWarning(where, lock));
      screen.writeLine(platform::kUnlockedRisk);
      screen.writeLine("OK to go on? Y/N");
      declined = !forms.readYesOrNo();
      return !declined;
    default:
      screen.writeLine(platform::lockRefusal(where, lock));
      return false;
  }
}

// Before END allocates `name`: locks its drive unless END has settled it. False when END may not
// allocate there, the screen having said why.
bool lockForAllocation(forms::Forms& forms, std::string_view name, AllocationLocks& locks) {
  const std::string drive = drivesOf({std::string(name)});
  if (drive.empty() || locks.settled.find(drive[0]) != std::string::npos) return true;
  bool may = true;
  bool declined = false;
  lockDrives(forms.pc().dos(), drive, {locks.runLock}, locks.taken,
             [&](char letter, platform::DosError error, const platform::DriveLock& lock) {
               may = mayAllocateOn(forms, letter, error, lock, declined);
               if (may) locks.settled += letter;
               return may;
             });
  return may;
}

}  // namespace

std::optional<Finding> systemFileProblem(const config::Configuration& configuration, int index,
                                         const FileProbe& probe) {
  const std::string& file = configuration.setting(index);
  const config::Place place = config::Configuration::settingPlace(index);
  switch (probe.state) {
    case FileState::Found:
      break;
    case FileState::NotFound:
      return Finding{systemFileLine(file, probe.error), place};
    case FileState::DriveNotReady:
      return Finding{driveNotReadyLine(file), place};
  }
  return std::nullopt;
}

std::vector<Finding> systemFileProblems(const platform::Dos& dos,
                                        const config::Configuration& configuration) {
  std::vector<Finding> lines;
  for (int index : kSearchedSystemFiles)
    if (std::optional<Finding> problem =
            systemFileProblem(configuration, index, probeFile(dos, configuration.setting(index))))
      lines.push_back(std::move(*problem));
  return lines;
}

void searchSystemFiles(forms::Forms& forms, const config::Configuration& configuration,
                       bool& problemReported) {
  const EndStep& step = kEndSteps[0];
  static_assert(kEndSteps[0].check == EndCheck::SystemFiles);
  forms.showBanner(step.banner, step.bannerColumn);
  platform::TextScreen& screen = forms.screen();
  screen.writeLine(" ");
  for (int index : kSearchedSystemFiles) {
    // A drive that is not ready has been said with its question already.
    const FileCheck check = checkFileAccess(forms, configuration.setting(index), problemReported);
    if (check.result != FileAccess::NotFound) continue;
    screen.writeLine(systemFileProblem(configuration, index, probeOf(check))->line);
  }
}

uint32_t requestedBlocks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    if (value > 100'000'000) break;  // far beyond any drive; stops the count from wrapping
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

std::string minidiskFileName(const config::Configuration& configuration, int slot, int entry) {
  const config::Entry& minidisk = configuration.entry(slot, entry);
  const std::string& userId = configuration.userId(slot);
  return minidisk[driveId] + ":" + userId.substr(0, userId.find(' ')) + "." +
         minidisk[virtualAddress];
}

Fit MinidiskFile::fit() const {
  switch (probe.state) {
    case FileState::NotFound:
      return Fit::Missing;
    case FileState::DriveNotReady:
      return Fit::DriveNotReady;
    case FileState::Found:
      break;
  }
  if (probe.blocks < requested) return Fit::Smaller;
  if (probe.blocks > requested) return Fit::Larger;
  return Fit::Right;
}

MinidiskFile minidiskFileOf(const config::Configuration& configuration, int slot, int entry) {
  return MinidiskFile{slot,
                      entry,
                      minidiskFileName(configuration, slot, entry),
                      requestedBlocks(configuration.entry(slot, entry)[blockCount]),
                      {}};
}

std::vector<MinidiskFile> minidiskFiles(const platform::Dos& dos,
                                        const config::Configuration& configuration) {
  std::vector<MinidiskFile> files;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      if (!configuration.isMinidisk(slot, e)) continue;
      MinidiskFile file = minidiskFileOf(configuration, slot, e);
      file.probe = probeFile(dos, file.name);
      files.push_back(std::move(file));
    }
  }
  return files;
}

std::string minidiskFileProblem(const config::Configuration& configuration,
                                const MinidiskFile& file) {
  const config::Entry& minidisk = configuration.entry(file.slot, file.entry);
  const std::string about = "User " + configuration.userId(file.slot) + " minidisk " +
                            minidisk[virtualAddress] + ": " + file.name;
  const std::string requested = " the " + std::to_string(file.requested) + " blocks requested";
  const std::string blocks = " has " + std::to_string(file.probe.blocks) + " blocks, ";
  switch (file.fit()) {
    case Fit::Right:
      return "";
    case Fit::Missing:
      return about + " does not exist";
    case Fit::DriveNotReady:
      return about + ": drive " + minidisk[driveId] + " not ready";
    case Fit::Smaller:
      return about + blocks + "fewer than" + requested;
    case Fit::Larger:
      break;
  }
  return about + blocks + "more than" + requested + " (a minidisk file is never made smaller)";
}

void allocateMinidisks(forms::Forms& forms, const config::Configuration& configuration,
                       bool& problemReported, AllocatedFiles* allocated, NewNames* newNames,
                       AllocationLocks* locks) {
  forms.showBanner(" ALLOCATING MINIDISKS ", 29);
  platform::TextScreen& screen = forms.screen();
  NewNames ownNames;
  NewNames& names = newNames ? *newNames : ownNames;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const config::Entry& minidisk = configuration.entry(slot, e);
      if (!configuration.isMinidisk(slot, e) || minidisk[changedMark] != "C") continue;

      MinidiskFile file = minidiskFileOf(configuration, slot, e);
      file.probe = probeOf(checkFileAccess(forms, file.name, problemReported));
      const Fit fit = file.fit();
      if (fit == Fit::Right || fit == Fit::DriveNotReady) continue;  // not ready: ignored
      printHeading(screen, configuration, slot, minidisk, problemReported);
      if (fit == Fit::Larger) {
        screen.writeLine("WARNING - Configurator will not decrease the size of a minidisk file");
        continue;
      }
      screen.writeLine(fit == Fit::Missing
                           ? "This minidisk file does not exist on the specified disk drive."
                           : "The actual minidisk file is smaller than the new requested size.");
      screen.writeLine("Do you want to allocate the space now? Y/N");
      if (forms.readYesOrNo() &&
          extendMinidisk(forms, file.name, file.requested, problemReported, &names, locks) &&
          allocated)
        (fit == Fit::Missing ? allocated->created : allocated->enlarged).push_back(file.name);
    }
  }
  if (!newNames) flushNewNames(forms, ownNames, problemReported);
}

bool lockMinidiskDrives(forms::Forms& forms, const config::Configuration& configuration,
                        AllocationLocks& locks) {
  // The files END will offer to create or enlarge, as the drives hold them now; one on a drive
  // that is not ready is asked about, and may be allocated once it is.
  forms.screen().flush();  // looking at the drives may take long
  std::vector<std::string> names;
  for (const MinidiskFile& file : minidiskFiles(forms.pc().dos(), configuration)) {
    const Fit fit = file.fit();
    if (configuration.entry(file.slot, file.entry)[changedMark] == "C" &&
        (fit == Fit::Missing || fit == Fit::Smaller || fit == Fit::DriveNotReady))
      names.push_back(file.name);
  }
  std::string drives = drivesOf(names);
  std::erase_if(drives, [&](char drive) { return locks.settled.find(drive) != std::string::npos; });
  if (drives.empty()) return true;
  bool declined = false;
  const bool locked =
      lockDrives(forms.pc().dos(), drives, {locks.runLock}, locks.taken,
                 [&](char drive, platform::DosError error, const platform::DriveLock& lock) {
                   if (!lockTaken(error, lock)) {
                     forms.showBanner(" ALLOCATING MINIDISKS ", 29);
                     forms.screen().writeLine(" ");
                     if (!mayAllocateOn(forms, drive, error, lock, declined)) {
                       if (!declined)
                         forms.screen().writeLine(error == platform::DosError::InUse
                                                      ? "No minidisk file was created or enlarged."
                                                      : platform::kUnlockedHint);
                       return false;
                     }
                   }
                   locks.settled += drive;
                   return true;
                 });
  if (locked) return true;
  locks.taken.clear();
  if (!declined) reportNotWritten(forms);
  return false;
}

bool extendMinidisk(forms::Forms& forms, std::string_view name, uint32_t blocks,
                    bool& problemReported, NewNames* newNames, AllocationLocks* locks) {
  platform::TextScreen& screen = forms.screen();
  NewNames ownNames;
  for (;;) {
    // Each time: a drive that was not ready may be ready now.
    if (locks && !lockForAllocation(forms, name, *locks)) {
      screen.writeLine("This minidisk file was not created or enlarged.");
      problemReported = true;
      return false;
    }
    screen.flush();  // reserving the space may take long
    const Allocation result = allocateMinidiskFile(forms.pc().dos(), name, config::kBlockBytes,
                                                   blocks, newNames ? *newNames : ownNames);
    if (result == Allocation::Done) {
      if (!newNames) flushNewNames(forms, ownNames, problemReported);
      return true;
    }
    problemReported = true;
    // A bad record length cannot happen with 512, and a retry would not help.
    if (result == Allocation::BadRecordLength) return false;
    screen.writeLine(allocationLine(result));
    switch (result) {
      case Allocation::NotReady:
      case Allocation::WriteProtected:
      case Allocation::OtherError:
        break;
      default:  // no space, or no name: a retry cannot help
        return false;
    }
    if (!forms.readYesOrNo()) return false;
  }
}

void flushNewNames(forms::Forms& forms, NewNames& newNames, bool& problemReported, char except) {
  char drive = 0;
  const platform::DosError e = newNames.flush(forms.pc().dos(), drive, except);
  if (e == platform::DosError::None) return;
  problemReported = true;
  forms.screen().writeLine("New files on drive " + std::string(1, drive) +
                           " not confirmed on the disk: " + std::string(platform::describe(e)));
}

}  // namespace commit
