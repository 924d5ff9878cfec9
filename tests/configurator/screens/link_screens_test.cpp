// What only the link screens do; what they share with the minidisk screens is in
// device_screens_test.cpp.

#include <gtest/gtest.h>

#include <string>

#include "configurator/forms/panels.h"
#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;
namespace device = config::device;

using LinkScreens = ScreenTest;

// An entry that held a minidisk is reused for a link, so its mark "C" is there before the link
// screens touch it. Neither preparing the entry on the list screen nor recording the link on the
// update screen may clear it.
TEST_F(LinkScreens, RecordingALinkLeavesTheChangedMarkAlone) {
  int slot = addUser("MAINT");
  int reused = addMinidisk(slot, "191");  // changed mark "C"
  // Clearing the kind alone frees the entry; the address and the mark stay behind, and ENTER on
  // the list then picks this entry as the first free one.
  configuration.entry(slot, reused)[device::deviceKind] = "";
  session.currentUser = slot;
  EXPECT_EQ(run(screens::linkListScreen, "{Enter}"), Route::LinkUpdate);
  EXPECT_EQ(session.currentDevice, reused);
  EXPECT_EQ(
      run(screens::linkUpdateScreen, screens_testing::typedFields(forms::PanelId::LinkUpdate,
                                                                  std::array<std::string_view, 4>{
                                                                      "OWNER", "191", "191", "R"})),
      Route::LinkList);
  EXPECT_EQ(kindOf(slot, reused), "L");
  EXPECT_EQ(configuration.entry(slot, reused)[device::changedMark], "C");
}

// The minidisk holds entry 2 but takes no place on the list, so entries 1, 3, 4 and 5 fill row 11
// left and right, then row 12.
TEST_F(LinkScreens, ListShowsEachLinksOwnerInItsFieldAndTheAddressBeside) {
  int slot = addUser("MAINT");
  addLink(slot, "OWNER", "191", "201");
  addMinidisk(slot, "191");
  addLink(slot, "SECOND", "19A", "202");
  addLink(slot, "THIRD", "19B", "203");
  addLink(slot, "X", "1", "204");  // an owner's address as a file may hold it, shorter
  session.currentUser = slot;
  runUntilWaiting(screens::linkListScreen, "");
  EXPECT_EQ(cells(1, 62, 8), "MAINT   ");
  EXPECT_EQ(cells(11, 8, 12), "OWNER    191");
  EXPECT_EQ(cells(11, 26, 12), "SECOND   19A");
  EXPECT_EQ(cells(12, 8, 12), "THIRD    19B");
  EXPECT_EQ(cells(12, 26, 12), "X        1  ");
  EXPECT_EQ(cells(13, 8, 12), std::string(12, ' '));  // no markers left on empty lines
  EXPECT_EQ(cells(23, 26, 12), std::string(12, ' '));
  EXPECT_EQ(cursor(), std::make_pair(4, 49));
}

}  // namespace
