#include "installer/unattended.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <string_view>
#include <system_error>

#include "installer/catalogue.h"
#include "installer/copy_batch.h"
#include "installer/installer.h"
#include "installer/rename_dialog.h"
#include "installer/space_check.h"
#include "installer/termination.h"
#include "platform/cli/control_escape.h"

namespace installer {
namespace {

constexpr int kFreeSpaceUnreadable = static_cast<int>(TerminationCode::FreeSpaceUnreadable);

// The catalogue entry (0 to 7) of a name as DOS would match it, or none.
std::optional<size_t> installedFileNamed(const InstallCatalogue& catalogue, std::string_view text) {
  platform::DosName name;
  if (platform::parseDosName(text, name) != platform::DosError::None || name.drive != 'C')
    return std::nullopt;
  for (size_t i = 0; i < catalogue.entries.size(); ++i)
    if (catalogue.entries[i].fileName == name.fileName()) return i;
  return std::nullopt;
}

// The dialog's own words for a new name, quoted without its trailing blank.
std::string dialogMessage(std::string_view message) {
  while (message.ends_with(' ')) message.remove_suffix(1);
  return std::string(message);
}

// Why `newName` would not be taken, in the words of the rename dialog (its checks while typing and
// on Enter, then the rename's own); empty when it would. `taken` holds the new names of the renames
// checked before this one, which will exist on C: by the time this one is made.
std::string refusedNewName(const platform::Dos& dos, const InstallCatalogue& catalogue,
                           const std::string& typed, const std::vector<std::string>& taken) {
  for (char c : typed)
    if (!isNameCharacter(c)) return dialogMessage(kInvalidCharacter);
  std::string newName;
  for (char c : typed) newName += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  // Twelve cells: a longer name cannot be typed whole, and no DOS name is longer.
  if (newName.empty() || newName.size() > NameCells::kCells ||
      std::count(newName.begin(), newName.end(), '.') >= 2)
    return dialogMessage(kInvalidSyntax);
  if (isReservedForTheInstaller(catalogue, newName)) return std::string(kNotAKorvaName);
  if (isDeviceName(newName))
    return "Rename failed, " + std::string(renameFailureText(RenameError::InvalidName));

  auto failed = [](RenameError error) {
    return "Rename failed, " + std::string(renameFailureText(error));
  };
  platform::DosName name;
  std::optional<std::filesystem::path> path = dos.hostPath(newName);
  if (platform::parseDosName(newName, name) != platform::DosError::None || !path)
    return failed(RenameError::InvalidName);
  std::error_code ignored;
  if (std::filesystem::exists(std::filesystem::symlink_status(*path, ignored)) ||
      std::find(taken.begin(), taken.end(), name.fileName()) != taken.end())
    return failed(RenameError::FileExists);
  return "";
}

struct Rename {
  size_t entry;
  std::string newName;  // the DOS name, upper case
};

// Fills the catalogue's actions from the answers, or reports every fault and returns false.
bool takeAnswers(const platform::Dos& dos, const Answers& answers, InstallCatalogue& catalogue,
                 std::vector<Rename>& renames, const std::string& program, std::ostream& err) {
  bool refused = false;
  auto refuse = [&](const std::string& why) {
    err << program << ": " << why << "\n";
    refused = true;
  };
  std::array<int, kInstalledFiles> actions{};
  std::array<Status, kInstalledFiles> chosen{};
  std::vector<std::pair<size_t, std::string>> typedNames;  // entry, new name as given

  auto take = [&](const std::string& name, Status status) -> std::optional<size_t> {
    std::optional<size_t> entry = installedFileNamed(catalogue, name);
    if (!entry) {
      refuse(platform::escapeControls(name) + " is not a file the installer installs");
      return std::nullopt;
    }
    ++actions[*entry];
    chosen[*entry] = status;
    return entry;
  };
  for (const std::string& name : answers.save) take(name, Status::WillSave);
  for (const std::string& name : answers.replace) take(name, Status::WillReplace);
  for (const std::string& rename : answers.rename) {
    size_t equals = rename.find('=');
    if (equals == std::string::npos) {
      refuse("--rename " + platform::escapeControls(rename) + ": give NAME=NEW");
      continue;
    }
    if (std::optional<size_t> entry = take(rename.substr(0, equals), Status::Renamed))
      typedNames.emplace_back(*entry, rename.substr(equals + 1));
  }

  for (size_t i = 0; i < catalogue.entries.size(); ++i) {
    const CatalogueEntry& entry = catalogue.entries[i];
    const std::string name(entry.fileName);
    if (!entry.exists) {
      if (actions[i] > 0) refuse(name + " is not on C: and takes no action");
      continue;
    }
    if (actions[i] == 0 && (answers.saveAll || answers.replaceAll)) {
      actions[i] = 1;
      chosen[i] = answers.saveAll ? Status::WillSave : Status::WillReplace;
    }
    if (actions[i] == 0)
      refuse(name + " is on C: and has no action: --save, --replace or --rename " + name + "=NEW");
    else if (actions[i] > 1)
      refuse(name + " is given more than one action");
  }
  if (refused) return false;

  // Every rename is checked before the first is made, against C: as the earlier ones leave it.
  std::vector<std::string> taken;
  for (const auto& [entry, typed] : typedNames) {
    const std::string oldName(catalogue.entries[entry].fileName);
    if (std::string why = refusedNewName(dos, catalogue, typed, taken); !why.empty()) {
      refuse("cannot rename " + oldName + " to " + platform::escapeControls(typed) + ": " + why);
      continue;
    }
    platform::DosName name;
    platform::parseDosName(typed, name);
    taken.push_back(name.fileName());
    renames.push_back({entry, name.fileName()});
  }
  if (refused) return false;

  for (size_t i = 0; i < catalogue.entries.size(); ++i) {
    CatalogueEntry& entry = catalogue.entries[i];
    if (!entry.exists) continue;
    entry.status = chosen[i];
    entry.install = chosen[i] != Status::WillSave;
  }
  return true;
}

// Makes the renames; when one fails, those made before it are undone, so that a refusal leaves
// C: as it was.
bool makeRenames(const platform::Dos& dos, const InstallCatalogue& catalogue,
                 const std::vector<Rename>& renames, const std::string& program,
                 std::ostream& err) {
  for (size_t done = 0; done < renames.size(); ++done) {
    const Rename& rename = renames[done];
    std::string_view oldName = catalogue.entries[rename.entry].fileName;
    RenameError error = renameExistingFile(dos, oldName, rename.newName);
    if (error == RenameError::None) continue;
    err << program << ": cannot rename " << oldName << " to " << rename.newName
        << ": Rename failed, " << renameFailureText(error) << "\n";
    while (done-- > 0)
      dos.rename(renames[done].newName, catalogue.entries[renames[done].entry].fileName);
    return false;
  }
  return true;
}

// completeInstallation without the probe file and without the batch file: the free space the
// file system reports stands in for the probe.
Completion previewInstallation(const platform::Dos& dos, InstallCatalogue& catalogue) {
  Completion completion;
  completion.totalRequired = computeTotalRequired(catalogue);
  if (completion.totalRequired > 0) {
    uint64_t free = 0;
    if (dos.freeSpace('C', free) != platform::DosError::None) {
      completion.terminationCode = TerminationCode::FreeSpaceUnreadable;
      return completion;
    }
    if (free < uint64_t{probeBlocks(completion.totalRequired)} * kProbeRecordLength) {
      completion.terminationCode = TerminationCode::InsufficientSpace;
      return completion;
    }
  }
  bool anyToInstall = false;
  for (const CatalogueEntry& entry : catalogue.entries) anyToInstall |= entry.install;
  if (!anyToInstall) completion.terminationCode = TerminationCode::NothingToInstall;
  return completion;
}

// What a dry run would have done: the renames, then the copies of the batch file.
void printPreview(const InstallCatalogue& catalogue, const std::vector<Rename>& renames,
                  const std::string& program, std::ostream& out) {
  for (const Rename& rename : renames)
    out << program << ": would rename " << catalogue.entries[rename.entry].fileName << " to "
        << rename.newName << "\n";
  const auto included = includedLines(catalogue);
  for (size_t i = 0; i < batchLines.size(); ++i) {
    if (!included[i]) continue;
    std::string_view line = batchLines[i];
    if (line.starts_with("COPY ")) {
      line.remove_prefix(5);
      out << program << ": would copy " << line.substr(0, line.find(' ')) << " to C:\n";
    } else if (line.starts_with("RESTORE ")) {
      out << program << ": would restore A: to C:\n";
    }
  }
}

}  // namespace

int planInstallation(const platform::Dos& dos, const std::string& program, std::ostream& out,
                     std::ostream& err) {
  InstallCatalogue catalogue;
  Detection detection = detectExistingFiles(dos, catalogue);
  if (detection.error != platform::DosError::None) {
    err << program << ": " << detectionFailure(detection) << "\n";
    return kDetectionFailed;
  }
  uint64_t free = 0;
  platform::DosError freeError = dos.freeSpace('C', free);
  for (const CatalogueEntry& entry : catalogue.entries)
    if (entry.exists)
      out << std::left << std::setw(12) << entry.fileName << std::right << std::setw(12)
          << entry.existingSize << "  on C:\n";
  // With every file found saved: what the screens would probe for before anything is chosen.
  out << std::setw(24) << computeTotalRequired(catalogue)
      << "  bytes to install the files not on C:\n";
  if (freeError != platform::DosError::None) {
    err << program << ": the free space on C: cannot be read: " << platform::describe(freeError)
        << ".\n";
    return kFreeSpaceUnreadable;
  }
  out << std::setw(24) << free << "  bytes free on C:\n";
  return 0;
}

int runInstallation(const platform::Dos& dos, const Answers& answers, const std::string& program,
                    std::ostream& out, std::ostream& err) {
  // Held until the batch file is in place and flushed, from before C: is searched.
  DriveCLock locked;
  lockDriveC(dos, locked);
  for (const std::string& line : locked.lines) err << program << ": " << line << "\n";
  if (locked.status != 0) return locked.status;
  dos.watchFolders();  // C: is looked at again for the batch file's name
  InstallCatalogue catalogue;
  Detection detection = detectExistingFiles(dos, catalogue);
  if (detection.error != platform::DosError::None) {
    err << program << ": " << detectionFailure(detection) << "\n";
    return kDetectionFailed;
  }
  std::vector<Rename> renames;
  if (!takeAnswers(dos, answers, catalogue, renames, program, err) ||
      (!answers.dryRun && !makeRenames(dos, catalogue, renames, program, err))) {
    err << program << ": nothing on C: was changed.\n";
    return kAnswersRefused;
  }

  Completion completion =
      answers.dryRun ? previewInstallation(dos, catalogue) : completeInstallation(dos, catalogue);
  if (completion.terminationCode != TerminationCode::Completed) {
    for (const std::string& line : terminationReport(
             completion.terminationCode, detection.existingCount, completion.totalRequired))
      err << program << ": " << line << "\n";
  } else if (!completion.batchWritten()) {
    for (const std::string& line : completion.batchFailure())
      err << program << ": " << line << "\n";
    if (completion.batch.status != BatchStatus::NotConfirmed)
      err << program << ": The installation process DID NOT COMPLETE.\n";
  } else {
    std::optional<std::filesystem::path> path = dos.hostPath(kBatchFileName);
    if (answers.dryRun) printPreview(catalogue, renames, program, out);
    out << program << (answers.dryRun ? ": would write " : ": wrote ")
        << (path ? path->string() : std::string(kBatchFileName)) << "\n";
  }
  return completion.exitStatus();
}

}  // namespace installer
