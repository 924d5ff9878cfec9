#include "configurator/flow/work_file.h"

#include "configurator/commit/file_access.h"
#include "configurator/config/files.h"

namespace flow {
namespace {

constexpr uint32_t kRecordLength = 512;
constexpr uint32_t kReservedRecord = 97;  // 97 x 512 = 49,664 bytes, room for the largest file

bool writeReservation(const platform::Dos& dos) {
  platform::DosFile file;
  if (dos.create(config::kWorkFileName, file) != platform::DosError::None) return false;
  std::string record(kRecordLength, ' ');
  if (file.writeRecord(kRecordLength, kReservedRecord, record) != platform::DosError::None)
    return false;
  return file.close() == platform::DosError::None;
}

}  // namespace

Reservation reserveWorkFile(screens::Session& session) {
  platform::TextScreen& screen = session.pc.screen();
  bool problemReported = false;
  commit::FileCheck check =
      commit::checkFileAccess(session.forms, config::kWorkFileName, problemReported);
  if (check.result != commit::FileAccess::NotFound) {
    screen.writeLine("Configurator work file CONFIG.UT1 exists on default disk drive.");
    screen.writeLine("OK to overwrite? Y/N");
    if (!session.forms.readYesOrNo()) {
      exitProgram(session);
      return Reservation::Declined;
    }
  }
  config::deleteWorkFile(session.pc.dos());
  if (!writeReservation(session.pc.dos())) {
    screen.writeLine("Insufficient disk space on default drive to continue");
    config::deleteWorkFile(session.pc.dos());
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
