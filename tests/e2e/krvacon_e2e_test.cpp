// The configurator run in a real terminal, as a user would: from an empty drive through the
// title panel, the password and the function menu, the editing screens, to QUIT or END, and
// started again on what END wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/configurator/config/file_images.h"
#include "tests/e2e/steps.h"
#include "tests/e2e/stops_and_signals.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using config_testing::fileImage;
using config_testing::systemRecords;
using e2e::addMinidiskOnScreen;
using e2e::addUserOnScreen;
using e2e::configurator;
using e2e::endAndConfirm;
using e2e::quitAndConfirm;
using e2e::restartToMenu;
using e2e::SessionOptions;
using e2e::startToMenu;
using e2e::startToPassword;
using e2e::TmuxSession;
using testing_support::TempFolder;
using namespace std::chrono_literals;

// A drive holding the system files that END looks for.
void addSystemFiles(const TempFolder& drive) {
  for (const char* name : {"KN.1KR", "VELD.1KR", "KNMSG.1KR", "TWS.1KR", "ZORAK.1KR"})
    drive.write(name, "");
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
    EXPECT_NE(second.transcript().find("A configurator or installer is using this drive."),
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

  session.enter("guess");
  ASSERT_TRUE(session.waitFor("◄════ Password Not Correct - Try Again"));
  EXPECT_EQ(session.screen().find("GUESS"), std::string::npos);  // typed without echo

  session.sendText("quartz");  // folded to upper case as it is typed
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  EXPECT_TRUE(drive.exists("CONFIG.UT1"));

  session.enter("7");
  ASSERT_TRUE(session.waitFor("Invalid selection - Try Again"));

  session.enter("5");
  ASSERT_TRUE(session.waitFor("Do you really want to quit and not save any changes? Y/N"));
  session.sendText("n");
  ASSERT_TRUE(session.waitForGone("Do you really want to quit"));
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  e2e::CursorPosition cursor = session.cursor();
  EXPECT_EQ(cursor.row, 5);
  EXPECT_EQ(cursor.column, 59);

  quitAndConfirm(session);
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 3);  // CONFIG.1KR not written
  EXPECT_EQ(session.transcript().find("F U N C T I O N"), std::string::npos);  // cleared
  EXPECT_EQ(session.transcript().find("krvacon:"), std::string::npos);         // nothing to say
  EXPECT_FALSE(drive.exists("CONFIG.UT1"));
  EXPECT_FALSE(drive.exists("CONFIG.1KR"));
}

TEST(ConfiguratorOnTerminal, EndSavesTheConfiguration) {
  TempFolder drive;
  addSystemFiles(drive);
  TmuxSession session(configurator(drive));
  startToMenu(session);

  endAndConfirm(session);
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

// END writes even when the file it replaces cannot be kept (a link in place of the history), and
// says so on standard error once its screen is gone.
TEST(ConfiguratorOnTerminal, EndThatCannotKeepTheOldFileWritesAndSaysSoAfterTheScreen) {
  TempFolder drive, elsewhere;
  for (const char* name : {"KN.1KR", "VELD.1KR", "KNMSG.1KR", "TWS.1KR", "ZORAK.1KR"})
    drive.write(name, "");
  auto end = [](TmuxSession& session) {
    session.sendText("QUARTZ");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
    session.sendText("6");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("ARE YOU SURE? Y/N"));
    session.sendText("y");
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
  };
  {
    TmuxSession first(configurator(drive));
    startToPassword(first);
    end(first);
  }
  const std::string old = drive.read("CONFIG.1KR");
  std::filesystem::create_directory_symlink(elsewhere.path(), drive / ".CONFIG.1KR.history");
  TmuxSession session(configurator(drive));
  ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("C O N F I G U R A T O R    P A S S W O R D"));
  end(session);
  const std::string path = (drive.path() / "CONFIG.1KR").string();
  const std::string transcript = session.transcript();
  EXPECT_NE(transcript.find("krvacon: wrote " + path), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("krvacon: warning: the previous " + path +
                            " was not kept in its history: access denied"),
            std::string::npos)
      << transcript;
  EXPECT_TRUE(drive.read("CONFIG.1KR") == old);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// ---- The editing screens, and what END makes of them ----

