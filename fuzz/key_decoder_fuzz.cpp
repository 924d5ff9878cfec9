// Any bytes from a terminal, in any pieces and at any pace, through the key decoder: it must never
// crash, must give up every byte as keys or nothing once the Escape delay has passed, and must
// make no key of a mouse report.
//
//   ./fuzz_key_decoder -dict=fuzz/key_decoder.dict CORPUS fuzz/corpus/key_decoder
//
// The input: a first byte of settings (bit 0: UTF-8), then pieces, each a byte (low four bits:
// the piece's length less one; high four: tens of milliseconds before the next piece) and the
// piece's bytes.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.h"

namespace {

using platform::Key;
using platform::KeyDecoder;
namespace scan = platform::scan;
using namespace std::chrono_literals;

// An entry's key strings, as terminfo would give them (xterm's, in the application keypad mode).
const platform::KeySequences& sequences() {
  static const platform::KeySequences kXterm = {
      {"\x1bOA", Key::extended(scan::Up)},
      {"\x1bOB", Key::extended(scan::Down)},
      {"\x1bOD", Key::extended(scan::Left)},
      {"\x1bOC", Key::extended(scan::Right)},
      {"\x1b[2~", Key::extended(scan::Ins)},
      {"\x1b[3~", Key::extended(scan::Del)},
      {"\x1bOH", Key::extended(scan::Home)},
      {"\x1bOF", Key::extended(scan::End)},
      {"\x1b[5~", Key::extended(scan::PgUp)},
      {"\x1b[6~", Key::extended(scan::PgDn)},
      {"\x1b[Z", Key::extended(scan::ShiftTab)},
      {"\x1bOP", Key::extended(scan::function(1))},
      {"\x1b[21~", Key::extended(scan::function(10))},
  };
  return kXterm;
}

[[noreturn]] void broken(const char* property) {
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// Takes every key there is at `now`; a key needs at least one byte, so there are at most as many
// as bytes were fed.
void drain(KeyDecoder& decoder, KeyDecoder::Time now, size_t fed) {
  for (size_t keys = 0; decoder.next(now); ++keys)
    if (keys > fed) broken("more keys than bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  KeyDecoder decoder(sequences(), (data[0] & 1) != 0, KeyDecoder::kDefaultEscapeDelay);
  KeyDecoder::Time now{1000};
  size_t fed = 0;
  for (size_t i = 1; i < size;) {
    const uint8_t piece = data[i++];
    const size_t length = std::min<size_t>((piece & 15) + 1, size - i);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now);
    i += length;
    fed += length;
    now += KeyDecoder::Time((piece >> 4) * 10);
    drain(decoder, now, fed);
  }
  // Once the delay has passed, nothing may wait any more.
  now += KeyDecoder::kLongestEscapeDelay;
  drain(decoder, now, fed);
  if (!decoder.idle()) broken("bytes still waiting after the Escape delay");

  // A mouse report (ESC [ M and three bytes from 20h up) is no key, and leaves nothing behind.
  std::string report = "\x1b[M";
  for (size_t k = 0; k < 3; ++k)
    report += static_cast<char>(0x20 + (k + 1 < size ? data[k + 1] : 0) % 0xE0);
  decoder.feed(report, now);
  if (decoder.next(now)) broken("a key from a mouse report");
  if (!decoder.idle()) broken("a mouse report left bytes waiting");
  return 0;
}
