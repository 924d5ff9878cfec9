#pragma once
// The names of a host folder that DOS can see, by their upper-case form. The host names are kept
// whole in one array (no DOS name is longer than 12 characters) with an open-addressing index
// over it, so that a folder of many thousand files is read without an allocation for each name.
// A host name that cannot be a DOS name (longer, with a blank or another character DOS forbids,
// starting with a dot, two dots) is never kept: no DOS lookup can name it.
//
// A listing read once is kept true by what this system does in the folder (set, erase) and by
// what the kernel says other programs did there (created, removed; see Dos::rereadFolders).

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

class DosListing {
 public:
  static constexpr size_t kLongestName = 12;

  // The names of an open folder, in the order it gives them; of names that differ only in case,
  // the first.
  static DosListing read(DIR* folder);
  // Whether the read saw the folder to its end, without an error.
  bool complete() const { return complete_; }

  // The host name, NUL-terminated, under which a DOS name (upper case) is kept; nullptr if none.
  const char* find(std::string_view dosName) const;
  // This Dos made or renamed the host file `hostName` under `dosName`; false when the host name
  // is not that DOS name in some case, and nothing was kept.
  bool set(std::string_view dosName, std::string_view hostName);
  void erase(std::string_view dosName);
  // The kernel reports the host name made in the folder or moved there, by any program (this
  // one's own, already set, change nothing). Of names that differ only in case the one kept
  // stays, and the listing knows that it hides another.
  void created(std::string_view hostName);
  // The kernel reports the host name deleted or moved away; false when the listing cannot tell
  // what is left under its DOS name (it hid a name that differs only in case, which may now be
  // the one to see): the folder must then be read again.
  bool removed(std::string_view hostName);
  // The names kept.
  size_t size() const { return kept_; }

 private:
  struct Name {
    char host[kLongestName + 1] = {};
    uint8_t length = 0;  // 0: erased
    std::string_view view() const { return {host, length}; }
  };
  static uint64_t hash(std::string_view name);
  // The index slot holding the name, or the empty slot where it would go.
  size_t slotOf(std::string_view dosName) const;
  // Indexes names_[n]; false, and nothing indexed, when a name equal but for case is there.
  bool index(uint32_t n);
  void reindex(size_t slots);

  std::vector<Name> names_;
  std::vector<uint32_t> slots_;  // 0: empty, else 1 + a position in names_
  size_t kept_ = 0;
  bool complete_ = true;
  bool hidesAName_ = false;  // a host name was left out for one that differs only in case
};

}  // namespace platform