TEST(ConfiguratorOnTerminal, SystemSettingsOptionAndPasswordAreSavedAndAskedForAgain) {
  TempFolder drive;
  addSystemFiles(drive);
  {
    TmuxSession session(configurator(drive));
    startToMenu(session);

    session.enter("1");
    ASSERT_TRUE(session.waitFor("U P D A T E    S Y S T E M    C O N F I G U R A T I O N"));
    // Field 3, the spool file limit: three characters move on to field 4; then on to field 13.
    session.sendKeys({"Tab", "Tab"});
    session.sendText("100");
    for (int i = 0; i < 9; ++i) session.sendKeys({"Tab"});
    session.enter("009");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

    session.enter("2");
    ASSERT_TRUE(session.waitFor("S Y S T E M    O P T I O N S"));
    session.enter("y");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

    session.enter("4");
    ASSERT_TRUE(session.waitFor("U P D A T E    C O N F I G U R A T O R    P A S S W O R D"));
    session.enter("newpw");
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));

    endAndConfirm(session);
    ASSERT_TRUE(session.waitForExit()) << session.screen();
    EXPECT_EQ(session.exitStatus(), 0);
  }
  EXPECT_EQ(drive.read("CONFIG.1KR"),
            fileImage(systemRecords(
                {.password = "NEWPW", .maxSpool = "100", .option = true, .printer = "009"})));

  TmuxSession session(configurator(drive));
  ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("C O N F I G U R A T O R    P A S S W O R D"));
  session.enter("QUARTZ");
  ASSERT_TRUE(session.waitFor("Password Not Correct - Try Again"));
  session.enter("NEWPW");
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  session.enter("1");
  ASSERT_TRUE(session.waitFor("U P D A T E    S Y S T E M    C O N F I G U R A T I O N"));
  EXPECT_EQ(session.textAt(8, 38, 3), "100") << session.screen();
  EXPECT_EQ(session.textAt(20, 32, 3), "009");
  session.sendKeys({"F3"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  session.enter("2");
  ASSERT_TRUE(session.waitFor("S Y S T E M    O P T I O N S"));
  EXPECT_EQ(session.textAt(6, 34, 1), "Y") << session.screen();
  session.sendKeys({"F3"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  quitAndConfirm(session);
  ASSERT_TRUE(session.waitForExit());
}

TEST(ConfiguratorOnTerminal, UsersMinidiskAndLinkBuiltOnTheScreensAreSavedWithTheMinidiskFile) {
  TempFolder drive;
  addSystemFiles(drive);
  {
    TmuxSession session(configurator(drive));
    startToMenu(session);

    // The first user, with a minidisk.
    session.enter("3");
    addUserOnScreen(session, "maint", "openup", "1024");
    ASSERT_TRUE(session.waitFor("MAINT"));
    session.enter("2");
    addMinidiskOnScreen(session, "191", "c", "100", "w");

    // The second user, with a link to it.
    session.sendKeys({"F5"});
    ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
    session.sendKeys({"F5"});
    addUserOnScreen(session, "guest", "welcome", "512");
    ASSERT_TRUE(session.waitFor("GUEST"));
    session.enter("3");
    ASSERT_TRUE(session.waitFor("L I N K    L I S T"));
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("U P D A T E    L I N K"));
    session.sendText("maint");
    session.sendKeys({"Tab"});
    session.enter("191192r");
    ASSERT_TRUE(session.waitFor("L I N K    L I S T"));
    ASSERT_TRUE(session.waitFor("MAINT"));

    session.sendKeys({"F3"});
    ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
    endAndConfirm(session);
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
  std::vector<std::string> texts = systemRecords();
  for (const char* text : {"USER MAINT    OPENUP", "STOR 1024", "MDSK 191 C 100   W", "END",
                           "USER GUEST    WELCOME", "STOR 512", "LINK MAINT    191 192 R", "END"})
    texts.push_back(text);
  EXPECT_EQ(drive.read("CONFIG.1KR"), fileImage(texts));
  ASSERT_TRUE(drive.exists("MAINT.191"));
  EXPECT_EQ(std::filesystem::file_size(drive / "MAINT.191"), 100u * 512);

  TmuxSession session(configurator(drive));
  restartToMenu(session, "QUARTZ");
  session.enter("3");
  ASSERT_TRUE(session.waitFor("U S E R    S E L E C T I O N"));
  EXPECT_EQ(session.textAt(11, 11, 8), "MAINT   ") << session.screen();
  EXPECT_EQ(session.textAt(11, 28, 8), "GUEST   ");
  session.sendKeys({"Down", "Enter"});  // the first line
  ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
  session.enter("2");
  ASSERT_TRUE(session.waitFor("M I N I D I S K    L I S T"));
  EXPECT_EQ(session.textAt(11, 11, 3), "191") << session.screen();
  session.sendKeys({"F8"});  // on to the next user, who has no minidisk
  ASSERT_TRUE(session.waitFor("GUEST"));
  EXPECT_EQ(session.textAt(11, 11, 3), "   ") << session.screen();
  session.sendKeys({"F5"});
  ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
  session.enter("3");
  ASSERT_TRUE(session.waitFor("L I N K    L I S T"));
  EXPECT_EQ(session.textAt(11, 8, 12), "MAINT    191") << session.screen();
  session.sendKeys({"F3"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  quitAndConfirm(session);
  ASSERT_TRUE(session.waitForExit());
}

// ---- Keys, output and interruptions on the terminal ----

// A drive with a CONFIG.1KR that loads without a word.
std::string savedConfiguration(const TempFolder& drive) {
  addSystemFiles(drive);
  std::string file = fileImage(systemRecords());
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
  startToMenu(session);

  session.sendKeys({"M-5", "Enter"});
  ASSERT_TRUE(session.waitFor("Invalid selection - Try Again"));
  session.enter("5");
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
  endAndConfirm(session);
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
  startToMenu(session);
  endAndConfirm(session);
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
  session.enter("3");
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
  auto toMenu = [](TmuxSession& session) { startToMenu(session); };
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
         quitAndConfirm(session);
       },
       nothing},
      {"END", addSystemFiles,
       [&](TmuxSession& session) {
         toMenu(session);
         endAndConfirm(session);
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
    drive.write("CONFIG.1KR", fileImage(users));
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
  std::vector<std::string> texts = systemRecords();
  for (const char* text : {"USER MAINT    OPENUP", "STOR 1024", "END"}) texts.push_back(text);
  const std::string saved = fileImage(texts);
  drive.write("CONFIG.1KR", saved);
  TmuxSession session(configurator(drive));
  restartToMenu(session, "QUARTZ");
  session.enter("3");
  ASSERT_TRUE(session.waitFor("U S E R    S E L E C T I O N"));
  session.sendKeys({"Down", "Enter"});
  ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
  session.enter("2");
  for (const char* address : {"191", "192"}) addMinidiskOnScreen(session, address, "c", "100", "w");
  session.sendKeys({"F3"});
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
  endAndConfirm(session);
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
