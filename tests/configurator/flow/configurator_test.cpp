/*
 * Runs the configurator with scripted keys and checks the screen, the drive, the lock and the exit
 * status. Keys and meanwhile callbacks are queued on a MemoryPc over a temporary C: folder and
 * used in their order, a callback running while the program waits for the next key. A script ends
 * either with the program or with ScriptExhausted at a wait, and the checks follow. CONFIG.UT1 is
 * reserved before the title panel; CONFIG.1KR is read after that panel and replaced by END.
 * Failures of the drive are brought in through faultHook and hostCalls.
 */
#include "configurator/flow/configurator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include <string>

#include "configurator/config/history.h"
#include "configurator/config/writer.h"
#include "tests/configurator/config/file_images.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::DosError;
using platform::FileOp;

// Length of CONFIG.UT1 from its reservation until END or the exit, far more than the 2560 bytes
// that the saved defaults take.
constexpr uint64_t kReservation = 49664;

class ConfiguratorTest : public ::testing::Test {
 protected:
  testing_support::TestPc tp;
  platform::MemoryPc& pc = *tp.pc;
  flow::WrittenFiles written;  // what run() reports

  // Runs until the program ends; the script must be used up by then.
  int run(std::string_view script) {
    pc.keys(script);
    int status = flow::runConfigurator(pc, &written);
    // Keys left over mean that the program ended earlier than the script expects; the screen dump
    // shows where.
    EXPECT_EQ(pc.keysLeft(), 0u) << pc.screen().dump();
    return status;
  }

  // Runs until the program waits for a key after the script is used up.
  void runUntilWaiting(std::string_view script) {
    // The exception leaves the program in the middle of its wait, so the screen, the work file and
    // the keyboard flags can be checked as they stood then.
    pc.keys(script);
    EXPECT_THROW(flow::runConfigurator(pc), platform::ScriptExhausted);
  }

  std::string row(int r) const { return pc.screen().rowText(r); }
  // The text of `length` cells from a row and column.
  std::string cells(int r, int column, int length) const {
    return testing_support::cells(pc.screen(), r, column, length);
  }
  bool screenShows(std::string_view text) const {
    return pc.screen().text().find(text) != std::string::npos;
  }
  // file_size throws when the file is missing, so a test using it also fails if CONFIG.UT1 is
  // gone.
  uint64_t workFileLength() const { return std::filesystem::file_size(tp.c / "CONFIG.UT1"); }
};

// From a fresh drive to the function menu: title, missing file, password.
constexpr std::string_view kToMenu = "{Enter}{Enter}quartz{Enter}";

TEST_F(ConfiguratorTest, TitlePanelShowsVersionAndServiceLevelAndWaitsForEnterOnly) {
  // None of these four keys leaves the panel, and the beep count shows that they are ignored in
  // silence.
  runUntilWaiting("x{F1}{Up} ");
  EXPECT_EQ(cells(22, 54, 12), "Version 1.00") << pc.screen().dump();
  EXPECT_EQ(cells(23, 54, 18), "Service Level 4001");
  EXPECT_EQ(cells(23, 72, 4), "    ");
  EXPECT_EQ(pc.screen().cursorRow(), 24);
  EXPECT_EQ(pc.screen().cursorColumn(), 27);
  EXPECT_TRUE(pc.screen().cursorVisible());
  EXPECT_EQ(pc.beeps(), 0);
}

// Each flush is a write to a real terminal: before the title nothing may go out, or the cleared
// screen is painted first (2,000 blanks on a terminal that cannot erase in black).
TEST_F(ConfiguratorTest, TheTitleIsTheFirstScreenSent) {
  for (bool workFileLeft : {false, true}) {
    SCOPED_TRACE(workFileLeft ? "a work file left" : "a fresh drive");
    testing_support::TestPc t;
    if (workFileLeft) t.c.write("CONFIG.UT1", "left");
    int flushes = 0;
    // -1 tells a callback that never ran from one that saw no flush.
    int flushesAtFirstWait = -1;
    std::string firstScreen;
    t.pc->screen().setFlushListener([&] { ++flushes; });
    // Queued before the keys, so it runs at the first wait: the overwrite question if a work file
    // is left, the title panel if not.
    t.pc->meanwhile([&] {
      flushesAtFirstWait = flushes;
      firstScreen = t.pc->screen().text();
    });
    // y answers the overwrite question; the run then stops at the title panel as on a fresh drive.
    t.pc->keys(workFileLeft ? "y" : "");
    EXPECT_THROW(flow::runConfigurator(*t.pc), platform::ScriptExhausted);
    EXPECT_EQ(flushesAtFirstWait, 0);
    EXPECT_NE(firstScreen.find(workFileLeft ? "OK to overwrite? Y/N" : "Version 1.00"),
              std::string::npos)
        << firstScreen;
  }
}

