/*
 * Feeds argument lists to the krvacon command line and checks how its subcommands parse. The
 * `parse` helper registers the scripting subcommands, catches both output streams and hands back
 * the parse result together with the command that was selected. Help requests and mistakes end at
 * the parse with an exit status; a valid history verb instead leaves a callable, which the last
 * test then runs against a temporary C: folder.
 */
#include "configurator/scripting/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/cli/command_line.h"
#include "tests/support/temp_folder.h"

namespace {

struct Parsed {
  platform::command_line::Parsed result;
  std::string out;
  std::string err;
  // Filled in during the parse when a subcommand is accepted. It stays empty after a mistake, so a
  // test must check it before calling it.
  scripting::Subcommand chosen;
};

Parsed parse(const std::vector<std::string>& arguments) {
  // The registration callback receives the address of `p.chosen`, so `p` has to exist before the
  // parse starts and stay in place until it ends.
  Parsed p;
  std::ostringstream out, err;
  p.result = platform::command_line::parse(
      {.name = "krvacon", .description = "", .footer = ""}, arguments, out, err,
      [&](CLI::App& parser) { scripting::addSubcommands(parser, &p.chosen, nullptr, nullptr); });
  p.out = out.str();
  p.err = err.str();
  return p;
}

// A script reads a subcommand's help for what its status means: the full screen's statuses
// (END wrote, QUIT) do not belong there.
TEST(SubcommandHelp, NamesOnlyTheSubcommandsOwnStatusesWithinEightyColumns) {
  const struct {
    const char* command;
    const char* status1;
  } cases[] = {
      {"show", "  1      refused: a wrong or missing password"},
      {"check", "  1      problems found"},
      {"export", "  1      refused: a wrong or missing password"},
      {"import", "  1      refused: a value or the JSON"},
      {"history", "  1      refused: a wrong or missing password"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.command);
    const Parsed p = parse({test.command, "--help"});
    EXPECT_TRUE(p.result.exitNow);
    EXPECT_EQ(p.result.exitStatus, 0);
    EXPECT_NE(p.out.find(test.status1), std::string::npos) << p.out;
    // The leading newline and two blanks tie the match to the start of a status row; a 0 or 2
    // elsewhere in the help does not count.
    EXPECT_NE(p.out.find("\n  0 "), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("\n  2 "), std::string::npos) << p.out;
    for (const char* foreign : {"END wrote", "QUIT", "\n  3 ", "128+n"})
      EXPECT_EQ(p.out.find(foreign), std::string::npos) << foreign;
    std::istringstream lines(p.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
  }
}

TEST(SubcommandHelp, AMistakeInASubcommandIsOneLineAndWhereToLook) {
  const Parsed p = parse({"show", "--colour"});
  EXPECT_TRUE(p.result.exitNow);
  EXPECT_EQ(p.result.exitStatus, 2);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err,
            "krvacon: The following argument was not expected: --colour\n"
            "Try 'krvacon --help'.\n");
  EXPECT_FALSE(p.chosen);
}

// "$TARGET" left unset in a script must not mean C:'s CONFIG.1KR.
TEST(SubcommandFile, AnEmptyNameIsAMistakeNotTheFileOnC) {
  const std::vector<std::vector<std::string>> cases = {
      {"show", ""}, {"check", ""}, {"export", ""}, {"import", "new.json", ""}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    const Parsed p = parse(arguments);
    EXPECT_TRUE(p.result.exitNow);
    EXPECT_EQ(p.result.exitStatus, 2);
    // Searching backwards from position 0 can match only at the very start, so this demands the
    // program's prefix on the first line.
    EXPECT_EQ(p.err.rfind("krvacon: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find("an empty name: leave FILE out for C:CONFIG.1KR"), std::string::npos)
        << p.err;
    EXPECT_FALSE(p.chosen);
  }
}

// The verbs of history, each with its version and FILE where it takes them, run on an empty C:.
TEST(SubcommandHistory, EachVerbTakesItsVersionAndFile) {
  testing_support::TempFolder c;
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;  // a part of it
  } cases[] = {
      {{"history"}, 0, "", ""},
      {{"history", "list"}, 0, "", ""},
      {{"history", "--json"}, 0, "[]\n", ""},
      {{"history", "list", "--json", (c / "X.1KR").string()}, 0, "[]\n", ""},
      {{"history", "show", "2"}, 2, "", "no version 2 in the history of"},
      {{"history", "show", "--secrets", "--json", "2"}, 2, "", "no version 2 in the history of"},
      {{"history", "export", "3", (c / "X.1KR").string()},
       2,
       "",
       "no version 3 in the history of " + (c / "X.1KR").string()},
      {{"history", "restore", "--allocate", "1"}, 2, "", "no version 1 in the history of"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.arguments.back());
    const Parsed p = parse(test.arguments);
    ASSERT_FALSE(p.result.exitNow) << p.err;
    ASSERT_TRUE(p.chosen);
    // The four folders are drives A to D in order, so only the third, C:, exists here.
    platform::Dos drives({std::nullopt, std::nullopt, c.path(), std::nullopt});
    std::ostringstream out, err;
    EXPECT_EQ(p.chosen(drives, out, err), test.status) << err.str();
    EXPECT_EQ(out.str(), test.out);
    EXPECT_NE(err.str().find(test.err), std::string::npos) << err.str();
  }
  // A version left out and a version that is not a number are both caught by the parse itself,
  // with status 2, before any command could run.
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{"history", "show"}, {"history", "restore", "x"}}) {
    const Parsed p = parse(wrong);
    EXPECT_TRUE(p.result.exitNow);
    EXPECT_EQ(p.result.exitStatus, 2);
  }
}

}  // namespace
