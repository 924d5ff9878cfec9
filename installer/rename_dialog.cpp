/*
 * Reads a new name for an existing product file, renames the file on C: at once and records that
 * in its catalogue entry. chooseRename drives it: it takes over the key map, has a RenameDialog
 * collect a name, tests that name against the reserved ones and then attempts the rename, starting
 * again with an empty field after a refusal. While the dialog polls, cursor left and right come in
 * through the shared SpecialKeys and move the cursor in the same NameCells that the typing loop
 * edits. The entry and the list's counter change only after the rename has succeeded.
 */
#include "installer/rename_dialog.h"

#include "installer/space_check.h"

namespace installer {
namespace {

constexpr int kPromptRow = 22;
// The configurator's work file: a file saved under its name would be taken for one left behind.
constexpr std::string_view kWorkFileName = "CONFIG.UT1";
// The cursor shape shows the typing mode: this one for overwriting, the next for inserting.
constexpr platform::CursorShape kUnderline{6, 7};
constexpr platform::CursorShape kBlock{1, 7};

}  // namespace

// The lower bound excludes the space (32) and control codes. Bytes above 127 fail whether char is
// signed or not: they are either negative or greater than 126.
bool isNameCharacter(char c) {
  return c >= 33 && c <= 126 && invalidNameCharacters.find(c) == std::string_view::npos;
}

// The last two comparisons are exact, so `name` must already be in upper case, as the dialog's
// cells are.
bool isReservedForTheInstaller(const InstallCatalogue& catalogue, std::string_view name) {
  return catalogue.isCatalogueName(name) || name == kScratchFileName || name == kWorkFileName;
}

// Only the part before the first dot counts: "con.txt" becomes "CON" and matches, while
// "CONFIG.OLD" gives "CONFIG" and does not. Without a dot, the whole name is compared. `upper` has
// to stay a named variable because `base` points into it.
bool isDeviceName(std::string_view name) {
  const std::string upper = platform::upperCase(name);
  const std::string_view base = std::string_view(upper).substr(0, upper.find('.'));
  for (std::string_view device : {"CON", "NUL", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4",
                                  "LPT1", "LPT2", "LPT3", "CLOCK$"})
    if (base == device) return true;
  return false;
}

// Gaps close up: A in cell 0 and B in cell 3 give "AB". The overflow cell is left out, here and in
// dotCount, so a dot pushed into it no longer counts.
std::string NameCells::newName() const {
  std::string name;
  for (int i = 0; i < kCells; ++i)
    if (cells[static_cast<size_t>(i)] != 0) name += cells[static_cast<size_t>(i)];
  return name;
}

int NameCells::dotCount() const {
  int dots = 0;
  for (int i = 0; i < kCells; ++i)
    if (cells[static_cast<size_t>(i)] == '.') ++dots;
  return dots;
}

// Both actions hold `this`. Once unbound, the keys are swallowed for as long as the map stays in
// force.
RenameDialog::~RenameDialog() {
  specialKeys_.bind(CursorLeft, nullptr);
  specialKeys_.bind(CursorRight, nullptr);
}

// Changes the flag and the cursor shape together; setting the flag alone would leave the screen
// showing the wrong mode.
void RenameDialog::setInsertMode(bool on) {
  name_.insertMode = on;
  pc_.screen().setCursorShape(on ? kBlock : kUnderline);
}

// The text before the field is 38 characters long, so it ends just before column 39, where the
// cells start. The 15 spaces cover the 12 cells and a gap of 3. The cells themselves are not
// cleared, so a name refused for its syntax can be corrected.
void RenameDialog::prompt() {
  pc_.screen().writeAt(
      kPromptRow, 1,
      "Enter NEW FILE NAME and Extension:  C:" + std::string(15, ' ') + "(ESC to escape RENAME)");
  name_.cursorColumn = NameCells::kFirstColumn;
  setInsertMode(false);
}

// Blanks the field first, since the name may have become shorter. The cursor keys are bound here,
// before each poll, because chooseRename has emptied the map.
void RenameDialog::redisplay() {
  platform::TextScreen& screen = pc_.screen();
  screen.writeAt(kPromptRow, NameCells::kFirstColumn, std::string(NameCells::kCells, ' '));
  screen.writeAt(kPromptRow, NameCells::kFirstColumn, name_.newName());
  screen.setCursor(kPromptRow, name_.cursorColumn);
  screen.showCursor(true);
  specialKeys_.bind(CursorLeft, [this] { moveLeft(); });
  specialKeys_.bind(CursorRight, [this] { moveRight(); });
}

void RenameDialog::invalidCharacter() {
  pc_.screen().writeAt(kMessageRow, 15, kInvalidCharacter);
  pc_.beep();
}

// At the edge of the field, this and moveRight return early and leave insert mode on; an actual
// move ends it.
void RenameDialog::moveLeft() {
  if (name_.cursorColumn <= NameCells::kFirstColumn) return;
  --name_.cursorColumn;
  setInsertMode(false);
}

void RenameDialog::moveRight() {
  if (name_.cursorColumn >= NameCells::kLastColumn) return;
  ++name_.cursorColumn;
  setInsertMode(false);
}

// The outer loop runs once per attempted name, the inner one once per key. Cells are cleared only
// on entry, so each new call starts empty while a syntax error inside the call keeps the text.
RenameDialog::Result RenameDialog::readNewName() {
  name_.clear();
  auto& cells = name_.cells;
  for (;;) {
    prompt();
    bool validated = false;
    while (!validated) {
      redisplay();
      platform::Key key;
      Polled polled;
      do {
        polled = specialKeys_.poll(pc_, key);
      } while (polled == Polled::NoKey);
      // Cursor left and right have moved the cursor; every other special key does nothing here.
      if (polled == Polled::Special) continue;

      const size_t cell = static_cast<size_t>(name_.cursorCell());
      if (key.isChar() && key.code >= 33 && key.code <= 126) {
        char c = static_cast<char>(key.code);
        if (!isNameCharacter(c)) {
          invalidCharacter();
          continue;
        }
        // Shifts from the right end so that no cell is overwritten before it is copied. With "ABC"
        // and the cursor on B, typing X gives "AXBC". The twelfth cell moves into the overflow
        // cell, whose former content is lost.
        if (name_.insertMode)
          for (size_t i = NameCells::kCells; i > cell; --i) cells[i] = cells[i - 1];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        cells[cell] = c;
        // In the last column the cursor stays put, so the next character typed goes into the same
        // cell.
        if (++name_.cursorColumn > NameCells::kLastColumn)
          name_.cursorColumn = NameCells::kLastColumn;
        pc_.screen().showCursor(false);
        clearMessageLine(pc_.screen());
        continue;
      }
      // Codes below 33 go on to the control keys. A space (32) therefore ends insert mode and is
      // then reported as invalid.
      if (key.isChar() && key.code > 126) {
        invalidCharacter();
        continue;
      }
      // Every control key and extended key ends insert mode; only Insert can start it again.
      bool wasInsert = name_.insertMode;
      // The old mode is saved first because this call clears it; that is what makes Insert a
      // toggle.
      setInsertMode(false);
      if (key.isChar(platform::ch::Enter)) {
        validated = true;
      } else if (key.isChar(platform::ch::Backspace)) {
        // Backspace only moves the cursor; the character stays in its cell.
        if (name_.cursorColumn > NameCells::kFirstColumn) --name_.cursorColumn;
      } else if (key.isChar(platform::ch::Escape)) {
        return Result::Escaped;
      } else if (key.isExtended(platform::scan::Ins)) {
        if (!wasInsert) setInsertMode(true);
      } else if (key.isExtended(platform::scan::Del)) {
        // Closes the gap within the 12 cells: "ABC" with the cursor on B becomes "AC". The
        // overflow cell is not brought back.
        for (size_t i = cell; i + 1 < NameCells::kCells; ++i) cells[i] = cells[i + 1];
        cells[NameCells::kCells - 1] = 0;
      } else {
        invalidCharacter();
      }
    }
    // "A.B.C" has two dots and is refused. The lengths of the parts are not checked here but when
    // the file is renamed.
    if (name_.dotCount() < 2 && !name_.newName().empty()) return Result::Accepted;
    pc_.screen().writeAt(kMessageRow, 15, kInvalidSyntax);
    pc_.beep();
  }
}

std::string_view renameFailureText(RenameError error) {
  switch (error) {
    case RenameError::None:
      return "";
    case RenameError::DeviceIo:
      return "DEVICE I/O ERROR";
    case RenameError::FileExists:
      return "FILE ALREADY EXISTS";
    case RenameError::InvalidName:
      return "INVALID FILENAME SYNTAX";
    case RenameError::DeviceOrMedia:
      break;
  }
  // Also serves any value that has no case above.
  return "DEVICE OR MEDIA ERROR";
}

RenameError renameExistingFile(const platform::Dos& dos, std::string_view from,
                               std::string_view to) {
  // The platform refuses a name with parts longer than 8 and 3 characters as invalid, as DOS
  // would, rather than shortening it into a name the user did not type.
  if (isDeviceName(to)) return RenameError::InvalidName;
  switch (dos.rename(from, to)) {
    case platform::DosError::None:
      return RenameError::None;
    case platform::DosError::DeviceIo:
      return RenameError::DeviceIo;
    case platform::DosError::FileExists:
      return RenameError::FileExists;
    case platform::DosError::InvalidName:
      return RenameError::InvalidName;
    default:
      return RenameError::DeviceOrMedia;
  }
}

// Bound to a key of the map this function empties, it can do so because dispatch runs a copy of
// the action.
void chooseRename(platform::Pc& pc, SpecialKeys& specialKeys, InstallCatalogue& catalogue,
                  FileList& list) {
  platform::TextScreen& screen = pc.screen();
  clearMessageLine(screen);
  CatalogueEntry& entry =
      catalogue.entries[static_cast<size_t>(list.entryIndexAt(list.pointerRow))];
  // After a rename, the file on C: no longer bears entry.fileName, so there is nothing left to
  // rename under that name. Returning here leaves the list's key bindings in place.
  if (entry.status == Status::Renamed) {
    pc.beep();
    screen.writeAt(kMessageRow, 30, kPreviouslyRenamed);
    return;
  }
  specialKeys.disableSpecialKeys();
  RenameDialog dialog(pc, specialKeys);
  for (;;) {
    pc.beep();
    // A refusal below writes its message and goes round again. The beep at the top of the loop
    // sounds for it, and the message stays up while the next name is typed.
    if (dialog.readNewName() == RenameDialog::Result::Escaped) break;
    std::string newName = dialog.newName();
    if (isReservedForTheInstaller(catalogue, newName)) {
      screen.writeAt(kMessageRow, 30, kNotAKorvaName);
      continue;
    }
    if (RenameError error = renameExistingFile(pc.dos(), entry.fileName, newName);
        error != RenameError::None) {
      screen.writeAt(kMessageRow, 30, "Rename failed, " + std::string(renameFailureText(error)));
      continue;
    }
    // Must come before the status changes. Only an entry still awaiting a decision lowers the
    // counter, say from 3 to 2; one that already had another action was not pending and must not
    // be counted again.
    if (entry.status == Status::ActionRequired) --list.pendingCount;
    entry.install = true;
    entry.status = Status::Renamed;
    break;
  }
  // Needed after Escape as well, since the dialog has written over the prompt row and the list's
  // key bindings are gone.
  list.redrawPending = true;
  list.rearmPending = true;
  list.listMessage = std::string(kMessageWidth, ' ');
}

}  // namespace installer
