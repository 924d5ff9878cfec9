#include "configurator/config/ebcdic.h"
#include "configurator/config/records.h"
#include "configurator/config/writer.h"

namespace config {
namespace {

constexpr char kEbcdicBlank = 0x40;

// "No value" on the file: a text of blanks, or none at all.
bool isBlank(std::string_view value) {
  return trimRight(value).empty();
}

void writeSystemSection(std::string& image, const Configuration& c) {
  writeRecord(image, "SYST KORVA " + std::string(serviceLevel) + " " + c.configPassword);
  for (int k = setting::cpNucleusFile; k <= setting::fileConversionProgram; ++k)
    writeRecord(image, "FILE " + std::string(keywordTable[k]) + " " + c.systemSettings[k]);
  for (int k = setting::spoolDirectoryDrive; k <= setting::maxSpoolFiles; ++k)
    writeRecord(image, "SPOOL " + std::string(keywordTable[k]) + " " + c.systemSettings[k]);
  if (c.processorControlOption != "N")
    writeRecord(image, "OPTN " + std::string(optionKeyword) + " ");
  writeRecord(image, "PRNT " + c.systemSettings[setting::printerAddress]);
  writeRecord(image, "TERM " + c.systemSettings[setting::terminalAddress]);
  if (!isBlank(c.systemSettings[setting::autologUserId]))
    writeRecord(image, "ALOG " + c.systemSettings[setting::autologUserId]);
  writeRecord(image, "END");
  writeRecord(image, "KYBD");
  writeRecord(image, "END");
}

void writeUser(std::string& image, const Configuration& c, int slot) {
  const Entry& environment = c.entry(slot, 0);
  writeRecord(image, "USER " + environment[env::userId] + " " + environment[env::logonPassword]);
  writeRecord(image, "STOR " + environment[env::storageSize]);
  if (!isBlank(environment[env::autoIplEnvironment]))
    writeRecord(image, "AIPL " + environment[env::autoIplEnvironment]);
  for (int e = kFirstDevice; e <= kLastDevice; ++e) {
    const Entry& d = c.entry(slot, e);
    bool minidisk = c.isMinidisk(slot, e);
    if (!minidisk && !c.isLink(slot, e)) continue;
    std::string text = minidisk ? "MDSK " : "LINK ";
    int fields = minidisk ? device::writeSharePassword : device::linkAccessMode;
    for (int f = 1; f <= fields; ++f) text += d[f] + " ";
    writeRecord(image, text);
  }
  writeRecord(image, "END");
}

}  // namespace

void writeRecord(std::string& image, std::string_view text) {
  std::string record(kRecordLength, kEbcdicBlank);
  for (size_t i = 0; i < text.size() && i < kRecordLength; ++i)
    record[i] = static_cast<char>(asciiToEbcdic(static_cast<uint8_t>(text[i])));
  image += record;
}

std::string encodeConfiguration(const Configuration& configuration) {
  std::string image;
  writeSystemSection(image, configuration);
  for (int slot = 0; slot < kUserSlots; ++slot)
    if (configuration.slotUsed(slot)) writeUser(image, configuration, slot);
  // The deck is padded to a multiple of 16 records, the final one included.
  size_t records = image.size() / kRecordLength + 1;
  for (; records % kRecordsPerBlock != 0; ++records) image.append(kRecordLength, kEbcdicBlank);
  image.append(kRecordLength - 1, kEbcdicBlank);
  image += static_cast<char>(kEndOfFile);
  return image;
}

}  // namespace config
