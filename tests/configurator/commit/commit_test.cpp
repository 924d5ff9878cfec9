#include "configurator/commit/commit.h"

#include <gtest/gtest.h>

#include "configurator/config/files.h"
#include "tests/configurator/commit/commit_fixture.h"
#include "tests/configurator/config/file_images.h"

namespace {

using commit::commitConfiguration;
using commit::CommitOutcome;
using commit_testing::Configurator;

// A configuration with nothing for END to complain about: its system files exist, its user's
// link and autolog entry are sound and its changed minidisk has a file of the right size.
void sound(Configurator& t) {
  t.createSystemFiles();
  int maint = t.addUser("MAINT");
  t.addMinidisk(maint, "191", "C", "100");
  t.machine.c.write("MAINT.191", std::string(51200, 'x'));
  t.addLink(t.addUser("OP"), "MAINT", "191", "291");
  t.configuration.setting(config::setting::autologUserId) = "OP      ";
}

void filesMissing(Configurator& t) {
  sound(t);
  std::filesystem::remove(t.machine.c / "TWS.1KR");
}
void linkError(Configurator& t) {
  sound(t);
  t.addLink(0, "NOBODY", "191", "391");
}
void addressConflict(Configurator& t) {
  sound(t);
  t.configuration.setting(config::setting::printerAddress) = "291";
}
void autologMissing(Configurator& t) {
  sound(t);
  t.configuration.setting(config::setting::autologUserId) = "GONE    ";
}
void minidiskMissing(Configurator& t) {
  sound(t);
  t.addMinidisk(0, "192", "C", "10");
}
void everything(Configurator& t) {
  filesMissing(t);
  t.addLink(0, "NOBODY", "191", "391");
  t.configuration.setting(config::setting::printerAddress) = "291";
  t.addMinidisk(0, "192", "C", "10");
}

struct Case {
  const char* what;
  void (*build)(Configurator&);
  const char* keys;
  CommitOutcome outcome;
  int beeps;  // each showing of a question on the message line beeps once
};

const Case kCases[] = {
    {"declined", sound, "X", CommitOutcome::ResumeMenu, 1},
    {"declined with n after cursor keys", sound, "{Down}{F3}n", CommitOutcome::ResumeMenu, 1},
    {"no problem: nothing asked after the first question", sound, "y", CommitOutcome::Written, 1},
    {"files missing, back", filesMissing, "YY", CommitOutcome::ShowMenu, 2},
    {"files missing, other keys ask again, go on", filesMissing, "Yx{Enter}N",
     CommitOutcome::Written, 4},
    {"link errors, back", linkError, "YY", CommitOutcome::ShowMenu, 2},
    {"link errors, other keys ask again, go on", linkError, "Y1n", CommitOutcome::Written, 3},
    {"address conflicts, back", addressConflict, "YY", CommitOutcome::ShowMenu, 2},
    {"address conflicts, other keys ask again, go on", addressConflict, "Y N",
     CommitOutcome::Written, 3},
    {"autolog user missing: only ENTER, and back", autologMissing, "YYN{Esc}{Enter}",
     CommitOutcome::ShowMenu, 2},
    {"minidisk not allocated, back", minidiskMissing, "YNY", CommitOutcome::ShowMenu, 2},
    {"minidisk not allocated, other keys ignored silently, go on", minidiskMissing, "YNxN",
     CommitOutcome::Written, 2},
    {"minidisk allocated, still asked, go on", minidiskMissing, "YYN", CommitOutcome::Written, 2},
    {"every question in order, all passed over", everything, "YNNNNN", CommitOutcome::Written, 5},
    {"every question, back at the last", everything, "YNNNNY", CommitOutcome::ShowMenu, 5},
};

TEST(CommitConfiguration, EachQuestionAnsweredEachWay) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Configurator t;
    c.build(t);
    t.machine.c.write("CONFIG.UT1", std::string(49664, '\0'));  // the start-up reservation
    t.pc.screen().writeAt(1, 1, "FUNCTION MENU");
    t.pc.keys(c.keys);

