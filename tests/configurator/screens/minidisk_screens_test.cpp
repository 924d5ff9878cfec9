#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "configurator/forms/panels.h"
#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;
namespace device = config::device;

constexpr int kEntryFields = 6;  // the minidisk fields the update screen shows, from entry field 1

const forms::PanelField& updateField(int index) {
  return forms::panel(forms::PanelId::MinidiskUpdate).fields[index];
}

std::string typedFields(const std::array<std::string_view, kEntryFields>& texts) {
  return screens_testing::typedFields(forms::PanelId::MinidiskUpdate, texts);
}

class MinidiskScreens : public ScreenTest {
 protected:
  std::pair<int, int> fieldStart(int index) const {
    return screens_testing::fieldStart(forms::PanelId::MinidiskUpdate, index);
  }
  // The directory listing of C:, to show that nothing on the drive changed.
  std::set<std::string> filesOnC() const {
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(machine.c.path()))
      names.insert(file.path().filename().string());
    return names;
  }
};

// ---- Minidisk update: the checks ----

struct UpdateCase {
  const char* name;
  std::array<std::string_view, kEntryFields> texts;  // address, drive, blocks, mode, read, write
  const char* message;                               // empty: recorded
  int field;                                         // where the cursor waits after a refusal
};

constexpr const char* kBlocksMessage = "Invalid, value too large, or leading blank in Field 3";
constexpr const char* kAddressMessage = "Invalid Device Address in Field 1";
constexpr const char* kDuplicate191 = "Duplicate device address. This user has another 191";

const UpdateCase kUpdateCases[] = {
    {"drive A at its limit", {"200", "A", "708", "W", "", ""}, "", 0},
    {"drive A above it", {"200", "A", "709", "W", "", ""}, kBlocksMessage, 2},
    {"drive B above it", {"200", "B", "709", "W", "", ""}, kBlocksMessage, 2},
    {"drive C at its limit", {"200", "C", "20480", "R", "", ""}, "", 0},
    {"drive C above it", {"200", "C", "20481", "W", "", ""}, kBlocksMessage, 2},
    {"five digits do not wrap into range", {"200", "D", "70000", "W", "", ""}, kBlocksMessage, 2},
    {"no blocks", {"200", "C", "0", "W", "", ""}, kBlocksMessage, 2},
    {"blank size", {"200", "C", "", "W", "", ""}, kBlocksMessage, 2},
    {"leading blank in the size", {"200", "C", " 100", "W", "", ""}, kBlocksMessage, 2},
    {"letter in the size", {"200", "C", "1A", "W", "", ""}, kBlocksMessage, 2},
    {"address not hexadecimal", {"19G", "C", "100", "W", "", ""}, kAddressMessage, 0},
    {"blank in the address", {"19 ", "C", "100", "W", "", ""}, kAddressMessage, 0},
    {"drive E", {"200", "E", "100", "W", "", ""}, "Invalid Drive ID in Field 2", 1},
    {"mode X", {"200", "C", "100", "X", "", ""}, "Must be W or R in Field 4", 3},
    {"dot in the read password",
     {"200", "C", "100", "W", "A.B", ""},
     "Invalid characters or leading blank/s in field  5",
     4},
    {"blank inside the write password",
     {"200", "C", "100", "W", "READ", "WR TE"},
     "Invalid characters or leading blank/s in field  6",
     5},
    {"address of another minidisk", {"191", "C", "100", "W", "", ""}, kDuplicate191, 0},
    {"own address of a link",
     {"192", "C", "100", "W", "", ""},
     "Duplicate device address. This user has another 192",
     0},
    {"printer address",
     {"00E", "C", "100", "W", "", ""},
     "Duplicate device address. This user has another 00E",
     0},
    {"terminal address",
     {"01F", "C", "100", "W", "", ""},
     "Duplicate device address. This user has another 01F",
     0},
    {"write password without read password",
     {"200", "C", "100", "W", "", "WRITE"},
     "Read password prerequisite for write password",
     4},
    {"read password alone", {"200", "C", "100", "R", "READ", ""}, "", 0},
    {"both passwords", {"200", "C", "100", "W", "READ", "WRITE"}, "", 0},
    // Only the first failure counts: field checks, then the address clash, then the passwords.
    {"bad drive before a clash",
     {"191", "E", "100", "W", "", ""},
     "Invalid Drive ID in Field 2",
     1},
    {"clash before the passwords", {"191", "C", "100", "W", "", "WRITE"}, kDuplicate191, 0},
};

