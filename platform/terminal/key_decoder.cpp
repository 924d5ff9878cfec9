#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <utility>

#include "platform/pc/cp437.h"

namespace platform {
namespace {

constexpr std::string_view kMouseReport = "\x1b[M";
constexpr size_t kMouseReportLength = 6;

bool isFinalByte(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// What terminals send beyond their terminfo entries: xterm's normal-mode cursor keys and its
// CSI H / CSI F, the vt220 editing and function keys (CSI n ~), rxvt's Home and End and its
// shifted keys (CSI n $, CSI a to d; the PC's shifted grey keys give the same scan codes), the
// Linux console's F1 to F5 (CSI [ A to E) and Shift+Tab (ESC Tab), and the other introducer of
// F1 to F4 (CSI P to S) and of Shift+Tab (SS3 Z), which terminals in the other keypad mode send.
const KeySequences& wellKnownSequences() {
  static const KeySequences sequences = [] {
    KeySequences s;
    auto ext = [&s](std::string sequence, uint8_t scanCode) {
      s.emplace_back(std::move(sequence), Key::extended(scanCode));
    };
    const std::pair<char, uint8_t> arrows[] = {
        {'A', scan::Up}, {'B', scan::Down}, {'C', scan::Right}, {'D', scan::Left}};
    for (auto [final, scanCode] : arrows) {
      ext(std::string("\x1b[") + final, scanCode);
      ext(std::string("\x1bO") + final, scanCode);
      ext(std::string("\x1b[") + static_cast<char>(final + 0x20), scanCode);  // rxvt, shifted
    }
    for (const char* introducer : {"\x1b[", "\x1bO"}) {
      ext(std::string(introducer) + 'H', scan::Home);
      ext(std::string(introducer) + 'F', scan::End);
    }
    const std::pair<int, uint8_t> editing[] = {{1, scan::Home}, {2, scan::Ins},  {3, scan::Del},
                                               {4, scan::End},  {5, scan::PgUp}, {6, scan::PgDn},
                                               {7, scan::Home}, {8, scan::End}};
    for (auto [number, scanCode] : editing) {
      ext("\x1b[" + std::to_string(number) + "~", scanCode);
      ext("\x1b[" + std::to_string(number) + "$", scanCode);
    }
    for (int n = 1; n <= 4; ++n) {
      ext(std::string("\x1bO") + static_cast<char>('O' + n), scan::function(n));
      ext(std::string("\x1b[") + static_cast<char>('O' + n), scan::function(n));
    }
    for (int n = 1; n <= 5; ++n) {
      ext("\x1b[" + std::to_string(10 + n) + "~", scan::function(n));
      ext(std::string("\x1b[[") + static_cast<char>('@' + n), scan::function(n));
    }
    const int laterFunctionKeys[] = {17, 18, 19, 20, 21};  // F6 to F10; 16~ was never used
    for (int n = 6; n <= 10; ++n)
      ext("\x1b[" + std::to_string(laterFunctionKeys[n - 6]) + "~", scan::function(n));
    ext("\x1b[Z", scan::ShiftTab);
    ext("\x1bOZ", scan::ShiftTab);
    ext("\x1b\t", scan::ShiftTab);
    s.emplace_back("\x1bOM", Key::character(ch::Enter));  // the keypad's Enter
    return s;
  }();
  return sequences;
}

// The extended key the PC gives for Alt and the key of this character (its scan code, the same
// with and without Shift); none for a character of no key of the PC's keyboard.
Key altKey(uint8_t c) {
  static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (c >= 'a' && c <= 'z') return Key::extended(kLetters[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Key::extended(kLetters[c - 'A']);
  if (c >= '1' && c <= '9') return Key::extended(static_cast<uint8_t>(0x78 + (c - '1')));
  static constexpr std::pair<char, uint8_t> kOthers[] = {
      {'0', 0x81},  {')', 0x81},  {'!', 0x78}, {'@', 0x79},  {'#', 0x7A},  {'$', 0x7B},
      {'%', 0x7C},  {'^', 0x7D},  {'&', 0x7E}, {'*', 0x7F},  {'(', 0x80},  {'-', 0x82},
      {'_', 0x82},  {'=', 0x83},  {'+', 0x83}, {'[', 0x1A},  {'{', 0x1A},  {']', 0x1B},
      {'}', 0x1B},  {';', 0x27},  {':', 0x27}, {'\'', 0x28}, {'"', 0x28},  {'`', 0x29},
      {'~', 0x29},  {'\\', 0x2B}, {'|', 0x2B}, {',', 0x33},  {'<', 0x33},  {'.', 0x34},
      {'>', 0x34},  {'/', 0x35},  {'?', 0x35}, {' ', 0x39},  {'\r', 0x1C}, {'\n', 0x1C},
      {0x7F, 0x0E}, {'\b', 0x0E},
  };
  for (auto [character, scanCode] : kOthers)
    if (static_cast<uint8_t>(character) == c) return Key::extended(scanCode);
  return {};
}

}  // namespace

KeyDecoder::Time escapeDelayFromEnvironment(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == 0) return KeyDecoder::kDefaultEscapeDelay;
  long milliseconds = 0;
  for (const char* p = escdelay; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return KeyDecoder::kDefaultEscapeDelay;
    milliseconds = milliseconds * 10 + (*p - '0');
    if (milliseconds > KeyDecoder::kLongestEscapeDelay.count())
      return KeyDecoder::kLongestEscapeDelay;
  }
  return KeyDecoder::Time(milliseconds);
}

KeyDecoder::KeyDecoder(const KeySequences& sequences, bool utf8, Time escapeDelay)
    : utf8_(utf8), escapeDelay_(escapeDelay) {
  auto add = [this](const std::string& sequence, Key key) {
    for (const auto& [known, ignored] : sequences_)
      if (known == sequence) return;  // the first entry of a sequence wins
    sequences_.emplace_back(sequence, key);
  };
  // Only multi-byte sequences that start with Escape: single bytes (kbs and the like) are
  // decoded as characters, which already covers them.
  for (const auto& [sequence, key] : sequences)
    if (sequence.size() >= 2 && sequence[0] == '\x1b') add(sequence, key);
  KeySequences fromTerminfo = sequences_;
  for (const auto& [sequence, key] : wellKnownSequences()) add(sequence, key);
  // A terminal sends the cursor keys as ESC O x in application mode and as ESC [ x otherwise;
  // terminfo lists one form, and terminals do not always follow the mode they were told.
  // Not the keypad's Enter (ESC O M): ESC [ M starts a mouse report.
  for (const auto& [sequence, key] : fromTerminfo) {
    if (sequence.size() == 3 && (sequence[1] == 'O' || sequence[1] == '[') &&
        isFinalByte(static_cast<uint8_t>(sequence[2])) && sequence != "\x1bOM" &&
        sequence != "\x1b[M") {
      std::string other = sequence;
      other[1] = sequence[1] == 'O' ? '[' : 'O';
      add(other, key);
    }
  }
  // An entry that names ESC [ M as a key (the SCO console's F1) means that key.
  for (const auto& [known, ignored] : sequences_)
    mouseReports_ = mouseReports_ && known != kMouseReport;
}

void KeyDecoder::feed(std::string_view bytes, Time now) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByte_ = now;
}

std::optional<KeyDecoder::Time> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByte_ + escapeDelay_;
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
    bool timedOut = now - lastByte_ >= escapeDelay_;
    auto first = static_cast<uint8_t>(pending_[0]);

