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
// Every value is a string, without the blanks that pad it to its field: the users come in slot
// order and each user's devices in entry order, which is the order of the records in the file.
// When read, the four 8-character values (userId, ownerUserId, autologUserId, configPassword) are
// padded to 8 again, and blanks beyond a value's field are dropped. Small letters are taken as
// capitals, as the screens take them.
// When read, a system setting or the option left out keeps its default, and so do the auto-IPL
// environment, the share passwords and the device list (none); every other value is required,
// and a key the schema does not name is refused.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"

namespace scripting {

inline constexpr int kSchemaVersion = 1;
// What a JSON text may be, beyond which it is refused unread: the largest configuration is under
// 200 KB, and the form nests five deep (the text, users, a user, devices, a device).
inline constexpr size_t kLargestJson = 4 * 1024 * 1024;
inline constexpr int kDeepestJson = 16;

enum class Passwords { Included, LeftOut };

// The JSON text, indented, with a final newline. Without passwords, the members that hold them
// are left out.
std::string exportConfiguration(const config::Configuration& configuration,
                                Passwords passwords = Passwords::Included);

struct JsonProblem {
  std::string path;  // a JSON Pointer: "/users/0/devices/2/blockCount"; "" for the whole text
  std::string message;
};

struct JsonImport {
  config::Configuration configuration;  // users from slot 0, devices from entry 1, in order
  std::vector<JsonProblem> problems;    // the form of the JSON; the values are checked apart
};

// Reads the JSON text into a configuration that starts from the defaults. Duplicate names, a
// number out of range, a text nested deeper than kDeepestJson or larger than kLargestJson are
// refused at their path; nothing throws.
JsonImport importConfiguration(std::string_view text);

// The JSON form holds no field blanks, but the file is written with the blanks of each value as
// the screens padded it. So that an import of an unchanged export writes the same bytes, each
// value that is unchanged against `current` (the file being replaced, read as written) takes its
// text back from there: the system settings by place, users by USERID, devices by kind and
// address within their user.
void keepBlanksOfUnchanged(config::Configuration& imported, const config::Configuration& current);

// The JSON Pointer of the value at `place`, counting users and devices in order as the JSON form
// lists them ("/users/0/devices/2/blockCount"); "" for a place without a value.
std::string valuePointer(const config::Configuration& configuration, const config::Place& place);

// One reference token of a JSON Pointer: "~" as "~0", "/" as "~1".
std::string pointerToken(std::string_view name);

}  // namespace scripting
