/*
 * Runs the command-line parser in process, passing it a word list and two string streams, so that
 * a test can check the returned exit flag and status beside the text written. Programs add
 * subcommands through a callback that receives the CLI11 parser. Some tests reuse the same streams
 * over several calls, so text from an earlier call is still there unless it is cleared. The
 * splitting of argv into words is tested on its own.
 */
#include "platform/cli/command_line.h"

#include <gtest/gtest.h>
#include <CLI/CLI.hpp>

#include <sstream>

#include "build_settings.h"

namespace {

const platform::command_line::ProgramText kText{"prog", "What prog does.\n", "Exit status: 0\n"};

// A program adds a subcommand with its own option, as the scripting commands will.
TEST(CommandLine, AProgramsSubcommandsAreParsedAndListedInTheHelp) {
  // CLI11 stores the parsed value through a reference, so these locals must outlive each parse
  // call that uses addShow.
  std::string file;
  bool shown = false;
  auto addShow = [&](CLI::App& parser) {
    CLI::App* show = parser.add_subcommand("show", "Print the configuration");
    show->add_option("file", file);
    show->callback([&] { shown = true; });
  };
  // Both streams gather the output of all three calls. The starts_with check at the end therefore
  // also fails if an earlier call put other text on err first.
  std::ostringstream out, err;
  platform::command_line::Parsed parsed =
      platform::command_line::parse(kText, {"show", "X.1KR"}, out, err, addShow);
  EXPECT_FALSE(parsed.exitNow);
  EXPECT_TRUE(shown);
  EXPECT_EQ(file, "X.1KR");

  parsed = platform::command_line::parse(kText, {"--help"}, out, err, addShow);
  EXPECT_TRUE(parsed.exitNow);
  EXPECT_EQ(parsed.exitStatus, 0);
  EXPECT_NE(out.str().find("show"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Exit status: 0"), std::string::npos);

  parsed = platform::command_line::parse(kText, {"shwo"}, out, err, addShow);
  EXPECT_EQ(parsed.exitStatus, platform::command_line::kExitUsage);
  EXPECT_TRUE(err.str().starts_with("prog: ")) << err.str();
}

// Nothing to parse and the version alone are answered without the parser, as it answers them.
TEST(CommandLine, NoArgumentsAndTheVersionAloneAreAnsweredAsTheParserAnswers) {
  // Counts how often the callback runs, which shows whether a parser was set up at all.
  int added = 0;
  auto addShow = [&](CLI::App& parser) {
    ++added;
    parser.add_subcommand("show", "Print the configuration");
  };
  std::ostringstream out, err;
  platform::command_line::Parsed parsed =
      platform::command_line::parse(kText, {}, out, err, addShow);
  EXPECT_FALSE(parsed.exitNow);
  EXPECT_EQ(out.str() + err.str(), "");

  parsed = platform::command_line::parse(kText, {"--version"}, out, err, addShow);
  EXPECT_TRUE(parsed.exitNow);
  EXPECT_EQ(parsed.exitStatus, 0);
  // Still zero after two calls: neither the empty list nor the lone --version reached the
  // callback.
  EXPECT_EQ(added, 0);
  const std::string fast = out.str();
  EXPECT_EQ(fast, std::string("prog ") + KORVA_VERSION + "\n");
  // The parser's own answer, when more follows the version.
  out.str("");
  parsed = platform::command_line::parse(kText, {"--version", "show"}, out, err, addShow);
  EXPECT_EQ(added, 1);
  EXPECT_TRUE(parsed.exitNow);
  EXPECT_EQ(parsed.exitStatus, 0);
  EXPECT_EQ(out.str(), fast);
  EXPECT_EQ(err.str(), "");
}

// The parser quotes what it did not understand: an escape sequence there would retitle the
// terminal or move its cursor.
TEST(CommandLine, AnArgumentNotUnderstoodIsQuotedWithItsControlsEscaped) {
  // The CSI case splits its literal because a hex escape takes every hex digit that follows:
  // joined, \x9b2 would be read as one value too large for a char. In the last case the two bytes
  // of the accented letter stay and only 7Fh is escaped.
  const struct {
    std::string argument;
    std::string quoted;
  } cases[] = {
      {"\x1b]2;TITLE\x07", "\\x1b]2;TITLE\\x07"},
      {"--\x1b[31m", "--\\x1b[31m"},
      {"x\xc2\x9b"
       "2J",
       "x\\xc2\\x9b2J"},  // CSI as a UTF-8 C1 control
      {"caf\xc3\xa9\x7f", "caf\xc3\xa9\\x7f"},
  };
  for (const auto& test : cases) {
    std::ostringstream out, err;
    const platform::command_line::Parsed parsed =
        platform::command_line::parse(kText, {test.argument}, out, err);
    EXPECT_EQ(parsed.exitStatus, platform::command_line::kExitUsage);
    // The whole text is compared, so a raw control byte anywhere in the message fails the test.
    EXPECT_EQ(err.str(), "prog: The following argument was not expected: " + test.quoted +
                             "\nTry 'prog --help'.\n");
  }
}

TEST(CommandLine, ArgumentsAreTheWordsAfterTheProgramName) {
  const char* argv[] = {"prog", "--help", "x"};
  EXPECT_EQ(platform::command_line::arguments(3, argv), (std::vector<std::string>{"--help", "x"}));
  EXPECT_EQ(platform::command_line::arguments(1, argv), std::vector<std::string>{});
  // With a count of 0 there is not even a program name to skip, so starting at index 1 would begin
  // past the end.
  EXPECT_EQ(platform::command_line::arguments(0, argv), std::vector<std::string>{});
}

}  // namespace
