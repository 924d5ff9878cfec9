#pragma once
// The screen form engine: panels on the screen, the field editor, the message line, yes/no
// questions, progress banners and the shared field checks.
//
// A screen follows one protocol: openPanel (displayPanel(n) and the end markers of fieldTable and
// positionTable); fill fieldValues and positionTexts, choose mode and startField; editFields();
// then act on exitKey, currentField and the field texts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "configurator/forms/panels.h"
#include "platform/pc/pc.h"

namespace forms {

enum class EditMode : uint16_t {
  Normal = 0,
  DisplayOnly = 1,
  SelectOnly = 2,
  Hidden = 3,
  NoSeparators = 17,
};

// Values of exitKey: the key that ended editFields.
namespace exit_key {
enum : int { Enter = 0, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10 };
}  // namespace exit_key

inline constexpr int kTableSize = 28;  // 27 entries in use at most, and the end marker
inline constexpr int kMaxFields = 27;
inline constexpr int kMessageWidth = 58;

// The answers of the menus to a choice they do not offer, and of END on its way back.
inline constexpr std::string_view kInvalidSelection = "Invalid selection - Try Again";
inline constexpr std::string_view kPressEnterForMenu = "Press ENTER to return to FUNCTION MENU";

// The refusals at the limits of the user table, wherever a user or a device is added.
inline constexpr std::string_view kTooManyUsers = "Exceeding maximum of 20 users";
inline constexpr std::string_view kTooManyDevices =
    "Exceeding maximum of 26 minidisks and/or links";

// 'G' for the blank, the digits and the capital letters; ' ' for every other code.
char characterClass(uint8_t code);

class Forms {
 public:
  explicit Forms(platform::Pc& pc) : pc_(pc) {}

  platform::Pc& pc() { return pc_; }
  platform::TextScreen& screen() { return pc_.screen(); }

  // ---- Panels ----
  // Puts panel n on the screen (characters only; attributes stay), blanks row 25, and copies the
  // panel's tables into fieldTable and positionTable without writing end markers.
  void displayPanel(int number);
  void displayPanel(PanelId id) { displayPanel(static_cast<int>(id)); }
  // The usual way in: displayPanel, then only the first `fields` fields and `positions` positions
  // of the panel in use (the end markers set behind them).
  void openPanel(PanelId id, int fields, int positions);
  // Sets the end markers behind the first `fields` fields and `positions` positions.
  void useTables(int fields, int positions);

  // ---- The field editor ----
  void editFields();

  // The editor's state, set by the screens before editFields and read after it.
  std::array<PanelField, kTableSize> fieldTable{};
  std::array<PanelPosition, kTableSize> positionTable{};
  std::array<std::string, kMaxFields> fieldValues;
  std::array<std::string, kMaxFields> fieldTexts;
  std::array<std::string, kMaxFields> positionTexts;
  EditMode mode = EditMode::Normal;
  int startField = 0;
  int exitKey = 0;  // 0 Enter, 1 to 10 F1 to F10
  int currentField = 0;
  platform::Key lastKey;

  // ---- Message line and questions ----
  // Waits for a one-character key (extended keys are skipped), folds a-z to A-Z, stores it in
  // lastKey and returns it.
  uint8_t readKey();

  std::string messageText;
  // Shows messageText (padded to 58) in reverse video on row 25 from column 3, and beeps.
  void showMessage();
  void showMessage(std::string_view text) {
    messageText = text;
    showMessage();
  }
  // Blanks row 25, columns 1 to 60.
  void clearMessage();
  // Reads keys until Enter.
  void waitForEnter();

  // "Y or anything else": shows the question; true for Y. On any other key the message line is
  // cleared.
  bool askYes(std::string_view question);
  // Reads keys until Y or N; other keys are ignored silently. True for Y.
  bool readYesOrNo();
  // Shows the question and reads keys until Y or N, showing it again (with its beep) after every
  // other key. True for Y.
  bool askUntilYesOrNo(std::string_view question);

  // Clears the screen and shows the banner at row 1 in blinking reverse video; output goes on at
  // the start of the next row.
  void showBanner(std::string_view text, int column);

  // "Invalid characters or leading blank/s in field  <n>", and the editor's next run starts there.
  void reportInvalidField(int fieldIndex);
  void reportDeviceListFull();

 private:
  platform::Pc& pc_;
};

// The text reportInvalidField shows.
std::string invalidFieldMessage(int fieldIndex);

// All input is upper case: a to z are taken as A to Z wherever a character is typed.
inline uint8_t capital(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace forms
