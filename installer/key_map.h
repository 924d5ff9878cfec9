#pragma once
// The installer's key map for its 14 special keys: F1 to F10 (1 to 10), cursor up (11), cursor
// left (12), cursor right (13) and cursor down (14). Once the map is in force, a special key never
// reaches ordinary key reading: the screen that polls hands it to the map, the bound action runs
// there and then, and the screen goes on at the point it names for that (the list screen at the
// top of its loop, the rename editor at its redisplay). Nothing runs behind a screen's back.

#include <array>
#include <functional>

#include "platform/pc/pc.h"

namespace installer {

enum SpecialKey : int {
  F1 = 1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  CursorUp = 11,
  CursorLeft = 12,
  CursorRight = 13,
  CursorDown = 14,
};

// What one poll of the keyboard brought.
enum class Polled {
  NoKey,
  Special,   // a special key; its action has run
  Ordinary,  // any other key, for the screen to handle
};

class SpecialKeys {
 public:
  using Action = std::function<void()>;
  static constexpr int kCount = 14;

  // 1 to 14 for a special key, 0 for any other key.
  static int numberOf(platform::Key key);

  // Binds an action to special key `number` (1 to 14); an empty action does nothing.
  void bind(int number, Action action);
  // Puts the map in force.
  void enable() { inForce_ = true; }
  bool inForce() const { return inForce_; }

  // Every special key bound to nothing, and the map in force: from now on a special key on a
  // screen that does not bind it is swallowed.
  void disableSpecialKeys();

  // Runs the action of a special key when the map is in force; false for any other key.
  bool dispatch(platform::Key key);

  // One poll: a special key is dispatched, any other key is handed back in `key`.
  Polled poll(platform::Pc& pc, platform::Key& key);

 private:
  std::array<Action, kCount> actions_;
  bool inForce_ = false;
};

}  // namespace installer
