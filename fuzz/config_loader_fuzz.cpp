// Any byte string as CONFIG.1KR: the reader must neither crash nor leave a configuration that
// breaks the writer, and a configuration whose values the file can carry must come back whole.
// Its JSON export must always read back, and when every value passes the screens' rules the
// import of the export must write the same bytes as the file read.
//
//   ./fuzz_config_loader -dict=fuzz/config_loader.dict CORPUS fuzz/corpus/config_loader

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "configurator/commit/checks.h"
#include "configurator/config/configuration.h"
#include "configurator/config/records.h"
#include "configurator/config/writer.h"
#include "configurator/scripting/field_checks.h"
#include "configurator/scripting/json_schema.h"

namespace {

using config::Configuration;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

bool usedDevice(const Configuration& c, int slot, int e) {
  return c.isMinidisk(slot, e) || c.isLink(slot, e);
}

void checkShape(const Configuration& c) {
  if (c.configPassword.size() != 8) fail("password not 8 characters");
  if (c.setting(config::setting::autologUserId).size() != 8) fail("autolog user not 8 characters");
  if (c.processorControlOption != "Y" && c.processorControlOption != "N") fail("option not Y/N");
  bool freeSeen = false;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!c.slotUsed(slot)) {
      freeSeen = true;
      continue;
    }
    if (freeSeen) fail("loaded users not contiguous");
    if (c.userId(slot).size() != 8) fail("USERID not 8 characters");
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const std::string& kind = c.entry(slot, e)[config::device::deviceKind];
      if (!kind.empty() && kind != "M" && kind != "L") fail("device kind " + kind);
      if (!c.entry(slot, e)[config::device::changedMark].empty()) fail("loaded minidisk marked");
    }
  }
}

void checkImage(std::string_view image) {
  if (image.empty() || image.size() % (config::kRecordLength * config::kRecordsPerBlock) != 0)
    fail("written length " + std::to_string(image.size()));
  if (image.size() > 624 * config::kRecordLength) fail("written file larger than 624 records");
  if (static_cast<unsigned char>(image.back()) != config::kEndOfFile) fail("no end-of-file mark");
}

// Values the file carries unchanged: no | or _, which are read but written as blanks (so that a
// USERID "|" becomes a USER record without a USERID), and, with `anyLength` false, short enough
// that no record reaches column 80.
bool carriable(std::string_view value, size_t longest, bool anyLength) {
  return (anyLength || value.size() <= longest) &&
         value.find_first_of("|_") == std::string_view::npos;
}

bool fileCarriesAll(const Configuration& c, bool anyLength) {
  if (!carriable(c.configPassword, 8, anyLength)) return false;
  for (int k = 0; k <= config::setting::autologUserId; ++k)
    if (!carriable(c.systemSettings[k], 60, anyLength)) return false;
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (!c.slotUsed(slot)) continue;
    for (int f = 0; f <= config::env::autoIplEnvironment; ++f)
      if (!carriable(c.entry(slot, 0)[f], 8, anyLength)) return false;
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e)
      if (usedDevice(c, slot, e))
        for (int f = 1; f <= config::device::writeSharePassword; ++f)
          if (!carriable(c.entry(slot, e)[f], 8, anyLength)) return false;
  }
  return true;
}

// Only what the file holds: the text of free slots and entries is not written.
std::string differenceInFile(const Configuration& a, const Configuration& b) {
  for (int k = 0; k <= config::setting::autologUserId; ++k)
    if (a.systemSettings[k] != b.systemSettings[k]) return "setting " + std::to_string(k);
  if (a.configPassword != b.configPassword) return "password";
  if (a.processorControlOption != b.processorControlOption) return "option";
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (a.slotUsed(slot) != b.slotUsed(slot)) return "slot " + std::to_string(slot) + " in use";
    if (!a.slotUsed(slot)) continue;
    for (int f = 0; f <= config::env::autoIplEnvironment; ++f)
      if (a.entry(slot, 0)[f] != b.entry(slot, 0)[f]) return "user " + std::to_string(slot);
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      if (!usedDevice(a, slot, e) && !usedDevice(b, slot, e)) continue;
      for (int f = 0; f <= config::device::writeSharePassword; ++f)
        if (a.entry(slot, e)[f] != b.entry(slot, e)[f])
          return "user " + std::to_string(slot) + " device " + std::to_string(e);
    }
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view image(reinterpret_cast<const char*>(data), size);
  Configuration loaded;
  config::setDefaults(loaded);
  config::LoadReport report = config::readConfigurationImage(image, loaded);
  if (report.tooMany) return 0;  // the program ends; the configuration is not used
  if (report.records != static_cast<int>((size + 79) / 80)) fail("record count");
  checkShape(loaded);

  std::string written = config::encodeConfiguration(loaded);
  checkImage(written);
  Configuration reread;
  config::setDefaults(reread);
  config::LoadReport second = config::readConfigurationImage(written, reread);
  if (fileCarriesAll(loaded, true) && (second.tooMany || !second.lines.empty()))
    fail("the written file does not read back cleanly");
  if (fileCarriesAll(loaded, false)) {
    if (std::string where = differenceInFile(loaded, reread); !where.empty())
      fail("round trip changed " + where);
  }

  Configuration asWritten;
  config::setDefaults(asWritten);
  config::readConfigurationImage(image, asWritten, config::Spacing::AsWritten);
  scripting::JsonImport imported =
      scripting::importConfiguration(scripting::exportConfiguration(asWritten));
  if (!imported.problems.empty())
    fail("export not read by import: " + imported.problems[0].path + " " +
         imported.problems[0].message);
  // The export holds no field blanks: import takes them back from the file it replaces. A
  // hand-spaced file may hold more blanks after a value than its field has room for; import drops
  // those, and otherwise writes what was read.
  scripting::keepBlanksOfUnchanged(imported.configuration, asWritten);
  scripting::dropBlanksBeyondFields(asWritten);
  if (scripting::checkConfigurationFields(asWritten).empty() &&
      commit::autologUserDefined(asWritten) &&
      config::encodeConfiguration(imported.configuration) != config::encodeConfiguration(asWritten))
    fail("import of the export writes other bytes");
  return 0;
}
