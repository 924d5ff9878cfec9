#pragma once
// The history of a configuration file: every write of CONFIG.1KR (END, import, a restore) first
// keeps the file it replaces, with when, by what and by whom it was replaced, in a folder beside
// it whose name no DOS name can have. The last kVersionsKept are kept, the oldest dropped first.
//
// A version is written whole under a temporary name, flushed and renamed before the file itself
// is replaced, so that a crash leaves the history without it or with all of it; the listing reads
// only whole versions. Versions are readable by no one the file itself does not let read them.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"  // and std::filesystem::path, the drives' word for a host path

namespace config::history {

inline constexpr int kVersionsKept = 20;
// Set to anything but an empty text, it turns the history off: nothing is kept, nothing said.
inline constexpr const char* kOffVariable = "KRVACON_NO_HISTORY";

enum class Writer { End, Import, Restore };
// "END", "import", "restore".
std::string_view writerName(Writer writer);

// The file a history belongs to: a DOS name on the drives (C:CONFIG.1KR), or a host path.
struct Place {
  const platform::Dos* drives = nullptr;  // its fault hook and flushes serve a host path too
  std::string dosName;                    // "CONFIG.1KR" unless hostPath is set
  std::filesystem::path hostPath;

  static Place onDrive(const platform::Dos& drives, std::string_view dosName);
  static Place hostFile(const platform::Dos& drives, std::filesystem::path path);
  // The history folder's name beside the file (".CONFIG.1KR.history"), and its host path.
  std::string folderName() const;
  std::filesystem::path folderPath() const;
};

struct Version {
  int number = 0;               // 1 is the file replaced last
  std::string entry;            // its name in the folder
  std::time_t time = 0;         // when it was replaced
  Writer writer = Writer::End;  // what replaced it
  std::string user;             // the host user who ran that
  std::string bytes;            // the file as it was, byte for byte
};

// What keeping the file about to be replaced did, so that a write that fails afterwards can take
// the version back.
struct Kept {
  std::string entry;    // the new version's name in the folder; empty when none was added
  std::string problem;  // why the file was not kept; empty when it was, or had nothing to keep
};

bool enabled();

// Keeps the file as it is now as the newest version, then drops the oldest beyond
// kVersionsKept. Nothing is kept (and no problem said) when there is no file, or the history is
// off. Meant to be called with the drive's lock held, after the new file is complete and before
// it replaces the old one.
Kept keep(const Place& place, Writer writer, std::time_t now = std::time(nullptr));
// Removes the version `kept` added, for a write that did not replace the file after all.
void takeBack(const Place& place, const Kept& kept);

// The versions, newest first. No history folder is an empty history; otherwise an error
// (LinkRefused for a link in its place) leaves `versions` empty.
platform::DosError list(const Place& place, std::vector<Version>& versions);

// "the previous <what> was not kept in its history: <reason>" for the user.
std::string notKeptMessage(std::string_view shown, const Kept& kept);

}  // namespace config::history
