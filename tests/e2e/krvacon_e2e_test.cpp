// The configurator run in a real terminal, as a user would: from an empty drive through the
// title panel, the password and the function menu, the editing screens, to QUIT or END, and
// started again on what END wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/stops_and_signals.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using e2e::SessionOptions;
using e2e::TmuxSession;
using testing_support::TempFolder;
using namespace std::chrono_literals;

SessionOptions configurator(const TempFolder& drive) {
  SessionOptions options;
  options.program = KORVA_PROGRAM_KRVACON;
  options.environment = {{"KORVA_DRIVE_C", drive.path().string()}};
  options.workingDirectory = drive.path();
  return options;
}

// Title panel, the missing-file message and its prompt, up to the password panel.
void startToPassword(TmuxSession& session) {
  SCOPED_TRACE("start");
  ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
  ASSERT_TRUE(session.waitFor("Service Level 4001"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("Configuration File Not Found. Using Defaults."));
  ASSERT_TRUE(session.waitFor("Press ENTER to Continue"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("C O N F I G U R A T O R    P A S S W O R D"));
}

// A second configurator on the same drive while the first runs must not take over its work file;
// once the first is gone, even killed, its work file is only a leftover to ask about.
TEST(ConfiguratorOnTerminal, ASecondRunOnTheDriveIsRefusedWhileTheFirstRuns) {
  TempFolder drive;
  testing_support::TmpfsMount disk(drive.path(), "1m");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  TmuxSession first(configurator(drive));
  startToPassword(first);
  {
    TmuxSession second(configurator(drive));
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitStatus(), 1);
    EXPECT_NE(second.transcript().find("Another configurator is using this drive."),
              std::string::npos)
        << second.transcript();
    EXPECT_EQ(second.transcript().find("OK to overwrite?"), std::string::npos);
  }
  EXPECT_EQ(std::filesystem::file_size(drive / "CONFIG.UT1"), 49664u);
  ASSERT_TRUE(first.waitFor("C O N F I G U R A T O R    P A S S W O R D"));

  first.signal(SIGKILL);
  ASSERT_TRUE(first.waitForExit());
  TmuxSession third(configurator(drive));
  ASSERT_TRUE(third.waitFor("Configurator work file CONFIG.UT1 exists on default disk drive."));
  ASSERT_TRUE(third.waitFor("OK to overwrite? Y/N"));
  third.sendText("y");
  ASSERT_TRUE(third.waitFor("To continue, press ENTER."));
  EXPECT_EQ(std::filesystem::file_size(drive / "CONFIG.UT1"), 49664u);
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
  EXPECT_EQ(session.exitStatus(), 3);  // CONFIG.1KR not written
  EXPECT_EQ(session.transcript().find("F U N C T I O N"), std::string::npos);  // cleared
  EXPECT_EQ(session.transcript().find("krvacon:"), std::string::npos);         // nothing to say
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
  // On the normal screen, once the program's screen is gone.
  const std::string said = "krvacon: wrote " + (drive.path() / "CONFIG.1KR").string();
  EXPECT_NE(session.transcript().find(said), std::string::npos) << session.transcript();

  EXPECT_FALSE(drive.exists("CONFIG.UT1"));
  std::string saved = drive.read("CONFIG.1KR");
  ASSERT_EQ(saved.size(), 2560u);
  // SYST KORVA 4001 QUARTZ, in EBCDIC.
  EXPECT_EQ(saved.substr(0, 28),
            "\xE2\xE8\xE2\xE3\x40\xD2\xD6\xD9\xE5\xC1\x40\xF4\xF0\xF0\xF1\x40"
            "\xD8\xE4\xC1\xD9\xE3\xE9\x40\x40\x40\x40\x40\x40");
  EXPECT_EQ(saved.back(), '\x1a');
}

// ---- The editing screens, and what END makes of them ----

// A CONFIG.1KR record as the configurator writes it: the text in EBCDIC, blank-padded to 80
// bytes. Enough of the code table for what these tests write.
std::string record(const std::string& text) {
  std::string bytes(80, '\x40');
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    unsigned char code = 0x40;
    if (c >= '0' && c <= '9') code = static_cast<unsigned char>(0xF0 + (c - '0'));
    if (c >= 'A' && c <= 'I') code = static_cast<unsigned char>(0xC1 + (c - 'A'));
    if (c >= 'J' && c <= 'R') code = static_cast<unsigned char>(0xD1 + (c - 'J'));
    if (c >= 'S' && c <= 'Z') code = static_cast<unsigned char>(0xE2 + (c - 'S'));
    if (c == '.') code = 0x4B;
    if (c == ':') code = 0x7A;
    bytes[i] = static_cast<char>(code);
  }
  return bytes;
}

