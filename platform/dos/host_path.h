#pragma once
// Files named by a host path, as a script names them, beside the drives: read and replaced under
// their own names, whatever their case or length. Nothing here waits on a pipe or a device, and
// only regular files are read or replaced.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/host_file.h"
#include "platform/dos/write_outcome.h"

namespace platform::host_path {

// Empty on success; otherwise why the file could not be read ("no such file", "not a regular
// file (a folder, pipe or device)", "larger than 1048576 bytes", the system's words).
std::string readFile(const std::filesystem::path& path, uint64_t largest, std::string& bytes);

struct Replaced {
  using Status = WriteOutcome;
  Status status = Status::Written;
  std::string reason;  // NotConfirmed and Failed
};

// Writes the bytes into a temporary file in the same folder, flushes it, renames it over `path`
// and flushes the folder, so that `path` always names one whole version. An existing file keeps
// its permissions; a new one gets 0666 less the umask. Anything but a regular file at `path` (a
// folder, a pipe, a symbolic link) is left alone and refused. Both flushes go through `calls`.
// `beforeRename` runs once the new file is whole on the disk, just before it takes the name.
Replaced replaceFile(const std::filesystem::path& path, std::string_view bytes,
                     const HostCalls& calls = {}, const std::function<void()>& beforeRename = {});

}  // namespace platform::host_path