    EXPECT_EQ(commitConfiguration(t.forms, t.configuration), c.outcome) << t.screen();
    EXPECT_EQ(t.pc.keysLeft(), 0u);
    EXPECT_EQ(t.pc.beeps(), c.beeps);
    switch (c.outcome) {
      case CommitOutcome::ResumeMenu:
        EXPECT_EQ(t.row(1), "FUNCTION MENU") << "no banner may be shown";
        EXPECT_EQ(t.row(25), "");
        EXPECT_EQ(t.pc.screen().rowAttributes(25), std::string(80, '.'));
        EXPECT_FALSE(t.machine.c.exists("CONFIG.1KR"));
        EXPECT_TRUE(t.machine.c.exists("CONFIG.UT1"));
        break;
      case CommitOutcome::ShowMenu:
        EXPECT_EQ(t.pc.screen(), platform::TextScreen()) << t.screen();
        EXPECT_FALSE(t.machine.c.exists("CONFIG.1KR"));
        EXPECT_TRUE(t.machine.c.exists("CONFIG.UT1"));
        break;
      case CommitOutcome::Written: {
        ASSERT_TRUE(t.machine.c.exists("CONFIG.1KR"));
        std::string file = t.machine.c.read("CONFIG.1KR");
        EXPECT_EQ(file.size() % 1280, 0u);
        EXPECT_EQ(file.back(), '\x1a');
        EXPECT_FALSE(t.machine.c.exists("CONFIG.UT1"));
        break;
      }
    }
  }
}

TEST(CommitConfiguration, AValueReachingColumn80IsNamedAndNothingIsWritten) {
  Configurator t;
  minidiskMissing(t);  // a minidisk file END would otherwise create
  t.machine.c.write("CONFIG.1KR", "old configuration");
  t.machine.c.write("CONFIG.UT1", std::string(49664, '\0'));
  // "MDSK 191 C 100   W R " takes columns 1 to 21: the last character of the write password lands
  // in column 80.
  const std::string longPassword(59, 'P');
  t.configuration.entry(0, 1)[config::device::readSharePassword] = "R";
  t.configuration.entry(0, 1)[config::device::writeSharePassword] = longPassword;
  t.pc.keys("Yx{Enter}");
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration), CommitOutcome::ShowMenu);
  EXPECT_EQ(t.pc.keysLeft(), 0u);
  EXPECT_EQ(t.pc.screen(), platform::TextScreen()) << "back to the menu";
  EXPECT_EQ(t.machine.c.read("CONFIG.1KR"), "old configuration");
  EXPECT_EQ(std::filesystem::file_size(t.machine.c / "CONFIG.UT1"), 49664u);
  EXPECT_FALSE(t.machine.c.exists("MAINT.192"));

  t.pc.keys("Y");
  EXPECT_THROW(commitConfiguration(t.forms, t.configuration), platform::ScriptExhausted);
  EXPECT_EQ(t.rows(1), (std::vector<std::string>{
                           "A value does not fit in columns 1 to 79 of its record:",
                           "user MAINT, record MDSK 191 C 100   W R, value",
                           longPassword,
                           "Configuration file NOT written. CONFIG.1KR has not been changed.",
                           "",
                           "Press ENTER to return to FUNCTION MENU",
                       }))
      << t.screen();
}

TEST(CommitConfiguration, ProblemsAreListedUnderTheirBannersBeforeTheirQuestion) {
  Configurator t;
  linkError(t);
  t.addLink(1, "GONE", "191", "392");
  t.pc.keys("Y");
  EXPECT_THROW(commitConfiguration(t.forms, t.configuration), platform::ScriptExhausted);
  EXPECT_EQ(t.row(1), std::string(27, ' ') + " VALIDATING USER LINKS");
  EXPECT_EQ(t.rows(2), (std::vector<std::string>{
                           "", "User MAINT    links to NOBODY   191 which does not exist",
                           "User OP       links to GONE     191 which does not exist"}));
  EXPECT_EQ(t.row(25), "  Link errors. Return to Configurator? Y/N");
}

