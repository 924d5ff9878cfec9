/*
 * Fills, frees and resets the fixed tables of a configuration, and pads or trims the texts kept in
 * them. An empty field 0 marks a free place: the USERID in entry 0, the device kind in the others.
 * Adding a user or device only prepares the place; it counts as used once the caller stores that
 * field.
 */
#include "configurator/config/configuration.h"

#include "build_settings.h"

namespace config {

std::string defaultPassword() {
  return padTo(KRVACON_DEFAULT_PASSWORD, kIdWidth);
}

std::string paddedId(std::string_view value) {
  std::string out(value);
  if (out.size() < kIdWidth) out.resize(kIdWidth, ' ');
  return out;
}

std::string padTo(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The result points into the caller's text, which must outlive it; an all-blank text becomes
  // empty.
  return text;
}

void setDefaults(Configuration& c) {
  // Must come first: it empties every field, and so frees every slot, before the defaults go in.
  c = Configuration{};
  c.configPassword = defaultPassword();
  c.systemSettings[setting::spoolDirectoryDrive] = "C";
  c.systemSettings[setting::spoolFilesDrive] = "C";
  c.systemSettings[setting::maxSpoolFiles] = "032";
  c.systemSettings[setting::cpNucleusFile] = "C:KN.1KR";
  c.systemSettings[setting::cpServicesFile] = "C:VELD.1KR";
  c.systemSettings[setting::pageDatasetFile] = "C:SWAP.1KR";
  c.systemSettings[setting::cpMessageFile] = "C:KNMSG.1KR";
  c.systemSettings[setting::environmentFile] = "C:TWS.1KR";
  c.systemSettings[setting::personalityFile] = "C:ZORAK.1KR";
  c.systemSettings[setting::terminalSetupProgram] = "C:PREPX.EXE";
  c.systemSettings[setting::terminalEmulationProgram] = "C:CONSOLEX.EXE";
  c.systemSettings[setting::fileConversionProgram] = "C:DATAXFER.EXE";
  c.systemSettings[setting::printerAddress] = "00E";
  c.systemSettings[setting::terminalAddress] = "01F";
  c.systemSettings[setting::autologUserId] = kNoId;
  c.processorControlOption = "N";
}

int Configuration::addUser() {
  for (int slot = 0; slot < kUserSlots; ++slot) {
    if (slotUsed(slot)) continue;
    for (int e = kFirstDevice; e <= kLastDevice; ++e) entry(slot, e)[device::deviceKind].clear();
    for (int f = 1; f <= 6; ++f) entry(slot, 0)[f].clear();
    // Until a USERID is stored, another call returns this same slot.
    return slot;
  }
  return -1;
}

void Configuration::deleteUser(int slot) {
  // Field 0 is the USERID in entry 0 and the kind elsewhere, so this frees the slot and its
  // devices; other device fields keep their text until addDevice reuses the entry.
  for (int e = 0; e < kEntries; ++e) entry(slot, e)[0].clear();
  for (int f = 1; f <= 6; ++f) entry(slot, 0)[f].clear();
}

int Configuration::addDevice(int slot, bool minidisk) {
  for (int e = kFirstDevice; e <= kLastDevice; ++e) {
    Entry& d = entry(slot, e);
    if (!d[device::deviceKind].empty()) continue;
    // A link clears 4 + 1 = 5 fields, 0 to 4; a minidisk clears all 8, changedMark included.
    int fields = minidisk ? kEntryFields : device::kLinkFields + 1;
    for (int f = 0; f < fields; ++f) d[f].clear();
    return e;
  }
  return -1;
}

}  // namespace config
