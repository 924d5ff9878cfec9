// Control characters from outside reach the terminal as \xHH, every one of them, in every form a
// terminal acts on; printable text stays as it is.

#include "platform/cli/control_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ControlEscape, EveryControlIsEscapedAndNothingElse) {
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      // Both ends of each range, and what lies just outside them.
      {"NUL, the first C0 control", std::string(1, '\0'), "\\x00"},
      {"US, the last C0 control", "\x1f", "\\x1f"},
      {"a blank", " ", " "},
      {"a tilde", "~", "~"},
      {"DEL", "\x7f", "\\x7f"},
      {"U+0080 in UTF-8, the first C1 control", "\xc2\x80", "\\xc2\\x80"},
      {"U+009B in UTF-8, CSI", "\xc2\x9b", "\\xc2\\x9b"},
      {"U+009F in UTF-8, the last C1 control", "\xc2\x9f", "\\xc2\\x9f"},
      {"U+00A0 in UTF-8", "\xc2\xa0", "\xc2\xa0"},
      {"an overlong form stands as lone bytes", "\xc0\x9b", "\xc0\\x9b"},
      {"a lone 80h", "\x80", "\\x80"},
      {"a lone 9Bh, an 8-bit CSI", "\x9b[31m", "\\x9b[31m"},
      {"a lone 9Fh", "\x9f", "\\x9f"},
      {"a lone A0h (Latin-1)", "\xa0", "\xa0"},
      {"a lone FFh", "\xff", "\xff"},
      {"C2 at the end", "A\xc2", "A\xc2"},
      // A continuation byte in 80h to 9Fh is part of a character, not a control.
      {"U+201B in UTF-8", "\xe2\x80\x9b", "\xe2\x80\x9b"},
      {"U+1F600 in UTF-8", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a title sequence", "\x1b]2;TITLE\x07", "\\x1b]2;TITLE\\x07"},
      {"box drawing and a name", "\xe2\x95\x94 C:CONFIG.1KR", "\xe2\x95\x94 C:CONFIG.1KR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::escapeControls(c.text), c.shown);
  }
}

}  // namespace
