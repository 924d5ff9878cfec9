#pragma once
// JSON documents held to the JSON Schemas that are installed with the documentation (doc/), by a
// real validator: Debian's python3-jsonschema, run through tests/support/validate_json.py.

#include <string>

namespace testing_support {

// Empty when `json` holds to the schema doc/<schemaFile>; otherwise what the validator said: a
// line "\"<JSON Pointer>\": <why>" per violation, or why it could not run.
std::string schemaViolations(const std::string& json, const std::string& schemaFile);

// The same for the export form's schema, doc/krvacon-config.schema.json.
inline std::string exportSchemaViolations(const std::string& json) {
  return schemaViolations(json, "krvacon-config.schema.json");
}

}  // namespace testing_support
