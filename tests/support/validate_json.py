#!/usr/bin/env python3
"""Validates a JSON document against a JSON Schema, for the tests.

Usage: validate_json.py SCHEMA DOCUMENT

Prints one line per violation, "<JSON Pointer>: <why>" (the pointer "" for the whole document), in
document order, and exits 1; prints
nothing and exits 0 when the document holds to the schema; exits 2 when the schema is not a
valid JSON Schema, a file cannot be read, or the validator is missing.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("validate_json.py: the jsonschema module is missing "
          "(Debian package python3-jsonschema; scripts/setup installs it)", file=sys.stderr)
    sys.exit(2)


def pointer(path):
    return "".join("/" + str(part).replace("~", "~0").replace("/", "~1") for part in path)


def main(schema_path, document_path):
    try:
        with open(schema_path, encoding="utf-8") as schema_file:
            schema = json.load(schema_file)
        with open(document_path, encoding="utf-8") as document_file:
            document = json.load(document_file)
        validator_class = jsonschema.validators.validator_for(schema)
        validator_class.check_schema(schema)
    except (OSError, ValueError, jsonschema.exceptions.SchemaError) as error:
        print(f"validate_json.py: {error}", file=sys.stderr)
        return 2
    errors = list(validator_class(schema).iter_errors(document))
    for error in sorted(errors, key=lambda e: pointer(e.absolute_path)):
        print(f'"{pointer(error.absolute_path)}": {error.message}')
    return 1 if errors else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
