#pragma once
// The configurator's two files, both on the default drive with no drive or path in front.

#include <string_view>

#include "platform/dos/dos.h"

namespace config {

inline constexpr std::string_view kConfigFileName = "CONFIG.1KR";
inline constexpr std::string_view kWorkFileName = "CONFIG.UT1";

// Said when another program (a configurator, an import, an installer) holds the drive's lock.
inline constexpr std::string_view kDriveInUse = platform::kDriveInUse;

// Deletes the work file; any failure (most often: there is none) is ignored.
inline void deleteWorkFile(const platform::Dos& dos) {
  (void)dos.remove(kWorkFileName);
}

}  // namespace config
