#pragma once
// The steps import and `history restore` share to replace a configuration file as END does.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/commit/checks.h"
#include "configurator/config/configuration.h"
#include "configurator/config/history.h"
#include "configurator/scripting/config_file.h"
#include "configurator/scripting/json_schema.h"
#include "platform/dos/dos.h"

namespace scripting {

// Every writer of a drive holds the lock of the file's folder from before it reads anything
// until the new file is flushed in its folder: another import, or a configurator on the screens
// of that drive, is then refused at once, before either has written anything. False, with the
// reason said, when another holds it or it cannot be taken.
bool lockFolderOf(const platform::Dos& drives, const ConfigFile& file, platform::DriveLock& lock,
                  std::ostream& err);

// The minidisk files to be created or enlarged are made on their drives only with each drive's
// lock held, taken in drive-letter order before anything is written, so that no END or installer
// on a drive is writing it meanwhile. A drive whose folder the file's lock already covers is not
// locked twice (the lock would refuse its own holder). False, with the reason and `unchanged`
// said, when one cannot be taken.
bool lockAllocationDrives(const platform::Dos& drives, const config::Configuration& c,
                          const platform::DriveLock& fileLock,
                          std::vector<platform::DriveLock>& locks, const std::string& unchanged,
                          std::ostream& err);

// The refusals of the JSON and of its values (the screens' rules, then what END does not let
// pass), each at its JSON Pointer. What END's checks find is left in `found`, for the warnings:
// the drives are looked at once.
std::vector<JsonProblem> refusals(const platform::Dos& drives, const JsonImport& imported,
                                  std::vector<commit::Finding>& found);

// Reads the file about to be replaced as written (a missing one is the defaults) and checks the
// password against it; kGoOn, or the status with the reason said.
int checkCurrentFile(const ConfigFile& file, config::Configuration& current,
                     const PasswordSource& password, std::ostream& err);

// With the lock held: says what of `found` END would let pass, creates or enlarges the minidisk
// files of `c` when `allocate` (otherwise warns of them), then writes `image` over the file,
// keeping the file replaced in its history as replaced by `writer`. The exit status, the outcome
// said.
int writeChecked(const platform::Dos& drives, const ConfigFile& file,
                 const config::Configuration& c, const std::vector<commit::Finding>& found,
                 std::string_view image, config::history::Writer writer, bool allocate,
                 std::ostream& out, std::ostream& err);

}  // namespace scripting
