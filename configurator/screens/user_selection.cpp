#include <vector>

#include "configurator/config/user_table.h"
#include "configurator/screens/screens.h"

namespace screens {
namespace {

constexpr int kAddMark = 0;
constexpr int kListLines = config::kUserSlots;

}  // namespace

Route userSelectionScreen(Session& s) {
  forms::Forms& f = s.forms;
  // Line k shows the k-th recorded user in slot order; the slots are not compacted, so the line
  // does not tell the slot by itself.
  const std::vector<int> listed = config::usedSlots(s.configuration);
  for (int line = 0; line < kListLines; ++line) {
    bool used = line < static_cast<int>(listed.size());
    f.positionTexts[line] =
        used ? config::padTo(s.configuration.userId(listed[line]), config::kIdWidth) : " ";
  }
  for (int field = 0; field <= kListLines; ++field) f.fieldValues[field] = " ";
  f.openPanel(forms::PanelId::UserSelection, kListLines + 1, kListLines);

  for (;;) {
    f.mode = forms::EditMode::SelectOnly;
    f.startField = kAddMark;
    f.editFields();
    if (f.exitKey == forms::exit_key::F3) return Route::ShowMenu;
    if (f.exitKey != forms::exit_key::Enter) continue;

    const int line = f.currentField;
    if (line == kAddMark) {
      int slot = s.configuration.addUser();
      if (slot == config::kNone) {
        f.showMessage(forms::kTooManyUsers);
        continue;
      }
      s.currentUser = slot;
      return Route::UserEnvironment;
    }
    if (line > static_cast<int>(listed.size())) continue;
    s.currentUser = listed[line - 1];
    return Route::UserFunctionSelection;
  }
}

}  // namespace screens