// The records, then blank records up to a multiple of 16 with the final record, which ends in
// the end-of-file mark.
std::string configFile(const std::vector<std::string>& texts) {
  std::string file;
  for (const std::string& text : texts) file += record(text);
  size_t records = texts.size() + 1;
  for (; records % 16 != 0; ++records) file += record("");
  return file + std::string(79, '\x40') + '\x1a';
}

std::vector<std::string> systemRecords(const std::string& password, const std::string& maxSpool,
                                       bool option, const std::string& printer) {
  std::vector<std::string> texts = {
      "SYST KORVA 4001 " + password,
      "FILE CPNUC C:KN.1KR",
      "FILE CPSRV C:VELD.1KR",
      "FILE PAGE C:SWAP.1KR",
      "FILE MSG C:KNMSG.1KR",
      "FILE ENVNUC C:TWS.1KR",
      "FILE EMK60 C:ZORAK.1KR",
      "FILE 7245S C:PREPX.EXE",
      "FILE 7245T C:CONSOLEX.EXE",
      "FILE 7245C C:DATAXFER.EXE",
      "SPOOL DIR C",
      "SPOOL DRIVE C",
      "SPOOL MAX " + maxSpool,
  };
  if (option) texts.push_back("OPTN MANOPS");
  for (const std::string& text : {"PRNT " + printer, std::string("TERM 01F"), std::string("END"),
                                  std::string("KYBD"), std::string("END")})
    texts.push_back(text);
  return texts;
}

// A drive holding the system files that END looks for.
void addSystemFiles(const TempFolder& drive) {
  for (const char* name : {"KN.1KR", "VELD.1KR", "KNMSG.1KR", "TWS.1KR", "ZORAK.1KR"})
    drive.write(name, "");
}

void enter(TmuxSession& session, const std::string& text) {
  session.sendText(text);
  session.sendKeys({"Enter"});
}

// From the title panel to the menu on a drive that holds a CONFIG.1KR the loader has nothing to
// say about.
void restartToMenu(TmuxSession& session, const std::string& password) {
  SCOPED_TRACE("restart");
  ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("C O N F I G U R A T O R    P A S S W O R D"));
  enter(session, password);
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
}

// The text of a row (from 1) from a column (from 1) on, `length` characters (the rows are UTF-8).
std::string at(const TmuxSession& session, int row, int column, int length) {
  const std::vector<std::string> rows = session.rows();
  if (row < 1 || static_cast<size_t>(row) > rows.size()) return "";
  std::string text;
  int character = 0;
  for (char byte : rows[static_cast<size_t>(row - 1)]) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++character;
    if (character >= column && character < column + length) text += byte;
  }
  return text;
}

