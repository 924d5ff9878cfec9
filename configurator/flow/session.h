#pragma once
// One run of the configurator: the PC it runs on, the form engine, the configuration being
// edited, and what the exit path needs.

#include <cstdint>

#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"
#include "platform/pc.h"

namespace flow {

struct Session {
  explicit Session(platform::Pc& pc) : pc(pc), forms(pc) {}

  platform::Pc& pc;
  forms::Forms forms;
  config::Configuration configuration;
  uint8_t savedCapsLock = 0;  // bit 6 of the keyboard flag byte as found at start-up
};

// Where control goes next. Every screen returns one of these; nothing is resumed where it left
// off.
enum class Route {
  ShowMenu,    // draw the function menu, then read a choice
  ResumeMenu,  // the menu panel is still shown: read a choice again
  Quit,
  End,
  Exit,  // the program has been through its exit path
};

}  // namespace flow