TEST_F(ConfiguratorTest, MissingFileIsReportedAndDefaultsStand) {
  runUntilWaiting("{Enter}");
  EXPECT_TRUE(screenShows("Configuration File Not Found. Using Defaults.")) << pc.screen().dump();
  EXPECT_TRUE(screenShows("Press ENTER to Continue"));
}

TEST_F(ConfiguratorTest, WrongPasswordShowsMarkerThenLowerCaseRightPasswordOpensMenu) {
  runUntilWaiting("{Enter}{Enter}wrong{Enter}");
  // The length counts cells, not bytes: one pointer, four double lines, a blank and 32 characters
  // of text make 38, though the first five take three bytes each in UTF-8.
  EXPECT_EQ(cells(10, 36, 38), "\u25C4\u2550\u2550\u2550\u2550 Password Not Correct - Try Again")
      << pc.screen().dump();
  EXPECT_EQ(cells(10, 24, 8), "        ");  // the field comes back blank
  EXPECT_GE(pc.beeps(), 1);
  EXPECT_EQ(workFileLength(), kReservation);
}

TEST_F(ConfiguratorTest, RightPasswordReachesMenuWithWorkFileReserved) {
  runUntilWaiting(kToMenu);
  EXPECT_TRUE(screenShows("F U N C T I O N    M E N U")) << pc.screen().dump();
  EXPECT_EQ(pc.screen().cursorRow(), 5);
  EXPECT_EQ(pc.screen().cursorColumn(), 59);
  EXPECT_EQ(workFileLength(), kReservation);
  EXPECT_TRUE(pc.keyboardFlags() & platform::kCapsLock);  // switched on while fields are edited
}

TEST_F(ConfiguratorTest, InvalidMenuChoicesAreRefusedAndLeftInTheField) {
  for (std::string_view choice : {"7", "0", "a", " "}) {
    SCOPED_TRACE(choice);
    testing_support::TestPc fresh;
    // F1 and F10 come after the refusal and must change nothing: the menu keeps waiting with its
    // message shown.
    fresh.pc->keys(kToMenu).keys(choice).keys("{Enter}{F1}{F10}");
    EXPECT_THROW(flow::runConfigurator(*fresh.pc), platform::ScriptExhausted);
    std::string line = fresh.pc->screen().rowText(25);
    EXPECT_EQ(line.substr(0, 31), "  Invalid selection - Try Again") << fresh.pc->screen().dump();
    EXPECT_EQ(fresh.pc->screen().rowAttributes(25).substr(0, 60), std::string(60, 'R'));
    // The field shows a letter in upper case: a (97) becomes A (65) by taking off 32. Digits and
    // the blank are expected unchanged.
    std::string expected(1, choice[0] >= 'a' ? static_cast<char>(choice[0] - 32) : choice[0]);
    EXPECT_EQ(fresh.pc->screen().at(5, 59).ch, static_cast<uint8_t>(expected[0]));
  }
}

TEST_F(ConfiguratorTest, QuitDeclinedLeavesMenuWithBlankMessageLine) {
  // After n the choice is blanked as well, so the 5 does not remain for the next ENTER.
  runUntilWaiting(std::string(kToMenu) + "5{Enter}n");
  EXPECT_TRUE(screenShows("F U N C T I O N    M E N U"));
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(pc.screen().cursorRow(), 5);
  EXPECT_EQ(pc.screen().cursorColumn(), 59);
  EXPECT_EQ(cells(5, 59, 1), " ");
}

