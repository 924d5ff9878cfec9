/*
 * Describes the subcommands to CLI11 and turns the one given into a function to be run later. Each
 * subcommand has an options object on the heap, which the parser fills through references; its
 * callback then stores in *chosen a closure holding that object and the command function. Nothing
 * is read or written while parsing, since the drives and the output streams arrive when the
 * closure is called. The password source and standard input are put into the options before
 * parsing.
 */
#include "configurator/scripting/command_line.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace scripting {
namespace {

const char* const kFileHelp = "A host path; - for standard input (default: C:CONFIG.1KR)";

// An empty FILE is most often a script's unset variable ("$TARGET"): taking it as no FILE would
// read, or overwrite, C:'s CONFIG.1KR instead of the file the script meant.
const CLI::Validator kNamedFile(
    [](std::string& path) {
      // CLI11 takes a returned text as the error and an empty one as acceptance. The validator
      // runs on a FILE that was given, so leaving FILE out still means C:CONFIG.1KR.
      return path.empty() ? std::string("an empty name: leave FILE out for C:CONFIG.1KR")
                          : std::string();
    },
    "", "named");

// Only what the subcommand itself can return.
const char* const kReadingStatuses =
    "Exit status:\n"
    "  0      done\n"
    "  1      refused: a wrong or missing password\n"
    "  2      FILE missing, empty, unreadable or overfull; standard output not\n"
    "         written; a usage error\n";

// history [list] [--json] [FILE], history show|export N [FILE], history restore [--allocate] N
// [FILE]: the verbs of git stash, so that scripts can rely on them.
template <typename Choose>
void addHistory(CLI::App& parser, Choose choose, const PasswordSource& password,
                std::istream* input) {
  // One options object serves history and all its verbs. FILE and --json are bound to the same
  // members at both levels, so "history --json list" and "history list --json" set the same flag.
  auto options = std::make_shared<HistoryOptions>();
  options->password = password;
  options->file.standardInput = input;
  CLI::App* history =
      parser.add_subcommand("history", "The versions of FILE its writes replaced (20 kept)");
  history->add_flag("--json", options->json, "list: as a JSON array");
  const char* const fileHelp = "A host path (default: C:CONFIG.1KR)";
  history->add_option("FILE", options->file.path, fileHelp)->check(kNamedFile);
  // No verb is allowed: options->verb then keeps its initial value, as no verb's callback sets it.
  history->require_subcommand(0, 1);
  history->footer(
      "Usage of the verbs (list is the default):\n"
      "  krvacon history [list] [--json] [FILE]\n"
      "  krvacon history show [--secrets] [--json] N [FILE]\n"
      "  krvacon history export N [FILE]\n"
      "  krvacon history restore [--allocate] N [FILE]\n"
      "Version 1 is the file replaced last. Set KRVACON_NO_HISTORY=1 to keep none.\n"
      "Exit status:\n"
      "  0      done\n"
      "  1      refused: a wrong or missing password; restore: a value refused\n"
      "  2      no such version; a file not read or written (standard output too),\n"
      "         another configurator on the drive; a usage error\n");
  // This helper captures by reference because it is used up before addHistory returns. The
  // callback inside it runs later, during parsing, and so copies the shared pointer and the verb.
  auto verb = [&](const char* name, const char* help, HistoryVerb which) {
    CLI::App* app = history->add_subcommand(name, help);
    app->callback([options, which] { options->verb = which; });
    // N must be added before FILE, as CLI11 fills positional arguments in the order they were
    // added: in "export 3 my.cfg" the 3 goes to N and my.cfg to FILE. For list there is no N, so
    // its first argument is FILE.
    if (which != HistoryVerb::List)
      app->add_option("N", options->number, "The version: 1 is the file replaced last")->required();
    app->add_option("FILE", options->file.path, fileHelp)->check(kNamedFile);
    return app;
  };
  verb("list", "The versions, newest first (the default)", HistoryVerb::List)
      ->add_flag("--json", options->json, "As a JSON array");
  CLI::App* show = verb("show", "Version N as show gives it", HistoryVerb::Show);
  show->add_flag("--secrets", options->secrets, "Show the passwords (needs its password)");
  show->add_flag("--json", options->json, "As JSON, the export form");
  verb("export", "Version N as JSON, passwords included", HistoryVerb::Export);
  verb("restore", "Write version N back as import writes it", HistoryVerb::Restore)
      ->add_flag("--allocate", options->allocate,
                 "Create or enlarge the minidisk files (never shrinks one)");
  // All verbs end in this one callback and in historyCommand. It does not matter whether it runs
  // before or after the verb's own callback, because the verb is read from the shared options when
  // the command runs.
  history->callback(choose(options, historyCommand));
}

}  // namespace