TEST_F(MinidiskScreens, UpdateChecksFieldsInOrderAndRecordsOnlyValidOnes) {
  int slot = addUser("MAINT");
  addMinidisk(slot, "191");
  addLink(slot, "OTHER", "191", "192");
  for (const UpdateCase& c : kUpdateCases) {
    SCOPED_TRACE(c.name);
    configuration.entry(slot, 3)[device::deviceKind].clear();
    session.currentUser = slot;
    session.currentDevice = configuration.addDevice(slot, true);
    ASSERT_EQ(session.currentDevice, 3);
    std::string keys = typedFields(c.texts);
    if (*c.message == '\0') {
      EXPECT_EQ(run(screens::minidiskUpdateScreen, keys), Route::MinidiskList);
      const config::Entry& e = configuration.entry(slot, 3);
      for (int i = 0; i < kEntryFields; ++i)
        EXPECT_EQ(e[1 + i], config::padTo(c.texts[i], updateField(i).width()));
      EXPECT_EQ(e[device::deviceKind], "M");
      EXPECT_EQ(e[device::changedMark], "C");
    } else {
      runUntilWaiting(screens::minidiskUpdateScreen, keys);
      EXPECT_EQ(message(), c.message);
      EXPECT_EQ(cursor(), fieldStart(c.field));
      EXPECT_EQ(kindOf(slot, 3), "");
    }
  }
}

TEST_F(MinidiskScreens, RecordingAMinidiskAtItsOwnAddressIsNoClashAndMarksItChanged) {
  int slot = addUser("MAINT");
  int entry = addMinidisk(slot, "191", "C", "100");
  configuration.entry(slot, entry)[device::changedMark] = "";  // as loaded from the file
  session.currentUser = slot;
  session.currentDevice = entry;
  // The size typed over the stored one: the cursor starts on field 1.
  EXPECT_EQ(run(screens::minidiskUpdateScreen, "{Tab}{Tab}250  {Enter}"), Route::MinidiskList);
  const config::Entry& e = configuration.entry(slot, entry);
  EXPECT_EQ(e[device::virtualAddress], "191");
  EXPECT_EQ(e[device::blockCount], "250  ");
  EXPECT_EQ(e[device::changedMark], "C");
  EXPECT_EQ(e[device::deviceKind], "M");
}

TEST_F(MinidiskScreens, UpdateShowsTheStoredMinidiskUnderTheUsersTitle) {
  int slot = addUser("MAINT");
  addLink(slot, "OTHER", "191", "192");
  int entry = addMinidisk(slot, "191", "A", "708", "R");
  configuration.entry(slot, entry)[device::readSharePassword] = "READ    ";
  session.currentUser = slot;
  session.currentDevice = entry;
  runUntilWaiting(screens::minidiskUpdateScreen, "");
  EXPECT_EQ(cells(1, 70, 8), "MAINT   ");
  const std::array<std::string, kEntryFields> shown = {"191", "A",        "708  ",
                                                       "R",   "READ    ", "        "};
  for (int i = 0; i < kEntryFields; ++i)
    EXPECT_EQ(cells(updateField(i).row, updateField(i).firstColumn, updateField(i).width()),
              shown[i])
        << "field " << i + 1;
  EXPECT_EQ(cursor(), fieldStart(0));
}

