#pragma once
// Does a DOS file exist, and how large is it?

#include <cstdint>
#include <string>
#include <string_view>

#include "configurator/forms/forms.h"

namespace commit {

enum class FileAccess { Found, NotFound, Ignored };

struct FileCheck {
  FileAccess result = FileAccess::NotFound;
  uint32_t blocks = 0;  // size in 512-byte blocks, rounded to the nearest, when found
  platform::DosError error = platform::DosError::None;  // why, when not found
};

enum class FileState { Found, NotFound, DriveNotReady };

struct FileProbe {
  FileState state = FileState::NotFound;
  uint32_t blocks = 0;                                  // as in FileCheck
  platform::DosError error = platform::DosError::None;  // why, when not found
};

// The same test without any question: a drive that is not ready is only reported as such.
FileProbe probeFile(const platform::Dos& dos, std::string_view name);

// What a check on the screen found, as the probe it rests on; an ignored drive is not ready.
FileProbe probeOf(const FileCheck& check);

// "Drive D not ready for file D:KN.1KR", the name without its trailing blanks.
std::string driveNotReadyLine(std::string_view name);

// Opens the file for reading (the name without its trailing blanks). A drive that is not ready
// leads to the question "Do you wish to ignore this file/drive? - Y/N" on the plain screen.
// Sets problemReported whenever the file could not be opened.
FileCheck checkFileAccess(forms::Forms& forms, std::string_view name, bool& problemReported);

}  // namespace commit
