#pragma once
// Making a minidisk file exist with a given length, without writing data into it.

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"

namespace commit {

// Result codes of allocateMinidiskFile.
namespace allocation {
inline constexpr int Done = 0;
inline constexpr int BadRecordLength = 1;  // not a multiple of 128; nothing was touched
inline constexpr int CannotCreate = 2;     // the file did not exist and could not be created
inline constexpr int DiskFull = 3;
inline constexpr int NotReady = 4;
inline constexpr int WriteProtected = 5;
inline constexpr int OtherError = 6;  // bad disk, input/output error, anything else
}  // namespace allocation

// Opens the file named "D:NAME.EXT", or creates it, and makes it blocks x recordLength bytes
// long by allocating the space. Existing contents stay and a longer file is left as it is. Never
// asks the user anything: every condition comes back in `result`.
void allocateMinidiskFile(const platform::Dos& dos, std::string_view name, uint32_t recordLength,
                          uint32_t blocks, int& result);

}  // namespace commit
