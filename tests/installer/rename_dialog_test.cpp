/*
 * Tests the rename dialog by itself, where scripted keys edit a name of twelve cells on row 22,
 * and from the conflict list, where F2 opens it and an accepted name leads to a rename on C:. The
 * checks come in layers. The dialog refuses forbidden characters, a second dot and an empty name;
 * the steps after it refuse the product's own names, then malformed, device and existing names.
 * After a refusal the dialog asks again, so many tests stop while it waits for a key.
 */
#include "installer/rename_dialog.h"

#include <gtest/gtest.h>

#include "tests/installer/installer_fixture.h"

namespace {

using installer::RenameDialog;
using installer::RenameError;
using installer::Status;
using installer_testing::blanks;
using platform::DosError;
using platform::FileOp;

// Both messages are 52 characters long, the width that messageAt15() reads, so the blank at the
// end of the second one counts.
constexpr std::string_view kInvalidCharacter =
    "* * *  Invalid Filename Character;  Try again  * * *";
constexpr std::string_view kInvalidSyntax = "* * *   Invalid Filename Syntax;  Try again   * * * ";
constexpr platform::CursorShape kUnderline{6, 7};
constexpr platform::CursorShape kBlock{1, 7};

class NameDialog : public installer_testing::InstallerFixture {
 protected:
  installer::SpecialKeys keys;
  std::unique_ptr<RenameDialog> dialog;

  NameDialog() {
    // Puts the key map in force before the dialog uses it; otherwise the cursor keys would arrive
    // as ordinary keys. The call also drops bindings, so it must not come after them.
    keys.disableSpecialKeys();
    dialog = std::make_unique<RenameDialog>(pc, keys);
  }
  RenameDialog::Result read(std::string_view script) {
    pc.keys(script);
    RenameDialog::Result result = dialog->readNewName();
    EXPECT_EQ(pc.keysLeft(), 0u) << script;
    return result;
  }
  // For scripts that leave the dialog open: when the keys run out, the next wait for one throws,
  // and the screen and the cells can be checked as they stood at that moment.
  void readUntilWaiting(std::string_view script) {
    pc.keys(script);
    EXPECT_THROW(dialog->readNewName(), platform::ScriptExhausted) << script;
  }
  std::string field() const { return cells(22, 39, 12); }
  std::string messageAt15() const { return cells(23, 15, 52); }
};

TEST_F(NameDialog, PromptsOnRow22WithAnEmptyFieldAndTheUnderlineCursor) {
  readUntilWaiting("");
  EXPECT_EQ(row(22), "Enter NEW FILE NAME and Extension:  C:" + blanks(15) +
                         "(ESC to escape RENAME)" + blanks(5));
  EXPECT_EQ(pc.screen().cursorRow(), 22);
  EXPECT_EQ(pc.screen().cursorColumn(), 39);
  EXPECT_TRUE(pc.screen().cursorVisible());
  EXPECT_EQ(pc.screen().cursorShape(), kUnderline);
}

// The cursor stays within cells 1 to 12, and typing overwrites unless insert mode is on. In
// ABC{Left}{Left}{Ins}{Right}X the cursor goes from cell 4 to cell 2, Right ends insert mode on
// cell 3, and X replaces C: ABX. With Home the cursor stays on cell 2 and X replaces B: AXC. A?
// and a lone dot are accepted here, but the rename refuses them later.
TEST_F(NameDialog, EditingKeysBuildTheName) {
  struct Case {
    std::string_view keys;
    std::string_view name;
  } cases[] = {
      {"abc.def{Enter}", "ABC.DEF"},
      {"ABCD{Left}{Left}{Left}{Ins}X{Enter}", "AXBCD"},  // insert before B
      {"ABCDEFGH.IJK{Del}{Enter}", "ABCDEFGH.IJ"},       // Delete on cell 12 empties it
      {"ABC{Left}{Left}{Del}{Enter}", "AC"},
      {"AB{BS}C{Enter}", "AC"},                  // Backspace only moves left
      {"{BS}{Left}A{Enter}", "A"},               // nothing left of column 39
      {"ABCDEFGHIJKLM{Enter}", "ABCDEFGHIJKM"},  // typing past cell 12 overwrites it
      {"ABCDEFGHIJKL{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Ins}Z{"
       "Enter}",
       "ZABCDEFGHIJK"},                                // insert pushes cell 12 out
      {"AB{Left}{Ins}{Ins}X{Enter}", "AX"},            // a second Insert ends insert mode
      {"ABC{Left}{Left}{Ins}{Right}X{Enter}", "ABX"},  // so does a cursor move
      {"ABC{Left}{Left}{Ins}{Home}X{Enter}", "AXC"},   // and any control or extended key
      {"A{Right}{Right}B{Enter}", "AB"},
      {"A{Up}{Down}{F1}{F10}B{Enter}", "AB"},  // the other special keys do nothing
      {"a?{Enter}", "A?"},
      {"x.{Enter}", "X."},
      {".{Enter}", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.keys), RenameDialog::Result::Accepted) << c.keys;
    EXPECT_EQ(dialog->newName(), c.name) << c.keys;
  }
}

