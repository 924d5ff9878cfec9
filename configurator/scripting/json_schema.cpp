/*
 * Turns a configuration into JSON text and back, driven by the item tables that give each field
 * its JSON name. Import parses the text through Builder into a tree, then reads that tree with
 * ObjectReader into a configuration that already holds the defaults. Problems are collected as a
 * JSON pointer and a message; bad syntax or an unknown version ends the import, while wrong fields
 * are gathered so that several can be reported at once. After an import, trailing blanks can be
 * restored from the configuration being replaced. Places in a configuration can also be turned
 * back into pointers, for checks made later on the values.
 */
#include "configurator/scripting/json_schema.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "configurator/config/user_table.h"
#include "configurator/forms/forms.h"
#include "configurator/items/items.h"
#include "configurator/scripting/field_checks.h"

namespace scripting {
namespace {

using config::Configuration;
using Json = nlohmann::ordered_json;
namespace device = config::device;

// Stored values may be padded with blanks; the JSON shows them without the padding.
std::string bare(std::string_view text) {
  return std::string(config::trimRight(text));
}

// Builds the JSON value as nlohmann's own parser does, but refuses at its path what that parser
// takes silently or throws on: a duplicate name, a number out of range, nesting beyond the limit.
class Builder : public nlohmann::json_sax<Json> {
 public:
  // The tree is built directly in the caller's value, which must outlive the builder because
  // stack_ points into it.
  explicit Builder(Json& root) : root_(root) {}

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override { return value(std::move(v)); }
  // The text parser never calls this, but the interface requires it.
  bool binary(binary_t&) override { return refuse(path(), "not JSON"); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  // The name is held in key_ until its value arrives. An inner object may then overwrite it
  // safely, because open() has already stored that object under the outer name. A second "a/b" at
  // the top level is refused at /a~1b.
  bool key(string_t& name) override {
    Json& object = *stack_.back();
    if (object.contains(name)) return refuse(path() + "/" + pointerToken(name), "given twice");
    key_ = name;
    return true;
  }
  bool parse_error(std::size_t byte, const std::string&,
                   const nlohmann::detail::exception& e) override {
    // 406: a number too large for a double, which the parser would otherwise throw on.
    if (e.id == 406) return refuse(nextPath(), "number out of range");
    // A syntax error belongs to no particular value, so the path is empty and the byte position
    // locates it.
    return refuse("", "not JSON: parse error at byte " + std::to_string(byte));
  }

  std::vector<JsonProblem> problems;

 private:
  // The path of the value about to be added.
  std::string nextPath() const {
    // With no container open, the value is the whole document, whose pointer is the empty string.
    if (stack_.empty()) return "";
    const Json& container = *stack_.back();
    // In an array the size is the index of the next element: with two elements stored, the third
    // is reported at index 2.
    return path() + "/" +
           (container.is_object() ? pointerToken(key_) : std::to_string(container.size()));
  }
  std::string path() const {
    std::string out;
    for (const std::string& token : tokens_) out += "/" + token;
    return out;
  }
  // Stores the value as the root, under key_ or at the end of the array, and returns its address
  // in the tree. Only the innermost container ever grows while it is open, so the addresses of the
  // open containers in stack_ stay valid.
  Json* add(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& container = *stack_.back();
    if (container.is_object()) return &(container[key_] = std::move(v));
    container.push_back(std::move(v));
    return &container.back();
  }
  bool value(Json v) {
    add(std::move(v));
    return true;
  }
  bool open(Json container) {
    // Tested before the push, so exactly kDeepestJson levels are accepted and the next container
    // is refused.
    if (static_cast<int>(stack_.size()) >= kDeepestJson)
      return refuse(nextPath(), "nested deeper than " + std::to_string(kDeepestJson) + " levels");
    // Taken before add(), which changes the size that an array index comes from. For a third
    // element this gives "2"; after add() it would give "3". The cut removes the parent's path and
    // the slash.
    std::string token = stack_.empty() ? "" : nextPath().substr(path().size() + 1);
    stack_.push_back(add(std::move(container)));
    // The root has no token, so tokens_ is always one shorter than stack_ while a container is
    // open.
    if (stack_.size() > 1) tokens_.push_back(std::move(token));
    return true;
  }
  bool close() {
    stack_.pop_back();
    // The test matters for the root, which closes with no token left to remove.
    if (!tokens_.empty()) tokens_.pop_back();
    return true;
  }
  // Returning false makes the parser stop, so a parse yields one problem at most.
  bool refuse(std::string at, std::string message) {
    problems.push_back(JsonProblem{std::move(at), std::move(message)});
    return false;
  }

  Json& root_;
  std::vector<Json*> stack_;
  std::vector<std::string> tokens_;  // the path of the innermost open container
  std::string key_;
};

// Reads one JSON object against the names it may hold, reporting at its path.
class ObjectReader {
 public:
  ObjectReader(const Json& object, std::string path, std::vector<JsonProblem>& problems)
      : object_(object), path_(std::move(path)), problems_(problems) {}

