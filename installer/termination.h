#pragma once
// Why an installation cannot go on, and the screen that says so.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/key_map.h"
#include "platform/pc/pc.h"

namespace installer {

// Set at most once per run; the value is also the program's exit status.
enum class TerminationCode : int {
  Completed = 0,
  FreeSpaceUnreadable = 4,
  InsufficientSpace = 12,
  NothingToInstall = 16,
  UserQuit = 20,
};

// The termination screen's headline for a code, chosen by threshold as the screen does.
std::string_view terminationHeadline(TerminationCode terminationCode);

// The termination screen's texts as lines for standard error: the headline's words without its
// stars, the amount lines for a full disk, and that the installation did not complete.
std::vector<std::string> terminationReport(TerminationCode terminationCode, int existingCount,
                                           int64_t totalRequired);

// `amount` with a comma between groups of three digits, right-aligned in ten characters.
std::string formatAmount(int64_t amount);

// Clears the screen, puts the lines of A:TKRVAHD.MSG behind the texts of the termination code,
// and waits for Enter (every other key is ignored), then beeps. The program ends after it.
void showTermination(platform::Pc& pc, SpecialKeys& specialKeys, TerminationCode terminationCode,
                     int existingCount, int64_t totalRequired);

}  // namespace installer
