/*
 * Turns file names into a sorted set of drive letters and takes the lock of each drive, leaving it
 * to the caller's report whether to go on after each attempt.
 */
#include "configurator/commit/drive_locks.h"

#include <algorithm>

namespace commit {

std::string drivesOf(const std::vector<std::string>& names) {
  std::string letters;
  for (const std::string& name : names) {
    // A name without a colon in second place adds no drive. For example, "D:A.191", "C:B.191" and
    // "D:B.192" give "CD".
    if (name.size() < 2 || name[1] != ':') continue;
    if (letters.find(name[0]) == std::string::npos) letters += name[0];
  }
  std::sort(letters.begin(), letters.end());
  return letters;
}

bool lockDrives(const platform::Dos& dos, const std::string& drives,
                const std::vector<const platform::DriveLock*>& held,
                std::vector<platform::DriveLock>& locks, const LockReport& report) {
  for (char drive : drives) {
    const std::optional<std::filesystem::path> folder = dos.folderOf(drive);
    if (!folder) continue;
    auto covered = [&](const platform::DriveLock& lock) { return lock.covers(*folder); };
    // Null pointers in held are allowed. Comparing folders rather than letters also catches two
    // drives that lie in one folder.
    if (std::any_of(held.begin(), held.end(),
                    [&](const platform::DriveLock* lock) { return lock && covered(*lock); }) ||
        std::any_of(locks.begin(), locks.end(), covered))
      continue;
    platform::DriveLock lock;
    const platform::DosError locked = dos.lockDrive(drive, lock);
    if (locked == platform::DosError::DriveNotReady) continue;
    if (!report(drive, locked, lock)) return false;
    // A lock that report accepted is kept even if it isn't actually held, so an entry in locks is
    // no proof of a held lock.
    locks.push_back(std::move(lock));
  }
  return true;
}

}  // namespace commit
