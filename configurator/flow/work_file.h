#pragma once
// The work file CONFIG.UT1, reserved at start-up so that END cannot run out of space, and the
// common exit path.

#include "configurator/screens/session.h"

namespace flow {

enum class Reservation {
  Reserved,  // the 49,664-byte work file is in place
  Declined,  // the user would not overwrite an existing work file; the program has exited
  Failed,    // no room: the message is on the screen and the program must end at once
  InUse,     // another program holds the drive, or its lock cannot be taken: the message is
             // on the screen, nothing was touched, and the program must end at once
};

// Takes the lock of the default drive into `lock`, which the caller holds until the program ends,
// then reserves the work file. Where the lock cannot be taken at all, the run ends unless the user
// asked to go on without it (KORVA_UNLOCKED), and then it is said and asked first.
Reservation reserveWorkFile(screens::Session& session, platform::DriveLock& lock);

enum class ClearScreen { Yes, No };

// Clears the screen (unless told not to, so that lines just written stay visible), puts the Caps
// Lock bit back as it was at start-up, and ends the run.
void exitProgram(screens::Session& session, ClearScreen clear = ClearScreen::Yes);

}  // namespace flow
