#pragma once
// The configuration as JSON, the form to keep under version control and to generate from scripts.
//
// Version 1:
//   {
//     "version": 1,
//     "system": { "spoolDirectoryDrive": "C", ..., "autologUserId": "" },   15 settings
//     "processorControlOption": "N",
//     "configPassword": "QUARTZ",
//     "users": [
//       { "userId": "MAINT", "logonPassword": "...", "storageSize": "1024",
//         "autoIplEnvironment": "TWS",
//         "devices": [
//           { "kind": "minidisk", "virtualAddress": "191", "driveId": "C", "blockCount": "100",
//             "accessMode": "W", "readSharePassword": "", "writeSharePassword": "" },
//           { "kind": "link", "ownerUserId": "MAINT", "ownerVirtualAddress": "191",
//             "virtualAddress": "192", "accessMode": "R" } ] } ]
//   }
// Every value is a string. The users come in slot order and each user's devices in entry order,
// which is the order of the records in the file. The four 8-character values (userId,
// ownerUserId, autologUserId, configPassword) are written without their padding and padded again
// when read; every other value is the text as the file holds it, trailing blanks included, since
// they are written into the file, except blanks beyond the value's field, which are dropped. Small
// letters are taken as capitals, as the screens take them.
// When read, a system setting or the option left out keeps its default, and so do the auto-IPL
// environment, the share passwords and the device list (none); every other value is required,
// and a key the schema does not name is refused.

#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"

namespace flow {

inline constexpr int kSchemaVersion = 1;

// The JSON text, indented, with a final newline. Passwords included.
std::string exportConfiguration(const config::Configuration& configuration);

struct JsonProblem {
  std::string path;  // a JSON pointer: "/users/0/devices/2/blockCount"; "" for the whole text
  std::string message;
};

struct JsonImport {
  config::Configuration configuration;  // users from slot 0, devices from entry 1, in order
  std::vector<JsonProblem> problems;    // the form of the JSON; the values are checked apart
};

// Reads the JSON text into a configuration that starts from the defaults.
JsonImport importConfiguration(std::string_view text);

// The JSON pointer of a value of the configuration (see FieldProblem), counting users and
// devices in order as the JSON form lists them.
std::string jsonPath(const config::Configuration& configuration, int slot, int entry,
                     std::string_view field);

}  // namespace flow
