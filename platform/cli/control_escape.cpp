#include "platform/cli/control_escape.h"

#include <cstdint>

namespace platform {
namespace {

void hex(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point, or 0
// when it does not start with one (a lone byte from 80h up: Latin-1, or a stray 8-bit control).
size_t utf8Sequence(std::string_view text, uint32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
      codePoint > 0x10FFFF)
    return 0;
  return length;
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    uint32_t codePoint = 0;
    size_t length = byte < 0x80 ? 1 : utf8Sequence(text, codePoint);
    if (length == 0) {
      // A byte of no UTF-8 sequence: 80h to 9Fh are the 8-bit controls (9Bh is CSI), which a
      // terminal acts on; the others are left to the terminal's character set.
      length = 1;
      if (byte <= 0x9F)
        hex(out, byte);
      else
        out += text[0];
    } else if (byte < 0x20 || byte == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F)) {
      for (size_t i = 0; i < length; ++i) hex(out, static_cast<unsigned char>(text[i]));
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace platform
