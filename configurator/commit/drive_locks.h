#pragma once
// The locks of the drives minidisk files are made on. Whoever creates or enlarges a minidisk file
// holds its drive's lock from before the first file is made until it is done, so that no other
// writer of that drive makes or removes the same file meanwhile.

#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/drive_lock.h"

namespace commit {

// The drives of the files named ("D:NAME.EXT"), each once, in drive-letter order.
std::string drivesOf(const std::vector<std::string>& names);

// What became of one drive's lock (the result of Dos::lockDrive, and the lock for its reason):
// false stops the locking.
using LockReport = std::function<bool(char drive, platform::DosError, const platform::DriveLock&)>;

// Takes the lock of each drive of `drives` in that order, without waiting, into `locks`. A drive
// that is not ready is passed over (what allocates there says so), and so is one whose folder a
// lock of `held` or one taken here covers: a lock refuses its own holder. Each lock taken is told
// to `report`; false when it stops, with the locks taken so far left in `locks`.
bool lockDrives(const platform::Dos& dos, const std::string& drives,
                const std::vector<const platform::DriveLock*>& held,
                std::vector<platform::DriveLock>& locks, const LockReport& report);

}  // namespace commit
