/*
 * Tests how the installer ends when nothing was installed: the padded amount, the termination
 * screen and the matching lines for standard error. Screen tests run on a scripted PC from the
 * fixture, so keys are queued before showTermination is called and the finished screen is read
 * afterwards by row and column, both counted from 1. The message file on diskette A: is an
 * optional background, which a test puts in place or takes away before the screen is shown.
 */
#include "installer/termination.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/installer/installer_fixture.h"

namespace {

using installer::TerminationCode;

// The amount is padded to ten characters: 1000 becomes five blanks and 1,000, while 99999999 with
// its two commas fills the field exactly.
TEST(FormatAmount, GroupsThousandsAndRightAlignsInTenCharacters) {
  struct Case {
    int64_t amount;
    const char* shown;
  } cases[] = {{0, "         0"},       {999, "       999"},     {1000, "     1,000"},
               {85000, "    85,000"},   {100000, "   100,000"},  {1542500, " 1,542,500"},
               {9999999, " 9,999,999"}, {99999999, "99,999,999"}};
  for (const Case& c : cases) EXPECT_EQ(installer::formatAmount(c.amount), c.shown) << c.amount;
}

class TerminationScreen : public installer_testing::InstallerFixture {
 protected:
  installer::SpecialKeys keys;
  TerminationScreen() { keys.disableSpecialKeys(); }

