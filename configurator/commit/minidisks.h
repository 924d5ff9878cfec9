#pragma once
// The END steps that meet the DOS drives: the system files must exist, and the minidisk files of
// new or changed minidisks must be as large as their minidisks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"
#include "configurator/forms/forms.h"

namespace commit {

// "D:USERID.VVV": the drive, the USERID up to its first blank and the virtual address.
std::string minidiskFileName(const config::Configuration& configuration, int slot, int entry);

// Lists every system file that cannot be found under the " SEARCHING FOR KORVA SYSTEM FILES "
// banner. The page dataset and the remote-session programs are not looked for.
void searchSystemFiles(forms::Forms& forms, const config::Configuration& configuration,
                       bool& problemReported);

// The minidisk files END has created or enlarged, as DOS names ("D:MAINT.191"), so that the user
// can be told when the program has ended.
struct AllocatedFiles {
  std::vector<std::string> created;
  std::vector<std::string> enlarged;
};

// Compares each minidisk stored on the minidisk screen since start-up with its file, and offers
// to create or enlarge the file. Files are never shrunk. Uses checkedFileName as scratch. Each
// file allocated is added to `allocated` when given.
void allocateMinidisks(forms::Forms& forms, config::Configuration& configuration,
                       bool& problemReported, AllocatedFiles* allocated = nullptr);

// Allocates the file to `blocks` 512-byte blocks, reporting failures and asking whether to retry
// the ones that may go away. True when the file has its size.
bool extendMinidisk(forms::Forms& forms, std::string_view name, uint32_t blocks,
                    bool& problemReported);

}  // namespace commit
