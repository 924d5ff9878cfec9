/*
 * Runs the four input checks of the item screens over tables of texts and expected verdicts. The
 * checks are plain functions of their arguments, so cases can be added in any order. Texts appear
 * both padded with blanks, as a field holds them, and unpadded, and a failing case is named by its
 * quoted text.
 */
#include <gtest/gtest.h>

#include <string>

#include "configurator/items/checks.h"

namespace {

using items::checkDeviceAddress;
using items::checkFileId;
using items::checkNameCharacters;
using items::checkNumber;

struct TextCase {
  const char* text;
  bool valid;
};

TEST(CheckNameCharacters, AcceptsLettersAndDigitsFollowedOnlyByBlanks) {
  // Blank and empty texts pass, so a caller that needs a value has to test for one itself. A blank
  // may only trail: "AB  C" fails at the C. The literal with \x8E is split because the B would
  // otherwise be read as part of the hexadecimal escape.
  const TextCase cases[] = {
      {"ABC     ", true},
      {"        ", true},
      {"", true},
      {"USER01", true},
      {" ABC", false},
      {"AB CD", false},
      {"A.B", false},
      {"A*", false},
      {"A:B ", false},
      {"abc", false},
      {"\x8E"
       "B",
       false},
      {"AB  C", false},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(checkNameCharacters(c.text), c.valid) << '"' << c.text << '"';
}

TEST(CheckNumber, AcceptsDigitsFollowedOnlyByBlanks) {
  // The blank rules are those of the name check, but letters fail too, even hexadecimal ones as in
  // "3A2".
  const TextCase cases[] = {
      {"032", true},  {"32 ", true},  {"   ", true},  {"", true},     {" 32", false},
      {"3A2", false}, {"3 2", false}, {"1.5", false}, {"ABC", false},
  };
  for (const TextCase& c : cases) EXPECT_EQ(checkNumber(c.text), c.valid) << '"' << c.text << '"';
}

TEST(CheckDeviceAddress, WantsThreeHexadecimalDigits) {
  // The colon in "0:1" directly follows 9 in ASCII, so it catches a digit range that reaches one
  // too far. Small letters are refused, and unlike the two checks above a blank text fails.
  const TextCase cases[] =
      {
          {"00E", true},  {"01F", true},  {"FFF", true},  {"190", true},
          {"01FX", true},  // only the first three count
          {"0G1", false}, {"00 ", false}, {"0:1", false}, {"00e", false},
          {"   ", false}, {"0E", false},  {"", false},  // too short to hold an address
      };
  for (const TextCase& c : cases)
    EXPECT_EQ(checkDeviceAddress(c.text), c.valid) << '"' << c.text << '"';
}

// The drives are the letters allowed in front of the colon; a text without a drive is judged by
// its name alone.
struct FileCase {
  const char* text;
  const char* drives;
  bool valid;
};

TEST(CheckFileId, TakesADosFileSpecificationWithItsDriveRule) {
  // A name has 1 to 8 characters and an extension 1 to 3, so the longest form, C:ABCDEFGH.1KR,
  // fills 14. The extension may be missing, but not after a dot. A star in the drive list does not
  // admit further letters: A: still fails with "CD*".
  const FileCase cases[] = {
      // Shapes, for a system file
      {"C:KN.1KR      ", "CD", true},
      {"KN.1KR        ", "CD", true},
      {"C:ABCDEFGH.1KR", "CD", true},
      {"ABCDEFGH      ", "CD", true},
      {"C:KN          ", "CD", true},
      {"KN.1KR", "CD", true},
      {"              ", "CD", false},
      {"", "CD", false},
      {"C:            ", "CD", false},
      {"C:.1KR        ", "CD", false},
      {".1KR          ", "CD", false},
      {"C:ABCDEFGHI.X ", "CD", false},
      {"ABCDEFGHI     ", "CD", false},
      {"C:KN.1KRX     ", "CD", false},
      {"C:KN.         ", "CD", false},
      {"C:KN. 1KR     ", "CD", false},
      {"C:KN.1KR X    ", "CD", false},
      {"C:KN.1K.R     ", "CD", false},
      {"C:K*N.1KR     ", "CD", false},
      {"C: KN.1KR     ", "CD", false},
      {"C:KN  .1KR    ", "CD", false},  // a blank would split the name in the configuration file
      {":KN.1KR       ", "CD", false},
      {"KN:X.1KR      ", "CD", false},
      {"C:KN:X        ", "CD", false},
      // Drives of the system files
      {"D:KN.1KR      ", "CD", true},
      {"A:KN.1KR      ", "CD", false},
      {"c:KN.1KR      ", "CD", false},
      // The page dataset may be placed by the control program
      {"D:SWAP.1KR    ", "CD*", true},
      {"A:SWAP.1KR    ", "CD*", false},
      // The remote session programs may come from any drive A to D
      {"A:TVSP.EXE    ", "ABCD", true},
      {"B:TEMU.EXE    ", "ABCD", true},
      {"D:CONV        ", "ABCD", true},
      {"E:TVSP.EXE    ", "ABCD", false},
      {"*:TVSP.EXE    ", "ABCD", false},
  };
  for (const FileCase& c : cases) {
    EXPECT_EQ(checkFileId(c.text, c.drives), c.valid)
        << '"' << c.text << "\" with the drives " << c.drives;
  }
}

}  // namespace
