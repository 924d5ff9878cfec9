/*
 * Turns the installer's command line into either a finished answer, such as the help, or a command
 * to run later. parseCommandLine passes the help text and a hook to the platform's parser, and the
 * hook registers plan and run on it. Parsing installs nothing: a subcommand's callback only stores
 * a closure in the caller's Subcommand, and the caller invokes that closure with the drives once
 * parsing has succeeded. If neither subcommand is given, the Subcommand stays as it was, which
 * main takes as the call for the full screen.
 */
#include "installer/options.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "installer/unattended.h"

namespace installer {

// The exit statuses below are typed by hand, as they are in the two footers further down. A change
// to a constant such as kDriveHeld (28) in installer.h has to be repeated in each text that lists
// it.
platform::command_line::ProgramText helpText(const std::string& name) {
  // Only the two example lines depend on `name`. The adjacent literals join into one before the
  // first +, so each + has a std::string on one side.
  return {
      .name = name,
      .description =
          "The KORVA installer: prepares the installation of the product files from the\n"
          "installation diskette in A: to the fixed disk C:, in an 80 x 25 terminal. It\n"
          "lists the product files already on C: to be saved, renamed or replaced, checks\n"
          "that C: has room, and writes the batch file TKRVALC.BAT into the current folder\n"
          "of C:. The subcommands do the same without the screen.\n",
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
          "  Ctrl+C      ends the program at once\n"
          "\n"
          "Exit status:\n"
          "  0      TKRVALC.BAT written (plan: the plan printed)\n"
          "  1      no usable terminal (not for plan and run); standard output could\n"
          "         not be written\n"
          "  2      the command line was not understood; run: answers refused,\n"
          "         nothing on C: changed\n"
          "  4      the free space on C: could not be read\n"
          "  8      TKRVALC.BAT could not be written; an earlier one is kept (or it is\n"
          "         written, but not confirmed on the disk)\n"
          "  12     not enough free space on C:\n"
          "  16     nothing to install: every product file is kept on C:\n"
          "  20     quit\n"
          "  24     C: could not be searched for the product files\n"
          "  28     a configurator, import or other installer is writing C:\n"
          "  32     C:'s lock cannot be taken (KORVA_UNLOCKED=1 goes on without it)\n"
          "  128+n  ended by signal n (130 after Ctrl+C)\n"
          "\n"
          "Examples:\n"
          "  " +
          name +
          " plan\n"
          "  " +
          name + " run --rename CONFIG.1KR=CONFIG.OLD --replace-all --dry-run\n",
  };
}

namespace {

// Status 20 is absent here because quitting is a choice made on the screens, and run asks nothing.
const char* const kRunFooter =
    "Every product file found on C: (see plan) takes exactly one action; --save-all\n"
    "or --replace-all gives one to every file found that has none of its own. NAME\n"
    "is a product file's name in any case; NEW is checked as the rename dialog checks\n"
    "it, and every rename before the first is made. Then the space check and\n"
    "TKRVALC.BAT, as on the screens. With --dry-run: the same checks (the space as\n"
    "the file system reports it, without the probe file), each rename and copy that\n"
    "run would make on standard output, the status run would give; C: unchanged.\n"
    "\n"
    "Exit status:\n"
    "  0      TKRVALC.BAT written; its path on standard output\n"
    "  2      the answers or the command line refused; nothing on C: changed\n"
    "  4      the free space on C: could not be read\n"
    "  8      TKRVALC.BAT could not be written; an earlier one is kept (or it is\n"
    "         written, but not confirmed on the disk)\n"
    "  12     not enough free space on C:\n"
    "  16     nothing to install: every product file is saved\n"
    "  24     C: could not be searched for the product files\n"
    "  28     a configurator, import or other installer is writing C:\n"
    "  32     C:'s lock cannot be taken (KORVA_UNLOCKED=1 goes on without it)\n";

const char* const kPlanFooter =
    "Prints each product file found on C: with its size, then the bytes the files\n"
    "not on C: need, then the free space of C:. Writes nothing.\n"
    "\n"
    "Exit status:\n"
    "  0      the plan printed\n"
    "  2      the command line was not understood\n"
    "  4      the free space on C: could not be read\n"
    "  24     C: could not be searched for the product files\n";

// Registers both subcommands. The closures copy `name` because they are called after parsing, when
// the reference passed in here need no longer be valid.
void addSubcommands(CLI::App& parser, const std::string& name, Subcommand* chosen) {
  CLI::App* plan = parser.add_subcommand("plan", "Print what an installation finds and needs");
  plan->footer(kPlanFooter);
  plan->callback([chosen, name] {
    // With no place to store the command, the line is still parsed and checked, but nothing is
    // kept to run.
    if (chosen == nullptr) return;
    *chosen = [name](platform::Dos& drives, std::ostream& out, std::ostream& err) {
      return planInstallation(drives, name, out, err);
    };
  });

  // The answers live as long as the chosen command that holds them.
  auto answers = std::make_shared<Answers>();
  // The options below write straight into the fields of `answers`. The callback's shared pointer
  // keeps those fields alive while the parser fills them, and the stored command's copy keeps them
  // alive afterwards.
  CLI::App* run = parser.add_subcommand("run", "Install without the screen, with these answers");
  run->footer(kRunFooter);
  // One value per occurrence, with repeated occurrences collected. "--save A --save B" gives two
  // entries, while in "--save A B" the B is not taken as a second value. Without TakeAll, a
  // repeated option would be refused.
  auto each = [](CLI::Option* option) {
    option->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  each(run->add_option("--save", answers->save, "Keep NAME on C:, do not install it")
           ->type_name("NAME"));
  each(run->add_option("--replace", answers->replace, "Install the new NAME over it")
           ->type_name("NAME"));
  // The type name is only what the help displays. Nothing here checks for the "=" or splits the
  // text at it; the answer is passed on as typed.
  each(run->add_option("--rename", answers->rename, "Rename NAME on C: to NEW, install NAME")
           ->type_name("NAME=NEW"));
  // Either flag may be combined with the single-file options above. Only the two flags together
  // are refused, in the callback below.
  run->add_flag("--save-all", answers->saveAll, "--save every other file found");
  run->add_flag("--replace-all", answers->replaceAll, "--replace every other file found");
  run->add_flag("--dry-run", answers->dryRun,
                "Check it all and print what run would do; change nothing on C:");
  // Runs once the options of run have been read, so both flags have their final values. The
  // conflict is tested before the null check, so it is reported even to a caller that wants no
  // command, and the throw leaves *chosen untouched.
  run->callback([chosen, name, answers] {
    // Checked here rather than with the parser's excludes, which would crowd the option list.
    if (answers->saveAll && answers->replaceAll)
      throw CLI::ValidationError("--save-all", "cannot be given with --replace-all");
    if (chosen == nullptr) return;
    *chosen = [name, answers](platform::Dos& drives, std::ostream& out, std::ostream& err) {
      return runInstallation(drives, *answers, name, out, err);
    };
  });
  // No subcommand is valid, and more than one is not, so *chosen is set at most once per parse.
  parser.require_subcommand(0, 1);
}

}  // namespace

// Nothing here clears *subcommand, so the caller must pass it empty for a later test of it to tell
// whether a subcommand was given. Look at the result's exitNow first, as main does.
platform::command_line::Parsed parseCommandLine(const std::string& name,
                                                const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err,
                                                Subcommand* subcommand) {
  return platform::command_line::parse(
      helpText(name), arguments, out, err,
      [&name, subcommand](CLI::App& parser) { addSubcommands(parser, name, subcommand); });
}

}  // namespace installer
