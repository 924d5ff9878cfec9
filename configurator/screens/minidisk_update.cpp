#include "configurator/screens/device_screens.h"
#include "configurator/screens/screens.h"

namespace screens {

// Address, drive, blocks, mode and the two share passwords: entry fields 1 to 6. A recorded
// minidisk is marked changed, so that END creates or enlarges its file.
Route minidiskUpdateScreen(Session& s) {
  return deviceUpdateScreen(s, {
                                   .item = items::minidisk(),
                                   .list = Route::MinidiskList,
                                   .deleting = "Deleting minidisk ",
                                   .areYouSure = " - ARE YOU SURE? Y/N",
                                   .marksChanged = true,
                               });
}

}  // namespace screens
