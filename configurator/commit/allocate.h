#pragma once
// Making a minidisk file exist with a given length, without writing data into it.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"

namespace commit {

// What allocateMinidiskFile did.
enum class Allocation {
  Done,
  BadRecordLength,  // not a multiple of 128; nothing was touched
  CannotCreate,     // the file did not exist and could not be created
  DiskFull,
  NotReady,
  WriteProtected,
  OtherError,  // bad disk, input/output error, anything else
};

// A failure in words, as a sentence goes on after a colon: "disk not ready". The screen's lines
// are made from them.
std::string_view allocationWords(Allocation outcome);

// The drives whose folders got a new minidisk file: a new name survives a power loss only once
// its folder is flushed, and one flush serves every file made in the folder.
class NewNames {
 public:
  void add(char drive);
  bool pending(char drive) const;
  // Flushes each folder that got a new name, but not `except` (0 for none), whose flush another
  // write makes. Returns the first failure, with its drive in `failedDrive`; every folder is tried.
  platform::DosError flush(const platform::Dos& dos, char& failedDrive, char except = 0);

 private:
  std::array<bool, 4> pending_{};
};

// Opens the file named "D:NAME.EXT", or creates it, and makes it blocks x recordLength bytes
// long by allocating the space, flushed to the disk. Existing contents stay and a longer file is
// left as it is. A file made here has its drive added to `newNames`, for the caller to flush its
// folder when the files are all made. Never asks the user anything.
Allocation allocateMinidiskFile(const platform::Dos& dos, std::string_view name,
                                uint32_t recordLength, uint32_t blocks, NewNames& newNames);

}  // namespace commit
