// What any C++ program pays to start: loading libstdc++ (linked as krvacon links it) and writing
// through iostreams. startup_bench runs it with krvacon's own --version line and title bytes, and
// once more built with the terminal libraries linked in as krvacon has them, to show what loading
// those costs.
//
//   startup_hello [TEXT]

#include <iostream>

#ifdef KORVA_HELLO_CURSES
extern "C" const char* curses_version(void);  // in the terminfo library
extern "C" int beep(void);                    // in the curses library
#endif

int main(int argc, char** argv) {
#ifdef KORVA_HELLO_CURSES
  // Never true; the calls keep both libraries needed whatever the linker's defaults.
  if (argc > 1000) std::cout << curses_version() << beep();
#endif
  std::cout << (argc > 1 ? argv[1] : "hello\n") << std::flush;
  return 0;
}
