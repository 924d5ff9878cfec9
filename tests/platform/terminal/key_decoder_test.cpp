#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Time = KeyDecoder::Time;

constexpr Key up = Key::extended(scan::Up);
constexpr Key home = Key::extended(scan::Home);
constexpr Key escape = Key::character(ch::Escape);

std::string hexBytes(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Every key the bytes give at once, without waiting.
std::vector<Key> decodeAll(KeyDecoder& decoder, const std::string& bytes, Time at = 0ms) {
  decoder.feed(bytes, at);
  std::vector<Key> keys;
  while (Key key = decoder.next(at)) keys.push_back(key);
  return keys;
}

std::string names(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& key : keys) out += (out.empty() ? "" : " ") + describe(key);
  return out;
}

struct SequenceCase {
  std::string bytes;
  Key key;
};

// What each terminal sends for the keys of the PC: what its terminfo entry lists, and what such
// terminals send beyond it (tmux's Home and End under an xterm entry, the vt220 keys under vt100,
// the Linux console's function keys and Shift+Tab under any entry).
struct TerminalCase {
  const char* terminal;
  std::vector<SequenceCase> cases;
};

constexpr Key f(int n) {
  return Key::extended(scan::function(n));
}

const TerminalCase kTerminals[] = {
    {"xterm",
     {{"\x1bOA", up},
      {"\x1bOB", Key::extended(scan::Down)},
      {"\x1bOD", Key::extended(scan::Left)},
      {"\x1bOC", Key::extended(scan::Right)},
      {"\x1b[A", up},  // the same key outside application mode
      {"\x1bOH", home},
      {"\x1b[H", home},
      {"\x1bOF", Key::extended(scan::End)},
      {"\x1b[5~", Key::extended(scan::PgUp)},
      {"\x1b[6~", Key::extended(scan::PgDn)},
      {"\x1b[2~", Key::extended(scan::Ins)},
      {"\x1b[3~", Key::extended(scan::Del)},
      {"\x1b[Z", Key::extended(scan::ShiftTab)},
      {"\x1bOP", f(1)},
      {"\x1bOS", f(4)},
      {"\x1b[15~", f(5)},
      {"\x1b[21~", f(10)},
      {"\x1bOM", Key::character(ch::Enter)}}},
    {"xterm-256color",  // inside tmux
     {{"\x1b[1~", home}, {"\x1b[4~", Key::extended(scan::End)}, {"\x1b[[E", f(5)}}},
    {"tmux-256color",
     {{"\x1bOA", up},
      {"\x1b[1~", home},
      {"\x1b[4~", Key::extended(scan::End)},
      {"\x1b[5~", Key::extended(scan::PgUp)},
      {"\x1b[6~", Key::extended(scan::PgDn)},
      {"\x1b[2~", Key::extended(scan::Ins)},
      {"\x1b[3~", Key::extended(scan::Del)},
      {"\x1b[Z", Key::extended(scan::ShiftTab)},
      {"\x1bOP", f(1)},
      {"\x1b[17~", f(6)},
      {"\x1b[21~", f(10)},
      {"\x1bOH", home},
      {"\x1b\t", Key::extended(scan::ShiftTab)}}},
    {"linux",
     {{"\x1b[A", up},
      {"\x1b[B", Key::extended(scan::Down)},
      {"\x1b[1~", home},
      {"\x1b[4~", Key::extended(scan::End)},
      {"\x1b\t", Key::extended(scan::ShiftTab)},
      {"\x1b[[A", f(1)},
      {"\x1b[[E", f(5)},
      {"\x1b[20~", f(9)},
      {"\x1b[3~", Key::extended(scan::Del)},
      {"\x1b[Z", Key::extended(scan::ShiftTab)},
      {"\x1bOP", f(1)}}},
    {"vt100",
     {{"\x1bOA", up},
      {"\x1bOP", f(1)},
      {"\x1bOx", f(10)},  // the entry's own F10 (the keypad's 8)
      {"\x1b[21~", f(10)},
      {"\x1b[15~", f(5)},
      {"\x1b[17~", f(6)},
      {"\x1b[2~", Key::extended(scan::Ins)},
      {"\x1b[3~", Key::extended(scan::Del)},
      {"\x1b[1~", home},
      {"\x1b[4~", Key::extended(scan::End)},
      {"\x1b[5~", Key::extended(scan::PgUp)},
      {"\x1b[6~", Key::extended(scan::PgDn)},
      {"\x1b[Z", Key::extended(scan::ShiftTab)}}},
    {"rxvt",
     {{"\x1b[7~", home},
      {"\x1b[8~", Key::extended(scan::End)},
      {"\x1b[11~", f(1)},
      {"\x1b[14~", f(4)},
      {"\x1b[2$", Key::extended(scan::Ins)},  // shifted
      {"\x1b[7$", home},
      {"\x1b[a", up},
      {"\x1b[d", Key::extended(scan::Left)}}},
};

