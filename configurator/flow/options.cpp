/*
 * Supplies the wording of the program's help and hands the command line to the parser shared
 * through platform::command_line. No argument is interpreted here: main passes the words in, and
 * the parser's result comes back unchanged. main calls this before it turns off core dumps, runs a
 * subcommand or starts the full screen, and ends at once when the result has exitNow set.
 */
#include "configurator/flow/options.h"

namespace flow {

platform::command_line::ProgramText helpText() {
  // Designated initializers have to keep the order in which ProgramText declares its members.
  // Adjacent literals join into one string, so each line carries its own \n and a comma may stand
  // only after a member's last literal.
  return {
      .name = kProgramName,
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
          "  1      stopped: no room for the work file, another configurator, import or\n"
          "         installer on the drive, the drive's lock not to be taken,\n"
          "         CONFIG.1KR overfull or unreadable, no usable terminal; --help or\n"
          "         --version: standard output could not be written\n"
          "  2      the command line was not understood\n"
          "  3      CONFIG.1KR not written: QUIT, F10, work file kept, stopped on start\n"
          "  128+n  ended by signal n (130 after Ctrl+C)\n"
          "\n"
          "Subcommands (show, check, export, import, history) work without the screen;\n"
          "each has a --help of its own with its exit statuses. FILE is any host path,\n"
          "and CONFIG.1KR on C: unless named. The password (show --secrets, export,\n"
          "import, history restore) comes from KRVACON_PASSWORD or is asked on the\n"
          "terminal. END and import keep the file they replace in a history beside it\n"
          "(krvacon history); KRVACON_NO_HISTORY=1 keeps none.\n"
          "\n"
          "Where a drive's lock cannot be taken at all (a network file system without\n"
          "locks), KORVA_UNLOCKED=1 goes on without it after a warning; the installer\n"
          "takes the same variable.\n",
  };
}

platform::command_line::Parsed parseCommandLine(const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err,
                                                const AddCommands& addCommands) {
  // The help text is built on each call, whether or not the arguments ask for it.
  return platform::command_line::parse(helpText(), arguments, out, err, addCommands);
}

}  // namespace flow
