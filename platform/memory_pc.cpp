/*
 * Plays a keyboard from text: parseKeyScript turns a script into keys, keys() queues them, and
 * poll() hands them out one at a time in order. A poll on an empty queue throws with a dump of the
 * screen, so a program waiting for more input stops there instead of looping. describe() goes the
 * other way and names a key for messages, using the same name table as the parser.
 */
#include "platform/memory_pc.h"

#include <map>

namespace platform {
namespace {

// std::less<> lets find() take a string_view without building a string.
const std::map<std::string, Key, std::less<>>& keyNames() {
  static const std::map<std::string, Key, std::less<>> names = [] {
    std::map<std::string, Key, std::less<>> m = {
        {"Enter", Key::character(ch::Enter)},   {"Tab", Key::character(ch::Tab)},
        {"Esc", Key::character(ch::Escape)},    {"BS", Key::character(ch::Backspace)},
        {"BTab", Key::extended(scan::ShiftTab)}, {"Up", Key::extended(scan::Up)},
        {"Down", Key::extended(scan::Down)},    {"Left", Key::extended(scan::Left)},
        {"Right", Key::extended(scan::Right)},  {"Ins", Key::extended(scan::Ins)},
        {"Del", Key::extended(scan::Del)},      {"Home", Key::extended(scan::Home)},
        {"End", Key::extended(scan::End)},      {"PgUp", Key::extended(scan::PgUp)},
        {"PgDn", Key::extended(scan::PgDn)},    {"none", Key{}},
        {"{", Key::character('{')},
    };
    for (int n = 1; n <= 10; ++n) m["F" + std::to_string(n)] = Key::extended(scan::function(n));
    return m;
  }();
  return names;
}

}  // namespace

std::string describe(const Key& key) {
  if (key.none()) return "no key";
  for (const auto& [name, k] : keyNames())
    if (k == key) return name;
  if (key.isChar()) {
    // Printable codes stand for themselves and other unnamed ones become a number, so code 1 gives
    // "#1".
    if (key.code >= 0x20 && key.code < 0x7F) return std::string(1, static_cast<char>(key.code));
    return "#" + std::to_string(key.code);
  }
  static const char* hex = "0123456789ABCDEF";
  return std::string("Ext ") + hex[key.code >> 4] + hex[key.code & 15] + "h";
}

std::vector<Key> parseKeyScript(std::string_view script) {
  std::vector<Key> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c != '{') {
      keys.push_back(Key::character(static_cast<uint8_t>(c)));
      continue;
    }
    // The search starts at i + 2 because a name has at least one character. For "{F10}" at 0,
    // `close` is 4 and the name is the 3 characters from 1; "{{}" yields the brace itself.
    size_t close = script.find('}', i + 2);
    if (close == std::string_view::npos)
      throw std::invalid_argument("unterminated key name in script: " + std::string(script));
    std::string_view name = script.substr(i + 1, close - i - 1);
    i = close;
    if (name.starts_with('#')) {
      keys.push_back(Key::character(static_cast<uint8_t>(std::stoi(std::string(name.substr(1))))));
    } else if (name.starts_with("Ext ")) {
      // stoi stops at the first character that is not a hex digit, so "Ext 85h", the form
      // describe() gives, reads as 85h. Without any digits it throws.
      keys.push_back(
          Key::extended(static_cast<uint8_t>(std::stoi(std::string(name.substr(4)), nullptr, 16))));
    } else if (auto it = keyNames().find(name); it != keyNames().end()) {
      keys.push_back(it->second);
    } else {
      throw std::invalid_argument("unknown key name {" + std::string(name) + "}");
    }
  }
  return keys;
}

MemoryPc& MemoryPc::keys(std::string_view script) {
  // The whole script is parsed before the first key is queued, so a bad script adds nothing.
  // Repeated calls append.
  for (const Key& key : parseKeyScript(script)) script_.push_back(key);
  return *this;
}

Key MemoryPc::poll() {
  // The call that throws is counted too.
  ++polls_;
  if (script_.empty())
    throw ScriptExhausted("the key script ran out; the screen at that moment:\n" + screen_.dump());
  Key key = script_.front();
  script_.pop_front();
  return key;
}

}  // namespace platform
