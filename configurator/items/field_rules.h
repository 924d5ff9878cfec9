#pragma once
// What each editing screen accepts when the user presses ENTER, as plain functions of the texts
// typed into its fields (each as wide as its field, upper case, blank-padded). The screens show
// the failure's message and put the cursor on its field; a configuration filled without a screen
// must pass the same rules, so that it holds nothing the screens would refuse.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "configurator/config/configuration.h"

namespace items {

struct FieldFailure {
  int field = 0;  // index of the field the cursor goes to
  std::string message;
};
using FieldCheck = std::optional<FieldFailure>;

// The fifteen system settings, in the order of systemSettings.
FieldCheck checkSystemFields(std::span<const std::string> texts);
// The system options: each "Y" or "N".
FieldCheck checkOptionFields(std::span<const std::string> texts);
// A new configurator password; eight blanks (keep the old one) pass.
FieldCheck checkPasswordField(std::string_view text);
// A user's environment (USERID, password, storage, auto-IPL) for slot `slot`; the USERID is not
// blank (a blank one deletes the user).
FieldCheck checkEnvironmentFields(const config::Configuration& configuration, int slot,
                                  std::span<const std::string> texts);
// A minidisk (address, drive, blocks, mode, read-share and write-share passwords) for entry
// `entry` of slot `slot`; the address is not blank (a blank one deletes it).
FieldCheck checkMinidiskFields(const config::Configuration& configuration, int slot, int entry,
                               std::span<const std::string> texts);
// A link (owner, owner's address, own address, mode) for entry `entry` of slot `slot`; the own
// address is not blank.
FieldCheck checkLinkFields(const config::Configuration& configuration, int slot, int entry,
                           std::span<const std::string> texts);

bool isBlank(std::string_view text);

}  // namespace items
