// history: the versions of a configuration file that its writes replaced, listed, shown,
// exported and put back.

#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "configurator/config/files.h"
#include "configurator/config/history.h"
#include "configurator/config/loader.h"
#include "configurator/scripting/config_file.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/password.h"
#include "configurator/scripting/replace.h"
#include "configurator/scripting/report.h"
#include "platform/dos/host_path.h"

namespace scripting {
namespace {

using config::Configuration;
using config::history::Version;
using nlohmann::json;

// The history of C:'s file is found through the emulated drive, that of a named file through its
// host path. Standard input has neither, so callers turn it away first.
config::history::Place placeOf(const ConfigFile& file) {
  return file.onDriveC() ? config::history::Place::onDrive(file.drives(), config::kConfigFileName)
                         : config::history::Place::hostFile(file.drives(), file.path());
}

// The versions of FILE, or the exit status with the reason said.
int versionsOf(const ConfigFile& file, std::vector<Version>& versions, std::ostream& err) {
  if (file.standardInput()) {
    fault(err, "history needs a file: FILE cannot be - (standard input)");
    return kCommandFileError;
  }
  const config::history::Place place = placeOf(file);
  if (platform::DosError e = config::history::list(place, versions);
      e != platform::DosError::None) {
    fault(err, "cannot read the history of " + file.shown() + " (" + place.folderPath().string() +
                   "): " + std::string(platform::describe(e)));
    return kCommandFileError;
  }
  return kGoOn;
}

// Version `number`, or the exit status with the reason said.
int versionNumbered(const ConfigFile& file, int number, Version& version, std::ostream& err) {
  std::vector<Version> versions;
  if (int status = versionsOf(file, versions, err); status != kGoOn) return status;
  // The number comes straight from the command line, so zero and negative values are refused
  // before the cast to an unsigned type. An empty history refuses every number.
  if (number < 1 || static_cast<size_t>(number) > versions.size()) {
    fault(err, "no version " + std::to_string(number) + " in the history of " + file.shown() +
                   " (it holds " + std::to_string(versions.size()) + ")");
    return kCommandFileError;
  }
  // The list is newest first and numbers start at 1: version 1 is at index 0.
  version = versions[static_cast<size_t>(number) - 1];
  return kGoOn;
}

// The configuration a version holds; false when it holds none that can be used.
bool readVersion(const Version& version, Configuration& c, config::Spacing spacing,
                 config::LoadReport& report) {
  // The image is read over the defaults, as for a file. An overfull version is the one kind that
  // counts as unreadable; unknown tokens just leave their messages in the report.
  config::setDefaults(c);
  report = config::readConfigurationImage(version.bytes, c, spacing);
  return !report.tooMany;
}

// The file as it is now, quietly, for what the newest version differs from; false when there is
// nothing that can be read.
bool readCurrent(const ConfigFile& file, Configuration& c) {
  // A missing file is not a failure: its bytes stay empty and the defaults remain, so the newest
  // version is then compared with the defaults. Other read errors give false without a message, as
  // the listing goes on without this comparison.
  config::setDefaults(c);
  std::string bytes;
  if (file.onDriveC()) {
    platform::DosError e = file.drives().readFile(config::kConfigFileName, bytes);
    if (e != platform::DosError::None && e != platform::DosError::FileNotFound) return false;
  } else if (std::string problem =
                 platform::host_path::readFile(file.path(), config::kLargestFile, bytes);
             !problem.empty() && problem != "no such file") {
    return false;
  }
  return !config::readConfigurationImage(bytes, c, config::Spacing::Tokens).tooMany;
}

std::string timeText(std::time_t time, const char* format) {
  std::tm local{};
  ::localtime_r(&time, &local);
  char text[64];
  // strftime returns 0 when the text does not fit, and the buffer's content is then undefined, so
  // an empty text is given instead.
  return std::strftime(text, sizeof text, format, &local) ? std::string(text) : "";
}

// RFC 3339: the offset with its colon ("+01:00").
std::string isoTime(std::time_t time) {
  std::string text = timeText(time, "%Y-%m-%dT%H:%M:%S%z");
  // strftime writes the offset as "+0100"; a colon before the last two characters makes it
  // "+01:00". The size test leaves an empty text alone.
  if (text.size() > 2) text.insert(text.size() - 2, ":");
  return text;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// What `newer` changed against `older`, named and never shown: the users added and removed,
// the settings, devices and passwords changed.
std::vector<std::string> changes(const Configuration& older, const Configuration& newer) {
  // Both sides are compared in their export form, which has a key for each value and includes the
  // passwords. A changed password is noticed this way, while the result holds just the names of
  // what changed. A JSON error is thrown to the caller.
  const json before = json::parse(exportConfiguration(older));
  const json after = json::parse(exportConfiguration(newer));
  std::vector<std::string> said;
  std::vector<std::string> settings;
  // A key the older side lacks reads as null there and so counts as changed. This JSON type sorts
  // its keys, so the names come out in alphabetical order.
  for (const auto& [key, value] : after["system"].items())
    if (before["system"].value(key, json()) != value) settings.push_back(key);
  if (before["processorControlOption"] != after["processorControlOption"])
    settings.push_back("processorControlOption");
  if (!settings.empty()) said.push_back("settings changed: " + joined(settings));
  if (before["configPassword"] != after["configPassword"])
    said.push_back("configurator password changed");

  // Users are matched by USERID and not by their position in the array, so a user who merely moved
  // is not reported. A renamed user shows up as one added and one removed. If an id occurs twice,
  // emplace keeps the first.
  auto byUser = [](const json& users) {
    std::map<std::string, json> found;
    for (const json& user : users) found.emplace(user["userId"].get<std::string>(), user);
    return found;
  };
  const std::map<std::string, json> was = byUser(before["users"]);
  const std::map<std::string, json> is = byUser(after["users"]);
  std::vector<std::string> added, removed, passwords, devices, environments;
  for (const auto& [id, user] : is) {
    auto old = was.find(id);
    if (old == was.end()) {
      added.push_back(id);
      // A new user is named once as added; its values have nothing to be compared with.
      continue;
    }
    for (const auto& [key, value] : user.items()) {
      if (old->second.value(key, json()) == value) continue;
      if (key == "logonPassword")
        passwords.push_back(id);
      else if (key == "devices")
        devices.push_back(id);
      else if (environments.empty() || environments.back() != id)
        environments.push_back(id);
    }
  }
  for (const auto& [id, user] : was)
    if (!is.contains(id)) removed.push_back(id);
  if (!added.empty()) said.push_back("users added: " + joined(added));
  if (!removed.empty()) said.push_back("users removed: " + joined(removed));
  if (!environments.empty()) said.push_back("user settings changed: " + joined(environments));
  if (!devices.empty()) said.push_back("devices changed: " + joined(devices));
  if (!passwords.empty()) said.push_back("passwords changed: " + joined(passwords));
  return said;
}

// Walks the versions from newest to oldest and keeps the one before in `newer`. Version 1 is
// compared with the file as it is now, version 2 with version 1, and so on, which says what each
// replacing write changed. No password is asked for, as the changes are named without their
// values.
int listHistory(const ConfigFile& file, const HistoryOptions& options, std::ostream& out,
                std::ostream& err) {
  std::vector<Version> versions;
  if (int status = versionsOf(file, versions, err); status != kGoOn) return status;
  // Each version against the file that took its place: the next newer one, or the file now.
  Configuration newer;
  bool newerRead = readCurrent(file, newer);
  json listed = json::array();
  for (const Version& version : versions) {
    Configuration c;
    config::LoadReport report;
    bool read = readVersion(version, c, config::Spacing::Tokens, report);
    std::vector<std::string> what;
    try {
      if (read && newerRead) what = changes(c, newer);
    } catch (const json::exception&) {
      read = false;  // no text of a file can stop the listing
    }
    // One unreadable version spoils two comparisons: if version 2 cannot be read, both 2 and 3 say
    // this, and 4 is compared with 3 again.
    if (!read || !newerRead) what = {"cannot be compared"};
    if (options.json) {
      listed.push_back({{"number", version.number},
                        {"time", isoTime(version.time)},
                        {"writer", config::history::writerName(version.writer)},
                        {"user", version.user},
                        {"bytes", version.bytes.size()},
                        {"changes", what}});
    } else {
      std::string line = std::to_string(version.number) + "  " +
                         timeText(version.time, "%Y-%m-%d %H:%M:%S") + "  " +
                         std::string(config::history::writerName(version.writer));
      // Pads the line so that the user names stand in one column. A one-digit number, the time and
      // the gaps take 1 + 2 + 19 + 2 = 24 characters, which leaves 8 for the writer. The maximum
      // keeps a longer line from being cut.
      line.resize(std::max<size_t>(line.size(), 32), ' ');
      std::string summary;
      for (const std::string& part : what) summary += (summary.empty() ? "" : "; ") + part;
      print(out, line + "  " + version.user + "  " + (summary.empty() ? "no change" : summary));
    }
    // This has to come last, as `c` is moved from and must not be used afterwards.
    newer = std::move(c);
    newerRead = read;
  }
  // A host user name need not be UTF-8.
  if (options.json) out << listed.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  return kCommandDone;
}

// Show and export share the reading and the warnings and part at the verb. A version without
// records is not refused here, unlike in restore, and gives the defaults.
int showOrExport(const ConfigFile& file, const HistoryOptions& options, std::ostream& out,
                 std::ostream& err) {
  Version version;
  if (int status = versionNumbered(file, options.number, version, err); status != kGoOn)
    return status;
  Configuration c;
  config::LoadReport report;
  if (!readVersion(version, c, config::Spacing::Tokens, report)) {
    fault(err, "version " + std::to_string(options.number) + " of " + file.shown() +
                   " cannot be read: it is overfull");
    return kCommandFileError;
  }
  // Lines as long as a record are left out, since a record can hold a password.
  for (const std::string& line : report.lines)
    if (line.size() != config::kRecordLength && !config::trimRight(line).empty())
      warn(err, config::trimRight(line));
  // The version's own password guards it, as it guarded the file it was.
  if (options.verb == HistoryVerb::Export) {
    if (int status = checkPassword(c, options.password, err); status != kGoOn) return status;
    out << exportConfiguration(c);
    return kCommandDone;
  }
  // The rest is left to the code behind the show subcommand, so a version looks just like a file
  // shown directly. The password source goes along for --secrets.
  ShowOptions show;
  show.secrets = options.secrets;
  show.json = options.json;
  show.password = options.password;
  return showConfiguration(c, show, out, err);
}

// Writes a version back in steps: lock, pick the version, check its values, check the password of
// the file being replaced, lock the drives for allocation, write. All that can refuse comes before
// the write.
int restore(const ConfigFile& file, const HistoryOptions& options, std::ostream& out,
            std::ostream& err) {
  const std::string unchanged = file.shown() + " has not been changed.";
  if (file.standardInput()) {
    fault(err, "history restore writes FILE: it cannot be - (standard input)");
    return kCommandFileError;
  }
  // Locked before the history is read, because a write in between would renumber it: the version
  // the user knows as 1 would have become 2. The lock is held until this function returns.
  platform::DriveLock lock;
  if (!lockFolderOf(file.drives(), file, lock, err)) return kCommandFileError;
  Version version;
  if (int status = versionNumbered(file, options.number, version, err); status != kGoOn) {
    fault(err, unchanged);
    return status;
  }
  JsonImport restored;
  config::LoadReport report;
  // AsWritten is used because this reading is written back, whereas list and show read the bare
  // tokens. A version without records is refused, as writing it would replace the file with the
  // defaults.
  if (!readVersion(version, restored.configuration, config::Spacing::AsWritten, report) ||
      report.records == 0) {
    fault(err, "version " + std::to_string(options.number) + " of " + file.shown() +
                   (report.tooMany ? " is overfull" : " holds no configuration"));
    fault(err, unchanged);
    return kCommandFileError;
  }
  // A reference and not a copy, so the configuration that was checked is the one locked for and
  // written.
  const Configuration& c = restored.configuration;
  std::vector<commit::Finding> found;
  // The problems stop the restore; `found` is filled as well and handed on to writeChecked.
  if (const std::vector<JsonProblem> problems = refusals(file.drives(), restored, found);
      !problems.empty()) {
    for (const JsonProblem& p : problems)
      fault(err, "version " + std::to_string(options.number) + ": " +
                     (p.path.empty() ? "" : p.path + ": ") + p.message);
    fault(err, unchanged);
    return kCommandRefused;
  }
  // The file being replaced guards itself with its password, as for import.
  Configuration current;
  // Asked after the version has passed its checks, so no password is typed for a restore that
  // would be refused anyway. The version's own password plays no part here, unlike in export.
  if (int status = checkCurrentFile(file, current, options.password, err); status != kGoOn) {
    fault(err, unchanged);
    return status;
  }
  // Declared outside the condition so that the drive locks last until the write is done.
  std::vector<platform::DriveLock> allocationLocks;
  // The folder's lock is passed along with the new ones, and `unchanged` so that a refusal can end
  // with the same sentence as the others.
  if (options.allocate &&
      !lockAllocationDrives(file.drives(), c, lock, allocationLocks, unchanged, err))
    return kCommandFileError;
  return writeChecked(file.drives(), file, c, found, version.bytes,
                      config::history::Writer::Restore, options.allocate, out, err);
}

}  // namespace

// The file is named once for all verbs, which also rereads the drives' folders before the history
// is looked at.
int historyCommand(const platform::Dos& drives, const HistoryOptions& options, std::ostream& out,
                   std::ostream& err) {
  const ConfigFile file(drives, options.file);
  switch (options.verb) {
    case HistoryVerb::List:
      return listHistory(file, options, out, err);
    case HistoryVerb::Show:
    case HistoryVerb::Export:
      return showOrExport(file, options, out, err);
    case HistoryVerb::Restore:
      return restore(file, options, out, err);
  }
  // The switch has no default, so a compiler can warn about a new verb without a case. This return
  // serves a value outside the enumeration.
  return kCommandFileError;
}

}  // namespace scripting
