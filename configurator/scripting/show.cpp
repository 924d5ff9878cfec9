// show: the configuration as text or as the JSON form, passwords masked unless given.

#include <algorithm>
#include <ostream>
#include <vector>

#include "configurator/commit/minidisks.h"
#include "configurator/config/user_table.h"
#include "configurator/items/items.h"
#include "configurator/scripting/config_file.h"
#include "configurator/scripting/json_schema.h"
#include "configurator/scripting/password.h"
#include "configurator/scripting/report.h"

namespace scripting {
namespace {

using config::Configuration;
namespace device = config::device;
namespace setting = config::setting;

// The same eight characters for a password of any length, so the mask does not tell how long the
// password is.
constexpr const char* kMask = "********";

// Takes off the blanks that pad a value to its field: "MAINT   " gives "MAINT", and a value of
// blanks alone gives "", which showText tests for to print "none".
std::string bare(std::string_view value) {
  return std::string(config::trimRight(value));
}

// Lines up the values after 43 characters of label. A label of 10 is padded to 43; one of 50
// becomes 51, so at least one blank always parts label and value.
std::string labelled(std::string label, std::string_view value) {
  label.resize(std::max<size_t>(label.size() + 1, 43), ' ');
  return label + std::string(value);
}

// Blankness is tested before `secrets`, so a password that is not set shows as "none" even when
// the others are masked.
std::string secret(std::string_view value, bool secrets) {
  if (items::isBlank(value)) return "none";
  return secrets ? bare(value) : kMask;
}

// The label of field `f` and the value as show prints it.
std::string shown(const items::Item& item, const Configuration& c, int slot, int entry, int f,
                  bool secrets) {
  const std::string& value = item.value(c, slot, entry, f);
  // Secret fields leave through secret() here, so a caller that prints through shown() need not
  // know which fields hold passwords.
  if (item.fields[f].secret) return secret(value, secrets);
  return bare(value);
}

void showText(const Configuration& c, bool secrets, std::ostream& out) {
  print(out, "System configuration");
  const items::Item& system = items::systemSettings();
  for (int k = 0; k < system.count(); ++k) {
    std::string value = shown(system, c, config::kNone, 0, k, secrets);
    if (k == setting::autologUserId && value.empty()) value = "none";
    // The number printed in front of the field's label on the screen.
    std::string number = std::to_string(k + 1);
    // Right-aligns the number in four columns: 1 gets three blanks before it, 15 gets two. Labels
    // then start in the sixth column, as do those of the system options below with their five
    // blanks.
    print(out, labelled(std::string(4 - number.size(), ' ') + number + " " +
                            std::string(system.fields[k].label),
                        value));
  }
  print(out, "System options");
  const items::Item& options = items::systemOptions();
  for (int k = 0; k < options.count(); ++k)
    print(out, labelled("     " + std::string(options.fields[k].label),
                        shown(options, c, config::kNone, 0, k, secrets)));
  const items::Item& password = items::configuratorPassword();
  print(out, labelled(std::string(password.fields[0].label),
                      shown(password, c, config::kNone, 0, 0, secrets)));
  const std::vector<int> slots = config::usedSlots(c);
  print(out, "Users: " + std::to_string(slots.size()));
  const items::Item& environment = items::environment();
  for (int slot : slots) {
    print(out, "User " + bare(c.userId(slot)));
    for (int f = 0; f < environment.count(); ++f) {
      if (environment.fields[f].label.empty()) continue;
      std::string value = shown(environment, c, slot, 0, f, secrets);
      if (f == config::env::storageSize) value += "K";
      if (value.empty()) value = "none";
      print(out, labelled("  " + std::string(environment.fields[f].label), value));
    }
    // Entry 0 holds the user's environment, printed above, so devices start at kFirstDevice. An
    // entry that is neither minidisk nor link prints nothing.
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const config::Entry& d = c.entry(slot, e);
      // For fields that are not secret only: it never masks, so the share passwords below go
      // through secret() instead.
      auto field = [&](int f) { return bare(d[f]); };
      if (c.isMinidisk(slot, e)) {
        print(out, labelled("  Minidisk " + field(device::virtualAddress),
                            "drive " + field(device::driveId) + ", " + field(device::blockCount) +
                                " blocks, mode " + field(device::accessMode) + ", file " +
                                commit::minidiskFileName(c, slot, e)));
        // The empty label becomes 43 blanks, which puts the passwords under the minidisk's
        // description.
        print(out, labelled("", "read password " + secret(d[device::readSharePassword], secrets) +
                                    ", write password " +
                                    secret(d[device::writeSharePassword], secrets)));
      } else if (c.isLink(slot, e)) {
        print(out, labelled("  Link " + field(device::linkVirtualAddress),
                            "to " + field(device::ownerUserId) + " " +
                                field(device::ownerVirtualAddress) + ", mode " +
                                field(device::linkAccessMode)));
      }
    }
  }
}

}  // namespace

int showCommand(const platform::Dos& drives, const ShowOptions& options, std::ostream& out,
                std::ostream& err) {
  Configuration c;
  // A file that cannot be read ends the command here with its status, before anything is written
  // to `out`.
  if (int status = readForOutput(drives, options.file, c, err); status != kGoOn) return status;
  return showConfiguration(c, options, out, err);
}

int showConfiguration(const Configuration& c, const ShowOptions& options, std::ostream& out,
                      std::ostream& err) {
  // The password is asked for only when secrets are to be shown, and is compared with the one in
  // `c`, the configuration being shown. This comes before any output, so a refusal prints no part
  // of the configuration.
  if (options.secrets)
    if (int status = checkPassword(c, options.password, err); status != kGoOn) return status;
  // The JSON goes to `out` directly, as it already ends in a newline and print() would add a
  // second. LeftOut drops the password members altogether, where the text form shows the mask.
  if (options.json)
    out << exportConfiguration(c, options.secrets ? Passwords::Included : Passwords::LeftOut);
  else
    showText(c, options.secrets, out);
  return kCommandDone;
}

}  // namespace scripting
