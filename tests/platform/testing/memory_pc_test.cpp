/*
 * Checks the scripted PC that stands in for a real one in tests: a key script becomes a list of
 * keys, polls hand them out one at a time, and describe() turns a key back into readable text.
 * keys() fills the queue that poll() and waitKey() both consume, so the order of calls decides
 * what each returns. Polling past the end throws instead of looking like an idle keyboard.
 */
#include "platform/testing/memory_pc.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(KeyScript, NamesCharactersAndCodes) {
  struct Case {
    const char* script;
    std::vector<Key> keys;
  };
  // {#197} is read as decimal but {Ext 47} as hexadecimal, and {{} gives a literal brace. Function
  // keys count up from F1, so {F10} is 0x3B + 9 = 0x44.
  const Case cases[] = {
      {"ab", {Key::character('a'), Key::character('b')}},
      {"{Enter}{Tab}{Esc}{BS}",
       {Key::character(13), Key::character(9), Key::character(27), Key::character(8)}},
      {"{F1}{F10}{BTab}", {Key::extended(0x3B), Key::extended(0x44), Key::extended(0x0F)}},
      {"{Up}{Down}{Left}{Right}",
       {Key::extended(0x48), Key::extended(0x50), Key::extended(0x4B), Key::extended(0x4D)}},
      {"{Ins}{Del}{Home}{End}{PgUp}{PgDn}",
       {Key::extended(0x52), Key::extended(0x53), Key::extended(0x47), Key::extended(0x4F),
        Key::extended(0x49), Key::extended(0x51)}},
      {"{#197}{Ext 47}{none}{{}x",
       {Key::character(197), Key::extended(0x47), Key{}, Key::character('{'), Key::character('x')}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseKeyScript(c.script), c.keys) << c.script;
}

TEST(KeyScript, UnknownOrUnfinishedNameIsRefused) {
  EXPECT_THROW(parseKeyScript("{Return}"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("{Enter"), std::invalid_argument);
}

TEST(MemoryPc, PollsTheScriptThenFailsWithTheScreen) {
  testing_support::TestPc test;
  MemoryPc& pc = *test.pc;
  pc.keys("a{none}{F3}");
  // Marker text that the exception's message has to carry.
  pc.screen().writeAt(3, 1, "where it stopped");
  EXPECT_EQ(pc.poll(), Key::character('a'));
  EXPECT_EQ(pc.waitKey(), Key::extended(scan::function(3)));  // skips the empty poll
  EXPECT_EQ(pc.keysLeft(), 0u);
  try {
    pc.poll();
    FAIL() << "a poll past the script must throw";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("where it stopped"), std::string::npos) << e.what();
  }
  // Counts 'a', the two polls inside waitKey (the empty one, then F3) and the one that threw.
  EXPECT_EQ(pc.polls(), 4u);
}

TEST(MemoryPc, CountsBeepsAndKeepsTheFlagBytes) {
  testing_support::TestPc test;
  MemoryPc& pc = *test.pc;
  pc.beep();
  pc.beep();
  EXPECT_EQ(pc.beeps(), 2);
  pc.setKeyboardFlags(kCapsLock | 0x01);
  EXPECT_EQ(pc.keyboardFlags(), kCapsLock | 0x01);
  EXPECT_EQ(pc.equipmentFlags(), 0x20);
  pc.setEquipmentFlags(0x30);
  EXPECT_EQ(pc.equipmentFlags(), 0x30);
}

TEST(DescribeKey, ReadableNames) {
  EXPECT_EQ(describe(Key{}), "no key");
  EXPECT_EQ(describe(Key::character('q')), "q");
  EXPECT_EQ(describe(Key::character(13)), "Enter");
  EXPECT_EQ(describe(Key::character(197)), "#197");
  EXPECT_EQ(describe(Key::extended(scan::function(3))), "F3");
  // A scan code without a name falls back to its hexadecimal value.
  EXPECT_EQ(describe(Key::extended(0x77)), "Ext 77h");
}

}  // namespace
}  // namespace platform
