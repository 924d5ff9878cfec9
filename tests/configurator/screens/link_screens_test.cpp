#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "configurator/forms/panels.h"
#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;
namespace device = config::device;

constexpr int kEntryFields = 4;  // the link fields the update screen shows, from entry field 1

const forms::PanelField& updateField(int index) {
  return forms::panel(forms::PanelId::LinkUpdate).fields[index];
}

std::string typedFields(const std::array<std::string_view, kEntryFields>& texts) {
  return screens_testing::typedFields(forms::PanelId::LinkUpdate, texts);
}

class LinkScreens : public ScreenTest {
 protected:
  std::pair<int, int> fieldStart(int index) const {
    return screens_testing::fieldStart(forms::PanelId::LinkUpdate, index);
  }
};

// ---- Link update: the checks ----

struct UpdateCase {
  const char* name;
  std::array<std::string_view, kEntryFields> texts;  // owner, owner's address, own address, mode
  const char* message;                               // empty: recorded
  int field;                                         // where the cursor waits after a refusal
};

constexpr const char* kOwnerMessage = "Invalid characters or leading blank/s in field  1";

const UpdateCase kUpdateCases[] = {
    {"owner's minidisk under a second own address", {"OWNER", "191", "193", "R"}, "", 0},
    {"owner not defined anywhere", {"NOBODY", "300", "193", "W"}, "", 0},
    {"owner blank", {"", "191", "193", "R"}, "Please Provide ID in Field 1", 0},
    {"owner's address 19G", {"OWNER", "19G", "193", "R"}, "Invalid Device Address in Field 2", 1},
    {"own address 19G", {"OWNER", "191", "19G", "R"}, "Invalid Device Address in Field 3", 2},
    {"own address with a blank",
     {"OWNER", "191", "19 ", "R"},
     "Invalid Device Address in Field 3",
     2},
    {"mode X", {"OWNER", "191", "193", "X"}, "Must be W or R in Field 4", 3},
    {"dot in the owner", {"OWN.ER", "191", "193", "R"}, kOwnerMessage, 0},
    {"blank inside the owner", {"OW NER", "191", "193", "R"}, kOwnerMessage, 0},
    {"leading blank in the owner", {" OWNER", "191", "193", "R"}, kOwnerMessage, 0},
    {"own address of a minidisk",
     {"OWNER", "191", "191", "R"},
     "Duplicate device address. This user has another 191",
     2},
    {"own address of another link",
     {"OWNER", "192", "192", "R"},
     "Duplicate device address. This user has another 192",
     2},
    {"terminal address",
     {"OWNER", "191", "01F", "R"},
     "Duplicate device address. This user has another 01F",
     2},
    {"printer address",
     {"OWNER", "191", "00E", "R"},
     "Duplicate device address. This user has another 00E",
     2},
    // Only the first failure counts: the field checks, then the owner's characters, then the
    // address clash.
    {"mode before the owner's characters",
     {"OWN.ER", "191", "193", "X"},
     "Must be W or R in Field 4",
     3},
    {"owner's characters before a clash", {"OWN.ER", "191", "191", "R"}, kOwnerMessage, 0},
};

TEST_F(LinkScreens, UpdateChecksFieldsInOrderAndRecordsOnlyValidOnes) {
  int slot = addUser("MAINT");
  addMinidisk(slot, "191");
  addLink(slot, "OWNER", "191", "192");
  for (const UpdateCase& c : kUpdateCases) {
    SCOPED_TRACE(c.name);
    configuration.entry(slot, 3)[device::deviceKind].clear();
    session.currentUser = slot;
    session.currentDevice = configuration.addDevice(slot, false);
    ASSERT_EQ(session.currentDevice, 3);
    std::string keys = typedFields(c.texts);
    if (*c.message == '\0') {
      EXPECT_EQ(run(screens::linkUpdateScreen, keys), Route::LinkList);
      const config::Entry& e = configuration.entry(slot, 3);
      for (int i = 0; i < kEntryFields; ++i)
        EXPECT_EQ(e[1 + i], config::padTo(c.texts[i], updateField(i).width()));
      EXPECT_EQ(e[device::deviceKind], "L");
    } else {
      runUntilWaiting(screens::linkUpdateScreen, keys);
      EXPECT_EQ(message(), c.message);
      EXPECT_EQ(cursor(), fieldStart(c.field));
      EXPECT_EQ(kindOf(slot, 3), "");
    }
  }
}

