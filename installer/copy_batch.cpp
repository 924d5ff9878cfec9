#include "installer/copy_batch.h"

#include <optional>

namespace installer {
namespace {

// A name for the new batch file while it is written that nothing on C: has: a file the user
// renamed to it must not be overwritten.
std::optional<std::string> unusedTemporaryName(const platform::Dos& dos,
                                               platform::DosError& error) {
  for (int n = 0; n < 100; ++n) {
    std::string name = "TKRVALC.";
    name += n == 0 ? std::string("TMP") : "T" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    uint64_t ignored = 0;
    error = dos.fileLength(name, ignored);
    if (error == platform::DosError::FileNotFound) {
      error = platform::DosError::None;
      return name;
    }
    // A link or a pipe of the name is someone else's too.
    if (error != platform::DosError::None && error != platform::DosError::AccessDenied &&
        error != platform::DosError::LinkRefused && error != platform::DosError::NotAFile &&
        error != platform::DosError::Folder)
      return std::nullopt;
  }
  error = platform::DosError::FileExists;
  return std::nullopt;
}

}  // namespace

std::array<bool, batchLines.size()> includedLines(const InstallCatalogue& catalogue) {
  std::array<bool, batchLines.size()> include;
  include.fill(true);
  auto installs = [&catalogue](int entry) {  // entry numbers 1 to 8
    return catalogue.entries[static_cast<size_t>(entry - 1)].install;
  };
  // Lines are numbered from 1 here, as in the layout of the file.
  auto line = [&include](int number) -> bool& { return include[static_cast<size_t>(number - 1)]; };

  line(1) = false;
  for (int n = 1; n <= 6; ++n) {
    if (installs(n)) line(1) = true;
    if (!installs(n)) line(3 + n) = false;
  }
  for (int number : {2, 3, 10, 11, 20}) line(number) = line(1);
  if (!installs(7))
    for (int number = 12; number <= 17; ++number) line(number) = false;
  line(21) = line(12);
  if (!installs(8)) line(18) = false;
  line(19) = line(18);
  line(22) = line(18);
  return include;
}

std::string copyBatchText(const InstallCatalogue& catalogue) {
  std::array<bool, batchLines.size()> include = includedLines(catalogue);
  std::string text;
  for (size_t i = 0; i < batchLines.size(); ++i) {
    if (!include[i]) continue;
    text += batchLines[i];
    text += "\r\n";
  }
  text += '\x1a';
  return text;
}

platform::DosError writeCopyBatch(const platform::Dos& dos, const InstallCatalogue& catalogue) {
  using platform::DosError;
  DosError error = DosError::None;
  std::optional<std::string> temporary = unusedTemporaryName(dos, error);
  if (!temporary) return error;

  platform::DosFile file;
  if (error = dos.create(*temporary, file); error != DosError::None) return error;
  error = file.append(copyBatchText(catalogue));
  if (error == DosError::None) error = file.sync();
  DosError closed = file.close();
  if (error == DosError::None) error = closed;
  if (error == DosError::None) error = dos.replace(*temporary, kBatchFileName);
  if (error != DosError::None) {
    // The earlier batch file, if any, is still whole; only the half-written one goes.
    dos.remove(*temporary);
  }
  return error;
}

}  // namespace installer
