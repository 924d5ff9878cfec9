#pragma once
// The END checks of the configuration as a whole: a later change elsewhere (a deleted minidisk or
// user, a changed printer address) can have made a stored link or address wrong.

#include <string>
#include <vector>

#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"

namespace commit {

// The findings of the checks below as the lines END prints, in slot and entry order, for anything
// that reports them without a screen.
std::vector<std::string> linkProblems(const config::Configuration& configuration);
std::vector<std::string> addressProblems(const config::Configuration& configuration);
// True when there is no autolog user or it is a defined user.
bool autologUserDefined(const config::Configuration& configuration);
std::string autologProblem(const config::Configuration& configuration);

// Lists every link whose owner has no minidisk at the owner's address. True when one was listed.
bool validateLinks(forms::Forms& forms, const config::Configuration& configuration);

// Lists every minidisk and link at the printer or terminal address. True when one was listed.
bool validateDeviceAddresses(forms::Forms& forms, const config::Configuration& configuration);

// True when there is no autolog user or it is a defined user. Otherwise says so, waits for
// ENTER and clears the screen: END cannot go on.
bool verifyAutologUser(forms::Forms& forms, const config::Configuration& configuration);

}  // namespace commit