TEST(CommitConfiguration, AllocatedMinidisksStayWhenTheUserGoesBack) {
  Configurator t;
  minidiskMissing(t);
  t.pc.keys("YYY");
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration), CommitOutcome::ShowMenu);
  EXPECT_EQ(std::filesystem::file_size(t.machine.c / "MAINT.192"), 5120u);

  // The next END finds the file at its size and says nothing about it.
  t.pc.keys("Y");
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration), CommitOutcome::Written);
}

// The terminal shows the screen when a step that may take long is announced (a flush) and at
// key waits: every file operation of END (a search, an allocation, the write and its flush to the
// disk) comes after a flush of all that had been written, so that its banner, and no earlier
// question, is what the user sees while it works.
TEST(CommitConfiguration, EveryFileOperationFollowsAFlushOfTheScreen) {
  Configurator t;
  minidiskMissing(t);
  platform::TextScreen& screen = t.pc.screen();
  platform::TextScreen flushed;
  screen.setFlushListener([&] { flushed = screen; });
  std::vector<std::string> unflushed;
  int operations = 0;
  t.pc.dos().faultHook = [&](platform::FileOp, const platform::DosName& name) {
    ++operations;
    if (!(flushed == screen)) unflushed.push_back(name.fileName() + "\n" + screen.dump());
    return platform::DosError::None;
  };
  t.pc.keys("YYN");
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration), CommitOutcome::Written);
  screen.setFlushListener(nullptr);
  EXPECT_GT(operations, 10);
  EXPECT_EQ(unflushed, std::vector<std::string>{});
}

// A new minidisk file survives a power loss once its data and its folder are flushed, and must do
// so before CONFIG.1KR can name it: each file is flushed as it is made, and each folder once when
// all are made, CONFIG.1KR's own by the flush that follows its rename. The flushes are watched as
// the system calls themselves, on what each is made.
TEST(CommitConfiguration, TwentyNewMinidiskFilesAreFlushedEachAndTheirFoldersOnce) {
  Configurator t;
  sound(t);
  std::vector<std::string> expected;
  for (int n = 0; n < 20; ++n) {
    const std::string address = std::to_string(200 + n);
    const bool onA = n % 10 == 9;
    t.addMinidisk(n < 10 ? 0 : 1, address, onA ? "A" : "C", "4");
    expected.push_back((n < 10 ? "MAINT." : "OP.") + address);
  }
  for (const char* folder : {"A:", "CONFIG.UT1", "C:"}) expected.push_back(folder);

  const std::filesystem::path a = std::filesystem::canonical(t.machine.a.path());
  const std::filesystem::path c = std::filesystem::canonical(t.machine.c.path());
  std::vector<std::string> flushed;
  t.pc.dos().hostCalls.fsync = [&](int fd) {
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
    flushed.push_back(path == a ? "A:" : path == c ? "C:" : path.filename().string());
    return platform::systemFsync(fd);
  };
  t.pc.keys("Y" + std::string(20, 'Y') + "N");
  commit::AllocatedFiles allocated;
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration, &allocated), CommitOutcome::Written);
  EXPECT_EQ(allocated.created.size(), 20u);
  EXPECT_EQ(flushed, expected);
  EXPECT_EQ(std::filesystem::file_size(t.machine.a / "OP.219"), 2048u);
}

// Files made when the user then goes back are flushed in their folders all the same.
TEST(CommitConfiguration, NewMinidiskFilesHaveTheirFolderFlushedWhenNothingIsWritten) {
  Configurator t;
  minidiskMissing(t);
  const std::filesystem::path c = std::filesystem::canonical(t.machine.c.path());
  std::vector<std::string> flushed;
  t.pc.dos().hostCalls.fsync = [&](int fd) {
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
    flushed.push_back(path == c ? "C:" : path.filename().string());
    return platform::systemFsync(fd);
  };
  t.pc.keys("YYY");
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration), CommitOutcome::ShowMenu);
  EXPECT_EQ(flushed, (std::vector<std::string>{"MAINT.192", "C:"}));
  EXPECT_FALSE(t.machine.c.exists("CONFIG.1KR"));
}

