#include "platform/key_decoder.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>

#include "platform/cp437.h"

namespace platform {
namespace {

struct Capability {
  const char* name;
  Key key;
};

// The keypad's corner keys (ka1 and so on) are Home, PgUp, End and PgDn on a PC keypad.
const Capability kCapabilities[] = {
    {"kcuu1", Key::extended(scan::Up)},        {"kcud1", Key::extended(scan::Down)},
    {"kcub1", Key::extended(scan::Left)},      {"kcuf1", Key::extended(scan::Right)},
    {"kich1", Key::extended(scan::Ins)},       {"kdch1", Key::extended(scan::Del)},
    {"khome", Key::extended(scan::Home)},      {"kend", Key::extended(scan::End)},
    {"kpp", Key::extended(scan::PgUp)},        {"knp", Key::extended(scan::PgDn)},
    {"kcbt", Key::extended(scan::ShiftTab)},   {"ka1", Key::extended(scan::Home)},
    {"ka3", Key::extended(scan::PgUp)},        {"kc1", Key::extended(scan::End)},
    {"kc3", Key::extended(scan::PgDn)},        {"kent", Key::character(ch::Enter)},
    {"kf1", Key::extended(scan::function(1))}, {"kf2", Key::extended(scan::function(2))},
    {"kf3", Key::extended(scan::function(3))}, {"kf4", Key::extended(scan::function(4))},
    {"kf5", Key::extended(scan::function(5))}, {"kf6", Key::extended(scan::function(6))},
    {"kf7", Key::extended(scan::function(7))}, {"kf8", Key::extended(scan::function(8))},
    {"kf9", Key::extended(scan::function(9))}, {"kf10", Key::extended(scan::function(10))},
};

// Reads the key capabilities of whatever terminal cur_term describes.
KeySequences readCapabilities() {
  KeySequences sequences;
  for (const Capability& capability : kCapabilities) {
    char* value = tigetstr(const_cast<char*>(capability.name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) continue;
    sequences.emplace_back(value, capability.key);
  }
  return sequences;
}

bool isFinalByte(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

}  // namespace

std::optional<KeySequences> terminfoKeySequences(const char* terminalName) {
  TERMINAL* saved = cur_term;
  int error = 0;
  if (setupterm(const_cast<char*>(terminalName), STDOUT_FILENO, &error) != OK) {
    set_curterm(saved);
    return std::nullopt;
  }
  KeySequences sequences = readCapabilities();
  TERMINAL* loaded = set_curterm(saved);
  del_curterm(loaded);
  return sequences;
}

KeySequences currentTerminalKeySequences() {
  return readCapabilities();
}

KeyDecoder::KeyDecoder(const KeySequences& sequences, bool utf8) : utf8_(utf8) {
  auto add = [this](const std::string& sequence, Key key) {
    for (const auto& [known, ignored] : sequences_)
      if (known == sequence) return;  // the first entry of a sequence wins
    sequences_.emplace_back(sequence, key);
  };
  // Only multi-byte sequences that start with Escape: single bytes (kbs and the like) are
  // decoded as characters, which already covers them.
  for (const auto& [sequence, key] : sequences)
    if (sequence.size() >= 2 && sequence[0] == '\x1b') add(sequence, key);
  // A terminal sends the cursor keys as ESC O x in application mode and as ESC [ x otherwise;
  // terminfo lists one form, and terminals do not always follow the mode they were told.
  for (const auto& [sequence, key] : KeySequences(sequences_)) {
    if (sequence.size() == 3 && (sequence[1] == 'O' || sequence[1] == '[') &&
        isFinalByte(static_cast<uint8_t>(sequence[2]))) {
      std::string other = sequence;
      other[1] = sequence[1] == 'O' ? '[' : 'O';
      add(other, key);
    }
  }
}

void KeyDecoder::feed(std::string_view bytes, Time now) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByte_ = now;
}

std::optional<KeyDecoder::Time> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByte_ + kEscapeTimeout;
}

KeyDecoder::Match KeyDecoder::matchSequence(Key& key, size_t& length) const {
  bool couldContinue = false;
  length = 0;
  for (const auto& [sequence, sequenceKey] : sequences_) {
    if (pending_.starts_with(sequence)) {
      if (sequence.size() > length) {
        length = sequence.size();
        key = sequenceKey;
      }
    } else if (sequence.starts_with(pending_)) {
      couldContinue = true;
    }
  }
  if (couldContinue) return Match::Partial;
  return length > 0 ? Match::Complete : Match::None;
}

KeyDecoder::Unknown KeyDecoder::skipUnknownSequence() {
  // Control sequences (ESC [ parameters final) and single shifts (ESC O final) that no
  // capability names are keys the PC does not have; typing them into a field would be worse.
  if (pending_.size() < 2) return Unknown::Incomplete;
  if (pending_[1] == 'O') {
    if (pending_.size() < 3) return Unknown::Incomplete;
    if (!isFinalByte(static_cast<uint8_t>(pending_[2]))) return Unknown::NotASequence;
    pending_.erase(0, 3);
    return Unknown::Skipped;
  }
  if (pending_[1] != '[') return Unknown::NotASequence;
  for (size_t i = 2; i < pending_.size(); ++i) {
    auto b = static_cast<uint8_t>(pending_[i]);
    if (isFinalByte(b)) {
      pending_.erase(0, i + 1);
      return Unknown::Skipped;
    }
    if (b < 0x20 || b > 0x3F) return Unknown::NotASequence;
  }
  return Unknown::Incomplete;
}

Key KeyDecoder::next(Time now) {
  while (!pending_.empty()) {
    bool timedOut = now - lastByte_ >= kEscapeTimeout;
    auto first = static_cast<uint8_t>(pending_[0]);

    if (first == ch::Escape) {
      Key key;
      size_t length = 0;
      Match match = matchSequence(key, length);
      if (match == Match::Partial && !timedOut) return {};
      if (length > 0) {
        pending_.erase(0, length);
        return key;
      }
      Unknown unknown = skipUnknownSequence();
      if (unknown == Unknown::Skipped) continue;
      if (unknown == Unknown::Incomplete && !timedOut) return {};  // the rest may be on its way
      pending_.erase(0, 1);
      return Key::character(ch::Escape);
    }

    if (first < 0x80) {
      pending_.erase(0, 1);
      switch (first) {
        case '\r':
        case '\n':
          return Key::character(ch::Enter);
        case 0x7F:
          return Key::character(ch::Backspace);
        case 0:
          continue;  // would read as the start of an extended key
        default:
          return Key::character(first);
      }
    }

    if (!utf8_) {
      pending_.erase(0, 1);
      continue;
    }
    size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                    : first >= 0xE0 && first <= 0xEF ? 3
                    : first >= 0xF0 && first <= 0xF4 ? 4
                                                     : 0;
    char32_t value = length == 2 ? first & 0x1F : length == 3 ? first & 0x0F : first & 0x07;
    size_t i = 1;
    for (; i < length && i < pending_.size(); ++i) {
      auto b = static_cast<uint8_t>(pending_[i]);
      if ((b & 0xC0) != 0x80) break;
      value = (value << 6) | (b & 0x3F);
    }
    if (length == 0 || (i < length && i < pending_.size())) {
      pending_.erase(0, 1);  // not UTF-8: drop the byte, keep what follows
      continue;
    }
    if (i < length) {
      if (!timedOut) return {};
      pending_.erase(0, pending_.size());  // a character that never got finished
      continue;
    }
    pending_.erase(0, length);
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF)) continue;
    if (auto code = cp437::fromUnicode(value); code && *code != 0) return Key::character(*code);
  }
  return {};
}

}  // namespace platform
