#pragma once
// Why an installation cannot go on, and the screen that says so.

#include <cstdint>
#include <string>

#include "installer/key_map.h"
#include "platform/pc.h"

namespace installer {

// Set at most once per run; the value is also the program's exit status.
enum class TerminationCode : int {
  Completed = 0,
  FreeSpaceUnreadable = 4,
  InsufficientSpace = 12,
  NothingToInstall = 16,
  UserQuit = 20,
};

// `amount` with a comma between groups of three digits, right-aligned in ten characters.
std::string formatAmount(int64_t amount);

// Clears the screen, puts the lines of A:TKRVAHD.MSG behind the texts of the termination code,
// and waits for Enter (every other key is ignored), then beeps. The program ends after it.
void showTermination(platform::Pc& pc, SpecialKeys& specialKeys, TerminationCode terminationCode,
                     int existingCount, int64_t totalRequired);

}  // namespace installer