// A folder that cannot be flushed leaves its new files' names unsure: said, and a problem the user
// may go back on.
TEST(CommitConfiguration, AFolderThatCannotBeFlushedIsSaid) {
  Configurator t;
  sound(t);
  t.addMinidisk(0, "192", "A", "4");
  const std::filesystem::path a = std::filesystem::canonical(t.machine.a.path());
  t.pc.dos().hostCalls.fsync = [&](int fd) {
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)) == a) {
      errno = EIO;
      return -1;
    }
    return platform::systemFsync(fd);
  };
  t.pc.keys("YY");  // sure, allocate; then the question whether to go back
  EXPECT_THROW(commitConfiguration(t.forms, t.configuration), platform::ScriptExhausted);
  EXPECT_EQ(t.row(25), "  Return to the Configurator? Y/N");
  const std::vector<std::string> rows = t.rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "New files on drive A not confirmed on the disk: " +
                             std::string(platform::describe(platform::DosError::DeviceIo)))
      << t.screen();
  EXPECT_EQ(t.machine.a.read("MAINT.192").size(), 2048u);
  EXPECT_FALSE(t.machine.c.exists("CONFIG.1KR"));
}

TEST(CommitConfiguration, AFailedWriteKeepsTheOldFileAndLeadsBackToTheMenu) {
  Configurator t;
  sound(t);
  t.machine.c.write("CONFIG.1KR", "old");
  t.pc.dos().faultHook = [](platform::FileOp op, const platform::DosName& name) {
    return op == platform::FileOp::Write && name.fileName() == "CONFIG.UT1"
               ? platform::DosError::DiskFull
               : platform::DosError::None;
  };
  t.pc.keys("Y{Enter}");
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration), CommitOutcome::ShowMenu);
  EXPECT_EQ(t.machine.c.read("CONFIG.1KR"), "old");
  EXPECT_EQ(t.pc.screen(), platform::TextScreen()) << t.screen();
}

// END holds the lock of each drive it allocates on, taken before it makes any file. Where one
// cannot be had, END makes nothing, writes nothing and says why before going back to the menu;
// where the user asked to go on without a lock that cannot be taken, END asks first.
TEST(CommitConfiguration, ADriveEndCannotLockChangesNothing) {
  platform::HostCalls noLocks;
  noLocks.flock = [](int, int) {
    errno = ENOLCK;
    return -1;
  };
  const std::string notWritten = "Configuration file NOT written. CONFIG.1KR has not been changed.";
  const struct LockCase {
    const char* what;
    bool heldElsewhere;
    bool goOnUnlocked;
    std::string keys;  // after "Y", to the outcome
    std::vector<std::string> said;
    CommitOutcome outcome;
  } cases[] = {
      {"held by another writer",
       true,
       false,
       "{Enter}",
       {"Drive A: is in use. A configurator or installer is using this drive.",
        "No minidisk file was created or enlarged.", notWritten, "",
        "Press ENTER to return to FUNCTION MENU"},
       CommitOutcome::ShowMenu},
      {"no locks on its file system",
       false,
       false,
       "{Enter}",
       {"Drive A: cannot be locked: the file system takes no locks.",
        "Nothing was changed; KORVA_UNLOCKED=1 goes on without the lock.", notWritten, "",
        "Press ENTER to return to FUNCTION MENU"},
       CommitOutcome::ShowMenu},
      {"no locks, going on declined",
       false,
       true,
       "N",
       {"Warning: Drive A: is not locked: the file system takes no locks.",
        "Another program may write it at the same time.", "OK to go on? Y/N"},
       CommitOutcome::ShowMenu},
      {"no locks, going on", false, true, "YYN", {}, CommitOutcome::Written},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.what);
    Configurator t;
    sound(t);
    t.addMinidisk(0, "193", "A", "4");
    t.machine.c.write("CONFIG.UT1", std::string(49664, '\0'));
    platform::DriveLock holder;
    if (c.heldElsewhere)
      ASSERT_EQ(holder.take(t.machine.a.path()), platform::DosError::None);
    else
      t.pc.dos().hostCalls = noLocks;
    t.pc.dos().goOnUnlocked = c.goOnUnlocked;
    if (!c.said.empty()) {
      t.pc.keys("Y");
      EXPECT_THROW(commitConfiguration(t.forms, t.configuration), platform::ScriptExhausted);
      EXPECT_EQ(t.row(1), std::string(29, ' ') + "ALLOCATING MINIDISKS") << t.screen();
      EXPECT_EQ(t.rows(3, 2 + static_cast<int>(c.said.size())), c.said) << t.screen();
      t.pc.screen().clear();
    }
    t.pc.keys("Y" + c.keys);
    EXPECT_EQ(commitConfiguration(t.forms, t.configuration), c.outcome) << t.screen();
    EXPECT_EQ(t.pc.keysLeft(), 0u);
    const bool written = c.outcome == CommitOutcome::Written;
    EXPECT_EQ(t.machine.a.exists("MAINT.193"), written);
    EXPECT_EQ(t.machine.c.exists("CONFIG.1KR"), written);
    if (!written) {
      EXPECT_EQ(t.pc.screen(), platform::TextScreen()) << "back to the menu";
    }
  }
}

