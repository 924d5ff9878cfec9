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

// One thing END's checks find, for the screens and for anything that reports them without one.
struct Finding {
  std::string line;          // as END prints it
  config::Place place;       // the value concerned; a place without a value when none is
  bool mayPassOver = false;  // END asks whether to go on, and the user may
};

// The findings of each check, in slot and entry order, without a screen or a question. The system
// files are looked for on `dos`; the other checks do not touch it.
std::vector<Finding> systemFileProblems(const platform::Dos& dos,
                                        const config::Configuration& configuration);
std::vector<Finding> linkProblems(const platform::Dos& dos,
                                  const config::Configuration& configuration);
std::vector<Finding> addressProblems(const platform::Dos& dos,
                                     const config::Configuration& configuration);
std::vector<Finding> autologProblems(const platform::Dos& dos,
                                     const config::Configuration& configuration);

// END's checks of the configuration as a whole, in END's order: each under its banner, with what
// it finds. Each but the last lists its findings and asks whether to return to the configurator:
// the user may pass over them.
enum class EndCheck { SystemFiles, Links, DeviceAddresses, AutologUser };
struct EndStep {
  EndCheck check;
  std::string_view banner;
  int bannerColumn;
  std::vector<Finding> (*find)(const platform::Dos& dos,
                               const config::Configuration& configuration);
  std::string_view returnQuestion;  // empty: END cannot go on past a finding
};
inline constexpr EndStep kEndSteps[] = {
    {EndCheck::SystemFiles, " SEARCHING FOR KORVA SYSTEM FILES ", 23, systemFileProblems,
     "File(s) not found. Return to the Configurator? Y/N"},
    {EndCheck::Links, " VALIDATING USER LINKS ", 28, linkProblems,
     "Link errors. Return to Configurator? Y/N"},
    {EndCheck::DeviceAddresses, " VALIDATING DEVICE ADDRESSES ", 25, addressProblems,
     "Address conflicts. Return to Configurator? Y/N"},
    {EndCheck::AutologUser, " VERIFYING AUTOLOG USER ", 28, autologProblems, ""},
};

// True when there is no autolog user or it is a defined user.
bool autologUserDefined(const config::Configuration& configuration);

// Everything END's checks find, in the order of kEndSteps, the system files on `dos`.
std::vector<Finding> endFindings(const platform::Dos& dos,
                                 const config::Configuration& configuration);

// END's screen of one step. The system files are looked for one by one, with the question of a
// drive that is not ready; the last step says what it found, waits for ENTER and clears the
// screen. True when something was found.
bool showEndStep(forms::Forms& forms, const EndStep& step,
                 const config::Configuration& configuration);

// The screens of the steps on their own: each lists what it finds; true when it found something.
bool validateLinks(forms::Forms& forms, const config::Configuration& configuration);
bool validateDeviceAddresses(forms::Forms& forms, const config::Configuration& configuration);
// True when there is no autolog user or it is a defined user. Otherwise says so, waits for
// ENTER and clears the screen: END cannot go on.
bool verifyAutologUser(forms::Forms& forms, const config::Configuration& configuration);

}  // namespace commit