// On the user selection list: the add mark, then the new user's environment, recorded.
void addUserOnScreen(TmuxSession& session, const std::string& userId, const std::string& password,
                     const std::string& storage) {
  ASSERT_TRUE(session.waitFor("U S E R    S E L E C T I O N"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("U P D A T E    E N V I R O N M E N T"));
  session.sendText(userId);
  session.sendKeys({"Tab"});
  session.sendText(password);
  session.sendKeys({"Tab"});
  enter(session, storage);
  ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
}

TEST(ConfiguratorOnTerminal, SystemSettingsOptionAndPasswordAreSavedAndAskedForAgain) {
  TempFolder drive;
  addSystemFiles(drive);
  {
    TmuxSession session(configurator(drive));
    startToPassword(session);
    enter(session, "QUARTZ");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

    enter(session, "1");
    ASSERT_TRUE(session.waitFor("U P D A T E    S Y S T E M    C O N F I G U R A T I O N"));
    // Field 3, the spool file limit: three characters move on to field 4; then on to field 13.
    session.sendKeys({"Tab", "Tab"});
    session.sendText("100");
    for (int i = 0; i < 9; ++i) session.sendKeys({"Tab"});
    enter(session, "009");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

    enter(session, "2");
    ASSERT_TRUE(session.waitFor("S Y S T E M    O P T I O N S"));
    enter(session, "y");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

    enter(session, "4");
    ASSERT_TRUE(session.waitFor("U P D A T E    C O N F I G U R A T O R    P A S S W O R D"));
    enter(session, "newpw");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

    enter(session, "6");
    ASSERT_TRUE(session.waitFor("Writing configuration file. ARE YOU SURE? Y/N"));
    session.sendText("y");
    ASSERT_TRUE(session.waitForExit()) << session.screen();
    EXPECT_EQ(session.exitStatus(), 0);
  }
  EXPECT_EQ(drive.read("CONFIG.1KR"), configFile(systemRecords("NEWPW   ", "100", true, "009")));

  TmuxSession session(configurator(drive));
  ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("C O N F I G U R A T O R    P A S S W O R D"));
  enter(session, "QUARTZ");
  ASSERT_TRUE(session.waitFor("Password Not Correct - Try Again"));
  enter(session, "NEWPW");
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  enter(session, "1");
  ASSERT_TRUE(session.waitFor("U P D A T E    S Y S T E M    C O N F I G U R A T I O N"));
  EXPECT_EQ(at(session, 8, 38, 3), "100") << session.screen();
  EXPECT_EQ(at(session, 20, 32, 3), "009");
  session.sendKeys({"F3"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  enter(session, "2");
  ASSERT_TRUE(session.waitFor("S Y S T E M    O P T I O N S"));
  EXPECT_EQ(at(session, 6, 34, 1), "Y") << session.screen();
  session.sendKeys({"F3"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  enter(session, "5");
  session.sendText("y");
  ASSERT_TRUE(session.waitForExit());
}

TEST(ConfiguratorOnTerminal, UsersMinidiskAndLinkBuiltOnTheScreensAreSavedWithTheMinidiskFile) {
  TempFolder drive;
  addSystemFiles(drive);
  {
    TmuxSession session(configurator(drive));
    startToPassword(session);
    enter(session, "QUARTZ");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

    // The first user, with a minidisk.
    enter(session, "3");
    addUserOnScreen(session, "maint", "openup", "1024");
    ASSERT_TRUE(session.waitFor("MAINT"));
    enter(session, "2");
    ASSERT_TRUE(session.waitFor("M I N I D I S K    L I S T"));
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("U P D A T E    M I N I D I S K"));
    session.sendText("191c");
    session.sendText("100");
    session.sendKeys({"Tab"});
    enter(session, "w");
    ASSERT_TRUE(session.waitFor("M I N I D I S K    L I S T"));
    ASSERT_TRUE(session.waitFor("191"));

    // The second user, with a link to it.
    session.sendKeys({"F5"});
    ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
    session.sendKeys({"F5"});
    addUserOnScreen(session, "guest", "welcome", "512");
    ASSERT_TRUE(session.waitFor("GUEST"));
    enter(session, "3");
    ASSERT_TRUE(session.waitFor("L I N K    L I S T"));
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("U P D A T E    L I N K"));
    session.sendText("maint");
    session.sendKeys({"Tab"});
    enter(session, "191192r");
    ASSERT_TRUE(session.waitFor("L I N K    L I S T"));
    ASSERT_TRUE(session.waitFor("MAINT"));

    session.sendKeys({"F3"});
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
    enter(session, "6");
    ASSERT_TRUE(session.waitFor("Writing configuration file. ARE YOU SURE? Y/N"));
    session.sendText("y");
    ASSERT_TRUE(session.waitFor("Do you want to allocate the space now? Y/N"));
    session.sendText("y");
    ASSERT_TRUE(session.waitFor("Return to the Configurator? Y/N"));
    session.sendText("n");
    ASSERT_TRUE(session.waitForExit()) << session.screen();
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_NE(session.transcript().find("; created " + (drive.path() / "MAINT.191").string()),
              std::string::npos)
        << session.transcript();
  }
  std::vector<std::string> texts = systemRecords("QUARTZ  ", "032", false, "00E");
  for (const char* text : {"USER MAINT    OPENUP", "STOR 1024", "MDSK 191 C 100   W", "END",
                           "USER GUEST    WELCOME", "STOR 512", "LINK MAINT    191 192 R", "END"})
    texts.push_back(text);
  EXPECT_EQ(drive.read("CONFIG.1KR"), configFile(texts));
  ASSERT_TRUE(drive.exists("MAINT.191"));
  EXPECT_EQ(std::filesystem::file_size(drive / "MAINT.191"), 100u * 512);

  TmuxSession session(configurator(drive));
  restartToMenu(session, "QUARTZ");
  enter(session, "3");
  ASSERT_TRUE(session.waitFor("U S E R    S E L E C T I O N"));
  EXPECT_EQ(at(session, 11, 11, 8), "MAINT   ") << session.screen();
  EXPECT_EQ(at(session, 11, 28, 8), "GUEST   ");
  session.sendKeys({"Down", "Enter"});  // the first line
  ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
  enter(session, "2");
  ASSERT_TRUE(session.waitFor("M I N I D I S K    L I S T"));
  EXPECT_EQ(at(session, 11, 11, 3), "191") << session.screen();
  session.sendKeys({"F8"});  // on to the next user, who has no minidisk
  ASSERT_TRUE(session.waitFor("GUEST"));
  EXPECT_EQ(at(session, 11, 11, 3), "   ") << session.screen();
  session.sendKeys({"F5"});
  ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
  enter(session, "3");
  ASSERT_TRUE(session.waitFor("L I N K    L I S T"));
  EXPECT_EQ(at(session, 11, 8, 12), "MAINT    191") << session.screen();
  session.sendKeys({"F3"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  enter(session, "5");
  session.sendText("y");
  ASSERT_TRUE(session.waitForExit());
}

// ---- Keys, output and interruptions on the terminal ----

// A drive with a CONFIG.1KR that loads without a word.
std::string savedConfiguration(const TempFolder& drive) {
  addSystemFiles(drive);
  std::string file = configFile(systemRecords("QUARTZ  ", "032", false, "00E"));
  drive.write("CONFIG.1KR", file);
  return file;
}

// Alt and a key is an extended key: the field editor ignores it and yes/no questions skip it,
// so neither Alt+5 nor Alt+N is taken for 5 or N.
TEST(ConfiguratorOnTerminal, AltCombinationsAreNotTheirCharacters) {
  TempFolder drive;
  drive.write("CONFIG.UT1", "left by another run");
  TmuxSession session(configurator(drive));
  ASSERT_TRUE(session.waitFor("OK to overwrite? Y/N"));
  session.sendKeys({"M-n"});
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(session.exited()) << session.transcript();
  session.sendText("y");
  startToPassword(session);
  enter(session, "QUARTZ");
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

  session.sendKeys({"M-5", "Enter"});
  ASSERT_TRUE(session.waitFor("Invalid selection - Try Again"));
  enter(session, "5");
  ASSERT_TRUE(session.waitFor("Do you really want to quit and not save any changes? Y/N"));
  session.sendKeys({"M-n"});
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(session.waitFor("Do you really want to quit"));
  session.sendText("y");
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 3);  // nothing written
  EXPECT_FALSE(drive.exists("CONFIG.UT1"));
}

// tmux sends F10 as CSI 21~, which the vt100 entry does not list (and the linux one does).
TEST(ConfiguratorOnTerminal, F10LeavesThePasswordPanelOnOtherTerminalTypes) {
  for (const char* terminal : {"vt100", "linux"}) {
    SCOPED_TRACE(terminal);
    TempFolder drive;
    SessionOptions options = configurator(drive);
    options.environment["TERM"] = terminal;
    TmuxSession session(options);
    startToPassword(session);
    session.sendKeys({"F10"});
    ASSERT_TRUE(session.waitForExit()) << session.screen();
    EXPECT_EQ(session.exitStatus(), 3);  // nothing written
    EXPECT_FALSE(drive.exists("CONFIG.UT1"));
  }
}

// The disk here takes a second and a half to find KN.1KR and to flush a file: the banner of each
// step is on the screen while it works, not the question answered before it.
TEST(ConfiguratorOnTerminal, BannersShowWhileEndWorksOnASlowDisk) {
  TempFolder drive;
  savedConfiguration(drive);
  SessionOptions options = configurator(drive);
  options.program = KORVA_PROGRAM_KRVACON_SLOW_DISK;
  TmuxSession session(options);
  restartToMenu(session, "QUARTZ");
  enter(session, "6");
  ASSERT_TRUE(session.waitFor("Writing configuration file. ARE YOU SURE? Y/N"));
  session.sendText("y");
  ASSERT_TRUE(session.waitFor(" SEARCHING FOR KORVA SYSTEM FILES ", 1200ms));
  EXPECT_EQ(session.screen().find("ARE YOU SURE"), std::string::npos) << session.screen();
  ASSERT_TRUE(session.waitFor(" WRITING CONFIGURATOR FILE ", 3s));
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_FALSE(drive.exists("CONFIG.UT1"));
}

// Every signal whose default ends the process ends the configurator as SIGTERM does, at a panel
// and during END: the work file this run reserved removed, CONFIG.1KR as it was, the terminal's
// modes, screen and keypad put back, one line and the signal's status.
class ConfiguratorEndedBySignal : public testing::TestWithParam<e2e::EndingSignal> {
 protected:
  // Sends the signal (Ctrl+C as typed) and checks how the program ended.
  void endAndCheck(TmuxSession& session, const e2e::RecordedShell& shell) {
    const e2e::EndingSignal& c = GetParam();
    if (c.signal == SIGINT)
      session.sendKeys({"C-c"});
    else
      e2e::RecordedShell::signal(session, c.signal);
    ASSERT_TRUE(shell.waitForProgramEnd()) << session.screen();
    EXPECT_EQ(session.query("#{alternate_on} #{keypad_flag} #{keypad_cursor_flag} #{cursor_flag}"),
              "0 0 0 1");
    EXPECT_FALSE(shell.modesBefore().empty());
    EXPECT_EQ(shell.modesAfter(), shell.modesBefore()) << "the terminal's modes";
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForExit()) << session.screen();
    EXPECT_EQ(session.exitStatus(), 128 + c.signal);
    EXPECT_FALSE(drive.exists("CONFIG.UT1"));
    if (c.signal != SIGHUP) {  // tmux may have let go of the pane by then
      EXPECT_EQ(session.linesLeft(), std::vector<std::string>{std::string("krvacon: ") + c.reason})
          << session.transcript();
    }
  }

  TempFolder drive;
  TempFolder records;
};

TEST_P(ConfiguratorEndedBySignal, AtAPanel) {
  const std::string saved = savedConfiguration(drive);
  SessionOptions options = configurator(drive);
  const e2e::RecordedShell shell(options, records.path());
  TmuxSession session(options);
  restartToMenu(session, "QUARTZ");
  ASSERT_TRUE(drive.exists("CONFIG.UT1"));
  endAndCheck(session, shell);
  EXPECT_EQ(drive.read("CONFIG.1KR"), saved);
}

TEST_P(ConfiguratorEndedBySignal, DuringEnd) {
  SessionOptions options = configurator(drive);
  const e2e::RecordedShell shell(options, records.path());
  TmuxSession session(options);
  startToPassword(session);
  enter(session, "QUARTZ");
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  enter(session, "6");
  ASSERT_TRUE(session.waitFor("Writing configuration file. ARE YOU SURE? Y/N"));
  session.sendText("y");
  ASSERT_TRUE(session.waitFor("File(s) not found. Return to the Configurator? Y/N"));
  endAndCheck(session, shell);
  EXPECT_FALSE(drive.exists("CONFIG.1KR"));
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, ConfiguratorEndedBySignal,
                         testing::ValuesIn(e2e::kEndingSignals), e2e::signalName);

// Ctrl+Z where nothing can stop the program (tmux started it, as `tmux new krvacon` does: its
// process group has no shell to come back to, and the kernel drops the stop): the screen stays
// as it was, cell for cell, and so do the screens after it.
TEST(ConfiguratorOnTerminal, CtrlZWithoutJobControlLeavesTheScreenAsItWas) {
  TempFolder drive;
  savedConfiguration(drive);
  TmuxSession session(configurator(drive));
  restartToMenu(session, "QUARTZ");
  const std::vector<std::string> menu = session.rows();
  enter(session, "3");
  ASSERT_TRUE(session.waitFor("U S E R    S E L E C T I O N"));
  const std::vector<std::string> selection = session.rows();
  const e2e::CursorPosition cursor = session.cursor();

  session.sendKeys({"C-z"});
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(session.rows(), selection) << session.screen();
  EXPECT_EQ(session.query("#{alternate_on} #{keypad_flag}"), "1 1");
  EXPECT_EQ(session.cursor().row, cursor.row);
  EXPECT_EQ(session.cursor().column, cursor.column);
  EXPECT_FALSE(session.exited());

  // A key moves the selection and back: every other cell must still be there.
  session.sendKeys({"Down"});
  std::this_thread::sleep_for(200ms);
  session.sendKeys({"Up"});
  EXPECT_TRUE(e2e::waitForRows(session, selection)) << session.screen();
  session.sendKeys({"F3"});
  EXPECT_TRUE(e2e::waitForRows(session, menu)) << session.screen();
}

// Every password is in memory at the menu: a signal whose default is a core dump leaves none, even
// where core files are allowed, and still ends the program with that signal's status.
TEST(ConfiguratorOnTerminal, ASignalThatWouldDumpCoreLeavesNoCoreFile) {
  for (int signalNumber : {SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(signalNumber);
    TempFolder drive;
    savedConfiguration(drive);
    SessionOptions options = configurator(drive);
    options.arguments = {"-c", "ulimit -c unlimited 2>/dev/null; exec '" + options.program + "'"};
    options.program = "/bin/sh";
    TmuxSession session(options);
    restartToMenu(session, "QUARTZ");
    session.signal(signalNumber);
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 128 + signalNumber);
    for (const auto& entry : std::filesystem::directory_iterator(drive.path()))
      EXPECT_NE(entry.path().filename().string().rfind("core", 0), 0u) << entry.path();
  }
}

// Refused before the work file is reserved: a terminal that cannot place the cursor, and input
// that is not a terminal.
TEST(ConfiguratorOnTerminal, NoUsableTerminalIsRefusedBeforeAnyFileIsTouched) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    bool inputFromNull;
    const char* message;
  };
  const Case cases[] = {
      {"TERM=dumb", {{"TERM", "dumb"}}, false, "krvacon: cannot use the terminal (TERM=dumb)"},
      {"< /dev/null", {}, true, "krvacon: needs a terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder drive;
    SessionOptions options = configurator(drive);
    for (const auto& [name, value] : c.environment) options.environment[name] = value;
    if (c.inputFromNull) {
      options.arguments = {"-c", std::string("exec '") + options.program + "' </dev/null"};
      options.program = "/bin/sh";
    }
    TmuxSession session(options);
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 1);
    EXPECT_NE(session.transcript().find(c.message), std::string::npos) << session.transcript();
    EXPECT_TRUE(std::filesystem::is_empty(drive.path()));
  }
}

