#pragma once
// The installed JSON Schema of the export form, and a check of a JSON value against it for the
// keywords that schema uses (type, const, required, properties, additionalProperties, items,
// maxItems, oneOf, $ref into $defs), so that every export of the suite is held to the document
// users get.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace schema_testing {

using Json = nlohmann::ordered_json;

inline const Json& installedSchema() {
  static const Json schema = [] {
    const char* source = std::getenv("KORVA_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "doc" /
                     "krvacon-config.schema.json");
    return Json::parse(in);
  }();
  return schema;
}

// Another installed schema of doc/, for values whose schema refers to nothing outside itself.
inline Json installedSchemaNamed(const char* name) {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(source ? source : ".") / "doc" / name);
  return Json::parse(in);
}

// Empty when `value` holds to `schema`; otherwise the JSON Pointer of the first value that does
// not, and why.
inline std::string violation(const Json& value, const Json& schema, const std::string& at = "") {
  if (schema.contains("$ref")) {
    const std::string ref = schema["$ref"];
    return violation(value, installedSchema()[Json::json_pointer(ref.substr(1))], at);
  }
  if (schema.contains("const") && value != schema["const"])
    return at + ": not " + schema["const"].dump();
  if (schema.contains("type")) {
    const std::string type = schema["type"];
    const bool right =
        (type == "object" && value.is_object()) || (type == "array" && value.is_array()) ||
        (type == "string" && value.is_string()) || (type == "integer" && value.is_number_integer());
    if (!right) return at + ": not of type " + type;
  }
  if (schema.contains("oneOf")) {
    int matching = 0;
    for (const Json& option : schema["oneOf"]) matching += violation(value, option, at).empty();
    if (matching != 1) return at + ": matches " + std::to_string(matching) + " of oneOf";
  }
  if (value.is_object()) {
    for (const auto& name : schema.value("required", Json::array()))
      if (!value.contains(name)) return at + ": " + name.get<std::string>() + " missing";
    const Json properties = schema.value("properties", Json::object());
    for (const auto& [name, member] : value.items()) {
      if (properties.contains(name)) {
        if (std::string v = violation(member, properties[name], at + "/" + name); !v.empty())
          return v;
      } else if (schema.value("additionalProperties", true) == false) {
        return at + "/" + name + ": not allowed";
      }
    }
  }
  if (value.is_array()) {
    if (schema.contains("maxItems") && value.size() > schema["maxItems"].get<size_t>())
      return at + ": more than " + schema["maxItems"].dump() + " items";
    if (schema.contains("items"))
      for (size_t i = 0; i < value.size(); ++i)
        if (std::string v = violation(value[i], schema["items"], at + "/" + std::to_string(i));
            !v.empty())
          return v;
  }
  return "";
}

inline std::string violation(const std::string& text) {
  return violation(Json::parse(text), installedSchema());
}

}  // namespace schema_testing
