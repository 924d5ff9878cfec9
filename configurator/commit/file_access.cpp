#include "configurator/commit/file_access.h"

#include "configurator/config/configuration.h"

namespace commit {
namespace {

using config::kBlockBytes;

// A length that is an odd multiple of 256 bytes counts as the smaller number of blocks: a file
// half a block short of a minidisk's size is then reported as too small and offered for
// enlarging, instead of passing as the right size.
uint32_t nearestBlocks(uint64_t bytes) {
  uint64_t blocks = bytes / kBlockBytes;
  if (bytes % kBlockBytes > kBlockBytes / 2) ++blocks;
  return blocks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(blocks);
}

}  // namespace

FileProbe probeFile(const platform::Dos& dos, std::string_view name) {
  const std::string_view fileName = config::trimRight(name);
  uint64_t bytes = 0;
  const platform::DosError error = dos.fileLength(fileName, bytes);
  if (error == platform::DosError::DriveNotReady) return {FileState::DriveNotReady, 0, error};
  if (error != platform::DosError::None) return {FileState::NotFound, 0, error};
  return {FileState::Found, nearestBlocks(bytes)};
}

FileProbe probeOf(const FileCheck& check) {
  switch (check.result) {
    case FileAccess::Found:
      return {FileState::Found, check.blocks};
    case FileAccess::NotFound:
      return {FileState::NotFound, 0, check.error};
    case FileAccess::Ignored:
      break;
  }
  return {FileState::DriveNotReady, 0, platform::DosError::DriveNotReady};
}

std::string driveNotReadyLine(std::string_view name) {
  const std::string_view fileName = config::trimRight(name);
  return "Drive " + std::string(fileName.substr(0, 1)) + " not ready for file " +
         std::string(fileName);
}

FileCheck checkFileAccess(forms::Forms& forms, std::string_view name, bool& problemReported) {
  const std::string_view fileName = config::trimRight(name);
  for (;;) {
    forms.screen().flush();  // the search may take long on a slow or remote drive
    const FileProbe probe = probeFile(forms.pc().dos(), fileName);
    if (probe.state == FileState::Found) return {FileAccess::Found, probe.blocks};
    problemReported = true;
    if (probe.state == FileState::NotFound) return {FileAccess::NotFound, 0, probe.error};

    platform::TextScreen& screen = forms.screen();
    screen.writeLine(driveNotReadyLine(fileName));
    screen.writeLine("Do you wish to ignore this file/drive? - Y/N");
    if (forms.readYesOrNo()) return {FileAccess::Ignored, 0};
  }
}

}  // namespace commit