// ---- Terminals without an alternate screen (the Linux console, a serial terminal) ----

// Each way out that clears the screen leaves no cell of the last panel on these terminals, only
// the line the program says after it; the ways out that leave a message keep it.
TEST(ConfiguratorOnTerminal, WaysOutClearTheTerminalsWithoutAnAlternateScreen) {
  struct Case {
    const char* wayOut;
    std::function<void(const TempFolder&)> prepare;
    std::function<void(TmuxSession&)> leave;
    std::function<std::vector<std::string>(const TempFolder&)> linesLeft;
  };
  auto toMenu = [](TmuxSession& session) {
    startToPassword(session);
    enter(session, "QUARTZ");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  };
  auto nothing = [](const TempFolder&) { return std::vector<std::string>{}; };
  auto noFiles = [](const TempFolder&) {};
  const Case cases[] = {
      {"F10 on the password panel", noFiles,
       [](TmuxSession& session) {
         startToPassword(session);
         session.sendKeys({"F10"});
       },
       nothing},
      {"QUIT", noFiles,
       [&](TmuxSession& session) {
         toMenu(session);
         enter(session, "5");
         ASSERT_TRUE(session.waitFor("Do you really want to quit and not save any changes? Y/N"));
         session.sendText("y");
       },
       nothing},
      {"END", addSystemFiles,
       [&](TmuxSession& session) {
         toMenu(session);
         enter(session, "6");
         ASSERT_TRUE(session.waitFor("Writing configuration file. ARE YOU SURE? Y/N"));
         session.sendText("y");
       },
       [](const TempFolder& drive) {
         return std::vector<std::string>{"krvacon: wrote " + (drive / "CONFIG.1KR").string()};
       }},
      {"the work file kept", [](const TempFolder& drive) { drive.write("CONFIG.UT1", "left"); },
       [](TmuxSession& session) {
         ASSERT_TRUE(session.waitFor("OK to overwrite? Y/N"));
         session.sendText("n");
       },
       nothing},
      {"Ctrl+C", noFiles,
       [&](TmuxSession& session) {
         toMenu(session);
         session.sendKeys({"C-c"});
       },
       [](const TempFolder&) { return std::vector<std::string>{"krvacon: interrupted (SIGINT)"}; }},
      {"SIGTERM", noFiles,
       [](TmuxSession& session) {
         startToPassword(session);
         session.signal(SIGTERM);
       },
       [](const TempFolder&) { return std::vector<std::string>{"krvacon: terminated (SIGTERM)"}; }},
  };
  for (const char* terminal : {"linux", "vt100"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(terminal) + ", " + c.wayOut);
      TempFolder drive;
      c.prepare(drive);
      SessionOptions options = configurator(drive);
      options.environment["TERM"] = terminal;
      TmuxSession session(options);
      c.leave(session);
      ASSERT_TRUE(session.waitForExit()) << session.screen();
      EXPECT_EQ(session.linesLeft(), c.linesLeft(drive)) << session.transcript();
    }
  }
}

