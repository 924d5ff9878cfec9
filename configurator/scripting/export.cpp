// export: the whole configuration as the JSON form, passwords included.

#include <ostream>

#include "configurator/scripting/config_file.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/password.h"
#include "configurator/scripting/report.h"

namespace scripting {

// The password is checked against the configuration just read, so loading has to come first.
// Nothing goes to `out` before the check, which leaves the output empty when the password is
// refused.
int exportCommand(const platform::Dos& drives, const ExportOptions& options, std::ostream& out,
                  std::ostream& err) {
  config::Configuration c;
  if (int status = readForOutput(drives, options.file, c, err); status != kGoOn) return status;
  if (int status = checkPassword(c, options.password, err); status != kGoOn) return status;
  out << exportConfiguration(c);
  return kCommandDone;
}

}  // namespace scripting
