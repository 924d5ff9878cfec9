#pragma once
// The configurator from start-up to its end: title panel, configuration loaded, password,
// function menu, QUIT and END.

#include "platform/pc.h"

namespace flow {

// Runs the configurator on the PC; returns the program's exit status: 0 after QUIT, END, F10 on
// the password panel or a declined overwrite of the work file; 1 when it had to stop (no room for
// the work file, an overfull or unreadable configuration file).
int runConfigurator(platform::Pc& pc);

}  // namespace flow
