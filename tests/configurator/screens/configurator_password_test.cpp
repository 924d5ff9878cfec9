/*
 * Runs the screen that changes the configurator password with scripted keys and checks the
 * recorded password, the field, the message line and the beeps. A run either returns the route to
 * the next screen or stops where the screen waits for more keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;

class ConfiguratorPassword : public ScreenTest {
 protected:
  // The password is kept at eight characters, filled up with blanks.
  ConfiguratorPassword() { configuration.configPassword = "SECRET  "; }
};

TEST_F(ConfiguratorPassword, FieldStartsBlankAndTheCurrentPasswordIsNeverShown) {
  // Field values outlive a screen, so this one has to blank its field before showing it.
  session.forms.fieldValues[0] = "LEFTOVER";  // from an earlier screen
  runUntilWaiting(screens::configuratorPasswordScreen, "");
  EXPECT_EQ(row(1), "          U P D A T E    C O N F I G U R A T O R    P A S S W O R D")
      << dump();
  EXPECT_EQ(row(8),
            "║  Enter New PASSWORD: »»»»»»>         ║  ║          HELP INFORMATION          ║");
  EXPECT_FALSE(shows("SECRET"));
  EXPECT_FALSE(shows("LEFTOVER"));
  EXPECT_EQ(cursor(), std::make_pair(8, 31));
}

// The shown and message texts are compared only when the entry does not leave the screen;
// elsewhere they are empty and unused.
struct Entry {
  const char* keys;
  bool leaves;           // back to the function menu
  const char* recorded;  // the password afterwards
  const char* shown;     // the field while the screen waits
  const char* message;   // the message line while the screen waits
  int beeps;
};

TEST_F(ConfiguratorPassword, EachEntry) {
  // Typed separators beep once each and never reach the field, so "a*b.c:" records ABC with three
  // beeps and "*.:" leaves it blank, which changes nothing. A refused entry beeps once and stays
  // in the field with the cursor on its first cell, so {Del} there removes the leading blank.
  const Entry entries[] = {
      {"{Enter}", true, "SECRET  ", "", "", 0},  // blank: no change
      {"abc{Enter}", true, "ABC     ", "", "", 0},
      {"abcd1234{Enter}", true, "ABCD1234", "", "", 0},
      {"a*b.c:{Enter}", true, "ABC     ", "", "", 3},  // separators only beep
      {"*.:{Enter}", true, "SECRET  ", "", "", 3},
      {" ab{Enter}", false, "SECRET  ", " AB     ", "Invalid character/s in password", 1},
      {"ab c{Enter}", false, "SECRET  ", "AB C    ", "Invalid character/s in password", 1},
      {" ab{Enter}{Del}{Enter}", true, "AB      ", "", "", 1},  // corrected after the message
      {"ab{F3}", false, "SECRET  ", "AB      ", "", 0},
      {"ab{F1}{F5}{F10}", false, "SECRET  ", "AB      ", "", 0},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.keys);
    // Restored for each entry because earlier ones change it, and a blank entry is judged by the
    // old value surviving.
    configuration.configPassword = "SECRET  ";
    pc.resetBeeps();
    if (e.leaves) {
      EXPECT_EQ(run(screens::configuratorPasswordScreen, e.keys), Route::ShowMenu);
    } else {
      runUntilWaiting(screens::configuratorPasswordScreen, e.keys);
      EXPECT_EQ(cells(8, 31, 8), e.shown) << dump();
      EXPECT_EQ(message(), e.message);
    }
    EXPECT_EQ(configuration.configPassword, e.recorded);
    EXPECT_EQ(pc.beeps(), e.beeps);
  }
}

}  // namespace
