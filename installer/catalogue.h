#pragma once
// The product files the installer knows: eight it installs, each with the room it needs on C:
// and the state gathered about it, and two more names that are reserved. Their order is the order
// of detection, of the existing-files list and of the copy lines of the batch file.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"

namespace installer {

enum class Status { ActionRequired, WillSave, WillReplace, Renamed };

// The 20-character text the existing-files list shows for a status.
std::string_view statusText(Status status);

struct CatalogueEntry {
  std::string_view fileName;
  // Signed: the room of a replaced file is given back, which can take it below zero. 64 bits so
  // that no file found on C: can overflow it.
  int64_t requiredSize = 0;
  std::string_view description;
  bool exists = false;
  int64_t existingSize = 0;
  bool install = true;
  Status status = Status::ActionRequired;
};

inline constexpr int kInstalledFiles = 8;

struct InstallCatalogue {
  std::array<CatalogueEntry, kInstalledFiles> entries{{
      {"CONFIG.1KR", 3000, " KORVA CONFIGURATION FILE"},
      {"KRVACON.EXE", 85000, " KORVA CONFIGURATOR PROGRAM"},
      {"KRVA.COM", 2500, " KORVA PROGRAM"},
      {"VELD.1KR", 100000, " KORVA CP I/O SERVICES"},
      {"KN.1KR", 130000, " KORVA CP K60 NUCLEUS"},
      {"KNMSG.1KR", 22000, " KORVA CP MESSAGE FILE"},
      {"TWS.1KR", 140000, " KORVA TWS PROGRAM"},
      {"TWS.100", 1060000, " KORVA TWS SYSTEM LIBRARY"},
  }};
  // Never installed or probed, but no file may be renamed to them: the batch file itself, and a
  // file whose presence the batch file tests.
  static constexpr std::array<std::string_view, 2> reservedNames{"TKRVALC.BAT", "TKRVA.100"};

  // Whether `name` is one of the ten names (exact comparison; the names are upper case).
  bool isCatalogueName(std::string_view name) const;
};

// What probeExistingFile learnt about one name.
struct FileProbe {
  platform::DosError error = platform::DosError::None;  // a failure other than a missing file
  bool found = false;
  uint64_t length = 0;
};

// Opens the file for reading in the current directory of C: to learn whether it exists and how
// long it is. A missing file is the expected answer, not an error.
FileProbe probeExistingFile(const platform::Dos& dos, std::string_view fileName);

struct Detection {
  int existingCount = 0;
  // A probe that failed for another reason than a missing file stops the detection there.
  platform::DosError error = platform::DosError::None;
  std::string_view failedName;
};

// Probes the eight installed files in order and sets exists, existingSize, install and status.
Detection detectExistingFiles(const platform::Dos& dos, InstallCatalogue& catalogue);

}  // namespace installer
