#include "configurator/commit/checks.h"

#include <string>

namespace commit {
namespace {

using config::Configuration;
namespace device = config::device;

bool hasMinidisk(const Configuration& configuration, const std::string& userId,
                 const std::string& address) {
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot) || configuration.userId(slot) != userId) continue;
    // Only the first slot with the USERID counts, as USERIDs are unique.
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      if (configuration.isMinidisk(slot, e) &&
          configuration.entry(slot, e)[device::virtualAddress] == address)
        return true;
    }
    return false;
  }
  return false;
}

void startCheck(forms::Forms& forms, std::string_view banner, int column) {
  forms.showBanner(banner, column);
  forms.screen().setCursor(3, 1);
}

}  // namespace

bool validateLinks(forms::Forms& forms, const Configuration& configuration) {
  startCheck(forms, " VALIDATING USER LINKS ", 28);
  bool problem = false;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      if (!configuration.isLink(slot, e)) continue;
      const config::Entry& link = configuration.entry(slot, e);
      if (hasMinidisk(configuration, link[device::ownerUserId], link[device::ownerVirtualAddress]))
        continue;
      forms.screen().writeLine("User " + configuration.userId(slot) + " links to " +
                               link[device::ownerUserId] + " " + link[device::ownerVirtualAddress] +
                               " which does not exist");
      problem = true;
    }
  }
  return problem;
}

bool validateDeviceAddresses(forms::Forms& forms, const Configuration& configuration) {
  startCheck(forms, " VALIDATING DEVICE ADDRESSES ", 25);
  const std::string& printer = configuration.setting(config::setting::printerAddress);
  const std::string& terminal = configuration.setting(config::setting::terminalAddress);
  bool problem = false;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!configuration.slotUsed(slot)) continue;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const config::Entry& entry = configuration.entry(slot, e);
      const char* conflict = nullptr;
      const std::string* address = nullptr;
      if (configuration.isMinidisk(slot, e)) {
        conflict = " has minidisk address conflict with terminal or printer ";
        address = &entry[device::virtualAddress];
      } else if (configuration.isLink(slot, e)) {
        conflict = " has a link address conflict with terminal or printer ";
        address = &entry[device::linkVirtualAddress];
      } else {
        continue;
      }
      if (*address != printer && *address != terminal) continue;
      forms.screen().writeLine("User " + configuration.userId(slot) + conflict + *address);
      problem = true;
    }
  }
  return problem;
}

bool verifyAutologUser(forms::Forms& forms, const Configuration& configuration) {
  const std::string& autolog = configuration.setting(config::setting::autologUserId);
  if (autolog == std::string(8, ' ')) return true;
  forms.showBanner(" VERIFYING AUTOLOG USER ", 28);
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (configuration.slotUsed(slot) && configuration.userId(slot) == autolog) return true;
  }
  forms.showMessage("AUTOLOG user " + autolog + " does not exist");
  forms.screen().writeAt(3, 1, "Press ENTER to return to FUNCTION MENU");
  while (forms.readKey() != platform::ch::Enter) {
  }
  forms.clearMessage();
  forms.screen().clear();
  return false;
}

}  // namespace commit
