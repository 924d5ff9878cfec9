// What only the minidisk screens do; what they share with the link screens is in
// device_screens_test.cpp.

#include <gtest/gtest.h>

#include <string>

#include "configurator/forms/panels.h"
#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens_testing::ScreenTest;
namespace device = config::device;

using MinidiskScreens = ScreenTest;

TEST_F(MinidiskScreens, OtherFunctionKeysKeepTheTypedTextsAndGoBackToField1) {
  int slot = addUser("MAINT");
  session.currentUser = slot;
  session.currentDevice = addMinidisk(slot, "191");
  runUntilWaiting(screens::minidiskUpdateScreen, "{Tab}D{F2}{F9}");
  EXPECT_EQ(cells(7, 15, 1), "D");
  EXPECT_EQ(cursor(), screens_testing::fieldStart(forms::PanelId::MinidiskUpdate, 0));
  EXPECT_EQ(configuration.entry(slot, 1)[device::driveId], "C");
}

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

}  // namespace
