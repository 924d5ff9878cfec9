// Both programs started from a shell with options: they answer or refuse before touching the
// terminal or any file. No tmux here: output goes to files, as in a script.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "build_settings.h"
#include "tests/e2e/steps.h"
#include "tests/support/temp_folder.h"

namespace {

using e2e::Outcome;
using testing_support::TempFolder;

// Runs the program in `folder` (its C:) with standard input from /dev/null.
Outcome run(const std::string& program, const std::vector<std::string>& arguments,
            const TempFolder& folder) {
  // The folder serves as working directory, so whatever the program creates on its C: shows up in
  // the caller's TempFolder, where the tests look for it.
  return e2e::runWithoutTerminal(
      {.program = program, .arguments = arguments, .workingDirectory = folder.path()});
}

struct ProgramCase {
  std::string program;
  std::string usage;  // the usage line
};

class ProgramOptions : public ::testing::TestWithParam<ProgramCase> {
 protected:
  // The variable goes from the test process before each start, so that a setting in the
  // developer's shell cannot reach the program and make the checks on the temporary folder
  // meaningless.
  void SetUp() override { ::unsetenv("KORVA_DRIVE_C"); }
  Outcome start(const std::vector<std::string>& arguments) {
    return run(GetParam().program, arguments, drive);
  }
  // GoogleTest builds a new fixture for each test, so the folder starts empty and anything found
  // in it later came from the program.
  TempFolder drive;  // C:, the current folder
};

TEST_P(ProgramOptions, HelpAndVersionAnswerAndTouchNothing) {
  Outcome help = start({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find(GetParam().usage), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.find('\x1b'), std::string::npos);  // the terminal was not started

  Outcome version = start({"--version"});
  EXPECT_EQ(version.status, 0);
  // The space before and the newline after pin the version as the whole last word of a line; a
  // longer version that merely contains it would not match.
  EXPECT_NE(version.out.find(std::string(" ") + KORVA_VERSION + "\n"), std::string::npos);
  EXPECT_EQ(version.err, "");

  EXPECT_TRUE(std::filesystem::is_empty(drive.path()));
}

TEST_P(ProgramOptions, AnythingElseGivesOneLineAndWhereToLookOnStandardErrorAndStatusTwo) {
  const std::string name = std::filesystem::path(GetParam().program).filename().string();
  // One argument of each kind: an unknown long option, an unknown short one and a bare file name.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--bogus"}, {"-q"}, {"TKRVALC.BAT"}}) {
    SCOPED_TRACE(arguments.back());
    Outcome refused = start(arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(refused.err.rfind(name + ": ", 0), 0u) << refused.err;
    // The hint looked for below holds two newlines itself. With exactly two in all, the reason
    // must fit on one line and no further complete line can follow the hint.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 2) << refused.err;
    EXPECT_NE(refused.err.find("\nTry '" + name + " --help'.\n"), std::string::npos) << refused.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(drive.path()));
}

// Without a terminal (standard input from /dev/null), as a deployment script runs them.
TEST(InstallerSubcommands, PlanAndRunNeedNoTerminal) {
  ::unsetenv("KORVA_DRIVE_C");
  TempFolder drive;
  // These 11 bytes are the size that the plan has to show. The three runs below share this folder,
  // so their order matters.
  drive.write("KN.1KR", "old nucleus");

  Outcome planned = run(KORVA_PROGRAM_INSTALLER, {"plan"}, drive);
  EXPECT_EQ(planned.status, 0) << planned.err;
  EXPECT_TRUE(planned.out.starts_with("KN.1KR                11  on C:\n")) << planned.out;
  EXPECT_EQ(planned.err, "");

  // Both spellings mean the same DOS file, so the two actions collide although the strings differ.
  Outcome refused =
      run(KORVA_PROGRAM_INSTALLER, {"run", "--save", "kn.1kr", "--replace", "KN.1KR"}, drive);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "korva-installer: KN.1KR is given more than one action\n"
            "korva-installer: nothing on C: was changed.\n");
  // The refusal has to come before any writing; the next run also needs KN.1KR still in place to
  // rename it.
  EXPECT_FALSE(drive.exists("TKRVALC.BAT"));

  Outcome installed = run(KORVA_PROGRAM_INSTALLER, {"run", "--rename", "kn.1kr=kn.old"}, drive);
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(installed.out, "korva-installer: wrote " + (drive / "TKRVALC.BAT").string() + "\n");
  EXPECT_EQ(installed.err, "");
  EXPECT_EQ(drive.read("KN.OLD"), "old nucleus");
  EXPECT_NE(drive.read("TKRVALC.BAT").find("COPY A:KN.1KR C:/V\r\n"), std::string::npos);
}

// Standard output on a full disk: whatever only printed fails, with a line on standard error;
// what changed a disk keeps its status but says the same.
TEST(StandardOutput, AnswersThatCannotBeWrittenAreFailures) {
  ::unsetenv("KORVA_DRIVE_C");
  // Every write to this Linux device fails with "no space left", which stands in for a full disk
  // without filling one.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {KORVA_PROGRAM_KRVACON, {"--version"}, 1},
      {KORVA_PROGRAM_KRVACON, {"--help"}, 1},
      {KORVA_PROGRAM_KRVACON, {"show"}, 2},
      {KORVA_PROGRAM_KRVACON, {"show", "--json"}, 2},
      {KORVA_PROGRAM_KRVACON, {"show", "--help"}, 1},
      {KORVA_PROGRAM_INSTALLER, {"--version"}, 1},
      {KORVA_PROGRAM_INSTALLER, {"--help"}, 1},
      {KORVA_PROGRAM_INSTALLER, {"plan"}, 1},
      {KORVA_PROGRAM_INSTALLER, {"run", "--save-all", "--dry-run"}, 1},
  };
  // A fresh folder for each case keeps one program's files from affecting the next.
  for (const Case& c : cases) {
    const std::string name = std::filesystem::path(c.program).filename().string();
    SCOPED_TRACE(name + " " + c.arguments.front());
    TempFolder drive;
    drive.write("KN.1KR", "old nucleus");
    const Outcome outcome = e2e::runWithoutTerminal({.program = c.program,
                                                     .arguments = c.arguments,
                                                     .workingDirectory = drive.path(),
                                                     .output = "/dev/full"});
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_NE(outcome.err.find(name + ": cannot write standard output: No space left on device\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_FALSE(drive.exists("TKRVALC.BAT"));
  }
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProgramCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.program;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramOptions,
    ::testing::Values(ProgramCase{KORVA_PROGRAM_KRVACON, "Usage: krvacon [OPTIONS]"},
                      ProgramCase{KORVA_PROGRAM_INSTALLER, "Usage: korva-installer [OPTIONS]"}),
    [](const auto& caseInfo) {
      // The suffix must be unique within the suite and hold only letters, digits and underscores:
      // korva-installer becomes korva_installer.
      std::string name = std::filesystem::path(caseInfo.param.program).filename().string();
      std::replace(name.begin(), name.end(), '-', '_');  // test names are identifiers
      return name;
    });

}  // namespace
