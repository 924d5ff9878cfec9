#pragma once
// Building and reading back CONFIG.1KR images in tests.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"
#include "configurator/config/records.h"

namespace config_testing {

// The system files END looks for, as the default settings name them, all on C:.
inline constexpr std::array<const char*, 5> kSystemFileNames = {"KN.1KR", "VELD.1KR", "KNMSG.1KR",
                                                                "TWS.1KR", "ZORAK.1KR"};

// One record per text, as the writer lays it out, without filler.
inline std::string records(const std::vector<std::string>& texts) {
  std::string image;
  for (const std::string& text : texts) config::writeRecord(image, text);
  return image;
}

inline std::string fillerRecord() {
  return std::string(config::kRecordLength, '\x40');
}
inline std::string finalRecord() {
  return std::string(config::kRecordLength - 1, '\x40') + '\x1a';
}

// A whole CONFIG.1KR: the records, then filler records up to a multiple of 16 records with the
// final one.
inline std::string fileImage(const std::vector<std::string>& texts) {
  std::string image = records(texts);
  for (size_t count = texts.size() + 1; count % 16 != 0; ++count) image += fillerRecord();
  return image + finalRecord();
}

// The system section as the writer lays it out: the default settings, with what a test changes.
struct SystemSection {
  std::string password = "QUARTZ";
  std::string maxSpool = "032";
  bool option = false;
  std::string printer = "00E";
  std::string autolog = "";  // empty: no ALOG record
};

inline std::vector<std::string> systemRecords(const SystemSection& s = {}) {
  std::vector<std::string> texts = {
      "SYST KORVA 4001 " + s.password,
      "FILE CPNUC C:KN.1KR",
      "FILE CPSRV C:VELD.1KR",
      "FILE PAGE C:SWAP.1KR",
      "FILE MSG C:KNMSG.1KR",
      "FILE ENVNUC C:TWS.1KR",
      "FILE EMK60 C:ZORAK.1KR",
      "FILE 7245S C:PREPX.EXE",
      "FILE 7245T C:CONSOLEX.EXE",
      "FILE 7245C C:DATAXFER.EXE",
      "SPOOL DIR C",
      "SPOOL DRIVE C",
      "SPOOL MAX " + s.maxSpool,
  };
  if (s.option) texts.push_back("OPTN MANOPS");
  texts.push_back("PRNT " + s.printer);
  texts.push_back("TERM 01F");
  if (!s.autolog.empty()) texts.push_back("ALOG " + s.autolog);
  for (const char* text : {"END", "KYBD", "END"}) texts.push_back(text);
  return texts;
}

// Each record read back as text without its trailing blanks.
inline std::vector<std::string> recordTexts(std::string_view image) {
  std::vector<std::string> texts;
  for (size_t offset = 0; offset < image.size(); offset += config::kRecordLength)
    texts.emplace_back(config::trimRight(config::convertRecord(image.substr(offset, 80))));
  return texts;
}

// Names the first field in which the two configurations differ; empty when they are the same.
inline std::string firstDifference(const config::Configuration& a, const config::Configuration& b) {
  auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
  for (size_t i = 0; i < a.systemSettings.size(); ++i)
    if (a.systemSettings[i] != b.systemSettings[i])
      return "systemSettings[" + std::to_string(i) + "]: " + quoted(a.systemSettings[i]) + " vs " +
             quoted(b.systemSettings[i]);
  if (a.processorControlOption != b.processorControlOption)
    return "processorControlOption: " + quoted(a.processorControlOption) + " vs " +
           quoted(b.processorControlOption);
  if (a.configPassword != b.configPassword)
    return "configPassword: " + quoted(a.configPassword) + " vs " + quoted(b.configPassword);
  for (int u = 0; u < config::kUserSlots; ++u)
    for (int e = 0; e < config::kEntries; ++e)
      for (int f = 0; f < config::kEntryFields; ++f)
        if (a.entry(u, e)[f] != b.entry(u, e)[f])
          return "user " + std::to_string(u) + " entry " + std::to_string(e) + " field " +
                 std::to_string(f) + ": " + quoted(a.entry(u, e)[f]) + " vs " +
                 quoted(b.entry(u, e)[f]);
  return "";
}

inline config::Configuration defaults() {
  config::Configuration c;
  config::setDefaults(c);
  return c;
}

}  // namespace config_testing
