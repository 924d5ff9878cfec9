#include "configurator/flow/work_file.h"

#include <optional>

#include "configurator/commit/file_access.h"
#include "configurator/config/configuration.h"
#include "configurator/config/files.h"

namespace flow {
namespace {

// The reservation is written in blocks: the 97th block ends at 49,664 bytes, room for the largest
// file.
constexpr uint32_t kRecordLength = config::kBlockBytes;
constexpr uint32_t kReservedRecord = 97;

platform::DosError writeReservation(const platform::Dos& dos) {
  using platform::DosError;
  platform::DosFile file;
  if (DosError e = dos.create(config::kWorkFileName, file); e != DosError::None) return e;
  std::string record(kRecordLength, ' ');
  if (DosError e = file.writeRecord(kRecordLength, kReservedRecord, record); e != DosError::None)
    return e;
  return file.close();
}

void reportInUse(platform::TextScreen& screen) {
  screen.writeLine(config::kDriveInUse);
}

// Something that is no file of ours stands under the work file's name (a link, a pipe, a
// folder): it is left as it is.
bool notOurs(platform::DosError error) {
  return error == platform::DosError::AccessDenied || error == platform::DosError::LinkRefused ||
         error == platform::DosError::NotAFile || error == platform::DosError::Folder;
}

void reportNotOurs(platform::TextScreen& screen, platform::DosError error) {
  screen.writeLine("Configurator work file CONFIG.UT1 cannot be used:");
  screen.writeLine(std::string(platform::describe(error)) + ".");
}

// Takes the drive's lock, or says why not: the reservation to stop with, or none to go on. Where
// the user asked to go on without a lock that cannot be taken, that is said and asked first.
std::optional<Reservation> takeLock(screens::Session& session, platform::DriveLock& lock) {
  using platform::DosError;
  platform::TextScreen& screen = session.pc.screen();
  switch (session.pc.dos().lockDrive('C', lock)) {
    case DosError::InUse:
      reportInUse(screen);
      return Reservation::InUse;
    case DosError::NotLocked:
      screen.writeLine(platform::lockRefusal("Drive C:", lock));
      screen.writeLine(platform::kUnlockedHint);
      return Reservation::InUse;
    default:
      break;
  }
  if (lock.held() || lock.failure().empty()) return std::nullopt;
  screen.writeLine("Warning: " + platform::lockWarning("Drive C:", lock));
  screen.writeLine(platform::kUnlockedRisk);
  screen.writeLine("OK to go on? Y/N");
  if (!session.forms.readYesOrNo()) {
    exitProgram(session);
    return Reservation::Declined;
  }
  screen.clear();
  return std::nullopt;
}

}  // namespace

// The drive is locked for the whole run, so that a second configurator, an import or an installer
// on the same drive is refused before it touches anything, and a work file found here is only
// ever one left by a run that has ended.
Reservation reserveWorkFile(screens::Session& session, platform::DriveLock& lock) {
  using platform::DosError;
  platform::TextScreen& screen = session.pc.screen();
  platform::Dos& dos = session.pc.dos();
  if (std::optional<Reservation> stop = takeLock(session, lock)) return *stop;
  // A link of the work file's name is refused as it stands, never followed to what it names.
  if (const DosError own = dos.probeOwnName(config::kWorkFileName); notOurs(own)) {
    reportNotOurs(screen, own);
    return Reservation::Failed;
  }
  // Looked up without showing the screen first: the title is the first thing the terminal is
  // sent. Only a drive that is not ready asks its question on the screen.
  const commit::FileProbe probe = commit::probeFile(dos, config::kWorkFileName);
  bool problemReported = false;
  const commit::FileCheck found =
      probe.state == commit::FileState::DriveNotReady
          ? commit::checkFileAccess(session.forms, config::kWorkFileName, problemReported)
      : probe.state == commit::FileState::Found
          ? commit::FileCheck{commit::FileAccess::Found, probe.blocks}
          : commit::FileCheck{commit::FileAccess::NotFound, 0, probe.error};
  if (notOurs(found.error)) {
    reportNotOurs(screen, found.error);
    return Reservation::Failed;
  }
  // A drive that was not ready at the start had no lock to take; it may have become ready while
  // the question about it was asked, and a work file found now may be a running program's.
  if (!lock.held() && lock.failure().empty() && dos.driveReady('C'))
    if (std::optional<Reservation> stop = takeLock(session, lock)) return *stop;
  if (found.result != commit::FileAccess::NotFound) {
    screen.writeLine("Configurator work file CONFIG.UT1 exists on default disk drive.");
    screen.writeLine("OK to overwrite? Y/N");
    if (!session.forms.readYesOrNo()) {
      exitProgram(session);
      return Reservation::Declined;
    }
  }
  config::deleteWorkFile(dos);
  DosError written = writeReservation(dos);
  if (notOurs(written)) {
    reportNotOurs(screen, written);
    return Reservation::Failed;
  }
  if (written != DosError::None) {
    screen.writeLine("Insufficient disk space on default drive to continue");
    config::deleteWorkFile(dos);
    return Reservation::Failed;
  }
  // A run stopped by a signal removes the work file it reserved. Once END has put it in place
  // there is no work file any more, and CONFIG.1KR is never touched.
  session.pc.setTerminationCleanup([&dos = session.pc.dos()] { config::deleteWorkFile(dos); });
  return Reservation::Reserved;
}

void exitProgram(screens::Session& session, ClearScreen clear) {
  if (clear == ClearScreen::Yes) session.pc.screen().clear();
  uint8_t flags = session.pc.keyboardFlags();
  session.pc.setKeyboardFlags(
      static_cast<uint8_t>((flags & ~platform::kCapsLock) | session.savedCapsLock));
}

}  // namespace flow
