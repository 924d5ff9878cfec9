#include "configurator/items/checks.h"

#include "configurator/forms/forms.h"

namespace items {

namespace {

constexpr size_t kNameLimit = 8;
constexpr size_t kExtensionLimit = 3;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool checkNameCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') return text.find_first_not_of(' ', i) == std::string_view::npos;
    if (forms::characterClass(static_cast<uint8_t>(text[i])) != 'G') return false;
  }
  return true;
}

bool checkNumber(std::string_view text) {
  if (!checkNameCharacters(text)) return false;
  return text.find_first_not_of("0123456789 ") == std::string_view::npos;
}

bool checkDeviceAddress(std::string_view text) {
  if (text.size() < 3) return false;
  return isHexDigit(text[0]) && isHexDigit(text[1]) && isHexDigit(text[2]);
}

bool checkFileId(std::string_view text, std::string_view allowedDrives) {
  // A colon may only be the second character, after the drive letter.
  size_t colon = text.find(':');
  size_t nameStart = 0;
  if (colon != std::string_view::npos) {
    if (colon != 1) return false;
    if (allowedDrives.find(text[0]) == std::string_view::npos) return false;
    nameStart = 2;
  }

  size_t dot = text.find('.');
  size_t restStart = nameStart;
  size_t limit = kNameLimit;
  if (dot != std::string_view::npos) {
    if (dot <= nameStart) return false;  // no name before the dot
    std::string_view name = text.substr(nameStart, dot - nameStart);
    if (name.size() > kNameLimit) return false;
    // A blank between name and dot would pass the name check as trailing padding, yet the name
    // is written into the configuration file as a blank-separated operand and would fall apart.
    if (name.find(' ') != std::string_view::npos) return false;
    if (!checkNameCharacters(name)) return false;
    restStart = dot + 1;
    limit = kExtensionLimit;
  }

  // The rest is the name (no dot) or the extension, and must not be empty.
  std::string_view rest = restStart < text.size() ? text.substr(restStart) : std::string_view{};
  if (rest.empty() || rest.front() == ' ') return false;
  if (rest.substr(0, rest.find(' ')).size() > limit) return false;
  return checkNameCharacters(rest);
}

}  // namespace items
