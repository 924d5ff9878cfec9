/*
 * Checks the list of users, where ENTER on a line opens that user and ENTER on the add mark
 * prepares a new one. The list shows used slots in slot order and skips free ones, so a line
 * number is not a slot number; the tests leave gaps to tell the two apart. Choices are checked
 * through the returned route and `session.currentUser`. A new user gets the first free slot, but
 * is listed only after the environment screen has recorded a USERID.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;

// Row and column of the place where the cursor starts and to which it returns after an ignored or
// refused key.
constexpr std::pair<int, int> kAddMark = {4, 49};

class UserSelection : public ScreenTest {
 protected:
  // Users only in these slots, the others free as after deletions.
  void usersInSlots(std::initializer_list<std::pair<int, std::string_view>> users) {
    for (const auto& [slot, name] : users)
      configuration.entry(slot, 0) = {config::padTo(name, 8), "PW", "1024"};
  }

  // Where the k-th listed user stands: two columns, filled row by row.
  static std::pair<int, int> listPosition(int k) {
    // Odd k stand at column 11 and even k at column 28, two to a row from row 11: k = 3 gives (12,
    // 11) and k = 20 gives (20, 28).
    return {11 + (k - 1) / 2, (k - 1) % 2 == 0 ? 11 : 28};
  }
  std::string listed(int k) const {
    auto [r, c] = listPosition(k);
    return cells(r, c, 8);
  }
};

TEST_F(UserSelection, TwentyUsersFillBothColumnsRowByRow) {
  // Twenty is the maximum, so the last row of the list is filled too.
  for (int n = 1; n <= 20; ++n) addUser("USER" + std::to_string(n));
  runUntilWaiting(screens::userSelectionScreen, "");
  for (int k = 1; k <= 20; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(listed(k), config::padTo("USER" + std::to_string(k), 8));
  }
  // The selection places beside the users start blank; the cursor waits on the add mark.
  EXPECT_EQ(cells(11, 1, 20), "║         USER1     ");
  EXPECT_EQ(cells(20, 26, 11), "  USER20   ");
  EXPECT_EQ(cursor(), kAddMark);
}

TEST_F(UserSelection, FreeSlotsAreSkippedAndLinesChooseTheirSlot) {
  usersInSlots({{0, "ZULU"}, {3, "ALPHA"}, {7, "MIKE"}});
  runUntilWaiting(screens::userSelectionScreen, "");
  EXPECT_EQ(listed(1), "ZULU    ");
  EXPECT_EQ(listed(2), "ALPHA   ");
  EXPECT_EQ(listed(3), "MIKE    ");
  EXPECT_EQ(listed(4), std::string(8, ' '));

  // From the add mark, each Tab moves on by one listed user. The second line is ALPHA, whose slot
  // is 3, not 2.
  EXPECT_EQ(run(screens::userSelectionScreen, "{Tab}{Tab}{Enter}"), Route::UserFunctionSelection);
  EXPECT_EQ(session.currentUser, 3);
  EXPECT_EQ(run(screens::userSelectionScreen, "{Tab}{Tab}{Tab}{Enter}"),
            Route::UserFunctionSelection);
  EXPECT_EQ(session.currentUser, 7);
}

TEST_F(UserSelection, EnterOnAnEmptyLineIsIgnored) {
  usersInSlots({{0, "ZULU"}, {3, "ALPHA"}});
  session.currentUser = 3;
  // Only two lines are filled, so the third Tab stops on an empty one. Neither ENTER may select a
  // user or create one.
  runUntilWaiting(screens::userSelectionScreen, "{Tab}{Tab}{Tab}{Enter}{Up}{Enter}");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(cursor(), kAddMark);
  EXPECT_EQ(session.currentUser, 3);
  EXPECT_EQ(config::usedSlots(configuration), (std::vector<int>{0, 3}));
}

TEST_F(UserSelection, WithNoUsersTheAddMarkOpensSlotZero) {
  runUntilWaiting(screens::userSelectionScreen, "{Tab}{Enter}");
  EXPECT_EQ(message(), "");
  // A value other than 0 is set first, so the check below proves that the add mark itself chose
  // slot 0.
  session.currentUser = 5;
  EXPECT_EQ(run(screens::userSelectionScreen, "{Enter}"), Route::UserEnvironment);
  EXPECT_EQ(session.currentUser, 0);
}

TEST_F(UserSelection, NewUserTakesTheFirstFreeSlotPreparedAndIsListedThere) {
  usersInSlots({{0, "ZULU"}, {3, "ALPHA"}, {7, "MIKE"}});
  // What a deleted user may leave behind in the free slot.
  configuration.entry(1, 5)[config::device::deviceKind] = "M";
  configuration.entry(1, 26)[config::device::deviceKind] = "L";
  // The empty USERID makes the slot free although the other fields still hold values. Adding must
  // clear fields 0 to 6 and the old devices, or the new user would start with them.
  configuration.entry(1, 0) = {"", "OLDPW", "512", "TWS", "X", "Y", "Z", "KEEP"};

  // Any other function key only brings the cursor back to the add mark.
  EXPECT_EQ(run(screens::userSelectionScreen, "{Tab}{Tab}{F5}{Enter}"), Route::UserEnvironment);
  EXPECT_EQ(session.currentUser, 1);
  EXPECT_TRUE(config::devicesOfKind(configuration, 1, "M").empty());
  EXPECT_TRUE(config::devicesOfKind(configuration, 1, "L").empty());
  for (int f = 0; f <= 6; ++f) EXPECT_EQ(configuration.entry(1, 0)[f], "") << f;
  EXPECT_FALSE(configuration.slotUsed(1)) << "a user only once the environment is recorded";

  // Keys run on through the screens that follow: name and password fill 8 places each, storage
  // takes 0512, ENTER records, and F5 on the function menu returns to the list.
  EXPECT_EQ(follow(Route::UserEnvironment, "NEWUSER SECRET  0512{Enter}{F5}"),
            Route::UserSelection);
  EXPECT_EQ(listed(1), "ZULU    ");
  EXPECT_EQ(listed(2), "NEWUSER ");
  EXPECT_EQ(listed(3), "ALPHA   ");
  EXPECT_EQ(listed(4), "MIKE    ");
}

TEST_F(UserSelection, TwentyUsersRefuseAnotherWithoutRedrawing) {
  for (int n = 1; n <= 20; ++n) addUser("USER" + std::to_string(n));
  const auto before = configuration.userTable;
  // The refusal must come before any slot is prepared, so the table is compared as a whole.
  runUntilWaiting(screens::userSelectionScreen, "{Enter}");
  EXPECT_EQ(message(), "Exceeding maximum of 20 users");
  EXPECT_EQ(cursor(), kAddMark);
  EXPECT_EQ(configuration.userTable, before);

  EXPECT_EQ(run(screens::userSelectionScreen, "{Enter}{F3}"), Route::ShowMenu);
}

TEST_F(UserSelection, SameUseridInTwoSlotsIsListedTwiceEachLineItsOwnSlot) {
  // Only a hand-made configuration file can hold this.
  usersInSlots({{2, "TWIN"}, {5, "TWIN"}});
  runUntilWaiting(screens::userSelectionScreen, "");
  EXPECT_EQ(listed(1), "TWIN    ");
  EXPECT_EQ(listed(2), "TWIN    ");
  // Both lines read the same, so a lookup by USERID would open slot 2 twice; the line has to
  // remember its slot.
  run(screens::userSelectionScreen, "{Tab}{Enter}");
  EXPECT_EQ(session.currentUser, 2);
  run(screens::userSelectionScreen, "{Tab}{Tab}{Enter}");
  EXPECT_EQ(session.currentUser, 5);
}

}  // namespace
