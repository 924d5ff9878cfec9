// The key strings of terminfo entries, apart from the decoder: the decoder itself needs no
// terminfo (and the fuzz target that drives it links no curses).

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo.h"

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
    if (const char* value = terminfo::string(capability.name))
      sequences.emplace_back(value, capability.key);
  }
  return sequences;
}

}  // namespace

std::optional<KeySequences> terminfoKeySequences(const char* terminalName) {
  KeySequences sequences;
  if (terminfo::withEntry(terminalName, [&] { sequences = readCapabilities(); }) !=
      terminfo::Load::Loaded)
    return std::nullopt;
  return sequences;
}

KeySequences currentTerminalKeySequences() {
  return readCapabilities();
}

}  // namespace platform
