#pragma once
// Code page 437: the PC's display character set, and its mapping to Unicode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::cp437 {

// The Unicode character the PC shows for a code (codes 1 to 31 and 127 are graphics).
char32_t toUnicode(uint8_t code);

// The code page 437 code of a Unicode character, if it has one. Printable ASCII maps to itself,
// and so do the control characters 1 to 31 and 127, which the keyboard delivers as control keys.
std::optional<uint8_t> fromUnicode(char32_t ch);

// A string of code page 437 bytes as UTF-8 (code 0 shows as a blank).
std::string toUtf8(std::string_view codes);

// UTF-8 text (as typed in source code) as code page 437 bytes; characters without a code
// become '?'.
std::string fromUtf8(std::string_view utf8);

// A printable ASCII stand-in for a code, for terminals that cannot show Unicode: lines and corners
// become - | = +, shades and blocks #, letters with accents their plain letter.
char toAscii(uint8_t code);

// Appends the UTF-8 encoding of one character.
void appendUtf8(std::string& out, char32_t ch);

}  // namespace platform::cp437