TEST_F(ConfiguratorTest, QuitAcceptedRemovesWorkFileLeavesConfigUntouchedAndRestoresCapsLock) {
  // A configuration file of one blank record: loads, shows nothing.
  const std::string original(80, '\x40');
  tp.c.write("CONFIG.1KR", original);
  pc.setKeyboardFlags(0x20);  // Num Lock on, Caps Lock off
  // One ENTER is enough before the password here, because with a file on the drive there is no
  // missing-file notice to acknowledge.
  EXPECT_EQ(run("{Enter}quartz{Enter}5{Enter}y"), flow::kExitNotWritten);
  EXPECT_EQ(flow::describe(written), "");
  EXPECT_FALSE(tp.c.exists("CONFIG.UT1"));
  EXPECT_EQ(tp.c.read("CONFIG.1KR"), original);
  EXPECT_EQ(pc.keyboardFlags(), 0x20);
  EXPECT_EQ(pc.screen().text(), platform::TextScreen().text());
}

TEST_F(ConfiguratorTest, F10OnPasswordPanelDeletesWorkFileAndRestoresOnlyCapsLock) {
  // The exit value is the flags during the run with bit 40h taken from the start. 70h after a
  // start at 10h loses the bit and gives 30h; 20h after a start at 40h regains it and gives 60h.
  struct Case {
    uint8_t atStart;
    uint8_t duringRun;  // the user presses lock keys on the password panel
    uint8_t atExit;
  };
  // 10h Scroll Lock, 20h Num Lock, 40h Caps Lock: only the Caps Lock bit is put back as it was.
  const Case cases[] = {
      {0x10, 0x70, 0x30},
      {0x10, 0x00, 0x00},
      {0x40, 0x20, 0x60},
      {0x50, 0x10, 0x50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "flags " << int{c.atStart} << " then " << int{c.duringRun});
    testing_support::TestPc t;
    t.pc->setKeyboardFlags(c.atStart);
    t.pc->keys("{Enter}{Enter}").flags(c.duringRun).keys("{F10}");
    EXPECT_EQ(flow::runConfigurator(*t.pc), flow::kExitNotWritten);
    EXPECT_EQ(t.pc->keysLeft(), 0u);
    EXPECT_FALSE(t.c.exists("CONFIG.UT1"));
    EXPECT_EQ(t.pc->keyboardFlags(), c.atExit);
    EXPECT_EQ(t.pc->screen().text(), platform::TextScreen().text());
  }
}

TEST_F(ConfiguratorTest, AWorkFileInUseByAnotherRunIsLeftAlone) {
  tp.c.write("CONFIG.UT1", "the other run's");
  // A second Dos over the same folders plays the other run. held is declared in the scope of the
  // test, so it outlasts the call of run().
  platform::Dos other(tp.folders());
  platform::DriveLock held;
  ASSERT_EQ(other.lockDrive('C', held), DosError::None);
  // The script is empty: the refusal needs no key, and it comes before the question about the work
  // file that lies there.
  EXPECT_EQ(run(""), 1);
  EXPECT_EQ(row(1).substr(0, 48), "A configurator or installer is using this drive.")
      << pc.screen().dump();
  EXPECT_FALSE(screenShows("OK to overwrite?"));
  EXPECT_EQ(tp.c.read("CONFIG.UT1"), "the other run's");
}

TEST_F(ConfiguratorTest, TheDriveIsHeldForTheWholeRun) {
  DosError atMenu = DosError::None;
  pc.keys(kToMenu).meanwhile([&] {
    platform::Dos other(tp.folders());
    platform::DriveLock held;
    atMenu = other.lockDrive('C', held);
  });
  EXPECT_THROW(flow::runConfigurator(pc), platform::ScriptExhausted);
  EXPECT_EQ(atMenu, DosError::InUse);
}

