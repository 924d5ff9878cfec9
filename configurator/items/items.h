#pragma once
// One description of each thing the user edits: the system settings, the option, the
// configurator password, a user's environment, a minidisk, a link. Each says on which panel it is
// typed, which stored value each of the panel's fields holds, its names in the JSON form and in
// show's text, how it is padded, which blank field deletes it and which rule accepts it. The
// screens, check, the JSON form and show walk these; none restates them.

#include <span>
#include <string>
#include <string_view>

#include "configurator/config/configuration.h"
#include "configurator/forms/panels.h"
#include "configurator/items/field_rules.h"

namespace items {

struct Field {
  std::string_view jsonName;     // "spoolDirectoryDrive"
  std::string_view label;        // as show prints it ("Spool directory drive"); "" where show puts
                                 // the value into a line of its own making
  int value;                     // the index in systemSettings, or in the entry
  bool required = true;          // an import must give it
  bool secret = false;           // a password: masked by show, left out of show --json
  std::string_view drives = "";  // a file setting: the drives its name may start with
};

using config::Store;

// The screen's verdict on the texts of all the item's fields, each as wide as its field.
using Accept = FieldCheck (*)(const config::Configuration& configuration, int slot, int entry,
                              std::span<const std::string> texts);

struct Item {
  Store store;
  forms::PanelId panel;
  std::span<const Field> fields;  // in the order of the panel's fields
  int deleteField;                // the field whose blank text deletes the item; -1 for none
  Accept accept;
  std::string_view kind;  // a device's deviceKind (config::kMinidiskKind, kLinkKind); "" for others
  std::string_view name;  // a device's kind in the JSON form and in show ("minidisk", "link")

  int count() const { return static_cast<int>(fields.size()); }
  // Whether field `field`'s value is kept blank-padded to config::kIdWidth.
  bool paddedToId(int field) const { return config::paddedToId(store, fields[field].value); }
  // The JSON name of the field that holds stored value `value`; "" when none does.
  std::string_view nameOf(int value) const;
  // The width of the panel's field: what the screen stores the value padded to.
  size_t width(int field) const;
  // The stored text of field `field` of the item at `slot` and `entry`.
  const std::string& value(const config::Configuration& configuration, int slot, int entry,
                           int field) const;
  std::string& value(config::Configuration& configuration, int slot, int entry, int field) const;
};

const Item& systemSettings();
const Item& systemOptions();
const Item& configuratorPassword();
const Item& environment();
const Item& minidisk();
const Item& link();

// The item whose values are kept in `store`.
const Item& itemOf(Store store);

// The device item of that deviceKind, or nullptr for a free entry.
const Item* deviceItem(std::string_view kind);

// The text with a to z as A to Z, as the screens take what is typed.
std::string upperCase(std::string text);

// Whether `typed` is the configurator password, compared as the password panel compares its
// field: in capitals, blank-padded to 8; anything longer is wrong.
bool passwordMatches(const config::Configuration& configuration, std::string_view typed);

}  // namespace items
