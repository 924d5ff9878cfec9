/*
 * Tables of accepted and refused texts for the form field checks: names, numbers, device addresses
 * and DOS file specifications. Each check takes a text and returns whether it is valid, without a
 * screen or any state kept between calls. Field texts are often padded with blanks, so many rows
 * differ only in where a blank stands.
 */
#include <gtest/gtest.h>

#include <string>

#include "configurator/forms/forms.h"

namespace {

using forms::checkDeviceAddress;
using forms::checkFileId;
using forms::checkNameCharacters;
using forms::checkNumber;

struct TextCase {
  const char* text;
  bool valid;
};

TEST(CheckNameCharacters, AcceptsLettersAndDigitsFollowedOnlyByBlanks) {
  // A blank ends the name: only blanks may follow, so "AB  C" fails while an empty or all-blank
  // text passes. The "\x8E" literal is split from "B" because B is a hexadecimal digit and would
  // be taken into the escape.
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
  const TextCase cases[] = {
      {"032", true},  {"32 ", true},  {"   ", true},  {"", true},     {" 32", false},
      {"3A2", false}, {"3 2", false}, {"1.5", false}, {"ABC", false},
  };
  for (const TextCase& c : cases) EXPECT_EQ(checkNumber(c.text), c.valid) << '"' << c.text << '"';
}

TEST(CheckDeviceAddress, WantsThreeHexadecimalDigits) {
  // Blanks get no leniency here, unlike in checkNumber: "00 " fails on its third character. Small
  // letters fail too, so "00e" is refused although "00E" passes.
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

struct FileCase {
  const char* text;
  int fieldIndex;
  bool valid;
};

TEST(CheckFileId, TakesADosFileSpecificationWithTheDriveRuleOfItsField) {
  // The longest valid form fills 14 characters: drive and colon 2, name 8, dot 1, extension 3, as
  // in "C:ABCDEFGH.1KR". Drive and extension are optional, but a dot needs an extension after it
  // and the name may not be empty. The field index changes only which drives are accepted: "A:"
  // fails in field 3 and passes in field 9.
  const FileCase cases[] = {
      // Shapes, for a system file
      {"C:KN.1KR      ", 3, true},
      {"KN.1KR        ", 3, true},
      {"C:ABCDEFGH.1KR", 3, true},
      {"ABCDEFGH      ", 3, true},
      {"C:KN          ", 3, true},
      {"KN.1KR", 3, true},
      {"              ", 3, false},
      {"", 3, false},
      {"C:            ", 3, false},
      {"C:.1KR        ", 3, false},
      {".1KR          ", 3, false},
      {"C:ABCDEFGHI.X ", 3, false},
      {"ABCDEFGHI     ", 3, false},
      {"C:KN.1KRX     ", 3, false},
      {"C:KN.         ", 3, false},
      {"C:KN. 1KR     ", 3, false},
      {"C:KN.1KR X    ", 3, false},
      {"C:KN.1K.R     ", 3, false},
      {"C:K*N.1KR     ", 3, false},
      {"C: KN.1KR     ", 3, false},
      {"C:KN  .1KR    ", 3, false},  // a blank would split the name in the configuration file
      {":KN.1KR       ", 3, false},
      {"KN:X.1KR      ", 3, false},
      {"C:KN:X        ", 3, false},
      // Drives of the system files
      {"D:KN.1KR      ", 8, true},
      {"A:KN.1KR      ", 3, false},
      {"c:KN.1KR      ", 3, false},
      // The page dataset may be placed by the control program
      {"D:SWAP.1KR    ", 5, true},
      {"A:SWAP.1KR    ", 5, false},
      // The remote session programs may come from any drive A to D
      {"A:TVSP.EXE    ", 9, true},
      {"B:TEMU.EXE    ", 10, true},
      {"D:CONV        ", 11, true},
      {"E:TVSP.EXE    ", 9, false},
      {"*:TVSP.EXE    ", 11, false},
  };
  for (const FileCase& c : cases) {
    EXPECT_EQ(checkFileId(c.text, c.fieldIndex), c.valid)
        << '"' << c.text << "\" in field index " << c.fieldIndex;
  }
}

// Runs the same text through the indexes 3 to 11, so exactly one of the nine calls may return
// true.
TEST(CheckFileId, StarDriveIsForThePageDatasetOnly) {
  for (int index = 3; index <= 11; ++index)
    EXPECT_EQ(checkFileId("*:SWAP.1KR    ", index), index == 5) << "field index " << index;
}

}  // namespace
