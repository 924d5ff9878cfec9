/*
 * Turns a Configuration into the byte image of the file and finds values that would not survive
 * being read back. Both entry points run over the same list from allRecords: the system section
 * first, then one group for each used slot. Each Record notes where its values start as its text
 * is built, so findValueTooLong can measure columns on exactly the text that encodeConfiguration
 * hands to writeRecord. Text stays ASCII until writeRecord converts it. The record order matters,
 * because the loader attaches device and storage records to the USER record before them.
 */
#include "configurator/config/ebcdic.h"
#include "configurator/config/records.h"
#include "configurator/config/writer.h"

#include <vector>

namespace config {
namespace {

constexpr char kEbcdicBlank = 0x40;

// "No value" on the file: a text of blanks, or none at all.
bool isBlank(std::string_view value) {
  return trimRight(value).empty();
}

// One record as it is built, with where each value lies in its text.
struct Record {
  // The begin offset counts from 0. The text is a view into the configuration and not a copy, so
  // the configuration must outlive the records.
  struct Value {
    size_t begin = 0;
    std::string_view text;
  };
  std::string text;
  std::vector<Value> values;

  explicit Record(std::string_view start) : text(start) {}
  // Returning a reference allows chaining, but it also makes the finished chain an lvalue, hence
  // the std::move around the chains at the call sites.
  Record& fixed(std::string_view part) {
    text += part;
    return *this;
  }
  // The offset is taken before the text grows. After "USER " the id begins at 5, and with an
  // 8-character id and one blank the password begins at 14.
  Record& value(std::string_view value) {
    values.push_back({text.size(), value});
    text += value;
    return *this;
  }
};

// Slot -1 marks the system section, which has no user.
struct UserRecords {
  int slot;
  std::vector<Record> records;
};

std::vector<Record> systemSection(const Configuration& c) {
  std::vector<Record> records;
  records.push_back(
      std::move(Record("SYST KORVA ").fixed(serviceLevel).fixed(" ").value(c.configPassword)));
  // One index serves both arrays: keywordTable[k] is the name under which systemSettings[k] is
  // stored.
  for (int k = setting::cpNucleusFile; k <= setting::fileConversionProgram; ++k)
    records.push_back(
        std::move(Record("FILE ").fixed(keywordTable[k]).fixed(" ").value(c.systemSettings[k])));
  for (int k = setting::spoolDirectoryDrive; k <= setting::maxSpoolFiles; ++k)
    records.push_back(
        std::move(Record("SPOOL ").fixed(keywordTable[k]).fixed(" ").value(c.systemSettings[k])));
  // With "N" the record is left out altogether. Otherwise it carries the option's keyword, which
  // the loader compares with the same constant.
  if (c.processorControlOption != "N")
    records.push_back(std::move(Record("OPTN ").fixed(optionKeyword).fixed(" ")));
  // PRNT and TERM are written even when blank. The loader then finds no operand and leaves the
  // default in place.
  records.push_back(std::move(Record("PRNT ").value(c.systemSettings[setting::printerAddress])));
  records.push_back(std::move(Record("TERM ").value(c.systemSettings[setting::terminalAddress])));
  if (!isBlank(c.systemSettings[setting::autologUserId]))
    records.push_back(std::move(Record("ALOG ").value(c.systemSettings[setting::autologUserId])));
  records.emplace_back("END");
  records.emplace_back("KYBD");
  records.emplace_back("END");
  return records;
}

std::vector<Record> user(const Configuration& c, int slot) {
  std::vector<Record> records;
  const Entry& environment = c.entry(slot, 0);
  records.push_back(std::move(Record("USER ")
                                  .value(environment[env::userId])
                                  .fixed(" ")
                                  .value(environment[env::logonPassword])));
  records.push_back(std::move(Record("STOR ").value(environment[env::storageSize])));
  if (!isBlank(environment[env::autoIplEnvironment]))
    records.push_back(std::move(Record("AIPL ").value(environment[env::autoIplEnvironment])));
  // The loader numbers devices in the order it meets them, so gaps close on the next load: entries
  // 1 and 3 come back as 1 and 2.
  for (int e = kFirstDevice; e <= kLastDevice; ++e) {
    const Entry& d = c.entry(slot, e);
    bool minidisk = c.isMinidisk(slot, e);
    if (!minidisk && !c.isLink(slot, e)) continue;
    Record record(minidisk ? "MDSK " : "LINK ");
    int fields = minidisk ? device::kMinidiskFields : device::kLinkFields;
    // The kind is carried by the keyword, so the operands start at field 1. The single blank after
    // each value is the one that Spacing::AsWritten takes off again.
    for (int f = 1; f <= fields; ++f) record.value(d[f]).fixed(" ");
    records.push_back(std::move(record));
  }
  records.emplace_back("END");
  return records;
}

// Every record of the file in order, each user's under its slot.
std::vector<UserRecords> allRecords(const Configuration& configuration) {
  std::vector<UserRecords> all;
  all.push_back({-1, systemSection(configuration)});
  for (int slot = 0; slot < kUserSlots; ++slot)
    if (configuration.slotUsed(slot)) all.push_back({slot, user(configuration, slot)});
  return all;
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
  for (const UserRecords& part : allRecords(configuration))
    for (const Record& record : part.records) writeRecord(image, record.text);
  // The deck is padded to a multiple of 16 records, the final one included.
  size_t records = image.size() / kRecordLength + 1;
  // The count starts at one more than the records present, to allow for the final one. With 20
  // records it starts at 21, 11 blank records are added, and the final one makes 32.
  for (; records % kRecordsPerBlock != 0; ++records) image.append(kRecordLength, kEbcdicBlank);
  // The end mark goes in raw, past the conversion, and sits in column 80, where the token reader
  // does not look. The record therefore loads as a blank one.
  image.append(kRecordLength - 1, kEbcdicBlank);
  image += static_cast<char>(kEndOfFile);
  return image;
}

std::optional<ValueTooLong> findValueTooLong(const Configuration& configuration) {
  for (const UserRecords& part : allRecords(configuration)) {
    for (const Record& record : part.records) {
      // An offset from 0 plus a length gives the last column counted from 1: a value of 8
      // characters at offset 71 ends in column 79 and fits, at offset 72 it does not. The first
      // misfit in file order is returned.
      for (const Record::Value& value : record.values) {
        // Trailing blanks are no loss: the loader reads a blank column 80 as the blank it is.
        if (value.begin + trimRight(value.text).size() <= static_cast<size_t>(kLastTokenColumn))
          continue;
        ValueTooLong found;
        found.userId = part.slot < 0 ? "" : std::string(trimRight(configuration.userId(part.slot)));
        found.record = std::string(trimRight(std::string_view(record.text).substr(0, value.begin)));
        found.value = std::string(trimRight(value.text));
        return found;
      }
    }
  }
  return std::nullopt;
}

}  // namespace config
