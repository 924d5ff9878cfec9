#include <vector>

#include "configurator/config/rules.h"
#include "configurator/screens/screens.h"

namespace screens {

namespace {

constexpr int kListFields = 27;     // the add mark and 26 list lines
constexpr int kListPositions = 27;  // the title and 26 list lines

// The list of the user now current: the title, and each minidisk's address on the line of its
// place in entry order. Lines are padded to the width of an address so that a shorter text
// written after F7 or F8 covers the one before it. Returns the entry shown on each line.
std::vector<int> showMinidisks(Session& s) {
  forms::Forms& f = s.forms;
  const config::Configuration& c = s.configuration;
  std::vector<int> lines = config::devicesOfKind(c, s.currentUser, "M");
  f.positionTexts[0] = c.userId(s.currentUser);
  for (int k = 1; k < kListPositions; ++k) {
    bool used = k <= static_cast<int>(lines.size());
    f.positionTexts[k] =
        config::padTo(used ? c.entry(s.currentUser, lines[k - 1])[config::device::virtualAddress]
                           : std::string_view{},
                      3);
  }
  for (int i = 0; i < kListFields; ++i) f.fieldValues[i] = " ";
  return lines;
}

}  // namespace

Route minidiskListScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.openPanel(forms::PanelId::MinidiskList, kListFields, kListPositions);
  std::vector<int> lines = showMinidisks(s);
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
        lines = showMinidisks(s);
        continue;
      case forms::exit_key::Enter:
        break;
      default:
        continue;
    }
    int line = f.currentField;
    if (line > static_cast<int>(lines.size())) continue;  // an empty line
    if (line == 0) {
      // The entry stays free until the update screen records it.
      int entry = s.configuration.addDevice(s.currentUser, true);
      if (entry < 0) {
        f.reportDeviceListFull();
        continue;
      }
      s.currentDevice = entry;
    } else {
      s.currentDevice = lines[line - 1];
    }
    return Route::MinidiskUpdate;
  }
}

}  // namespace screens