TEST_F(MinidiskScreens, OtherFunctionKeysKeepTheTypedTextsAndGoBackToField1) {
  int slot = addUser("MAINT");
  session.currentUser = slot;
  session.currentDevice = addMinidisk(slot, "191");
  runUntilWaiting(screens::minidiskUpdateScreen, "{Tab}D{F2}{F9}");
  EXPECT_EQ(cells(7, 15, 1), "D");
  EXPECT_EQ(cursor(), fieldStart(0));
  EXPECT_EQ(configuration.entry(slot, 1)[device::driveId], "C");
}

// ---- Minidisk update: moving and leaving ----

TEST_F(MinidiskScreens, F7AndF8MoveBetweenMinidisksOnlyAndStopAtBothEnds) {
  int slot = addUser("MAINT");
  int first = addMinidisk(slot, "191");
  addLink(slot, "OTHER", "191", "192");
  int last = addMinidisk(slot, "193");
  session.currentUser = slot;
  session.currentDevice = first;
  // A typed address is dropped by every move, as nothing is recorded.
  const struct {
    const char* keys;
    int entry;
    const char* shown;
  } moves[] = {
      {"999{F7}", first, "191"},
      {"999{F8}", last, "193"},
      {"999{F8}", last, "193"},
      {"{F7}", first, "191"},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.keys);
    runUntilWaiting(screens::minidiskUpdateScreen, move.keys);
    EXPECT_EQ(session.currentDevice, move.entry);
    EXPECT_EQ(cells(6, 27, 3), move.shown);
  }
  EXPECT_EQ(configuration.entry(slot, first)[device::virtualAddress], "191");
  EXPECT_EQ(configuration.entry(slot, last)[device::virtualAddress], "193");
}

TEST_F(MinidiskScreens, APreparedEntryLeftWithoutRecordingStaysFree) {
  const struct {
    const char* keys;
    Route route;
  } ways[] = {
      {"{F3}", Route::ShowMenu},
      {"{F5}", Route::MinidiskList},
      {"{F7}{F5}", Route::MinidiskList},
      {"{F8}{F5}", Route::MinidiskList},
  };
  int slot = addUser("MAINT");
  addMinidisk(slot, "191");
  session.currentUser = slot;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.keys);
    EXPECT_EQ(run(screens::minidiskListScreen, "{Enter}"), Route::MinidiskUpdate);
    EXPECT_EQ(session.currentDevice, 2);
    EXPECT_EQ(run(screens::minidiskUpdateScreen, std::string("200C100  W") + way.keys), way.route);
    EXPECT_EQ(kindOf(slot, 2), "");
  }
}

// ---- Deleting ----

TEST_F(MinidiskScreens, DeleteAnsweredNoBringsTheStoredValuesBack) {
  int slot = addUser("MAINT");
  session.currentUser = slot;
  session.currentDevice = addMinidisk(slot, "191", "C");
  runUntilWaiting(screens::minidiskUpdateScreen, "   D{Enter}");
  EXPECT_EQ(message(), "Deleting minidisk 191 - ARE YOU SURE? Y/N");
  runUntilWaiting(screens::minidiskUpdateScreen, "   D{Enter}n");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(cells(6, 27, 3), "191");
  EXPECT_EQ(cells(7, 15, 1), "C");
  EXPECT_EQ(cursor(), fieldStart(0));
  EXPECT_EQ(kindOf(slot, 1), "M");
}

TEST_F(MinidiskScreens, ConfirmedDeleteFreesTheEntryOnly) {
  int slot = addUser("MAINT");
  int entry = addMinidisk(slot, "191", "C", "100");
  session.currentUser = slot;
  session.currentDevice = entry;
  config::Entry before = configuration.entry(slot, entry);
  machine.c.write("MINIDISK.DAT", "contents");
  EXPECT_EQ(run(screens::minidiskUpdateScreen, "   {Enter}y"), Route::MinidiskList);
  config::Entry expected = before;
  expected[device::deviceKind] = "";
  EXPECT_EQ(configuration.entry(slot, entry), expected);
  EXPECT_EQ(filesOnC(), std::set<std::string>{"MINIDISK.DAT"});
  EXPECT_EQ(machine.c.read("MINIDISK.DAT"), "contents");
}

