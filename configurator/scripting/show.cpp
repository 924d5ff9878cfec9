// show: the configuration as text or as the JSON form, passwords masked unless given.

#include <algorithm>
#include <ostream>
#include <vector>

#include "configurator/commit/minidisks.h"
#include "configurator/config/rules.h"
#include "configurator/screens/field_rules.h"
#include "configurator/scripting/config_file.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/password.h"
#include "configurator/scripting/report.h"

namespace scripting {
namespace {

using config::Configuration;
namespace device = config::device;
namespace setting = config::setting;

constexpr const char* kMask = "********";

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

std::string bare(std::string_view value) {
  return std::string(config::trimRight(value));
}

std::string labelled(std::string label, std::string_view value) {
  label.resize(std::max<size_t>(label.size() + 1, 43), ' ');
  return label + std::string(value);
}

std::string secret(std::string_view value, bool secrets) {
  if (screens::isBlank(value)) return "none";
  return secrets ? bare(value) : kMask;
}

void showText(const Configuration& c, bool secrets, std::ostream& out) {
  print(out, "System configuration");
  for (int k = 0; k <= setting::autologUserId; ++k) {
    std::string value = bare(c.systemSettings[k]);
    if (k == setting::autologUserId && value.empty()) value = "none";
    std::string number = std::to_string(k + 1);
    print(out,
          labelled(std::string(4 - number.size(), ' ') + number + " " + kSettingLabels[k], value));
  }
  print(out, "System options");
  print(out, labelled("     K60 Processor Control Session", c.processorControlOption));
  print(out, labelled("Configurator password", secret(c.configPassword, secrets)));
  const std::vector<int> slots = config::usedSlots(c);
  print(out, "Users: " + std::to_string(slots.size()));
  for (int slot : slots) {
    const config::Entry& environment = c.entry(slot, 0);
    std::string aipl = bare(environment[config::env::autoIplEnvironment]);
    print(out, "User " + bare(c.userId(slot)));
    print(out, labelled("  Password", secret(environment[config::env::logonPassword], secrets)));
    print(out, labelled("  Storage", bare(environment[config::env::storageSize]) + "K"));
    print(out, labelled("  Auto-IPL", aipl.empty() ? "none" : aipl));
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const config::Entry& d = c.entry(slot, e);
      auto field = [&](int f) { return bare(d[f]); };
      if (c.isMinidisk(slot, e)) {
        print(out, labelled("  Minidisk " + field(device::virtualAddress),
                            "drive " + field(device::driveId) + ", " + field(device::blockCount) +
                                " blocks, mode " + field(device::accessMode) + ", file " +
                                commit::minidiskFileName(c, slot, e)));
        print(out, labelled("", "read password " + secret(d[device::readSharePassword], secrets) +
                                    ", write password " +
                                    secret(d[device::writeSharePassword], secrets)));
      } else if (c.isLink(slot, e)) {
        print(out, labelled("  Link " + field(device::linkVirtualAddress),
                            "to " + field(device::ownerUserId) + " " +
                                field(device::ownerVirtualAddress) + ", mode " +
                                field(device::linkAccessMode)));
      }
    }
  }
}

}  // namespace

int showCommand(const platform::Dos& drives, const ShowOptions& options, std::ostream& out,
                std::ostream& err) {
  Configuration c;
  config::LoadReport report;
  const ConfigFile file(drives, options.file);
  if (int status =
          loadConfigFile(file, c, config::Spacing::Tokens, WhenEmpty::Defaults, err, report);
      status != kGoOn)
    return status;
  warnAboutRecords(report, err);
  if (options.secrets)
    if (int status = checkPassword(c, options.password, err); status != kGoOn) return status;
  if (options.json)
    out << exportConfiguration(c, options.secrets ? Passwords::Included : Passwords::LeftOut);
  else
    showText(c, options.secrets, out);
  return kCommandDone;
}

}  // namespace scripting
