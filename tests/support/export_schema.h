#pragma once
// JSON documents held to the JSON Schema that is installed with the documentation
// (doc/krvacon-config.schema.json), by a real validator: Debian's python3-jsonschema, run through
// tests/support/validate_json.py.

#include <string>

namespace testing_support {

// Empty when `json` holds to the export's JSON Schema; otherwise what the validator said: a line
// "\"<JSON Pointer>\": <why>" per violation, or why it could not run.
std::string exportSchemaViolations(const std::string& json);

}  // namespace testing_support