TEST_F(NameDialog, EmptyCellsLeaveNoGapsInTheNameButKeepTheirPlace) {
  // A goes to index 0, two Rights skip 1 and 2, and B lands on index 3, which leaves the cursor at
  // column 39 + 4 = 43. The name and the screen close the gap; the cell array keeps it.
  readUntilWaiting("A{Right}{Right}B");
  EXPECT_EQ(dialog->newName(), "AB");
  EXPECT_EQ(dialog->cells().cells[3], 'B');
  EXPECT_EQ(field(), "AB" + blanks(10));
  EXPECT_EQ(pc.screen().cursorColumn(), 43);

  // Delete on an empty cell pulls the rest to the left.
  readUntilWaiting("A{Right}{Right}B{Left}{Left}{Del}");
  // The cursor is on the empty index 2, so Delete moves B there from index 3, and the column stays
  // at 39 + 2 = 41.
  EXPECT_EQ(dialog->cells().cells[2], 'B');
  EXPECT_EQ(dialog->cells().cells[3], 0);
  EXPECT_EQ(pc.screen().cursorColumn(), 41);
}

TEST_F(NameDialog, InsertModeShowsTheBlockCursor) {
  readUntilWaiting("{Ins}");
  EXPECT_EQ(pc.screen().cursorShape(), kBlock);
  EXPECT_TRUE(dialog->cells().insertMode);
  readUntilWaiting("A{Ins}{Left}");
  EXPECT_EQ(pc.screen().cursorShape(), kUnderline);
  EXPECT_FALSE(dialog->cells().insertMode);
  readUntilWaiting("{Ins}AB");  // typing keeps insert mode on
  EXPECT_EQ(pc.screen().cursorShape(), kBlock);
}

TEST_F(NameDialog, RefusedCharactersBeepWithAMessageAndStoreNothing) {
  const char* refused[] = {"\"",     "*",      "+",      ",",      "/",      "|",
                           "\\",     "<",      ">",      ":",      ";",      "=",
                           "[",      "]",      " ",      "{Tab}",  "{Home}", "{End}",
                           "{PgUp}", "{PgDn}", "{BTab}", "{#127}", "{#200}", "{#1}"};
  for (const char* key : refused) {
    pc.resetBeeps();
    readUntilWaiting("A" + std::string(key));
    EXPECT_EQ(dialog->newName(), "A") << key;
    EXPECT_EQ(messageAt15(), kInvalidCharacter) << key;
    EXPECT_EQ(pc.beeps(), 1) << key;
    // The cursor still stands right after the A, so the next good character closes up to it.
    EXPECT_EQ(pc.screen().cursorColumn(), 40) << key;
  }
  // The next accepted character clears the message line.
  readUntilWaiting("A*B");
  EXPECT_EQ(cells(23, 8, 70), blanks(70));
  EXPECT_EQ(dialog->newName(), "AB");
}

