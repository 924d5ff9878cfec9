/*
 * Shows the title panel with the version texts, then reads single keys until one continues or
 * stops the program.
 */
#include "configurator/screens/screens.h"

namespace screens {

namespace {
constexpr uint8_t kStopKey = 197;  // a single character C5h stops on the spot
constexpr int kTitlePositions = 5;
}  // namespace

Title titleScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.fieldValues[0] = " ";
  f.positionTexts[0] = std::string(config::versionText);
  f.positionTexts[1] = std::string(config::serviceLevel);
  // Positions 2 to 4 are emptied; 0 and 1 were filled above.
  for (int i = 2; i < kTitlePositions; ++i) f.positionTexts[i].clear();
  f.openPanel(forms::PanelId::Title, 1, kTitlePositions);
  f.mode = forms::EditMode::DisplayOnly;
  f.editFields();
  // Keys other than these two are ignored.
  for (;;) {
    uint8_t key = f.readKey();
    if (key == platform::ch::Enter) return Title::Continue;
    if (key == kStopKey) {
      s.pc.screen().write("Configurator stopped.");
      return Title::Stopped;
    }
  }
}

}  // namespace screens
