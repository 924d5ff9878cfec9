#include "configurator/flow/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

#include "configurator/commit/allocate.h"
#include "configurator/commit/checks.h"
#include "configurator/commit/minidisks.h"
#include "configurator/config/loader.h"
#include "configurator/config/rules.h"
#include "configurator/config/writer.h"
#include "configurator/flow/field_checks.h"
#include "configurator/flow/json_schema.h"
#include "configurator/screens/field_rules.h"

namespace flow {
namespace {

using config::Configuration;
namespace device = config::device;
namespace setting = config::setting;

constexpr int kGoOn = -1;
constexpr size_t kLargestJson = 4 * 1024 * 1024;  // the largest configuration is under 200 KB
constexpr const char* kMask = "********";

// The configuration file a command works on: CONFIG.1KR on C:, or the file named, seen as a file
// on a drive of its own folder so that it is read and replaced as END does it.
struct ConfigFile {
  std::optional<platform::Dos> own;  // the named file's folder as C:
  const platform::Dos* drives = nullptr;
  std::string name;   // the DOS name on that drive
  std::string shown;  // as the user named it
  const platform::Dos& dos() const { return own ? *own : *drives; }
};

ConfigFile configFile(const platform::Dos& drives, const std::string& path) {
  if (path.empty())
    return {std::nullopt, &drives, std::string(config::kConfigFileName),
            std::string(config::kConfigFileName)};
  const std::filesystem::path host(path);
  platform::Dos::Folders folders;
  folders[2] = host.has_parent_path() ? host.parent_path() : std::filesystem::path(".");
  return {platform::Dos(folders), nullptr, host.filename().string(), path};
}

// The loader's lines without the blank ones it prints for spacing on the screen.
// The loader shows each record it skips as its 80 columns. A record can hold a password, and show
// and check need none: the records are left out, the messages stay.
bool isRecord(const std::string& line) {
  return line.size() == config::kRecordLength;
}

void printReport(const config::LoadReport& report, std::ostream& err) {
  for (const std::string& line : report.lines) {
    const std::string_view text = config::trimRight(line);
    if (!text.empty() && !isRecord(line)) err << text << "\n";
  }
}

enum class Missing { Defaults, Refused };

// kGoOn when the configuration holds the file (or the defaults, when there is none and that is
// allowed); otherwise the exit status, with the reason on `err`. The loader's lines go to `err`,
// or into `report` when the caller wants them.
int load(const ConfigFile& file, Configuration& c, config::Spacing spacing, Missing missing,
         std::ostream& err, config::LoadReport* report = nullptr) {
  config::setDefaults(c);
  const config::FileLoad loaded =
      config::inspectConfigurationFile(file.dos(), file.name, c, spacing);
  if (loaded.status == config::LoadStatus::Unreadable) {
    err << loaded.problem << "\n";
    return kCommandFileError;
  }
  if (missing == Missing::Refused && loaded.report.records == 0) {
    err << "Cannot read " << file.shown << ": "
        << (loaded.found ? "the file is empty" : "no such file") << "\n";
    return kCommandFileError;
  }
  if (loaded.status == config::LoadStatus::TooMany || report == nullptr) {
    printReport(loaded.report, err);
  } else {
    *report = loaded.report;
  }
  return loaded.status == config::LoadStatus::TooMany ? kCommandFileError : kGoOn;
}

// As the password panel compares: what was typed, in capitals, in a field of 8.
bool passwordMatches(const Configuration& c, std::string typed) {
  if (typed.size() > 8) return false;
  for (char& ch : typed)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return config::padTo(typed, 8) == c.configPassword;
}

int checkPassword(const Configuration& c, const PasswordSource& source, std::ostream& err) {
  const std::optional<std::string> typed = source ? source() : std::nullopt;
  if (!typed) {
    err << "The configurator password is needed: set KRVACON_PASSWORD or run on a terminal\n";
    return kCommandRefused;
  }
  if (!passwordMatches(c, *typed)) {
    err << "Password Not Correct\n";
    return kCommandRefused;
  }
  return kGoOn;
}

std::string userName(const Configuration& c, int slot) {
  return std::string(config::trimRight(c.userId(slot)));
}

// ---- show ----

const char* const kSettingLabels[] = {
    "Spool directory drive",
    "Spool files drive",
    "Maximum number of spool files",
    "CP/K60 nucleus",
    "CP I/O services",
    "Page dataset",
    "CP message",
    "Environment",
    "PC/K60 personality",
    "Terminal value specification program",
    "Terminal emulation program",
    "File conversion program",
    "Printer device address",
    "Terminal device address",
    "Autolog ID",
};

std::string labelled(std::string label, std::string_view value) {
  label.resize(std::max<size_t>(label.size() + 1, 43), ' ');
  return label + std::string(value);
}

std::string secret(std::string_view value, bool secrets) {
  if (screens::isBlank(value)) return "none";
  return secrets ? std::string(config::trimRight(value)) : kMask;
}

void show(const Configuration& c, bool secrets, std::ostream& out) {
  out << "System configuration\n";
  for (int k = 0; k <= setting::autologUserId; ++k) {
    std::string value(config::trimRight(c.systemSettings[k]));
    if (k == setting::autologUserId && value.empty()) value = "none";
    std::string number = std::to_string(k + 1);
    out << labelled(std::string(4 - number.size(), ' ') + number + " " + kSettingLabels[k], value)
        << "\n";
  }
  out << "System options\n"
      << labelled("     K60 Processor Control Session", c.processorControlOption) << "\n";
  out << labelled("Configurator password", secret(c.configPassword, secrets)) << "\n";
  const std::vector<int> slots = config::usedSlots(c);
  out << "Users: " << slots.size() << "\n";
  for (int slot : slots) {
    const config::Entry& environment = c.entry(slot, 0);
    std::string aipl(config::trimRight(environment[config::env::autoIplEnvironment]));
    out << "User " << userName(c, slot) << "\n"
        << labelled("  Password", secret(environment[config::env::logonPassword], secrets)) << "\n"
        << labelled("  Storage",
                    std::string(config::trimRight(environment[config::env::storageSize])) + "K")
        << "\n"
        << labelled("  Auto-IPL", aipl.empty() ? "none" : aipl) << "\n";
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const config::Entry& d = c.entry(slot, e);
      auto field = [&](int f) { return std::string(config::trimRight(d[f])); };
      if (c.isMinidisk(slot, e)) {
        out << labelled("  Minidisk " + field(device::virtualAddress),
                        "drive " + field(device::driveId) + ", " + field(device::blockCount) +
                            " blocks, mode " + field(device::accessMode) + ", file " +
                            commit::minidiskFileName(c, slot, e))
            << "\n"
            << labelled("", "read password " + secret(d[device::readSharePassword], secrets) +
                                ", write password " +
                                secret(d[device::writeSharePassword], secrets))
            << "\n";
      } else if (c.isLink(slot, e)) {
        out << labelled("  Link " + field(device::linkVirtualAddress),
                        "to " + field(device::ownerUserId) + " " +
                            field(device::ownerVirtualAddress) + ", mode " +
                            field(device::linkAccessMode))
            << "\n";
      }
    }
  }
}

// ---- check ----

std::string placeOf(const Configuration& c, const FieldProblem& p) {
  if (p.slot == config::kNone) {
    if (p.field == kOptionName) return "System options " + p.field;
    if (p.field == kPasswordName) return "Configurator password";
    return "System configuration " + p.field;
  }
  std::string place = "User " + userName(c, p.slot);
  if (p.entry == 0) return place + " " + p.field;
  const bool minidisk = c.isMinidisk(p.slot, p.entry);
  return place + (minidisk ? " minidisk " : " link ") +
         std::string(config::trimRight(config::deviceAddress(c, p.slot, p.entry))) + " " + p.field;
}

// The tokens not recognised, from the loader's lines.
std::vector<std::string> loaderFindings(const config::LoadReport& report) {
  std::vector<std::string> lines;
  for (const std::string& line : report.lines)
    if (!isRecord(line) && line.rfind("THE TOKEN ", 0) == 0) lines.push_back(line);
  return lines;
}

// ---- import ----

bool readJson(const ImportOptions& options, std::string& text, std::ostream& err) {
  std::ifstream file;
  std::istream* in = options.standardInput;
  if (options.json != "-") {
    file.open(options.json, std::ios::binary);
    in = &file;
  }
  if (in == nullptr || !*in) {
    err << "Cannot read " << options.json << ": " << std::strerror(errno) << "\n";
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  text.clear();
  while (in->read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in->gcount() > 0) {
    text.append(buffer.data(), static_cast<size_t>(in->gcount()));
    if (text.size() > kLargestJson) {
      err << "Cannot read " << options.json << ": larger than " << kLargestJson << " bytes\n";
      return false;
    }
  }
  if (in->bad()) {
    err << "Cannot read " << options.json << "\n";
    return false;
  }
  return true;
}

std::string allocationFailure(int result) {
  switch (result) {
    case commit::allocation::CannotCreate:
      return "too many files or invalid drive ID";
    case commit::allocation::DiskFull:
      return "insufficient disk space";
    case commit::allocation::NotReady:
      return "disk not ready";
    case commit::allocation::WriteProtected:
      return "disk write protected";
    default:
      return "bad disk, or disk not formatted";
  }
}

// Creates or enlarges what --allocate asks for and warns about the rest. False when an
// allocation failed.
bool minidiskFiles(const platform::Dos& drives, const Configuration& c, bool allocate,
                   std::ostream& out, std::ostream& err) {
  bool allocated = true;
  bool warned = false;
  for (const commit::MinidiskFile& file : commit::minidiskFiles(drives, c)) {
    if (file.right()) continue;
    const bool tooLarge =
        file.probe.state == commit::FileState::Found && file.probe.blocks > file.requested;
    if (!allocate || tooLarge) {
      err << "warning: " << commit::minidiskFileProblem(c, file) << "\n";
      warned = warned || !tooLarge;
      continue;
    }
    int result = commit::allocation::Done;
    commit::allocateMinidiskFile(drives, file.name, 512, file.requested, result);
    if (result == commit::allocation::Done) {
      out << file.name << " allocated: " << file.requested << " blocks\n";
      continue;
    }
    err << "User " << userName(c, file.slot) << " minidisk "
        << c.entry(file.slot, file.entry)[device::virtualAddress] << ": cannot allocate "
        << file.name << ": " << allocationFailure(result) << "\n";
    allocated = false;
  }
  if (warned)
    err << "warning: minidisk files left as they are (--allocate creates or enlarges them)\n";
  return allocated;
}

// Every writer of a drive holds the drive's lock from before it reads anything until the new file
// is flushed in its folder: another import or a configurator on the screens is then refused at
// once, before either has written anything. False when another holds it.
bool lockForImport(const ConfigFile& file, platform::DriveLock& lock, std::ostream& err) {
  if (file.dos().lockDrive('C', lock) != platform::DosError::InUse) return true;
  err << "Another configurator is using this drive.\n" << file.shown << " has not been changed.\n";
  return false;
}

}  // namespace

int showCommand(const platform::Dos& drives, const ShowOptions& options, std::ostream& out,
                std::ostream& err) {
  drives.rereadFolders();  // every file made before the command is seen
  Configuration c;
  const ConfigFile file = configFile(drives, options.file);
  if (int status = load(file, c, config::Spacing::Tokens, Missing::Defaults, err); status != kGoOn)
    return status;
  if (options.secrets)
    if (int status = checkPassword(c, options.password, err); status != kGoOn) return status;
  show(c, options.secrets, out);
  return kCommandDone;
}

int checkCommand(const platform::Dos& drives, const CheckOptions& options, std::ostream& out,
                 std::ostream& err) {
  drives.rereadFolders();  // every file made before the command is seen
  Configuration c;
  config::LoadReport report;
  if (int status = load(configFile(drives, options.file), c, config::Spacing::Tokens,
                        Missing::Refused, err, &report);
      status != kGoOn)
    return status;

  std::vector<std::string> findings = loaderFindings(report);
  for (const FieldProblem& p : checkConfigurationFields(c))
    findings.push_back(placeOf(c, p) + ": " + p.message);
  for (auto lines :
       {commit::systemFileProblems(drives, c), commit::linkProblems(c), commit::addressProblems(c)})
    findings.insert(findings.end(), lines.begin(), lines.end());
  if (!commit::autologUserDefined(c)) findings.push_back(commit::autologProblem(c));
  if (const std::optional<config::ValueTooLong> tooLong = config::findValueTooLong(c))
    // Without the value, which may be a password.
    findings.push_back("A value does not fit in columns 1 to 79 of its record: " +
                       (tooLong->userId.empty()
                            ? ""
                            : "user " + std::string(config::trimRight(tooLong->userId)) + ", ") +
                       "record " + std::string(config::trimRight(tooLong->record)));
  for (const commit::MinidiskFile& minidisk : commit::minidiskFiles(drives, c))
    if (std::string line = commit::minidiskFileProblem(c, minidisk); !line.empty())
      findings.push_back(line);

  for (const std::string& line : findings) out << line << "\n";
  return findings.empty() ? kCommandDone : kCommandRefused;
}

int exportCommand(const platform::Dos& drives, const ExportOptions& options, std::ostream& out,
                  std::ostream& err) {
  drives.rereadFolders();  // every file made before the command is seen
  Configuration c;
  const ConfigFile file = configFile(drives, options.file);
  // With the blanks each value was written with, so that import writes the same bytes again.
  if (int status = load(file, c, config::Spacing::AsWritten, Missing::Defaults, err);
      status != kGoOn)
    return status;
  if (int status = checkPassword(c, options.password, err); status != kGoOn) return status;
  out << exportConfiguration(c);
  return kCommandDone;
}

int importCommand(platform::Dos& drives, const ImportOptions& options, std::ostream& out,
                  std::ostream& err) {
  drives.rereadFolders();  // every file made before the command is seen
  ConfigFile file = configFile(drives, options.file);
  platform::DriveLock lock;
  if (!lockForImport(file, lock, err)) return kCommandFileError;
  const std::string unchanged = file.shown + " has not been changed.\n";
  std::string text;
  if (!readJson(options, text, err)) return kCommandFileError;

  JsonImport imported = importConfiguration(text);
  const Configuration& c = imported.configuration;
  std::vector<JsonProblem> problems = imported.problems;
  if (problems.empty()) {
    for (const FieldProblem& p : checkConfigurationFields(c))
      problems.push_back(JsonProblem{jsonPath(c, p.slot, p.entry, p.field), p.message});
    // The one END check that cannot be passed over.
    if (!commit::autologUserDefined(c))
      problems.push_back(
          JsonProblem{"/system/" + std::string(kSettingNames[setting::autologUserId]),
                      commit::autologProblem(c)});
  }
  if (!problems.empty()) {
    for (const JsonProblem& p : problems)
      err << (p.path.empty() ? "(JSON)" : p.path) << ": " << p.message << "\n";
    err << unchanged;
    return kCommandRefused;
  }

  Configuration current;
  if (int status = load(file, current, config::Spacing::Tokens, Missing::Defaults, err);
      status != kGoOn) {
    err << unchanged;
    return status;
  }
  if (int status = checkPassword(current, options.password, err); status != kGoOn) {
    err << unchanged;
    return status;
  }

  // What END lets the user pass over is said, and does not stop the import.
  for (auto lines : {commit::systemFileProblems(drives, c), commit::linkProblems(c)})
    for (const std::string& line : lines) err << "warning: " << line << "\n";
  if (!minidiskFiles(drives, c, options.allocate, out, err)) {
    err << unchanged;
    return kCommandFileError;
  }

  using Status = config::FileWrite::Status;
  const config::FileWrite written = config::writeConfigurationFile(file.dos(), c, file.name);
  const std::string reason(platform::describe(written.error));
  switch (written.status) {
    case Status::Written:
      out << file.shown << " written\n";
      return kCommandDone;
    case Status::NotConfirmed:
      err << file.shown << " written, but not confirmed on the disk: " << reason << "\n";
      return kCommandFileError;
    case Status::Failed:
      break;
  }
  err << written.step << ": " << reason << "\n" << unchanged;
  return kCommandFileError;
}

}  // namespace flow
