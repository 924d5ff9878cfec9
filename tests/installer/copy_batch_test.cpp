/*
 * Checks the text of TKRVALC.BAT and the way it is put on C:. Expected texts are picked by line
 * number from one full batch file, so each install set is compared with a subset of the same
 * lines. The writing tests run writeCopyBatch on a temporary C: and use faultHook both to fail
 * chosen file operations and to record their order. They hold the writer to one path: a temporary
 * name not yet taken, a flush, a rename over the batch file, then a flush of the folder.
 */
#include "installer/copy_batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "tests/installer/installer_fixture.h"

namespace {

using installer::InstallCatalogue;
using platform::DosError;
using platform::FileOp;

// The whole file when all eight product files are installed.
constexpr std::string_view kAllLines =
    "LOADEX TKRVADD2\r\n"
    "IF NOT EXIST TKRVADD2.BAS GOTO NODD2\r\n"
    "ECHO ON\r\n"
    "COPY A:CONFIG.1KR C:/V\r\n"
    "COPY A:KRVACON.EXE C:/V\r\n"
    "COPY A:KRVA.COM C:/V\r\n"
    "COPY A:VELD.1KR C:/V\r\n"
    "COPY A:KN.1KR C:/V\r\n"
    "COPY A:KNMSG.1KR C:/V\r\n"
    ":NODD2\r\n"
    "ECHO OFF\r\n"
    "LOADEX TKRVADD3\r\n"
    "IF NOT EXIST TKRVADD3.BAS GOTO NODD3\r\n"
    "ECHO ON\r\n"
    "COPY A:TWS.1KR C:/V\r\n"
    ":NODD3\r\n"
    "ECHO OFF\r\n"
    "LOADEX TKRVADD4\r\n"
    "RESTORE A: C:\r\n"
    "IF NOT EXIST TKRVADD2.BAS GOTO NOEOJ\r\n"
    "IF NOT EXIST TKRVADD3.BAS GOTO NOEOJ\r\n"
    "IF NOT EXIST TKRVA.100 GOTO NOEOJ\r\n"
    "LOADEX TKRVA01\r\n"
    "IF NOT EXIST A:KRVADEL.BAT GOTO NODEL\r\n"
    "A:KRVADEL\r\n"
    ":NOEOJ\r\n"
    "LOADEX TKRVA03\r\n"
    "IF NOT EXIST A:KRVADEL.BAT GOTO NODEL\r\n"
    "A:KRVADEL\r\n"
    ":NODEL\r\n"
    "\x1a";

// The file made of the given lines (numbered from 1) of the full file.
std::string linesOf(std::initializer_list<int> numbers) {
  // Cuts the text after each CR LF and stops when just the closing 0x1A byte is left, which is
  // added again at the end. Numbers count from 1, so 4 takes all[3], the COPY of CONFIG.1KR; a
  // number outside 1 to 30 makes at() throw.
  std::vector<std::string> all;
  std::string_view rest = kAllLines;
  while (rest.size() > 1) {
    size_t end = rest.find("\r\n");
    all.emplace_back(rest.substr(0, end + 2));
    rest.remove_prefix(end + 2);
  }
  std::string text;
  for (int n : numbers) text += all.at(static_cast<size_t>(n - 1));
  return text + "\x1a";
}

// Sets the flag on every entry, so the catalogue's defaults play no part. A name that is not in
// the catalogue is dropped without an error.
InstallCatalogue installing(std::set<std::string_view> names) {
  InstallCatalogue catalogue;
  for (auto& entry : catalogue.entries) entry.install = names.count(entry.fileName) > 0;
  return catalogue;
}

TEST(CopyBatchText, IncludesTheLinesEachInstallSetNeeds) {
  struct Case {
    const char* what;
    std::set<std::string_view> install;
    std::string expected;
  } cases[] = {
      {"all eight",
       {"CONFIG.1KR", "KRVACON.EXE", "KRVA.COM", "VELD.1KR", "KN.1KR", "KNMSG.1KR", "TWS.1KR",
        "TWS.100"},
       std::string(kAllLines)},
      {"only TWS.100", {"TWS.100"}, linesOf({18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30})},
      {"only CONFIG.1KR",
       {"CONFIG.1KR"},
       linesOf({1, 2, 3, 4, 10, 11, 20, 23, 24, 25, 26, 27, 28, 29, 30})},
      {"only the last of group 1",
       {"KNMSG.1KR"},
       linesOf({1, 2, 3, 9, 10, 11, 20, 23, 24, 25, 26, 27, 28, 29, 30})},
      {"a mix of all three groups",
       {"KRVACON.EXE", "KN.1KR", "TWS.1KR", "TWS.100"},
       linesOf({1,  2,  3,  5,  8,  10, 11, 12, 13, 14, 15, 16, 17,
                18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30})},
      {"only TWS.1KR",
       {"TWS.1KR"},
       linesOf({12, 13, 14, 15, 16, 17, 21, 23, 24, 25, 26, 27, 28, 29, 30})},
      {"nothing", {}, linesOf({23, 24, 25, 26, 27, 28, 29, 30})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(installer::copyBatchText(installing(c.install)), c.expected) << c.what;
}

class WriteCopyBatch : public installer_testing::InstallerFixture {};

// The earlier file has a lower-case name. On a host that tells case apart, a writer that ignored
// this would leave it beside the new one, and the count of one entry would fail.
TEST_F(WriteCopyBatch, ReplacesAnEarlierBatchFileAndLeavesNoTemporary) {
  tp.c.write("tkrvalc.bat", "old contents");
  ASSERT_EQ(installer::writeCopyBatch(pc.dos(), installing({"TWS.100"})).error, DosError::None);
  std::string bytes;
  ASSERT_EQ(pc.dos().readFile("TKRVALC.BAT", bytes), DosError::None);
  EXPECT_EQ(bytes, linesOf({18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(tp.c.path()))
    names.push_back(f.path().filename().string());
  EXPECT_EQ(names.size(), 1u);
}

TEST_F(WriteCopyBatch, AFailedWriteKeepsTheEarlierBatchFileAndRemovesTheTemporary) {
  // Each pass puts the old contents back and fails one kind of operation. Failing Sync stops at
  // the temporary file's flush, before the rename, so the old batch file must still be whole.
  for (FileOp failing : {FileOp::Write, FileOp::Sync, FileOp::Rename}) {
    tp.c.write("TKRVALC.BAT", "old contents");
    pc.dos().faultHook = [failing](FileOp op, const platform::DosName&) {
      return op == failing ? DosError::DiskFull : DosError::None;
    };
    EXPECT_EQ(installer::writeCopyBatch(pc.dos(), installing({"TWS.100"})).error,
              DosError::DiskFull);
    EXPECT_EQ(tp.c.read("TKRVALC.BAT"), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tp.c.path()),
                            std::filesystem::directory_iterator()),
              1)
        << static_cast<int>(failing);
  }
}

// Without the first flush, a crash could leave the batch file's name on data that never reached
// the disk; without the last, the rename itself could be lost.
TEST_F(WriteCopyBatch, FlushesTheNewFileBeforeTheRenameAndTheFolderAfterIt) {
  std::vector<std::string> steps;
  pc.dos().faultHook = [&steps](FileOp op, const platform::DosName& name) {
    if (op == FileOp::Sync) steps.push_back("flush " + name.fileName());
    if (op == FileOp::Rename) steps.push_back("rename " + name.fileName());
    return DosError::None;
  };
  ASSERT_EQ(installer::writeCopyBatch(pc.dos(), installing({})).error, DosError::None);
  // The folder's flush reaches the hook under the name of the file just renamed into it.
  EXPECT_EQ(steps, (std::vector<std::string>{"flush TKRVALC.TMP", "rename TKRVALC.TMP",
                                             "flush TKRVALC.BAT"}));
}

TEST_F(WriteCopyBatch, AUserFileOfTheTemporaryNameIsNotTouched) {
  tp.c.write("TKRVALC.TMP", "a file the user kept");
  ASSERT_EQ(installer::writeCopyBatch(pc.dos(), installing({})).error, DosError::None);
  EXPECT_EQ(tp.c.read("TKRVALC.TMP"), "a file the user kept");
  EXPECT_EQ(tp.c.read("TKRVALC.BAT"), linesOf({23, 24, 25, 26, 27, 28, 29, 30}));
}

TEST_F(WriteCopyBatch, ALinkOfTheTemporaryNameIsPassedOverAndNotFollowed) {
  testing_support::TempFolder outside;
  // The link's target does not exist, so writing through the link would create it outside C:,
  // which the next checks would see.
  std::filesystem::create_symlink(outside / "batch", tp.c / "TKRVALC.TMP");
  ASSERT_EQ(installer::writeCopyBatch(pc.dos(), installing({})).error, DosError::None);
  EXPECT_FALSE(outside.exists("batch"));
  EXPECT_TRUE(std::filesystem::is_symlink(tp.c / "TKRVALC.TMP"));
  // Renaming the link itself into place would have made the batch file a link.
  EXPECT_FALSE(std::filesystem::is_symlink(tp.c / "TKRVALC.BAT"));
  EXPECT_EQ(tp.c.read("TKRVALC.BAT"), linesOf({23, 24, 25, 26, 27, 28, 29, 30}));
}

// The name is chosen as C: is when the file is written, not as it was when C: was first read: a
// file made meanwhile, in any case, is never written over nor taken for the new batch file; so
// from the kernel's notices of C:, and where there are none.
TEST(WriteCopyBatchNames, ATemporaryNameTakenSinceTheFolderWasReadIsPassedOver) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> madeMeanwhile;
    const char* temporary;  // the name the batch file is written under
  };
  const Case cases[] = {
      {{{"TKRVALC.TMP", "another writer's"}, {"tkrvalc.t01", "and a user's"}}, "TKRVALC.T02"},
      {{{"tkrvalc.tmp", "a user's"}}, "TKRVALC.T01"},
  };
  for (bool notices : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.temporary) + (notices ? ", with notices" : ", without inotify"));
      // Each case gets a PC of its own, so neither files nor remembered folder contents carry
      // over.
      testing_support::TestPc t;
      platform::Dos& dos = t.pc->dos();
      dos.watchFolders();
      if (!notices)
        dos.hostCalls.inotifyInit = [](int) {
          errno = EMFILE;
          return -1;
        };
      std::vector<std::string> created;
      dos.faultHook = [&created](FileOp op, const platform::DosName& name) {
        if (op == FileOp::Create) created.push_back(name.fileName());
        return DosError::None;
      };
      uint64_t ignored = 0;
      // This read has to come before the files below are made, so that anything remembered about
      // C: is already out of date when the batch file is written.
      ASSERT_EQ(dos.fileLength("TKRVALC.BAT", ignored), DosError::FileNotFound);  // read now
      for (const auto& [name, bytes] : c.madeMeanwhile) t.c.write(name, bytes);
      const installer::BatchOutcome outcome = installer::writeCopyBatch(dos, installing({}));
      EXPECT_EQ(outcome.status, installer::BatchStatus::Written);
      // Exactly one Create, under the free name: taken names are passed over before a Create is
      // tried on them. With TKRVALC.TMP and tkrvalc.t01 present, that name is TKRVALC.T02.
      EXPECT_EQ(created, std::vector<std::string>{c.temporary});
      for (const auto& [name, bytes] : c.madeMeanwhile) EXPECT_EQ(t.c.read(name), bytes);
      EXPECT_EQ(t.c.read("TKRVALC.BAT"), linesOf({23, 24, 25, 26, 27, 28, 29, 30}));
      // The files made meanwhile and the batch file, with no temporary left over.
      EXPECT_EQ(t.c.files().size(), c.madeMeanwhile.size() + 1);
    }
  }
}

