/*
 * Checks how the map sorts key presses: F1 to F10 and the four cursor keys have the numbers 1 to
 * 14, and other keys have 0. disableSpecialKeys() puts the map in force and drops earlier
 * bindings, so bind() has to follow it. From then on poll() and dispatch() take the numbered keys
 * out of the input, whether or not an action is bound.
 */
#include "installer/key_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/installer/installer_fixture.h"

namespace {

using installer::Polled;
using installer::SpecialKeys;
using platform::Key;

TEST(SpecialKeysMap, NumbersTheFourteenKeysAndNothingElse) {
  namespace scan = platform::scan;
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(SpecialKeys::numberOf(Key::extended(scan::function(n))), n);
  EXPECT_EQ(SpecialKeys::numberOf(Key::extended(scan::Up)), 11);
  EXPECT_EQ(SpecialKeys::numberOf(Key::extended(scan::Left)), 12);
  EXPECT_EQ(SpecialKeys::numberOf(Key::extended(scan::Right)), 13);
  EXPECT_EQ(SpecialKeys::numberOf(Key::extended(scan::Down)), 14);
  for (uint8_t other :
       {scan::Ins, scan::Del, scan::Home, scan::End, scan::PgUp, scan::PgDn, scan::ShiftTab})
    EXPECT_EQ(SpecialKeys::numberOf(Key::extended(other)), 0);
  EXPECT_EQ(SpecialKeys::numberOf(Key::character(0x3B)), 0);  // ';' shares F1's code
}

class SpecialKeysPoll : public installer_testing::InstallerFixture {};

TEST_F(SpecialKeysPoll, BeforeTheMapIsInForceSpecialKeysAreOrdinary) {
  SpecialKeys keys;
  int runs = 0;
  keys.bind(installer::F1, [&runs] { ++runs; });
  pc.keys("{F1}");
  Key key;
  EXPECT_EQ(keys.poll(pc, key), Polled::Ordinary);
  EXPECT_EQ(key, Key::extended(platform::scan::F1));
  EXPECT_EQ(runs, 0);
}

TEST_F(SpecialKeysPoll, InForceABoundKeyRunsItsActionAndAnUnboundOneIsSwallowed) {
  SpecialKeys keys;
  keys.disableSpecialKeys();
  std::vector<int> ran;
  keys.bind(installer::CursorDown, [&ran] { ran.push_back(14); });
  // Down runs its action, F5 has none but is still consumed, {none} is a poll that finds no key,
  // and Ins has number 0 and so comes back as an ordinary key.
  pc.keys("{Down}{F5}{none}a{Ins}");
  Key key;
  EXPECT_EQ(keys.poll(pc, key), Polled::Special);
  EXPECT_EQ(keys.poll(pc, key), Polled::Special);
  EXPECT_EQ(keys.poll(pc, key), Polled::NoKey);
  EXPECT_EQ(keys.poll(pc, key), Polled::Ordinary);
  EXPECT_EQ(key, Key::character('a'));
  EXPECT_EQ(keys.poll(pc, key), Polled::Ordinary);
  EXPECT_EQ(key, Key::extended(platform::scan::Ins));
  EXPECT_EQ(ran, std::vector<int>{14});
}

TEST_F(SpecialKeysPoll, AnActionMayRebindTheMapWhileItRuns) {
  SpecialKeys keys;
  keys.disableSpecialKeys();
  int state = 0;
  std::string captured = "kept alive by the action's captures";
  keys.bind(installer::F2, [&keys, &state, captured] {
    keys.disableSpecialKeys();  // destroys the bound function while it runs
    // Reads a capture after the map has let go of the function, so dispatch() must keep it alive
    // until it returns.
    state = static_cast<int>(captured.size());
  });
  EXPECT_TRUE(keys.dispatch(Key::extended(platform::scan::function(2))));
  EXPECT_EQ(state, static_cast<int>(captured.size()));
  state = 0;
  // F2 is still a special key but has lost its action: the key is consumed and state stays 0.
  EXPECT_TRUE(keys.dispatch(Key::extended(platform::scan::function(2))));
  EXPECT_EQ(state, 0);
}

}  // namespace
