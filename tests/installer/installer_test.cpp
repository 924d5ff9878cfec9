/*
 * Runs the whole installer on a simulated PC: scripted keys go in, and the tests check the exit
 * status, the screen and the files in a temporary C: folder. A run looks for files already on C:,
 * lets the user resolve conflicts on a list, probes for room with the scratch file TKRVA.DSK and
 * at last writes TKRVALC.BAT. The tests steer it with keys and with the fault hook, which sees a
 * DOS file operation before it happens and can make it fail.
 */
#include "installer/installer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/installer/installer_fixture.h"

namespace {

using installer::TerminationCode;
using platform::DosError;
using platform::FileOp;

constexpr std::string_view kAllEight[] = {"CONFIG.1KR", "KRVACON.EXE", "KRVA.COM", "VELD.1KR",
                                          "KN.1KR",     "KNMSG.1KR",   "TWS.1KR",  "TWS.100"};

class InstallerRun : public installer_testing::InstallerFixture {
 protected:
  std::vector<std::string> probed;  // names the scratch file operations touched

  // Runs the whole installer; the script must be used up when it ends.
  int run(std::string_view script = "") {
    pc.keys(script);
    int status = installer::run(pc);
    // Left-over keys would mean that the run ended before it read the whole script, so a script
    // also fixes how many keys a run consumes.
    EXPECT_EQ(pc.keysLeft(), 0u) << pc.screen().dump();
    return status;
  }
  // Notes the operations on TKRVA.DSK and lets those on other files pass. With the defaults
  // nothing fails, because the error given for FileOp::Open is None; an operation that is made to
  // fail is still noted first.
  void recordScratchFile(FileOp failAllocate = FileOp::Open, DosError error = DosError::None) {
    pc.dos().faultHook = [this, failAllocate, error](FileOp op, const platform::DosName& name) {
      if (name.fileName() != "TKRVA.DSK") return DosError::None;
      probed.push_back(name.fileName());
      return op == failAllocate ? error : DosError::None;
    };
  }
  std::string batchFile() const { return tp.c.read("TKRVALC.BAT"); }
  // Counts CR LF pairs; the closing 0x1A has none after it and is not counted.
  int batchLineCount() const {
    std::string bytes = batchFile();
    int lines = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
      ++lines;
    return lines;
  }
};

TEST_F(InstallerRun, OnAFreshDiskItWritesTheWholeBatchFileAndClearsTheScreenWithoutAKey) {
  std::string duringDetection;
  std::string shownDuringDetection;  // what a terminal shows: the screen at the last flush
  platform::TextScreen flushed;
  pc.screen().setFlushListener([&] { flushed = pc.screen(); });
  pc.dos().faultHook = [&](FileOp op, const platform::DosName& name) {
    // Opening CONFIG.1KR marks the search for existing files. By then row 12 must be both written
    // and flushed, or a terminal would show no message while the search runs.
    if (op == FileOp::Open && name.fileName() == "CONFIG.1KR") {
      duringDetection = row(12);
      shownDuringDetection = flushed.rowText(12);
    }
    return DosError::None;
  };
  pc.screen().writeAt(1, 1, "what the previous program left");
  EXPECT_EQ(run(), 0);
  // The listener writes to a local that dies before the fixture's pc does.
  pc.screen().setFlushListener(nullptr);
  EXPECT_EQ(duringDetection.substr(0, 46),
            std::string(33, ' ') + "Processing...");  // written over the old screen
  EXPECT_EQ(shownDuringDetection, duringDetection);
  EXPECT_EQ(batchLineCount(), 30);
  EXPECT_TRUE(batchFile().ends_with(":NODEL\r\n\x1a"));
  EXPECT_TRUE(screenBlank()) << pc.screen().dump();
  EXPECT_FALSE(onC("TKRVA.DSK"));
  EXPECT_EQ(pc.beeps(), 0);
}

// An old TKRVALC.BAT or TKRVA.100 asks for no decision: run() gets no keys and the batch file
// still has its full 30 lines.
TEST_F(InstallerRun, FilesOnlyOfTheReservedNamesAreNotConflicts) {
  tp.c.write("TKRVALC.BAT", "an old batch file");
  tp.c.write("TKRVA.100", "");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(batchLineCount(), 30);
}

TEST_F(InstallerRun, SavingEveryExistingFileEndsWithNothingToInstallAndNoProbe) {
  for (std::string_view name : kAllEight) putOnC(name);
  recordScratchFile();
  // The first Enter leads to the list, eight F1 save the eight files and Enter leaves the list.
  // The closing message then passes over x and F1 and ends at Enter.
  EXPECT_EQ(run("{Enter}{F1}{F1}{F1}{F1}{F1}{F1}{F1}{F1}{Enter}x{F1}{Enter}"),
            static_cast<int>(TerminationCode::NothingToInstall));
  EXPECT_TRUE(screenShows("* * *  NO FILES NEED TO BE INSTALLED  * * *")) << pc.screen().dump();
  EXPECT_TRUE(probed.empty());
  EXPECT_FALSE(onC("TKRVALC.BAT"));
}

TEST_F(InstallerRun, QuittingEndsWithTheUserTerminationAndChecksNoSpace) {
  putOnC("KN.1KR");
  recordScratchFile();
  EXPECT_EQ(run("{Enter}{F10}q{F1}{Enter}"), static_cast<int>(TerminationCode::UserQuit));
  EXPECT_TRUE(screenShows("* * *  USER REQUESTED TERMINATION  * * *"));
  EXPECT_TRUE(probed.empty());
  EXPECT_FALSE(onC("TKRVALC.BAT"));
}

// An action moves the pointer on to the next undecided file, so the script needs no cursor keys.
// The saved KN.1KR and TWS.100 get no COPY line; CONFIG.1KR gets one, because the rename to
// CONF.SAV has freed its name.
TEST_F(InstallerRun, ChoicesDecideTheBatchFileAndARenamedFileKeepsItsNewName) {
  tp.c.write("CONFIG.1KR", "configuration");
  putOnC("KRVACON.EXE");
  putOnC("KN.1KR");
  putOnC("TWS.100");
  // CONFIG.1KR renamed, KRVACON.EXE replaced, KN.1KR and TWS.100 saved.
  EXPECT_EQ(run("{Enter}{F2}conf.sav{Enter}{F3}{F1}{F1}{Enter}"), 0);
  EXPECT_EQ(tp.c.read("CONF.SAV"), "configuration");
  EXPECT_EQ(batchFile(),
            "LOADEX TKRVADD2\r\n"
            "IF NOT EXIST TKRVADD2.BAS GOTO NODD2\r\n"
            "ECHO ON\r\n"
            "COPY A:CONFIG.1KR C:/V\r\n"
            "COPY A:KRVACON.EXE C:/V\r\n"
            "COPY A:KRVA.COM C:/V\r\n"
            "COPY A:VELD.1KR C:/V\r\n"
            "COPY A:KNMSG.1KR C:/V\r\n"
            ":NODD2\r\n"
            "ECHO OFF\r\n"
            "LOADEX TKRVADD3\r\n"
            "IF NOT EXIST TKRVADD3.BAS GOTO NODD3\r\n"
            "ECHO ON\r\n"
            "COPY A:TWS.1KR C:/V\r\n"
            ":NODD3\r\n"
            "ECHO OFF\r\n"
            "IF NOT EXIST TKRVADD2.BAS GOTO NOEOJ\r\n"
            "IF NOT EXIST TKRVADD3.BAS GOTO NOEOJ\r\n"
            "LOADEX TKRVA01\r\n"
            "IF NOT EXIST A:KRVADEL.BAT GOTO NODEL\r\n"
            "A:KRVADEL\r\n"
            ":NOEOJ\r\n"
            "LOADEX TKRVA03\r\n"
            "IF NOT EXIST A:KRVADEL.BAT GOTO NODEL\r\n"
            "A:KRVADEL\r\n"
            ":NODEL\r\n"
            "\x1a");
  EXPECT_TRUE(screenBlank());
}

TEST_F(InstallerRun, AFullDiskShowsTheAmountThatWasNeeded) {
  recordScratchFile(FileOp::Allocate, DosError::DiskFull);
  EXPECT_EQ(run("{Enter}"), static_cast<int>(TerminationCode::InsufficientSpace));
  EXPECT_TRUE(screenShows(" 1,542,500  bytes of C disk storage are required"))
      << pc.screen().dump();
  EXPECT_FALSE(screenShows("WILL NOT work"));  // there were no conflicts to resolve
  EXPECT_FALSE(onC("TKRVALC.BAT"));

  // Replacing a file gives its room back; an empty one gives nothing back.
  tp.c.write("KRVACON.EXE", std::string(5000, 'x'));
  tp.c.write("TWS.1KR", "");
  // Both files are replaced: 1,542,500 less 5,000 for KRVACON.EXE and 0 for TWS.1KR is 1,537,500.
  // The hook set before the first run is still in place and reports a full disk again.
  EXPECT_EQ(run("{Enter}{F3}{F3}{Enter}{Enter}"),
            static_cast<int>(TerminationCode::InsufficientSpace));
  EXPECT_TRUE(screenShows(" 1,537,500  bytes of C disk storage are required"))
      << pc.screen().dump();
  EXPECT_TRUE(
      screenShows("The way you chose to resolve the conflicts with existing files WILL NOT work."));
}

TEST_F(InstallerRun, AProbeThatFailsOtherwiseSaysTheFreeSpaceCouldNotBeRead) {
  recordScratchFile(FileOp::Allocate, DosError::DeviceIo);
  EXPECT_EQ(run("{Enter}"), static_cast<int>(TerminationCode::FreeSpaceUnreadable));
  EXPECT_TRUE(screenShows("* * *  UNABLE TO READ FREE SPACE ON FIXED DISK  * * *"));
  EXPECT_FALSE(onC("TKRVALC.BAT"));
}

TEST_F(InstallerRun, ABatchFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  tp.c.write("TKRVA.100", "");
  tp.c.write("TKRVALC.BAT", "the batch file of an earlier run");
  pc.dos().faultHook = [](FileOp op, const platform::DosName& name) {
    // Comparing the base without the extension also catches a temporary file such as TKRVALC.TMP.
    return op == FileOp::Write && name.base == "TKRVALC" ? DosError::DiskFull : DosError::None;
  };
  EXPECT_EQ(run(), 8);  // batch file not written
  EXPECT_EQ(trimmedRow(1), "The batch file TKRVALC.BAT could not be written: disk full.");
  EXPECT_EQ(trimmedRow(2), "The installation process DID NOT COMPLETE.");
  EXPECT_EQ(batchFile(), "the batch file of an earlier run");
  // The two entries are TKRVA.100 and the old TKRVALC.BAT, so neither a scratch file nor a
  // half-written batch file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tp.c.path()),
                          std::filesystem::directory_iterator()),
            2);
}

// An error other than a missing file must not be taken for absence, or VELD.1KR could be
// overwritten without the user being asked.
TEST_F(InstallerRun, AFileThatCannotBeLookedForEndsTheRunWithAReport) {
  putOnC("VELD.1KR");
  pc.dos().faultHook = [](FileOp op, const platform::DosName& name) {
    return op == FileOp::Open && name.fileName() == "VELD.1KR" ? DosError::AccessDenied
                                                               : DosError::None;
  };
  EXPECT_EQ(run(), 24);  // C: could not be searched
  EXPECT_EQ(trimmedRow(1), "Cannot look for VELD.1KR on the C disk: access denied.");
  EXPECT_FALSE(onC("TKRVALC.BAT"));
}

}  // namespace
