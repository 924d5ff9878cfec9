// The minidisk and link screens behave alike: each case runs over both device kinds, from a table
// of what differs between them. What only one kind does is in minidisk_screens_test.cpp and
// link_screens_test.cpp.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/forms/panels.h"
#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenFunction;
namespace device = config::device;

struct UpdateCase {
  const char* name;
  std::vector<std::string_view> texts;  // the update screen's fields, from entry field 1
  const char* message;                  // empty: recorded
  int field;                            // where the cursor waits after a refusal
};

// ---- Minidisk update: address, drive, blocks, mode, read, write ----

constexpr const char* kBlocksMessage = "Invalid, value too large, or leading blank in Field 3";
constexpr const char* kAddressMessage = "Invalid Device Address in Field 1";
constexpr const char* kDuplicate191 = "Duplicate device address. This user has another 191";

const UpdateCase kMinidiskCases[] = {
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

// ---- Link update: owner, owner's address, own address, mode ----

constexpr const char* kOwnerMessage = "Invalid characters or leading blank/s in field  1";

const UpdateCase kLinkCases[] = {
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

// ---- What differs between the kinds ----

struct DeviceKind {
  const char* name;
  bool minidisk;
  const char* letter;  // the entry's device kind
  ScreenFunction list;
  ScreenFunction update;
  Route listRoute;
  Route updateRoute;
  forms::PanelId updatePanel;
  int updateTitleColumn;       // where the update screen shows the user
  int addressField;            // the update field of the device's own address; its blank deletes
  const char* toAddressField;  // keys from field 1 to it
  // Keys from field 1 that type over another field and blank the address, without ENTER.
  const char* blankAddressTypeElsewhere;
  // The question before a delete, around the address: a link's has no blank before the dash.
  const char* questionStart;
  const char* questionEnd;
  // A field changed on a stored device: the keys from field 1, ENTER, and the value recorded.
  const char* changeKeys;
  int changedField;
  const char* changedValue;
  const char* markWhenRecorded;  // the changed mark after the update screen records the device
  const char* typedNew;          // a new device's first fields typed over, without ENTER
  std::vector<std::string_view> newTexts;  // a new device's fields at address 300
  // The list screen: where it shows the user and waits, and its positions on a row.
  int listTitleColumn;
  std::pair<int, int> listCursor;
  std::array<int, 2> listColumns;
  int listWidth;
  std::span<const UpdateCase> updateCases;
};

const DeviceKind kMinidisk = {
    .name = "Minidisk",
    .minidisk = true,
    .letter = "M",
    .list = screens::minidiskListScreen,
    .update = screens::minidiskUpdateScreen,
    .listRoute = Route::MinidiskList,
    .updateRoute = Route::MinidiskUpdate,
    .updatePanel = forms::PanelId::MinidiskUpdate,
    .updateTitleColumn = 70,
    .addressField = 0,
    .toAddressField = "",
    .blankAddressTypeElsewhere = "   D",
    .questionStart = "Deleting minidisk ",
    .questionEnd = " - ARE YOU SURE? Y/N",
    .changeKeys = "{Tab}{Tab}250  {Enter}",
    .changedField = device::blockCount,
    .changedValue = "250  ",
    .markWhenRecorded = "C",
    .typedNew = "200C100  W",
    .newTexts = {"300", "C", "100", "W", "", ""},
    .listTitleColumn = 64,
    .listCursor = {4, 53},
    .listColumns = {11, 28},
    .listWidth = 3,
    .updateCases = kMinidiskCases,
};

const DeviceKind kLink = {
    .name = "Link",
    .minidisk = false,
    .letter = "L",
    .list = screens::linkListScreen,
    .update = screens::linkUpdateScreen,
    .listRoute = Route::LinkList,
    .updateRoute = Route::LinkUpdate,
    .updatePanel = forms::PanelId::LinkUpdate,
    .updateTitleColumn = 66,
    .addressField = 2,
    .toAddressField = "{Down}{Down}",
    .blankAddressTypeElsewhere = "OTHER{Down}{Down}   ",
    .questionStart = "Deleting link ",
    .questionEnd = "- ARE YOU SURE? Y/N",
    .changeKeys = "{Up}W{Enter}",
    .changedField = device::linkAccessMode,
    .changedValue = "W",
    .markWhenRecorded = "",  // END does not look at a link's mark
    .typedNew = "OWNER   191202R",
    .newTexts = {"NEW", "193", "300", "W"},
    .listTitleColumn = 62,
    .listCursor = {4, 49},
    .listColumns = {8, 26},
    .listWidth = 12,
    .updateCases = kLinkCases,
};

class DeviceScreens : public screens_testing::ScreenTest,
                      public ::testing::WithParamInterface<const DeviceKind*> {
 protected:
  const DeviceKind& kind = *GetParam();

  // A device of the kind under test, and one of the other kind, at an address of their own.
  int add(int slot, std::string_view address) {
    if (!kind.minidisk) return addLink(slot, "OWNER", "191", address, "R");
    int e = addMinidisk(slot, address, "A", "708", "R");
    configuration.entry(slot, e)[device::readSharePassword] = "READ    ";
    return e;
  }
  int addOther(int slot, std::string_view address) {
    return kind.minidisk ? addLink(slot, "OWNER", "191", address) : addMinidisk(slot, address);
  }

  // The update screen's fields as shown, and a stored device as they would show it.
  std::vector<std::string> shown() const {
    std::vector<std::string> texts;
    for (const forms::PanelField& f : fields())
      texts.push_back(cells(f.row, f.firstColumn, f.width()));
    return texts;
  }
  std::vector<std::string> stored(int slot, int entry) const {
    std::vector<std::string> texts;
    const std::span<const forms::PanelField> all = fields();
    for (size_t i = 0; i < all.size(); ++i)
      texts.push_back(config::padTo(configuration.entry(slot, entry)[1 + i], all[i].width()));
    return texts;
  }
  std::pair<int, int> fieldStart(int index) const {
    return screens_testing::fieldStart(kind.updatePanel, index);
  }
  std::string question(std::string_view address) const {
    return kind.questionStart + std::string(address) + kind.questionEnd;
  }

  // A position of the list (0 or 1) on a row, and a stored device as the list shows it there.
  std::string listed(int row, int position) const {
    return cells(row, kind.listColumns[static_cast<size_t>(position)], kind.listWidth);
  }
  std::string line(int slot, int entry) const {
    const config::Entry& e = configuration.entry(slot, entry);
    if (kind.minidisk) return config::padTo(e[device::virtualAddress], 3);
    return config::padTo(e[device::ownerUserId], 8) + " " +
           config::padTo(e[device::ownerVirtualAddress], 3);
  }

  // The directory listing of C:, to show that nothing on the drive changed.
  std::set<std::string> filesOnC() const {
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(machine.c.path()))
      names.insert(file.path().filename().string());
    return names;
  }

 private:
  std::span<const forms::PanelField> fields() const {
    return forms::panel(kind.updatePanel).fields;
  }
};

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceScreens, ::testing::Values(&kMinidisk, &kLink),
                         [](const auto& kindInfo) { return std::string(kindInfo.param->name); });

