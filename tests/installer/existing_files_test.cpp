/*
 * Plays scripted keys to the installer's screens for existing files and checks the screen, the
 * catalogue and the list's own counters afterwards. found() puts files on C:, detects them and
 * builds a new ExistingFilesScreen; runUntilWaiting() or runToEnd() then plays a script. A script
 * begins on the instructions, so {Enter} is what opens the list. A further script in the same test
 * comes after restart(), called directly or through found(), which detects the files again and
 * drops earlier choices and beeps. Files are listed from row 12 down in catalogue order.
 */
#include "installer/existing_files.h"

#include <gtest/gtest.h>

#include "tests/installer/installer_fixture.h"

namespace {

using installer::Status;
using installer::TerminationCode;
using installer_testing::blanks;

constexpr std::string_view kActionRequired = "   Action Required  ";
constexpr std::string_view kWillSave = "    WILL SAVE       ";
constexpr std::string_view kWillReplace = "    WILL REPLACE    ";

// Takes a string, not a char, because a box-drawing character is three bytes in UTF-8.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The text must be ASCII: its size in bytes is used as the number of cells to read, so a single
// `═' would read three cells.
struct Placed {
  int row;
  int column;
  std::string_view text;
};

class ListScreen : public installer_testing::ListFixture {
 protected:
  void expectTexts(std::initializer_list<Placed> texts) const {
    for (const Placed& p : texts)
      EXPECT_EQ(cells(p.row, p.column, static_cast<int>(p.text.size())), p.text)
          << "row " << p.row << "\n"
          << pc.screen().dump();
  }
};

TEST_F(ListScreen, InstructionsComeFirstWithEveryTextInPlaceAndOnlyEnterLeavesThem) {
  found({"KN.1KR"});
  runUntilWaiting("x{F1}{F2}{F9}{F10}{Down}{Up}{Esc} ");
  expectTexts({
      {1, 28, "ZEL  KORVA  INSTALLATION"},
      {3, 24, "INSTRUCTIONS FOR EXISTING FILES"},
      {6, 1, "during KORVA installation."},
      {9, 1, "may wish to SAVE."},
      {11, 1, "For each EXISTING FILE, you will have to choose one of three actions:"},
      {13, 7, "SAVE the file     - a new file with the same name will NOT be installed."},
      {15, 7, "RENAME the file   - the EXISTING file will be given a new name (which"},
      {16, 27, "you supply), and a new file will be installed."},
      {18, 7, "REPLACE the file  - a new file with the same name will be installed."},
      {20, 1, "You will also be given a chance to QUIT (if you need to study your choices)."},
      {23, 1, "To see the list, press ENTER."},
  });
  EXPECT_EQ(row(5),
            "Your C disk already has one or more files with the same name as a file needed   ");
  EXPECT_EQ(row(8),
            "The next screen you will be shown is a list of the EXISTING file(s) that you    ");
  EXPECT_EQ(pc.screen().cursorRow(), 23);
  // The prompt fills columns 1 to 29, so the cursor waits just after it.
  EXPECT_EQ(pc.screen().cursorColumn(), 30);
  EXPECT_TRUE(pc.screen().cursorVisible());
  // F1 and F2 chose nothing and F10 did not quit: on this screen they are ignored without a beep.
  EXPECT_EQ(entry("KN.1KR").status, Status::ActionRequired);
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(code, TerminationCode::Completed);
}

TEST_F(ListScreen, ListShowsFrameFilesInCatalogueOrderAndThePointerOnTheFirst) {
  found({"TWS.100", "CONFIG.1KR", "KN.1KR"});
  runUntilWaiting("{Enter}");
  EXPECT_EQ(cells(1, 26, 29), "╔" + repeat("═", 27) + "╗");
  EXPECT_EQ(cells(2, 26, 29), "║   EXISTING  KORVA  FILES  ║");
  EXPECT_EQ(cells(3, 25, 1), " ");
  EXPECT_EQ(cells(3, 26, 1), "╚");
  EXPECT_EQ(cells(3, 54, 1), "╝");
  EXPECT_EQ(trimmedRow(4),
            "To choose an action for a file, use the `↑' and `↓' keys to move the `═►'");
  EXPECT_EQ(trimmedRow(5), "pointer to the proper line.  Then press a function key:");
  EXPECT_EQ(trimmedRow(6),
            "    F1  -  SAVE THE EXISTING FILE           F9  -  TO REVIEW INSTRUCTIONS");
  EXPECT_EQ(trimmedRow(7), "    F2  -  RENAME THE EXISTING FILE         F10 -  QUIT");
  EXPECT_EQ(trimmedRow(8), "    F3  -  REPLACE THE EXISTING FILE");
  EXPECT_EQ(trimmedRow(9), "Press ENTER after all choices are complete.");
  EXPECT_EQ(trimmedRow(11),
            "╔══════ FILENAME ═══════ DESCRIPTION ═══════════════════════ STATUS ═════════╗");
  EXPECT_EQ(trimmedRow(12),
            "║  ═► CONFIG.1KR     KORVA CONFIGURATION FILE            Action Required     ║");
  EXPECT_EQ(trimmedRow(13),
            "║     KN.1KR         KORVA CP K60 NUCLEUS                Action Required     ║");
  EXPECT_EQ(trimmedRow(14),
            "║     TWS.100        KORVA TWS SYSTEM LIBRARY            Action Required     ║");
  // The frame has room for all eight catalogue files, rows 12 to 19; three files leave these five
  // rows empty.
  for (int r = 15; r <= 19; ++r) EXPECT_EQ(trimmedRow(r), "║" + blanks(76) + "║") << r;
  EXPECT_EQ(cells(20, 1, 1), "╚");
  EXPECT_EQ(cells(20, 78, 1), "╝");
  EXPECT_EQ(message(), blanks(70));
  EXPECT_FALSE(pc.screen().cursorVisible());
  EXPECT_EQ(pc.screen().cursorShape(), (platform::CursorShape{12, 13}));
  // Three files from row 12 on end at row 14.
  EXPECT_EQ(list->list().lastRow, 14);
  EXPECT_EQ(list->list().pendingCount, 3);
}

TEST_F(ListScreen, CursorKeysMoveThePointerWithinTheListWithoutWrapping) {
  struct Case {
    std::initializer_list<std::string_view> files;
    std::string_view keys;
    int row;
  } cases[] = {
      {{"CONFIG.1KR", "KRVA.COM", "TWS.1KR"}, "{Up}", 12},
      {{"CONFIG.1KR", "KRVA.COM", "TWS.1KR"}, "{Down}", 13},
      {{"CONFIG.1KR", "KRVA.COM", "TWS.1KR"}, "{Down}{Down}{Down}{Down}", 14},
      {{"CONFIG.1KR", "KRVA.COM", "TWS.1KR"}, "{Down}{Down}{Up}", 13},
      {{"KRVA.COM"}, "{Down}", 12},
      {{"KRVA.COM"}, "{Up}", 12},
  };
  for (const Case& c : cases) {
    // found() adds files but removes none, so without a fresh folder the cases with KRVA.COM alone
    // would still list three files.
    std::filesystem::remove_all(tp.c.path());
    std::filesystem::create_directory(tp.c.path());
    found(c.files);
    runUntilWaiting("{Enter}" + std::string(c.keys));
    EXPECT_EQ(pointerRow(), c.row) << c.keys;
    EXPECT_EQ(list->list().pointerRow, c.row) << c.keys;
  }
}

TEST_F(ListScreen, SaveAndReplaceMarkTheFileAndSendThePointerToTheFirstFileStillPending) {
  found({"CONFIG.1KR", "KRVA.COM", "TWS.1KR"});
  runUntilWaiting("{Enter}{Down}{F3}");
  EXPECT_EQ(status(13), kWillReplace);
  EXPECT_TRUE(entry("KRVA.COM").install);
  // Row 12 is the first file without an action, so the pointer goes up to it and not on to row 14.
  EXPECT_EQ(pointerRow(), 12);
  EXPECT_EQ(list->list().pendingCount, 2);

  // Key by key in the next script: F3 marks row 13 and the pointer goes to 12; F1 saves row 12 and
  // it goes to 14; Up returns to 13, where F1 changes REPLACE to SAVE. That last change must not
  // lower pendingCount again, so 3 files less 2 first choices leave 1.
  restart();
  // Row 12 saved, then row 13 switched from REPLACE to SAVE: only two files got their first action.
  runUntilWaiting("{Enter}{Down}{F3}{F1}{Up}{F1}");
  EXPECT_EQ(status(12), kWillSave);
  EXPECT_EQ(status(13), kWillSave);
  EXPECT_EQ(status(14), kActionRequired);
  EXPECT_FALSE(entry("KRVA.COM").install);
  EXPECT_EQ(list->list().pendingCount, 1);
  EXPECT_EQ(pointerRow(), 14);

  // In the next script F1 on row 14 sends the pointer to 12, F1 there sends it to 13, and F3 there
  // leaves nothing pending.
  restart();
  // The last file done from another row: the pointer goes back to row 12.
  runUntilWaiting("{Enter}{Down}{Down}{F1}{F1}{F3}");
  EXPECT_EQ(list->list().pendingCount, 0);
  EXPECT_EQ(status(12), kWillSave);
  EXPECT_EQ(status(13), kWillReplace);
  EXPECT_EQ(status(14), kWillSave);
  EXPECT_EQ(pointerRow(), 12);
  EXPECT_EQ(pc.beeps(), 0);
}

TEST_F(ListScreen, EnterReturnsOnlyWhenEveryFileHasAnAction) {
  found({"CONFIG.1KR", "KRVA.COM", "TWS.1KR"});
  // F1 moves the pointer to row 13, Down takes it to 14 for F3, which sends it back to 13, and the
  // second Down puts it on 14. ENTER is thus refused on a file that already has its action.
  runUntilWaiting("{Enter}{F1}{Down}{F3}{Down}{Enter}");  // row 13 left pending
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(message(), "             * * *   ACTION  STILL  REQUIRED   * * *" + blanks(18));
  EXPECT_EQ(pointerRow(), 13);  // drawn again, on the file still pending
  EXPECT_EQ(list->list().pendingCount, 1);

  restart();
  // No cursor keys are needed, as each choice moves the pointer to the next pending file: rows 12,
  // 13 and 14 in turn.
  runToEnd("{Enter}{F1}{F3}{F1}{Enter}");
  EXPECT_FALSE(entry("CONFIG.1KR").install);
  EXPECT_TRUE(entry("KRVA.COM").install);
  EXPECT_FALSE(entry("TWS.1KR").install);
  EXPECT_EQ(code, TerminationCode::Completed);
}

TEST_F(ListScreen, WrongKeysBeepWithAMessageOrdinaryOnesAlsoDrawTheListAgain) {
  struct Case {
    std::string_view key;
    bool redrawn;
  } cases[] = {{"{F4}", false},    {"{F5}", false},  {"{F8}", false},  {"{Left}", false},
               {"{Right}", false}, {"x", true},      {" ", true},      {"{Esc}", true},
               {"{Ins}", true},    {"{Home}", true}, {"{PgDn}", true}, {"{BTab}", true}};
  found({"CONFIG.1KR", "KRVA.COM", "TWS.1KR"});
  for (const Case& c : cases) {
    restart();
    runUntilWaiting("{Enter}{Down}{Down}" + std::string(c.key));
    EXPECT_EQ(pc.beeps(), 1) << c.key;
    EXPECT_EQ(message(), "             * * *  INVALID ENTRY - Try again  * * *" + blanks(18))
        << c.key;
    // Drawing the list again puts the pointer on the first pending file, row 12 here because
    // nothing has been chosen; the other keys leave it on row 14.
    EXPECT_EQ(pointerRow(), c.redrawn ? 12 : 14) << c.key;
  }
}

TEST_F(ListScreen, CursorKeysAndChoicesClearTheMessageLine) {
  found({"CONFIG.1KR", "KRVA.COM"});
  runUntilWaiting("{Enter}{F6}{Down}");
  EXPECT_EQ(message(), blanks(70));
  restart();
  // The x leaves the invalid-entry message up, and F1 has to clear it.
  runUntilWaiting("{Enter}x{F1}");
  EXPECT_EQ(message(), blanks(70));
}

TEST_F(ListScreen, F9ShowsTheInstructionsAndTheListComesBackWithItsKeys) {
  found({"CONFIG.1KR", "KRVA.COM"});
  // The last F1 and Down arrive while the instructions are showing, so they must not act on the
  // list behind them.
  runUntilWaiting("{Enter}{Down}{F9}{F1}{Down}");
  EXPECT_EQ(cells(3, 24, 31), "INSTRUCTIONS FOR EXISTING FILES");
  EXPECT_EQ(entry("KRVA.COM").status, Status::ActionRequired);

  restart();
  // With two files, Down ends on row 13 whichever row the pointer comes back to. F1 then saves
  // that file, and the pointer goes to row 12, still pending.
  runUntilWaiting("{Enter}{Down}{F9}{Enter}{Down}{F1}");
  EXPECT_EQ(status(13), kWillSave);
  EXPECT_EQ(status(12), kActionRequired);
  EXPECT_EQ(pointerRow(), 12);
}

TEST_F(ListScreen, QuitScreenAsksForQAndEnterGoesBackToAWorkingList) {
  found({"CONFIG.1KR", "KRVA.COM"});
  runUntilWaiting("{Enter}{F10}x{F1}{Esc}{Down}");
  expectTexts({
      {1, 28, "ZEL  KORVA  INSTALLATION"},
      {3, 28, "* * *  TERMINATION  * * *"},
      {6, 6, "You have chosen to QUIT the installation process."},
      {8, 6, "If you are sure you wish to do so, press `Q' and ..."},
      {10, 10, "- no KORVA functions will be loaded onto your system,"},
      {12, 10, "- control will be returned to DOS."},
      {18, 1, "If you wish to return to the previous screen, press ENTER."},
  });
  EXPECT_EQ(pc.beeps(), 1);
  // The last line is 58 characters long, so the cursor stands in the column after it.
  EXPECT_EQ(pc.screen().cursorColumn(), 59);
  // F1 on this screen must not save the file the pointer was on.
  EXPECT_EQ(entry("CONFIG.1KR").status, Status::ActionRequired);

  restart();
  runUntilWaiting("{Enter}{F10}{Enter}{Down}{F3}");
  EXPECT_EQ(code, TerminationCode::Completed);
  EXPECT_EQ(status(13), kWillReplace);

  for (std::string_view q : {"Q", "q"}) {
    restart();
    // One of the two files is still pending, so quitting does not wait for every file to have an
    // action.
    runToEnd("{Enter}{F1}{F10}" + std::string(q));
    EXPECT_EQ(code, TerminationCode::UserQuit);
    // restart() does not reset the code, so without this the pass for `q' would find UserQuit left
    // over from `Q' and prove nothing.
    code = TerminationCode::Completed;
  }
}

TEST_F(ListScreen, ARenamedFileRefusesEveryFurtherAction) {
  found({"CONFIG.1KR", "KRVA.COM"});
  for (std::string_view key : {"{F1}", "{F2}", "{F3}"}) {
    restart();
    // This has to follow restart(), which fills a new catalogue and would wipe the status. The
    // screen works on the fixture's own catalogue, so it sees the change although it was built
    // before.
    catalogue.entries[0].status = Status::Renamed;
    catalogue.entries[0].install = true;
    // Up makes sure the pointer is on row 12, the renamed file, whichever of the two rows it
    // starts on.
    runUntilWaiting("{Enter}{Up}" + std::string(key));
    EXPECT_EQ(pc.beeps(), 1) << key;
    EXPECT_EQ(message(), blanks(22) + "File was previously renamed." + blanks(20)) << key;
    EXPECT_EQ(entry("CONFIG.1KR").status, Status::Renamed);
    EXPECT_TRUE(entry("CONFIG.1KR").install);
    EXPECT_EQ(trimmedRow(22), "") << key;  // no rename dialog
  }
}

}  // namespace
