/*
 * Plays a scripted user: key text, flag changes and actions are queued as steps in one deque, and
 * each poll consumes steps from its front until it has a key to return.
 */
#include "platform/testing/memory_pc.h"

namespace platform {
std::vector<Key> parseKeyScript(std::string_view script) {
  std::vector<Key> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c != '{') {
      keys.push_back(Key::character(static_cast<uint8_t>(c)));
      continue;
    }
    // Starting at i + 2 gives a name at least one character, which may itself be a brace: "{{}"
    // yields the name "{".
    size_t close = script.find('}', i + 2);
    if (close == std::string_view::npos)
      throw std::invalid_argument("unterminated key name in script: " + std::string(script));
    std::string_view name = script.substr(i + 1, close - i - 1);
    i = close;
    if (name.starts_with('#')) {
      keys.push_back(Key::character(static_cast<uint8_t>(std::stoi(std::string(name.substr(1))))));
    } else if (name.starts_with("Ext ")) {
      keys.push_back(
          Key::extended(static_cast<uint8_t>(std::stoi(std::string(name.substr(4)), nullptr, 16))));
    } else if (std::optional<Key> key = keyFromName(name)) {
      keys.push_back(*key);
    } else {
      throw std::invalid_argument("unknown key name {" + std::string(name) + "}");
    }
  }
  return keys;
}

MemoryPc& MemoryPc::keys(std::string_view script) {
  // The whole script is parsed before the first step is queued, so a bad name leaves the queue as
  // it was.
  for (const Key& key : parseKeyScript(script)) script_.push_back({key, false, 0, {}});
  return *this;
}

MemoryPc& MemoryPc::flags(uint8_t value) {
  script_.push_back({Key{}, true, value, {}});
  return *this;
}

MemoryPc& MemoryPc::meanwhile(std::function<void()> action) {
  script_.push_back({Key{}, false, 0, std::move(action)});
  return *this;
}

Key MemoryPc::poll() {
  ++polls_;
  // Flag changes and actions queued after the last key still take effect before ScriptExhausted is
  // thrown.
  while (!script_.empty() && (script_.front().setsFlags || script_.front().action)) {
    // The step leaves the queue before its action runs, so the action may itself append steps.
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.action) {
      step.action();
    } else {
      setKeyboardFlags(step.flags);
    }
  }
  if (script_.empty())
    throw ScriptExhausted("the key script ran out; the screen at that moment:\n" + screen_.dump());
  Key key = script_.front().key;
  script_.pop_front();
  return key;
}

}  // namespace platform