TEST_F(NameDialog, TwoDotsOrNoNameStartThePromptAgainWithTheCellsKept) {
  // AB.C. has two dots. The cells stay for correction, but the cursor returns to the first one and
  // insert mode goes off.
  readUntilWaiting("ab{Ins}.c.{Enter}");
  EXPECT_EQ(messageAt15(), kInvalidSyntax);
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(field(), "AB.C." + blanks(7));
  EXPECT_EQ(pc.screen().cursorColumn(), 39);
  EXPECT_FALSE(dialog->cells().insertMode);
  EXPECT_TRUE(cells(22, 1, 38).starts_with("Enter NEW FILE NAME"));

  pc.resetBeeps();
  // A new call starts with empty cells, and an empty name gets the same refusal as two dots.
  readUntilWaiting("{Enter}");
  EXPECT_EQ(messageAt15(), kInvalidSyntax);
  EXPECT_EQ(pc.beeps(), 1);

  // Taking one dot away makes the same cells acceptable.
  EXPECT_EQ(read("a.b.{Enter}{Right}{Right}{Right}{Del}{Enter}"), RenameDialog::Result::Accepted);
  EXPECT_EQ(dialog->newName(), "A.B");
}

TEST_F(NameDialog, EscapeLeavesTheDialog) {
  EXPECT_EQ(read("abc{Esc}"), RenameDialog::Result::Escaped);
}

TEST(RenameFailureText, NamesEachFailure) {
  EXPECT_EQ(installer::renameFailureText(RenameError::DeviceIo), "DEVICE I/O ERROR");
  EXPECT_EQ(installer::renameFailureText(RenameError::FileExists), "FILE ALREADY EXISTS");
  EXPECT_EQ(installer::renameFailureText(RenameError::InvalidName), "INVALID FILENAME SYNTAX");
  EXPECT_EQ(installer::renameFailureText(RenameError::DeviceOrMedia), "DEVICE OR MEDIA ERROR");
}

// F2 on the list: the dialog, the checks of the name and the rename on C:.
class RenameOnList : public installer_testing::ListFixture {
 protected:
  std::string field() const { return cells(22, 39, 12); }
  void SetUp() override {
    // Known contents let a test tell that the renamed file is the same one. CONFIG.1KR and
    // KRVA.COM are the two pending conflicts, on rows 12 and 13.
    tp.c.write("CONFIG.1KR", "the user's configuration");
    found({"KRVA.COM"});
  }
};

TEST_F(RenameOnList, ARenameHappensOnDiskAndMarksTheFileRenamedForGood) {
  runUntilWaiting("{Enter}{F2}config.old{Enter}");
  EXPECT_EQ(tp.c.read("CONFIG.OLD"), "the user's configuration");
  EXPECT_FALSE(onC("CONFIG.1KR"));
  EXPECT_EQ(entry("CONFIG.1KR").status, Status::Renamed);
  // The old file has moved out of the way, so the new CONFIG.1KR is still to be installed.
  EXPECT_TRUE(entry("CONFIG.1KR").install);
  EXPECT_EQ(list->list().pendingCount, 1);
  // The list is drawn again, with its keys bound again.
  EXPECT_EQ(status(12), "     RENAMED        ");
  EXPECT_EQ(trimmedRow(22), "");
  EXPECT_EQ(pointerRow(), 13);
  EXPECT_FALSE(pc.screen().cursorVisible());

  // A file saved first and renamed then got its first action already.
  tp.c.write("CONFIG.1KR", "a second configuration");
  restart();
  // F1 already brings pendingCount from 2 to 1 and moves the pointer to row 13. Up and F2 then
  // rename the same file, which must not be counted a second time.
  runUntilWaiting("{Enter}{F1}{Up}{F2}cfg.bak{Enter}");
  EXPECT_EQ(tp.c.read("CFG.BAK"), "a second configuration");
  EXPECT_EQ(list->list().pendingCount, 1);
  EXPECT_EQ(pointerRow(), 13);
}

