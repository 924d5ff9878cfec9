/*
 * Scans the whole configuration for links without a target, device addresses that clash with
 * system ones and an undefined autolog user. The scanning functions only read the configuration
 * and return findings, each with its text and the place of the value concerned. They are reached
 * through the table kEndSteps: endFindings runs every step and gathers the results without a
 * screen, while showEndStep runs one step under its banner and prints what it finds. The last
 * three functions each pick one step from the table and show it.
 */
#include "configurator/commit/checks.h"

#include <string>

#include "configurator/commit/minidisks.h"
#include "configurator/config/user_table.h"

namespace commit {
namespace {

using config::Configuration;
namespace device = config::device;

// Looks the step up by its check, so the callers don't depend on its position in kEndSteps. The
// first entry is returned only for a check the table lacks.
const EndStep& stepOf(EndCheck check) {
  for (const EndStep& step : kEndSteps)
    if (step.check == check) return step;
  return kEndSteps[0];
}

bool noAutologUser(const Configuration& configuration) {
  return configuration.setting(config::setting::autologUserId) == config::kNoId;
}

}  // namespace

std::vector<Finding> linkProblems(const platform::Dos&, const Configuration& configuration) {
  std::vector<Finding> lines;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      if (!configuration.isLink(slot, e)) continue;
      const config::Entry& link = configuration.entry(slot, e);
      if (config::ownerHasMinidisk(configuration, link[device::ownerUserId],
                                   link[device::ownerVirtualAddress]))
        continue;
      // The place is the owner's user ID field whichever part of the target is wrong, since the
      // two values are looked up as a pair.
      lines.push_back(Finding{"User " + configuration.userId(slot) + " links to " +
                                  link[device::ownerUserId] + " " +
                                  link[device::ownerVirtualAddress] + " which does not exist",
                              configuration.devicePlace(slot, e, device::ownerUserId)});
    }
  }
  return lines;
}

std::vector<Finding> addressProblems(const platform::Dos&, const Configuration& configuration) {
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
      // A link keeps its own address in a different field from a minidisk's, so the place has to
      // follow the kind of entry.
      const int field =
          configuration.isLink(slot, e) ? device::linkVirtualAddress : device::virtualAddress;
      lines.push_back(
          Finding{"User " + configuration.userId(slot) + conflict + std::string(address),
                  configuration.devicePlace(slot, e, field)});
    }
  }
  return lines;
}

bool autologUserDefined(const Configuration& configuration) {
  // The "no ID" value is accepted before the lookup, which would otherwise search for it as if it
  // were a user.
  return noAutologUser(configuration) ||
         config::findUser(configuration, configuration.setting(config::setting::autologUserId)) !=
             config::kNone;
}

std::vector<Finding> autologProblems(const platform::Dos&, const Configuration& configuration) {
  if (autologUserDefined(configuration)) return {};
  return {Finding{
      "AUTOLOG user " + configuration.setting(config::setting::autologUserId) + " does not exist",
      Configuration::settingPlace(config::setting::autologUserId)}};
}

std::vector<Finding> endFindings(const platform::Dos& dos, const Configuration& configuration) {
  std::vector<Finding> all;
  for (const EndStep& step : kEndSteps) {
    for (Finding& finding : step.find(dos, configuration)) {
      // An empty question means END cannot go on. With the present table, only an autolog finding
      // keeps mayPassOver false.
      finding.mayPassOver = !step.returnQuestion.empty();
      all.push_back(std::move(finding));
    }
  }
  return all;
}

bool showEndStep(forms::Forms& forms, const EndStep& step, const Configuration& configuration) {
  // Without an autolog user there is nothing to verify, and no banner.
  if (step.check == EndCheck::AutologUser && noAutologUser(configuration)) return false;
  // This step doesn't use step.find: searchSystemFiles draws the banner itself, prints each
  // problem as it meets it and may ask about a drive that is not ready, which also sets found.
  if (step.check == EndCheck::SystemFiles) {
    bool found = false;
    searchSystemFiles(forms, configuration, found);
    return found;
  }
  forms.showBanner(step.banner, step.bannerColumn);
  platform::TextScreen& screen = forms.screen();
  const bool last = step.returnQuestion.empty();
  if (!last) screen.setCursor(3, 1);
  const std::vector<Finding> findings = step.find(forms.pc().dos(), configuration);
  if (findings.empty()) return false;
  if (last) {
    // Showing the front finding loses nothing, as autologProblems returns at most one. The screen
    // is cleared here, so the caller can go straight back to the menu.
    forms.showMessage(findings.front().line);
    screen.writeAt(3, 1, forms::kPressEnterForMenu);
    forms.waitForEnter();
    forms.clearMessage();
    screen.clear();
    return true;
  }
  // Only the list is printed; asking step.returnQuestion is left to the caller, as
  // commitConfiguration does.
  for (const Finding& finding : findings) screen.writeLine(finding.line);
  return true;
}

bool validateLinks(forms::Forms& forms, const Configuration& configuration) {
  return showEndStep(forms, stepOf(EndCheck::Links), configuration);
}

bool validateDeviceAddresses(forms::Forms& forms, const Configuration& configuration) {
  return showEndStep(forms, stepOf(EndCheck::DeviceAddresses), configuration);
}

bool verifyAutologUser(forms::Forms& forms, const Configuration& configuration) {
  // The sense is reversed: showEndStep returns true for a finding, this returns true when END may
  // go on, including when no autolog user is set.
  return !showEndStep(forms, stepOf(EndCheck::AutologUser), configuration);
}

}  // namespace commit
