#include "installer/copy_batch.h"

#include <string>

namespace installer {
namespace {

// The names the new batch file may have while it is written, in the order they are tried.
std::string temporaryName(int n) {
  return "TKRVALC." +
         (n == 0 ? std::string("TMP") : "T" + std::string(n < 10 ? "0" : "") + std::to_string(n));
}

// Creates the temporary file under the first of its names that nothing on C: has, as C: is now
// (a file the user renamed to one of them, or one left by a run that was killed, is never
// written over). Empty with `error` set when none can be created.
std::string createTemporary(const platform::Dos& dos, platform::DosFile& file,
                            platform::DosError& error) {
  using platform::DosError;
  dos.rereadFolders();
  // Nothing looks at C: again after this: its watch ends while the file is written, so that
  // the program's end need not wait for it.
  dos.endWatches();
  for (int n = 0; n < 100; ++n) {
    const std::string name = temporaryName(n);
    error = dos.createNew(name, file);
    if (error == DosError::None) return name;
    // A link or a pipe of the name is someone else's too.
    if (error != DosError::FileExists && error != DosError::AccessDenied &&
        error != DosError::LinkRefused && error != DosError::NotAFile && error != DosError::Folder)
      return "";
  }
  error = DosError::FileExists;
  return "";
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

BatchOutcome writeCopyBatch(const platform::Dos& dos, const InstallCatalogue& catalogue) {
  using platform::DosError;
  BatchOutcome outcome;
  platform::DosFile file;
  const std::string temporary = createTemporary(dos, file, outcome.error);
  if (temporary.empty()) {
    outcome.status = BatchStatus::Failed;
    return outcome;
  }
  DosError error = file.append(copyBatchText(catalogue));
  if (error == DosError::None) error = file.sync();
  DosError closed = file.close();
  if (error == DosError::None) error = closed;
  if (error == DosError::None) error = dos.replace(temporary, kBatchFileName);
  outcome.error = error;
  if (error == DosError::None) return outcome;
  // The rename is the last step but the folder's flush: once the temporary name has gone, the
  // new batch file is the one in place.
  if (error != DosError::FileNotFound && dos.probeOwnName(temporary) == DosError::FileNotFound) {
    outcome.status = BatchStatus::NotConfirmed;
    return outcome;
  }
  // The earlier batch file, if any, is still whole; only the half-written one goes.
  outcome.status = BatchStatus::Failed;
  if (DosError removed = dos.remove(temporary);
      removed != DosError::None && removed != DosError::FileNotFound)
    outcome.leftBehind = temporary;
  return outcome;
}

}  // namespace installer
