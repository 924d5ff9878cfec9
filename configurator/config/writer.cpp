#include "configurator/config/writer.h"

#include <optional>

#include "configurator/config/files.h"
#include "configurator/config/records.h"

namespace config {
namespace {

using platform::Dos;
using platform::DosError;
using platform::DosFile;

constexpr std::string_view kBanner = " WRITING CONFIGURATOR FILE ";
constexpr int kBannerColumn = 26;

struct Failure {
  std::string step;
  DosError error;
};

std::optional<Failure> writeWorkFile(const Dos& dos, std::string_view image) {
  const std::string work(kWorkFileName);
  DosFile file;
  if (DosError e = dos.create(kWorkFileName, file); e != DosError::None)
    return Failure{"Cannot create " + work, e};
  for (size_t offset = 0; offset < image.size(); offset += kRecordLength) {
    if (DosError e = file.append(image.substr(offset, kRecordLength)); e != DosError::None)
      return Failure{"Cannot write " + work, e};
  }
  if (DosError e = file.sync(); e != DosError::None)
    return Failure{"Cannot flush " + work + " to the disk", e};
  if (DosError e = file.close(); e != DosError::None) return Failure{"Cannot close " + work, e};
  return std::nullopt;
}

void waitForEnter(forms::Forms& forms) {
  platform::TextScreen& screen = forms.screen();
  screen.writeLine(" ");
  screen.write("Press ENTER to return to FUNCTION MENU");
  while (forms.readKey() != platform::ch::Enter) {
  }
}

}  // namespace

bool writeConfiguration(forms::Forms& forms, const Configuration& configuration) {
  forms.showBanner(kBanner, kBannerColumn);
  platform::TextScreen& screen = forms.screen();
  const Dos& dos = forms.pc().dos();

  // The start-up reservation goes first so that its space is free for the new file.
  deleteWorkFile(dos);
  std::optional<Failure> failure = writeWorkFile(dos, encodeConfiguration(configuration));
  if (!failure) {
    DosError e = dos.replace(kWorkFileName, kConfigFileName);
    if (e == DosError::None) return true;
    uint64_t length = 0;
    if (dos.fileLength(kWorkFileName, length) == DosError::FileNotFound) {
      // The rename took place but the folder could not be flushed: the new file is there, yet
      // may not survive a power loss. Another END writes it once more.
      screen.writeLine(std::string(kConfigFileName) + " written, but not confirmed on the disk: " +
                       std::string(platform::describe(e)));
      waitForEnter(forms);
      return false;
    }
    failure = Failure{
        "Cannot rename " + std::string(kWorkFileName) + " to " + std::string(kConfigFileName), e};
  }
  // A half-written work file is of no use; the configuration stays in memory.
  deleteWorkFile(dos);
  screen.writeLine(failure->step + ": " + std::string(platform::describe(failure->error)));
  screen.writeLine("Configuration file NOT written. " + std::string(kConfigFileName) +
                   " has not been changed.");
  waitForEnter(forms);
  return false;
}

}  // namespace config
