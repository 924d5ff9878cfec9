#pragma once
// Turns the bytes a terminal sends into the keys of the PC's keyboard. The escape sequences come
// from the terminal's terminfo entry; the time is passed in, so a lone Escape (which starts every
// sequence too) is told apart from a sequence by how long nothing followed it.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key.h"

namespace platform {

using KeySequences = std::vector<std::pair<std::string, Key>>;

// The key strings of a terminfo entry (TERM name), or nullopt when the machine has no such entry.
std::optional<KeySequences> terminfoKeySequences(const char* terminalName);
// The key strings of the terminal ncurses has been started on.
KeySequences currentTerminalKeySequences();

class KeyDecoder {
 public:
  using Time = std::chrono::milliseconds;  // any steady clock's reading
  static constexpr Time kEscapeTimeout{50};

  // `utf8`: bytes from 80h up are UTF-8; otherwise they are dropped (a terminal in a locale whose
  // characters cannot be mapped reliably).
  explicit KeyDecoder(const KeySequences& sequences, bool utf8 = true);

  void feed(std::string_view bytes, Time now);
  // The next complete key, or none. Bytes that may still be the start of a sequence wait until
  // kEscapeTimeout has passed since the last byte arrived.
  Key next(Time now);
  // When next() will have a key from bytes that are waiting now (nullopt when none wait).
  std::optional<Time> deadline() const;
  bool idle() const { return pending_.empty(); }

 private:
  enum class Match { None, Partial, Complete };
  // Whether pending_ starts with a known sequence (its key and length), or could still become one.
  Match matchSequence(Key& key, size_t& length) const;
  enum class Unknown { Skipped, Incomplete, NotASequence };
  // Drops a sequence of the terminal's that no capability lists (Ctrl+arrow and the like).
  Unknown skipUnknownSequence();

  std::vector<std::pair<std::string, Key>> sequences_;
  bool utf8_;
  std::string pending_;
  Time lastByte_{};
};

}  // namespace platform
