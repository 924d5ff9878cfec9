/*
 * Describes each editable part of the configuration as a constant item: where its texts are
 * stored, which panel edits them, its field list and the check they must pass. Callers fetch an
 * item by name, by store or by device kind, then use it to find field widths and to reach the
 * stored texts. A field index is a position in the item's list and on its panel, while a field's
 * value is its number in the stored record; the code converts from the first to the second. The
 * items are shared and never change.
 */
#include "configurator/items/items.h"

#include <iterator>

#include "configurator/forms/forms.h"

namespace items {
namespace {

namespace setting = config::setting;
namespace env = config::env;
namespace device = config::device;

// The list must stay in setting order, because checkSystemFields uses one number for both the
// typed text and the entry here. The drives string is what checkFileId allows before a colon: with
// "CD*" a page dataset may be "*:NAME", which "CD" would refuse.
constexpr Field kSystemFields[] = {
    {.jsonName = "spoolDirectoryDrive",
     .label = "Spool directory drive",
     .value = setting::spoolDirectoryDrive},
    {.jsonName = "spoolFilesDrive",
     .label = "Spool files drive",
     .value = setting::spoolFilesDrive},
    {.jsonName = "maxSpoolFiles",
     .label = "Maximum number of spool files",
     .value = setting::maxSpoolFiles},
    {.jsonName = "cpNucleusFile",
     .label = "CP/K60 nucleus",
     .value = setting::cpNucleusFile,
     .drives = "CD"},
    {.jsonName = "cpServicesFile",
     .label = "CP I/O services",
     .value = setting::cpServicesFile,
     .drives = "CD"},
    // The page dataset may be left to the system with "*:".
    {.jsonName = "pageDatasetFile",
     .label = "Page dataset",
     .value = setting::pageDatasetFile,
     .drives = "CD*"},
    {.jsonName = "cpMessageFile",
     .label = "CP message",
     .value = setting::cpMessageFile,
     .drives = "CD"},
    {.jsonName = "environmentFile",
     .label = "Environment",
     .value = setting::environmentFile,
     .drives = "CD"},
    {.jsonName = "personalityFile",
     .label = "PC/K60 personality",
     .value = setting::personalityFile,
     .drives = "CD"},
    // The remote session programs may also come from a diskette.
    {.jsonName = "terminalSetupProgram",
     .label = "Terminal value specification program",
     .value = setting::terminalSetupProgram,
     .drives = "ABCD"},
    {.jsonName = "terminalEmulationProgram",
     .label = "Terminal emulation program",
     .value = setting::terminalEmulationProgram,
     .drives = "ABCD"},
    {.jsonName = "fileConversionProgram",
     .label = "File conversion program",
     .value = setting::fileConversionProgram,
     .drives = "ABCD"},
    {.jsonName = "printerAddress",
     .label = "Printer device address",
     .value = setting::printerAddress},
    {.jsonName = "terminalAddress",
     .label = "Terminal device address",
     .value = setting::terminalAddress},
    {.jsonName = "autologUserId", .label = "Autolog ID", .value = setting::autologUserId},
};
// The option is a single member of the configuration, so its value 0 is not used to find the text.
constexpr Field kOptionFields[] = {
    {.jsonName = "processorControlOption",
     .label = "K60 Processor Control Session",
     .value = 0,
     .required = false},
};
constexpr Field kPasswordFields[] = {
    {.jsonName = "configPassword", .label = "Configurator password", .value = 0, .secret = true},
};
// The order is that of the positions in checkEnvironmentFields; moving an entry means changing the
// enum there as well.
constexpr Field kEnvironmentFields[] = {
    {.jsonName = "userId", .label = "", .value = env::userId},
    {.jsonName = "logonPassword", .label = "Password", .value = env::logonPassword, .secret = true},
    {.jsonName = "storageSize", .label = "Storage", .value = env::storageSize},
    {.jsonName = "autoIplEnvironment",
     .label = "Auto-IPL",
     .value = env::autoIplEnvironment,
     .required = false},
};
// checkMinidiskFields relies on this order. The secret flag marks the two share passwords, which
// may both be left out.
constexpr Field kMinidiskFields[] = {
    {.jsonName = "virtualAddress", .label = "", .value = device::virtualAddress},
    {.jsonName = "driveId", .label = "", .value = device::driveId},
    {.jsonName = "blockCount", .label = "", .value = device::blockCount},
    {.jsonName = "accessMode", .label = "", .value = device::accessMode},
    {.jsonName = "readSharePassword",
     .label = "",
     .value = device::readSharePassword,
     .required = false,
     .secret = true},
    {.jsonName = "writeSharePassword",
     .label = "",
     .value = device::writeSharePassword,
     .required = false,
     .secret = true},
};
// The JSON names virtualAddress and accessMode also occur for minidisks, but here they go with the
// link's own record numbers, so a name is only meaningful together with its item.
constexpr Field kLinkFields[] = {
    {.jsonName = "ownerUserId", .label = "", .value = device::ownerUserId},
    {.jsonName = "ownerVirtualAddress", .label = "", .value = device::ownerVirtualAddress},
    {.jsonName = "virtualAddress", .label = "", .value = device::linkVirtualAddress},
    {.jsonName = "accessMode", .label = "", .value = device::linkAccessMode},
};

// A device's panel edits every field its record holds.
static_assert(std::size(kMinidiskFields) == config::device::kMinidiskFields);
// These assertions compare counts only. A record field added without a list entry stops the build,
// but a wrong order or a repeated value does not.
static_assert(std::size(kLinkFields) == config::device::kLinkFields);

// The items hold checks of one common signature. This adapter and the next three drop the
// arguments their rule has no use for; the minidisk and link checks already have the right form
// and are used directly.
FieldCheck acceptSystem(const config::Configuration&, int, int, std::span<const std::string> t) {
  return checkSystemFields(t);
}
FieldCheck acceptOption(const config::Configuration&, int, int, std::span<const std::string> t) {
  return checkOptionFields(t);
}
FieldCheck acceptPassword(const config::Configuration&, int, int, std::span<const std::string> t) {
  // The password screen has one field, so the texts must hold at least one entry.
  return checkPasswordField(t[0]);
}
FieldCheck acceptEnvironment(const config::Configuration& c, int slot, int,
                             std::span<const std::string> t) {
  return checkEnvironmentFields(c, slot, t);
}

// The -1 stands where other items give the index of the field whose blank has a special meaning,
// such as deleting the record. No system setting has one.
const Item kSystem{Store::SystemSettings,
                   forms::PanelId::SystemConfiguration,
                   kSystemFields,
                   -1,
                   acceptSystem,
                   "",
                   ""};
const Item kOption{
    Store::Option, forms::PanelId::SystemOptions, kOptionFields, -1, acceptOption, "", ""};
// A blank entry on the password screen keeps the old password.
const Item kPassword{Store::Password,
                     forms::PanelId::ConfiguratorPassword,
                     kPasswordFields,
                     0,
                     acceptPassword,
                     "",
                     ""};
// A blank USERID deletes the user, a blank address the device.
const Item kEnvironment{Store::Environment,
                        forms::PanelId::UserEnvironment,
                        kEnvironmentFields,
                        0,
                        acceptEnvironment,
                        "",
                        ""};
// The kind text is what deviceItem compares, so it has to differ from the link's.
const Item kMinidisk{Store::Minidisk,     forms::PanelId::MinidiskUpdate, kMinidiskFields, 0,
                     checkMinidiskFields, config::kMinidiskKind,          "minidisk"};
// The index is 2 because the link's own address comes third, after the owner and the owner's
// address. A blank there means the link is to be deleted.
const Item kLink{Store::Link,     forms::PanelId::LinkUpdate, kLinkFields, 2,
                 checkLinkFields, config::kLinkKind,          "link"};

}  // namespace

// Searches by record number, not by list position, and gives an empty name when no field has that
// number.
std::string_view Item::nameOf(int value) const {
  for (const Field& field : fields)
    if (field.value == value) return field.jsonName;
  return "";
}

size_t Item::width(int field) const {
  // The panel's field table is read at the same index as the item's list, so both must keep one
  // order. A field from column 20 up to end column 28 is 8 wide. The index is not checked.
  return static_cast<size_t>(forms::panel(panel).fields[field].width());
}

namespace {

// The stored text, for a configuration that is const or not.
template <typename Configuration>
auto& storedValue(const Item& item, Configuration& c, int slot, int entry, int field) {
  // Turns the list position into the record number: field 2 of a link becomes
  // device::linkVirtualAddress. This runs for every store, so the index must be valid even for the
  // option and the password.
  const int v = item.fields[field].value;
  switch (item.store) {
    case Store::SystemSettings:
      return c.systemSettings[v];
    case Store::Option:
      return c.processorControlOption;
    case Store::Password:
      return c.configPassword;
    case Store::Environment:
      // The user's environment is entry 0 of the slot, so the entry argument is ignored here.
      return c.entry(slot, 0)[v];
    case Store::Minidisk:
    case Store::Link:
      break;
  }
  // Minidisks and links share this path, since both are numbered entries of a slot. The caller
  // must pass an entry that really holds the item's kind, as that is not tested.
  return c.entry(slot, entry)[v];
}

}  // namespace

// Gives a reference into the configuration itself, so assigning to it changes the stored text at
// once and runs no check. Run the item's check first.
std::string& Item::value(config::Configuration& c, int slot, int entry, int field) const {
  return storedValue(*this, c, slot, entry, field);
}

// The same lookup for a const configuration; the template then yields a const reference, so the
// text can be read but not changed.
const std::string& Item::value(const config::Configuration& c, int slot, int entry,
                               int field) const {
  return storedValue(*this, c, slot, entry, field);
}

const Item& systemSettings() {
  return kSystem;
}
const Item& systemOptions() {
  return kOption;
}
const Item& configuratorPassword() {
  return kPassword;
}
const Item& environment() {
  return kEnvironment;
}
const Item& minidisk() {
  return kMinidisk;
}
const Item& link() {
  return kLink;
}

// Link is handled by the return after the switch, which also gives the function a result on every
// path.
const Item& itemOf(Store store) {
  switch (store) {
    case Store::SystemSettings:
      return kSystem;
    case Store::Option:
      return kOption;
    case Store::Password:
      return kPassword;
    case Store::Environment:
      return kEnvironment;
    case Store::Minidisk:
      return kMinidisk;
    case Store::Link:
      break;
  }
  return kLink;
}

// Any other kind gives a null pointer, so the caller must test the result before using it.
const Item* deviceItem(std::string_view kind) {
  if (kind == kMinidisk.kind) return &kMinidisk;
  if (kind == kLink.kind) return &kLink;
  return nullptr;
}

std::string upperCase(std::string text) {
  // The cast to uint8_t keeps characters above 0x7F from turning negative where char is signed.
  // The text is taken by value, so the caller's string stays as it was.
  for (char& ch : text) ch = static_cast<char>(forms::capital(static_cast<uint8_t>(ch)));
  return text;
}

bool passwordMatches(const config::Configuration& c, std::string_view typed) {
  // A longer text cannot equal a stored password, so it is refused before padding.
  if (typed.size() > config::kIdWidth) return false;
  // The typed text is brought into the stored form, upper case and blank-padded, so neither letter
  // case nor missing trailing blanks matter.
  return config::padTo(upperCase(std::string(typed)), config::kIdWidth) == c.configPassword;
}

}  // namespace items