TEST_F(LinkScreens, UpdateShowsTheStoredLinkAndRecordsItAtItsOwnAddress) {
  int slot = addUser("MAINT");
  int entry = addLink(slot, "OWNER", "191", "192", "R");
  session.currentUser = slot;
  session.currentDevice = entry;
  runUntilWaiting(screens::linkUpdateScreen, "");
  EXPECT_EQ(cells(1, 66, 8), "MAINT   ");
  EXPECT_EQ(cells(7, 22, 8), "OWNER   ");
  EXPECT_EQ(cells(9, 30, 3), "191");
  EXPECT_EQ(cells(11, 27, 3), "192");
  EXPECT_EQ(cells(13, 21, 1), "R");
  EXPECT_EQ(cursor(), fieldStart(0));
  EXPECT_EQ(run(screens::linkUpdateScreen, "{Up}W{Enter}"), Route::LinkList);
  EXPECT_EQ(configuration.entry(slot, entry)[device::linkAccessMode], "W");
  EXPECT_EQ(configuration.entry(slot, entry)[device::changedMark], "");  // END ignores it on links
}

TEST_F(LinkScreens, RecordingALinkLeavesTheChangedMarkAlone) {
  int slot = addUser("MAINT");
  int reused = addMinidisk(slot, "191");  // changed mark "C"
  configuration.entry(slot, reused)[device::deviceKind] = "";
  session.currentUser = slot;
  EXPECT_EQ(run(screens::linkListScreen, "{Enter}"), Route::LinkUpdate);
  EXPECT_EQ(session.currentDevice, reused);
  EXPECT_EQ(run(screens::linkUpdateScreen, typedFields({"OWNER", "191", "191", "R"})),
            Route::LinkList);
  EXPECT_EQ(kindOf(slot, reused), "L");
  EXPECT_EQ(configuration.entry(slot, reused)[device::changedMark], "C");
}

// ---- Link update: moving and leaving ----

TEST_F(LinkScreens, F7AndF8MoveBetweenLinksOnlyAndStopAtBothEnds) {
  int slot = addUser("MAINT");
  int first = addLink(slot, "FIRST", "191", "201");
  addMinidisk(slot, "191");
  int last = addLink(slot, "LAST", "192", "202");
  session.currentUser = slot;
  session.currentDevice = first;
  const struct {
    const char* keys;
    int entry;
    const char* shown;
  } moves[] = {
      {"OTHER{F7}", first, "FIRST   "},
      {"OTHER{F8}", last, "LAST    "},
      {"OTHER{F8}", last, "LAST    "},
      {"{F7}", first, "FIRST   "},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.keys);
    runUntilWaiting(screens::linkUpdateScreen, move.keys);
    EXPECT_EQ(session.currentDevice, move.entry);
    EXPECT_EQ(cells(7, 22, 8), move.shown);
    EXPECT_EQ(cells(11, 27, 3), move.entry == first ? "201" : "202");
  }
  EXPECT_EQ(configuration.entry(slot, first)[device::ownerUserId], "FIRST   ");
  EXPECT_EQ(configuration.entry(slot, last)[device::ownerUserId], "LAST    ");
}

TEST_F(LinkScreens, APreparedEntryLeftWithoutRecordingStaysFree) {
  const struct {
    const char* keys;
    Route route;
  } ways[] = {
      {"{F3}", Route::ShowMenu},
      {"{F5}", Route::LinkList},
      {"{F7}{F5}", Route::LinkList},
      {"{F8}{F5}", Route::LinkList},
  };
  int slot = addUser("MAINT");
  addLink(slot, "OWNER", "191", "201");
  session.currentUser = slot;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.keys);
    EXPECT_EQ(run(screens::linkListScreen, "{Enter}"), Route::LinkUpdate);
    EXPECT_EQ(session.currentDevice, 2);
    EXPECT_EQ(run(screens::linkUpdateScreen, std::string("OWNER   191202R") + way.keys), way.route);
    EXPECT_EQ(kindOf(slot, 2), "");
  }
}

