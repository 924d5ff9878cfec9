#pragma once
// Turns the bytes a terminal sends into the keys of the PC's keyboard. The escape sequences come
// from the terminal's terminfo entry and, where it has none, from the sequences terminals
// commonly send (xterm, vt220, rxvt, the Linux console). The time is passed in, so a lone Escape
// (which starts every sequence too, and Alt combinations) is told apart by how long nothing
// followed it.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc/key.h"

namespace platform {

using KeySequences = std::vector<std::pair<std::string, Key>>;

// The key strings of a terminfo entry (TERM name), or nullopt when the machine has no such entry.
std::optional<KeySequences> terminfoKeySequences(const char* terminalName);
// The key strings of the terminal ncurses has been started on.
KeySequences currentTerminalKeySequences();

class KeyDecoder {
 public:
  using Time = std::chrono::milliseconds;  // any steady clock's reading
  static constexpr Time kDefaultEscapeDelay{50};
  static constexpr Time kLongestEscapeDelay{10000};

  // `utf8`: bytes from 80h up are UTF-8; otherwise they are dropped (a terminal in a locale whose
  // characters cannot be mapped reliably). `escapeDelay`: how long an Escape waits for the rest
  // of a sequence; Escape and a character within it is Alt with that key (an extended key).
  explicit KeyDecoder(const KeySequences& sequences, bool utf8 = true,
                      Time escapeDelay = kDefaultEscapeDelay);

  void feed(std::string_view bytes, Time now);
  // The next complete key, or none. Bytes that may still be the start of a sequence wait until
  // the Escape delay has passed since the last byte arrived.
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
  Time escapeDelay_;
  std::string pending_;
  bool mouseReports_ = true;   // ESC [ M starts a mouse report, not a key
  bool altCharacter_ = false;  // the next character came with an Escape: Alt and a key the PC lacks
  Time lastByte_{};
};

// The Escape delay the user asked for with ESCDELAY (milliseconds, as curses programs read it):
// the default when it is unset or not a number, at most kLongestEscapeDelay.
KeyDecoder::Time escapeDelayFromEnvironment(const char* escdelay);

}  // namespace platform
