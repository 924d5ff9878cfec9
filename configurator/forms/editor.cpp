#include <algorithm>
#include <string_view>

#include "configurator/forms/forms.h"

namespace forms {

namespace {

using platform::Key;

constexpr std::array<char, 256> kCharacterClass = [] {
  std::array<char, 256> table{};
  for (int code = 0; code < 256; ++code) {
    bool name = code == ' ' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
    table[code] = name ? 'G' : ' ';
  }
  return table;
}();

constexpr int kIndicatorRow = 25;
constexpr int kIndicatorColumn = 65;

bool isSeparator(uint8_t c) {
  return c == '*' || c == '.' || c == ':';
}

// One run of the editor. Insert mode and the cursor offset live only as long as the run; all
// else is the shared state in Forms that the screens set and read.
class FieldEditor {
 public:
  explicit FieldEditor(Forms& forms) : f_(forms), s_(forms.screen()) {}

  void run() {
    start();
    for (;;) {
      placeCursor();
      if (f_.mode == EditMode::DisplayOnly) {
        f_.mode = EditMode::Normal;
        return;
      }
      // All input is upper case. The user may switch Caps Lock off; it goes back on at the next
      // key wait, and the state of before the program is put back only when it ends.
      f_.pc().setKeyboardFlags(f_.pc().keyboardFlags() | platform::kCapsLock);
      Step step;
      do {
        f_.lastKey = f_.pc().waitKey();
        step = act(f_.lastKey);
      } while (step == Step::NextKey);
      if (step == Step::Finish) {
        finish();
        return;
      }
      if (step == Step::Leave) return;
    }
  }

 private:
  enum class Step {
    PlaceCursor,  // the key was acted on
    NextKey,      // ignored or refused: wait for the next key with nothing else done
    Finish,       // Enter or a function key: record the fields and end
    Leave,        // F10 in Hidden mode: end at once, fields not recorded
  };

  void start() {
    fieldCount_ = 0;
    while (fieldCount_ < kMaxFields && f_.fieldTable[fieldCount_].row != 0) ++fieldCount_;
    s_.showCursor(false);
    s_.setAttribute(platform::attr::Normal);
    for (int i = 0; i < fieldCount_; ++i) {
      std::string& text = f_.fieldTexts[i];
      text.assign(width(i), ' ');
      std::string_view value = f_.fieldValues[i];
      text.replace(0, std::min(value.size(), text.size()), value.substr(0, text.size()));
      writeField(i);
    }
    for (int j = 0; j < kMaxFields && f_.positionTable[j].row != 0; ++j)
      s_.writeAt(f_.positionTable[j].row, f_.positionTable[j].column, f_.positionTexts[j]);
    f_.currentField = f_.startField;
  }

  Step act(const Key& key) {
    if (key.isChar()) {
      uint8_t c = key.code;
      if (c == platform::ch::Enter) {
        f_.exitKey = 0;
        return Step::Finish;
      }
      if (c == platform::ch::Tab) return nextField();
      if (f_.mode == EditMode::SelectOnly) return Step::NextKey;
      if (c == platform::ch::Backspace) return backspace();
      return typeCharacter(c);
    }
    namespace scan = platform::scan;
    switch (key.code) {
      case scan::Down:
        return nextField();
      case scan::Up:
      case scan::ShiftTab:
        return previousField();
      case scan::Right:
        return cursorRight();
      case scan::Left:
        return cursorLeft();
      case scan::Del:
        return deleteCharacter();
      case scan::Ins:
        return toggleInsertMode();
      default:
        if (key.code >= scan::F1 && key.code <= scan::F10)
          return functionKey(key.code - scan::F1 + 1);
        return Step::NextKey;
    }
  }

  Step functionKey(int n) {
    f_.exitKey = n;
    if (f_.mode != EditMode::Hidden) return Step::Finish;
    // The password panel offers only F10, and it must leave without recording what was typed.
    return n == 10 ? Step::Leave : Step::NextKey;
  }

