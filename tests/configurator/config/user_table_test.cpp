/*
 * Checks the searches over a configuration's users and their devices: next and previous, first
 * free place, address clashes and the minidisk behind a link. The fixture puts users in three
 * slots, tests add devices with setDevice, and the functions are then asked by slot and entry
 * number. The fixture is rebuilt for each test, so changes made in one do not reach another.
 */
#include "configurator/config/user_table.h"

#include <gtest/gtest.h>

#include "tests/configurator/config/file_images.h"

namespace {

using config::Configuration;
using config::kNone;

// Users in slots 0, 3 and 7, as deletions leave them.
class UserTableRules : public ::testing::Test {
 protected:
  UserTableRules() {
    for (int slot : {0, 3, 7}) c.userId(slot) = config::padTo("U" + std::to_string(slot), 8);
  }
  // The address goes into a different value by kind: virtualAddress for a minidisk (M),
  // linkVirtualAddress for a link (L). A link also gets 195 as the address on its owner's side,
  // which the clash test later asks for to show that it counts as free.
  void setDevice(int slot, int e, std::string_view kind, std::string_view address) {
    config::Entry& d = c.entry(slot, e);
    d[config::device::deviceKind] = std::string(kind);
    d[kind == "M" ? config::device::virtualAddress : config::device::linkVirtualAddress] =
        std::string(address);
    if (kind == "L") d[config::device::ownerVirtualAddress] = "195";
  }
  Configuration c = config_testing::defaults();
};

TEST_F(UserTableRules, NextAndPreviousUserSkipFreeSlotsAndNeverWrap) {
  struct Case {
    int from;
    int next;
    int previous;
  };
  // 1 and 5 are free slots being added: the moves start from their place.
  for (const Case& k : {Case{0, 3, 0}, Case{3, 7, 0}, Case{7, 7, 3}, Case{1, 3, 0}, Case{5, 7, 3},
                        Case{19, 19, 7}}) {
    SCOPED_TRACE(k.from);
    // A move that finds no further user returns the place it started from: next from 19 gives 19,
    // previous from 0 gives 0.
    EXPECT_EQ(config::nextUser(c, k.from), k.next);
    EXPECT_EQ(config::previousUser(c, k.from), k.previous);
  }
}

// The last slot and the last entry are searched like the others.
TEST_F(UserTableRules, TheLastSlotAndTheLastEntryAreReached) {
  const int last = config::kUserSlots - 1;
  c.userId(last) = "LAST    ";
  EXPECT_EQ(config::nextUser(c, 7), last);
  EXPECT_EQ(config::previousUser(c, last), 7);
  EXPECT_EQ(config::findUser(c, "LAST    "), last);

  // Odd entries become minidisks and even ones links, so 25 is a minidisk and 26 the one entry
  // left free.
  for (int e = 1; e <= 25; ++e) setDevice(3, e, e % 2 ? "M" : "L", std::to_string(100 + e));
  EXPECT_EQ(config::firstFreeEntry(c, 3), 26);
  EXPECT_EQ(c.addDevice(3, true), 26);
  setDevice(3, 26, "M", "300");
  EXPECT_EQ(config::nextDevice(c, 3, 25, "M"), 26);
  EXPECT_EQ(config::devicesOfKind(c, 3, "M").back(), 26);
}

TEST_F(UserTableRules, SlotsAndEntriesAreTakenAndListedInTheirOrder) {
  EXPECT_EQ(config::usedSlots(c), (std::vector<int>{0, 3, 7}));
  EXPECT_EQ(config::firstFreeSlot(c), 1);
  EXPECT_EQ(config::findUser(c, "U3      "), 3);
  EXPECT_EQ(config::findUser(c, "U3"), kNone) << "USERIDs compare as 8 characters";

  setDevice(3, 1, "M", "191");
  setDevice(3, 2, "L", "192");
  setDevice(3, 4, "M", "193");
  EXPECT_EQ(config::firstFreeEntry(c, 3), 3);
  EXPECT_EQ(config::devicesOfKind(c, 3, "M"), (std::vector<int>{1, 4}));
  EXPECT_EQ(config::nextDevice(c, 3, 1, "M"), 4);
  EXPECT_EQ(config::nextDevice(c, 3, 4, "M"), 4);
  EXPECT_EQ(config::previousDevice(c, 3, 1, "M"), 1);
  EXPECT_EQ(config::previousDevice(c, 3, 3, "L"), 2) << "from a free entry being added";

  // An entry counts as used through its kind alone, with no address set. Entry 0 is left out of
  // the second loop because it holds the user, not a device.
  for (int slot = 0; slot < config::kUserSlots; ++slot) c.userId(slot) = "X       ";
  for (int e = 1; e <= 26; ++e) c.entry(3, e)[config::device::deviceKind] = "L";
  EXPECT_EQ(config::firstFreeSlot(c), kNone);
  EXPECT_EQ(config::firstFreeEntry(c, 3), kNone);
}

TEST_F(UserTableRules, DeviceAddressClashes) {
  setDevice(3, 1, "M", "191");
  setDevice(3, 2, "L", "192");
  c.entry(3, 3) = {"", "193", "C", "", "", "", "", ""};  // a deleted minidisk keeps its address
  setDevice(7, 1, "M", "194");                           // another user's
  struct Case {
    int currentDevice;
    std::string address;
    bool free;
  };
  for (const Case& k : {
           Case{5, "191", false},  // another minidisk of the user
           Case{5, "192", false},  // a link's own address
           Case{5, "00E", false},  // the printer
           Case{5, "01F", false},  // the terminal
           Case{1, "191", true},   // the entry itself
           Case{5, "193", true},   // a free entry counts for nothing
           Case{5, "194", true},   // other users do not matter
           Case{5, "195", true},   // the address a link has on its owner's side
           Case{2, "191", false},
       }) {
    SCOPED_TRACE(k.address + " for entry " + std::to_string(k.currentDevice));
    // An empty result means that the address is free; otherwise it holds the message text.
    const std::optional<std::string> clash =
        config::checkDuplicateDeviceAddress(c, 3, k.currentDevice, k.address);
    EXPECT_EQ(!clash, k.free);
    if (clash) {
      EXPECT_EQ(*clash, "Duplicate device address. This user has another " + k.address);
    }
  }
}

TEST_F(UserTableRules, OwnerMinidiskIsLookedUpInTheFirstSlotWithTheUserid) {
  setDevice(3, 2, "M", "191");
  // Slots 3 and 7 now share a USERID. The search stops at slot 3, so 191 there is found and 200 in
  // slot 7 is not.
  c.userId(7) = c.userId(3);
  setDevice(7, 1, "M", "200");
  EXPECT_TRUE(config::ownerHasMinidisk(c, "U3      ", "191"));
  EXPECT_FALSE(config::ownerHasMinidisk(c, "U3      ", "200"));
  EXPECT_FALSE(config::ownerHasMinidisk(c, "NOBODY  ", "191"));
  c.entry(3, 2)[config::device::deviceKind].clear();  // deleted on the screens
  EXPECT_FALSE(config::ownerHasMinidisk(c, "U3      ", "191"));
}

}  // namespace
