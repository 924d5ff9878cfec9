#include "configurator/commit/checks.h"

#include <string>

#include "configurator/commit/minidisks.h"
#include "configurator/config/user_table.h"

namespace commit {
namespace {

using config::Configuration;
namespace device = config::device;

void startCheck(forms::Forms& forms, std::string_view banner, int column) {
  forms.showBanner(banner, column);
  forms.screen().setCursor(3, 1);
}

bool printAll(forms::Forms& forms, const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) forms.screen().writeLine(finding.line);
  return !findings.empty();
}

}  // namespace

std::vector<Finding> linkProblems(const Configuration& configuration) {
  std::vector<Finding> lines;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      if (!configuration.isLink(slot, e)) continue;
      const config::Entry& link = configuration.entry(slot, e);
      if (config::ownerHasMinidisk(configuration, link[device::ownerUserId],
                                   link[device::ownerVirtualAddress]))
        continue;
      lines.push_back(Finding{"User " + configuration.userId(slot) + " links to " +
                                  link[device::ownerUserId] + " " +
                                  link[device::ownerVirtualAddress] + " which does not exist",
                              slot, e, -1, device::ownerUserId});
    }
  }
  return lines;
}

std::vector<Finding> addressProblems(const Configuration& configuration) {
  std::vector<Finding> lines;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const char* conflict = nullptr;
      if (configuration.isMinidisk(slot, e)) {
        conflict = " has minidisk address conflict with terminal or printer ";
      } else if (configuration.isLink(slot, e)) {
        conflict = " has a link address conflict with terminal or printer ";
      } else {
        continue;
      }
      const std::string_view address = config::deviceAddress(configuration, slot, e);
      if (!config::isSystemAddress(configuration, address)) continue;
      const int field =
          configuration.isLink(slot, e) ? device::linkVirtualAddress : device::virtualAddress;
      lines.push_back(
          Finding{"User " + configuration.userId(slot) + conflict + std::string(address), slot, e,
                  -1, field});
    }
  }
  return lines;
}

bool autologUserDefined(const Configuration& configuration) {
  const std::string& autolog = configuration.setting(config::setting::autologUserId);
  return autolog == std::string(8, ' ') ||
         config::findUser(configuration, autolog) != config::kNone;
}

std::string autologProblem(const Configuration& configuration) {
  return "AUTOLOG user " + configuration.setting(config::setting::autologUserId) +
         " does not exist";
}

std::vector<Finding> endFindings(const platform::Dos& dos, const Configuration& configuration) {
  std::vector<Finding> all;
  for (const EndStep& step : kEndSteps) {
    std::vector<Finding> found;
    switch (step.check) {
      case EndCheck::SystemFiles:
        found = systemFileProblems(dos, configuration);
        break;
      case EndCheck::Links:
        found = linkProblems(configuration);
        break;
      case EndCheck::DeviceAddresses:
        found = addressProblems(configuration);
        break;
      case EndCheck::AutologUser:
        if (!autologUserDefined(configuration))
          found.push_back(
              Finding{autologProblem(configuration), -1, 0, config::setting::autologUserId});
        break;
    }
    for (Finding& finding : found) finding.mayPassOver = !step.returnQuestion.empty();
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

bool validateLinks(forms::Forms& forms, const Configuration& configuration) {
  startCheck(forms, " VALIDATING USER LINKS ", 28);
  return printAll(forms, linkProblems(configuration));
}

bool validateDeviceAddresses(forms::Forms& forms, const Configuration& configuration) {
  startCheck(forms, " VALIDATING DEVICE ADDRESSES ", 25);
  return printAll(forms, addressProblems(configuration));
}

bool verifyAutologUser(forms::Forms& forms, const Configuration& configuration) {
  if (configuration.setting(config::setting::autologUserId) == std::string(8, ' ')) return true;
  forms.showBanner(" VERIFYING AUTOLOG USER ", 28);
  if (autologUserDefined(configuration)) return true;
  forms.showMessage(autologProblem(configuration));
  forms.screen().writeAt(3, 1, forms::kPressEnterForMenu);
  forms.waitForEnter();
  forms.clearMessage();
  forms.screen().clear();
  return false;
}

}  // namespace commit
