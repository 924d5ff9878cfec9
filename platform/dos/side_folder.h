#pragma once
// A folder of the program's own beside a drive's files (or a host file named on the command line),
// under a name that no DOS name can have, so that no DOS listing, screen or search ever meets it.
// It is opened from its parent without following a link, and every file in it is reached from the
// open folder, again without following a link: a link in its place, or in place of a file in it,
// is refused and nothing is read or written through it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/host_file.h"

namespace platform::host {

class SideFolder {
 public:
  SideFolder() = default;
  SideFolder(SideFolder&& other) noexcept;
  SideFolder& operator=(SideFolder&& other) noexcept;
  SideFolder(const SideFolder&) = delete;
  SideFolder& operator=(const SideFolder&) = delete;
  ~SideFolder();

  // Opens `name` in `parent`; when it does not exist and `create` is set, makes it with `mode`.
  // A link of that name is LinkRefused, anything but a folder NotAFile, none FileNotFound.
  // `hook` and `calls` are the drives' (see Dos::faultHook): each host step is offered to the
  // hook as an operation on `hookName`.
  static DosError open(const std::filesystem::path& parent, const std::string& name, bool create,
                       mode_t mode, const FaultHook* hook, const HostCalls* calls,
                       const DosName& hookName, SideFolder& out);

  bool isOpen() const { return fd_ >= 0; }
  // The names in the folder, "." and ".." left out, in no order.
  DosError names(std::vector<std::string>& out) const;
  // A regular file of the folder, no link followed; at most `largest` bytes.
  DosError read(const std::string& name, uint64_t largest, std::string& bytes) const;
  // `bytes` as `name`, whole or not at all: written under `temporary`, flushed, renamed to
  // `name`, and the folder flushed. A failure leaves no `temporary` and no `name` behind.
  DosError writeWhole(const std::string& name, const std::string& temporary, std::string_view bytes,
                      mode_t mode) const;
  DosError remove(const std::string& name) const;
  // Narrows or widens the folder's own access rights (the owner only may).
  DosError setMode(mode_t mode) const;
  uid_t owner() const;

 private:
  DosError fault(FileOp op) const;

  int fd_ = -1;
  const FaultHook* hook_ = nullptr;
  const HostCalls* calls_ = nullptr;
  DosName hookName_;
};

}  // namespace platform::host