// Names the case in test listings, instead of the bytes of the struct.
void PrintTo(const TerminalCase& terminal, std::ostream* os) {
  *os << terminal.terminal;
}

class TerminalKeys : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalKeys, SequencesDecodeToThePcKeys) {
  const TerminalCase& terminal = GetParam();
  auto sequences = terminfoKeySequences(terminal.terminal);
  if (!sequences) GTEST_SKIP() << "no terminfo entry for " << terminal.terminal;
  for (const SequenceCase& c : terminal.cases) {
    KeyDecoder decoder(*sequences);
    // Followed by a letter: the sequence must end where it ends, not swallow what follows.
    std::vector<Key> keys = decodeAll(decoder, c.bytes + "x");
    EXPECT_EQ(names(keys), describe(c.key) + " x")
        << terminal.terminal << ": " << hexBytes(c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeys, ::testing::ValuesIn(kTerminals),
                         [](const auto& instance) {
                           std::string name = instance.param.terminal;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(TerminfoKeySequences, UnknownTerminalHasNone) {
  EXPECT_FALSE(terminfoKeySequences("no-such-terminal-here"));
}

// A decoder of a small table, so the cases below do not depend on the machine's terminfo.
KeyDecoder smallDecoder(bool utf8 = true) {
  return KeyDecoder({{"\x1bOA", up}, {"\x1b[1~", home}, {"\x1b[[A", Key::extended(scan::F1)}},
                    utf8);
}

TEST(KeyDecoderEscape, LoneEscapeArrivesAfterFiftyMilliseconds) {
  KeyDecoder decoder = smallDecoder();
  decoder.feed("\x1b", 1000ms);
  EXPECT_EQ(decoder.next(1000ms), Key{});
  EXPECT_EQ(decoder.deadline(), Time(1050ms));
  EXPECT_EQ(decoder.next(1049ms), Key{});
  EXPECT_EQ(decoder.next(1050ms), escape);
  EXPECT_TRUE(decoder.idle());
  EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoderEscape, SequenceArrivingInPiecesIsOneKey) {
  KeyDecoder decoder = smallDecoder();
  // Each piece comes within the wait of the one before; the wait starts again at every byte.
  decoder.feed("\x1b", 0ms);
  EXPECT_EQ(decoder.next(40ms), Key{});
  decoder.feed("[", 40ms);
  EXPECT_EQ(decoder.next(80ms), Key{});
  decoder.feed("1", 80ms);
  EXPECT_EQ(decoder.next(120ms), Key{});
  decoder.feed("~", 120ms);
  EXPECT_EQ(decoder.next(120ms), home);
}

TEST(KeyDecoderEscape, UnfinishedSequenceIsAltAndItsKey) {
  KeyDecoder decoder = smallDecoder();
  decoder.feed("\x1b[", 0ms);
  EXPECT_EQ(decoder.next(49ms), Key{});
  EXPECT_EQ(decoder.next(50ms), Key::extended(0x1A));  // Alt+[
  EXPECT_EQ(decoder.next(50ms), Key{});
  EXPECT_TRUE(decoder.idle());
}

TEST(KeyDecoderEscape, EscapeThenAKeyAfterTheDelayIsEscapeAndTheKey) {
  KeyDecoder decoder = smallDecoder();
  decoder.feed("\x1b", 0ms);
  EXPECT_EQ(decoder.next(50ms), escape);
  decoder.feed("5", 60ms);
  EXPECT_EQ(decoder.next(60ms), Key::character('5'));
}

TEST(KeyDecoderEscape, TheUsersEscapeDelay) {
  struct Case {
    const char* escdelay;
    Time delay;
  };
  const Case cases[] = {{nullptr, 50ms}, {"", 50ms},   {"200", 200ms}, {"0", 0ms},
                        {"25ms", 50ms},  {"-5", 50ms}, {"x", 50ms},    {"99999999999", 10000ms}};
  for (const Case& c : cases)
    EXPECT_EQ(escapeDelayFromEnvironment(c.escdelay), c.delay)
        << (c.escdelay ? c.escdelay : "unset");

  // Over a slow link the pieces of ESC O A come 120 ms apart: one key with a longer delay.
  KeyDecoder slow({{"\x1bOA", up}}, true, 200ms);
  slow.feed("\x1b", 0ms);
  EXPECT_EQ(slow.deadline(), Time(200ms));
  EXPECT_EQ(slow.next(199ms), Key{});
  slow.feed("O", 120ms);
  EXPECT_EQ(slow.next(300ms), Key{});
  slow.feed("A", 240ms);
  EXPECT_EQ(slow.next(240ms), up);
  slow.feed("\x1b", 1000ms);
  EXPECT_EQ(slow.next(1199ms), Key{});
  EXPECT_EQ(slow.next(1200ms), escape);
}

TEST(KeyDecoderEscape, EscapeFollowedByOtherKeys) {
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"\x1b\x1b\x1bOA", "Esc Esc Up"},  // Escape twice, then a sequence
      {"\x1bOAa\x1b[1~", "Up a Home"},
      {"\x1b[1;5Ax", "x"},  // Ctrl+Up, which nobody listed, is dropped whole
      {"\x1b[200~y", "y"},  // and so is any other complete control sequence
      {"\x1bOzq", "q"},     // or single shift
      {"\x1b[[A", "F1"},    // a listed sequence whose third byte ends unknown ones
  };
  for (const Case& c : cases) {
    KeyDecoder decoder = smallDecoder();
    EXPECT_EQ(names(decodeAll(decoder, c.bytes)), c.keys) << hexBytes(c.bytes);
  }
}

// Alt and a key is the extended key of the PC's Alt combination, never a character, so nothing
// that reads characters takes it for the key alone.
TEST(KeyDecoderEscape, AltCombinationsAreExtendedKeys) {
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"\x1b"
       "5",
       "Ext 7Ch"},
      {"\x1b"
       "1",
       "Ext 78h"},
      {"\x1b"
       "0",
       "Ext 81h"},
      {"\x1bn", "Ext 31h"},
      {"\x1bN", "Ext 31h"},
      {"\x1bq", "Ext 10h"},
      {"\x1bx", "Ext 2Dh"},
      {"\x1b"
       "a",
       "Ext 1Eh"},
      {"\x1bz", "Ext 2Ch"},
      {"\x1b-", "Ext 82h"},
      {"\x1b\r", "Ext 1Ch"},
      {"\x1b\x7f", "Ext 0Eh"},
      {"\x1b"
       "O",
       "Ext 18h"},             // Alt+Shift+O, not yet a sequence when nothing follows
      {"\x1b\x01", ""},        // Alt+Ctrl+A: no key of the PC
      {"\x1b\xc3\xa9y", "y"},  // Alt+é: none either, and the character goes with it
      {"\x1bnq", "Ext 31h q"},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder = smallDecoder();
    decoder.feed(c.bytes, 0ms);
    std::vector<Key> keys;
    while (Key key = decoder.next(50ms)) keys.push_back(key);
    EXPECT_EQ(names(keys), c.keys) << hexBytes(c.bytes);
    EXPECT_TRUE(decoder.idle()) << hexBytes(c.bytes);
  }
}

