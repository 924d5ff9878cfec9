#include "configurator/commit/minidisks.h"

#include "configurator/commit/allocate.h"
#include "configurator/commit/file_access.h"

namespace commit {
namespace {

using config::device::blockCount;
using config::device::changedMark;
using config::device::driveId;
using config::device::virtualAddress;

constexpr uint32_t kBlockBytes = 512;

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

}  // namespace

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

std::vector<Finding> systemFileProblems(const platform::Dos& dos,
                                        const config::Configuration& configuration) {
  std::vector<Finding> lines;
  for (int index : kSearchedSystemFiles) {
    const std::string& file = configuration.setting(index);
    const std::string_view name = config::trimRight(file);
    const FileProbe probe = probeFile(dos, file);
    switch (probe.state) {
      case FileState::Found:
        break;
      case FileState::NotFound:
        lines.push_back(Finding{systemFileLine(file, probe.error), -1, 0, index});
        break;
      case FileState::DriveNotReady:
        lines.push_back(Finding{
            "Drive " + std::string(name.substr(0, 1)) + " not ready for file " + std::string(name),
            -1, 0, index});
        break;
    }
  }
  return lines;
}

std::vector<MinidiskFile> minidiskFiles(const platform::Dos& dos,
                                        const config::Configuration& configuration) {
  std::vector<MinidiskFile> files;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      if (!configuration.isMinidisk(slot, e)) continue;
      MinidiskFile file{slot,
                        e,
                        minidiskFileName(configuration, slot, e),
                        requestedBlocks(configuration.entry(slot, e)[blockCount]),
                        {}};
      file.probe = probeFile(dos, file.name);
      files.push_back(std::move(file));
    }
  }
  return files;
}

std::string minidiskFileProblem(const config::Configuration& configuration,
                                const MinidiskFile& file) {
  if (file.right()) return "";
  const config::Entry& minidisk = configuration.entry(file.slot, file.entry);
  const std::string about = "User " + configuration.userId(file.slot) + " minidisk " +
                            minidisk[virtualAddress] + ": " + file.name;
  const std::string requested = " the " + std::to_string(file.requested) + " blocks requested";
  switch (file.probe.state) {
    case FileState::NotFound:
      return about + " does not exist";
    case FileState::DriveNotReady:
      return about + ": drive " + minidisk[driveId] + " not ready";
    case FileState::Found:
      break;
  }
  const std::string blocks = " has " + std::to_string(file.probe.blocks) + " blocks, ";
  if (file.probe.blocks < file.requested) return about + blocks + "fewer than" + requested;
  return about + blocks + "more than" + requested + " (a minidisk file is never made smaller)";
}

void searchSystemFiles(forms::Forms& forms, const config::Configuration& configuration,
                       bool& problemReported) {
  forms.showBanner(" SEARCHING FOR KORVA SYSTEM FILES ", 23);
  platform::TextScreen& screen = forms.screen();
  screen.writeLine(" ");
  for (int index : kSearchedSystemFiles) {
    const std::string& file = configuration.setting(index);
    const FileCheck check = checkFileAccess(forms, file, problemReported);
    if (check.result != FileAccess::NotFound) continue;
    screen.writeLine(systemFileLine(file, check.error));
  }
}

void allocateMinidisks(forms::Forms& forms, config::Configuration& configuration,
                       bool& problemReported, AllocatedFiles* allocated) {
  forms.showBanner(" ALLOCATING MINIDISKS ", 29);
  platform::TextScreen& screen = forms.screen();
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const config::Entry& minidisk = configuration.entry(slot, e);
      if (!configuration.isMinidisk(slot, e) || minidisk[changedMark] != "C") continue;

      std::string& name = configuration.setting(config::setting::checkedFileName);
      name = minidiskFileName(configuration, slot, e);
      const FileCheck check = checkFileAccess(forms, name, problemReported);
      const uint32_t requested = requestedBlocks(minidisk[blockCount]);

      if (check.result == FileAccess::Ignored) continue;
      if (check.result == FileAccess::NotFound) {
        printHeading(screen, configuration, slot, minidisk, problemReported);
        screen.writeLine("This minidisk file does not exist on the specified disk drive.");
      } else {
        if (check.blocks == requested) continue;
        printHeading(screen, configuration, slot, minidisk, problemReported);
        if (check.blocks > requested) {
          screen.writeLine("WARNING - Configurator will not decrease the size of a minidisk file");
          continue;
        }
        screen.writeLine("The actual minidisk file is smaller than the new requested size.");
      }
      screen.writeLine("Do you want to allocate the space now? Y/N");
      problemReported = true;
      if (forms.readYesOrNo() && extendMinidisk(forms, name, requested, problemReported) &&
          allocated) {
        (check.result == FileAccess::NotFound ? allocated->created : allocated->enlarged)
            .push_back(name);
      }
    }
  }
}

bool extendMinidisk(forms::Forms& forms, std::string_view name, uint32_t blocks,
                    bool& problemReported) {
  platform::TextScreen& screen = forms.screen();
  for (;;) {
    int result = allocation::Done;
    screen.flush();  // reserving the space may take long
    allocateMinidiskFile(forms.pc().dos(), name, kBlockBytes, blocks, result);
    if (result == allocation::Done) return true;
    problemReported = true;
    switch (result) {
      case allocation::CannotCreate:
        screen.writeLine("Too many files or invalid drive ID");
        return false;
      case allocation::DiskFull:
        screen.writeLine("Insufficient disk space for allocation.");
        return false;
      case allocation::NotReady:
        screen.writeLine("Disk not ready. Do you wish to retry?");
        break;
      case allocation::WriteProtected:
        screen.writeLine("Disk write protected. Do you wish to retry? Y/N");
        break;
      case allocation::OtherError:
        screen.writeLine("Bad disk, or disk not formatted. Do you wish to retry? Y/N");
        break;
      default:  // a bad record length: cannot happen with 512, and retrying would not help
        return false;
    }
    if (!forms.readYesOrNo()) return false;
  }
}

}  // namespace commit