    if (first == ch::Escape) {
      // A mouse report (ESC [ M and three bytes), from a terminal that another program left
      // reporting: no key, and its bytes must not be typed into a field.
      if (mouseReports_ && pending_.starts_with(kMouseReport)) {
        if (pending_.size() < kMouseReportLength && !timedOut) return {};
        pending_.erase(0, std::min(pending_.size(), kMouseReportLength));
        continue;
      }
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
      // Escape and a character that came with it, not after the wait, is Alt and that key: an
      // extended key on the PC. A second Escape is Escape typed twice.
      if (pending_.size() < 2 || pending_[1] == '\x1b') {
        pending_.erase(0, 1);
        return Key::character(ch::Escape);
      }
      auto second = static_cast<uint8_t>(pending_[1]);
      if (second >= 0x80) {
        pending_.erase(0, 1);
        altCharacter_ = true;  // the PC has no such key: the character goes too
        continue;
      }
      pending_.erase(0, 2);
      if (Key alt = altKey(second)) return alt;
      continue;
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
      altCharacter_ = false;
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
      altCharacter_ = false;
      continue;
    }
    if (i < length) {
      if (!timedOut) return {};
      pending_.erase(0, pending_.size());  // a character that never got finished
      altCharacter_ = false;
      continue;
    }
    pending_.erase(0, length);
    if (std::exchange(altCharacter_, false)) continue;
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF)) continue;
    if (auto code = cp437::fromUnicode(value); code && *code != 0) return Key::character(*code);
  }
  return {};
}

}  // namespace platform