  // True when the value was there and is a string.
  bool read(std::string_view name, std::string& out, bool required) {
    // Noted before the lookup, so that a name with a value of the wrong type is reported once and
    // not again as unknown.
    known_.emplace_back(name);
    const auto it = object_.find(std::string(name));
    // An absent name leaves `out` as it was, which is how the defaults survive an import.
    if (it == object_.end()) {
      if (required) report(path_ + "/" + pointerToken(name), "missing");
      return false;
    }
    if (!it->is_string()) {
      report(path_ + "/" + pointerToken(name), "must be a string");
      return false;
    }
    // Strings are stored in upper case, whatever case the JSON uses.
    out = items::upperCase(it->get<std::string>());
    return true;
  }
  // The member, if there is one; `name` is then known.
  const Json* member(std::string_view name) {
    known_.emplace_back(name);
    const auto it = object_.find(std::string(name));
    return it == object_.end() ? nullptr : &*it;
  }
  // Must run after all the reads on this object, because a name counts as known only once it was
  // asked for. A misspelt optional name is thus refused instead of quietly leaving the default in
  // place.
  void refuseUnknown() {
    for (const auto& [key, value] : object_.items()) {
      bool known = false;
      for (const std::string& name : known_) known = known || name == key;
      if (!known) report(path_ + "/" + pointerToken(key), "not a name of this schema");
    }
  }
  void report(std::string path, std::string message) {
    problems_.push_back(JsonProblem{std::move(path), std::move(message)});
  }

