/*
 * Drives the form engine's message line, banner and key questions on an in-memory PC, then reads
 * back the screen, the beeps and the keys left over. A message owns columns 1 to 60 of row 25;
 * some tests plant a word to the right of it and check that it survives. Keys must be queued
 * before the call that reads them, and beeps add up within a test. In the attribute strings R is
 * reverse, H bright, B blinking and a dot normal.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/configurator/forms/forms_fixture.h"

namespace {

using platform::Key;

class MessagesTest : public forms_testing::FormsTest {
 protected:
  // Something in columns 61 to 80 of the message line that the message line must leave alone.
  void putIndicator() {
    screen().setAttribute(platform::attr::Bright);
    // Column 65 is index 64 of the row, so in the 20 cells cut off by substr(60) the word stands
    // behind 4 blanks and in front of 10.
    screen().writeAt(25, 65, "INSERT");
    screen().setAttribute(platform::attr::Normal);
  }
  std::string rightOfMessageLine() { return screen().rowText(25).substr(60); }
  std::string rightAttributes() { return screen().rowAttributes(25).substr(60); }
};

TEST_F(MessagesTest, ShowMessageFillsColumnsOneToSixtyInReverseVideoAndBeeps) {
  putIndicator();
  screen().setCursor(7, 12);
  forms.showMessage("Invalid selection - Try Again");

  // Two blanks lead, the text takes 29 cells and 29 blanks fill up to 60. The stored messageText
  // leaves out the two leading blanks, hence its size of 58.
  EXPECT_EQ(screen().rowText(25).substr(0, 60),
            "  Invalid selection - Try Again" + std::string(29, ' '));
  EXPECT_EQ(screen().rowAttributes(25).substr(0, 60), std::string(60, 'R'));
  EXPECT_EQ(rightOfMessageLine(), "    INSERT          ");
  EXPECT_EQ(rightAttributes(), "....HHHHHH..........");
  EXPECT_EQ(forms.messageText.size(), 58u);
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(screen().attribute(), platform::attr::Normal);
}

// A text longer than the line is cut at its end rather than run over the indicator or scroll
// the panel off the top of the screen.
TEST_F(MessagesTest, ShowMessageCutsATextLongerThanTheLine) {
  putIndicator();
  screen().writeAt(1, 1, "TOP");
  forms.showMessage(std::string(70, 'M'));
  EXPECT_EQ(screen().rowText(25).substr(0, 60), "  " + std::string(58, 'M'));
  EXPECT_EQ(rightOfMessageLine(), "    INSERT          ");
  EXPECT_EQ(screen().rowText(1).substr(0, 3), "TOP");
}

TEST_F(MessagesTest, ClearMessageBlanksOnlyTheMessageLine) {
  putIndicator();
  forms.showMessage("Something");
  forms.clearMessage();
  EXPECT_EQ(screen().rowText(25), std::string(64, ' ') + "INSERT" + std::string(10, ' '));
  EXPECT_EQ(screen().rowAttributes(25).substr(0, 60), std::string(60, '.'));
  EXPECT_EQ(rightAttributes(), "....HHHHHH..........");
}

TEST_F(MessagesTest, ReportInvalidFieldNamesTheFieldNumberAndStartsTheEditorThere) {
  forms.reportInvalidField(2);
  // Field indexes count from 0 but the message counts from 1, so index 2 is reported as field 3.
  EXPECT_EQ(screen().rowText(25).substr(0, 60),
            "  Invalid characters or leading blank/s in field  3" + std::string(9, ' '));
  EXPECT_EQ(screen().rowAttributes(25).substr(0, 60), std::string(60, 'R'));
  EXPECT_EQ(pc.beeps(), 1);
  EXPECT_EQ(forms.startField, 2);

  // The three fields differ only in their row, so ending up in row 5 proves that the editor began
  // at index 2 and not at the first field. Enter leaves at once, before anything else could move
  // it.
  useFields({{3, 10, 14}, {4, 10, 14}, {5, 10, 14}});
  pc.keys("{Enter}");
  forms.editFields();
  EXPECT_EQ(forms.currentField, 2);
  EXPECT_EQ(screen().cursorRow(), 5);
}

TEST_F(MessagesTest, ReportDeviceListFull) {
  forms.reportDeviceListFull();
  EXPECT_EQ(screen().rowText(25).substr(0, 48), "  Exceeding maximum of 26 minidisks and/or links");
  EXPECT_EQ(pc.beeps(), 1);
}

TEST_F(MessagesTest, ShowBannerClearsTheScreenAndBlinksTheBannerInRowOne) {
  screen().writeAt(10, 10, "old output");
  forms.showBanner(" VALIDATING USER LINKS ", 28);

  std::string banner = " VALIDATING USER LINKS ";
  // Starting in column 28 leaves 27 blanks; the banner's 23 characters, its own outer blanks
  // included, and 30 more make up the 80.
  EXPECT_EQ(screen().rowText(1), std::string(27, ' ') + banner + std::string(30, ' '));
  EXPECT_EQ(screen().rowAttributes(1),
            std::string(27, '.') + std::string(banner.size(), 'B') + std::string(30, '.'));
  EXPECT_EQ(screen().rowText(10), std::string(80, ' '));
  EXPECT_EQ(screen().cursorRow(), 2);
  EXPECT_EQ(screen().cursorColumn(), 1);
  EXPECT_EQ(screen().attribute(), platform::attr::Normal);
}

TEST_F(MessagesTest, ReadKeySkipsExtendedKeysAndFoldsSmallLetters) {
  pc.keys("{Up}{F1}{Del}y");
  EXPECT_EQ(forms.readKey(), 'Y');
  EXPECT_EQ(forms.lastKey, Key::character('Y'));
  EXPECT_EQ(pc.keysLeft(), 0u);
  EXPECT_EQ(pc.beeps(), 0);
  EXPECT_EQ(screen().rowText(1), std::string(80, ' '));  // nothing echoed
}

TEST_F(MessagesTest, YesOrAnythingElse) {
  struct Case {
    const char* keys;
    bool yes;
  };
  // An extended key is no answer: {F1} is passed over and the Y behind it still counts as yes.
  // Enter does count, as a no.
  for (Case c : {Case{"y", true}, Case{"{F1}Y", true}, Case{"n", false}, Case{"{Enter}", false}}) {
    SCOPED_TRACE(c.keys);
    pc.keys(c.keys);
    EXPECT_EQ(forms.askYes("QUIT - are you sure?  Y/N"), c.yes);
    EXPECT_EQ(pc.keysLeft(), 0u);
    // A yes leaves the question for the caller's next step; a no clears it.
    EXPECT_EQ(screen().rowText(25).substr(2, 4), c.yes ? "QUIT" : "    ");
  }
}

TEST_F(MessagesTest, YesOrNoOnlyIgnoresOtherKeys) {
  pc.keys("x{Enter}qN");
  EXPECT_FALSE(forms.readYesOrNo());
  EXPECT_EQ(pc.keysLeft(), 0u);
  EXPECT_EQ(pc.beeps(), 0);

  pc.keys("xy");
  EXPECT_TRUE(forms.askUntilYesOrNo("Continue? Y/N"));
  // The count was still 0 after the first half, so both beeps come from here: one for the question
  // before x, one for its repeat before y.
  EXPECT_EQ(pc.beeps(), 2);  // asked again, with its beep, after the x
}

}  // namespace
