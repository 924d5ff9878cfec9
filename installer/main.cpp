// The installer: prepares the installation of the product files from the diskette in A: to the
// fixed disk C: by writing the batch file TKRVALC.BAT into the current directory of C:.
//
// Exit status:
//   0   TKRVALC.BAT was written
//   4   the free space on C: could not be read (the probe failed other than with a full disk)
//   8   TKRVALC.BAT could not be written; an earlier one is left as it was
//   12  C: has not enough free space for the files to install
//   16  every product file is on C: already and is kept: nothing to install
//   20  the user chose to quit
//   24  the product files on C: could not be looked for (other than by being absent)
//   128 + n  ended by signal n
#include "installer/installer.h"
#include "platform/terminal_pc.h"

int main() {
  return platform::runOnTerminal([](platform::Pc& pc) { return installer::run(pc); });
}
