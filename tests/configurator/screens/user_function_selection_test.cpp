/*
 * Checks the menu that picks what to do with the current user: 1 leads to the environment, 2 to
 * the minidisks, 3 to the links. F7 and F8 change `session.currentUser` and the title without
 * leaving or redrawing the panel. The session outlives a run, so a second script in the same test
 * starts from the user the first one reached unless the test sets it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;

// Users stand in slots 2, 5 and 9 only, so every scroll step has to cross free slots. The session
// starts in the middle, with one user on either side.
class UserFunctionSelection : public ScreenTest {
 protected:
  UserFunctionSelection() {
    configuration.entry(2, 0) = {"ALPHA   ", "PW", "1024"};
    configuration.entry(5, 0) = {"BRAVO   ", "PW", "1024"};
    configuration.entry(9, 0) = {"CHARLIE ", "PW", "1024"};
    session.currentUser = 5;
  }
  std::string title() const { return cells(1, 59, 8); }
  std::string selectionField() const { return cells(3, 51, 1); }
};

TEST_F(UserFunctionSelection, TitleShowsTheCurrentUserBehindTheArrow) {
  // A value left over from another screen must not appear as a selection; the field is expected to
  // start blank.
  session.forms.fieldValues[0] = "BRAVO   ";  // as the environment screen leaves it
  runUntilWaiting(screens::userFunctionSelectionScreen, "");
  EXPECT_EQ(selectionField(), " ");
  EXPECT_EQ(row(1), "                  USER FUNCTION SELECTION FOR USER »»»»»»>BRAVO");
  EXPECT_EQ(cursor(), std::make_pair(3, 51));
}

TEST_F(UserFunctionSelection, SelectionsLeadToTheirScreens) {
  const std::pair<std::string_view, Route> choices[] = {
      {"1{Enter}", Route::UserEnvironment},
      {"2{Enter}", Route::MinidiskList},
      {"3{Enter}", Route::LinkList},
      {"{F5}", Route::UserSelection},
      {"{F3}", Route::ShowMenu},
      {"{F1}{F10}3{Enter}", Route::LinkList},
  };
  // The last row shows that F1 and F10 neither leave the screen nor stop the selection typed after
  // them.
  for (const auto& [keys, route] : choices) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(run(screens::userFunctionSelectionScreen, keys), route);
    EXPECT_EQ(session.currentUser, 5);
  }
}

TEST_F(UserFunctionSelection, AnythingButOneToThreeIsRefusedAndKept) {
  // 0 and 4 lie just outside the accepted range, and a blank is refused like any wrong character.
  for (std::string_view typed : {"0", "4", "9", "A", " "}) {
    SCOPED_TRACE("typed '" + std::string(typed) + "'");
    runUntilWaiting(screens::userFunctionSelectionScreen, std::string(typed) + "{Enter}");
    EXPECT_EQ(message(), "Invalid selection - Try Again");
    EXPECT_EQ(selectionField(), typed);
    EXPECT_EQ(session.forms.fieldTexts[0], typed);
  }
}

TEST_F(UserFunctionSelection, ScrollingChangesOnlyTheTitleAndStopsAtBothEnds) {
  // The message of the refused selection stays: the panel is not drawn again.
  runUntilWaiting(screens::userFunctionSelectionScreen, "7{Enter}{F7}");
  EXPECT_EQ(title(), "ALPHA   ");
  EXPECT_EQ(selectionField(), "7");
  EXPECT_EQ(message(), "Invalid selection - Try Again");

  // The first script ended on slot 2, so the session is put back to 5 to make F7 move once and
  // then stop.
  session.currentUser = 5;
  runUntilWaiting(screens::userFunctionSelectionScreen, "{F7}{F7}{F7}");
  EXPECT_EQ(title(), "ALPHA   ");
  EXPECT_EQ(session.currentUser, 2);

  // Goes from slot 2 to 5 and then 9; the last two F8 find no further user.
  runUntilWaiting(screens::userFunctionSelectionScreen, "{F8}{F8}{F8}{F8}");
  EXPECT_EQ(title(), "CHARLIE ");
  EXPECT_EQ(session.currentUser, 9);

  // The typed selection goes with the user the title shows.
  EXPECT_EQ(run(screens::userFunctionSelectionScreen, "2{F7}{Enter}"), Route::MinidiskList);
  EXPECT_EQ(session.currentUser, 5);
}

// The last slot is searched like the others: F8 reaches a user there, and F7 comes back.
TEST_F(UserFunctionSelection, F8ReachesAUserInTheLastSlot) {
  configuration.entry(config::kUserSlots - 1, 0) = {"ZULU    ", "PW", "1024"};
  session.currentUser = 9;
  runUntilWaiting(screens::userFunctionSelectionScreen, "{F8}");
  EXPECT_EQ(session.currentUser, config::kUserSlots - 1);
  EXPECT_EQ(title(), "ZULU    ");
  // Starts on the last slot, where F8 stays put, and F7 then crosses the free slots back to 9.
  runUntilWaiting(screens::userFunctionSelectionScreen, "{F8}{F7}");
  EXPECT_EQ(session.currentUser, 9);
}

}  // namespace
