#include "configurator/flow/options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "configurator/flow/commands.h"

namespace flow {

platform::command_line::ProgramText helpText() {
  return {
      .name = "krvacon",
      .description =
          "The KORVA configurator: a full-screen, password-protected editor of the\n"
          "configuration file CONFIG.1KR on drive C:, in an 80 x 25 terminal. END checks\n"
          "the configuration, creates or enlarges the minidisk files and writes\n"
          "CONFIG.1KR; QUIT leaves everything as it was.\n",
      .footer =
          "Drives:\n"
          "  A: to D: are the folders named by KORVA_DRIVE_A to KORVA_DRIVE_D; C: is the\n"
          "  current folder when KORVA_DRIVE_C is not set. A drive without an existing\n"
          "  folder is not ready.\n"
          "\n"
          "Keys that differ from a PC:\n"
          "  Escape      counts as Escape when nothing follows it within 50 ms\n"
          "              (ESCDELAY milliseconds when set)\n"
          "  Alt+code    type the character itself (code 197 is U+253C, a box cross)\n"
          "  Caps Lock   emulated; switched on while fields are edited, put back on exit\n"
          "  Ctrl+C      ends the program at once\n"
          "\n"
          "Exit status:\n"
          "  0      END wrote CONFIG.1KR\n"
          "  1      stopped: no room for the work file, another configurator on the\n"
          "         drive, CONFIG.1KR overfull or unreadable, no usable terminal\n"
          "  2      the command line was not understood\n"
          "  3      CONFIG.1KR not written: QUIT, F10, work file kept, stopped on start\n"
          "  128+n  ended by signal n (130 after Ctrl+C)\n"
          "\n"
          "Subcommands work without the screen; FILE is CONFIG.1KR on C: unless named.\n"
          "The password (show --secrets, export, import) comes from KRVACON_PASSWORD or\n"
          "is asked on the terminal. Their exit status:\n"
          "  0      done; check: nothing found\n"
          "  1      refused: check found problems, wrong password, import refused a value\n"
          "  2      a file not read or written; the command line not understood\n",
  };
}

namespace {

const char* const kFileHelp = "The configuration file (default: CONFIG.1KR on C:)";

// The subcommands' options live as long as what they set: the chosen command holds them.
void addSubcommands(CLI::App& parser, Subcommand* chosen) {
  auto choose = [chosen](auto options, auto command) {
    return [chosen, options, command] {
      if (chosen == nullptr) return;
      *chosen = [options, command](platform::Dos& drives, std::ostream& out, std::ostream& err) {
        return command(drives, *options, out, err);
      };
    };
  };

  auto show = std::make_shared<ShowOptions>();
  show->password = passwordFromEnvironmentOrTerminal;
  CLI::App* showApp = parser.add_subcommand("show", "The configuration as text");
  showApp->add_flag("--secrets", show->secrets, "Show the passwords (needs the password)");
  showApp->add_option("FILE", show->file, kFileHelp);
  showApp->callback(choose(show, flow::showCommand));

  auto check = std::make_shared<CheckOptions>();
  CLI::App* checkApp = parser.add_subcommand("check", "END's checks and the screens' rules");
  checkApp->add_option("FILE", check->file, kFileHelp);
  checkApp->callback(choose(check, flow::checkCommand));

  auto exported = std::make_shared<ExportOptions>();
  exported->password = passwordFromEnvironmentOrTerminal;
  CLI::App* exportApp =
      parser.add_subcommand("export", "The configuration as JSON, passwords included");
  exportApp->add_option("FILE", exported->file, kFileHelp);
  exportApp->callback(choose(exported, flow::exportCommand));

  auto imported = std::make_shared<ImportOptions>();
  imported->password = passwordFromEnvironmentOrTerminal;
  imported->standardInput = &std::cin;
  CLI::App* importApp =
      parser.add_subcommand("import", "Check a JSON configuration; write it as END does");
  importApp->add_option("JSON", imported->json, "The JSON file; - for standard input")->required();
  importApp->add_option("FILE", imported->file, kFileHelp);
  importApp->add_flag("--allocate", imported->allocate,
                      "Create or enlarge the minidisk files (never shrinks one)");
  importApp->callback(choose(imported, flow::importCommand));
  parser.require_subcommand(0, 1);
}

}  // namespace

platform::command_line::Parsed parseCommandLine(const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err,
                                                Subcommand* subcommand) {
  return platform::command_line::parse(
      helpText(), arguments, out, err,
      [subcommand](CLI::App& parser) { addSubcommands(parser, subcommand); });
}

}  // namespace flow
