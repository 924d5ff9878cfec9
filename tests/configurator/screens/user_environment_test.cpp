/*
 * Checks the screen that edits one user's USERID, password, storage size and auto IPL environment.
 * Key scripts type over the four fields; the tests then compare the panel, the returned route,
 * `session.currentUser` and the user table. ENTER records the fields only after they pass an
 * ordered series of checks, while a blank USERID turns it into a delete request that needs a Y or
 * N. F7 and F8 move between used slots and drop typed changes. The fixture's users stand in slots
 * 0, 1 and 3, so scrolling, adding and deleting all meet a free slot in between.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/configurator/screens/screen_fixture.h"

namespace {

using config::padTo;
using screens::Route;
using screens_testing::ScreenTest;

// Where the four fields start, and how wide they are.
struct FieldPlace {
  int row, column, width;
};
// Rows and columns are screen positions counted from 1, but the index is zero-based: 0 USERID, 1
// password, 2 storage size, 3 auto IPL. A message naming field 4 therefore belongs to index 3.
constexpr FieldPlace kFields[] = {{8, 14, 8}, {10, 15, 8}, {12, 32, 4}, {14, 29, 8}};

class UserEnvironment : public ScreenTest {
 protected:
  // ALPHA, BRAVO and ECHO remain after the deletion, and the session starts on BRAVO in slot 1.
  // CHARLIE is added only to be deleted, which leaves slot 2 free between two users.
  UserEnvironment() {
    addUser("ALPHA", "APW", "512");
    bravo = addUser("BRAVO", "BPW", "1024");
    configuration.entry(bravo, 0)[config::env::autoIplEnvironment] = "TWS     ";
    addUser("CHARLIE");
    addUser("ECHO");
    configuration.deleteUser(2);  // users in slots 0, 1 and 3
    session.currentUser = bravo;
  }

  // Returns the field at its full width with trailing blanks, so expected texts must be padded to
  // 8 or 4 characters.
  std::string field(int i) const {
    return cells(kFields[i].row, kFields[i].column, kFields[i].width);
  }
  std::pair<int, int> fieldStart(int i) const { return {kFields[i].row, kFields[i].column}; }
  // The USERID part of the title line, read apart from field 1 because the two can differ while a
  // new USERID is being typed.
  std::string title() const { return cells(1, 71, 8); }

  // The keys that type these four texts over the fields, ending back in field 1.
  static std::string typeOver(std::string_view userId, std::string_view password,
                              std::string_view storage, std::string_view ipl) {
    // Padding to the full width does two jobs: the blanks wipe what is left of a longer old value,
    // and a filled field passes the cursor on to the next without a Tab. The result is 8 + 8 + 4 +
    // 8 = 28 keys.
    return padTo(userId, 8) + padTo(password, 8) + padTo(storage, 4) + padTo(ipl, 8);
  }

  int bravo = 0;
};

TEST_F(UserEnvironment, ShowsTheStoredValuesAndTheUseridInTheTitle) {
  runUntilWaiting(screens::userEnvironmentScreen, "");
  EXPECT_EQ(row(1), "     U P D A T E    E N V I R O N M E N T    F O R    U S E R   »»»»»>BRAVO");
  EXPECT_EQ(field(0), "BRAVO   ");
  EXPECT_EQ(field(1), "BPW     ");
  EXPECT_EQ(field(2), "1024");
  EXPECT_EQ(field(3), "TWS     ");
  EXPECT_EQ(cursor(), fieldStart(0));
}

// One set of typed texts with its expected outcome. `field` is an index into `kFields` and is read
// only when `message` is not empty.
struct CheckCase {
  std::string_view what;
  std::string_view userId, password, storage, ipl;
  std::string message;  // empty: recorded
  int field;            // where the cursor goes back to
};

// Several rows hold two errors at once to fix the order of the checks. ECHO with a blank password
// reports the duplicate, a blank password with storage 1026 reports the password, and 4097, which
// is both too large and no multiple of 4, reports the limit. Storage 0 passes, since it is a
// multiple of 4, but a blank or " 512" does not.
TEST_F(UserEnvironment, EnterChecksTheFieldsInOrderAndRecordsOnlyWhenAllPass) {
  const std::string storageMessage = "Please provide storage size in 4K multiples.";
  const std::string invalid = "Invalid characters or leading blank/s in field  ";
  const CheckCase cases[] = {
      {"all correct", "NEWNAME", "SECRET", "2048", "CMS", "", 0},
      {"largest storage", "BRAVO", "BPW", "4096", "", "", 0},
      {"storage 0", "BRAVO", "BPW", "0", "", "", 0},
      {"smallest storage", "BRAVO", "BPW", "4", "", "", 0},
      {"own USERID is no duplicate", "BRAVO", "NEWPW", "1024", "TWS", "", 0},
      {"storage over the limit", "BRAVO", "BPW", "4100", "", "Size of storage greater than 4096K",
       2},
      {"over the limit before the multiple", "BRAVO", "BPW", "4097", "",
       "Size of storage greater than 4096K", 2},
      {"storage not a multiple of 4", "BRAVO", "BPW", "1026", "", storageMessage, 2},
      {"storage blank", "BRAVO", "BPW", "    ", "", storageMessage, 2},
      {"storage after a blank", "BRAVO", "BPW", " 512", "", storageMessage, 2},
      {"storage not a number", "BRAVO", "BPW", "1.24", "", storageMessage, 2},
      {"another user's USERID", "ALPHA", "BPW", "1024", "",
       "Duplicate USERID. This ID already exists", 0},
      {"blank password", "BRAVO", "", "1024", "TWS", "Please provide password", 1},
      {"blank password before bad storage", "BRAVO", "", "1026", "", "Please provide password", 1},
      {"duplicate before blank password", "ECHO", "", "1024", "",
       "Duplicate USERID. This ID already exists", 0},
      {"dot in USERID", "BR.AVO", "BPW", "1024", "", invalid + "1", 0},
      {"star in USERID", "BRAVO*", "BPW", "1024", "", invalid + "1", 0},
      {"blank inside USERID", "BR AVO", "BPW", "1024", "", invalid + "1", 0},
      {"leading blank in USERID", " BRAVO", "BPW", "1024", "", invalid + "1", 0},
      {"dot in password", "BRAVO", "B.PW", "1024", "", invalid + "2", 1},
      {"dot in auto IPL", "BRAVO", "BPW", "1024", "TW.S", invalid + "4", 3},
      {"star in auto IPL", "BRAVO", "BPW", "1024", "*", invalid + "4", 3},
      {"blank inside auto IPL", "BRAVO", "BPW", "1024", "TW S", invalid + "4", 3},
      {"USERID before auto IPL", "BR.AVO", "BPW", "1024", "TW.S", invalid + "1", 0},
  };
  const auto original = configuration.userTable;
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows that record change BRAVO's entry, so each row starts again from the saved table;
    // otherwise a new USERID or password would leak into the next case.
    configuration.userTable = original;
    const std::string keys = typeOver(c.userId, c.password, c.storage, c.ipl) + "{Enter}";
    if (c.message.empty()) {
      EXPECT_EQ(run(screens::userEnvironmentScreen, keys), Route::UserFunctionSelection);
      const config::Entry recorded = configuration.entry(bravo, 0);
      EXPECT_EQ(recorded[config::env::userId], padTo(c.userId, 8));
      EXPECT_EQ(recorded[config::env::logonPassword], padTo(c.password, 8));
      EXPECT_EQ(recorded[config::env::storageSize], padTo(c.storage, 4));
      EXPECT_EQ(recorded[config::env::autoIplEnvironment], padTo(c.ipl, 8));
      // A recorded entry has already left the screen, so there is no message or cursor to check.
      continue;
    }
    runUntilWaiting(screens::userEnvironmentScreen, keys);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(cursor(), fieldStart(c.field));
    // A refusal must leave the whole table alone, including fields that passed their own check.
    EXPECT_EQ(configuration.userTable, original);
    EXPECT_EQ(field(0), padTo(c.userId, 8)) << "typed texts stay";
    EXPECT_EQ(field(2), padTo(c.storage, 4));
  }
}

TEST_F(UserEnvironment, OtherFunctionKeysKeepTheTextsAndGoBackToTheFirstField) {
  runUntilWaiting(screens::userEnvironmentScreen, "{Tab}{Tab}2048{F1}");
  EXPECT_EQ(field(2), "2048");
  EXPECT_EQ(cursor(), fieldStart(0));
  // The F9 in the middle must not lose the typed 2048, because the ENTER after it records what the
  // field still holds.
  EXPECT_EQ(run(screens::userEnvironmentScreen, "{Tab}{Tab}2048{F9}{Enter}"),
            Route::UserFunctionSelection);
  EXPECT_EQ(configuration.entry(bravo, 0)[config::env::storageSize], "2048");
}

TEST_F(UserEnvironment, F3AndF5LeaveWithoutRecording) {
  const auto original = configuration.userTable;
  // Eight characters fill the USERID field completely, so a wrongly recorded change would show up
  // in the table comparison.
  EXPECT_EQ(run(screens::userEnvironmentScreen, "XXXXXXXX{F3}"), Route::ShowMenu);
  EXPECT_EQ(run(screens::userEnvironmentScreen, "XXXXXXXX{F5}"), Route::UserFunctionSelection);
  EXPECT_EQ(configuration.userTable, original);
  EXPECT_EQ(session.currentUser, bravo);
}

// Scrolling goes to the nearest used slot in either direction: F8 from slot 1 skips the free slot
// 2 and stops at 3.
TEST_F(UserEnvironment, ScrollingDropsChangesAndReloadsWithoutRedrawing) {
  const auto original = configuration.userTable;
  // A refused ENTER leaves its message; it is still there after the scroll, so the panel was not
  // drawn again.
  runUntilWaiting(screens::userEnvironmentScreen, "ALPHA{Enter}{F8}");
  EXPECT_EQ(message(), "Duplicate USERID. This ID already exists");
  EXPECT_EQ(session.currentUser, 3);
  EXPECT_EQ(title(), "ECHO    ");
  EXPECT_EQ(field(0), "ECHO    ");
  // ECHO was added without a password argument, so this is the fixture's own value; the typed
  // ALPHA is gone from field 1 as well.
  EXPECT_EQ(field(1), "PW      ");
  EXPECT_EQ(cursor(), fieldStart(0));
  EXPECT_EQ(configuration.userTable, original);

  // No wrap at either end.
  runUntilWaiting(screens::userEnvironmentScreen, "{F8}");
  EXPECT_EQ(title(), "ECHO    ");
  EXPECT_EQ(session.currentUser, 3);
  // Starting from slot 3, the first F7 reaches slot 1, the second slot 0, and the third finds no
  // user below and stays.
  runUntilWaiting(screens::userEnvironmentScreen, "{F7}{F7}{F7}");
  EXPECT_EQ(title(), "ALPHA   ");
  EXPECT_EQ(field(1), "APW     ");
  EXPECT_EQ(session.currentUser, 0);
}

TEST_F(UserEnvironment, DeleteAnsweredNoShowsTheStoredValuesAgain) {
  // Eight blanks clear the USERID, which asks for deletion, and the cursor moves on so that XXXX
  // lands in the password. That gives the test a changed text which must be dropped after the
  // answer N.
  runUntilWaiting(screens::userEnvironmentScreen, "        XXXX{Enter}");
  EXPECT_EQ(message(), "Deleting user BRAVO   - ARE YOU SURE? Y/N");

  const auto original = configuration.userTable;
  // F8 comes while the question is open and must be ignored; if it scrolled, the session would end
  // on slot 3. The small n counts as N.
  runUntilWaiting(screens::userEnvironmentScreen, "        XXXX{Enter}{F8}n");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(field(0), "BRAVO   ");
  EXPECT_EQ(field(1), "BPW     ");
  EXPECT_EQ(cursor(), fieldStart(0));
  EXPECT_EQ(configuration.userTable, original);
  EXPECT_EQ(session.currentUser, bravo) << "a function key does not answer the question";
}

TEST_F(UserEnvironment, ConfirmedDeleteFreesTheSlotWithAllItsEntries) {
  // Adds 26 devices, minidisks 110 to 122 and links 210 to 222, so that clearing only one kind or
  // only the first few entries would be noticed.
  for (int n = 0; n < 13; ++n) {
    addMinidisk(bravo, "1" + std::to_string(10 + n));
    addLink(bravo, "ALPHA", "191", "2" + std::to_string(10 + n));
  }
  const auto alpha = configuration.userTable[0];
  EXPECT_EQ(run(screens::userEnvironmentScreen, "        {Enter}y"), Route::UserSelection);
  EXPECT_FALSE(configuration.slotUsed(bravo));
  for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e)
    EXPECT_EQ(configuration.entry(bravo, e)[config::device::deviceKind], "") << e;
  // Fields 0 to 6 of the environment entry must be empty too, or a later user of the slot would
  // inherit old values.
  for (int f = 0; f <= 6; ++f) EXPECT_EQ(configuration.entry(bravo, 0)[f], "") << f;
  EXPECT_EQ(configuration.userTable[0], alpha);
  EXPECT_EQ(config::usedSlots(configuration), (std::vector<int>{0, 3}));
}

TEST_F(UserEnvironment, NewUserLeftBlankAsksWithNothingBetween) {
  // `addUser()` hands out the first free slot, here 2, but a slot without a USERID does not yet
  // count as used.
  session.currentUser = configuration.addUser();
  ASSERT_EQ(session.currentUser, 2);
  runUntilWaiting(screens::userEnvironmentScreen, "{Enter}");
  EXPECT_EQ(message(), "Deleting user - ARE YOU SURE? Y/N");
  EXPECT_EQ(title(), "\u2219       ") << "no USERID yet: the panel's position marker stays";

  // Answering N reloads the stored values, which are blank for this slot, so the typed XYZ
  // disappears.
  runUntilWaiting(screens::userEnvironmentScreen, "{Tab}XYZ{Enter}N");
  EXPECT_EQ(field(0), std::string(8, ' '));
  EXPECT_EQ(field(1), std::string(8, ' '));

  const auto before = configuration.userTable;
  // Confirming for a slot that was never recorded frees nothing: the route is that of a real
  // deletion, but the table stays as it was.
  EXPECT_EQ(run(screens::userEnvironmentScreen, "{Enter}Y"), Route::UserSelection);
  EXPECT_EQ(config::usedSlots(configuration), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(configuration.userTable, before);
}

TEST_F(UserEnvironment, RecordingMakesANewUserOfTheFreeSlot) {
  session.currentUser = configuration.addUser();
  EXPECT_EQ(run(screens::userEnvironmentScreen, typeOver("FOXTROT", "FPW", "256", "") + "{Enter}"),
            Route::UserFunctionSelection);
  // The recorded USERID is what makes slot 2 count as used.
  EXPECT_EQ(config::usedSlots(configuration), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(configuration.userId(2), "FOXTROT ");
}

// A minidisk file carries its user's USERID in its name, and END looks only at minidisks marked
// changed: a renamed user's minidisks must be looked at again under the new name.
TEST_F(UserEnvironment, RenamingAUserMarksItsMinidisksChanged) {
  const int disk1 = addMinidisk(bravo, "191");
  const int link = addLink(bravo, "ALPHA", "191", "192");
  const int disk2 = addMinidisk(bravo, "193");
  // Has the same address as BRAVO's first disk but belongs to slot 0, which shows that marking
  // goes by slot and not by address.
  const int other = addMinidisk(0, "191");
  // Clears the marks first, so a mark found later can only come from the screen.
  for (int slot : {0, bravo})
    for (int e : config::devicesOfKind(configuration, slot, "M"))
      configuration.entry(slot, e)[config::device::changedMark] = "";  // as loaded from the file
  const auto linkBefore = configuration.entry(bravo, link);

  // Same USERID, other values changed: the files keep their names.
  run(screens::userEnvironmentScreen, "{Tab}NEWPW{Enter}");
  EXPECT_EQ(configuration.entry(bravo, disk1)[config::device::changedMark], "");

  // A refused rename marks nothing.
  runUntilWaiting(screens::userEnvironmentScreen, "ALPHA{Enter}");
  EXPECT_EQ(configuration.entry(bravo, disk1)[config::device::changedMark], "");

  run(screens::userEnvironmentScreen, "BRAVO2{Enter}");
  EXPECT_EQ(configuration.userId(bravo), "BRAVO2  ");
  EXPECT_EQ(configuration.entry(bravo, disk1)[config::device::changedMark], "C");
  EXPECT_EQ(configuration.entry(bravo, disk2)[config::device::changedMark], "C");
  // Links carry no mark for a rename, so the whole entry must be equal to its earlier state.
  EXPECT_EQ(configuration.entry(bravo, link), linkBefore);
  EXPECT_EQ(configuration.entry(0, other)[config::device::changedMark], "");
}

}  // namespace
