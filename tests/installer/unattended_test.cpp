/*
 * Tests the installer's plan and run subcommands, which take their answers from the command line
 * instead of the screens. Arguments go through the real parser, the chosen subcommand runs on a
 * Dos whose drives are temporary folders, and the exit status, both output streams and the files
 * left on C: are compared. The central test drives the screens and the unattended run over equal
 * copies of C: and demands equal results, with a dry run on a third copy. Failures are made by a
 * fault hook or by replaced host calls, which must be set before the subcommand starts. The last
 * tests cover the drive lock, which is taken before C: is looked at.
 */
#include "installer/unattended.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "installer/options.h"
#include "installer/termination.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_mount.h"

namespace {

using platform::DosError;
using platform::FileOp;
using testing_support::TestPc;

// What one subcommand left behind. The status starts at -1, which no test here expects, so a
// command line that was not understood cannot pass for a run.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The subcommand as the command line gives it.
Outcome subcommand(platform::Dos& dos, std::vector<std::string> arguments) {
  std::ostringstream out, err;
  installer::Subcommand chosen;
  platform::command_line::Parsed parsed =
      installer::parseCommandLine("korva-installer", arguments, out, err, &chosen);
  // ASSERT_ macros need a function that returns void, so the failure is recorded with ADD_FAILURE
  // and an empty Outcome goes back. Calling an empty chosen would throw instead.
  if (parsed.exitNow || !chosen) {
    ADD_FAILURE() << "not understood: " << err.str();
    return {};
  }
  int status = chosen(dos, out, err);
  return {status, out.str(), err.str()};
}

using Arguments = std::vector<std::string>;

// The arguments are taken by value, because "run" is put in front of them and the caller's list,
// often a test parameter used again for the dry run, must stay as it is.
Outcome runWith(platform::Dos& dos, Arguments arguments) {
  arguments.insert(arguments.begin(), "run");
  return subcommand(dos, arguments);
}

Outcome plan(platform::Dos& dos) {
  return subcommand(dos, {"plan"});
}

// The same C: given twice: once to the screens, once to the unattended run.
struct AnswerCase {
  std::string name;
  // File names on C: and their bytes. A name may be in lower case, to show that product files are
  // found whatever their case.
  std::map<std::string, std::string> onC;
  std::string keys;   // for the screens, the termination screen's Enter included
  Arguments answers;  // after run
  // The exit status expected from both ways: 0 for success, 4 for a probe that failed, 8 for the
  // batch file, 12 for too little space and 16 when nothing is left to install.
  int status;
  // Makes the scratch file's allocation fail (None: it succeeds).
  DosError probeFault = DosError::None;
  // Makes writes to the batch file fail with DiskFull.
  bool batchFault = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
// dumping its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class SameAnswers : public ::testing::TestWithParam<AnswerCase> {
 protected:
  // Gives a PC the case's files first and its faults afterwards. It is called once for each PC
  // that takes part, so they start from equal contents and meet equal failures.
  void prepare(TestPc& tp) const {
    for (const auto& [name, bytes] : GetParam().onC) tp.c.write(name, bytes);
    DosError probeFault = GetParam().probeFault;
    bool batchFault = GetParam().batchFault;
    // The two faults are captured by value because the hook stays in the Dos after prepare has
    // returned.
    tp.pc->dos().faultHook = [probeFault, batchFault](FileOp op, const platform::DosName& name) {
      if (op == FileOp::Allocate && name.fileName() == "TKRVA.DSK") return probeFault;
      // Only the base name is compared, so the fault strikes whether the bytes go to TKRVALC.BAT
      // or to a file of that name with another extension.
      if (batchFault && op == FileOp::Write && name.base == "TKRVALC") return DosError::DiskFull;
      return DosError::None;
    };
  }
  // Three separate PCs, each with a C: of its own, so that what one way writes cannot be taken for
  // the work of another.
  TestPc screens;
  TestPc unattended;
  TestPc dry;
};

// What a dry run says it would do, from what the real run did: its renames as given, then each
// copy of the batch file it wrote.
std::string predicted(const Arguments& answers, const std::string& batch,
                      const std::filesystem::path& batchPath) {
  std::string lines;
  // Stops one short of the end because the value of --rename is the argument after it.
  for (size_t i = 0; i + 1 < answers.size(); ++i) {
    if (answers[i] != "--rename") continue;
    std::string rename = answers[i + 1];
    // The run takes names in either case and reports them in capitals: config.1kr=conf.sav is
    // expected as "would rename CONFIG.1KR to CONF.SAV". The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    for (char& ch : rename) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const size_t equals = rename.find('=');
    lines += "korva-installer: would rename " + rename.substr(0, equals) + " to " +
             rename.substr(equals + 1) + "\n";
  }
  std::istringstream in(batch);
  for (std::string line; std::getline(in, line);) {
    // The word after COPY is the source: 5 skips the word and its blank, and the length runs to
    // the next blank. For "COPY X Y" that is substr(5, 1), the X.
    if (line.starts_with("COPY "))
      lines += "korva-installer: would copy " + line.substr(5, line.find(' ', 5) - 5) + " to C:\n";
    else if (line.starts_with("RESTORE "))
      lines += "korva-installer: would restore A: to C:\n";
  }
  return lines + "korva-installer: would write " + batchPath.string() + "\n";
}

TEST_P(SameAnswers, GiveWhatTheScreensGiveForThem) {
  const AnswerCase& c = GetParam();
  prepare(screens);
  prepare(unattended);

  // The whole script must be queued before run() starts. keysLeft below shows that no screen was
  // missing, since a screen that did not appear would leave its keys over.
  screens.pc->keys(c.keys);
  installer::Installer onScreen(*screens.pc);
  const int screenStatus = onScreen.run();
  EXPECT_EQ(screens.pc->keysLeft(), 0u) << screens.pc->screen().dump();
  const Outcome outcome = runWith(unattended.pc->dos(), c.answers);

  // The dry run on a third C: like them: the run's status and reasons, C: left as it was. A fault
  // made up for the probe or the batch file is not on the disk for a dry run to see.
  if (c.probeFault == DosError::None && !c.batchFault) {
    prepare(dry);
    // Taken before the dry run, so that the comparison covers names and contents alike, new files
    // included.
    const auto before = dry.c.files();
    Arguments answers = c.answers;
    answers.push_back("--dry-run");
    const Outcome preview = runWith(dry.pc->dos(), answers);
    EXPECT_EQ(preview.status, outcome.status) << preview.err;
    EXPECT_EQ(preview.err, outcome.err);
    EXPECT_EQ(dry.c.files(), before) << "the dry run changed C:";
    // The expected lines are built from the batch file that the real run wrote, so this has to
    // come after that run. When the run stops early, a dry run has nothing to announce either.
    if (c.status == 0) {
      EXPECT_EQ(preview.out,
                predicted(c.answers, unattended.c.read("TKRVALC.BAT"), dry.c / "TKRVALC.BAT"));
    } else {
      EXPECT_EQ(preview.out, "");
    }
  }

  EXPECT_EQ(screenStatus, c.status);
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  // C: afterwards, TKRVALC.BAT and renamed files included, byte for byte.
  EXPECT_EQ(unattended.c.files(), screens.c.files());

  if (c.status == 0) {
    // On success the screens and the run agree in files and status, and the checks on the reasons
    // for stopping do not apply.
    EXPECT_EQ(outcome.out,
              "korva-installer: wrote " + (unattended.c / "TKRVALC.BAT").string() + "\n");
    EXPECT_EQ(outcome.err, "");
    return;
  }
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(outcome.err.ends_with("The installation process DID NOT COMPLETE.\n")) << outcome.err;
  // A batch file that cannot be written ends without the termination screen: its script holds no
  // last Enter for one. There is no headline to compare.
  if (c.status == 8) return;
  // The termination screen's headline, in its words.
  std::string headline(installer::terminationHeadline(onScreen.terminationCode()));
  EXPECT_TRUE(screens.pc->screen().text().find(headline) != std::string::npos);
  // Takes off the seven characters of "* * *  " in front and the seven of "  * * *" behind.
  // INSUFFICIENT FIXED DISK SPACE has 29 characters, its headline 43, and 43 - 14 is 29 again.
  headline = headline.substr(7, headline.size() - 14);
  EXPECT_TRUE(outcome.err.starts_with("korva-installer: " + headline + "\n")) << outcome.err;
  if (c.status == 12) {
    std::string amount = installer::formatAmount(onScreen.totalRequired());
    // The screen shows the amount with its padding and standard error without it, so the leading
    // blanks are erased between the two checks.
    EXPECT_NE(screens.pc->screen().rowText(15).find(amount), std::string::npos);
    amount.erase(0, amount.find_first_not_of(' '));
    EXPECT_NE(outcome.err.find("korva-installer: " + amount + " bytes of C disk storage"),
              std::string::npos)
        << outcome.err;
  }
}

// The last file is empty on purpose: a product file of length zero still counts as being on C: and
// needs an action. The lower-case name has to be found too.
const std::map<std::string, std::string> kFourFiles = {{"CONFIG.1KR", "configuration"},
                                                       {"krvacon.exe", std::string(5000, 'x')},
                                                       {"KN.1KR", "nucleus"},
                                                       {"TWS.100", ""}};
// A C: that holds the whole set, so that saving everything leaves nothing to install and the run
// ends with status 16.
const std::map<std::string, std::string> kAllEight = {
    {"CONFIG.1KR", "1"}, {"KRVACON.EXE", "2"}, {"KRVA.COM", "3"}, {"VELD.1KR", "4"},
    {"KN.1KR", "5"},     {"KNMSG.1KR", "6"},   {"TWS.1KR", "7"},  {"TWS.100", "8"}};

// On the screens F1 saves, F2 renames and F3 replaces, file by file in the order CONFIG.1KR,
// KRVACON.EXE, KN.1KR, TWS.100. In RenameReplaceAndSaveTheRest, F2 with conf.sav answers the
// first, F3 the second and two F1 the rest, which matches its options. --save-all and
// --replace-all apply to the files not named: in DiskFull, KN.1KR stays saved although
// --replace-all is given. A case that ends on the termination screen carries one more Enter. Keys
// and answers must be changed together, or the two ways part.
INSTANTIATE_TEST_SUITE_P(
    Installer, SameAnswers,
    ::testing::Values(
        AnswerCase{"NothingOnC", {}, "", {}, 0},
        AnswerCase{"OnlyOldBatchFile", {{"TKRVALC.BAT", "old"}, {"TKRVA.100", ""}}, "", {}, 0},
        AnswerCase{"RenameReplaceAndSaveTheRest",
                   kFourFiles,
                   "{Enter}{F2}conf.sav{Enter}{F3}{F1}{F1}{Enter}",
                   {"--replace", "KRVACON.EXE", "--rename", "config.1kr=conf.sav", "--save-all"},
                   0},
        AnswerCase{"EachByName",
                   kFourFiles,
                   "{Enter}{F1}{F1}{F3}{F2}old.lib{Enter}{Enter}",
                   {"--save", "CONFIG.1KR", "--save", "krvacon.exe", "--replace", "KN.1KR",
                    "--rename", "TWS.100=old.lib"},
                   0},
        AnswerCase{
            "ReplaceAll", kFourFiles, "{Enter}{F3}{F3}{F3}{F3}{Enter}", {"--replace-all"}, 0},
        AnswerCase{"AllSaved",
                   kAllEight,
                   "{Enter}{F1}{F1}{F1}{F1}{F1}{F1}{F1}{F1}{Enter}{Enter}",
                   {"--save-all"},
                   16},
        AnswerCase{"DiskFull",
                   kFourFiles,
                   "{Enter}{F2}a{Enter}{F3}{F1}{F3}{Enter}{Enter}",
                   {"--save", "KN.1KR", "--rename", "CONFIG.1KR=A", "--replace-all"},
                   12,
                   DosError::DiskFull},
        AnswerCase{"DiskFullWithNothingOnC", {}, "{Enter}", {}, 12, DosError::DiskFull},
        AnswerCase{"ProbeFails",
                   {{"KN.1KR", "x"}},
                   "{Enter}{F3}{Enter}{Enter}",
                   {"--replace", "kn.1kr"},
                   4,
                   DosError::DeviceIo},
        AnswerCase{"BatchFileNotWritten",
                   {{"KN.1KR", "x"}, {"TKRVALC.BAT", "old"}},
                   "{Enter}{F3}{Enter}",
                   {"--replace", "KN.1KR"},
                   8,
                   DosError::None,
                   true}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// C: with two product files and one of the user's; refused answers leave it as it was.
struct RefusalCase {
  std::string name;
  Arguments answers;    // after run
  std::string message;  // a line of standard error
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

// Needs no state of its own; each case builds its PC inside the test.
class RefusedAnswers : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedAnswers, ChangeNothingOnC) {
  TestPc tp;
  tp.c.write("CONFIG.1KR", "configuration");
  tp.c.write("kn.1kr", "nucleus");
  tp.c.write("OLD.CFG", "the user's");
  // Compared after both runs below, so a rename made before a later answer was refused would show
  // here as a changed name.
  const auto before = tp.c.files();

  const Outcome outcome = runWith(tp.pc->dos(), GetParam().answers);
  EXPECT_EQ(outcome.status, installer::kAnswersRefused);
  // Looks for the case's line anywhere in standard error, because several answers can be wrong at
  // once: with no answers, both product files lack an action and the case names only one of them.
  EXPECT_NE(outcome.err.find("korva-installer: " + GetParam().message + "\n"), std::string::npos)
      << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with("korva-installer: nothing on C: was changed.\n"));
  // No raw escape character may come through from any answer; the cases with control characters
  // expect them written as \x1b and \x07.
  EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(tp.c.files(), before);

  // A dry run refuses them in the same words.
  Arguments answers = GetParam().answers;
  // The same PC can be used again, because the refused run has just been shown to leave C: as it
  // was.
  answers.push_back("--dry-run");
  const Outcome preview = runWith(tp.pc->dos(), answers);
  EXPECT_EQ(preview.status, outcome.status);
  EXPECT_EQ(preview.err, outcome.err);
  EXPECT_EQ(preview.out, "");
}

// CONFIG.1KR and KN.1KR are the product files on C:, OLD.CFG the user's. Most cases add --save-all
// to give the remaining files an action, so that the answer under test is what gets refused. The
// new name meets checks of different kinds: characters and syntax, the installer's own names,
// device names and DOS lengths, then names already taken. The last kind ignores case and counts
// names given by earlier renames too: after CONFIG.1KR=NEW.X, new.x is taken although no file has
// that name yet.
INSTANTIATE_TEST_SUITE_P(
    Installer, RefusedAnswers,
    ::testing::Values(
        RefusalCase{"FileWithoutAction",
                    {"--save", "CONFIG.1KR"},
                    "KN.1KR is on C: and has no action: --save, --replace or --rename KN.1KR=NEW"},
        RefusalCase{"NoAnswersAtAll",
                    {},
                    "CONFIG.1KR is on C: and has no action: --save, "
                    "--replace or --rename CONFIG.1KR=NEW"},
        RefusalCase{"TwoActions",
                    {"--save", "KN.1KR", "--save", "CONFIG.1KR", "--replace", "kn.1kr"},
                    "KN.1KR is given more than one action"},
        RefusalCase{"SameActionTwice",
                    {"--save", "KN.1KR", "--save", "KN.1KR", "--save-all"},
                    "KN.1KR is given more than one action"},
        RefusalCase{"FileNotOnC",
                    {"--replace", "VELD.1KR", "--save-all"},
                    "VELD.1KR is not on C: and takes no action"},
        RefusalCase{"NotAProductFile",
                    {"--save", "OLD.CFG", "--save-all"},
                    "OLD.CFG is not a file the installer installs"},
        RefusalCase{"RenameWithoutNewName",
                    {"--rename", "KN.1KR", "--save-all"},
                    "--rename KN.1KR: give NAME=NEW"},
        RefusalCase{"InvalidCharacter",
                    {"--rename", "KN.1KR=A+B", "--save-all"},
                    "cannot rename KN.1KR to A+B: * * *  Invalid Filename Character;  Try again  "
                    "* * *"},
        RefusalCase{"Blank",
                    {"--rename", "KN.1KR=A B", "--save-all"},
                    "cannot rename KN.1KR to A B: * * *  Invalid Filename Character;  Try again  "
                    "* * *"},
        // Shown escaped, so that nothing of it reaches the terminal as a control sequence.
        RefusalCase{"ControlCharacters",
                    {"--rename", "KN.1KR=\x1b]2;X\x07", "--save-all"},
                    "cannot rename KN.1KR to \\x1b]2;X\\x07: * * *  Invalid Filename Character;  "
                    "Try again  * * *"},
        RefusalCase{"ControlCharactersInAName",
                    {"--save", "\x1b[2J", "--save-all"},
                    "\\x1b[2J is not a file the installer installs"},
        RefusalCase{"TwoDots",
                    {"--rename", "KN.1KR=A.B.C", "--save-all"},
                    "cannot rename KN.1KR to A.B.C: * * *   Invalid Filename Syntax;  Try again   "
                    "* * *"},
        RefusalCase{
            "EmptyName",
            {"--rename", "KN.1KR=", "--save-all"},
            "cannot rename KN.1KR to : * * *   Invalid Filename Syntax;  Try again   * * *"},
        RefusalCase{"CatalogueName",
                    {"--rename", "KN.1KR=tkrva.100", "--save-all"},
                    "cannot rename KN.1KR to tkrva.100: Name CANNOT be a KORVA file name"},
        RefusalCase{"ScratchFileName",
                    {"--rename", "KN.1KR=TKRVA.DSK", "--save-all"},
                    "cannot rename KN.1KR to TKRVA.DSK: Name CANNOT be a KORVA file name"},
        // The next configurator would offer to overwrite it.
        RefusalCase{"WorkFileName",
                    {"--rename", "KN.1KR=config.ut1", "--save-all"},
                    "cannot rename KN.1KR to config.ut1: Name CANNOT be a KORVA file name"},
        RefusalCase{"DeviceName",
                    {"--rename", "KN.1KR=aux.1kr", "--save-all"},
                    "cannot rename KN.1KR to aux.1kr: Rename failed, INVALID FILENAME SYNTAX"},
        RefusalCase{"TakenName",
                    {"--rename", "KN.1KR=old.cfg", "--save-all"},
                    "cannot rename KN.1KR to old.cfg: Rename failed, FILE ALREADY EXISTS"},
        // Checked before the first rename is made: CONFIG.1KR keeps its name.
        RefusalCase{"NameTakenByAnEarlierRename",
                    {"--rename", "CONFIG.1KR=NEW.X", "--rename", "KN.1KR=new.x"},
                    "cannot rename KN.1KR to new.x: Rename failed, FILE ALREADY EXISTS"},
        RefusalCase{"NotADosName",
                    {"--rename", "KN.1KR=LONGERTHAN.8", "--save-all"},
                    "cannot rename KN.1KR to LONGERTHAN.8: Rename failed, INVALID FILENAME SYNTAX"},
        RefusalCase{"LoneDot",
                    {"--rename", "KN.1KR=.", "--save-all"},
                    "cannot rename KN.1KR to .: Rename failed, INVALID FILENAME SYNTAX"}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(UnattendedRun, ARenameThatFailsWhenMadeUndoesTheOnesBeforeIt) {
  TestPc tp;
  tp.c.write("CONFIG.1KR", "configuration");
  tp.c.write("KN.1KR", "nucleus");
  const auto before = tp.c.files();
  // The answers themselves are valid, so the failure comes only once renaming has begun. Only
  // KN.1KR is refused, which leaves the way back from CONF.OLD to CONFIG.1KR open.
  tp.pc->dos().faultHook = [](FileOp op, const platform::DosName& name) {
    return op == FileOp::Rename && name.fileName() == "KN.1KR" ? DosError::DeviceIo
                                                               : DosError::None;
  };
  const Outcome outcome =
      runWith(tp.pc->dos(), {"--rename", "CONFIG.1KR=CONF.OLD", "--rename", "KN.1KR=KN.OLD"});
  EXPECT_EQ(outcome.status, installer::kAnswersRefused);
  EXPECT_NE(outcome.err.find("cannot rename KN.1KR to KN.OLD: Rename failed, DEVICE I/O ERROR\n"),
            std::string::npos)
      << outcome.err;
  // CONFIG.1KR must have its old name again, with its contents, and no CONF.OLD may remain.
  EXPECT_EQ(tp.c.files(), before);
}

TEST(UnattendedPlan, WritesNothingAndItsFiguresAreWhatRunFinds) {
  TestPc tp;
  tp.c.write("KRVACON.EXE", std::string(5000, 'x'));
  tp.c.write("CONFIG.1KR", "configuration");
  const auto before = tp.c.files();
  std::vector<FileOp> operations;
  // The hook lets everything pass and only notes the kind of operation, so that the loop below can
  // show that plan did nothing but open files.
  tp.pc->dos().faultHook = [&operations](FileOp op, const platform::DosName&) {
    operations.push_back(op);
    return DosError::None;
  };

  const Outcome planned = plan(tp.pc->dos());
  EXPECT_EQ(planned.status, 0) << planned.err;
  EXPECT_EQ(planned.err, "");
  // A write, rename, allocation or sync would be listed here as well and fail the test, even if C:
  // looked the same afterwards.
  for (FileOp op : operations) EXPECT_EQ(op, FileOp::Open);
  EXPECT_EQ(tp.c.files(), before);

  // In catalogue order, whatever the order on C:.
  std::istringstream lines(planned.out);
  std::string line;
  std::vector<std::string> words;
  // Splitting at blanks makes the checks independent of column widths. Each file line gives four
  // words, such as CONFIG.1KR, 13, on and C:, so the second file starts at word 4 and the total at
  // word 8.
  for (std::string word; lines >> word;) words.push_back(word);
  ASSERT_GE(words.size(), 12u) << planned.out;
  EXPECT_EQ(words[0], "CONFIG.1KR");
  EXPECT_EQ(words[1], "13");
  EXPECT_EQ(words[4], "KRVACON.EXE");
  EXPECT_EQ(words[5], "5000");
  const std::string required = words[8];
  // Each file found on C: takes its own share off the total: 1542500 - 3000 - 85000 = 1454500. The
  // share is a fixed figure and not the length on C:, since KRVACON.EXE has only 5000 bytes here
  // and still takes off 85000.
  EXPECT_EQ(required, std::to_string(1542500 - 3000 - 85000));
  uint64_t free = 0;
  ASSERT_EQ(tp.pc->dos().freeSpace('C', free), DosError::None);
  // The free space is the fifth word from the end. It belongs to the host's file system, where
  // other programs write in the meantime, so a difference of up to 1e8 bytes is allowed.
  EXPECT_NEAR(std::stod(words[words.size() - 5]), static_cast<double>(free), 1e8);

  // With what it found saved, run asks for the same amount, and on a full disk says so.
  tp.pc->dos().faultHook = [](FileOp op, const platform::DosName& name) {
    return op == FileOp::Allocate && name.fileName() == "TKRVA.DSK" ? DosError::DiskFull
                                                                    : DosError::None;
  };
  const Outcome full = runWith(tp.pc->dos(), {"--save-all"});
  EXPECT_EQ(full.status, 12);
  std::string amount = installer::formatAmount(std::stoll(required));
  // 1454500 is formatted with a leading blank to fill ten characters, while the message has it
  // without: 1,454,500.
  amount.erase(0, amount.find_first_not_of(' '));
  EXPECT_NE(full.err.find("korva-installer: " + amount + " bytes of C disk storage"),
            std::string::npos)
      << full.err;
}

// Files beside the product files whose names no DOS name can be are no product files to DOS.
TEST(UnattendedPlan, ListsNoFileWhoseNameNoDosNameCanBe) {
  TestPc tp;
  tp.c.write("KRVACON.EXE", std::string(5000, 'x'));
  // Close relatives of product names: a blank at the end or inside, a leading or second dot, an
  // extension of four characters, or a long name around a real one. Cutting or trimming such a
  // name to fit would wrongly turn it into a product file.
  for (const char* name : {"CONFIG.1KR ", ".CONFIG.1KR", "config.1kr.old", "KN 1KR", "KRVA.COMX",
                           "TWS.1000", "a long name for TWS.100", "TKRVALC.BAT.tmp"})
    tp.c.write(name, "not a product file");
  const Outcome planned = plan(tp.pc->dos());
  ASSERT_EQ(planned.status, 0) << planned.err;
  std::istringstream lines(planned.out);
  // Collects the file lines only. Lines with the word bytes give totals, and the filter keeps them
  // out even if they end in "on C:".
  std::vector<std::string> listed;
  for (std::string line; std::getline(lines, line);)
    if (line.ends_with(" on C:") && line.find(" bytes ") == std::string::npos)
      listed.push_back(line);
  // Must stop the test when it fails, because listed[0] is read next.
  ASSERT_EQ(listed.size(), 1u) << planned.out;
  EXPECT_TRUE(listed[0].starts_with("KRVACON.EXE")) << planned.out;
  // The total shows it a second way: only the share of KRVACON.EXE is taken off, leaving 1457500.
  // A look-alike accepted as CONFIG.1KR would have lowered it further.
  EXPECT_NE(planned.out.find(std::to_string(1542500 - 85000) + "  bytes to install"),
            std::string::npos)
      << planned.out;
}

// A mistake is one line, with what was not understood quoted harmlessly: an escape sequence in
// an argument must not reach the terminal raw.
TEST(UnattendedRun, AMistakeOnTheCommandLineIsOneLineWithItsControlsEscaped) {
  std::ostringstream out, err;
  installer::Subcommand chosen;
  const platform::command_line::Parsed parsed = installer::parseCommandLine(
      "korva-installer", {"run", "--save-all", "\x1b]2;TITLE\x07"}, out, err, &chosen);
  EXPECT_TRUE(parsed.exitNow);
  EXPECT_EQ(parsed.exitStatus, 2);
  EXPECT_EQ(err.str(),
            "korva-installer: The following argument was not expected: \\x1b]2;TITLE\\x07\n"
            "Try 'korva-installer --help'.\n");
  // With chosen left empty, the caller has nothing to run, so the valid --save-all before the
  // mistake has no effect.
  EXPECT_FALSE(chosen);
}

TEST(UnattendedPlan, ACThatCannotBeSearchedIsStatus24) {
  TestPc tp;
  // Access denied is not the same as absent: the file may be there, so the search cannot go on as
  // if C: had no KN.1KR.
  tp.pc->dos().faultHook = [](FileOp op, const platform::DosName& name) {
    return op == FileOp::Open && name.fileName() == "KN.1KR" ? DosError::AccessDenied
                                                             : DosError::None;
  };
  // Both subcommands have finished before the loop body is entered, as the list is built first.
  // The empty folder checked afterwards therefore speaks for both, and shows that run wrote no
  // batch file.
  for (const Outcome& outcome : {plan(tp.pc->dos()), runWith(tp.pc->dos(), {"--save-all"})}) {
    EXPECT_EQ(outcome.status, 24);
    EXPECT_EQ(outcome.err,
              "korva-installer: Cannot look for KN.1KR on the C disk: access denied.\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty(tp.c.path()));
}

// A C: that really has no room: the dry run learns it from the free space the file system
// reports, the run from its probe, and both stop on it in the same words.
TEST(UnattendedDryRun, AFullDiskIsFoundWithoutTheProbeFile) {
  TestPc run, dry;
  // The mounts cover the C: folders with file systems of 64 KB, far less than the files need. They
  // are declared after the PCs and so are destroyed before them, while the folders still exist.
  testing_support::TmpfsMount runDisk{run.c.path(), "64k"}, dryDisk{dry.c.path(), "64k"};
  if (!runDisk.mounted()) GTEST_SKIP() << runDisk.reason();
  // Written only after the mounts are in place, because a mount hides what the folder held before.
  for (TestPc* tp : {&run, &dry}) tp->c.write("KN.1KR", "nucleus");
  const Outcome made = runWith(run.pc->dos(), {"--replace-all"});
  const Outcome preview = runWith(dry.pc->dos(), {"--replace-all", "--dry-run"});
  EXPECT_EQ(made.status, 12) << made.err;
  EXPECT_EQ(preview.status, made.status);
  EXPECT_EQ(preview.err, made.err);
  EXPECT_EQ(preview.out, "");
  // The file is still there although --replace-all was given, and no probe or batch file has
  // joined it.
  EXPECT_EQ(dry.c.files(), (std::map<std::string, std::string>{{"KN.1KR", "nucleus"}}));
}

// The configurator's history beside CONFIG.1KR has a name no DOS name can have: the search, plan
// and run never meet it, whatever it holds.
TEST(UnattendedPlan, TheConfiguratorsHistoryFolderIsNeverSeen) {
  TestPc with, without;
  for (TestPc* tp : {&with, &without}) tp->c.write("CONFIG.1KR", "configuration");
  const std::filesystem::path history = with.c / ".CONFIG.1KR.history";
  std::filesystem::create_directory(history);
  // KN.1KR is a real product name, so a search that went down into this folder would list it and
  // then ask for an action.
  for (const char* name : {"KN.1KR", "0000000001.version"}) {
    std::ofstream(history / name) << "kept";
  }
  platform::DosName name;
  // Checked at both levels: the name is refused when parsed, and a call that is handed it fails in
  // the same way.
  EXPECT_EQ(platform::parseDosName(history.filename().string(), name), DosError::InvalidName);
  uint64_t length = 0;
  EXPECT_EQ(with.pc->dos().fileLength(history.filename().string(), length), DosError::InvalidName);

  const Outcome planned = plan(with.pc->dos());
  EXPECT_EQ(planned.status, 0);
  // Up to the free space, the last line, which is the file system's and moves under others.
  auto found = [](const std::string& out) {
    // Starts at size - 2 to step over the final line feed and find the one before the last line.
    // For "a\nb\n" that is index 1, which leaves "a".
    return out.substr(0, out.rfind('\n', out.size() - 2));
  };
  EXPECT_EQ(found(planned.out), found(plan(without.pc->dos()).out));
  EXPECT_NE(planned.out.find("CONFIG.1KR            13  on C:\n"), std::string::npos);
  // Only CONFIG.1KR is given an action. The run would be refused if the KN.1KR in the history
  // folder counted as a file on C:.
  const Outcome made = runWith(with.pc->dos(), {"--rename", "CONFIG.1KR=CONFIG.OLD"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out.find(".history"), std::string::npos);
  // Still the two files created above: the run neither added to the folder nor took from it when
  // CONFIG.1KR was renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(history), {}), 2);
  EXPECT_TRUE(std::filesystem::exists(with.c / "CONFIG.OLD"));
}

TEST(UnattendedPlan, FreeSpaceThatCannotBeReadIsStatus4) {
  TestPc tp;
  tp.c.write("KN.1KR", "nucleus");
  // Stands in for the host's statvfs and follows its convention of returning -1 with the reason in
  // errno. EIO is what appears as "device input/output error" in the message.
  tp.pc->dos().hostCalls.statvfs = [](const char*, struct statvfs*) {
    errno = EIO;
    return -1;
  };
  const Outcome planned = plan(tp.pc->dos());
  EXPECT_EQ(planned.status, 4);
  EXPECT_EQ(planned.err,
            "korva-installer: the free space on C: cannot be read: device input/output error.\n");
  // The files found are still listed, as only the last figure is lacking.
  EXPECT_TRUE(planned.out.starts_with("KN.1KR")) << planned.out;
}

// The batch file in place but its folder not flushed is neither written nor unwritten: it says so.
TEST(UnattendedRun, ABatchFileNotConfirmedOnTheDiskSaysSo) {
  TestPc tp;
  int syncs = 0;
  tp.pc->dos().faultHook = [&syncs](FileOp op, const platform::DosName&) {
    // The counter rises only for Sync operations, because && skips the increment for others. The
    // first sync passes and the second fails, at a point where the batch file already has its
    // final name.
    return op == FileOp::Sync && ++syncs == 2 ? DosError::DeviceIo : DosError::None;
  };
  const Outcome outcome = runWith(tp.pc->dos(), {});
  EXPECT_EQ(outcome.status, installer::kBatchFileNotWritten);
  EXPECT_EQ(outcome.err,
            "korva-installer: The batch file TKRVALC.BAT was written, but not confirmed on the "
            "disk: device input/output error.\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(tp.c.exists("TKRVALC.BAT"));
  // The name used while writing must be gone, or a later look at C: would find a leftover beside
  // the finished file.
  EXPECT_FALSE(tp.c.exists("TKRVALC.TMP"));
}

// C: held by another writer, or its lock not to be taken: the screens and run both stop before
// they look at C:, with a status of their own, unless told to go on without the lock.
TEST(InstallerLock, ADriveHeldOrNotLockableStopsBothWaysWithNothingChanged) {
  // One state of the lock and what both ways must make of it. For the screens, the two lines are
  // expected on rows 1 and 2 when the installer stops.
  struct Case {
    const char* what;
    bool held;  // another program holds C:; else its lock cannot be taken (ENOLCK)
    bool goOn;  // KORVA_UNLOCKED
    int status;
    std::vector<std::string> lines;  // what the run says on standard error
  };
  // Going on without the lock helps only where no lock can be taken. A drive that another program
  // holds stays closed even then, so the first two cases expect the same status and lines.
  const Case cases[] = {
      {"held",
       true,
       false,
       installer::kDriveHeld,
       {"A configurator or installer is using this drive.", "Nothing on the C disk was changed."}},
      {"held, told to go on",
       true,
       true,
       installer::kDriveHeld,
       {"A configurator or installer is using this drive.", "Nothing on the C disk was changed."}},
      {"no locks",
       false,
       false,
       installer::kDriveNotLocked,
       {"Drive C: cannot be locked: the file system takes no locks.",
        "Nothing was changed; KORVA_UNLOCKED=1 goes on without the lock."}},
      {"no locks, told to go on",
       false,
       true,
       0,
       {"warning: Drive C: is not locked: the file system takes no locks.",
        "Another program may write it at the same time."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool onScreen : {true, false}) {
      SCOPED_TRACE(onScreen ? "the screens" : "run");
      // A new PC for each way, since the last case really does rewrite the batch file.
      TestPc tp;
      tp.c.write("TKRVALC.BAT", "the old batch file");
      // A second Dos on the same folders plays the other program. The holder has to live until the
      // end of the pass, as the lock is meant to be held while the installer runs.
      platform::Dos other(tp.folders());
      platform::DriveLock holder;
      if (c.held) {
        ASSERT_EQ(other.lockDrive('C', holder), DosError::None);
      }
      platform::Dos& dos = tp.pc->dos();
      dos.goOnUnlocked = c.goOn;
      // flock fails as on a file system without locks: -1 with ENOLCK in errno.
      if (!c.held)
        dos.hostCalls.flock = [](int, int) {
          errno = ENOLCK;
          return -1;
        };
      std::vector<FileOp> operations;
      // Notes each file operation on C:, so that a run that stops can be shown not even to have
      // opened a file.
      dos.faultHook = [&operations](FileOp op, const platform::DosName&) {
        operations.push_back(op);
        return DosError::None;
      };
      int status = -1;
      if (onScreen) {
        // When the installer goes on, one Enter answers the warning screen. No product file is on
        // C:, so no further question follows; when it stops, it waits for no key.
        tp.pc->keys(c.status == 0 ? "{Enter}" : "");
        status = installer::Installer(*tp.pc).run();
        EXPECT_EQ(tp.pc->keysLeft(), 0u);
        if (c.status != 0) {
          EXPECT_EQ(tp.pc->screen().rowText(1).substr(0, c.lines[0].size()), c.lines[0])
              << tp.pc->screen().dump();
          EXPECT_EQ(tp.pc->screen().rowText(2).substr(0, c.lines[1].size()), c.lines[1]);
        }
      } else {
        const Outcome outcome = runWith(dos, {});
        status = outcome.status;
        std::string said;
        for (const std::string& line : c.lines) said += "korva-installer: " + line + "\n";
        // A run that goes on may say more after the warning, so only the start is compared here. A
        // run that stops must say these two lines and nothing else.
        EXPECT_TRUE(outcome.err.starts_with(said)) << outcome.err;
        if (c.status != 0) {
          EXPECT_EQ(outcome.err, said);
        }
      }
      EXPECT_EQ(status, c.status);
      if (c.status != 0) {
        EXPECT_EQ(operations, std::vector<FileOp>{}) << "C: was looked at";
        EXPECT_EQ(tp.c.read("TKRVALC.BAT"), "the old batch file");
      } else {
        // Shows that the run went on past the warning and did its work, since the old contents
        // have been replaced.
        EXPECT_NE(tp.c.read("TKRVALC.BAT"), "the old batch file");
      }
    }
  }
}

// The screens warn on a screen of their own and wait; Q there quits with nothing changed.
TEST(InstallerLock, GoingOnWithoutTheLockIsAskedOnTheScreen) {
  TestPc tp;
  platform::Dos& dos = tp.pc->dos();
  dos.goOnUnlocked = true;
  // Here the folder cannot even be opened for locking, a different failure from flock's. It is
  // treated alike: with goOnUnlocked set it becomes a warning that gives its own reason.
  dos.hostCalls.openFolder = [](const char*, int) {
    errno = EACCES;
    return -1;
  };
  std::string shown;
  // The text is taken while run() is still busy, because the screen may have changed by the time
  // it returns. The x is passed over, and the lower-case q quits as Q would, with status 20.
  tp.pc->meanwhile([&] { shown = tp.pc->screen().text(); }).keys("xq");
  EXPECT_EQ(installer::Installer(*tp.pc).run(), 20);
  EXPECT_EQ(tp.pc->keysLeft(), 0u);
  for (const char* line : {"warning: Drive C: is not locked: access denied.",
                           "Another program may write it at the same time.",
                           "Press ENTER to go on, or Q to quit with nothing changed."})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  // No batch file either: quitting at the warning comes before anything is written.
  EXPECT_TRUE(std::filesystem::is_empty(tp.c.path()));
}

}  // namespace
