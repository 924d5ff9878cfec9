#pragma once
// The PC both programs were written for: the text screen, the keyboard, the BIOS flag bytes, the
// speaker and the DOS file services. Two implementations: the terminal (terminal_pc.h) and the
// in-memory PC for tests (memory_pc.h).

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/pc/key.h"
#include "platform/pc/screen.h"

namespace platform {

inline constexpr uint8_t kCapsLock = 0x40;  // bit 6 of the keyboard flag byte 0040h:0017h

class Pc {
 public:
  explicit Pc(Dos dos) : dos_(std::move(dos)) {}
  virtual ~Pc() = default;
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }
  Dos& dos() { return dos_; }

  // Shows what changed on the screen, then answers with a key or with none. A poll that finds no
  // key may wait for one (on the terminal: until a key, a signal or the end of an Escape's wait),
  // so polling loops cost no CPU.
  virtual Key poll() = 0;
  // Polls until a key arrives.
  Key waitKey();

  // 800 Hz for a quarter of a second.
  virtual void beep() = 0;

  // The keyboard flag byte (0040h:0017h); bit 6 is Caps Lock.
  virtual uint8_t keyboardFlags() const { return keyboardFlags_; }
  virtual void setKeyboardFlags(uint8_t flags) { keyboardFlags_ = flags; }

  // The equipment flag byte (0040h:0010h): 30h for a monochrome display, 20h for colour.
  virtual uint8_t equipmentFlags() const { return 0x20; }

  // What the program undoes when a termination signal (Ctrl+C, SIGTERM, SIGHUP, the terminal
  // going away) ends it, such as removing a file it reserved; on the terminal it runs after the
  // terminal has been put back. An empty action removes it.
  void setTerminationCleanup(std::function<void()> cleanup) {
    terminationCleanup_ = std::move(cleanup);
  }
  const std::function<void()>& terminationCleanup() const { return terminationCleanup_; }

 protected:
  TextScreen screen_;
  Dos dos_;
  uint8_t keyboardFlags_ = 0;
  std::function<void()> terminationCleanup_;
};

inline Key Pc::waitKey() {
  for (;;) {
    if (Key key = poll()) return key;
  }
}

}  // namespace platform