TEST_F(MinidiskScreens, DeletingANewEntryAsksWithAnEmptyAddress) {
  int slot = addUser("MAINT");
  session.currentUser = slot;
  EXPECT_EQ(run(screens::minidiskListScreen, "{Enter}"), Route::MinidiskUpdate);
  runUntilWaiting(screens::minidiskUpdateScreen, "{Enter}");
  EXPECT_EQ(message(), "Deleting minidisk  - ARE YOU SURE? Y/N");
  EXPECT_EQ(run(screens::minidiskUpdateScreen, "{Enter}Y"), Route::MinidiskList);
  EXPECT_EQ(kindOf(slot, session.currentDevice), "");
}

// ---- Minidisk list ----

TEST_F(MinidiskScreens, ListShowsTheUsersMinidisksInEntryOrder) {
  int slot = addUser("MAINT");
  addMinidisk(slot, "191");
  addLink(slot, "OTHER", "191", "192");
  addMinidisk(slot, "193");
  addMinidisk(slot, "194");
  session.currentUser = slot;
  runUntilWaiting(screens::minidiskListScreen, "");
  EXPECT_EQ(cells(1, 64, 8), "MAINT   ");
  EXPECT_EQ(cells(11, 9, 5), "  191");   // field 1 blank, position 1
  EXPECT_EQ(cells(11, 26, 5), "  193");  // field 2 blank, position 2
  EXPECT_EQ(cells(12, 9, 5), "  194");
  EXPECT_EQ(cells(12, 26, 5), "     ");  // no fourth minidisk: no markers left either
  EXPECT_EQ(cells(23, 26, 5), "     ");
  EXPECT_EQ(cursor(), std::make_pair(4, 53));
}

TEST_F(MinidiskScreens, ListLineOpensItsMinidiskAndEmptyLinesDoNothing) {
  int slot = addUser("MAINT");
  addMinidisk(slot, "191");
  addLink(slot, "OTHER", "191", "192");
  int second = addMinidisk(slot, "193");
  session.currentUser = slot;
  session.currentDevice = 1;
  // Line 3 is empty; function keys the screen does not use are ignored.
  runUntilWaiting(screens::minidiskListScreen, "{Down}{Down}{Down}{Enter}{F1}{F10}");
  EXPECT_EQ(session.currentDevice, 1);
  EXPECT_EQ(cursor(), std::make_pair(4, 53));
  EXPECT_EQ(run(screens::minidiskListScreen, "{Down}{Down}{Enter}"), Route::MinidiskUpdate);
  EXPECT_EQ(session.currentDevice, second);
  EXPECT_EQ(run(screens::minidiskListScreen, "{F3}"), Route::ShowMenu);
  EXPECT_EQ(run(screens::minidiskListScreen, "{F5}"), Route::UserFunctionSelection);
}

TEST_F(MinidiskScreens, NewMinidiskTakesTheFirstFreeEntryAndItsLineInEntryOrder) {
  int slot = addUser("MAINT");
  addMinidisk(slot, "191");
  addLink(slot, "OTHER", "191", "192");
  int freed = addMinidisk(slot, "300", "D", "999", "R");
  addMinidisk(slot, "194");
  configuration.entry(slot, freed)[device::deviceKind] = "";  // deleted earlier
  session.currentUser = slot;
  EXPECT_EQ(run(screens::minidiskListScreen, "{Enter}"), Route::MinidiskUpdate);
  EXPECT_EQ(session.currentDevice, 3);
  // Every field of the free entry was emptied, the changed mark too.
  EXPECT_EQ(configuration.entry(slot, 3), config::Entry{});
  EXPECT_EQ(follow(Route::MinidiskUpdate, typedFields({"195", "C", "100", "W", "", ""})),
            Route::MinidiskList);
  EXPECT_EQ(kindOf(slot, 3), "M");
  EXPECT_EQ(cells(11, 11, 3), "191");
  EXPECT_EQ(cells(11, 28, 3), "195");
  EXPECT_EQ(cells(12, 11, 3), "194");
}

