// import: a JSON configuration checked with the screens' rules and written as END writes it.

#include <algorithm>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

#include "configurator/commit/allocate.h"
#include "configurator/commit/checks.h"
#include "configurator/commit/drive_locks.h"
#include "configurator/commit/minidisks.h"
#include "configurator/config/files.h"
#include "configurator/config/user_table.h"
#include "configurator/config/writer.h"
#include "configurator/scripting/config_file.h"
#include "configurator/scripting/field_checks.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/password.h"
#include "configurator/scripting/replace.h"
#include "configurator/scripting/report.h"
#include "platform/dos/drive_lock.h"
#include "platform/dos/host_path.h"

namespace scripting {
namespace {

using config::Configuration;
namespace device = config::device;

// Empty on success, else why the JSON could not be read.
std::string readJson(const ImportOptions& options, std::string& text) {
  // Only the name "-" selects the stream; any other name goes to readFile under the same
  // kLargestJson limit.
  if (options.json != "-") return platform::host_path::readFile(options.json, kLargestJson, text);
  std::istream* in = options.standardInput;
  if (in == nullptr) return "no standard input";
  std::vector<char> buffer(64 * 1024);
  text.clear();
  // The last, short block makes read() fail although it delivered bytes, so gcount() is tested too
  // or the tail would be lost. With 70,000 bytes the first pass takes 65,536, the second fails but
  // appends 4,464, and the third gets 0 and ends the loop.
  while (in->read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in->gcount() > 0) {
    text.append(buffer.data(), static_cast<size_t>(in->gcount()));
    // Tested after each block, so an endless stream is given up at most one buffer past the limit.
    // importCommand recognises this case by the words "larger than" at the start, so the two must
    // change together.
    if (text.size() > kLargestJson) return "larger than " + std::to_string(kLargestJson) + " bytes";
  }
  // Reaching the end sets the fail bit as well, so only bad() tells a real read error from a
  // normal end.
  return in->bad() ? "a read error" : "";
}

// Creates or enlarges what --allocate asks for and warns about the rest. False when an
// allocation failed.
bool allocateOrWarn(const platform::Dos& drives, const Configuration& c, bool allocate,
                    std::ostream& out, std::ostream& err) {
  bool allocated = true;
  bool warned = false;
  // Gathers what the allocations below create, for the single flush after the loop.
  commit::NewNames newNames;
  for (const commit::MinidiskFile& file : commit::minidiskFiles(drives, c)) {
    if (file.right()) continue;
    const bool tooLarge =
        file.probe.state == commit::FileState::Found && file.probe.blocks > file.requested;
    // A file found with more blocks than requested is never cut down, even with --allocate. One of
    // 800 blocks where 500 are requested gets the warning and stays as it is.
    if (!allocate || tooLarge) {
      warn(err, commit::minidiskFileProblem(c, file));
      // Files that are too large are left out of this flag, because the closing hint offers
      // --allocate, which would not change them.
      warned = warned || !tooLarge;
      continue;
    }
    const commit::Allocation result = commit::allocateMinidiskFile(
        drives, file.name, config::kBlockBytes, file.requested, newNames);
    if (result == commit::Allocation::Done) {
      print(out, file.name + " allocated: " + std::to_string(file.requested) + " blocks");
      continue;
    }
    // A failure is recorded and the loop goes on, so one run reports every file that cannot be
    // allocated.
    fault(err, "User " + std::string(config::trimRight(c.userId(file.slot))) + " minidisk " +
                   c.entry(file.slot, file.entry)[device::virtualAddress] + ": cannot allocate " +
                   file.name + ": " + std::string(commit::allocationWords(result)));
    allocated = false;
  }
  // The new names are durable once their folders are flushed, once each.
  char drive = 0;
  // Runs even after a failed allocation, since other files may have been created before or after
  // it. A failed flush counts as a failed allocation, which keeps writeChecked from writing the
  // configuration.
  if (platform::DosError e = newNames.flush(drives, drive); e != platform::DosError::None) {
    fault(err, "cannot flush the folder of drive " + std::string(1, drive) +
                   " to the disk: " + std::string(platform::describe(e)));
    allocated = false;
  }
  if (warned) warn(err, "minidisk files left as they are (--allocate creates or enlarges them)");
  return allocated;
}

}  // namespace

// Checks in three stages: the problems of the JSON itself, then the field checks, then the
// findings of END. A stage runs only when the one before it found nothing, so later checks never
// judge values already known to be wrong. An empty result means the import may go on.
std::vector<JsonProblem> refusals(const platform::Dos& drives, const JsonImport& imported,
                                  std::vector<commit::Finding>& found) {
  const Configuration& c = imported.configuration;
  std::vector<JsonProblem> problems = imported.problems;
  if (!problems.empty()) return problems;
  for (const FieldProblem& p : checkConfigurationFields(c))
    problems.push_back(JsonProblem{valuePointer(c, p.place), p.message});
  if (!problems.empty()) return problems;
  // `found` keeps the findings that may be passed over as well; writeChecked later prints those as
  // warnings. It is left untouched when an earlier stage refuses.
  found = commit::endFindings(drives, c);
  for (const commit::Finding& f : found)
    if (!f.mayPassOver) problems.push_back(JsonProblem{valuePointer(c, f.place), f.line});
  return problems;
}

// Says what became of a lock: refused (false) when another holds it or it cannot be taken, a
// warning when the user asked to go on without a lock that cannot be taken.
static bool reportLock(platform::DosError locked, const platform::DriveLock& lock,
                       const std::string& where, bool own, const std::string& unchanged,
                       std::ostream& err) {
  // Only InUse and NotLocked stop the command. With any other result it goes on, and a lock that
  // is not held but gives a failure text is the one case that earns a warning.
  switch (locked) {
    case platform::DosError::InUse:
      // The file's own drive or folder is the one the user named; another is named here.
      fault(err, own ? std::string(config::kDriveInUse)
                     : where + " is in use. " + std::string(config::kDriveInUse));
      fault(err, unchanged);
      return false;
    case platform::DosError::NotLocked:
      fault(err, platform::lockRefusal(where, lock));
      fault(err, platform::kUnlockedHint);
      return false;
    default:
      break;
  }
  if (!lock.held() && !lock.failure().empty()) {
    warn(err, platform::lockWarning(where, lock));
    warn(err, platform::kUnlockedRisk);
  }
  return true;
}

// Locks drive C when the file is there, otherwise the host folder that holds it. The lock belongs
// to the caller and must outlive this call, as it covers everything up to the write.
bool lockFolderOf(const platform::Dos& drives, const ConfigFile& file, platform::DriveLock& lock,
                  std::ostream& err) {
  const std::string unchanged = file.shown() + " has not been changed.";
  if (file.onDriveC())
    return reportLock(drives.lockDrive('C', lock), lock, "Drive C:", true, unchanged, err);
  const std::filesystem::path host(file.path());
  // A bare name such as NEW.CFG has no parent path, so the current folder is locked as ".".
  const std::filesystem::path folder = host.has_parent_path() ? host.parent_path() : ".";
  return reportLock(lock.take(folder, drives.hostCalls, drives.goOnUnlocked), lock,
                    "The folder " + folder.string(), true, unchanged, err);
}

// Locks the drives of the minidisk files that allocateOrWarn may change. The lock on the
// configuration file is handed along, as the command already has it, and the new locks go into
// `locks`, which the caller must keep until the allocations are done.
bool lockAllocationDrives(const platform::Dos& drives, const Configuration& c,
                          const platform::DriveLock& fileLock,
                          std::vector<platform::DriveLock>& locks, const std::string& unchanged,
                          std::ostream& err) {
  std::vector<std::string> names;
  for (const commit::MinidiskFile& file : commit::minidiskFiles(drives, c))
    if (!file.right()) names.push_back(file.name);
  return commit::lockDrives(
      drives, commit::drivesOf(names), {&fileLock}, locks,
      [&](char drive, platform::DosError locked, const platform::DriveLock& lock) {
        // Passing false for `own` puts the drive's name in the message, since the user did not
        // name this drive on the command line.
        return reportLock(locked, lock, std::string("Drive ") + drive + ":", false, unchanged, err);
      });
}

// Loads the file about to be replaced into `current` and asks for its password. The text is loaded
// as written because keepBlanksOfUnchanged later copies the blanks from it. Any result other than
// kGoOn is the exit status of the command.
int checkCurrentFile(const ConfigFile& file, config::Configuration& current,
                     const PasswordSource& password, std::ostream& err) {
  config::LoadReport report;
  if (int status = loadConfigFile(file, current, config::Spacing::AsWritten, WhenEmpty::NewFile,
                                  err, report);
      status != kGoOn)
    return status;
  // A named file that holds something, but not one record of a configuration, is some other
  // file named by mistake (the JSON itself, say): it has no password to guard it, and is kept.
  if (!file.onDriveC() && report.records > 0 && report.known == 0) {
    fault(err, "cannot write " + file.shown() + ": it is not a configuration file");
    return kCommandFileError;
  }
  // The password asked for is the one in the existing file, not the one the JSON brings.
  return checkPassword(current, password, err);
}

// Expects a configuration that refusals() has let through, with the locks already taken. The
// minidisk files come first and the configuration last, so a failed allocation leaves the
// configuration file as it was.
int writeChecked(const platform::Dos& drives, const ConfigFile& file, const Configuration& c,
                 const std::vector<commit::Finding>& found, std::string_view image,
                 config::history::Writer writer, bool allocate, std::ostream& out,
                 std::ostream& err) {
  const std::string unchanged = file.shown() + " has not been changed.";
  // What END lets the user pass over is said, and does not stop the write.
  for (const commit::Finding& f : found)
    if (f.mayPassOver) warn(err, f.line);
  if (!allocateOrWarn(drives, c, allocate, out, err)) {
    fault(err, unchanged);
    return kCommandFileError;
  }
  // An earlier version that could not be kept in the history only causes a warning; the exit
  // status does not depend on it.
  auto notKept = [&](const config::history::Kept& kept) {
    if (!kept.problem.empty()) warn(err, config::history::notKeptMessage(file.shown(), kept));
  };

  if (!file.onDriveC()) {
    using Status = platform::host_path::Replaced::Status;
    const config::history::Place place = config::history::Place::hostFile(drives, file.path());
    config::history::Kept kept;
    // The history copy is made by the callback, inside the replacement, and `kept` carries its
    // outcome to the branches below.
    const platform::host_path::Replaced replaced = platform::host_path::replaceFile(
        file.path(), image, drives.hostCalls, [&] { kept = config::history::keep(place, writer); });
    if (replaced.status == Status::Written) {
      notKept(kept);
      print(out, file.shown() + " written");
      return kCommandDone;
    }
    // The new text is in place here, so the "has not been changed" line would be wrong, but the
    // status still reports an error.
    if (replaced.status == Status::NotConfirmed) {
      notKept(kept);
      fault(err, file.shown() + " written, but not confirmed on the disk: " + replaced.reason);
      return kCommandFileError;
    }
    // The file was not replaced, so the history entry made for this write is withdrawn again.
    config::history::takeBack(place, kept);
    fault(err, "cannot write " + file.shown() + ": " + replaced.reason);
    fault(err, unchanged);
    return kCommandFileError;
  }

  using Status = config::FileWrite::Status;
  // On drive C the writer sees to the history itself and returns only the problem text. It is put
  // into a Kept so that notKept serves both branches.
  const config::FileWrite written =
      config::writeConfigurationImage(drives, image, config::kConfigFileName, writer);
  const std::string reason(platform::describe(written.error));
  config::history::Kept kept;
  kept.problem = written.notKept;
  switch (written.status) {
    case Status::Written:
      notKept(kept);
      print(out, file.shown() + " written");
      return kCommandDone;
    case Status::NotConfirmed:
      notKept(kept);
      fault(err, file.shown() + " written, but not confirmed on the disk: " + reason);
      return kCommandFileError;
    // Leaves the switch for the messages below, which name the step that failed and say that the
    // file is unchanged.
    case Status::Failed:
      break;
  }
  fault(err, written.step + ": " + reason);
  fault(err, unchanged);
  return kCommandFileError;
}

// The order matters: lock the target, read and check the JSON, check the password of the current
// file, restore blanks, lock the allocation drives, write. Both kinds of lock are local variables
// here, so they are held until writeChecked has returned.
int importCommand(const platform::Dos& drives, const ImportOptions& options, std::ostream& out,
                  std::ostream& err) {
  const ConfigFile file(drives, options.file);
  const std::string unchanged = file.shown() + " has not been changed.";
  if (file.standardInput()) {
    fault(err, "import writes FILE: it cannot be - (standard input)");
    return kCommandFileError;
  }
  platform::DriveLock lock;
  if (!lockFolderOf(drives, file, lock, err)) return kCommandFileError;
  std::string text;
  if (std::string problem = readJson(options, text); !problem.empty()) {
    // Beyond the limit, the JSON is refused as any other JSON is.
    const bool tooLarge = problem.rfind("larger than", 0) == 0;
    if (tooLarge)
      fault(err, "(JSON): " + problem);
    else
      fault(err, "cannot read " +
                     (options.json == "-" ? std::string("standard input") : options.json) + ": " +
                     problem);
    fault(err, unchanged);
    // JSON that is too large counts as refused content, while JSON that cannot be read counts as a
    // file error.
    return tooLarge ? kCommandRefused : kCommandFileError;
  }

  JsonImport imported = importConfiguration(text);
  std::vector<commit::Finding> found;
  if (const std::vector<JsonProblem> problems = refusals(drives, imported, found);
      !problems.empty()) {
    for (const JsonProblem& p : problems)
      fault(err, (p.path.empty() ? "(JSON)" : p.path) + ": " + p.message);
    fault(err, unchanged);
    return kCommandRefused;
  }

  // The file being replaced: its password guards it, and its values keep their blanks where the
  // JSON leaves them unchanged.
  Configuration current;
  if (int status = checkCurrentFile(file, current, options.password, err); status != kGoOn) {
    fault(err, unchanged);
    return status;
  }
  Configuration& c = imported.configuration;
  // Must come before encodeConfiguration below, because the image is made from `c` as it stands
  // then.
  keepBlanksOfUnchanged(c, current);
  std::vector<platform::DriveLock> allocationLocks;
  // Without --allocate no minidisk file is changed, so their drives need no lock.
  if (options.allocate && !lockAllocationDrives(drives, c, lock, allocationLocks, unchanged, err))
    return kCommandFileError;
  return writeChecked(drives, file, c, found, config::encodeConfiguration(c),
                      config::history::Writer::Import, options.allocate, out, err);
}

}  // namespace scripting
