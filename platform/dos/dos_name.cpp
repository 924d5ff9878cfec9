/*
 * Checks and splits names of up to 8 characters with an extension of up to 3. The check of a host
 * name and the parse both go through validPart and its byte table, so a host name the check
 * accepts also parses.
 */
#include "platform/dos/dos_name.h"

#include <array>
#include <utility>

namespace platform {
namespace {

constexpr std::string_view kForbidden = "\"*+,/\\|<>:;=[]?";

// Which bytes a name may hold, looked up once a character: every name of a large folder passes
// through here.
constexpr std::array<bool, 256> kAllowed = [] {
  std::array<bool, 256> allowed{};
  // Control characters and the blank lie below 0x21 and stay refused; bytes from 0x80 up are
  // allowed. The dot is allowed too, so callers must look for a second one themselves.
  for (int u = 0x21; u < 0x100; ++u) allowed[u] = u != 0x7F;
  for (char c : kForbidden) allowed[static_cast<unsigned char>(c)] = false;
  return allowed;
}();

bool validPart(std::string_view part, size_t maxLength) {
  if (part.size() > maxLength) return false;
  for (char c : part)
    if (!kAllowed[static_cast<unsigned char>(c)]) return false;
  return true;
}

}  // namespace

std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool canBeDosName(std::string_view hostName) {
  const size_t dot = hostName.find('.');
  if (dot == std::string_view::npos) return !hostName.empty() && validPart(hostName, 8);
  const std::string_view extension = hostName.substr(dot + 1);
  return dot > 0 && validPart(hostName.substr(0, dot), 8) && !extension.empty() &&
         validPart(extension, 3) && extension.find('.') == std::string_view::npos;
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
  // Without a dot, substr(0, npos) takes the whole text. "README." gives an empty extension and
  // passes here, though canBeDosName refuses it.
  std::string_view base = text.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (base.empty() || !validPart(base, 8) || !validPart(extension, 3) ||
      extension.find('.') != std::string_view::npos)
    return DosError::InvalidName;
  parsed.base = upperCase(base);
  parsed.extension = upperCase(extension);
  // Assigned only on success: a refused text leaves the caller's name as it was.
  name = std::move(parsed);
  return DosError::None;
}

}  // namespace platform
