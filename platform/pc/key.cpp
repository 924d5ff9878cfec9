/*
 * Translates between keys and names through one table used in both directions: keyFromName looks a
 * name up, while describe searches the same table by value and composes a text for a key the table
 * lacks. Such composed texts ("a", "#200", "Ext 1Eh") are not names that keyFromName accepts.
 */
#include <map>

#include "platform/pc/key.h"

namespace platform {
namespace {

// Built on the first call; std::less<> lets find compare a string_view without making a string.
const std::map<std::string, Key, std::less<>>& keyNames() {
  static const std::map<std::string, Key, std::less<>> names = [] {
    std::map<std::string, Key, std::less<>> m = {
        {"Enter", Key::character(ch::Enter)},
        {"Tab", Key::character(ch::Tab)},
        {"Esc", Key::character(ch::Escape)},
        {"BS", Key::character(ch::Backspace)},
        {"BTab", Key::extended(scan::ShiftTab)},
        {"Up", Key::extended(scan::Up)},
        {"Down", Key::extended(scan::Down)},
        {"Left", Key::extended(scan::Left)},
        {"Right", Key::extended(scan::Right)},
        {"Ins", Key::extended(scan::Ins)},
        {"Del", Key::extended(scan::Del)},
        {"Home", Key::extended(scan::Home)},
        {"End", Key::extended(scan::End)},
        {"PgUp", Key::extended(scan::PgUp)},
        {"PgDn", Key::extended(scan::PgDn)},
        {"none", Key{}},
        {"{", Key::character('{')},
    };
    for (int n = 1; n <= 10; ++n) m["F" + std::to_string(n)] = Key::extended(scan::function(n));
    return m;
  }();
  return names;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
  auto it = keyNames().find(name);
  if (it == keyNames().end()) return std::nullopt;
  return it->second;
}

std::string describe(const Key& key) {
  if (key.none()) return "no key";
  // No two names share a key, so the map's sorted order does not affect the answer.
  for (const auto& [name, k] : keyNames())
    if (k == key) return name;
  if (key.isChar()) {
    if (key.code >= 0x20 && key.code < 0x7F) return std::string(1, static_cast<char>(key.code));
    return "#" + std::to_string(key.code);
  }
  // Two hex digits, high half first: 0x1E gives "Ext 1Eh".
  static const char* hex = "0123456789ABCDEF";
  return std::string("Ext ") + hex[key.code >> 4] + hex[key.code & 15] + "h";
}

}  // namespace platform
