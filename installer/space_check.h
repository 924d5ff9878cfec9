#pragma once
// How many bytes the new files need on C:, and the proof that C: has them: the probe allocates
// that much (rounded up to whole 1024-byte blocks, plus one) in a scratch file and deletes it.

#include <cstdint>
#include <string_view>

#include "installer/catalogue.h"
#include "installer/termination.h"
#include "platform/dos/dos.h"

namespace installer {

inline constexpr std::string_view kScratchFileName = "TKRVA.DSK";
inline constexpr uint32_t kProbeRecordLength = 1024;

// Gives back the room of every replaced file (lowering its requiredSize by its existingSize) and
// sums the requiredSize of every file to install; never below 0. Call once per run: it changes
// the entries.
int64_t computeTotalRequired(InstallCatalogue& catalogue);

// The 1024-byte records the probe allocates: always more than `totalRequired` bytes.
uint32_t probeBlocks(int64_t totalRequired);

// Whether C: has room for `totalRequired` bytes. No probe is made for 0. Where the file system
// cannot reserve space without writing it, the free space it reports is taken instead. A failure
// other than a full disk also answers false, and sets terminationCode to FreeSpaceUnreadable. After
// a failure the scratch file stays.
bool probeFreeSpace(const platform::Dos& dos, int64_t totalRequired,
                    TerminationCode& terminationCode);

}  // namespace installer
