#pragma once
// A program that holds passwords in memory leaves no core file behind.

namespace platform {

// From here on the process writes no core dump, whatever the limits it inherited, and no other
// process of the user may read its memory. A signal still ends the program with its status.
void forbidCoreDumps();

}  // namespace platform