// ---- Update: the checks ----

TEST_P(DeviceScreens, UpdateChecksFieldsInOrderAndRecordsOnlyValidOnes) {
  int slot = addUser("MAINT");
  addMinidisk(slot, "191");
  addLink(slot, "OWNER", "191", "192");
  for (const UpdateCase& c : kind.updateCases) {
    SCOPED_TRACE(c.name);
    configuration.entry(slot, 3)[device::deviceKind].clear();
    session.currentUser = slot;
    session.currentDevice = configuration.addDevice(slot, kind.minidisk);
    ASSERT_EQ(session.currentDevice, 3);
    std::string keys = screens_testing::typedFields(kind.updatePanel, c.texts);
    if (*c.message == '\0') {
      EXPECT_EQ(run(kind.update, keys), kind.listRoute);
      const config::Entry& e = configuration.entry(slot, 3);
      for (size_t i = 0; i < c.texts.size(); ++i)
        EXPECT_EQ(e[1 + i],
                  config::padTo(c.texts[i], forms::panel(kind.updatePanel).fields[i].width()));
      EXPECT_EQ(e[device::deviceKind], kind.letter);
      EXPECT_EQ(e[device::changedMark], kind.markWhenRecorded);
    } else {
      runUntilWaiting(kind.update, keys);
      EXPECT_EQ(message(), c.message);
      EXPECT_EQ(cursor(), fieldStart(c.field));
      EXPECT_EQ(kindOf(slot, 3), "");
    }
  }
}

