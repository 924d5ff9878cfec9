// check: everything END checks, without a question, and every value against its screen.

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <vector>

#include "configurator/commit/checks.h"
#include "configurator/commit/minidisks.h"
#include "configurator/config/user_table.h"
#include "configurator/config/writer.h"
#include "configurator/scripting/config_file.h"
#include "configurator/scripting/field_checks.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/report.h"

namespace scripting {
namespace {

using config::Configuration;

// One problem, with where it sits.
struct Finding {
  std::string line;
  config::Place place;
};

// USERIDs are stored padded with blanks; trimmed, they fit into running text and JSON.
std::string userName(const Configuration& c, int slot) {
  return std::string(config::trimRight(c.userId(slot)));
}

// Words the place of a value for a message. The system, option and password stores return from the
// switch; the two device stores fall out of it, because they also need the device address, as in
// "User ANNA minidisk 191 " and then the field's name.
std::string placeOf(const Configuration& c, const config::Place& p) {
  const items::Item& item = items::itemOf(p.store);
  const std::string field(item.nameOf(p.value));
  switch (p.store) {
    case config::Store::SystemSettings:
      return "System configuration " + field;
    case config::Store::Option:
      return "System options " + field;
    case config::Store::Password:
      // The password item is named by its label alone, without the field name the other stores
      // add.
      return std::string(item.fields[0].label);
    case config::Store::Environment:
      return "User " + userName(c, p.slot) + " " + field;
    case config::Store::Minidisk:
    case config::Store::Link:
      break;
  }
  return "User " + userName(c, p.slot) +
         (p.store == config::Store::Minidisk ? " minidisk " : " link ") +
         std::string(config::trimRight(config::deviceAddress(c, p.slot, p.entry))) + " " + field;
}

// Gathers the problems from each source in a fixed order, which is the order they are printed in.
// No source stops the next one, and nothing is merged: a mistake that two sources report is listed
// twice.
std::vector<Finding> findingsOf(const platform::Dos& drives, const Configuration& c,
                                const config::LoadReport& report) {
  std::vector<Finding> findings;
  for (const std::string& line : report.damage) findings.push_back(Finding{line, {}});
  // The tokens not recognised; the records around them may hold a password and are left out.
  for (const std::string& line : report.lines)
    if (line.size() != config::kRecordLength && line.rfind("THE TOKEN ", 0) == 0)
      findings.push_back(Finding{line, {}});
  for (const FieldProblem& p : checkConfigurationFields(c))
    findings.push_back(Finding{placeOf(c, p.place) + ": " + p.message, p.place});
  // These are END's own findings, taken over with their wording and place, so both ways of
  // checking speak alike.
  for (const commit::Finding& f : commit::endFindings(drives, c))
    findings.push_back(Finding{f.line, f.place});
  // At most one such value is reported, since the search returns a single optional result. The
  // user part of the message is left out when the result names no user.
  if (const std::optional<config::ValueTooLong> tooLong = config::findValueTooLong(c))
    // Without the value, which may be a password.
    findings.push_back(
        Finding{std::string(config::kValueTooLong) + " " +
                    (tooLong->userId.empty()
                         ? ""
                         : "user " + std::string(config::trimRight(tooLong->userId)) + ", ") +
                    "record " + std::string(config::trimRight(tooLong->record)),
                {}});
  // An empty line means the minidisk's file has no problem. A problem is placed at the block count
  // of the device.
  for (const commit::MinidiskFile& minidisk : commit::minidiskFiles(drives, c))
    if (std::string line = commit::minidiskFileProblem(c, minidisk); !line.empty())
      findings.push_back(
          Finding{line, c.devicePlace(minidisk.slot, minidisk.entry, config::device::blockCount)});
  return findings;
}

// Gives an array even when nothing was found, so a script can parse the output in both cases. The
// ordered type keeps the keys as they are added here, message first.
std::string asJson(const Configuration& c, const std::vector<Finding>& findings) {
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const Finding& f : findings) {
    nlohmann::ordered_json item;
    item["message"] = f.line;
    const config::Place& p = f.place;
    // A place without a slot belongs to no user and gets neither key. Entry 0 stands for the
    // user's own environment, so it gives "user" but no "device".
    if (p.slot != config::kNone) {
      item["user"] = userName(c, p.slot);
      if (p.entry != 0)
        item["device"] = std::string(config::trimRight(config::deviceAddress(c, p.slot, p.entry)));
    }
    // A finding that has no value in the JSON form to point at leaves the key out rather than
    // giving an empty one.
    if (std::string pointer = valuePointer(c, p); !pointer.empty()) item["pointer"] = pointer;
    all.push_back(item);
  }
  return all.dump(2) + "\n";
}

}  // namespace

int checkCommand(const platform::Dos& drives, const CheckOptions& options, std::ostream& out,
                 std::ostream& err) {
  Configuration c;
  config::LoadReport report;
  const ConfigFile file(drives, options.file);
  // Refuse makes a missing or empty file an error here; otherwise the defaults would be checked in
  // its place and the result would say nothing about the file.
  if (int status = loadConfigFile(file, c, config::Spacing::Tokens, WhenEmpty::Refuse, err, report);
      status != kGoOn)
    return status;
  const std::vector<Finding> findings = findingsOf(drives, c, report);
  if (options.json) {
    out << asJson(c, findings);
  } else {
    for (const Finding& f : findings) print(out, f.line);
  }
  // A single finding is enough for the refused status, in either output form.
  return findings.empty() ? kCommandDone : kCommandRefused;
}

}  // namespace scripting
