/*
 * Checks both conversions over all 256 codes against one table, so codes that the table lacks are
 * tested as well as the listed ones. Writing looks each character up directly, while reading uses
 * the inverted table plus codes that are accepted but not written. Whatever has no entry must
 * become a blank, 40h in EBCDIC and a space in ASCII.
 */
#include "configurator/config/ebcdic.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using config::asciiToEbcdic;
using config::ebcdicToAscii;

// Code page 037 codes of every character the file carries, written down independently of the
// code under test.
const std::map<char, uint8_t>& written() {
  static const std::map<char, uint8_t> m = [] {
    std::map<char, uint8_t> t = {
        {'!', 0x5A}, {'"', 0x7F}, {'#', 0x7B}, {'$', 0x5B}, {'%', 0x6C}, {'&', 0x50}, {'\'', 0x7D},
        {'(', 0x4D}, {')', 0x5D}, {'*', 0x5C}, {'+', 0x4E}, {',', 0x6B}, {'-', 0x60}, {'.', 0x4B},
        {'/', 0x61}, {':', 0x7A}, {';', 0x5E}, {'<', 0x4C}, {'=', 0x7E}, {'>', 0x6E}, {'?', 0x6F},
        {'@', 0x7C}, {'`', 0x79}, {'0', 0xF0}, {'1', 0xF1}, {'2', 0xF2}, {'3', 0xF3}, {'4', 0xF4},
        {'5', 0xF5}, {'6', 0xF6}, {'7', 0xF7}, {'8', 0xF8}, {'9', 0xF9}, {'A', 0xC1}, {'B', 0xC2},
        {'C', 0xC3}, {'D', 0xC4}, {'E', 0xC5}, {'F', 0xC6}, {'G', 0xC7}, {'H', 0xC8}, {'I', 0xC9},
        {'J', 0xD1}, {'K', 0xD2}, {'L', 0xD3}, {'M', 0xD4}, {'N', 0xD5}, {'O', 0xD6}, {'P', 0xD7},
        {'Q', 0xD8}, {'R', 0xD9}, {'S', 0xE2}, {'T', 0xE3}, {'U', 0xE4}, {'V', 0xE5}, {'W', 0xE6},
        {'X', 0xE7}, {'Y', 0xE8}, {'Z', 0xE9}};
    return t;
  }();
  return m;
}

TEST(AsciiToEbcdic, WritesTheListedCharactersSmallLettersAsCapitalsAndAllElseAsBlank) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    char c = static_cast<char>(code);
    uint8_t expected = 0x40;
    if (auto it = written().find(c); it != written().end()) expected = it->second;
    // The table holds no small letters, so each is looked up under its capital: 'b' is expected as
    // C2h, the code of 'B'.
    if (c >= 'a' && c <= 'z') expected = written().at(static_cast<char>(c - 'a' + 'A'));
    EXPECT_EQ(asciiToEbcdic(static_cast<uint8_t>(code)), expected) << "code " << code;
  }
}

TEST(EbcdicToAscii, ReadsTheListedCodesSmallLettersAsCapitalsAndAllElseAsBlank) {
  std::map<uint8_t, char> read;
  for (const auto& [c, code] : written()) read[code] = c;
  read[0x4F] = '|';  // understood when read, though never written
  read[0x6D] = '_';
  // Small EBCDIC letters lie 40h below their capitals: 'A' is C1h, so 81h must read as 'A' too.
  for (char c = 'A'; c <= 'Z'; ++c) read[static_cast<uint8_t>(written().at(c) - 0x40)] = c;

  for (int code = 0; code < 256; ++code) {
    char expected = ' ';
    if (auto it = read.find(static_cast<uint8_t>(code)); it != read.end()) expected = it->second;
    EXPECT_EQ(static_cast<char>(ebcdicToAscii(static_cast<uint8_t>(code))), expected)
        << "code " << code;
  }
}

}  // namespace
