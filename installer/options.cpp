#include "installer/options.h"

namespace installer {

platform::command_line::ProgramText helpText(const std::string& name) {
  return {
      .name = name,
      .description =
          "The KORVA installer: prepares the installation of the product files from the\n"
          "installation diskette in A: to the fixed disk C:, in an 80 x 25 terminal. It\n"
          "lists the product files already on C: to be saved, renamed or replaced, checks\n"
          "that C: has room, and writes the batch file TKRVALC.BAT into the current folder\n"
          "of C:.\n",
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
          "  0      TKRVALC.BAT written\n"
          "  2      the command line was not understood\n"
          "  4      the free space on C: could not be read\n"
          "  8      TKRVALC.BAT could not be written; an earlier one is kept\n"
          "  12     not enough free space on C:\n"
          "  16     nothing to install: every product file is kept on C:\n"
          "  20     quit\n"
          "  24     C: could not be searched for the product files\n"
          "  128+n  ended by signal n (130 after Ctrl+C)\n",
  };
}

platform::command_line::Parsed parseCommandLine(const std::string& name,
                                                const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err) {
  return platform::command_line::parse(helpText(name), arguments, out, err);
}

}  // namespace installer
