/*
 * Gets the configurator password and turns its comparison into kGoOn or an exit status, which
 * showConfiguration tests before it prints anything.
 */
#include "configurator/scripting/password.h"

#include <cstdlib>

#include "configurator/items/items.h"
#include "configurator/scripting/report.h"

namespace scripting {

PasswordSource passwordFromEnvironmentOr(PasswordSource ask) {
  return [ask = std::move(ask)]() -> std::optional<std::string> {
    // A variable set to an empty string still counts as given, so `ask` is not called then.
    if (const char* given = std::getenv("KRVACON_PASSWORD")) return std::string(given);
    return ask ? ask() : std::nullopt;
  };
}

int checkPassword(const config::Configuration& c, const PasswordSource& source, std::ostream& err) {
  // Calling an empty std::function would throw, so a missing source counts as no password.
  const std::optional<std::string> typed = source ? source() : std::nullopt;
  if (!typed) {
    fault(err, "the configurator password is needed: set KRVACON_PASSWORD or run on a terminal");
    return kCommandRefused;
  }
  if (!items::passwordMatches(c, *typed)) {
    fault(err, "Password Not Correct");
    return kCommandRefused;
  }
  return kGoOn;
}

}  // namespace scripting
