#pragma once
// The in-memory PC for tests: keys come from a script, the screen is read back as text, beeps are
// counted, and files live in ordinary host folders (temporary ones in tests).
//
// Scripts are text: each character is a one-character key, and names in braces are other keys:
// {Enter} {Tab} {BTab} {Esc} {BS} {Up} {Down} {Left} {Right} {Ins} {Del} {Home} {End} {PgUp}
// {PgDn} {F1} ... {F10}, {#197} for the character with that code, {Ext 47} for an extended key by
// its scan code in hex, {none} for a poll that finds no key, and {{} for a brace. A poll after the
// last key throws ScriptExhausted with the screen it stopped on, so a test never hangs.

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/pc.h"

namespace platform {

class ScriptExhausted : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Parses a key script; throws std::invalid_argument for an unknown key name.
std::vector<Key> parseKeyScript(std::string_view script);

class MemoryPc : public Pc {
 public:
  explicit MemoryPc(Dos dos) : Pc(std::move(dos)) {}

  // Appends keys to the script.
  MemoryPc& keys(std::string_view script);
  // Appends a change of the keyboard flag byte to the script, made when the polls reach it: the
  // user pressing a lock key between two keys.
  MemoryPc& flags(uint8_t value);
  // Appends an action, run when the polls reach it: something another program does meanwhile.
  MemoryPc& meanwhile(std::function<void()> action);

  Key poll() override;
  void beep() override { ++beeps_; }
  uint8_t equipmentFlags() const override { return equipmentFlags_; }

  void setEquipmentFlags(uint8_t flags) { equipmentFlags_ = flags; }
  int beeps() const { return beeps_; }
  void resetBeeps() { beeps_ = 0; }
  size_t keysLeft() const { return script_.size(); }
  size_t polls() const { return polls_; }

 private:
  struct Step {
    Key key;
    bool setsFlags = false;
    uint8_t flags = 0;
    std::function<void()> action;
  };
  std::deque<Step> script_;
  int beeps_ = 0;
  size_t polls_ = 0;
  uint8_t equipmentFlags_ = 0x20;
};

}  // namespace platform
