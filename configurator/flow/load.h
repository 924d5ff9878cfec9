#pragma once
// Loading CONFIG.1KR at start-up, with what the user sees of it.

#include "configurator/config/loader.h"
#include "configurator/screens/session.h"

namespace flow {

// The loader on the screen: the screen cleared, the " LOADING CONFIGURATION FILE " banner when the
// file holds records, the lines of the report, and the "Press ENTER to Continue " prompt when
// they need confirming; the screen is cleared again on the way out, except on TooMany and
// Unreadable, whose lines stay.
config::LoadStatus loadConfiguration(screens::Session& session);

}  // namespace flow