// A lock that cannot be taken is no lock: the run ends untouched, unless the user asked to go on
// without it, and then it is said and asked before anything is touched.
TEST_F(ConfiguratorTest, ADriveThatCannotBeLockedIsRefusedUnlessToldToGoOn) {
  struct Case {
    const char* what;
    bool goOn;
    const char* answer;  // to "OK to go on? Y/N"
    int status;
  };
  const Case cases[] = {{"refused", false, "", flow::kExitFailed},
                        {"told to go on, then no", true, "n", flow::kExitNotWritten},
                        {"told to go on, then yes", true, "y", flow::kExitNotWritten}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestPc t;
    platform::Dos& dos = t.pc->dos();
    dos.goOnUnlocked = c.goOn;
    // Stands in for a file system without locks: the call fails with ENOLCK, not with the error of
    // a lock held elsewhere.
    dos.hostCalls.flock = [](int, int) {
      errno = ENOLCK;
      return -1;
    };
    std::string asked;
    bool reserved = false;
    // The screen is copied at the question itself, before the answer is typed, since what follows
    // replaces it.
    if (c.goOn) t.pc->meanwhile([&] { asked = t.pc->screen().text(); }).keys(c.answer);
    // After y the next wait is the title panel, where the work file must exist. The keys then lead
    // past the missing-file notice to the password panel, and F10 leaves from there.
    if (std::string_view(c.answer) == "y")
      t.pc->meanwhile([&] { reserved = t.c.exists("CONFIG.UT1"); }).keys("{Enter}{Enter}{F10}");
    EXPECT_EQ(flow::runConfigurator(*t.pc), c.status) << t.pc->screen().dump();
    EXPECT_EQ(t.pc->keysLeft(), 0u);
    if (!c.goOn) {
      EXPECT_EQ(t.pc->screen().rowText(1).substr(0, 58),
                "Drive C: cannot be locked: the file system takes no locks.");
      EXPECT_EQ(t.pc->screen().rowText(2).substr(0, 63),
                "Nothing was changed; KORVA_UNLOCKED=1 goes on without the lock.");
    } else {
      EXPECT_NE(asked.find("Warning: Drive C: is not locked: the file system takes no locks."),
                std::string::npos)
          << asked;
      EXPECT_NE(asked.find("OK to go on? Y/N"), std::string::npos);
    }
    // Nothing is touched before the answer; a yes reserves the work file, removed at the exit.
    EXPECT_EQ(reserved, std::string_view(c.answer) == "y");
    EXPECT_FALSE(t.c.exists("CONFIG.UT1"));
  }
}

// C: not ready at the start has no lock to take; when it becomes ready at the question about it,
// the lock is taken then, before the work file is looked at or written.
TEST_F(ConfiguratorTest, ADriveThatBecomesReadyAtTheRetryIsLockedBeforeItIsWritten) {
  // The folder C inside outer does not exist yet, which is how a drive that is not ready looks
  // here. folders is indexed by drive letter from A, so 2 is C.
  testing_support::TempFolder outer;
  platform::Dos::Folders folders;
  folders[2] = outer / "C";
  platform::MemoryPc later{platform::Dos(folders)};
  platform::Dos other(folders);
  platform::DriveLock held;
  later
      .meanwhile([&] {
        // Runs while the question waits: the drive appears and the other run locks it first. The
        // key n is read after that, and the run must then meet the lock. A failing ASSERT here
        // leaves only the callback, not the test.
        std::filesystem::create_directory(outer / "C");
        ASSERT_EQ(other.lockDrive('C', held), DosError::None);
      })
      .keys("n");
  EXPECT_EQ(flow::runConfigurator(later), flow::kExitFailed) << later.screen().dump();
  EXPECT_EQ(later.keysLeft(), 0u);
  EXPECT_NE(later.screen().text().find("A configurator or installer is using this drive."),
            std::string::npos)
      << later.screen().dump();
  EXPECT_TRUE(std::filesystem::is_empty(outer / "C"));
}