// The device's own address is no clash with itself; a minidisk recorded is marked changed.
TEST_P(DeviceScreens, UpdateShowsTheStoredDeviceAndRecordsItAtItsOwnAddress) {
  int slot = addUser("MAINT");
  addOther(slot, "192");
  int entry = add(slot, "191");
  configuration.entry(slot, entry)[device::changedMark] = "";  // as loaded from the file
  session.currentUser = slot;
  session.currentDevice = entry;
  runUntilWaiting(kind.update, "");
  EXPECT_EQ(cells(1, kind.updateTitleColumn, 8), "MAINT   ");
  EXPECT_EQ(shown(), stored(slot, entry));
  EXPECT_EQ(cursor(), fieldStart(0));

  config::Entry expected = configuration.entry(slot, entry);
  expected[kind.changedField] = kind.changedValue;
  expected[device::changedMark] = kind.markWhenRecorded;
  EXPECT_EQ(run(kind.update, kind.changeKeys), kind.listRoute);
  EXPECT_EQ(configuration.entry(slot, entry), expected);
}

// ---- Update: moving and leaving ----

TEST_P(DeviceScreens, F7AndF8MoveBetweenDevicesOfTheKindOnlyAndStopAtBothEnds) {
  int slot = addUser("MAINT");
  int first = add(slot, "201");
  addOther(slot, "191");
  int last = add(slot, "202");
  const config::UserRecord before = configuration.userTable[slot];
  session.currentUser = slot;
  session.currentDevice = first;
  // A typed text is dropped by every move, as nothing is recorded.
  const struct {
    const char* keys;
    int entry;
  } moves[] = {
      {"999{F7}", first},
      {"999{F8}", last},
      {"999{F8}", last},
      {"{F7}", first},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.keys);
    runUntilWaiting(kind.update, move.keys);
    EXPECT_EQ(session.currentDevice, move.entry);
    EXPECT_EQ(shown(), stored(slot, move.entry));
  }
  EXPECT_EQ(configuration.userTable[slot], before);
}

TEST_P(DeviceScreens, APreparedEntryLeftWithoutRecordingStaysFree) {
  const struct {
    const char* keys;
    bool toList;  // else to the menu
  } ways[] = {
      {"{F3}", false},
      {"{F5}", true},
      {"{F7}{F5}", true},
      {"{F8}{F5}", true},
  };
  int slot = addUser("MAINT");
  add(slot, "201");
  session.currentUser = slot;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.keys);
    EXPECT_EQ(run(kind.list, "{Enter}"), kind.updateRoute);
    EXPECT_EQ(session.currentDevice, 2);
    EXPECT_EQ(run(kind.update, std::string(kind.typedNew) + way.keys),
              way.toList ? kind.listRoute : Route::ShowMenu);
    EXPECT_EQ(kindOf(slot, 2), "");
  }
}

// ---- Deleting ----

