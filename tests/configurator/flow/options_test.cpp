/*
 * Checks how flow::parseCommandLine answers or refuses a command line, using string streams in
 * place of standard output and standard error. A table drives one parameterized test over exit
 * flag, status and the start of both streams; a separate test looks into the help text. Status 2
 * marks a refusal, which gets extra checks on its wording.
 */
#include "configurator/flow/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "build_settings.h"

namespace {

struct OptionCase {
  std::string label;
  std::vector<std::string> arguments;
  bool exitNow;
  int status;
  std::string out;  // expected at the start of standard output ("" for nothing)
  std::string err;  // expected at the start of standard error ("" for nothing)
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << c.label;
}

const OptionCase kCases[] = {
    {"NoArguments", {}, false, 0, "", ""},
    {"Help", {"--help"}, true, 0, "The KORVA configurator", ""},
    {"ShortHelp", {"-h"}, true, 0, "The KORVA configurator", ""},
    {"Version", {"--version"}, true, 0, std::string("krvacon ") + KORVA_VERSION + "\n", ""},
    {"UnknownOption",
     {"--bogus"},
     true,
     2,
     "",
     "krvacon: The following argument was not expected: --bogus"},
    {"UnknownShortOption", {"-x"}, true, 2, "", "krvacon: "},
    {"Argument", {"CONFIG.1KR"}, true, 2, "", "krvacon: The following argument was not expected"},
};

class KrvaconOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(KrvaconOptions, AnswerOrRefuseBeforeTheProgramStarts) {
  const OptionCase& c = GetParam();
  std::ostringstream out, err;
  platform::command_line::Parsed parsed = flow::parseCommandLine(c.arguments, out, err);
  EXPECT_EQ(parsed.exitNow, c.exitNow);
  EXPECT_EQ(parsed.exitStatus, c.status);
  // Only the beginning is compared, and an empty expectation matches any text here. The emptiness
  // check on the next line is what catches unexpected output.
  EXPECT_EQ(out.str().substr(0, c.out.size()), c.out) << out.str();
  EXPECT_EQ(out.str().empty(), c.out.empty()) << out.str();
  EXPECT_EQ(err.str().substr(0, c.err.size()), c.err) << err.str();
  EXPECT_EQ(err.str().empty(), c.err.empty()) << err.str();
  // A refusal is one line and where to look, not the whole usage.
  if (c.status == 2) {
    EXPECT_NE(err.str().find("\nTry 'krvacon --help'.\n"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("Usage:"), std::string::npos) << err.str();
  }
}

// The label becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(CommandLines, KrvaconOptions, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return test.param.label; });

TEST(KrvaconHelp, NamesTheDrivesTheKeysAndEveryExitStatusWithinEightyColumns) {
  std::ostringstream out, err;
  flow::parseCommandLine({"--help"}, out, err);
  const std::string help = out.str();
  // The leading newline and blanks tie each status number to the start of a line, so a digit
  // elsewhere in the text does not count.
  for (const char* text : {"KORVA_DRIVE_A", "KORVA_DRIVE_C is not set", "Escape", "Ctrl+C",
                           "\n  0      END wrote", "\n  1 ", "\n  2 ", "\n  3 ", "\n  128+n "})
    EXPECT_NE(help.find(text), std::string::npos) << text;
  // getline drops the newline, so the longest line allowed is 79 characters.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
