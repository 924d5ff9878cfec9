#include "configurator/screens/device_screens.h"

#include <vector>

#include "configurator/config/user_table.h"
#include "configurator/screens/screens.h"

namespace screens {
namespace {

namespace device = config::device;

constexpr int kListLines = config::kLastDevice;

// The list of the user now current: the title, and each device on the line of its place in entry
// order. Returns the entry shown on each line.
std::vector<int> showList(Session& s, const DeviceList& list) {
  forms::Forms& f = s.forms;
  const config::Configuration& c = s.configuration;
  std::vector<int> lines = config::devicesOfKind(c, s.currentUser, list.kind);
  f.positionTexts[0] = c.userId(s.currentUser);
  f.fieldValues[0] = " ";
  for (int k = 1; k <= kListLines; ++k) {
    const bool used = k <= static_cast<int>(lines.size());
    list.showLine(f, used ? &c.entry(s.currentUser, lines[k - 1]) : nullptr, k);
  }
  return lines;
}

// The stored device into the fields; what was typed and not recorded is dropped.
void showStored(Session& s, const DeviceUpdate& update) {
  forms::Forms& f = s.forms;
  f.positionTexts[0] = s.configuration.userId(s.currentUser);
  for (int i = 0; i < update.item.count(); ++i)
    f.fieldValues[i] = update.item.value(s.configuration, s.currentUser, s.currentDevice, i);
  f.startField = 0;
}

}  // namespace

Route deviceListScreen(Session& s, const DeviceList& list) {
  forms::Forms& f = s.forms;
  f.openPanel(list.panel, kListLines + 1, kListLines + 1);
  std::vector<int> lines = showList(s, list);
  for (;;) {
    f.mode = forms::EditMode::SelectOnly;
    f.startField = 0;
    f.editFields();
    switch (f.exitKey) {
      case forms::exit_key::F3:
        return Route::ShowMenu;
      case forms::exit_key::F5:
        return Route::UserFunctionSelection;
      case forms::exit_key::F7:
      case forms::exit_key::F8:
        s.currentUser = f.exitKey == forms::exit_key::F7
                            ? config::previousUser(s.configuration, s.currentUser)
                            : config::nextUser(s.configuration, s.currentUser);
        lines = showList(s, list);  // the panel is not redrawn
        continue;
      case forms::exit_key::Enter:
        break;
      default:
        continue;
    }
    const int line = f.currentField;
    if (line > static_cast<int>(lines.size())) continue;  // an empty line
    if (line == 0) {
      // The entry stays free until the update screen records it.
      const int entry =
          s.configuration.addDevice(s.currentUser, list.kind == config::kMinidiskKind);
      if (entry == config::kNone) {
        f.reportDeviceListFull();
        continue;
      }
      s.currentDevice = entry;
    } else {
      s.currentDevice = lines[line - 1];
    }
    return list.update;
  }
}

Route deviceUpdateScreen(Session& s, const DeviceUpdate& update) {
  forms::Forms& f = s.forms;
  const items::Item& item = update.item;
  f.openPanel(item.panel, item.count(), 1);
  showStored(s, update);
  for (;;) {
    f.mode = forms::EditMode::Normal;
    f.editFields();
    switch (f.exitKey) {
      case forms::exit_key::F3:
        return Route::ShowMenu;
      case forms::exit_key::F5:
        return update.list;
      case forms::exit_key::F7:
      case forms::exit_key::F8:
        s.currentDevice =
            f.exitKey == forms::exit_key::F7
                ? config::previousDevice(s.configuration, s.currentUser, s.currentDevice, item.kind)
                : config::nextDevice(s.configuration, s.currentUser, s.currentDevice, item.kind);
        showStored(s, update);  // the panel is not redrawn
        continue;
      case forms::exit_key::Enter:
        break;
      default:
        continue;  // the editor starts again on field 1 with the texts as typed
    }

    config::Entry& entry = s.configuration.entry(s.currentUser, s.currentDevice);
    if (isBlank(f.fieldTexts[item.deleteField])) {
      // Only the entry is freed: links of other users to a minidisk are left for END to report,
      // and a minidisk's file stays on its drive.
      const std::string& stored =
          item.value(s.configuration, s.currentUser, s.currentDevice, item.deleteField);
      if (f.askYes(std::string(update.deleting) + stored + std::string(update.areYouSure))) {
        entry[device::deviceKind].clear();
        return update.list;
      }
      showStored(s, update);
      continue;
    }
    if (showFailure(f, item.accept(s.configuration, s.currentUser, s.currentDevice,
                                   std::span(f.fieldTexts).first(item.count()))))
      continue;
    for (int i = 0; i < item.count(); ++i)
      item.value(s.configuration, s.currentUser, s.currentDevice, i) = f.fieldTexts[i];
    if (update.marksChanged) entry[device::changedMark] = "C";
    entry[device::deviceKind] = std::string(item.kind);
    return update.list;
  }
}

}  // namespace screens
