#include <string>
#include <string_view>

#include "configurator/config/rules.h"
#include "configurator/screens/screens.h"

namespace screens {

namespace {

namespace device = config::device;

constexpr int kFields = 6;
// Entry fields 1 to 6 are screen fields 0 to 5, in the same order.
constexpr int kFirstEntryField = device::virtualAddress;

// Screen field indices.
constexpr int kAddress = 0;
constexpr int kDrive = 1;
constexpr int kBlocks = 2;
constexpr int kMode = 3;
constexpr int kReadPassword = 4;
constexpr int kWritePassword = 5;

bool isBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The value of the digits before the first blank. Kept in a long, not in 16 bits, so that five
// digits above the limit cannot wrap round into it.
long blockValue(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The stored minidisk into the fields; what was typed and not recorded is dropped.
void showStored(Session& s) {
  forms::Forms& f = s.forms;
  const config::Entry& entry = s.configuration.entry(s.currentUser, s.currentDevice);
  f.positionTexts[0] = s.configuration.userId(s.currentUser);
  for (int i = 0; i < kFields; ++i) f.fieldValues[i] = entry[kFirstEntryField + i];
  f.startField = kAddress;
}

// The first field that is wrong, with its message shown and the cursor sent there; false when
// all six may be recorded.
bool refuseFields(Session& s) {
  forms::Forms& f = s.forms;
  const auto& t = f.fieldTexts;
  auto refuse = [&f](int field, std::string_view message) {
    f.showMessage(message);
    f.startField = field;
    return true;
  };
  if (!forms::checkDeviceAddress(t[kAddress]))
    return refuse(kAddress, "Invalid Device Address in Field 1");
  const std::string& drive = t[kDrive];
  if (drive != "A" && drive != "B" && drive != "C" && drive != "D")
    return refuse(kDrive, "Invalid Drive ID in Field 2");
  long limit = drive == "A" || drive == "B" ? 708 : 20480;
  long blocks = blockValue(t[kBlocks]);
  if (!forms::checkNumber(t[kBlocks]) || blocks == 0 || blocks > limit)
    return refuse(kBlocks, "Invalid, value too large, or leading blank in Field 3");
  if (t[kMode] != "W" && t[kMode] != "R") return refuse(kMode, "Must be W or R in Field 4");
  for (int field : {kReadPassword, kWritePassword}) {
    if (!forms::checkNameCharacters(t[field])) {
      f.reportInvalidField(field);
      return true;
    }
  }
  if (!config::checkDuplicateDeviceAddress(s.configuration, s.currentUser, s.currentDevice,
                                           t[kAddress]))
    return refuse(kAddress, "Duplicate device address. This user has another " + t[kAddress]);
  if (isBlank(t[kReadPassword]) && !isBlank(t[kWritePassword]))
    return refuse(kReadPassword, "Read password prerequisite for write password");
  return false;
}

}  // namespace

Route minidiskUpdateScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.openPanel(forms::PanelId::MinidiskUpdate, kFields, 1);
  showStored(s);
  for (;;) {
    f.mode = forms::EditMode::Normal;
    f.editFields();
    switch (f.exitKey) {
      case forms::exit_key::F3:
        return Route::ShowMenu;
      case forms::exit_key::F5:
        return Route::MinidiskList;
      case forms::exit_key::F7:
      case forms::exit_key::F8:
        s.currentDevice =
            f.exitKey == forms::exit_key::F7
                ? config::previousDevice(s.configuration, s.currentUser, s.currentDevice, "M")
                : config::nextDevice(s.configuration, s.currentUser, s.currentDevice, "M");
        showStored(s);
        continue;
      case forms::exit_key::Enter:
        break;
      default:
        continue;  // the editor starts again on field 1 with the texts as typed
    }

    config::Entry& entry = s.configuration.entry(s.currentUser, s.currentDevice);
    if (isBlank(f.fieldTexts[kAddress])) {
      // Only the entry is freed: links of other users to it are left for END to report, and the
      // minidisk's file stays on its drive.
      if (f.askYes("Deleting minidisk " + entry[device::virtualAddress] + " - ARE YOU SURE? Y/N")) {
        entry[device::deviceKind].clear();
        return Route::MinidiskList;
      }
      showStored(s);
      continue;
    }
    if (refuseFields(s)) continue;
    for (int i = 0; i < kFields; ++i) entry[kFirstEntryField + i] = f.fieldTexts[i];
    // END creates or enlarges the files of the minidisks marked here.
    entry[device::changedMark] = "C";
    entry[device::deviceKind] = "M";
    return Route::MinidiskList;
  }
}

}  // namespace screens
