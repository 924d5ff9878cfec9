// Any byte string as the JSON of krvacon import: the reader must never crash, throw or abort,
// and a text it takes must come back the same through an export.
//
//   ./fuzz_json_import -dict=fuzz/json_import.dict CORPUS fuzz/corpus/json_import

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "configurator/config/writer.h"
#include "configurator/scripting/json_schema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const scripting::JsonImport imported = scripting::importConfiguration(text);
  if (!imported.problems.empty()) return 0;
  const std::string exported = scripting::exportConfiguration(imported.configuration);
  const scripting::JsonImport again = scripting::importConfiguration(exported);
  if (!again.problems.empty()) {
    std::fprintf(stderr, "property broken: the export of a JSON taken is refused: %s %s\n",
                 again.problems[0].path.c_str(), again.problems[0].message.c_str());
    std::abort();
  }
  if (config::encodeConfiguration(again.configuration) !=
      config::encodeConfiguration(imported.configuration)) {
    std::fprintf(stderr, "property broken: export and import changed the configuration\n");
    std::abort();
  }
  return 0;
}
