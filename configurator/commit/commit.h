#pragma once
// END: checking the configuration as a whole, the system files and minidisk files, and saving.

#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"

namespace commit {

enum class CommitOutcome {
  Written,     // CONFIG.1KR holds the new configuration; the program ends through the exit path
  ResumeMenu,  // declined at the first question: the menu panel is still shown
  ShowMenu,    // given up (or the write failed): show the function menu anew
};

CommitOutcome commitConfiguration(forms::Forms& forms, config::Configuration& configuration);

}  // namespace commit
