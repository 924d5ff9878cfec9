#pragma once
// The configurator's subcommands, which work on CONFIG.1KR without the screen: show, check,
// export, import and history. They read and write the files through the same code as the screens
// and END, and check values with the screens' own rules, so that neither can take what the other
// refuses.
//
// Exit statuses: 0 done (check: no problem found); 1 refused (check: problems found; a wrong or
// missing password; import: a value or the JSON refused); 2 a file could not be read or written.
// Every line for the user on standard error starts with "krvacon: ", and every text that comes
// from a file or the JSON is printed with its control characters escaped.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/dos/dos.h"

namespace scripting {

inline constexpr int kCommandDone = 0;
inline constexpr int kCommandRefused = 1;
inline constexpr int kCommandFileError = 2;

// The configurator password as the user gave it, or nothing when it cannot be asked for.
using PasswordSource = std::function<std::optional<std::string>()>;

// KRVACON_PASSWORD when it is set, otherwise what `ask` gets (on a terminal, without echo).
PasswordSource passwordFromEnvironmentOr(PasswordSource ask);

// FILE, the configuration file of a command: a host path of any name, "-" for standard input
// (show, check, export), or empty for CONFIG.1KR on C:.
struct FileOption {
  std::string path;
  std::istream* standardInput = nullptr;
};

struct ShowOptions {
  FileOption file;
  bool secrets = false;  // passwords in the clear; needs the password
  bool json = false;     // the export form; passwords only with `secrets`
  PasswordSource password;
};
struct CheckOptions {
  FileOption file;
  bool json = false;  // an array of findings
};
struct ExportOptions {
  FileOption file;
  PasswordSource password;
};
struct ImportOptions {
  std::string json;       // a host path; "-" for standard input
  FileOption file;        // not "-": the file written
  bool allocate = false;  // create or enlarge the minidisk files
  PasswordSource password;
  std::istream* standardInput = nullptr;
};

enum class HistoryVerb { List, Show, Export, Restore };
struct HistoryOptions {
  HistoryVerb verb = HistoryVerb::List;
  int number = 0;         // show, export, restore: the version, 1 the file replaced last
  bool json = false;      // list: as JSON; show: as show --json does
  bool secrets = false;   // show: the passwords in the clear
  bool allocate = false;  // restore: create or enlarge the minidisk files
  FileOption file;        // the file whose history it is
  PasswordSource password;
};

// `drives` are the PC's drives: C: holds CONFIG.1KR unless a FILE is named, and the system files
// and minidisk files are looked for on them.
int showCommand(const platform::Dos& drives, const ShowOptions& options, std::ostream& out,
                std::ostream& err);
int checkCommand(const platform::Dos& drives, const CheckOptions& options, std::ostream& out,
                 std::ostream& err);
int exportCommand(const platform::Dos& drives, const ExportOptions& options, std::ostream& out,
                  std::ostream& err);
// Holds the lock of the drive it writes from the start to the end, as the screens do.
int importCommand(const platform::Dos& drives, const ImportOptions& options, std::ostream& out,
                  std::ostream& err);

// The versions of FILE its writes replaced (see config/history.h): listed newest first with what
// each differs from the file that took its place, one shown or exported as show and export do,
// or one written back as import writes (lock, password, END's checks), itself kept in the
// history. A version that does not exist is status 2.
int historyCommand(const platform::Dos& drives, const HistoryOptions& options, std::ostream& out,
                   std::ostream& err);

}  // namespace scripting
