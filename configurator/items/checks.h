#pragma once
// The character checks of the fields the items' rules accept.

#include <string_view>

namespace items {

// Name characters (letters, digits) followed only by blanks.
bool checkNameCharacters(std::string_view text);
bool checkNumber(std::string_view text);
// A file name, with a drive in front only when it is one of `allowedDrives` ("CD*").
bool checkFileId(std::string_view text, std::string_view allowedDrives);
// The first three characters must be hexadecimal digits; the text has at least three.
bool checkDeviceAddress(std::string_view text);

}  // namespace items