// What terminals send in the other cursor mode, whatever the entry lists; and a mouse report
// (ESC [ M and three bytes, from a terminal another program left reporting) is no key at all,
// least of all the keypad's Enter (ESC O M), which differs from it in one byte.
TEST(KeyDecoderEscape, BuiltInSequencesBeyondTerminfo) {
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"\x1b[Px", "F1 x"},
      {"\x1b[Qx", "F2 x"},
      {"\x1b[Rx", "F3 x"},
      {"\x1b[Sx", "F4 x"},
      {"\x1bOZx", "BTab x"},
      {"\x1b[M !!x", "x"},
      {"\x1b[M#\x7f\x7f\r", "Enter"},
      {"\x1bOMx", "Enter x"},
  };
  std::vector<std::pair<const char*, KeySequences>> tables = {{"no entry", {}}};
  if (auto xterm = terminfoKeySequences("xterm")) tables.emplace_back("xterm", *xterm);
  for (const auto& [table, sequences] : tables) {
    for (const Case& c : cases) {
      KeyDecoder decoder(sequences);
      EXPECT_EQ(names(decodeAll(decoder, c.bytes)), c.keys) << table << ": " << hexBytes(c.bytes);
    }
  }
  // Where the entry names ESC [ M as a key, it is that key.
  KeyDecoder sco({{"\x1b[M", Key::extended(scan::F1)}});
  EXPECT_EQ(names(decodeAll(sco, "\x1b[Mx")), "F1 x");
  // A report cut short is held for the rest, then dropped.
  KeyDecoder decoder({});
  decoder.feed("\x1b[M ", 0ms);
  EXPECT_EQ(decoder.next(10ms), Key{});
  EXPECT_EQ(decoder.next(50ms), Key{});
  EXPECT_TRUE(decoder.idle());
}