// The refused names go beyond the files on the list: the batch file and the scratch file are among
// them. Unlike after a syntax error, the field comes back empty.
TEST_F(RenameOnList, CatalogueNamesAreRefusedAndTheDialogStartsAfresh) {
  for (std::string_view name :
       {"config.1kr", "TWS.100", "tkrvalc.bat", "TKRVA.100", "KN.1KR", "tkrva.dsk", "config.ut1"}) {
    restart();
    runUntilWaiting("{Enter}{F2}" + std::string(name) + "{Enter}");
    EXPECT_EQ(cells(23, 30, 32), "Name CANNOT be a KORVA file name") << name;
    EXPECT_EQ(field(), blanks(12)) << name;
    EXPECT_EQ(pc.screen().cursorColumn(), 39);
    EXPECT_EQ(pc.beeps(), 2) << name;  // the dialog beeps at each start
    EXPECT_EQ(entry("CONFIG.1KR").status, Status::ActionRequired);
    EXPECT_EQ(tp.c.read("CONFIG.1KR"), "the user's configuration");
  }
}

// OLD.CFG meets a real file whose name differs in case; ABCDEFGHI exceeds the 8 characters of a
// base name and ABCD the 3 of an extension. The two NEW.CFG cases fail through the hook, at the
// Rename operation itself, and show which text a DOS error turns into.
TEST_F(RenameOnList, FailedRenamesSayWhyAndChangeNothing) {
  tp.c.write("old.cfg", "another file");
  struct Case {
    std::string_view name;
    DosError injected;
    std::string_view text;
  } cases[] = {
      {"OLD.CFG", DosError::None, "FILE ALREADY EXISTS"},  // found in any case
      {".", DosError::None, "INVALID FILENAME SYNTAX"},
      {"ABCDEFGHI.X", DosError::None, "INVALID FILENAME SYNTAX"},
      {"A.ABCD", DosError::None, "INVALID FILENAME SYNTAX"},
      {"A?", DosError::None, "INVALID FILENAME SYNTAX"},
      // A device's name would not become a file's.
      {"CON", DosError::None, "INVALID FILENAME SYNTAX"},
      {"nul.txt", DosError::None, "INVALID FILENAME SYNTAX"},
      {"COM4", DosError::None, "INVALID FILENAME SYNTAX"},
      {"LPT3.X", DosError::None, "INVALID FILENAME SYNTAX"},
      {"CLOCK$", DosError::None, "INVALID FILENAME SYNTAX"},
      {"NEW.CFG", DosError::DeviceIo, "DEVICE I/O ERROR"},
      {"NEW.CFG", DosError::WriteProtected, "DEVICE OR MEDIA ERROR"},
  };
  for (const Case& c : cases) {
    restart();
    DosError injected = c.injected;
    pc.dos().faultHook = [injected](FileOp op, const platform::DosName&) {
      return op == FileOp::Rename ? injected : DosError::None;
    };
    runUntilWaiting("{Enter}{F2}" + std::string(c.name) + "{Enter}");
    EXPECT_EQ(trimmedRow(23), blanks(29) + "Rename failed, " + std::string(c.text)) << c.name;
    EXPECT_EQ(field(), blanks(12));
    EXPECT_EQ(entry("CONFIG.1KR").status, Status::ActionRequired);
    EXPECT_EQ(tp.c.read("CONFIG.1KR"), "the user's configuration");
    EXPECT_EQ(tp.c.read("old.cfg"), "another file");
    EXPECT_FALSE(onC("NEW.CFG"));
  }
}

// F3 marks CONFIG.1KR and moves on to row 13, Up goes back, and Escape drops the typed name. Down
// and F1 must then act on KRVA.COM, which shows that the list has its own key bindings back.
TEST_F(RenameOnList, EscapeKeepsTheEarlierActionAndBringsTheListBack) {
  runUntilWaiting("{Enter}{F3}{Up}{F2}new{Esc}{Down}{F1}");
  EXPECT_EQ(entry("CONFIG.1KR").status, Status::WillReplace);
  EXPECT_TRUE(onC("CONFIG.1KR"));
  EXPECT_FALSE(onC("NEW"));
  EXPECT_EQ(trimmedRow(22), "");
  EXPECT_EQ(status(13), "    WILL SAVE       ");
  EXPECT_EQ(list->list().pendingCount, 0);
}

}  // namespace
