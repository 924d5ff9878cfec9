// The installer on a real terminal: whole runs in tmux over demo drives A: and C:.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/steps.h"
#include "tests/e2e/stops_and_signals.h"
#include "tests/e2e/tmux_session.h"

namespace {

using e2e::quitToTermination;
using e2e::SessionOptions;
using e2e::TmuxSession;
using e2e::toExistingFiles;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kAllEight[] = {"CONFIG.1KR", "KRVACON.EXE", "KRVA.COM", "VELD.1KR",
                                     "KN.1KR",     "KNMSG.1KR",   "TWS.1KR",  "TWS.100"};

// A diskette in A: and a fixed disk in C:, in a temporary folder.
class InstallerOnTerminal : public ::testing::Test {
 protected:
  fs::path root;
  fs::path a;
  fs::path c;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korva-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    a = root / "A";
    c = root / "C";
    fs::create_directory(a);
    fs::create_directory(c);
    write(a / "TKRVAHD.MSG", "\r\n  KORVA installation diskette\r\n");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  SessionOptions installer() const { return e2e::installer(a, c); }
  std::string batchFile() const { return read(c / "TKRVALC.BAT"); }
};

TEST_F(InstallerOnTerminal, FreshDiskGetsTheWholeBatchFileAndAClearedScreen) {
  TmuxSession session(installer());
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0);
  std::string batch = batchFile();
  EXPECT_TRUE(batch.starts_with("LOADEX TKRVADD2\r\nIF NOT EXIST TKRVADD2.BAS GOTO NODD2\r\n"));
  EXPECT_NE(batch.find("COPY A:KNMSG.1KR C:/V\r\n"), std::string::npos);
  EXPECT_NE(batch.find("RESTORE A: C:\r\n"), std::string::npos);
  EXPECT_TRUE(batch.ends_with("A:KRVADEL\r\n:NODEL\r\n\x1a"));
  std::string transcript = session.transcript();
  EXPECT_EQ(transcript.find("Processing..."), std::string::npos) << transcript;
  // The one line on the normal screen.
  EXPECT_NE(transcript.find(": wrote " + (c / "TKRVALC.BAT").string()), std::string::npos)
      << transcript;
  EXPECT_FALSE(fs::exists(c / "TKRVA.DSK"));
}