 private:
  const Json& object_;
  std::string path_;
  std::vector<JsonProblem>& problems_;
  std::vector<std::string> known_;
};

bool requireObject(const Json& value, const std::string& path, std::vector<JsonProblem>& problems) {
  if (value.is_object()) return true;
  problems.push_back(JsonProblem{path, "must be an object"});
  return false;
}

// The item's fields from the object, each under its JSON name.
void readFields(ObjectReader& reader, const items::Item& item, Configuration& c, int slot,
                int entry) {
  for (int f = 0; f < item.count(); ++f) {
    const items::Field& field = item.fields[f];
    // A reference into the configuration, so read() stores the value in place. Padding follows
    // only a successful read and leaves defaults alone.
    std::string& value = item.value(c, slot, entry, f);
    // Left whole when longer, so that the field check reports it instead of a silent cut.
    if (reader.read(field.jsonName, value, field.required) && item.paddedToId(f))
      value = config::paddedId(value);
  }
}

// The item's fields into the object; passwords only when asked for.
void writeFields(Json& object, const items::Item& item, const Configuration& c, int slot, int entry,
                 bool secrets) {
  for (int f = 0; f < item.count(); ++f)
    if (secrets || !item.fields[f].secret)
      object[std::string(item.fields[f].jsonName)] = bare(item.value(c, slot, entry, f));
}

// The kind is read first because it decides which fields the object may hold. When it is missing
// or wrong, the other names are not judged, as there is no list to hold them against.
void readDevice(const Json& value, const std::string& path, Configuration& c, int slot, int e,
                std::vector<JsonProblem>& problems) {
  if (!requireObject(value, path, problems)) return;
  ObjectReader reader(value, path, problems);
  std::string kind;
  if (!reader.read("kind", kind, true)) return;
  const items::Item* item = nullptr;
  // read() has put the kind in upper case, so the item's name is raised too before comparing;
  // "Link" and "link" both match.
  for (const items::Item* device : {&items::minidisk(), &items::link()})
    if (kind == items::upperCase(std::string(device->name))) item = device;
  if (item == nullptr) {
    reader.report(path + "/kind", "must be \"minidisk\" or \"link\"");
    return;
  }
  c.entry(slot, e)[device::deviceKind] = std::string(item->kind);
  readFields(reader, *item, c, slot, e);
  reader.refuseUnknown();
}

void readUser(const Json& value, const std::string& path, Configuration& c, int slot,
              std::vector<JsonProblem>& problems) {
  if (!requireObject(value, path, problems)) return;
  ObjectReader reader(value, path, problems);
  // Entry 0 of a slot holds the user's own fields; the devices follow from kFirstDevice on.
  readFields(reader, items::environment(), c, slot, 0);
  if (const Json* devices = reader.member("devices")) {
    if (!devices->is_array()) {
      reader.report(path + "/devices", "must be an array");
    } else {
      for (size_t i = 0; i < devices->size(); ++i) {
        const std::string at = path + "/devices/" + std::to_string(i);
        // The first device beyond the limit is reported and the loop ends, so a long list gives
        // one message, not one for each extra device.
        if (i >= config::kLastDevice) {
          reader.report(at, std::string(forms::kTooManyDevices));
          break;
        }
        readDevice((*devices)[i], at, c, slot, static_cast<int>(i) + config::kFirstDevice,
                   problems);
      }
    }
  }
  reader.refuseUnknown();
}

}  // namespace

std::string exportConfiguration(const Configuration& c, Passwords passwords) {
  const bool secrets = passwords == Passwords::Included;
  Json json;
  json["version"] = kSchemaVersion;
  // Made an object explicitly, so that it is written as {} and not null if no field is added. The
  // arrays below are explicit for the same reason: no users gives [].
  Json system = Json::object();
  writeFields(system, items::systemSettings(), c, config::kNone, 0, secrets);
  json["system"] = system;
  // The options and the configurator password sit at the top level beside "version", where
  // importConfiguration reads them through its root reader.
  writeFields(json, items::systemOptions(), c, config::kNone, 0, secrets);
  writeFields(json, items::configuratorPassword(), c, config::kNone, 0, secrets);
  Json users = Json::array();
  // Only used slots are written, so gaps close up: slots 0 and 3 become /users/0 and /users/1.
  for (int slot : config::usedSlots(c)) {
    Json user;
    writeFields(user, items::environment(), c, slot, 0, secrets);
    Json devices = Json::array();
    for (int e = config::kFirstDevice; e <= config::kLastDevice; ++e) {
      const items::Item* item = items::deviceItem(c.entry(slot, e)[device::deviceKind]);
      // An entry whose kind belongs to no device item is skipped, and the devices after it move up
      // in the array.
      if (item == nullptr) continue;
      Json entry;
      entry["kind"] = item->name;
      writeFields(entry, *item, c, slot, e, secrets);
      devices.push_back(entry);
    }
    user["devices"] = devices;
    users.push_back(user);
  }
  json["users"] = users;
  return json.dump(2) + "\n";
}

JsonImport importConfiguration(std::string_view text) {
  JsonImport result;
  Configuration& c = result.configuration;
  // Comes before any reading, because names absent from the JSON leave their values untouched.
  config::setDefaults(c);
  std::vector<JsonProblem>& problems = result.problems;

  if (text.size() > kLargestJson) {
    problems.push_back(JsonProblem{"", "larger than " + std::to_string(kLargestJson) + " bytes"});
    return result;
  }
  // The parser stops at a NUL byte as at the end of the text, and would take what came before it
  // for the whole document.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    // Byte positions count from 1, so a NUL at index 0 is reported at byte 1.
    problems.push_back(JsonProblem{"", "not JSON: parse error at byte " + std::to_string(nul + 1)});
    return result;
  }
  Json json;
  Builder builder(json);
  // When Builder refused something, its own problem is reported; the general "not JSON" is used
  // only if it left none.
  if (!Json::sax_parse(text, &builder) || !builder.problems.empty()) {
    problems = builder.problems;
    if (problems.empty()) problems.push_back(JsonProblem{"", "not JSON"});
    return result;
  }
  if (!requireObject(json, "", problems)) return result;
  ObjectReader root(json, "", problems);
  const Json* version = root.member("version");
  if (version == nullptr) {
    root.report("/version", "missing");
    return result;
  }
  // The number must be written as an integer: a string or a fraction form such as 1.0 is refused
  // whatever its value. The import stops here, so the rest is not measured against a schema it may
  // not follow.
  if (!version->is_number_integer() || *version != kSchemaVersion) {
    root.report("/version", "schema version " + version->dump() + " is not known here (version " +
                                std::to_string(kSchemaVersion) + " is)");
    return result;
  }

  if (const Json* system = root.member("system")) {
    if (requireObject(*system, "/system", problems)) {
      ObjectReader reader(*system, "/system", problems);
      // Left out, a setting keeps its default.
      for (int f = 0; f < items::systemSettings().count(); ++f) {
        const items::Item& settings = items::systemSettings();
        std::string& value = settings.value(c, config::kNone, 0, f);
        // Unlike readFields, this passes false for `required`, so no system setting is ever
        // reported as missing.
        if (reader.read(settings.fields[f].jsonName, value, false) && settings.paddedToId(f))
          value = config::paddedId(value);
      }
      reader.refuseUnknown();
    }
  }
  readFields(root, items::systemOptions(), c, config::kNone, 0);
  readFields(root, items::configuratorPassword(), c, config::kNone, 0);

