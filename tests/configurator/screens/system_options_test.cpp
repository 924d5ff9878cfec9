/*
 * Drives the system options screen with scripted keys and checks the panel, the single Y or N
 * field at row 6, column 34, and the option left in the configuration. Scripts that leave the
 * screen go through `run`, which yields the next route; scripts that end with the screen still
 * waiting go through `runUntilWaiting`, after which the panel can be read. Both work on the
 * fixture's shared `configuration`.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;

class SystemOptions : public ScreenTest {};

TEST_F(SystemOptions, ShowsTheOptionInItsField) {
  configuration.processorControlOption = "Y";
  runUntilWaiting(screens::systemOptionsScreen, "");
  EXPECT_EQ(row(1), "                         S Y S T E M    O P T I O N S") << dump();
  EXPECT_EQ(row(6),
            "║  K60 Processor Control Session Y ║  ║           HELP INFORMATION             ║");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(cursor(), std::make_pair(6, 34));
}

struct Answer {
  const char* keys;
  const char* before;
  bool leaves;           // back to the function menu
  const char* recorded;  // the option afterwards
  const char* message;   // the message line while the screen waits
};

TEST_F(SystemOptions, EachAnswer) {
  const Answer answers[] = {
      {"{Enter}", "N", true, "N", ""},
      {"y{Enter}", "N", true, "Y", ""},  // folded while typed
      {"n{Enter}", "Y", true, "N", ""},
      {" {Enter}", "N", false, "N", "Response must be Y or N in field 1"},
      {"x{Enter}", "Y", false, "Y", "Response must be Y or N in field 1"},
      {"x{Enter}y{Enter}", "N", true, "Y", ""},  // corrected after the message
      {"y{F3}", "N", true, "N", ""},
      {"x{Enter}{F3}", "N", true, "N", ""},
      {"y{F5}", "N", false, "N", ""},  // other function keys go back to editing
      {"y{F10}", "N", false, "N", ""},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(std::string(a.keys) + " on " + a.before);
    // Set anew for each row, because a row that records Y would otherwise change the starting
    // value of the rows after it.
    configuration.processorControlOption = a.before;
    if (a.leaves) {
      EXPECT_EQ(run(screens::systemOptionsScreen, a.keys), Route::ShowMenu);
    } else {
      runUntilWaiting(screens::systemOptionsScreen, a.keys);
      EXPECT_EQ(message(), a.message) << dump();
      EXPECT_EQ(cursor(), std::make_pair(6, 34));
    }
    EXPECT_EQ(configuration.processorControlOption, a.recorded);
  }
}

TEST_F(SystemOptions, TypedAnswerStaysAfterTheMessage) {
  // The refused x stays visible, already folded to X, so the user can type over it.
  runUntilWaiting(screens::systemOptionsScreen, "x{Enter}");
  EXPECT_EQ(cells(6, 34, 1), "X");
  // F5 records nothing but keeps the typed text, so the field shows Y.
  runUntilWaiting(screens::systemOptionsScreen, "y{F5}");
  EXPECT_EQ(cells(6, 34, 1), "Y");
}

}  // namespace
