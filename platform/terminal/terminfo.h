#pragma once
// Private to the terminal: terminfo's answers without its sentinels, and an entry other than the
// running terminal's looked at without disturbing it.

#include <functional>

namespace platform::terminfo {

// The string capability `name` of the entry curses has loaded; nullptr where the entry lacks it
// or it is not a string capability (terminfo's (char*)-1).
const char* string(const char* name);
bool flag(const char* name);

// Why an entry could not be loaded.
enum class Load { Loaded, NoEntry, HardCopy, NoDatabase };

// Loads the entry of `terminalName`, runs `use` while it is the one the capability calls answer
// for, and puts the running terminal's entry back.
Load withEntry(const char* terminalName, const std::function<void()>& use);

}  // namespace platform::terminfo
