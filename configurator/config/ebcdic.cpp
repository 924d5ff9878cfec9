#include "configurator/config/ebcdic.h"

#include <array>
#include <string_view>

namespace config {
namespace {

struct Pair {
  char ascii;
  uint8_t ebcdic;
};

// Code page 037 codes of the punctuation the file may carry. The last two are read but never
// written: the writer turns | and _ into blanks.
constexpr std::array<Pair, 25> kPunctuation = {{
    {'!', 0x5A}, {'"', 0x7F}, {'#', 0x7B}, {'$', 0x5B}, {'%', 0x6C}, {'&', 0x50}, {'\'', 0x7D},
    {'(', 0x4D}, {')', 0x5D}, {'*', 0x5C}, {'+', 0x4E}, {',', 0x6B}, {'-', 0x60}, {'.', 0x4B},
    {'/', 0x61}, {':', 0x7A}, {';', 0x5E}, {'<', 0x4C}, {'=', 0x7E}, {'>', 0x6E}, {'?', 0x6F},
    {'@', 0x7C}, {'`', 0x79}, {'|', 0x4F}, {'_', 0x6D},
}};
constexpr int kWrittenPunctuation = 23;  // all but | and _

// The letters come in three runs in EBCDIC: A-I, J-R and S-Z (small letters 40h lower).
constexpr uint8_t capitalCode(char letter) {
  if (letter <= 'I') return static_cast<uint8_t>(0xC1 + (letter - 'A'));
  if (letter <= 'R') return static_cast<uint8_t>(0xD1 + (letter - 'J'));
  return static_cast<uint8_t>(0xE2 + (letter - 'S'));
}

using Table = std::array<uint8_t, 256>;

constexpr Table makeAsciiToEbcdic() {
  Table t{};
  for (auto& code : t) code = 0x40;
  for (char d = '0'; d <= '9'; ++d)
    t[static_cast<uint8_t>(d)] = static_cast<uint8_t>(0xF0 + d - '0');
  for (char c = 'A'; c <= 'Z'; ++c) {
    t[static_cast<uint8_t>(c)] = capitalCode(c);
    t[static_cast<uint8_t>(c - 'A' + 'a')] = capitalCode(c);
  }
  for (int i = 0; i < kWrittenPunctuation; ++i)
    t[static_cast<uint8_t>(kPunctuation[i].ascii)] = kPunctuation[i].ebcdic;
  return t;
}

constexpr Table makeEbcdicToAscii() {
  Table t{};
  for (auto& code : t) code = ' ';
  for (char d = '0'; d <= '9'; ++d)
    t[static_cast<uint8_t>(0xF0 + d - '0')] = static_cast<uint8_t>(d);
  for (char c = 'A'; c <= 'Z'; ++c) {
    t[capitalCode(c)] = static_cast<uint8_t>(c);
    t[static_cast<uint8_t>(capitalCode(c) - 0x40)] = static_cast<uint8_t>(c);
  }
  for (const Pair& p : kPunctuation) t[p.ebcdic] = static_cast<uint8_t>(p.ascii);
  return t;
}

constexpr Table kAsciiToEbcdic = makeAsciiToEbcdic();
constexpr Table kEbcdicToAscii = makeEbcdicToAscii();

}  // namespace

uint8_t asciiToEbcdic(uint8_t code) {
  return kAsciiToEbcdic[code];
}
uint8_t ebcdicToAscii(uint8_t code) {
  return kEbcdicToAscii[code];
}

}  // namespace config
