#include "configurator/scripting/field_checks.h"

#include "configurator/config/user_table.h"

namespace scripting {
namespace {

using config::Configuration;

config::Place placeOf(const items::Item& item, int slot, int entry, int field) {
  return {item.store, slot, entry, item.fields[field].value};
}

// The texts of one item's fields as its screen's editor would deliver them: each as wide as its
// field. Reports the first field that does not fit, or that is blank where a blank deletes.
std::vector<std::string> typedTexts(const items::Item& item, const Configuration& c, int slot,
                                    int entry, std::vector<FieldProblem>& problems) {
  std::vector<std::string> texts;
  bool fits = true;
  for (int f = 0; f < item.count(); ++f) {
    const std::string& value = item.value(c, slot, entry, f);
    const size_t width = item.width(f);
    if (fits && config::trimRight(value).size() > width) {
      problems.push_back(
          FieldProblem{placeOf(item, slot, entry, f),
                       "longer than its field of " + std::to_string(width) + " characters"});
      fits = false;
    }
    texts.push_back(config::padTo(value, width));
  }
  if (!fits) return {};
  // A blank here is what deletes the item on its screen (and keeps the old password on the
  // password screen): there is none to delete or keep here.
  if (item.deleteField >= 0 && items::isBlank(texts[item.deleteField])) {
    problems.push_back(
        FieldProblem{placeOf(item, slot, entry, item.deleteField), "must not be blank"});
    return {};
  }
  return texts;
}

}  // namespace

void dropBlanksBeyondFields(Configuration& c) {
  forEachItem(c, [&](const items::Item& item, int slot, int entry) {
    for (int f = 0; f < item.count(); ++f) {
      std::string& value = item.value(c, slot, entry, f);
      const size_t width = item.width(f);
      if (value.size() > width && config::trimRight(value).size() <= width) value.resize(width);
    }
  });
}

std::vector<FieldProblem> checkConfigurationFields(const Configuration& c) {
  std::vector<FieldProblem> problems;
  // What the screens would have stored so far, for the rules that compare with other users and
  // devices.
  Configuration typed;
  config::setDefaults(typed);
  typed.systemSettings = c.systemSettings;
  forEachItem(c, [&](const items::Item& item, int slot, int entry) {
    const std::vector<std::string> texts = typedTexts(item, c, slot, entry, problems);
    if (!texts.empty())
      if (const items::FieldCheck check = item.accept(typed, slot, entry, texts))
        problems.push_back(FieldProblem{placeOf(item, slot, entry, check->field), check->message});
    if (slot == config::kNone) return;
    for (int f = 0; f < item.count(); ++f)
      item.value(typed, slot, entry, f) = texts.empty() ? item.value(c, slot, entry, f) : texts[f];
    if (entry != 0) typed.entry(slot, entry)[config::device::deviceKind] = std::string(item.kind);
  });
  return problems;
}

}  // namespace scripting
