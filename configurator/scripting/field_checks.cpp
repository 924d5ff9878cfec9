#include "configurator/scripting/field_checks.h"

#include <optional>
#include <span>

#include "configurator/config/rules.h"
#include "configurator/forms/panels.h"
#include "configurator/screens/field_rules.h"

namespace scripting {

const std::array<const char*, 15> kSettingNames = {
    "spoolDirectoryDrive",  "spoolFilesDrive",          "maxSpoolFiles",
    "cpNucleusFile",        "cpServicesFile",           "pageDatasetFile",
    "cpMessageFile",        "environmentFile",          "personalityFile",
    "terminalSetupProgram", "terminalEmulationProgram", "fileConversionProgram",
    "printerAddress",       "terminalAddress",          "autologUserId"};
const std::array<const char*, 4> kEnvironmentNames = {"userId", "logonPassword", "storageSize",
                                                      "autoIplEnvironment"};
const std::array<const char*, 6> kMinidiskNames = {"virtualAddress",    "driveId",
                                                   "blockCount",        "accessMode",
                                                   "readSharePassword", "writeSharePassword"};
const std::array<const char*, 4> kLinkNames = {"ownerUserId", "ownerVirtualAddress",
                                               "virtualAddress", "accessMode"};

namespace {

using config::Configuration;
using forms::PanelId;

// The texts of one screen's fields as its editor would deliver them: each as wide as its field.
class Texts {
 public:
  Texts(PanelId panel, int slot, int entry, std::span<const char* const> names,
        std::vector<FieldProblem>& problems)
      : panel_(panel), slot_(slot), entry_(entry), names_(names), problems_(problems) {}

  // False when the value does not fit its field: that is reported instead.
  bool add(std::string_view value) {
    const int field = static_cast<int>(texts_.size());
    const size_t width = static_cast<size_t>(forms::panel(panel_).fields[field].width());
    const bool fits = config::trimRight(value).size() <= width;
    if (!fits && fitting_)
      report(field, "longer than its field of " + std::to_string(width) + " characters");
    fitting_ = fitting_ && fits;
    texts_.push_back(config::padTo(value, width));
    return fits;
  }
  // A blank value here is what deletes the item on its screen.
  bool requireNonBlank(int field) {
    if (!screens::isBlank(texts_[field]) || !fitting_) return true;
    report(field, "must not be blank");
    fitting_ = false;
    return false;
  }
  bool usable() const { return fitting_; }
  std::span<const std::string> all() const { return texts_; }
  const std::string& operator[](int i) const { return texts_[i]; }
  // The screen's verdict on the texts.
  void judge(const screens::FieldCheck& check) {
    if (fitting_ && check) report(check->field, check->message);
  }

 private:
  void report(int field, std::string message) {
    problems_.push_back(FieldProblem{slot_, entry_, names_[field], std::move(message)});
  }

  PanelId panel_;
  int slot_;
  int entry_;
  std::span<const char* const> names_;
  std::vector<FieldProblem>& problems_;
  std::vector<std::string> texts_;
  bool fitting_ = true;
};

void cutBlanks(std::string& value, PanelId panel, int field) {
  const size_t width = static_cast<size_t>(forms::panel(panel).fields[field].width());
  if (value.size() > width && config::trimRight(value).size() <= width) value.resize(width);
}

}  // namespace

void dropBlanksBeyondFields(Configuration& c) {
  for (int k = 0; k < static_cast<int>(kSettingNames.size()); ++k)
    cutBlanks(c.systemSettings[k], PanelId::SystemConfiguration, k);
  cutBlanks(c.processorControlOption, PanelId::SystemOptions, 0);
  cutBlanks(c.configPassword, PanelId::ConfiguratorPassword, 0);
  for (int slot : config::usedSlots(c)) {
    for (int f = 0; f < static_cast<int>(kEnvironmentNames.size()); ++f)
      cutBlanks(c.entry(slot, 0)[f], PanelId::UserEnvironment, f);
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const bool minidisk = c.isMinidisk(slot, e);
      if (!minidisk && !c.isLink(slot, e)) continue;
      const int fields = static_cast<int>(minidisk ? kMinidiskNames.size() : kLinkNames.size());
      for (int f = 0; f < fields; ++f)
        cutBlanks(c.entry(slot, e)[f + 1], minidisk ? PanelId::MinidiskUpdate : PanelId::LinkUpdate,
                  f);
    }
  }
}

std::vector<FieldProblem> checkConfigurationFields(const Configuration& c) {
  std::vector<FieldProblem> problems;
  {
    Texts system(PanelId::SystemConfiguration, config::kNone, 0, kSettingNames, problems);
    for (int i = 0; i < static_cast<int>(kSettingNames.size()); ++i)
      system.add(c.systemSettings[i]);
    if (system.usable()) system.judge(screens::checkSystemFields(system.all()));
  }
  {
    static constexpr const char* kNames[] = {kOptionName};
    Texts options(PanelId::SystemOptions, config::kNone, 0, kNames, problems);
    if (options.add(c.processorControlOption))
      options.judge(screens::checkOptionFields(options.all()));
  }
  {
    static constexpr const char* kNames[] = {kPasswordName};
    Texts password(PanelId::ConfiguratorPassword, config::kNone, 0, kNames, problems);
    // A blank entry on the password screen keeps the old password: there is none to keep here.
    if (password.add(c.configPassword) && password.requireNonBlank(0))
      password.judge(screens::checkPasswordField(password[0]));
  }

  // What the screens would have stored so far, for the rules that compare with other users and
  // devices.
  Configuration typed;
  config::setDefaults(typed);
  typed.systemSettings = c.systemSettings;
  for (int slot : config::usedSlots(c)) {
    Texts environment(PanelId::UserEnvironment, slot, 0, kEnvironmentNames, problems);
    for (int f = 0; f < static_cast<int>(kEnvironmentNames.size()); ++f)
      environment.add(c.entry(slot, 0)[f]);
    if (environment.requireNonBlank(config::env::userId))
      environment.judge(screens::checkEnvironmentFields(typed, slot, environment.all()));
    for (int f = 0; f < static_cast<int>(kEnvironmentNames.size()); ++f)
      typed.entry(slot, 0)[f] = environment[f];

    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const bool minidisk = c.isMinidisk(slot, e);
      if (!minidisk && !c.isLink(slot, e)) continue;
      const std::span<const char* const> names =
          minidisk ? std::span<const char* const>(kMinidiskNames) : kLinkNames;
      Texts device(minidisk ? PanelId::MinidiskUpdate : PanelId::LinkUpdate, slot, e, names,
                   problems);
      for (int f = 0; f < static_cast<int>(names.size()); ++f) device.add(c.entry(slot, e)[f + 1]);
      const int address = minidisk ? 0 : config::device::linkVirtualAddress - 1;
      if (device.requireNonBlank(address))
        device.judge(minidisk ? screens::checkMinidiskFields(typed, slot, e, device.all())
                              : screens::checkLinkFields(typed, slot, e, device.all()));
      config::Entry& stored = typed.entry(slot, e);
      stored[config::device::deviceKind] = minidisk ? "M" : "L";
      for (int f = 0; f < static_cast<int>(names.size()); ++f) stored[f + 1] = device[f];
    }
  }
  return problems;
}

}  // namespace scripting