TEST_P(DeviceScreens, DeleteAsksAndNoBringsTheStoredValuesBack) {
  int slot = addUser("MAINT");
  int entry = add(slot, "201");
  session.currentUser = slot;
  session.currentDevice = entry;
  const std::string keys = std::string(kind.blankAddressTypeElsewhere) + "{Enter}";
  runUntilWaiting(kind.update, keys);
  EXPECT_EQ(message(), question("201"));
  for (const char* no : {"n", "N"}) {
    SCOPED_TRACE(no);
    runUntilWaiting(kind.update, keys + no);
    EXPECT_EQ(row(25), "");
    EXPECT_EQ(shown(), stored(slot, entry));
    EXPECT_EQ(cursor(), fieldStart(0));
    EXPECT_EQ(kindOf(slot, entry), kind.letter);
  }
}

TEST_P(DeviceScreens, ConfirmedDeleteFreesTheEntryOnly) {
  int slot = addUser("MAINT");
  int entry = add(slot, "201");
  session.currentUser = slot;
  session.currentDevice = entry;
  config::Entry expected = configuration.entry(slot, entry);
  expected[device::deviceKind] = "";
  machine.c.write("MINIDISK.DAT", "contents");
  EXPECT_EQ(run(kind.update, std::string(kind.toAddressField) + "   {Enter}y"), kind.listRoute);
  EXPECT_EQ(configuration.entry(slot, entry), expected);
  EXPECT_EQ(filesOnC(), std::set<std::string>{"MINIDISK.DAT"});
  EXPECT_EQ(machine.c.read("MINIDISK.DAT"), "contents");
}

TEST_P(DeviceScreens, DeletingANewEntryAsksWithAnEmptyAddress) {
  int slot = addUser("MAINT");
  session.currentUser = slot;
  EXPECT_EQ(run(kind.list, "{Enter}"), kind.updateRoute);
  runUntilWaiting(kind.update, "{Enter}");
  EXPECT_EQ(message(), question(""));
  EXPECT_EQ(run(kind.update, "{Enter}Y"), kind.listRoute);
  EXPECT_EQ(kindOf(slot, session.currentDevice), "");
}

// ---- The list ----

// Links to one owner's minidisk look alike on the list; each line still opens its own entry.
TEST_P(DeviceScreens, EachLineOpensItsOwnEntryAndEmptyLinesDoNothing) {
  int slot = addUser("MAINT");
  add(slot, "201");
  addOther(slot, "191");
  int second = add(slot, "202");
  session.currentUser = slot;
  session.currentDevice = 1;
  // Line 3 is empty; function keys the screen does not use are ignored.
  runUntilWaiting(kind.list, "{Down}{Down}{Down}{Enter}{F1}{F10}");
  EXPECT_EQ(listed(11, 0), line(slot, 1));
  EXPECT_EQ(listed(11, 1), line(slot, second));
  EXPECT_EQ(session.currentDevice, 1);
  EXPECT_EQ(cursor(), kind.listCursor);
  EXPECT_EQ(run(kind.list, "{Down}{Down}{Enter}"), kind.updateRoute);
  EXPECT_EQ(session.currentDevice, second);
  EXPECT_EQ(run(kind.list, "{F3}"), Route::ShowMenu);
  EXPECT_EQ(run(kind.list, "{F5}"), Route::UserFunctionSelection);
}

TEST_P(DeviceScreens, NewDeviceTakesTheFirstFreeEntryAndItsLineInEntryOrder) {
  int slot = addUser("MAINT");
  add(slot, "201");
  addOther(slot, "191");
  int freed = add(slot, "202");
  int later = add(slot, "203");
  configuration.entry(slot, freed)[device::deviceKind] = "";  // deleted earlier
  session.currentUser = slot;
  EXPECT_EQ(run(kind.list, "{Enter}"), kind.updateRoute);
  EXPECT_EQ(session.currentDevice, freed);
  // Every field of the free entry was emptied, a minidisk's passwords and changed mark too.
  EXPECT_EQ(configuration.entry(slot, freed), config::Entry{});
  EXPECT_EQ(follow(kind.updateRoute, screens_testing::typedFields(kind.updatePanel, kind.newTexts)),
            kind.listRoute);
  EXPECT_EQ(kindOf(slot, freed), kind.letter);
  EXPECT_EQ(listed(11, 0), line(slot, 1));
  EXPECT_EQ(listed(11, 1), line(slot, freed));
  EXPECT_EQ(listed(12, 0), line(slot, later));
  EXPECT_NE(line(slot, freed), line(slot, later));
}

