#pragma once
// The configuration the configurator edits: every value a text, kept as typed on a screen
// (blank-padded to its field's width) or as read from the file (the bare token).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace config {

inline constexpr int kNone = -1;  // no slot, entry or value
inline constexpr int kUserSlots = 20;
inline constexpr int kEntries = 27;  // entry 0 the environment, 1 to 26 minidisks and links
inline constexpr int kFirstDevice = 1;
inline constexpr int kLastDevice = 26;
inline constexpr int kEntryFields = 8;
// USERIDs and the configurator password are kept blank-padded to this width (see paddedToId).
inline constexpr size_t kIdWidth = 8;
// Minidisk files are measured and allocated in blocks of this many bytes.
inline constexpr uint32_t kBlockBytes = 512;

inline constexpr int kSettings = 15;
// Indices into systemSettings, in the order of the system configuration screen's fields.
namespace setting {
inline constexpr int spoolDirectoryDrive = 0;
inline constexpr int spoolFilesDrive = 1;
inline constexpr int maxSpoolFiles = 2;
inline constexpr int cpNucleusFile = 3;
inline constexpr int cpServicesFile = 4;
inline constexpr int pageDatasetFile = 5;
inline constexpr int cpMessageFile = 6;
inline constexpr int environmentFile = 7;
inline constexpr int personalityFile = 8;
inline constexpr int terminalSetupProgram = 9;
inline constexpr int terminalEmulationProgram = 10;
inline constexpr int fileConversionProgram = 11;
inline constexpr int printerAddress = 12;
inline constexpr int terminalAddress = 13;
inline constexpr int autologUserId = 14;
}  // namespace setting

// Fields of entry 0, the EnvironmentEntry.
namespace env {
inline constexpr int userId = 0;
inline constexpr int logonPassword = 1;
inline constexpr int storageSize = 2;
inline constexpr int autoIplEnvironment = 3;
}  // namespace env

// The device kinds of entries 1 to 26 (field device::deviceKind); a free entry's is empty.
inline constexpr std::string_view kMinidiskKind = "M";
inline constexpr std::string_view kLinkKind = "L";

// Fields of entries 1 to 26, the DeviceRecords. Minidisks and links use the fields differently.
namespace device {
inline constexpr int deviceKind = 0;  // kMinidiskKind, kLinkKind, or empty for a free entry
// Minidisk
inline constexpr int virtualAddress = 1;
inline constexpr int driveId = 2;
inline constexpr int blockCount = 3;
inline constexpr int accessMode = 4;
inline constexpr int readSharePassword = 5;
inline constexpr int writeSharePassword = 6;
inline constexpr int changedMark = 7;  // "C": stored on its screen since start-up; not in the file
// Link
inline constexpr int ownerUserId = 1;
inline constexpr int ownerVirtualAddress = 2;
inline constexpr int linkVirtualAddress = 3;
inline constexpr int linkAccessMode = 4;
// The fields a record holds after the kind: a minidisk's 1 to 6, a link's 1 to 4.
inline constexpr int kMinidiskFields = writeSharePassword;
inline constexpr int kLinkFields = linkAccessMode;
}  // namespace device

// Where a stored value is kept: the values of `Store::SystemSettings` by their index in
// systemSettings, a user's environment and devices by their field in the entry, the option and
// the password each alone (value 0).
enum class Store { SystemSettings, Option, Password, Environment, Minidisk, Link };

// Where a value sits: a system value (slot kNone), a value of a user's environment (entry 0) or
// of one of the user's devices (entry 1 to 26), by its store and its index there. Value kNone
// names no value: a place of that kind is only the user's or the device's, or none at all.
struct Place {
  Store store = Store::SystemSettings;
  int slot = kNone;
  int entry = 0;
  int value = kNone;
};

// The values kept blank-padded to kIdWidth wherever they are kept: the USERIDs (a user's, a link's
// owner, the autolog user) and the configurator password.
constexpr bool paddedToId(Store store, int value) {
  switch (store) {
    case Store::SystemSettings:
      return value == setting::autologUserId;
    case Store::Password:
      return true;
    case Store::Environment:
      return value == env::userId;
    case Store::Link:
      return value == device::ownerUserId;
    case Store::Option:
    case Store::Minidisk:
      break;
  }
  return false;
}

using Entry = std::array<std::string, kEntryFields>;
using UserRecord = std::array<Entry, kEntries>;

// Record keywords and the sub-keywords of SPOOL and FILE: entry k < 12 names systemSettings k.
inline constexpr std::array<std::string_view, 26> keywordTable = {
    "DIR",   "DRIVE", "MAX",   "CPNUC", "CPSRV", "PAGE", "MSG",  "ENVNUC", "EMK60",
    "7245S", "7245T", "7245C", "MDSK",  "LINK",  "FILE", "USER", "STOR",   "SPOOL",
    "END",   "PRNT",  "TERM",  "KYBD",  "SYST",  "ALOG", "AIPL", "OPTN"};
inline constexpr std::string_view optionKeyword = "MANOPS";
inline constexpr std::string_view serviceLevel = "4001";
inline constexpr std::string_view versionText = "1.00";

// The built-in default configurator password, blank-padded to 8 (a build setting).
std::string defaultPassword();

struct Configuration {
  std::array<std::string, kSettings> systemSettings;
  std::string processorControlOption;  // "Y" or "N"
  std::string configPassword;          // always 8 characters
  std::array<UserRecord, kUserSlots> userTable;

  std::string& userId(int slot) { return userTable[slot][0][env::userId]; }
  const std::string& userId(int slot) const { return userTable[slot][0][env::userId]; }
  bool slotUsed(int slot) const { return !userId(slot).empty(); }
  Entry& entry(int slot, int e) { return userTable[slot][e]; }
  const Entry& entry(int slot, int e) const { return userTable[slot][e]; }
  bool isMinidisk(int slot, int e) const {
    return entry(slot, e)[device::deviceKind] == kMinidiskKind;
  }
  bool isLink(int slot, int e) const { return entry(slot, e)[device::deviceKind] == kLinkKind; }

  std::string& setting(int index) { return systemSettings[index]; }
  const std::string& setting(int index) const { return systemSettings[index]; }

  // Slot rules: the lowest free place is taken, nothing is ever compacted.
  // Returns the lowest free user slot after preparing it, or -1 when all 20 are used.
  int addUser();
  void deleteUser(int slot);
  // Returns the lowest free device entry (1 to 26) after emptying it for the kind, or -1.
  int addDevice(int slot, bool minidisk);

  // The place of field `field` (config::device) of a minidisk or link; of system setting `index`.
  Place devicePlace(int slot, int e, int field) const {
    return {isLink(slot, e) ? Store::Link : Store::Minidisk, slot, e, field};
  }
  static Place settingPlace(int index) { return {Store::SystemSettings, kNone, 0, index}; }
};

// Every default: the system settings, the option, the password; every user slot free.
void setDefaults(Configuration& configuration);

// A value that paddedToId names, blank-padded to kIdWidth; a longer one is left whole, for the
// checks to report.
std::string paddedId(std::string_view value);
// The blank value of that width: no autolog user.
inline constexpr std::string_view kNoId = "        ";
static_assert(kNoId.size() == kIdWidth);

// Pads with blanks or cuts to `width` characters.
std::string padTo(std::string_view text, size_t width);
// The text without its trailing blanks.
std::string_view trimRight(std::string_view text);

}  // namespace config
