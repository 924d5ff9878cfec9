#pragma once
// Every value of a configuration held against what its screen accepts at ENTER, for a
// configuration that did not come through the screens: a hand-made file, or one filled from
// JSON. The rules are the screens' own; only their order and their reach are set here.

#include <array>
#include <string>
#include <vector>

#include "configurator/config/configuration.h"

namespace scripting {

// Where a value sits: the system settings, the option or the password (slot kNone), a user's
// environment (entry 0) or one of its devices.
struct FieldProblem {
  int slot = -1;
  int entry = 0;
  std::string field;  // the value's name, as in the JSON form
  std::string message;
};

// The value names, as the JSON form spells them.
extern const std::array<const char*, 15> kSettingNames;
extern const std::array<const char*, 4> kEnvironmentNames;
extern const std::array<const char*, 6> kMinidiskNames;  // fields 1 to 6 of a minidisk
extern const std::array<const char*, 4> kLinkNames;      // fields 1 to 4 of a link
inline constexpr const char* kOptionName = "processorControlOption";
inline constexpr const char* kPasswordName = "configPassword";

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

}  // namespace scripting
