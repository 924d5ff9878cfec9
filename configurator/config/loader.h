#pragma once
// Reading CONFIG.1KR into the configuration at start-up.

#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"
#include "platform/pc.h"

namespace config {

enum class LoadOutcome {
  Loaded,      // the configuration holds the file's values, or the defaults when there is none
  TooMany,     // too many users or devices: the message is on the screen, the program must end
               // through the exit path that keeps the screen
  Unreadable,  // the file exists but cannot be read: the reason is on the screen, the program
               // must end without touching the file
};

// The whole loader: banner, messages, the "Press ENTER to Continue " prompt, screen cleared on
// the way in and out (except on TooMany and Unreadable, whose lines stay).
LoadOutcome loadConfiguration(platform::Pc& pc, Configuration& configuration);

}  // namespace config