// Must be called before the command line is parsed. `chosen` has to outlive the parsing, as the
// callbacks keep the bare pointer.
void addSubcommands(CLI::App& parser, Subcommand* chosen, PasswordSource password,
                    std::istream* input) {
  // The subcommands' options live as long as what they set: the chosen command holds them.
  auto choose = [chosen](auto options, auto command) {
    // The copy of the shared pointer matters: CLI11 holds plain references to the option members,
    // and this callback keeps them valid after addSubcommands has returned.
    return [chosen, options, command] {
      // With a null `chosen` the command line is still parsed and checked, but no command is kept.
      if (chosen == nullptr) return;
      *chosen = [options, command](platform::Dos& drives, std::ostream& out, std::ostream& err) {
        // The closure has its own share of the options, so it can run even after the parser is
        // gone.
        return command(drives, *options, out, err);
      };
    };
  };

  auto show = std::make_shared<ShowOptions>();
  show->password = password;
  show->file.standardInput = input;
  CLI::App* showApp = parser.add_subcommand("show", "The configuration as text");
  showApp->add_flag("--secrets", show->secrets, "Show the passwords (needs the password)");
  showApp->add_flag("--json", show->json,
                    "As JSON, the export form (passwords only with --secrets)");
  showApp->add_option("FILE", show->file.path, kFileHelp)->check(kNamedFile);
  showApp->footer(kReadingStatuses);
  showApp->callback(choose(show, showCommand));

  auto check = std::make_shared<CheckOptions>();
  check->file.standardInput = input;
  CLI::App* checkApp = parser.add_subcommand("check", "END's checks and the screens' rules");
  checkApp->add_flag("--json", check->json, "The problems as a JSON array of objects");
  checkApp->add_option("FILE", check->file.path, kFileHelp)->check(kNamedFile);
  checkApp->footer(
      "Exit status:\n"
      "  0      nothing found\n"
      "  1      problems found, one line each on standard output\n"
      "  2      FILE missing, empty, unreadable or overfull; standard output not\n"
      "         written; a usage error\n");
  checkApp->callback(choose(check, checkCommand));

  auto exported = std::make_shared<ExportOptions>();
  exported->password = password;
  exported->file.standardInput = input;
  CLI::App* exportApp =
      parser.add_subcommand("export", "The configuration as JSON, passwords included");
  exportApp->add_option("FILE", exported->file.path, kFileHelp)->check(kNamedFile);
  exportApp->footer(kReadingStatuses);
  exportApp->callback(choose(exported, exportCommand));

  auto imported = std::make_shared<ImportOptions>();
  imported->password = password;
  // For import, standard input is a source of the JSON and not of FILE, so it goes beside the JSON
  // option instead of into file.standardInput as in the other subcommands.
  imported->standardInput = input;
  CLI::App* importApp =
      parser.add_subcommand("import", "Check a JSON configuration; write it as END does");
  // JSON is added before FILE so that the first positional argument is the one read and the second
  // the one written.
  importApp->add_option("JSON", imported->json, "The JSON file; - for standard input")->required();
  importApp
      ->add_option("FILE", imported->file.path,
                   "The file written: a host path (default: C:CONFIG.1KR)")
      ->check(kNamedFile);
  importApp->add_flag("--allocate", imported->allocate,
                      "Create or enlarge the minidisk files (never shrinks one)");
  importApp->footer(
      "Exit status:\n"
      "  0      written\n"
      "  1      refused: a value or the JSON, a wrong or missing password\n"
      "  2      a file not read or written (standard output too; or written, but not\n"
      "         confirmed on the disk), a minidisk file not allocated, another\n"
      "         configurator, import or installer on FILE's folder or a drive\n"
      "         allocated on, a lock that cannot be taken (KORVA_UNLOCKED=1 goes on\n"
      "         without it); a usage error\n");
  importApp->callback(choose(imported, importCommand));
  addHistory(parser, choose, password, input);
  // Without a subcommand the parse still succeeds and *chosen is left as it was, by which the
  // caller can tell that none was given.
  parser.require_subcommand(0, 1);
}

}  // namespace scripting
