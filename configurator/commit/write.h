#pragma once
// The last step of END: the configuration written as CONFIG.1KR, with what the user sees.

#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"

namespace commit {

// True when every record of the configuration fits in columns 1 to 79. Otherwise the screen names
// the first value that does not, the user has pressed ENTER to go back, nothing was written, and
// the result is false (the caller shows the function menu).
bool recordsFit(forms::Forms& forms, const config::Configuration& configuration);

// Says under what the screen shows that CONFIG.1KR was not written, and waits for ENTER to go
// back to the function menu.
void reportNotWritten(forms::Forms& forms);

// Shows the " WRITING CONFIGURATOR FILE " banner, writes the work file completely, flushes it and
// renames it over CONFIG.1KR. True when the new file is in place (the caller then leaves through
// the exit path). On any failure CONFIG.1KR is as it was, the screen says what failed, the user
// has pressed ENTER to go back, and the result is false (the caller shows the function menu).
// Why the file replaced was not kept in the history goes into `notKept` when given, for the user
// to read once the screen is gone.
bool writeConfiguration(forms::Forms& forms, const config::Configuration& configuration,
                        std::string* notKept = nullptr);

}  // namespace commit