// ---- Deleting ----

TEST_F(LinkScreens, DeleteAsksWithoutABlankBeforeTheDashAndNoBringsTheLinkBack) {
  int slot = addUser("MAINT");
  int entry = addLink(slot, "OWNER", "191", "201");
  session.currentUser = slot;
  session.currentDevice = entry;
  runUntilWaiting(screens::linkUpdateScreen, "OTHER{Down}{Down}   {Enter}");
  EXPECT_EQ(message(), "Deleting link 201- ARE YOU SURE? Y/N");
  runUntilWaiting(screens::linkUpdateScreen, "OTHER{Down}{Down}   {Enter}N");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(cells(7, 22, 8), "OWNER   ");
  EXPECT_EQ(cells(11, 27, 3), "201");
  EXPECT_EQ(kindOf(slot, entry), "L");
}

TEST_F(LinkScreens, ConfirmedDeleteFreesTheEntryOnly) {
  int slot = addUser("MAINT");
  int entry = addLink(slot, "OWNER", "191", "201");
  session.currentUser = slot;
  session.currentDevice = entry;
  config::Entry expected = configuration.entry(slot, entry);
  expected[device::deviceKind] = "";
  EXPECT_EQ(run(screens::linkUpdateScreen, "{Down}{Down}   {Enter}y"), Route::LinkList);
  EXPECT_EQ(configuration.entry(slot, entry), expected);
}

TEST_F(LinkScreens, DeletingANewEntryAsksWithAnEmptyAddress) {
  int slot = addUser("MAINT");
  session.currentUser = slot;
  EXPECT_EQ(run(screens::linkListScreen, "{Enter}"), Route::LinkUpdate);
  EXPECT_EQ(run(screens::linkUpdateScreen, "{Enter}Y"), Route::LinkList);
  EXPECT_EQ(kindOf(slot, session.currentDevice), "");
  runUntilWaiting(screens::linkUpdateScreen, "{Enter}");
  EXPECT_EQ(message(), "Deleting link - ARE YOU SURE? Y/N");
}

// ---- Link list ----

TEST_F(LinkScreens, ListShowsEachLinksOwnerInItsFieldAndTheAddressBeside) {
  int slot = addUser("MAINT");
  addLink(slot, "OWNER", "191", "201");
  addMinidisk(slot, "191");
  addLink(slot, "SECOND", "19A", "202");
  addLink(slot, "THIRD", "19B", "203");
  session.currentUser = slot;
  runUntilWaiting(screens::linkListScreen, "");
  EXPECT_EQ(cells(1, 62, 8), "MAINT   ");
  EXPECT_EQ(cells(11, 8, 12), "OWNER    191");
  EXPECT_EQ(cells(11, 26, 12), "SECOND   19A");
  EXPECT_EQ(cells(12, 8, 12), "THIRD    19B");
  EXPECT_EQ(cells(12, 26, 12), std::string(12, ' '));  // no markers left on empty lines
  EXPECT_EQ(cells(23, 26, 12), std::string(12, ' '));
  EXPECT_EQ(cursor(), std::make_pair(4, 49));
}

TEST_F(LinkScreens, IdenticalLinesOpenTheirOwnEntriesAndEmptyLinesDoNothing) {
  int slot = addUser("MAINT");
  addLink(slot, "OWNER", "191", "201");
  addMinidisk(slot, "191");
  int second = addLink(slot, "OWNER", "191", "202");
  session.currentUser = slot;
  session.currentDevice = 1;
  runUntilWaiting(screens::linkListScreen, "{Down}{Down}{Down}{Enter}{F1}{F10}");
  EXPECT_EQ(cells(11, 8, 12), cells(11, 26, 12));
  EXPECT_EQ(session.currentDevice, 1);
  EXPECT_EQ(cursor(), std::make_pair(4, 49));
  EXPECT_EQ(run(screens::linkListScreen, "{Down}{Down}{Enter}"), Route::LinkUpdate);
  EXPECT_EQ(session.currentDevice, second);
  EXPECT_EQ(run(screens::linkListScreen, "{F3}"), Route::ShowMenu);
  EXPECT_EQ(run(screens::linkListScreen, "{F5}"), Route::UserFunctionSelection);
}