TEST_P(DeviceScreens, FullDeviceTableRefusesANewDevice) {
  int slot = addUser("MAINT");
  for (int e = 0; e < config::kLastDevice; ++e) {
    const std::string address = std::to_string(100 + e);
    if (e % 2 == 0)
      add(slot, address);
    else
      addOther(slot, address);
  }
  session.currentUser = slot;
  session.currentDevice = 1;
  config::UserRecord before = configuration.userTable[slot];
  runUntilWaiting(kind.list, "{Enter}");
  EXPECT_EQ(message(), "Exceeding maximum of 26 minidisks and/or links");
  EXPECT_EQ(cursor(), kind.listCursor);
  EXPECT_EQ(session.currentDevice, 1);
  EXPECT_EQ(configuration.userTable[slot], before);
}

// The last entry is a place like the others: with 25 taken, of either kind, a new device gets
// entry 26.
TEST_P(DeviceScreens, WithTwentyFiveEntriesTakenANewDeviceGetsTheLast) {
  int slot = addUser("MAINT");
  for (int e = 0; e < config::kLastDevice - 1; ++e) {
    const std::string address = std::to_string(100 + e);
    if (e % 2 == 0)
      addOther(slot, address);
    else
      add(slot, address);
  }
  session.currentUser = slot;
  EXPECT_EQ(run(kind.list, "{Enter}"), kind.updateRoute);
  EXPECT_EQ(session.currentDevice, 26);
  EXPECT_EQ(follow(kind.updateRoute, screens_testing::typedFields(kind.updatePanel, kind.newTexts)),
            kind.listRoute);
  EXPECT_EQ(kindOf(slot, 26), kind.letter);
  EXPECT_EQ(configuration.entry(slot, 26)[1 + kind.addressField], "300");
  EXPECT_EQ(configuration.entry(slot, 26)[device::changedMark], kind.markWhenRecorded);
}

TEST_P(DeviceScreens, F7AndF8ChangeTheUserAndRebuildTheList) {
  int first = addUser("FIRSTUSR");
  add(first, "191");
  add(first, "192");
  add(first, "193");
  addUser("GONE");
  int last = addUser("B");
  add(last, "291");
  configuration.userId(1).clear();  // a free slot between them is skipped
  session.currentUser = first;

  runUntilWaiting(kind.list, "{F7}");
  EXPECT_EQ(session.currentUser, first);
  EXPECT_EQ(listed(11, 0), line(first, 1));

  runUntilWaiting(kind.list, "{F8}");
  EXPECT_EQ(session.currentUser, last);
  EXPECT_EQ(cells(1, kind.listTitleColumn, 8), "B       ");
  EXPECT_EQ(listed(11, 0), line(last, 1));
  EXPECT_EQ(listed(11, 1), std::string(static_cast<size_t>(kind.listWidth), ' '));
  EXPECT_EQ(listed(12, 0), std::string(static_cast<size_t>(kind.listWidth), ' '));

  runUntilWaiting(kind.list, "{F8}");
  EXPECT_EQ(session.currentUser, last);

  // The line choice follows the rebuilt list.
  EXPECT_EQ(run(kind.list, "{F7}{Down}{Down}{Down}{Enter}"), kind.updateRoute);
  EXPECT_EQ(session.currentUser, first);
  EXPECT_EQ(session.currentDevice, 3);
}

}  // namespace