  Step nextField() {
    ++f_.currentField;
    offset_ = 0;
    if (f_.currentField >= fieldCount_) f_.currentField = 0;
    insertOff();
    return Step::PlaceCursor;
  }

  Step previousField() {
    --f_.currentField;
    offset_ = 0;
    if (f_.currentField < 0) f_.currentField = fieldCount_ - 1;
    insertOff();
    return Step::PlaceCursor;
  }

  Step cursorRight() {
    if (++offset_ >= width(f_.currentField)) return nextField();
    insertOff();
    return Step::PlaceCursor;
  }

  // Leaving a field to the left lands on the first column of the previous field, not its last.
  Step cursorLeft() {
    if (--offset_ < 0) return previousField();
    insertOff();
    return Step::PlaceCursor;
  }

  Step backspace() {
    offset_ = std::max(offset_ - 1, 0);
    text()[offset_] = ' ';
    rewriteField();
    return Step::PlaceCursor;
  }

  Step deleteCharacter() {
    std::string& t = text();
    if (offset_ == width(f_.currentField) - 1) {
      t[offset_] = ' ';
    } else {
      t.erase(offset_, 1);
      t.push_back(' ');
    }
    rewriteField();
    return Step::PlaceCursor;
  }

  Step toggleInsertMode() {
    if (insert_) {
      insertOff();
    } else {
      insert_ = true;
      showIndicator("INSERT", platform::attr::Bright);
    }
    return Step::PlaceCursor;
  }

  Step typeCharacter(uint8_t c) {
    c = capital(c);
    if ((characterClass(c) != 'G' && !isSeparator(c)) ||
        (f_.mode == EditMode::NoSeparators && isSeparator(c))) {
      f_.pc().beep();
      return Step::NextKey;
    }
    std::string& t = text();
    if (insert_ && offset_ < width(f_.currentField) - 1) {
      // Insert mode pushes the rest of the field right; its last character falls off. On the
      // last column it overwrites.
      t.insert(t.begin() + offset_, static_cast<char>(c));
      t.pop_back();
    } else {
      t[offset_] = static_cast<char>(c);
    }
    rewriteField();
    if (++offset_ >= width(f_.currentField)) return nextField();
    return Step::PlaceCursor;
  }

  void finish() {
    insertOff();
    for (int i = 0; i < fieldCount_; ++i) f_.fieldValues[i] = f_.fieldTexts[i];
    f_.startField = 0;
  }

  void insertOff() {
    if (!insert_) return;
    insert_ = false;
    showIndicator("      ", platform::attr::Normal);
  }

  // Written into the cells, so that the cursor stays where the user is typing.
  void showIndicator(std::string_view text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i)
      s_.at(kIndicatorRow, kIndicatorColumn + static_cast<int>(i)) =
          platform::Cell{static_cast<uint8_t>(text[i]), attribute};
  }

  void placeCursor() {
    const PanelField& field = f_.fieldTable[f_.currentField];
    s_.setCursor(field.row, field.firstColumn + offset_);
    s_.showCursor(true);
  }

  void writeField(int i) {
    s_.showCursor(false);
    s_.writeAt(f_.fieldTable[i].row, f_.fieldTable[i].firstColumn, f_.fieldTexts[i]);
  }

  // What is typed on the password panel must never reach the screen.
  void rewriteField() {
    if (f_.mode != EditMode::Hidden) writeField(f_.currentField);
  }

  int width(int i) const { return f_.fieldTable[i].width(); }
  std::string& text() { return f_.fieldTexts[f_.currentField]; }

  Forms& f_;
  platform::TextScreen& s_;
  int fieldCount_ = 0;
  int offset_ = 0;
  bool insert_ = false;
};

}  // namespace

char characterClass(uint8_t code) {
  return kCharacterClass[code];
}

void Forms::editFields() {
  FieldEditor(*this).run();
}

}  // namespace forms
