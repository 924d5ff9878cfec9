/*
 * Checks the conversions between code page 437 and Unicode, UTF-8 and plain ASCII. A round trip
 * shows that the two directions agree, and the lists of known glyphs catch a mistake that both
 * directions share.
 */
#include "platform/pc/cp437.h"

#include <gtest/gtest.h>

namespace platform::cp437 {
namespace {

TEST(Cp437, BothDirectionsAgreeForEveryCode) {
  // Starts at 1 because codes 0 and 0x20 both show as a blank, and the way back can give only one
  // of them, 0x20.
  for (int code = 1; code < 256; ++code) {
    char32_t unicode = toUnicode(static_cast<uint8_t>(code));
    ASSERT_EQ(fromUnicode(unicode), code)
        << "code " << code << " shows as U+" << std::hex << static_cast<uint32_t>(unicode);
  }
  // Code 0 shows as a blank, and a typed blank is the blank.
  EXPECT_EQ(toUnicode(0), U' ');
  EXPECT_EQ(fromUnicode(U' '), ' ');
}

TEST(Cp437, GraphicGlyphsOfThePanels) {
  struct Case {
    uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x10, U'►'}, {0x11, U'◄'}, {0xFA, U'·'}, {0xF9, U'∙'}, {0xC5, U'┼'}, {0xAF, U'»'},
      {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'}, {0xBA, U'║'},
      {0xC7, U'╟'}, {0xB6, U'╢'}, {0xC4, U'─'}, {0xDF, U'▀'}, {0x01, U'☺'}, {0x7F, U'⌂'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toUnicode(c.code), c.unicode) << "code " << static_cast<int>(c.code);
}

TEST(Cp437, ControlCharactersTypedStayControlKeys) {
  EXPECT_EQ(fromUnicode(U'\r'), 13);
  // Two characters lead to code 0x7F: the typed control character U+007F here, and the house glyph
  // that the code shows as.
  EXPECT_EQ(fromUnicode(0x7F), 0x7F);
  EXPECT_FALSE(fromUnicode(U'€'));
  EXPECT_FALSE(fromUnicode(U'😀'));
}

TEST(Cp437, Utf8TextBothWays) {
  std::string codes = fromUtf8("╔═► ·∙ Ça€");
  // The literal is split before the "a", which would otherwise be read as one more hex digit of
  // \x80. The euro sign takes three bytes in UTF-8 but becomes a single "?".
  EXPECT_EQ(codes,
            "\xC9\xCD\x10 \xFA\xF9 \x80"
            "a?");
  EXPECT_EQ(toUtf8("\xC9\xCD\x10 \xFA\xF9 \x80"
                   "a"),
            "╔═► ·∙ Ça");
}

TEST(Cp437, AsciiStandInsArePrintable) {
  for (int code = 0; code < 256; ++code) {
    char c = toAscii(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "code " << code;
  }
  EXPECT_EQ(toAscii('A'), 'A');
  EXPECT_EQ(toAscii(0xC9), '+');
  EXPECT_EQ(toAscii(0xCD), '=');
  EXPECT_EQ(toAscii(0xBA), '|');
  EXPECT_EQ(toAscii(0xC4), '-');
  EXPECT_EQ(toAscii(0xFA), '.');
  EXPECT_EQ(toAscii(0x10), '>');
  EXPECT_EQ(toAscii(0x82), 'e');
}

}  // namespace
}  // namespace platform::cp437
