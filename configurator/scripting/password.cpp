#include "configurator/scripting/password.h"

#include <cstdlib>

#include "configurator/scripting/report.h"

namespace scripting {
namespace {

// As the password panel compares: what was typed, in capitals, in a field of 8.
bool passwordMatches(const config::Configuration& c, std::string typed) {
  if (typed.size() > 8) return false;
  for (char& ch : typed)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return config::padTo(typed, 8) == c.configPassword;
}

}  // namespace

PasswordSource passwordFromEnvironmentOr(PasswordSource ask) {
  return [ask = std::move(ask)]() -> std::optional<std::string> {
    if (const char* given = std::getenv("KRVACON_PASSWORD")) return std::string(given);
    return ask ? ask() : std::nullopt;
  };
}

int checkPassword(const config::Configuration& c, const PasswordSource& source, std::ostream& err) {
  const std::optional<std::string> typed = source ? source() : std::nullopt;
  if (!typed) {
    fault(err, "the configurator password is needed: set KRVACON_PASSWORD or run on a terminal");
    return kCommandRefused;
  }
  if (!passwordMatches(c, *typed)) {
    fault(err, "Password Not Correct");
    return kCommandRefused;
  }
  return kGoOn;
}

}  // namespace scripting