// What the outcome says is what is on the disk: in place but not flushed, or not in place with
// the unfinished copy gone, or left behind and named.
TEST_F(WriteCopyBatch, TheOutcomeSaysWhatIsOnTheDisk) {
  struct Case {
    const char* what;
    std::function<DosError(FileOp, const platform::DosName&)> hook;
    installer::BatchStatus status;
    const char* batch;       // TKRVALC.BAT afterwards; null for the new text
    const char* leftBehind;  // and the temporary file that stays
  };
  int syncs = 0;
  const Case cases[] = {
      {"the folder's flush fails",
       [&](FileOp op, const platform::DosName&) {
         // The first Sync is the temporary file's flush and the second the folder's, after the
         // rename. The counter goes up for Sync operations alone, since && skips it for the
         // others.
         return op == FileOp::Sync && ++syncs == 2 ? DosError::DeviceIo : DosError::None;
       },
       installer::BatchStatus::NotConfirmed, nullptr, ""},
      {"the write fails and so does the removal",
       [](FileOp op, const platform::DosName&) {
         // With Remove failing as well, the unfinished copy cannot be cleared away, so the outcome
         // has to name it.
         return op == FileOp::Write || op == FileOp::Remove ? DosError::DeviceIo : DosError::None;
       },
       installer::BatchStatus::Failed, "old contents", "TKRVALC.TMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestPc t;
    t.c.write("TKRVALC.BAT", "old contents");
    t.pc->dos().faultHook = c.hook;
    const installer::BatchOutcome outcome = installer::writeCopyBatch(t.pc->dos(), installing({}));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.error, DosError::DeviceIo);
    EXPECT_EQ(outcome.leftBehind, c.leftBehind);
    // After NotConfirmed the new text is already in place, as the rename came before the failed
    // flush; after Failed the old text is.
    EXPECT_EQ(t.c.read("TKRVALC.BAT"),
              c.batch ? std::string(c.batch) : linesOf({23, 24, 25, 26, 27, 28, 29, 30}));
    EXPECT_EQ(t.c.exists("TKRVALC.TMP"), *c.leftBehind != 0);
  }
}

}  // namespace