TEST_F(ConfiguratorTest, AWorkFileThatIsNoFileOfOursIsRefusedAndLeftAsItIs) {
  testing_support::TempFolder outside;
  outside.write("victim", "precious");
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> place;
    const char* reason;
  };
  // The pipe and the folder are refused for what they are, the links for being links, wherever
  // they lead: outside the drive, to nothing or to a file beside them. The pipe also shows that no
  // open waits for a writer at its other end.
  const Case cases[] = {
      {"a pipe", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
       "not a regular file (a folder, pipe or device)"},
      {"a folder", [](const auto& at) { std::filesystem::create_directory(at); },
       "not a regular file (a folder, pipe or device)"},
      {"a link", [&](const auto& at) { std::filesystem::create_symlink(outside / "victim", at); },
       "access denied"},
      {"a dangling link",
       [&](const auto& at) { std::filesystem::create_symlink(outside / "new", at); },
       "access denied"},
      // Inside the drive a read may follow it; the work file is never reached through it.
      {"a link to CONFIG.1KR beside it",
       [&](const auto& at) { std::filesystem::create_symlink("CONFIG.1KR", at); }, "access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestPc t;
    t.c.write("CONFIG.1KR", "the saved configuration");
    c.place(t.c / "CONFIG.UT1");
    EXPECT_EQ(flow::runConfigurator(*t.pc), 1);
    EXPECT_EQ(t.pc->screen().rowText(1).substr(0, 49),
              "Configurator work file CONFIG.UT1 cannot be used:")
        << t.pc->screen().dump();
    EXPECT_EQ(t.pc->screen().rowText(2).substr(0, std::strlen(c.reason) + 1),
              std::string(c.reason) + ".");
    // symlink_status looks at the link itself; a plain exists would follow the dangling link and
    // report it as gone.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(t.c / "CONFIG.UT1")));
    EXPECT_EQ(t.c.read("CONFIG.1KR"), "the saved configuration");
  }
  EXPECT_EQ(outside.read("victim"), "precious");
  EXPECT_FALSE(outside.exists("new"));
}

// Loading it as missing would let END write the defaults over it.
TEST_F(ConfiguratorTest, AConfigurationCopiedInWhileTheTitlePanelWaitsIsLoaded) {
  pc.meanwhile([this] {
    tp.c.write("CONFIG.1KR", config_testing::records(
                                 {"SYST KORVA 4001 QUARTZ", "USER MAINT PW", "STOR 1024", "END"}) +
                                 config_testing::finalRecord());
  });
  runUntilWaiting("{Enter}");
  EXPECT_FALSE(screenShows("Configuration File Not Found")) << pc.screen().dump();
}

// The drive was read at start-up; END reads it again, so that a system file copied in while the
// menu was shown is found.
TEST_F(ConfiguratorTest, EndSeesTheFilesMadeWhileTheMenuWasShown) {
  // y alone completes END, as the system files are found. Without them a further question follows,
  // which EndSavesTheDefaultsAndEnds answers with n.
  pc.keys(kToMenu)
      .meanwhile([this] {
        for (const char* name : config_testing::kSystemFileNames) tp.c.write(name, "x");
      })
      .keys("6{Enter}y");
  EXPECT_EQ(flow::runConfigurator(pc), flow::kExitWritten) << pc.screen().dump();
  EXPECT_EQ(pc.keysLeft(), 0u);
}