TEST_F(MinidiskScreens, FullDeviceTableRefusesANewMinidisk) {
  int slot = addUser("MAINT");
  for (int i = 0; i < 20; ++i) addMinidisk(slot, config::padTo(std::to_string(100 + i), 3));
  for (int i = 0; i < 6; ++i) addLink(slot, "OTHER", "191", std::to_string(200 + i));
  session.currentUser = slot;
  session.currentDevice = 1;
  config::UserRecord before = configuration.userTable[slot];
  runUntilWaiting(screens::minidiskListScreen, "{Enter}");
  EXPECT_EQ(message(), "Exceeding maximum of 26 minidisks and/or links");
  EXPECT_EQ(cursor(), std::make_pair(4, 53));
  EXPECT_EQ(session.currentDevice, 1);
  EXPECT_EQ(configuration.userTable[slot], before);
}

// The last entry is a place like the others: with 25 taken, a new minidisk gets entry 26.
TEST_F(MinidiskScreens, WithTwentyFiveEntriesTakenANewMinidiskGetsTheLast) {
  int slot = addUser("MAINT");
  for (int i = 0; i < 19; ++i) addMinidisk(slot, std::to_string(100 + i));
  for (int i = 0; i < 6; ++i) addLink(slot, "OTHER", "191", std::to_string(200 + i));
  session.currentUser = slot;
  EXPECT_EQ(run(screens::minidiskListScreen, "{Enter}"), Route::MinidiskUpdate);
  EXPECT_EQ(session.currentDevice, 26);
  EXPECT_EQ(follow(Route::MinidiskUpdate, typedFields({"300", "D", "50", "R", "", ""})),
            Route::MinidiskList);
  EXPECT_EQ(kindOf(slot, 26), "M");
  EXPECT_EQ(configuration.entry(slot, 26)[device::virtualAddress], "300");
  EXPECT_EQ(configuration.entry(slot, 26)[device::changedMark], "C");
}

TEST_F(MinidiskScreens, F7AndF8ChangeTheUserAndRebuildTheList) {
  int first = addUser("FIRSTUSR");
  addMinidisk(first, "191");
  addMinidisk(first, "192");
  addMinidisk(first, "193");
  addUser("GONE");
  int last = addUser("B");
  addMinidisk(last, "291");
  configuration.userId(1).clear();  // a free slot between them is skipped
  session.currentUser = first;

  runUntilWaiting(screens::minidiskListScreen, "{F7}");
  EXPECT_EQ(session.currentUser, first);
  EXPECT_EQ(cells(11, 11, 3), "191");

  runUntilWaiting(screens::minidiskListScreen, "{F8}");
  EXPECT_EQ(session.currentUser, last);
  EXPECT_EQ(cells(1, 64, 8), "B       ");
  EXPECT_EQ(cells(11, 11, 3), "291");
  EXPECT_EQ(cells(11, 28, 3), "   ");
  EXPECT_EQ(cells(12, 11, 3), "   ");

  runUntilWaiting(screens::minidiskListScreen, "{F8}");
  EXPECT_EQ(session.currentUser, last);

  // The line choice follows the rebuilt list.
  EXPECT_EQ(run(screens::minidiskListScreen, "{F7}{Down}{Down}{Down}{Enter}"),
            Route::MinidiskUpdate);
  EXPECT_EQ(session.currentUser, first);
  EXPECT_EQ(session.currentDevice, 3);
}

}  // namespace