TEST_F(LinkScreens, NewLinkTakesTheFirstFreeEntryAndItsLineInEntryOrder) {
  int slot = addUser("MAINT");
  addMinidisk(slot, "191");
  int freed = addLink(slot, "GONE", "191", "201");
  addLink(slot, "LATER", "192", "202");
  configuration.entry(slot, freed)[device::deviceKind] = "";
  session.currentUser = slot;
  EXPECT_EQ(run(screens::linkListScreen, "{Enter}"), Route::LinkUpdate);
  EXPECT_EQ(session.currentDevice, freed);
  EXPECT_EQ(follow(Route::LinkUpdate, typedFields({"NEW", "193", "203", "W"})), Route::LinkList);
  EXPECT_EQ(kindOf(slot, freed), "L");
  EXPECT_EQ(cells(11, 8, 12), "NEW      193");
  EXPECT_EQ(cells(11, 26, 12), "LATER    192");
}

TEST_F(LinkScreens, FullDeviceTableRefusesANewLink) {
  int slot = addUser("MAINT");
  for (int i = 0; i < 20; ++i) addMinidisk(slot, std::to_string(100 + i));
  for (int i = 0; i < 6; ++i) addLink(slot, "OWNER", "191", std::to_string(200 + i));
  session.currentUser = slot;
  session.currentDevice = 1;
  config::UserRecord before = configuration.userTable[slot];
  runUntilWaiting(screens::linkListScreen, "{Enter}");
  EXPECT_EQ(message(), "Exceeding maximum of 26 minidisks and/or links");
  EXPECT_EQ(cursor(), std::make_pair(4, 49));
  EXPECT_EQ(session.currentDevice, 1);
  EXPECT_EQ(configuration.userTable[slot], before);
}

// The last entry is a place like the others: with 25 taken, a new link gets entry 26.
TEST_F(LinkScreens, WithTwentyFiveEntriesTakenANewLinkGetsTheLast) {
  int slot = addUser("MAINT");
  for (int i = 0; i < 20; ++i) addMinidisk(slot, std::to_string(100 + i));
  for (int i = 0; i < 5; ++i) addLink(slot, "OWNER", "191", std::to_string(200 + i));
  session.currentUser = slot;
  EXPECT_EQ(run(screens::linkListScreen, "{Enter}"), Route::LinkUpdate);
  EXPECT_EQ(session.currentDevice, 26);
  EXPECT_EQ(follow(Route::LinkUpdate, typedFields({"OWNER", "192", "300", "W"})), Route::LinkList);
  EXPECT_EQ(kindOf(slot, 26), "L");
  EXPECT_EQ(configuration.entry(slot, 26)[device::linkVirtualAddress], "300");
}

TEST_F(LinkScreens, F7AndF8ChangeTheUserAndRebuildTheList) {
  int first = addUser("FIRSTUSR");
  addLink(first, "OWNER", "191", "201");
  addLink(first, "OWNER", "192", "202");
  int last = addUser("B");
  addLink(last, "X", "1", "203");  // an owner's address as a file may hold it, shorter
  session.currentUser = first;

  runUntilWaiting(screens::linkListScreen, "{F7}");
  EXPECT_EQ(session.currentUser, first);
  EXPECT_EQ(cells(11, 8, 12), "OWNER    191");

  runUntilWaiting(screens::linkListScreen, "{F8}{F8}");
  EXPECT_EQ(session.currentUser, last);
  EXPECT_EQ(cells(1, 62, 8), "B       ");
  EXPECT_EQ(cells(11, 8, 12), "X        1  ");
  EXPECT_EQ(cells(11, 26, 12), std::string(12, ' '));

  EXPECT_EQ(run(screens::linkListScreen, "{F7}{Down}{Down}{Enter}"), Route::LinkUpdate);
  EXPECT_EQ(session.currentUser, first);
  EXPECT_EQ(session.currentDevice, 2);
}

}  // namespace
