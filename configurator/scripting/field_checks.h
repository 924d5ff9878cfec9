#pragma once
// Every value of a configuration held against what its screen accepts at ENTER, for a
// configuration that did not come through the screens: a hand-made file, or one filled from
// JSON. The rules are the screens' own, walked through the items' descriptions.

#include <string>
#include <vector>

#include "configurator/config/configuration.h"
#include "configurator/items/items.h"

namespace scripting {

// A value its screen would refuse, and why.
struct FieldProblem {
  config::Place place;
  std::string message;
};

// The system screen, the options, the password, then each user in slot order with its devices in
// entry order, as if typed in that order: a duplicate USERID or device address is reported where
// it comes the second time. Each item (the system screen, a user's environment, a device) reports
// its first failing field, as its screen does. A value longer than its field is reported as such,
// since the screen would cut it.
std::vector<FieldProblem> checkConfigurationFields(const config::Configuration& configuration);

// Drops the blanks that run past a value's field, which only a hand-spaced file or a script can
// give: kept, they could push a record's last values past column 80. A value whose text does not
// fit is left for checkConfigurationFields to report.
void dropBlanksBeyondFields(config::Configuration& configuration);

// Calls `visit(item, slot, entry)` for each item the configuration holds, in the order above:
// the system's with slot kNone.
template <typename Visit>
void forEachItem(const config::Configuration& c, Visit visit) {
  for (const items::Item* item :
       {&items::systemSettings(), &items::systemOptions(), &items::configuratorPassword()})
    visit(*item, -1, 0);
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!c.slotUsed(slot)) continue;
    visit(items::environment(), slot, 0);
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e)
      if (const items::Item* device =
              items::deviceItem(c.entry(slot, e)[config::device::deviceKind]))
        visit(*device, slot, e);
  }
}

}  // namespace scripting
