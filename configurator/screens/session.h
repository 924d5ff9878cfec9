#pragma once
// One run of the configurator as the screens see it: the PC it runs on, the form engine, the
// configuration being edited, the user and device the user screens work on, and where control
// goes when a screen is done.

#include <cstdint>

#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"
#include "platform/pc/pc.h"

namespace screens {

struct Session {
  explicit Session(platform::Pc& machine) : pc(machine), forms(machine) {}

  platform::Pc& pc;
  forms::Forms forms;
  config::Configuration configuration;
  uint8_t savedCapsLock = 0;                 // bit 6 of the keyboard flag byte as found at start-up
  int currentUser = 0;                       // the slot the user screens work on
  int currentDevice = config::kFirstDevice;  // the entry the update screens work on
};

// Where control goes next. Every screen returns one of these; nothing is resumed where it left
// off.
enum class Route {
  ShowMenu,    // draw the function menu, then read a choice
  ResumeMenu,  // the menu panel is still shown: read a choice again
  Quit,        // the QUIT question on the menu
  SystemConfiguration,
  SystemOptions,
  ConfiguratorPassword,
  UserSelection,
  UserFunctionSelection,
  UserEnvironment,
  MinidiskList,
  MinidiskUpdate,
  LinkList,
  LinkUpdate,
  // Not screens: the program's flow acts on these.
  End,    // END: check, allocate and save
  Leave,  // leave without saving: the work file is deleted, then the exit path
  Exit,   // the program has been through its exit path
};

}  // namespace screens