// Going on with the defaults would let END overwrite whatever stands there.
TEST(ConfiguratorStart, AConfigurationFileThatIsAPipeOrAFolderCannotBeReadAndIsLeftAsItIs) {
  for (bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a folder");
    testing_support::TestPc t;
    const std::filesystem::path at = t.c / "CONFIG.1KR";
    if (pipe) {
      // An open for reading that blocks would hang the test here, as the pipe has no writer.
      ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
    } else {
      std::filesystem::create_directory(at);
    }
    t.pc->keys("{Enter}");
    EXPECT_EQ(flow::runConfigurator(*t.pc), 1);
    const std::string screen = t.pc->screen().text();
    EXPECT_NE(screen.find("Cannot read CONFIG.1KR: not a regular file (a folder, pipe or device)"),
              std::string::npos)
        << t.pc->screen().dump();
    EXPECT_EQ(screen.find("Using Defaults"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(at).type(),
              pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    // The work file reserved before the title panel is removed again on this exit.
    EXPECT_FALSE(t.c.exists("CONFIG.UT1"));
  }
}

TEST_F(ConfiguratorTest, ExistingWorkFileIsAskedAboutAndNKeepsIt) {
  // The name is in lower case and is still found: the drive is searched without regard to case, as
  // DOS does. Only n ends the question; x, ENTER and F1 are passed over.
  tp.c.write("config.ut1", "old work");
  EXPECT_EQ(run("x{Enter}{F1}n"), flow::kExitNotWritten);
  EXPECT_EQ(tp.c.read("config.ut1"), "old work");
}

TEST_F(ConfiguratorTest, ExistingWorkFileQuestionShowsTwoLinesAndYOverwrites) {
  tp.c.write("CONFIG.UT1", "old work");
  runUntilWaiting("");
  EXPECT_EQ(row(1).substr(0, 63),
            "Configurator work file CONFIG.UT1 exists on default disk drive.");
  EXPECT_EQ(row(2).substr(0, 20), "OK to overwrite? Y/N");
  testing_support::TestPc again;
  again.c.write("CONFIG.UT1", "old work");
  again.pc->keys("y");
  EXPECT_THROW(flow::runConfigurator(*again.pc), platform::ScriptExhausted);
  EXPECT_EQ(std::filesystem::file_size(again.c / "CONFIG.UT1"), kReservation);
  EXPECT_NE(again.pc->screen().text().find("Service Level 4001"), std::string::npos);
}

// What a termination signal runs: it removes the work file this run reserved, never one it was
// refused or one that END has already put in place as CONFIG.1KR.
TEST_F(ConfiguratorTest, SignalCleanupRemovesOnlyTheWorkFileThisRunReserved) {
  runUntilWaiting(kToMenu);
  ASSERT_TRUE(pc.terminationCleanup());
  pc.terminationCleanup()();
  EXPECT_FALSE(tp.c.exists("CONFIG.UT1"));

  testing_support::TestPc asked;
  asked.c.write("CONFIG.UT1", "old work");
  EXPECT_THROW(flow::runConfigurator(*asked.pc), platform::ScriptExhausted);
  EXPECT_FALSE(asked.pc->terminationCleanup());  // at the question, nothing is ours yet
  testing_support::TestPc declined;
  declined.c.write("CONFIG.UT1", "old work");
  declined.pc->keys("n");
  EXPECT_EQ(flow::runConfigurator(*declined.pc), flow::kExitNotWritten);
  EXPECT_FALSE(declined.pc->terminationCleanup());

  testing_support::TestPc saved;
  saved.pc->keys(std::string(kToMenu) + "6{Enter}yn");
  EXPECT_EQ(flow::runConfigurator(*saved.pc), 0);
  const std::string savedFile = saved.c.read("CONFIG.1KR");
  // Whether a cleanup is still set after END is left open; if it is, running it must not touch the
  // saved file.
  if (const auto& cleanup = saved.pc->terminationCleanup()) cleanup();
  EXPECT_EQ(saved.c.read("CONFIG.1KR"), savedFile);
}

TEST_F(ConfiguratorTest, NoRoomForWorkFileEndsAtOnceWithoutClearingOrLeavingAFile) {
  // Reserving the file creates it, allocates its length and writes to it. Disk full at any of the
  // three must give the same message, and a file already created must be removed.
  for (FileOp failing : {FileOp::Create, FileOp::Allocate, FileOp::Write}) {
    testing_support::TestPc t;
    t.pc->dos().faultHook = [failing](FileOp op, const platform::DosName& name) {
      return op == failing && name.fileName() == "CONFIG.UT1" ? DosError::DiskFull : DosError::None;
    };
    // No keys are queued: the exit waits for none and leaves the screen as it is, so the message
    // can be read in row 1.
    EXPECT_EQ(flow::runConfigurator(*t.pc), flow::kExitFailed);
    t.pc->dos().faultHook = nullptr;
    EXPECT_EQ(t.pc->screen().rowText(1).substr(0, 52),
              "Insufficient disk space on default drive to continue");
    EXPECT_FALSE(t.c.exists("CONFIG.UT1"));
  }
}

TEST_F(ConfiguratorTest, Code197OnTitlePanelStopsOnTheSpotAndKeepsWorkFile) {
  // Unlike F10, this code leaves the work file behind, so the next start would ask about it.
  EXPECT_EQ(run("{#197}"), flow::kExitNotWritten);
  EXPECT_TRUE(screenShows("To continue, press ENTER."));  // not cleared
  EXPECT_TRUE(screenShows("Configurator stopped."));
  EXPECT_EQ(workFileLength(), kReservation);
}

TEST_F(ConfiguratorTest, OverfullFileEndsWithMessageKeptAndWorkFileLeft) {
  std::string file;
  auto record = [&](std::string text) {
    text.resize(80, ' ');
    for (char& c : text) {
      if (c == ' ')
        c = '\x40';
      else if (c >= 'A' && c <= 'I')
        c = static_cast<char>(0xC1 + (c - 'A'));
      else if (c >= 'J' && c <= 'R')
        c = static_cast<char>(0xD1 + (c - 'J'));
      else if (c >= 'S' && c <= 'Z')
        c = static_cast<char>(0xE2 + (c - 'S'));
      else if (c >= '0' && c <= '9')
        c = static_cast<char>(0xF0 + (c - '0'));
    }
    file += text;
  };
  // Users U0 to U19 take the 20 slots, and the 21st finds none.
  for (int i = 0; i < 21; ++i) record("USER U" + std::to_string(i) + " PW");
  tp.c.write("CONFIG.1KR", file);
  EXPECT_EQ(run("{Enter}"), flow::kExitFailed);
  EXPECT_TRUE(screenShows("File contains too many users or too many minidisks/links for a user"))
      << pc.screen().dump();
  EXPECT_EQ(workFileLength(), kReservation);
  EXPECT_EQ(tp.c.read("CONFIG.1KR"), file);
}

TEST_F(ConfiguratorTest, UnreadableFileIsNotTakenAsMissing) {
  const std::string original(160, '\x40');
  tp.c.write("CONFIG.1KR", original);
  // Only the open of CONFIG.1KR fails. The file is there, so the defaults must not take its place;
  // the run ends and removes its work file.
  pc.dos().faultHook = [](FileOp op, const platform::DosName& name) {
    return op == FileOp::Open && name.fileName() == "CONFIG.1KR" ? DosError::AccessDenied
                                                                 : DosError::None;
  };
  EXPECT_EQ(run("{Enter}"), flow::kExitFailed);
  EXPECT_FALSE(screenShows("Using Defaults")) << pc.screen().dump();
  EXPECT_FALSE(tp.c.exists("CONFIG.UT1"));
  EXPECT_EQ(tp.c.read("CONFIG.1KR"), original);
}

TEST_F(ConfiguratorTest, EndDeclinedResumesMenuInput) {
  runUntilWaiting(std::string(kToMenu) + "6{Enter}x");
  EXPECT_TRUE(screenShows("F U N C T I O N    M E N U"));
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(pc.screen().cursorRow(), 5);
}

TEST_F(ConfiguratorTest, EndSavesTheDefaultsAndEnds) {
  // The system files are not on the drive: answer N to go on anyway.
  EXPECT_EQ(run(std::string(kToMenu) + "6{Enter}yn"), flow::kExitWritten);
  EXPECT_EQ(written.configuration, tp.c / "CONFIG.1KR");
  EXPECT_EQ(flow::describe(written), "krvacon: wrote " + (tp.c / "CONFIG.1KR").string());
  EXPECT_FALSE(tp.c.exists("CONFIG.UT1"));
  std::string saved = tp.c.read("CONFIG.1KR");
  // 32 records of 80 bytes: 18 of data, 13 of filler and the final one.
  ASSERT_EQ(saved.size(), 2560u);
  EXPECT_EQ(saved.substr(0, 5), "\xE2\xE8\xE2\xE3\x40");  // SYST
  EXPECT_EQ(saved.back(), '\x1a');
  EXPECT_EQ(pc.screen().text(), platform::TextScreen().text());
}

// END keeps the file it replaces; where it cannot, it still writes, and says so once the screen
// is gone.
TEST_F(ConfiguratorTest, EndKeepsTheFileItReplacesOrSaysAfterwardsThatItCouldNot) {
  // The byte added at the end makes this file differ from what END writes, so the version found in
  // the history can only be the old one.
  const std::string start = config::encodeConfiguration(config_testing::defaults()) + "x";
  tp.c.write("CONFIG.1KR", start);
  const std::string end = "{Enter}quartz{Enter}6{Enter}yn";
  ASSERT_EQ(run(end), flow::kExitWritten) << pc.screen().dump();
  EXPECT_EQ(flow::historyWarning(written), "");
  std::vector<config::history::Version> versions;
  const auto place = config::history::Place::onDrive(pc.dos(), "CONFIG.1KR");
  ASSERT_EQ(config::history::list(place, versions), DosError::None);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_TRUE(versions[0].bytes == start);
  EXPECT_EQ(versions[0].writer, config::history::Writer::End);

  // Only writes to HISTORY fail, so the configuration itself is still written.
  pc.dos().faultHook = [](FileOp op, const platform::DosName& name) {
    return op == FileOp::Write && name.base == "HISTORY" ? DosError::DiskFull : DosError::None;
  };
  // Cleared because run() reports into the same object, and the result of the first run must not
  // be taken for that of the second.
  written = {};
  ASSERT_EQ(run(end), flow::kExitWritten) << pc.screen().dump();
  EXPECT_EQ(flow::historyWarning(written), "krvacon: warning: the previous " +
                                               (tp.c / "CONFIG.1KR").string() +
                                               " was not kept in its history: disk full");
  ASSERT_EQ(config::history::list(place, versions), DosError::None);
  EXPECT_EQ(versions.size(), 1u);
}

TEST_F(ConfiguratorTest, EndGivenUpShowsMenuAgain) {
  // The first y confirms END, the second accepts the return offered because the system files are
  // missing.
  runUntilWaiting(std::string(kToMenu) + "6{Enter}yy");
  EXPECT_TRUE(screenShows("F U N C T I O N    M E N U")) << pc.screen().dump();
  EXPECT_FALSE(tp.c.exists("CONFIG.1KR"));
  EXPECT_EQ(workFileLength(), kReservation);
}

// A drive with the system files and a configuration in which GUEST links to MAINT's minidisk.
class EndAfterScreenEdits : public ConfiguratorTest {
 protected:
  EndAfterScreenEdits() {
    // With the system files present END asks nothing about them, so the question that follows y is
    // the one about links.
    for (const char* name : config_testing::kSystemFileNames) tp.c.write(name, "x");
    tp.c.write("CONFIG.1KR",
               config_testing::records({"SYST KORVA 4001 QUARTZ", "USER MAINT PW", "STOR 1024",
                                        "MDSK 191 C 100 W", "END", "USER GUEST PW", "STOR 512",
                                        "LINK MAINT 191 192 R", "END"}) +
                   config_testing::finalRecord());
  }
  // From the title panel to the user selection list.
  static constexpr std::string_view kToUsers = "{Enter}quartz{Enter}3{Enter}";
  // F3 goes back to the function menu, 6 chooses END and y confirms it.
  static constexpr std::string_view kEnd = "{F3}6{Enter}y";
};

TEST_F(EndAfterScreenEdits, LinkToAMinidiskDeletedOnTheScreensIsReported) {
  // MAINT, its minidisks, the first one: blank its address and confirm.
  runUntilWaiting(std::string(kToUsers) +
                  "{Down}{Enter}2{Enter}{Down}{Enter}{Del}{Del}{Del}{Enter}y" + std::string(kEnd));
  // Both names are padded to 8, so GUEST and MAINT are each followed by three blanks and the
  // separating one.
  EXPECT_TRUE(screenShows("User GUEST    links to MAINT    191 which does not exist"))
      << pc.screen().dump();
  EXPECT_TRUE(screenShows("Link errors. Return to Configurator? Y/N"));
}

TEST_F(EndAfterScreenEdits, LinkToAUserDeletedOnTheScreensIsReported) {
  // Eight blanks cover the whole USERID and so delete the user. Its minidisks can then no longer
  // be found under MAINT, and the link is reported with the same message as for a single deleted
  // minidisk.
  runUntilWaiting(std::string(kToUsers) + "{Down}{Enter}1{Enter}" + std::string(8, ' ') +
                  "{Enter}y" + std::string(kEnd));
  EXPECT_TRUE(screenShows("User GUEST    links to MAINT    191 which does not exist"))
      << pc.screen().dump();
}

TEST(DescribeWritten, OneLineOfWhatWasWrittenWhereAndNothingWhenNothingWas) {
  EXPECT_EQ(flow::describe({}), "");
  // With no configuration written the wrote part is left out, together with its semicolon.
  EXPECT_EQ(flow::describe({.configuration = {},
                            .createdMinidisks = {"/d/MAINT.191"},
                            .enlargedMinidisks = {},
                            .historyNotKept = {}}),
            "krvacon: created /d/MAINT.191");
  EXPECT_EQ(flow::describe({.configuration = "/c/CONFIG.1KR",
                            .createdMinidisks = {"/d/MAINT.191", "/d/MAINT.192"},
                            .enlargedMinidisks = {"/c/maint.193"},
                            .historyNotKept = {}}),
            "krvacon: wrote /c/CONFIG.1KR; created /d/MAINT.191 /d/MAINT.192; enlarged "
            "/c/maint.193");
}

}  // namespace
