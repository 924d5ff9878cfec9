/*
 * Tests the texts typed on an editing screen, one function per screen, and returns the first
 * failure found or nothing when the whole screen passes. Each function indexes its texts by field
 * position, so the caller must pass them in screen order and complete. Character tests are shared
 * by all the screens, while the user and device rules also look into the configuration for
 * duplicates. Nothing is changed here, so storing the texts is the caller's step after a pass.
 */
#include "configurator/items/field_rules.h"

#include "configurator/config/user_table.h"
#include "configurator/forms/forms.h"
#include "configurator/items/checks.h"
#include "configurator/items/items.h"

namespace items {
namespace {

namespace setting = config::setting;

// Messages name a field by the number printed in front of its label.
std::string numbered(std::string_view text, int fieldIndex) {
  // The index counts from 0 and the screen from 1, so index 0 is reported as field 1.
  return std::string(text) + " " + std::to_string(fieldIndex + 1);
}

FieldFailure invalidCharacters(int fieldIndex) {
  return FieldFailure{fieldIndex, forms::invalidFieldMessage(fieldIndex)};
}

// The size is tested first, so an empty text never reaches text[0].
bool isDriveLetter(std::string_view text) {
  return text.size() == 1 && std::string_view("ABCD").find(text[0]) != std::string_view::npos;
}

// The value of the digits before the first blank, of a text that checkNumber has passed. Kept
// wider than the fields' 16 bits, so that five digits above a limit cannot wrap round into it.
long numberValue(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // "640 " gives 6, 64, 640 and stops at the blank. A text without a leading digit gives 0, so
    // callers must tell blank from zero themselves.
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// An empty text counts as blank too.
bool isBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

FieldCheck checkSystemFields(std::span<const std::string> t) {
  for (int i : {setting::spoolDirectoryDrive, setting::spoolFilesDrive})
    if (!isDriveLetter(t[i])) return FieldFailure{i, numbered("Invalid Drive ID in Field", i)};
  // Zero or no digits at all is no count of spool files.
  const std::string& spool = t[setting::maxSpoolFiles];
  // Four blanks pass checkNumber but read as 0, so the second test is what refuses an empty field.
  if (!checkNumber(spool) || numberValue(spool) == 0)
    return FieldFailure{setting::maxSpoolFiles, "Invalid Number in Field 3"};
  // Here i is both a setting number and a position in the item's field list, so the two orders
  // must agree. The drives differ by field: "A:NAME.EXT" fails for the nucleus but passes for the
  // file conversion program.
  for (int i = setting::cpNucleusFile; i <= setting::fileConversionProgram; ++i)
    if (!checkFileId(t[i], systemSettings().fields[i].drives))
      return FieldFailure{i, numbered("Invalid File ID in Field", i)};
  for (int i : {setting::printerAddress, setting::terminalAddress})
    if (!checkDeviceAddress(t[i]))
      return FieldFailure{i, numbered("Invalid Device Address in Field", i)};
  // Only the characters are tested: all blanks pass, and the ID is not looked up among the users.
  if (!checkNameCharacters(t[setting::autologUserId]))
    return FieldFailure{setting::autologUserId, "Invalid USERID in Field 15"};
  // After all the others: the two addresses must differ as typed.
  if (t[setting::printerAddress] == t[setting::terminalAddress])
    return FieldFailure{setting::terminalAddress,
                        "Printer and Terminal address must not be the same"};
  return std::nullopt;
}

FieldCheck checkOptionFields(std::span<const std::string> t) {
  // The whole text is compared, so "y" or "Y " is refused.
  for (int i = 0; i < static_cast<int>(t.size()); ++i)
    if (t[i] != "Y" && t[i] != "N")
      return FieldFailure{i, numbered("Response must be Y or N in field", i)};
  return std::nullopt;
}

FieldCheck checkPasswordField(std::string_view text) {
  if (!checkNameCharacters(text)) return FieldFailure{0, "Invalid character/s in password"};
  return std::nullopt;
}

FieldCheck checkEnvironmentFields(const config::Configuration& c, int slot,
                                  std::span<const std::string> t) {
  // Positions of the texts, in the order of the environment item's field list; kFields is their
  // count.
  enum { kUserId, kPassword, kStorage, kAutoIpl, kFields };
  constexpr long kMaxStorage = 4096;
  const std::string storageMessage = "Please provide storage size in 4K multiples.";
  // The user's own slot is skipped, otherwise saving a user under an unchanged USERID would fail
  // as a duplicate.
  for (int other = 0; other < config::kUserSlots; ++other)
    if (other != slot && c.userId(other) == t[kUserId])
      return FieldFailure{kUserId, "Duplicate USERID. This ID already exists"};
  // The character check below accepts blanks, so an empty password has to be caught here.
  if (isBlank(t[kPassword])) return FieldFailure{kPassword, "Please provide password"};
  for (int field = 0; field < kFields; ++field) {
    // Storage comes first with its own message; a text that passes checkNumber also passes the
    // name check on the next line.
    if (field == kStorage && !checkNumber(t[field])) return FieldFailure{kStorage, storageMessage};
    if (!checkNameCharacters(t[field])) return invalidCharacters(field);
  }
  const long storage = numberValue(t[kStorage]);
  if (storage > kMaxStorage) return FieldFailure{kStorage, "Size of storage greater than 4096K"};
  // 640 passes and 642 leaves 2, so it is refused. A blank field reads as 0, which divides evenly,
  // hence the separate blank test.
  if (storage % 4 != 0 || isBlank(t[kStorage])) return FieldFailure{kStorage, storageMessage};
  return std::nullopt;
}

FieldCheck checkMinidiskFields(const config::Configuration& c, int slot, int entry,
                               std::span<const std::string> t) {
  enum { kAddress, kDrive, kBlocks, kMode, kReadPassword, kWritePassword };
  if (!checkDeviceAddress(t[kAddress]))
    return FieldFailure{kAddress, "Invalid Device Address in Field 1"};
  if (!isDriveLetter(t[kDrive])) return FieldFailure{kDrive, "Invalid Drive ID in Field 2"};
  // A diskette holds at most 708 blocks of 512 bytes.
  const long limit = t[kDrive] == "A" || t[kDrive] == "B" ? 708 : 20480;
  // Reading the value before checkNumber does no harm, since the conversion stops at the first
  // character that is not a digit.
  const long blocks = numberValue(t[kBlocks]);
  // With a limit of 708, 1000 blocks fail on drive B but pass on C.
  if (!checkNumber(t[kBlocks]) || blocks == 0 || blocks > limit)
    return FieldFailure{kBlocks, "Invalid, value too large, or leading blank in Field 3"};
  if (t[kMode] != "W" && t[kMode] != "R") return FieldFailure{kMode, "Must be W or R in Field 4"};
  for (int field : {kReadPassword, kWritePassword})
    if (!checkNameCharacters(t[field])) return invalidCharacters(field);
  if (auto clash = config::checkDuplicateDeviceAddress(c, slot, entry, t[kAddress]))
    return FieldFailure{kAddress, *clash};
  // Both blank, or a read password alone, is accepted.
  if (isBlank(t[kReadPassword]) && !isBlank(t[kWritePassword]))
    return FieldFailure{kReadPassword, "Read password prerequisite for write password"};
  return std::nullopt;
}

FieldCheck checkLinkFields(const config::Configuration& c, int slot, int entry,
                           std::span<const std::string> t) {
  enum { kOwner, kOwnerAddress, kAddress, kMode };
  // Whether the owner and the owner's minidisk exist is left to END.
  if (isBlank(t[kOwner])) return FieldFailure{kOwner, "Please Provide ID in Field 1"};
  if (!checkDeviceAddress(t[kOwnerAddress]))
    return FieldFailure{kOwnerAddress, "Invalid Device Address in Field 2"};
  if (!checkDeviceAddress(t[kAddress]))
    return FieldFailure{kAddress, "Invalid Device Address in Field 3"};
  if (t[kMode] != "W" && t[kMode] != "R") return FieldFailure{kMode, "Must be W or R in Field 4"};
  // Tested after the addresses and the mode, so those failures are reported before a bad character
  // in the owner's ID.
  if (!checkNameCharacters(t[kOwner])) return invalidCharacters(kOwner);
  // Only the link's own address can clash; the owner's address belongs to another user's device.
  if (auto clash = config::checkDuplicateDeviceAddress(c, slot, entry, t[kAddress]))
    return FieldFailure{kAddress, *clash};
  return std::nullopt;
}

}  // namespace items