TEST_F(InstallerOnTerminal, ExistingFilesAreSavedRenamedAndReplaced) {
  write(c / "CONFIG.1KR", "the user's configuration");
  write(c / "KRVACON.EXE", "old configurator");
  write(c / "KN.1KR", "old nucleus");
  TmuxSession session(installer());
  toExistingFiles(session);

  session.sendKeys({"F2"});
  ASSERT_TRUE(session.waitFor("Enter NEW FILE NAME and Extension:  C:"));
  session.enter("tws.100");
  ASSERT_TRUE(session.waitFor("Name CANNOT be a KORVA file name"));
  session.enter("cfg.old");
  ASSERT_TRUE(session.waitFor("CONFIG.1KR     KORVA CONFIGURATION FILE              RENAMED"));

  session.sendKeys({"F3"});  // the pointer is on KRVACON.EXE now
  ASSERT_TRUE(session.waitFor("WILL REPLACE"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("ACTION  STILL  REQUIRED"));
  session.sendKeys({"F1"});
  ASSERT_TRUE(session.waitFor("WILL SAVE"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0);

  EXPECT_EQ(read(c / "CFG.OLD"), "the user's configuration");
  EXPECT_FALSE(fs::exists(c / "CONFIG.1KR"));
  EXPECT_EQ(read(c / "KN.1KR"), "old nucleus");
  std::string batch = batchFile();
  EXPECT_NE(batch.find("COPY A:CONFIG.1KR C:/V\r\n"), std::string::npos) << batch;
  EXPECT_NE(batch.find("COPY A:KRVACON.EXE C:/V\r\n"), std::string::npos) << batch;
  EXPECT_EQ(batch.find("COPY A:KN.1KR"), std::string::npos) << batch;
}

TEST_F(InstallerOnTerminal, QuitEndsWithTheTerminationScreenThatWaitsForEnterOnly) {
  write(c / "KN.1KR", "old nucleus");
  TmuxSession session(installer());
  toExistingFiles(session);
  quitToTermination(session);
  EXPECT_TRUE(session.waitFor("KORVA installation diskette"));
  EXPECT_TRUE(session.waitFor("After reading this message, press ENTER."));

  session.sendText("x ");
  session.sendKeys({"Escape", "F1", "F10", "Up", "Down", "IC", "Home"});
  // Time enough for the program to have read every key: none of them may end it.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(session.exited()) << session.screen();
  EXPECT_TRUE(session.waitFor("* * *  USER REQUESTED TERMINATION  * * *"));

  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 20);
  EXPECT_NE(session.transcript().find("The installation process DID NOT COMPLETE."),
            std::string::npos)
      << session.transcript();
  EXPECT_FALSE(fs::exists(c / "TKRVALC.BAT"));
  EXPECT_TRUE(fs::exists(c / "KN.1KR"));
}

TEST_F(InstallerOnTerminal, EveryFileSavedMeansNothingToInstall) {
  for (const char* name : kAllEight) write(c / name, "already there");
  TmuxSession session(installer());
  toExistingFiles(session);
  session.sendKeys({"F1", "F1", "F1", "F1", "F1", "F1", "F1", "F1"});
  ASSERT_TRUE(session.waitForGone("Action Required"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("* * *  NO FILES NEED TO BE INSTALLED  * * *"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 16);
  EXPECT_FALSE(fs::exists(c / "TKRVALC.BAT"));
  EXPECT_FALSE(fs::exists(c / "TKRVA.DSK"));
}

// Alt and a key is an extended key that these screens do not bind: Alt+Q is not the Q that
// confirms QUIT, and Alt+X is not the Escape that leaves the rename dialog.
TEST_F(InstallerOnTerminal, AltCombinationsAreNotTheirKeys) {
  write(c / "CONFIG.1KR", "the user's configuration");
  TmuxSession session(installer());
  toExistingFiles(session);
  session.sendKeys({"F10"});
  ASSERT_TRUE(session.waitFor("You have chosen to QUIT the installation process."));
  session.sendKeys({"M-q"});
  std::this_thread::sleep_for(300ms);
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("EXISTING  KORVA  FILES"));
  EXPECT_FALSE(session.exited());

  session.sendKeys({"F2"});
  ASSERT_TRUE(session.waitFor("Enter NEW FILE NAME and Extension:  C:"));
  session.sendKeys({"M-x"});
  session.enter("cfg.old");
  ASSERT_TRUE(session.waitFor("CONFIG.1KR     KORVA CONFIGURATION FILE              RENAMED"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(read(c / "CFG.OLD"), "the user's configuration");
}

// On the terminals without an alternate screen (the Linux console, a serial terminal) the
// success clears the screen, and so does a signal; the termination screen stays, once.
TEST_F(InstallerOnTerminal, TerminalsWithoutAnAlternateScreenAreClearedAtTheEndUnlessToldToRead) {
  for (const char* terminal : {"linux", "vt100"}) {
    SCOPED_TRACE(terminal);
    SessionOptions options = installer();
    options.environment["TERM"] = terminal;
    {
      SCOPED_TRACE("success");
      TmuxSession session(options);
      ASSERT_TRUE(session.waitForExit());
      EXPECT_EQ(session.exitStatus(), 0);
      EXPECT_EQ(session.linesLeft().size(), 1u) << session.transcript();
      EXPECT_NE(session.transcript().find(": wrote " + (c / "TKRVALC.BAT").string()),
                std::string::npos)
          << session.transcript();
      fs::remove(c / "TKRVALC.BAT");
    }
    write(c / "KN.1KR", "old nucleus");
    {
      SCOPED_TRACE("Ctrl+C");
      TmuxSession session(options);
      ASSERT_TRUE(session.waitFor("To see the list, press ENTER."));
      session.sendKeys({"C-c"});
      ASSERT_TRUE(session.waitForExit());
      EXPECT_EQ(session.exitStatus(), 130);
      ASSERT_EQ(session.linesLeft().size(), 1u) << session.transcript();
      EXPECT_TRUE(session.linesLeft()[0].ends_with(": interrupted (SIGINT)"))
          << session.transcript();
    }
    {
      SCOPED_TRACE("termination screen");
      TmuxSession session(options);
      toExistingFiles(session);
      quitToTermination(session);
      ASSERT_TRUE(session.waitFor("After reading this message, press ENTER."));
      session.sendKeys({"Enter"});
      ASSERT_TRUE(session.waitForExit());
      EXPECT_EQ(session.exitStatus(), 20);
      EXPECT_EQ(session.linesLeft(),
                (std::vector<std::string>{"KORVA installation diskette",
                                          "* * *  USER REQUESTED TERMINATION  * * *",
                                          "The installation process DID NOT COMPLETE.",
                                          "After reading this message, press ENTER."}))
          << session.transcript();
    }
    fs::remove(c / "KN.1KR");
  }
}

// Every signal whose default ends the process ends the installer as SIGTERM does, on its list:
// the terminal's modes, screen, keypad and cursor put back, one line, the signal's status.
class InstallerEndedBySignal : public InstallerOnTerminal,
                               public testing::WithParamInterface<e2e::EndingSignal> {};

TEST_P(InstallerEndedBySignal, OnTheList) {
  const e2e::EndingSignal& ending = GetParam();
  write(c / "CONFIG.1KR", "the user's configuration");
  SessionOptions options = installer();
  const e2e::RecordedShell shell(options, root);
  TmuxSession session(options);
  ASSERT_TRUE(session.waitFor("To see the list, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("EXISTING  KORVA  FILES"));
  ASSERT_FALSE(session.cursor().visible);
  if (ending.signal == SIGINT)
    session.sendKeys({"C-c"});
  else
    e2e::RecordedShell::signal(session, ending.signal);
  ASSERT_TRUE(shell.waitForProgramEnd()) << session.screen();
  EXPECT_EQ(session.query("#{alternate_on} #{keypad_flag} #{keypad_cursor_flag} #{cursor_flag}"),
            "0 0 0 1");
  EXPECT_FALSE(shell.modesBefore().empty());
  EXPECT_EQ(shell.modesAfter(), shell.modesBefore()) << "the terminal's modes";
  if (ending.signal != SIGHUP) {  // tmux may have let go of the pane by then
    EXPECT_EQ(session.linesLeft(),
              std::vector<std::string>{std::string("korva-installer: ") + ending.reason})
        << session.transcript();
  }
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 128 + ending.signal);
  EXPECT_EQ(read(c / "CONFIG.1KR"), "the user's configuration");
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, InstallerEndedBySignal,
                         testing::ValuesIn(e2e::kEndingSignals), e2e::signalName);

// Ctrl+Z where nothing can stop the installer (tmux started it): the list stays as it was, cell
// for cell, and so does it after keys.
TEST_F(InstallerOnTerminal, CtrlZWithoutJobControlLeavesTheListAsItWas) {
  write(c / "CONFIG.1KR", "the user's configuration");
  write(c / "KN.1KR", "old nucleus");
  TmuxSession session(installer());
  ASSERT_TRUE(session.waitFor("To see the list, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("EXISTING  KORVA  FILES"));
  const std::vector<std::string> list = session.rows();
  session.sendKeys({"C-z"});
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(session.rows(), list) << session.screen();
  EXPECT_EQ(session.query("#{alternate_on} #{keypad_flag} #{cursor_flag}"), "1 1 0");
  session.sendKeys({"Down"});
  std::this_thread::sleep_for(200ms);
  session.sendKeys({"Up"});
  EXPECT_TRUE(e2e::waitForRows(session, list)) << session.screen();
}

// Ctrl+Z from a shell with job control: while stopped the shell has its terminal as it gave it
// (cursor shown, normal keypad, its own screen); after fg the list is back whole, keypad mode on
// and the cursor hidden again.
TEST_F(InstallerOnTerminal, CtrlZStopsWithTheTerminalGivenBackAndFgBringsTheListBack) {
  write(c / "CONFIG.1KR", "the user's configuration");
  SessionOptions options = installer();
  e2e::underJobControl(options);
  TmuxSession session(options);
  ASSERT_TRUE(session.waitFor("To see the list, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("EXISTING  KORVA  FILES"));
  const std::vector<std::string> list = session.rows();
  session.sendKeys({"C-z"});
  ASSERT_TRUE(session.waitFor("Stopped"));
  EXPECT_EQ(session.query("#{alternate_on} #{keypad_flag} #{keypad_cursor_flag} #{cursor_flag}"),
            "0 0 0 1");
  session.sendKeys({"Enter"});
  EXPECT_TRUE(e2e::waitForRows(session, list)) << session.screen();
  EXPECT_EQ(session.query("#{alternate_on} #{keypad_flag} #{cursor_flag}"), "1 1 0");
  session.sendKeys({"F10"});
  ASSERT_TRUE(session.waitFor("You have chosen to QUIT the installation process."));
}

// The configurator at its password panel holds C: for its whole run: the installer, on the screens
// or run from a script, changes nothing there and says why, with a status of its own.
TEST_F(InstallerOnTerminal, AConfiguratorRunningOnCKeepsTheInstallerOut) {
  write(c / "CONFIG.1KR", "the configuration");
  SessionOptions configurator;
  configurator.program = KORVA_PROGRAM_KRVACON;
  configurator.environment = {{"KORVA_DRIVE_C", c.string()}};
  configurator.workingDirectory = c;
  TmuxSession running(configurator);
  ASSERT_TRUE(running.waitFor("To continue, press ENTER."));
  ASSERT_TRUE(fs::exists(c / "CONFIG.UT1"));
  for (bool onScreen : {true, false}) {
    SCOPED_TRACE(onScreen ? "the screens" : "run");
    SessionOptions options = installer();
    if (!onScreen) options.arguments = {"run", "--rename", "CONFIG.1KR=CONFIG.OLD", "--save-all"};
    TmuxSession second(options);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitStatus(), 28);
    EXPECT_NE(second.transcript().find("A configurator or installer is using this drive."),
              std::string::npos)
        << second.transcript();
    EXPECT_EQ(read(c / "CONFIG.1KR"), "the configuration");
    EXPECT_FALSE(fs::exists(c / "CONFIG.OLD"));
    EXPECT_FALSE(fs::exists(c / "TKRVALC.BAT"));
  }
  running.signal(SIGTERM);
  ASSERT_TRUE(running.waitForExit());
}

}  // namespace