TEST(ConfiguratorOnTerminal, TheLoadersFatalMessageStaysOnTheTerminalsWithoutAnAlternateScreen) {
  std::vector<std::string> users;
  for (int i = 0; i < 21; ++i) users.push_back("USER U" + std::to_string(i) + " PW");
  for (const char* terminal : {"linux", "vt100"}) {
    SCOPED_TRACE(terminal);
    TempFolder drive;
    drive.write("CONFIG.1KR", configFile(users));
    SessionOptions options = configurator(drive);
    options.environment["TERM"] = terminal;
    TmuxSession session(options);
    ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForExit()) << session.screen();
    EXPECT_EQ(session.exitStatus(), 1);
    const std::vector<std::string> lines = session.linesLeft();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "File contains too many users or too many minidisks/links for a user"),
              1)
        << session.transcript();
  }
}

// Ctrl+C between two allocations of END: the line names the minidisk file already created, as
// the line of a finished END would, and the configuration stays as it was.
TEST(ConfiguratorOnTerminal, AnEndInterruptedBetweenTwoAllocationsNamesTheFileCreated) {
  TempFolder drive;
  addSystemFiles(drive);
  std::vector<std::string> texts = systemRecords("QUARTZ  ", "032", false, "00E");
  for (const char* text : {"USER MAINT    OPENUP", "STOR 1024", "END"}) texts.push_back(text);
  const std::string saved = configFile(texts);
  drive.write("CONFIG.1KR", saved);
  TmuxSession session(configurator(drive));
  restartToMenu(session, "QUARTZ");
  enter(session, "3");
  ASSERT_TRUE(session.waitFor("U S E R    S E L E C T I O N"));
  session.sendKeys({"Down", "Enter"});
  ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
  enter(session, "2");
  for (const char* address : {"191", "192"}) {
    ASSERT_TRUE(session.waitFor("M I N I D I S K    L I S T"));
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("U P D A T E    M I N I D I S K"));
    session.sendText(std::string(address) + "c100");
    session.sendKeys({"Tab"});
    enter(session, "w");
    ASSERT_TRUE(session.waitFor("M I N I D I S K    L I S T"));
    ASSERT_TRUE(session.waitFor(address));
  }
  session.sendKeys({"F3"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  enter(session, "6");
  ASSERT_TRUE(session.waitFor("Writing configuration file. ARE YOU SURE? Y/N"));
  session.sendText("y");
  ASSERT_TRUE(session.waitFor("MINIDISK 191 ON DRIVE C"));
  ASSERT_TRUE(session.waitFor("Do you want to allocate the space now? Y/N"));
  session.sendText("y");
  ASSERT_TRUE(session.waitFor("MINIDISK 192 ON DRIVE C"));
  session.sendKeys({"C-c"});
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 128 + SIGINT);
  EXPECT_EQ(session.linesLeft(),
            std::vector<std::string>{"krvacon: interrupted (SIGINT); created " +
                                     (drive.path() / "MAINT.191").string()})
      << session.transcript();
  EXPECT_EQ(std::filesystem::file_size(drive / "MAINT.191"), 100u * 512);
  EXPECT_FALSE(drive.exists("MAINT.192"));
  EXPECT_FALSE(drive.exists("CONFIG.UT1"));
  EXPECT_EQ(drive.read("CONFIG.1KR"), saved);
}

}  // namespace
