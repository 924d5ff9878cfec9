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

// One problem, with where it sits when it sits on one value.
struct Finding {
  std::string line;
  int slot = config::kNone;
  int entry = 0;
  std::string pointer;  // the JSON Pointer of the value, or empty
};

std::string userName(const Configuration& c, int slot) {
  return std::string(config::trimRight(c.userId(slot)));
}

std::string placeOf(const Configuration& c, const FieldProblem& p) {
  if (p.slot == config::kNone) {
    if (p.field == items::systemOptions().fields[0].jsonName) return "System options " + p.field;
    const items::Field& password = items::configuratorPassword().fields[0];
    if (p.field == password.jsonName) return std::string(password.label);
    return "System configuration " + p.field;
  }
  std::string place = "User " + userName(c, p.slot);
  if (p.entry == 0) return place + " " + p.field;
  const bool minidisk = c.isMinidisk(p.slot, p.entry);
  return place + (minidisk ? " minidisk " : " link ") +
         std::string(config::trimRight(config::deviceAddress(c, p.slot, p.entry))) + " " + p.field;
}

std::vector<Finding> findingsOf(const platform::Dos& drives, const Configuration& c,
                                const config::LoadReport& report) {
  std::vector<Finding> findings;
  for (const std::string& line : report.damage)
    findings.push_back(Finding{line, config::kNone, 0, ""});
  // The tokens not recognised; the records around them may hold a password and are left out.
  for (const std::string& line : report.lines)
    if (line.size() != config::kRecordLength && line.rfind("THE TOKEN ", 0) == 0)
      findings.push_back(Finding{line, config::kNone, 0, ""});
  for (const FieldProblem& p : checkConfigurationFields(c))
    findings.push_back(
        {placeOf(c, p) + ": " + p.message, p.slot, p.entry, jsonPath(c, p.slot, p.entry, p.field)});
  for (const commit::Finding& f : commit::endFindings(drives, c))
    findings.push_back(
        {f.line, f.slot, f.entry, valuePointer(c, f.slot, f.entry, f.setting, f.field)});
  if (const std::optional<config::ValueTooLong> tooLong = config::findValueTooLong(c))
    // Without the value, which may be a password.
    findings.push_back(
        Finding{std::string(config::kValueTooLong) + " " +
                    (tooLong->userId.empty()
                         ? ""
                         : "user " + std::string(config::trimRight(tooLong->userId)) + ", ") +
                    "record " + std::string(config::trimRight(tooLong->record)),
                config::kNone, 0, ""});
  for (const commit::MinidiskFile& minidisk : commit::minidiskFiles(drives, c))
    if (std::string line = commit::minidiskFileProblem(c, minidisk); !line.empty())
      findings.push_back(
          {line, minidisk.slot, minidisk.entry,
           valuePointer(c, minidisk.slot, minidisk.entry, -1, config::device::blockCount)});
  return findings;
}

std::string asJson(const Configuration& c, const std::vector<Finding>& findings) {
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const Finding& f : findings) {
    nlohmann::ordered_json item;
    item["message"] = f.line;
    if (f.slot != config::kNone) {
      item["user"] = userName(c, f.slot);
      if (f.entry != 0)
        item["device"] = std::string(config::trimRight(config::deviceAddress(c, f.slot, f.entry)));
    }
    if (!f.pointer.empty()) item["pointer"] = f.pointer;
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
  if (int status = loadConfigFile(file, c, config::Spacing::Tokens, WhenEmpty::Refuse, err, report);
      status != kGoOn)
    return status;
  const std::vector<Finding> findings = findingsOf(drives, c, report);
  if (options.json) {
    out << asJson(c, findings);
  } else {
    for (const Finding& f : findings) print(out, f.line);
  }
  return findings.empty() ? kCommandDone : kCommandRefused;
}

}  // namespace scripting
