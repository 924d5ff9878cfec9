#pragma once
// Text from outside (an argument, a value from a file or the JSON) printed on a terminal: its
// control characters are shown as \xHH, so that none of it can move the cursor or retitle the
// terminal. Printable text, in UTF-8 or not, is left as it is.

#include <string>
#include <string_view>

namespace platform {

// The C0 controls (00h to 1Fh), DEL and the C1 controls, in UTF-8 (C2 80 to C2 9F) or as a lone
// byte (80h to 9Fh, outside any UTF-8 sequence), become \xHH, a byte each, in small letters.
std::string escapeControls(std::string_view text);

}  // namespace platform