  if (const Json* users = root.member("users")) {
    if (!users->is_array()) {
      root.report("/users", "must be an array");
    } else {
      for (size_t i = 0; i < users->size(); ++i) {
        const std::string at = "/users/" + std::to_string(i);
        if (i >= config::kUserSlots) {
          root.report(at, std::string(forms::kTooManyUsers));
          break;
        }
        // The array index becomes the slot, so imported users fill the slots from 0 without gaps.
        readUser((*users)[i], at, c, static_cast<int>(i), problems);
      }
    }
  }
  // The root reader has by now been asked for the version, system, options, password and users, so
  // whatever else stands at the top level is unknown.
  root.refuseUnknown();
  dropBlanksBeyondFields(c);
  return result;
}

namespace {

// Takes the text of `current` when it is the same value with other trailing blanks.
void keepBlanks(std::string& imported, const std::string& current) {
  // With "ABC" imported and "ABC  " in the current file, the current text is taken; "ABD" would
  // stay as imported.
  if (config::trimRight(imported) == config::trimRight(current)) imported = current;
}

// Finds the device in `current` with the same kind and address, wherever it stands in the user's
// list, and returns its entry or kNone. Here `slot` belongs to `current` and `cs` to `c`.
int matchingDevice(const Configuration& current, int slot, const Configuration& c, int cs, int e) {
  const std::string_view address = config::trimRight(config::deviceAddress(c, cs, e));
  const std::string& kind = c.entry(cs, e)[device::deviceKind];
  for (int d = config::kFirstDevice; d <= config::kLastDevice; ++d)
    if (current.entry(slot, d)[device::deviceKind] == kind &&
        config::trimRight(config::deviceAddress(current, slot, d)) == address)
      return d;
  return config::kNone;
}

}  // namespace

// Pairs each item with its counterpart by identity, not position: users by id, devices by kind and
// address. Reordering the JSON therefore does not lose the blanks, and a new user or device simply
// keeps its imported text.
void keepBlanksOfUnchanged(Configuration& c, const Configuration& current) {
  forEachItem(c, [&](const items::Item& item, int slot, int entry) {
    int was = slot;
    int wasEntry = entry;
    // Items without a slot belong to the whole system and stand at the same place in both
    // configurations.
    if (slot != config::kNone) {
      was = config::findUser(current, c.userId(slot));
      if (was == config::kNone) return;
      // Entry 0 is the user itself and needs no search once the user is found.
      if (entry != 0) wasEntry = matchingDevice(current, was, c, slot, entry);
      if (wasEntry == config::kNone) return;
    }
    for (int f = 0; f < item.count(); ++f)
      keepBlanks(item.value(c, slot, entry, f), item.value(current, was, wasEntry, f));
  });
  // Called again although importConfiguration ended with it, because texts have been copied in
  // from `current` since then.
  dropBlanksBeyondFields(c);
}

// Escapes a name for a JSON pointer, where "/" separates the tokens. Working character by
// character keeps the "~" of a new "~1" from being escaped again: "a~/b" becomes "a~0~1b".
std::string pointerToken(std::string_view name) {
  std::string out;
  for (char ch : name) {
    if (ch == '~')
      out += "~0";
    else if (ch == '/')
      out += "~1";
    else
      out += ch;
  }
  return out;
}

std::string valuePointer(const Configuration& c, const config::Place& place) {
  // A finding about no single value, or a value without a JSON name, gets the empty pointer, which
  // importCommand shows as (JSON).
  if (place.value == config::kNone) return "";
  const std::string name(items::itemOf(place.store).nameOf(place.value));
  if (name.empty()) return "";
  switch (place.store) {
    case config::Store::SystemSettings:
      return "/system/" + name;
    case config::Store::Option:
    case config::Store::Password:
      return "/" + name;
    default:
      break;
  }
  int user = 0;
  // The index counts the used slots before this one, as the export leaves unused ones out: with
  // slots 0 and 2 used, slot 2 is /users/1.
  for (int s = 0; s < place.slot; ++s) user += c.slotUsed(s) ? 1 : 0;
  std::string path = "/users/" + std::to_string(user);
  if (place.entry == 0) return path + "/" + name;
  int item = 0;
  // Devices are counted the same way: a minidisk, an empty entry and then a link put the link at
  // /devices/1.
  for (int e = config::kFirstDevice; e < place.entry; ++e)
    item += c.isMinidisk(place.slot, e) || c.isLink(place.slot, e) ? 1 : 0;
  return path + "/devices/" + std::to_string(item) + "/" + name;
}

}  // namespace scripting
