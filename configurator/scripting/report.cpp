/*
 * Escapes the caller's text on its own, before the prefix and the final newline are added, so that
 * newline is written as it is.
 */
#include "configurator/scripting/report.h"

#include "platform/cli/control_escape.h"

namespace scripting {

void fault(std::ostream& err, std::string_view text) {
  err << "krvacon: " << platform::escapeControls(text) << "\n";
}

void warn(std::ostream& err, std::string_view text) {
  err << "krvacon: warning: " << platform::escapeControls(text) << "\n";
}

void print(std::ostream& out, std::string_view text) {
  out << platform::escapeControls(text) << "\n";
}

}  // namespace scripting