// A run that went on without C:'s lock, as the user said at start-up, is not asked again when END
// allocates there.
TEST(CommitConfiguration, ARunGoneOnUnlockedIsNotAskedAgainAboutItsDrive) {
  platform::HostCalls noLocks;
  noLocks.flock = [](int, int) {
    errno = ENOLCK;
    return -1;
  };
  Configurator t;
  sound(t);
  t.addMinidisk(0, "193", "C", "4");
  t.machine.c.write("CONFIG.UT1", std::string(49664, '\0'));
  t.pc.dos().hostCalls = noLocks;
  t.pc.dos().goOnUnlocked = true;
  platform::DriveLock runLock;
  ASSERT_EQ(runLock.take(t.machine.c.path(), noLocks, true), platform::DosError::None);
  ASSERT_FALSE(runLock.failure().empty());
  std::string shown;
  t.pc.keys("Y").meanwhile([&] { shown = t.screen(); }).keys("YN");
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration, nullptr, nullptr, &runLock),
            CommitOutcome::Written)
      << t.screen();
  EXPECT_EQ(t.pc.keysLeft(), 0u);
  EXPECT_EQ(shown.find("OK to go on"), std::string::npos) << shown;
  EXPECT_TRUE(t.machine.c.exists("MAINT.193"));
}

// A drive whose folder is C:'s is covered by the lock of C: the run holds: END does not refuse
// itself there.
TEST(CommitConfiguration, ADriveSharingTheRunsFolderIsNotLockedTwice) {
  testing_support::TempFolder c;
  platform::Dos::Folders folders = commit_testing::onlyC(c.path());
  folders[3] = c.path();
  Configurator t(folders);
  for (const char* file : config_testing::kSystemFileNames) c.write(file, "x");
  platform::DriveLock runLock;
  ASSERT_EQ(t.pc.dos().lockDrive('C', runLock), platform::DosError::None);
  t.addMinidisk(t.addUser("MAINT"), "191", "D", "4");
  t.configuration.setting(config::setting::autologUserId) = "MAINT   ";
  t.pc.keys("YYN");
  EXPECT_EQ(commitConfiguration(t.forms, t.configuration, nullptr, nullptr, &runLock),
            CommitOutcome::Written)
      << t.screen();
  EXPECT_EQ(std::filesystem::file_size(c / "MAINT.191"), 2048u);
}

}  // namespace
