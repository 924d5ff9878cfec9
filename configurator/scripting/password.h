#pragma once
// The configurator password of the subcommands, compared as the password panel compares it.

#include <ostream>
#include <string>

#include "configurator/config/configuration.h"
#include "configurator/scripting/scripting.h"

namespace scripting {

// kGoOn when the password from `source` is the configuration's; otherwise kCommandRefused, with
// the reason on `err` (never the password).
int checkPassword(const config::Configuration& configuration, const PasswordSource& source,
                  std::ostream& err);

}  // namespace scripting
