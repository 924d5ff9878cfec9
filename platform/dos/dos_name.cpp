#include "platform/dos/dos_name.h"

#include <utility>

namespace platform {
namespace {

constexpr std::string_view kForbidden = "\"*+,/\\|<>:;=[]?";

bool validPart(std::string_view part, size_t maxLength) {
  if (part.size() > maxLength) return false;
  for (char c : part) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || kForbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

DosError parseDosName(std::string_view text, DosName& name) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  DosName parsed;
  if (text.size() >= 2 && text[1] == ':') {
    char d = upperCase(text.substr(0, 1))[0];
    if (d < 'A' || d > 'D') return DosError::InvalidName;
    parsed.drive = d;
    text.remove_prefix(2);
  }
  size_t dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (base.empty() || !validPart(base, 8) || !validPart(extension, 3) ||
      extension.find('.') != std::string_view::npos)
    return DosError::InvalidName;
  parsed.base = upperCase(base);
  parsed.extension = upperCase(extension);
  name = std::move(parsed);
  return DosError::None;
}

}  // namespace platform
