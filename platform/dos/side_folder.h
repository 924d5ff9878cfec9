#pragma once
// A folder of the program's own beside a drive's files (or a host file named on the command line),
// under a name that no DOS name can have, so that no DOS listing, screen or search ever meets it.
// It is opened from its parent without following a link, and every file in it is reached from the
// open folder, again without following a link: a link in its place, or in place of a file in it,
// is refused and nothing is read or written through it.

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

  // Opens `name` in `parent`; when it does not exist and `create` is set, makes it with `rights`.
  // A link of that name is LinkRefused, anything but a folder NotAFile, none FileNotFound.
  // `hook` and `calls` are the drives' (see Dos::faultHook): each host step is offered to the
  // hook as an operation on `hookName`.
  static DosError open(const std::filesystem::path& parent, const std::string& name, bool create,
                       unsigned rights, const FaultHook* hook, const HostCalls* calls,
                       const DosName& hookName, SideFolder& out);

  bool isOpen() const { return fd_ >= 0; }
  // The names in the folder, "." and ".." left out, in no order.
  DosError names(std::vector<std::string>& out) const;
  // A regular file of the folder, no link followed; at most `largest` bytes.
  DosError read(const std::string& name, uint64_t largest, std::string& bytes) const;
  // `bytes` as `name` with `rights`, whole or not at all: written under a temporary name (the
  // prefix and this process's number), flushed, renamed to `name`, and the folder flushed. A
  // failure leaves neither name behind.
  DosError writeWhole(const std::string& name, const std::string& temporaryPrefix,
                      std::string_view bytes, unsigned rights) const;
  DosError remove(const std::string& name) const;
  // Sets the folder's own access rights where this program owns it; elsewhere does nothing.
  void setRightsIfOwn(unsigned rights) const;

 private:
  DosError fault(FileOp op) const;

  int fd_ = -1;
  const FaultHook* hook_ = nullptr;
  const HostCalls* calls_ = nullptr;
  DosName hookName_;
};

// The access rights (permission bits) of a host file, a link followed; false when it cannot be
// looked at.
bool accessRights(const std::filesystem::path& file, unsigned& rights);

// The name of the user this program runs as ("uid 1000" where it has none), on one line.
std::string effectiveUserName();

}  // namespace platform::host
