#include "installer/key_map.h"

namespace installer {

int SpecialKeys::numberOf(platform::Key key) {
  using namespace platform;
  if (!key.isExtended()) return 0;
  if (key.code >= scan::F1 && key.code <= scan::F10) return key.code - scan::F1 + 1;
  switch (key.code) {
    case scan::Up:
      return CursorUp;
    case scan::Left:
      return CursorLeft;
    case scan::Right:
      return CursorRight;
    case scan::Down:
      return CursorDown;
    default:
      return 0;
  }
}

void SpecialKeys::bind(int number, Action action) {
  actions_.at(static_cast<size_t>(number - 1)) = std::move(action);
}

void SpecialKeys::disableSpecialKeys() {
  for (Action& action : actions_) action = nullptr;
  inForce_ = true;
}

bool SpecialKeys::dispatch(platform::Key key) {
  int number = numberOf(key);
  if (!inForce_ || number == 0) return false;
  // Actions rebind the map as they go (the rename dialog disables every key first), which would
  // destroy the very function object that is running; run a copy instead.
  Action action = actions_[static_cast<size_t>(number - 1)];
  if (action) action();
  return true;
}

Polled SpecialKeys::poll(platform::Pc& pc, platform::Key& key) {
  key = pc.poll();
  if (key.none()) return Polled::NoKey;
  if (dispatch(key)) return Polled::Special;
  return Polled::Ordinary;
}

}  // namespace installer
