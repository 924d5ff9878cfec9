#pragma once
// A key as the PC's keyboard delivers it: nothing, one character (1 to 255), or an extended key
// (character 0 followed by a scan code).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

namespace scan {
inline constexpr uint8_t ShiftTab = 0x0F;
inline constexpr uint8_t F1 = 0x3B;  // F1 to F10 are 3Bh to 44h
inline constexpr uint8_t F10 = 0x44;
inline constexpr uint8_t Home = 0x47;
inline constexpr uint8_t Up = 0x48;
inline constexpr uint8_t PgUp = 0x49;
inline constexpr uint8_t Left = 0x4B;
inline constexpr uint8_t Right = 0x4D;
inline constexpr uint8_t End = 0x4F;
inline constexpr uint8_t Down = 0x50;
inline constexpr uint8_t PgDn = 0x51;
inline constexpr uint8_t Ins = 0x52;
inline constexpr uint8_t Del = 0x53;
constexpr uint8_t function(int n) {
  return static_cast<uint8_t>(F1 + n - 1);
}  // n = 1 to 10
}  // namespace scan

namespace ch {
inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t Enter = 13;
inline constexpr uint8_t Escape = 27;
}  // namespace ch

struct Key {
  enum class Kind : uint8_t { None, Char, Extended };
  Kind kind = Kind::None;
  uint8_t code = 0;  // the character, or the scan code of an extended key

  static constexpr Key character(uint8_t c) { return {Kind::Char, c}; }
  static constexpr Key extended(uint8_t scanCode) { return {Kind::Extended, scanCode}; }

  constexpr bool none() const { return kind == Kind::None; }
  constexpr bool isChar() const { return kind == Kind::Char; }
  constexpr bool isExtended() const { return kind == Kind::Extended; }
  constexpr bool isChar(uint8_t c) const { return kind == Kind::Char && code == c; }
  constexpr bool isExtended(uint8_t s) const { return kind == Kind::Extended && code == s; }
  explicit constexpr operator bool() const { return kind != Kind::None; }
  constexpr bool operator==(const Key&) const = default;
};

// The key a name stands for: Enter Tab BTab Esc BS Up Down Left Right Ins Del Home End PgUp
// PgDn F1 ... F10, "none" for no key, "{" for a brace.
std::optional<Key> keyFromName(std::string_view name);

// A readable name for a key ("a", "Enter", "F3", "Ext 47h"), for test failures.
std::string describe(const Key& key);

}  // namespace platform
