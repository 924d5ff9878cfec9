// The configurator run in a real terminal, as a user would: from an empty drive through the
// title panel, the password and the function menu to QUIT or END.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_folder.h"

namespace {

using e2e::SessionOptions;
using e2e::TmuxSession;
using testing_support::TempFolder;

SessionOptions configurator(const TempFolder& drive) {
  SessionOptions options;
  options.program = KORVA_PROGRAM_KRVACON;
  options.environment = {{"KORVA_DRIVE_C", drive.path().string()}};
  options.workingDirectory = drive.path();
  return options;
}

// Title panel, the missing-file message and its prompt, up to the password panel.
void startToPassword(TmuxSession& session) {
  ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
  ASSERT_TRUE(session.waitFor("Service Level 4001"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("Configuration File Not Found. Using Defaults."));
  ASSERT_TRUE(session.waitFor("Press ENTER to Continue"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("C O N F I G U R A T O R    P A S S W O R D"));
}

TEST(ConfiguratorOnTerminal, PasswordMenuAndQuit) {
  TempFolder drive;
  TmuxSession session(configurator(drive));
  startToPassword(session);

  session.sendText("guess");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("◄════ Password Not Correct - Try Again"));
  EXPECT_EQ(session.screen().find("GUESS"), std::string::npos);  // typed without echo

  session.sendText("quartz");  // folded to upper case as it is typed
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  EXPECT_TRUE(drive.exists("CONFIG.UT1"));

  session.sendText("7");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("Invalid selection - Try Again"));

  session.sendText("5");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("Do you really want to quit and not save any changes? Y/N"));
  session.sendText("n");
  ASSERT_TRUE(session.waitForGone("Do you really want to quit"));
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  e2e::CursorPosition cursor = session.cursor();
  EXPECT_EQ(cursor.row, 5);
  EXPECT_EQ(cursor.column, 59);

  session.sendText("5");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("Y/N"));
  session.sendText("y");
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(session.transcript().find("F U N C T I O N"), std::string::npos);  // cleared
  EXPECT_FALSE(drive.exists("CONFIG.UT1"));
  EXPECT_FALSE(drive.exists("CONFIG.1KR"));
}

TEST(ConfiguratorOnTerminal, EndSavesTheConfiguration) {
  TempFolder drive;
  for (const char* name : {"KN.1KR", "VELD.1KR", "KNMSG.1KR", "TWS.1KR", "ZORAK.1KR"})
    drive.write(name, "");
  TmuxSession session(configurator(drive));
  startToPassword(session);
  session.sendText("QUARTZ");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

  session.sendText("6");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("Writing configuration file. ARE YOU SURE? Y/N"));
  session.sendText("y");
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0);

  EXPECT_FALSE(drive.exists("CONFIG.UT1"));
  std::string saved = drive.read("CONFIG.1KR");
  ASSERT_EQ(saved.size(), 2560u);
  // SYST KORVA 4001 QUARTZ, in EBCDIC.
  EXPECT_EQ(saved.substr(0, 28),
            "\xE2\xE8\xE2\xE3\x40\xD2\xD6\xD9\xE5\xC1\x40\xF4\xF0\xF0\xF1\x40"
            "\xD8\xE4\xC1\xD9\xE3\xE9\x40\x40\x40\x40\x40\x40");
  EXPECT_EQ(saved.back(), '\x1a');
}

}  // namespace
