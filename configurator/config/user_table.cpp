/*
 * Searches the user table with plain linear scans, over the slots or over the device entries of
 * one slot, and changes nothing in the configuration. Lookups that find nothing return kNone,
 * while the stepping functions return the position they were given. The address checks build on
 * these: deviceAddress picks the field that fits the entry's kind, checkDuplicateDeviceAddress
 * compares it across one user's devices, and ownerHasMinidisk goes from a USERID to its slot and
 * on to its minidisks.
 */
#include "configurator/config/user_table.h"

namespace config {

int findUser(const Configuration& c, std::string_view userId) {
  for (int slot = 0; slot < kUserSlots; ++slot)
    if (c.slotUsed(slot) && c.userId(slot) == userId) return slot;
  return kNone;
}

std::vector<int> usedSlots(const Configuration& c) {
  std::vector<int> slots;
  for (int slot = 0; slot < kUserSlots; ++slot)
    if (c.slotUsed(slot)) slots.push_back(slot);
  return slots;
}

std::vector<int> devicesOfKind(const Configuration& c, int slot, std::string_view kind) {
  std::vector<int> entries;
  for (int e = kFirstDevice; e <= kLastDevice; ++e)
    if (c.entry(slot, e)[device::deviceKind] == kind) entries.push_back(e);
  return entries;
}

int firstFreeSlot(const Configuration& c) {
  for (int slot = 0; slot < kUserSlots; ++slot)
    if (!c.slotUsed(slot)) return slot;
  return kNone;
}

int firstFreeEntry(const Configuration& c, int slot) {
  // Entry 0 holds the user's own data, such as the logon password, so the scan must start at
  // kFirstDevice.
  for (int e = kFirstDevice; e <= kLastDevice; ++e)
    if (c.entry(slot, e)[device::deviceKind].empty()) return e;
  return kNone;
}

int nextUser(const Configuration& c, int currentUser) {
  for (int slot = currentUser + 1; slot < kUserSlots; ++slot)
    if (c.slotUsed(slot)) return slot;
  return currentUser;
}

int previousUser(const Configuration& c, int currentUser) {
  for (int slot = currentUser - 1; slot >= 0; --slot)
    if (c.slotUsed(slot)) return slot;
  return currentUser;
}

int nextDevice(const Configuration& c, int slot, int currentDevice, std::string_view kind) {
  // With minidisks in entries 2 and 5 and a link in 3, stepping through minidisks from 2 gives 5,
  // and from 5 gives 5 again.
  for (int e = currentDevice + 1; e <= kLastDevice; ++e)
    if (c.entry(slot, e)[device::deviceKind] == kind) return e;
  return currentDevice;
}

int previousDevice(const Configuration& c, int slot, int currentDevice, std::string_view kind) {
  for (int e = currentDevice - 1; e >= kFirstDevice; --e)
    if (c.entry(slot, e)[device::deviceKind] == kind) return e;
  return currentDevice;
}

std::string_view deviceAddress(const Configuration& c, int slot, int entry) {
  if (c.isMinidisk(slot, entry)) return c.entry(slot, entry)[device::virtualAddress];
  if (c.isLink(slot, entry)) return c.entry(slot, entry)[device::linkVirtualAddress];
  return {};
}

bool isSystemAddress(const Configuration& c, std::string_view address) {
  return address == c.setting(setting::printerAddress) ||
         address == c.setting(setting::terminalAddress);
}

std::optional<std::string> checkDuplicateDeviceAddress(const Configuration& c, int currentUser,
                                                       int currentDevice,
                                                       std::string_view address) {
  // The same words for the printer and the terminal as for another device.
  const std::string clash =
      "Duplicate device address. This user has another " + std::string(address);
  for (int e = kFirstDevice; e <= kLastDevice; ++e) {
    // Without this, a device that keeps its address would clash with itself.
    if (e == currentDevice) continue;
    // A free entry has an empty address; testing the kind first keeps an empty `address` from
    // matching it.
    if ((c.isMinidisk(currentUser, e) || c.isLink(currentUser, e)) &&
        deviceAddress(c, currentUser, e) == address)
      return clash;
  }
  if (isSystemAddress(c, address)) return clash;
  return std::nullopt;
}

bool ownerHasMinidisk(const Configuration& c, std::string_view ownerUserId,
                      std::string_view address) {
  // Only the first slot with the USERID counts, as USERIDs are unique.
  int owner = findUser(c, ownerUserId);
  if (owner == kNone) return false;
  // Links do not count: an owner who merely links to a disk at this address has no minidisk there.
  for (int e : devicesOfKind(c, owner, kMinidiskKind))
    if (c.entry(owner, e)[device::virtualAddress] == address) return true;
  return false;
}

}  // namespace config