TEST(KeyDecoderEscape, TerminfoWinsOverTheWellKnownSequences) {
  KeyDecoder decoder({{"\x1b[1~", Key::extended(scan::F1)}});
  EXPECT_EQ(names(decodeAll(decoder, "\x1b[1~\x1b[4~")), "F1 End");
}

TEST(KeyDecoderEscape, ShorterSequenceThatBeginsALongerOneWaits) {
  KeyDecoder decoder({{"\x1b[2", Key::extended(scan::F1)}, {"\x1b[2~", Key::extended(scan::Ins)}});
  decoder.feed("\x1b[2", 0ms);
  EXPECT_EQ(decoder.next(10ms), Key{});
  EXPECT_EQ(decoder.next(50ms), Key::extended(scan::F1));

  decoder.feed("\x1b[2", 100ms);
  decoder.feed("~", 110ms);
  EXPECT_EQ(decoder.next(110ms), Key::extended(scan::Ins));
}

TEST(KeyDecoderCharacters, ControlAndAsciiCharacters) {
  struct Case {
    std::string bytes;
    Key key;
  };
  const Case cases[] = {
      {"\r", Key::character(ch::Enter)},
      {"\n", Key::character(ch::Enter)},
      {"\x7f", Key::character(ch::Backspace)},
      {"\b", Key::character(ch::Backspace)},
      {"\t", Key::character(ch::Tab)},
      {"a", Key::character('a')},
      {"Z", Key::character('Z')},
      {"\x01", Key::character(1)},
      {"~", Key::character('~')},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder = smallDecoder();
    EXPECT_EQ(names(decodeAll(decoder, c.bytes)), describe(c.key)) << hexBytes(c.bytes);
  }
}

TEST(KeyDecoderCharacters, Utf8CharactersDeliverTheirCodePage437Code) {
  struct Case {
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"┼", {Key::character(197)}},
      {"é", {Key::character(130)}},
      {"·", {Key::character(0xFA)}},
      {"ß", {Key::character(0xE1)}},
      {"€a", {Key::character('a')}},  // no code: dropped, the next one still comes
      {"😀b", {Key::character('b')}},  // four bytes, no code
      {"\xff"
       "c",
       {Key::character('c')}},  // never UTF-8
      {"\x80"
       "d",
       {Key::character('d')}},  // a continuation byte on its own
      {"\xc0\xaf"
       "e",
       {Key::character('e')}},  // an overlong '/'
      {"\xe2\x94"
       "f",
       {Key::character('f')}},                         // a character cut short
      {std::string("\0g", 2), {Key::character('g')}},  // NUL would read as an extended key
  };
  for (const Case& c : cases) {
    KeyDecoder decoder = smallDecoder();
    EXPECT_EQ(names(decodeAll(decoder, c.bytes)), names(c.keys)) << hexBytes(c.bytes);
  }
}

TEST(KeyDecoderCharacters, Utf8CharacterInPieces) {
  KeyDecoder decoder = smallDecoder();
  decoder.feed("\xe2", 0ms);
  EXPECT_EQ(decoder.next(1ms), Key{});
  decoder.feed("\x94", 2ms);
  EXPECT_EQ(decoder.next(3ms), Key{});
  decoder.feed("\xbc", 4ms);
  EXPECT_EQ(decoder.next(4ms), Key::character(197));
}

TEST(KeyDecoderCharacters, Utf8CharacterThatNeverEndsIsDropped) {
  KeyDecoder decoder = smallDecoder();
  decoder.feed("\xe2\x94", 0ms);
  EXPECT_EQ(decoder.next(50ms), Key{});
  EXPECT_TRUE(decoder.idle());
}

TEST(KeyDecoderCharacters, WithoutUtf8OnlyAsciiComesThrough) {
  KeyDecoder decoder = smallDecoder(/*utf8=*/false);
  EXPECT_EQ(names(decodeAll(decoder,
                            "a\xe9"
                            "b\xc3\xa9")),
            "a b");
}

}  // namespace
}  // namespace platform