  // Queues one Enter because showTermination returns only after that key; keysLeft then proves
  // that it was taken.
  void show(TerminationCode code, int existingCount = 0, int64_t total = 0) {
    pc.keys("{Enter}");
    installer::showTermination(pc, keys, code, existingCount, total);
    EXPECT_EQ(pc.keysLeft(), 0u);
  }
};

TEST_F(TerminationScreen, ShowsTheHeadlineOfEachCodeAtItsPlace) {
  struct Case {
    TerminationCode code;
    int column;
    const char* headline;
  } cases[] = {
      {TerminationCode::UserQuit, 20, "* * *  USER REQUESTED TERMINATION  * * *"},
      {TerminationCode::NothingToInstall, 18, "* * *  NO FILES NEED TO BE INSTALLED  * * *"},
      {TerminationCode::InsufficientSpace, 18, "* * *  INSUFFICIENT FIXED DISK SPACE  * * *"},
      {TerminationCode::FreeSpaceUnreadable, 13,
       "* * *  UNABLE TO READ FREE SPACE ON FIXED DISK  * * *"},
  };
  for (const Case& c : cases) {
    show(c.code);
    std::string headline = c.headline;
    // The three parts add up to the 80 columns of a row. For a headline of 40 characters at column
    // 20 they are 19 blanks, the text and 81 - 20 - 40 = 21 blanks.
    EXPECT_EQ(row(6), installer_testing::blanks(c.column - 1) + headline +
                          installer_testing::blanks(81 - c.column - headline.size()))
        << pc.screen().dump();
    EXPECT_EQ(cells(10, 19, 42), "The installation process DID NOT COMPLETE.");
    EXPECT_EQ(cells(20, 19, 40), "After reading this message, press ENTER.");
    EXPECT_EQ(screenShows("bytes of C disk"), c.code == TerminationCode::InsufficientSpace);
  }
}

TEST_F(TerminationScreen, InsufficientSpaceShowsTheAmountAndMentionsChoicesOnlyAfterConflicts) {
  show(TerminationCode::InsufficientSpace, 0, 1542500);
  EXPECT_EQ(trimmedRow(13), "");
  EXPECT_EQ(trimmedRow(15),
            " 1,542,500  bytes of C disk storage are required to install your KORVA files.");
  EXPECT_EQ(cells(17, 13, 60), "That amount of free storage is NOT available on your C disk.");

  for (int existing : {1, 2}) {
    show(TerminationCode::InsufficientSpace, existing, 85000);
    EXPECT_EQ(trimmedRow(13),
              "The way you chose to resolve the conflicts with existing files WILL NOT work.")
        << existing << " existing file(s)";
    EXPECT_EQ(cells(15, 1, 12), "    85,000  ");
  }
}

TEST_F(TerminationScreen, TheDisketteMessageFileIsTheBackground) {
  // The lone line feed after "line two" ends a line just as CR LF does, which puts the 80
  // asterisks on row 6, under the headline. The literal is split after \x1a because the a and f of
  // "after" would otherwise be read as further hex digits.
  tp.a.write("TKRVAHD.MSG", std::string("\xC9\xCD\xCD\xBB\r\n") + "line two\n\r\n\r\n\r\n" +
                                std::string(80, '*') + "\r\n\x1a" + "after the end");
  show(TerminationCode::UserQuit);
  EXPECT_EQ(trimmedRow(1), "╔══╗");
  EXPECT_EQ(trimmedRow(2), "line two");
  // The headline is written over the frame.
  EXPECT_EQ(row(6), std::string(19, '*') + "* * *  USER REQUESTED TERMINATION  * * *" +
                        std::string(21, '*'));
  EXPECT_FALSE(screenShows("after the end"));
}

TEST_F(TerminationScreen, WithoutTheMessageFileOrDriveATheTextsStandAlone) {
  show(TerminationCode::NothingToInstall);
  EXPECT_EQ(trimmedRow(1), "");
  std::filesystem::remove_all(tp.a.path());
  show(TerminationCode::NothingToInstall);
  EXPECT_TRUE(screenShows("NO FILES NEED TO BE INSTALLED"));
}

TEST_F(TerminationScreen, AMessageFileThatIsAPipeIsPassedOverWithoutWaiting) {
  // Opening a pipe for reading normally blocks until a writer appears, and there is none here, so
  // a plain open would hang the test.
  ASSERT_EQ(::mkfifo((tp.a / "TKRVAHD.MSG").c_str(), 0666), 0);
  show(TerminationCode::UserQuit);
  EXPECT_EQ(trimmedRow(1), "");
  EXPECT_TRUE(screenShows("USER REQUESTED TERMINATION"));
}

TEST_F(TerminationScreen, OnlyEnterEndsItThenItBeepsAndLeavesTheCursorOnRow22) {
  pc.keys("x{Esc}{F1}{F10}{Up}{Down}{Left}{Right}{Ins}{Del} q{none}");
  // show() would add an Enter, so the function is called directly. Running out of keys throws,
  // which proves that none of them ended the screen. The cursor waits at column 59, just behind
  // the 40 characters that start at column 19.
  EXPECT_THROW(installer::showTermination(pc, keys, TerminationCode::UserQuit, 0, 0),
               platform::ScriptExhausted);
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(pc.screen().cursorRow(), 20);
  EXPECT_EQ(pc.screen().cursorColumn(), 59);
  EXPECT_TRUE(pc.screen().cursorVisible());

  pc.keys("x{Enter}");
  installer::showTermination(pc, keys, TerminationCode::UserQuit, 0, 0);
  EXPECT_EQ(pc.keysLeft(), 0u);
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(pc.screen().cursorRow(), 22);
  EXPECT_EQ(pc.screen().cursorColumn(), 1);
}

// The lines for standard error say what the screen says: the choices are named after one
// conflict as after several.
TEST(TerminationReport, InsufficientSpaceMentionsTheChoicesOnlyAfterConflicts) {
  const std::string willNot =
      "The way you chose to resolve the conflicts with existing files WILL NOT work.";
  for (int existing : {0, 1, 2}) {
    const std::vector<std::string> lines =
        installer::terminationReport(TerminationCode::InsufficientSpace, existing, 85000);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "INSUFFICIENT FIXED DISK SPACE");
    EXPECT_EQ(lines[1] == willNot, existing > 0) << existing << " existing file(s)";
    EXPECT_EQ(lines.back(), "The installation process DID NOT COMPLETE.");
  }
}

}  // namespace
