#pragma once
// The END checks of the configuration as a whole: a later change elsewhere (a deleted minidisk or
// user, a changed printer address) can have made a stored link or address wrong.

#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"
#include "platform/dos/dos.h"

namespace commit {

// END's checks of the configuration as a whole, in END's order. Each but the last lists what it
// finds and asks whether to return to the configurator: the user may pass over it.
enum class EndCheck { SystemFiles, Links, DeviceAddresses, AutologUser };
struct EndStep {
  EndCheck check;
  std::string_view returnQuestion;  // empty: END cannot go on past a finding
};
inline constexpr EndStep kEndSteps[] = {
    {EndCheck::SystemFiles, "File(s) not found. Return to the Configurator? Y/N"},
    {EndCheck::Links, "Link errors. Return to Configurator? Y/N"},
    {EndCheck::DeviceAddresses, "Address conflicts. Return to Configurator? Y/N"},
    {EndCheck::AutologUser, ""},
};

// One thing END's checks find, for anything that reports them without a screen.
struct Finding {
  std::string line;          // as END prints it
  int slot = -1;             // the user concerned, or -1 (config::kNone)
  int entry = 0;             // the device concerned, or 0
  int setting = -1;          // the system setting concerned, or -1
  int field = -1;            // the device's field concerned (config::device), or -1
  bool mayPassOver = false;  // END asks whether to go on, and the user may
};

// The findings of the checks below, in slot and entry order.
std::vector<Finding> linkProblems(const config::Configuration& configuration);
std::vector<Finding> addressProblems(const config::Configuration& configuration);
// True when there is no autolog user or it is a defined user.
bool autologUserDefined(const config::Configuration& configuration);
std::string autologProblem(const config::Configuration& configuration);

// Everything END's checks find, in the order of kEndSteps, the system files on `dos`.
std::vector<Finding> endFindings(const platform::Dos& dos,
                                 const config::Configuration& configuration);

// Lists every link whose owner has no minidisk at the owner's address. True when one was listed.
bool validateLinks(forms::Forms& forms, const config::Configuration& configuration);

// Lists every minidisk and link at the printer or terminal address. True when one was listed.
bool validateDeviceAddresses(forms::Forms& forms, const config::Configuration& configuration);

// True when there is no autolog user or it is a defined user. Otherwise says so, waits for
// ENTER and clears the screen: END cannot go on.
bool verifyAutologUser(forms::Forms& forms, const config::Configuration& configuration);

}  // namespace commit
