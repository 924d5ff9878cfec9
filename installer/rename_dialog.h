#pragma once
// The rename dialog of the existing-files list: a new name for the file under the pointer is typed
// into a 12-cell field on row 22, checked, and the file is renamed on C: at once.

#include <array>
#include <string>
#include <string_view>

#include "installer/catalogue.h"
#include "installer/existing_files.h"
#include "installer/key_map.h"
#include "platform/pc/pc.h"

namespace installer {

// The characters that may not be typed into a name. The question mark and the dot may.
inline constexpr std::string_view invalidNameCharacters = "\"*+,/|\\<>:;=[]";

// The dialog's messages (row 23).
inline constexpr std::string_view kInvalidCharacter =
    "* * *  Invalid Filename Character;  Try again  * * *";
inline constexpr std::string_view kInvalidSyntax =
    "* * *   Invalid Filename Syntax;  Try again   * * * ";
inline constexpr std::string_view kNotAKorvaName = "Name CANNOT be a KORVA file name";

// Whether a typed character may stand in a name: 33 to 126 and not in invalidNameCharacters.
bool isNameCharacter(char c);

// Whether no existing file may be renamed to `name`: the ten catalogue names; the probe's
// scratch file, which is deleted after the probe (a file saved under its name would be lost); and
// the configurator's work file, which the next configurator offers to overwrite.
bool isReservedForTheInstaller(const InstallCatalogue& catalogue, std::string_view name);

// Whether `name` (upper case, with or without an extension) names a DOS device, which a rename to
// it would not create as a file: CON, NUL, AUX, PRN, COM1 to COM4, LPT1 to LPT3, CLOCK$.
bool isDeviceName(std::string_view name);

// The name being typed: 12 cells shown at row 22, columns 39 to 50, and an overflow cell that
// takes what insert mode pushes out of cell 12. An empty cell holds 0.
struct NameCells {
  static constexpr int kCells = 12;
  static constexpr int kFirstColumn = 39;
  static constexpr int kLastColumn = kFirstColumn + kCells - 1;

  std::array<char, kCells + 1> cells{};
  int cursorColumn = kFirstColumn;
  bool insertMode = false;

  int cursorCell() const { return cursorColumn - kFirstColumn; }  // 0-based
  // The cells in order; empty cells contribute nothing.
  std::string newName() const;
  int dotCount() const;
  void clear() { cells.fill(0); }
};

class RenameDialog {
 public:
  enum class Result { Accepted, Escaped };

  RenameDialog(platform::Pc& pc, SpecialKeys& specialKeys) : pc_(pc), specialKeys_(specialKeys) {}
  // Cursor left and right are bound to this dialog while it reads; they must not outlive it.
  ~RenameDialog();
  RenameDialog(const RenameDialog&) = delete;
  RenameDialog& operator=(const RenameDialog&) = delete;

  // Starts with empty cells and reads until a name passes the dialog's checks (at most one dot,
  // not empty) or Escape is pressed.
  Result readNewName();
  std::string newName() const { return name_.newName(); }
  const NameCells& cells() const { return name_; }

  void moveLeft();
  void moveRight();

 private:
  void prompt();
  void redisplay();
  void invalidCharacter();
  void setInsertMode(bool on);

  platform::Pc& pc_;
  SpecialKeys& specialKeys_;
  NameCells name_;
};

enum class RenameError { None, DeviceIo, FileExists, InvalidName, DeviceOrMedia };

// The words shown after "Rename failed, ".
std::string_view renameFailureText(RenameError error);

// Renames `from` to `to` in the current directory of C:. Nothing changes on a failure: no file
// of the old name, a file of the new name in any case, or a new name that is no DOS name (a part
// before the dot longer than 8 or after it longer than 3 included) or a device's.
RenameError renameExistingFile(const platform::Dos& dos, std::string_view from,
                               std::string_view to);

// The F2 action of the list: renames the existing file under the pointer.
void chooseRename(platform::Pc& pc, SpecialKeys& specialKeys, InstallCatalogue& catalogue,
                  FileList& list);

}  // namespace installer
