#pragma once
// DOS file names: a drive, a name of 1 to 8 characters and an extension of 0 to 3.

#include <string>
#include <string_view>

#include "platform/dos/dos_error.h"

namespace platform {

struct DosName {
  char drive = 'C';       // 'A' to 'D'
  std::string base;       // 1 to 8 characters, upper case
  std::string extension;  // 0 to 3 characters, upper case
  std::string fileName() const { return extension.empty() ? base : base + "." + extension; }
};

// Splits "D:NAME.EXT" or "NAME.EXT" (default drive C:). Trailing blanks are not part of a name.
// Refuses as InvalidName: an empty name, a leading dot, "..", a path separator, a blank inside
// the name, a forbidden character, a part longer than 8 or 3 characters, or a drive other than
// A: to D:.
DosError parseDosName(std::string_view text, DosName& name);

// Whether a host file of this name can be seen by DOS: a name parseDosName takes as it stands, with
// nothing dropped (no drive, no trailing blank, no dot without an extension after it).
bool canBeDosName(std::string_view hostName);

// a to z as A to Z; nothing else changes, as DOS folds names.
std::string upperCase(std::string_view text);

}  // namespace platform
