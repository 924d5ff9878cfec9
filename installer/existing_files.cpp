/*
 * Lets the user settle what happens to each product file already on C:, and writes the decisions
 * into the catalogue entries. ExistingFilesScreen::run shows the instructions and then loops: it
 * arms the keys, redraws if asked, and polls. Function and cursor keys run their bound actions
 * inside the poll, while ordinary keys come back to the loop. The actions talk to the loop through
 * FileList, where rearmPending and redrawPending request work for its next turn, and through the
 * termination code, which ends it on QUIT.
 */
#include "installer/existing_files.h"

#include "installer/rename_dialog.h"

namespace installer {
namespace {

// Code page 437: the double-line box, and the pointer's line and triangle.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';
constexpr std::string_view kPointerMark = "\xCD\x10";
// As wide as the mark, so that writing it removes both characters.
constexpr std::string_view kPointerErased = "  ";

std::string line(size_t count) {
  return std::string(count, kHorizontal);
}

// Polls until Enter; everything else, special keys included, has no effect.
void waitForEnter(platform::Pc& pc, SpecialKeys& specialKeys) {
  platform::Key key;
  for (;;) {
    if (specialKeys.poll(pc, key) == Polled::Ordinary && key.isChar(platform::ch::Enter)) return;
  }
}

// hideCursor changes both the shape and the visibility, so both are set again for screens that
// wait at a text cursor.
void showTextCursor(platform::TextScreen& screen) {
  screen.setCursorShape({});
  screen.showCursor(true);
}

}  // namespace

void clearMessageLine(platform::TextScreen& screen) {
  screen.writeAt(kMessageRow, kMessageColumn, std::string(kMessageWidth, ' '));
}

void showInstructions(platform::Pc& pc, SpecialKeys& specialKeys) {
  // With the list actions still enabled, a function key pressed here would draw parts of the list
  // over the instructions. The caller has to arm the keys again afterwards.
  specialKeys.disableSpecialKeys();
  platform::TextScreen& screen = pc.screen();
  screen.clear();
  screen.writeAt(1, 28, "ZEL  KORVA  INSTALLATION");
  screen.writeAt(3, 24, "INSTRUCTIONS FOR EXISTING FILES");
  // The two long sentences run on into the next row, as the teletype output wraps them.
  screen.writeAt(5, 1,
                 "Your C disk already has one or more files with the same name as a file needed   "
                 "during KORVA installation.");
  screen.writeAt(8, 1,
                 "The next screen you will be shown is a list of the EXISTING file(s) that you    "
                 "may wish to SAVE.");
  screen.writeAt(11, 1, "For each EXISTING FILE, you will have to choose one of three actions:");
  screen.writeAt(13, 7, "SAVE the file     - a new file with the same name will NOT be installed.");
  screen.writeAt(15, 7, "RENAME the file   - the EXISTING file will be given a new name (which");
  screen.writeAt(16, 27, "you supply), and a new file will be installed.");
  screen.writeAt(18, 7, "REPLACE the file  - a new file with the same name will be installed.");
  screen.writeAt(20, 1,
                 "You will also be given a chance to QUIT (if you need to study your choices).");
  screen.writeAt(23, 1, "To see the list, press ENTER.");
  showTextCursor(screen);
  waitForEnter(pc, specialKeys);
}

// Works as a question on top of the list: the termination code is written only on Q or q, so after
// Enter the caller finds it as it was and can go on.
void showQuitScreen(platform::Pc& pc, SpecialKeys& specialKeys, TerminationCode& terminationCode) {
  specialKeys.disableSpecialKeys();
  platform::TextScreen& screen = pc.screen();
  screen.clear();
  screen.writeAt(1, 28, "ZEL  KORVA  INSTALLATION");
  screen.writeAt(3, 28, "* * *  TERMINATION  * * *");
  pc.beep();
  screen.writeAt(6, 6, "You have chosen to QUIT the installation process.");
  screen.writeAt(8, 6, "If you are sure you wish to do so, press `Q' and ...");
  screen.writeAt(10, 10, "- no KORVA functions will be loaded onto your system,");
  screen.writeAt(12, 10, "- control will be returned to DOS.");
  screen.writeAt(18, 1, "If you wish to return to the previous screen, press ENTER.");
  showTextCursor(screen);
  platform::Key key;
  for (;;) {
    if (specialKeys.poll(pc, key) != Polled::Ordinary) continue;
    if (key.isChar(platform::ch::Enter)) return;
    if (key.isChar('Q') || key.isChar('q')) {
      terminationCode = TerminationCode::UserQuit;
      return;
    }
  }
}

// Fills the row table before anything is drawn. If only entries 2 and 5 exist, rowEntry starts
// with 2, 5 and lastRow becomes 13. The pending files are counted here and not in drawFileList,
// because a redraw must not count them a second time.
ExistingFilesScreen::ExistingFilesScreen(platform::Pc& pc, SpecialKeys& specialKeys,
                                         InstallCatalogue& catalogue,
                                         TerminationCode& terminationCode)
    : pc_(pc), specialKeys_(specialKeys), catalogue_(catalogue), terminationCode_(terminationCode) {
  int row = FileList::firstRow;
  for (int i = 0; i < kInstalledFiles; ++i) {
    const CatalogueEntry& entry = catalogue_.entries[static_cast<size_t>(i)];
    if (!entry.exists) continue;
    list_.rowEntry[static_cast<size_t>(row - FileList::firstRow)] = i;
    list_.lastRow = row++;
    if (entry.status == Status::ActionRequired) ++list_.pendingCount;
  }
}

void ExistingFilesScreen::hideCursor() {
  pc_.screen().setCursorShape({12, 13});
  pc_.screen().showCursor(false);
}

void ExistingFilesScreen::run() {
  list_.listMessage = std::string(kMessageWidth, ' ');
  list_.redrawPending = true;
  list_.rearmPending = true;
  showInstructions(pc_, specialKeys_);
  platform::Key key;
  for (;;) {
    // The instructions and the QUIT screen disable the special keys and show the cursor, so both
    // are put right here before the next poll. The first turn needs it too, as the instructions
    // have just been shown.
    if (list_.rearmPending) {
      armListKeys();
      list_.rearmPending = false;
      hideCursor();
    }
    // Tested before drawing, so that a confirmed QUIT does not bring the list back for a moment.
    if (terminationCode_ == TerminationCode::UserQuit) return;
    if (list_.redrawPending) drawFileList();
    // A special key has run its action by now; the loop goes on from its top.
    if (specialKeys_.poll(pc_, key) != Polled::Ordinary) continue;
    if (key.isChar(platform::ch::Enter)) {
      // Enter leaves the list only when no listed file lacks an action; otherwise the message is
      // stored and appears with the redraw.
      if (list_.pendingCount == 0) return;
      pc_.beep();
      list_.listMessage = kActionStillRequired;
    } else {
      pc_.beep();
      list_.listMessage = kInvalidEntry;
    }
    // The redraw shows the stored message and also moves the pointer back to the first file
    // without an action.
    list_.redrawPending = true;
  }
}

// The bindings capture this screen, and F2 hands the shared list state to the rename dialog. The
// loop over F4 to F8 relies on these key numbers being consecutive. Keys without a use here are
// bound as well, so that they beep instead of passing unnoticed.
void ExistingFilesScreen::armListKeys() {
  SpecialKeys& keys = specialKeys_;
  keys.bind(F1, [this] { chooseSave(); });
  keys.bind(F2, [this] { chooseRename(pc_, specialKeys_, catalogue_, list_); });
  keys.bind(F3, [this] { chooseReplace(); });
  for (int f = F4; f <= F8; ++f) keys.bind(f, [this] { rejectKey(); });
  keys.bind(F9, [this] { reviewInstructions(); });
  keys.bind(F10, [this] { quitRequest(); });
  keys.bind(CursorUp, [this] { movePointerUp(); });
  keys.bind(CursorLeft, [this] { rejectKey(); });
  keys.bind(CursorRight, [this] { rejectKey(); });
  keys.bind(CursorDown, [this] { movePointerDown(); });
  keys.enable();
}

// Rebuilds the whole screen from the catalogue, so it can follow any screen that has covered the
// list. The order matters at the end: the rows must be assigned before the pointer is placed, and
// the message is written after the clear that would wipe it.
void ExistingFilesScreen::drawFileList() {
  platform::TextScreen& screen = pc_.screen();
  screen.clear();
  screen.writeAt(1, 26, kTopLeft + line(27) + kTopRight);
  screen.writeAt(2, 26, kVertical + std::string("   EXISTING  KORVA  FILES  ") + kVertical);
  screen.writeAt(3, 26, kBottomLeft + line(27) + kBottomRight);
  // In code page 437 the characters 18h and 19h are the up and down arrows.
  screen.writeAt(4, 1,
                 std::string("To choose an action for a file, use the `\x18' and `\x19' keys to "
                             "move the `") +
                     std::string(kPointerMark) + "'");
  screen.writeAt(5, 1, "pointer to the proper line.  Then press a function key:");
  screen.writeAt(6, 5, "F1  -  SAVE THE EXISTING FILE");
  screen.writeAt(7, 5, "F2  -  RENAME THE EXISTING FILE");
  screen.writeAt(8, 5, "F3  -  REPLACE THE EXISTING FILE");
  screen.writeAt(7, 45, "F10 -  QUIT");
  screen.writeAt(6, 45, "F9  -  TO REVIEW INSTRUCTIONS");
  screen.writeAt(9, 1, "Press ENTER after all choices are complete.");

  // The pieces add up to the width of the box: 1+6+10+7+13+23+8+9+1 = 78, the column of the right
  // border. The bottom edge gives the same with 1+76+1.
  screen.writeAt(11, 1,
                 kTopLeft + line(6) + " FILENAME " + line(7) + " DESCRIPTION " + line(23) +
                     " STATUS " + line(9) + kTopRight);
  // Rows 12 to 19 are eight rows, enough when all the installed files exist.
  for (int row = 12; row <= 19; ++row) {
    screen.writeAt(row, 1, std::string(1, kVertical));
    screen.writeAt(row, 78, std::string(1, kVertical));
  }
  screen.writeAt(20, 1, kBottomLeft + line(76) + kBottomRight);

  int row = FileList::firstRow;
  for (int i = 0; i < kInstalledFiles; ++i) {
    const CatalogueEntry& entry = catalogue_.entries[static_cast<size_t>(i)];
    if (!entry.exists) continue;
    screen.writeAt(row, 7, entry.fileName);
    screen.writeAt(row, 21, entry.description);
    // The text fills columns 55 to 74, inside the border at 78. Its fixed width lets a new status
    // cover the old one completely.
    screen.writeAt(row, 55, statusText(entry.status));
    list_.rowEntry[static_cast<size_t>(row - FileList::firstRow)] = i;
    list_.lastRow = row++;
  }
  pointFirstPending();
  writePointer();
  list_.redrawPending = false;
  screen.writeAt(kMessageRow, kMessageColumn, list_.listMessage);
}

// With nothing left pending, the pointer rests on the first row, and the user can still move it to
// change a choice.
void ExistingFilesScreen::pointFirstPending() {
  list_.pointerRow = FileList::firstRow;
  for (int row = FileList::firstRow; row <= list_.lastRow; ++row) {
    if (catalogue_.entries[static_cast<size_t>(list_.entryIndexAt(row))].status ==
        Status::ActionRequired) {
      list_.pointerRow = row;
      return;
    }
  }
}

// Must run before pointerRow changes, or the old mark stays on the screen.
void ExistingFilesScreen::erasePointer() {
  pc_.screen().writeAt(list_.pointerRow, 4, kPointerErased);
}

void ExistingFilesScreen::writePointer() {
  pc_.screen().writeAt(list_.pointerRow, 4, kPointerMark);
}

// Common part of SAVE and REPLACE. It updates the entry and its row in place, without a full
// redraw, then moves the pointer on to the first file still lacking an action.
void ExistingFilesScreen::choose(Status status, bool install) {
  platform::TextScreen& screen = pc_.screen();
  clearMessageLine(screen);
  CatalogueEntry& entry =
      catalogue_.entries[static_cast<size_t>(list_.entryIndexAt(list_.pointerRow))];
  // A renamed file keeps its result: SAVE and REPLACE are refused, and neither the install flag
  // nor the count changes.
  if (entry.status == Status::Renamed) {
    pc_.beep();
    screen.writeAt(kMessageRow, 30, kPreviouslyRenamed);
    return;
  }
  entry.install = install;
  // Only the first choice for a file lowers the count. With two files pending, F1 on one leaves 1;
  // returning to it and pressing F3 changes the status but still leaves 1.
  if (entry.status == Status::ActionRequired) --list_.pendingCount;
  entry.status = status;
  screen.writeAt(list_.pointerRow, 55, statusText(status));
  erasePointer();
  pointFirstPending();
  writePointer();
}

void ExistingFilesScreen::chooseSave() {
  choose(Status::WillSave, false);
}

void ExistingFilesScreen::chooseReplace() {
  choose(Status::WillReplace, true);
}

// The stored message is blanked so that an old error does not reappear when the list is redrawn.
void ExistingFilesScreen::reviewInstructions() {
  list_.listMessage = std::string(kMessageWidth, ' ');
  showInstructions(pc_, specialKeys_);
  list_.redrawPending = true;
  list_.rearmPending = true;
}

// Only records the answer; run sees UserQuit at the top of its next turn and returns. After Enter
// the list is redrawn with the earlier choices intact.
void ExistingFilesScreen::quitRequest() {
  list_.listMessage = std::string(kMessageWidth, ' ');
  showQuitScreen(pc_, specialKeys_, terminationCode_);
  list_.redrawPending = true;
  list_.rearmPending = true;
}

// Stops at the first row without wrapping round; the mark is then erased and written again in the
// same place.
void ExistingFilesScreen::movePointerUp() {
  clearMessageLine(pc_.screen());
  erasePointer();
  if (list_.pointerRow > FileList::firstRow) --list_.pointerRow;
  writePointer();
}

// Bounded by lastRow, the last row holding a file, so entryIndexAt is not asked about an empty row
// of the box.
void ExistingFilesScreen::movePointerDown() {
  clearMessageLine(pc_.screen());
  erasePointer();
  if (list_.pointerRow < list_.lastRow) ++list_.pointerRow;
  writePointer();
}

// Writes the message directly instead of storing it, so no redraw follows and the pointer stays
// where it is. The 52 characters of text are padded with 18 blanks to cover the whole line.
void ExistingFilesScreen::rejectKey() {
  pc_.beep();
  pc_.screen().writeAt(
      kMessageRow, kMessageColumn,
      std::string(kInvalidEntry) + std::string(kMessageWidth - kInvalidEntry.size(), ' '));
}

void resolveExistingFiles(platform::Pc& pc, SpecialKeys& specialKeys, InstallCatalogue& catalogue,
                          TerminationCode& terminationCode) {
  // The screen lives only for this call; its destructor disables the special keys before the
  // references they use go away.
  ExistingFilesScreen screen(pc, specialKeys, catalogue, terminationCode);
  screen.run();
}

}  // namespace installer
