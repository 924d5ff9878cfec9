#pragma once
// END: checking the configuration as a whole, the system files and minidisk files, and saving.

#include "configurator/commit/minidisks.h"
#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"

namespace commit {

enum class CommitOutcome {
  Written,     // CONFIG.1KR holds the new configuration; the program ends through the exit path
  ResumeMenu,  // declined at the first question: the menu panel is still shown
  ShowMenu,    // given up (or the write failed): show the function menu anew
};

// The minidisk files allocated on the way are added to `allocated` when given, whether or not
// the configuration is then written: they stay on the disk either way.
// Why the file replaced was not kept in the history goes into `notKept` when given.
// `runLock` is the lock of C: the run holds; END takes the lock of every other drive it may
// allocate on, and holds them until it is done.
CommitOutcome commitConfiguration(forms::Forms& forms, const config::Configuration& configuration,
                                  AllocatedFiles* allocated = nullptr,
                                  std::string* notKept = nullptr,
                                  const platform::DriveLock* runLock = nullptr);

}  // namespace commit
