#pragma once
// What a write that replaces a whole file came to, for the drives' files and host files alike.

namespace platform {

enum class WriteOutcome {
  Written,       // the file holds the new bytes, flushed to the disk, and its folder is flushed
  NotConfirmed,  // the new file is in place, but its folder could not be flushed
  Failed,        // nothing was written: the file is as it was, and no temporary file is left
};

}  // namespace platform
