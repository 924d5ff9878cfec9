/*
 * Keeps numbered copies of a configuration file in a side folder and reads them back. The flow of
 * keep is: read the current file and its rights, open the folder, clear leftovers, write a header
 * line plus the bytes under the next number, then drop the oldest. The caller holds on to the
 * returned Kept, whose entry name lets takeBack remove that same version if the later write fails.
 * Sequence numbers in the names give the order, so neither keep nor list relies on file times.
 * Whether Place::hostPath is empty decides throughout if the drives or the host file system is
 * used.
 */
#include "configurator/config/history.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "configurator/config/loader.h"
#include "platform/dos/host_path.h"

namespace config::history {
namespace {

using platform::DosError;
using platform::host::SideFolder;

// Each version: one line saying when, by what and by whom it was replaced, then its bytes.
constexpr std::string_view kMagic = "KRVACON-VERSION 1 ";
constexpr std::string_view kSuffix = ".version";
constexpr size_t kDigits = 10;
// A name with this prefix fails the digit test in sequenceOf, so an unfinished file is not taken
// for a version.
constexpr std::string_view kTemporaryPrefix = "new-";

// The sequence number of a whole version's name ("0000000012.version"), or none.
std::optional<uint64_t> sequenceOf(std::string_view entry) {
  // The length must match exactly, ten digits and the suffix. Ten digits cannot overflow the
  // 64-bit number.
  if (entry.size() != kDigits + kSuffix.size() || !entry.ends_with(kSuffix)) return std::nullopt;
  uint64_t n = 0;
  for (char c : entry.substr(0, kDigits)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

// Number 12 gets eight zeros in front. The min keeps the unsigned subtraction from wrapping if a
// number ever has more than ten digits.
std::string entryName(uint64_t sequence) {
  std::string digits = std::to_string(sequence);
  return std::string(kDigits - std::min(kDigits, digits.size()), '0') + digits +
         std::string(kSuffix);
}

std::optional<Writer> writerNamed(std::string_view name) {
  for (Writer w : {Writer::End, Writer::Import, Writer::Restore})
    if (writerName(w) == name) return w;
  return std::nullopt;
}

// The header and bytes of a version file; false when it is no version of ours.
bool parse(std::string_view text, Version& version) {
  // A header reads like "KRVACON-VERSION 1 1700000000 import operator". All checks come before the
  // first assignment, so a rejected text leaves the version untouched.
  if (!text.starts_with(kMagic)) return false;
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  std::string_view header = text.substr(kMagic.size(), end - kMagic.size());
  // Takes the next word off the front of the header together with one blank. Once no blank is
  // left, the header becomes empty. The calls below must therefore stay in the order of the
  // fields.
  auto word = [&header]() {
    const size_t space = header.find(' ');
    std::string_view w = header.substr(0, space);
    header = space == std::string_view::npos ? std::string_view() : header.substr(space + 1);
    return w;
  };
  const std::string_view time = word();
  const std::optional<Writer> writer = writerNamed(word());
  if (time.empty() || !writer) return false;
  std::time_t seconds = 0;
  for (char c : time) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + (c - '0');
  }
  version.time = seconds;
  version.writer = *writer;
  // The user is whatever remains of the header, so a name with blanks in it survives.
  version.user = std::string(header);
  // The split is at the first newline alone; later newlines belong to the kept bytes.
  version.bytes = std::string(text.substr(end + 1));
  return true;
}

// The rights of the file to keep: what its versions may have (the owner always reads and writes
// them), and its folder the same with search where reading is allowed.
unsigned versionRights(unsigned file) {
  // Execute bits are dropped and the owner's read and write are added: 0440 becomes 0640.
  return (file & 0666) | 0600;
}
// Group and others get search along with read, and write only where they can also read. A file of
// 0640 gives a folder of 0750, one of 0664 gives 0775, and one of 0620 gives 0700.
unsigned folderRights(unsigned file) {
  unsigned rights = 0700;
  if (file & 0040) rights |= 0050 | (file & 0020);
  if (file & 0004) rights |= 0005 | (file & 0002);
  return rights;
}

// Opens the folder beside the file by either route. With create false a missing folder is reported
// as an error, which list and takeBack rely on to avoid making an empty one.
DosError openFolder(const Place& place, bool create, unsigned rights, SideFolder& folder) {
  const platform::DosName hookName{'C', "HISTORY", ""};
  if (place.hostPath.empty()) {
    platform::DosName name;
    if (DosError e = platform::parseDosName(place.dosName, name); e != DosError::None) return e;
    platform::DosName onDrive = hookName;
    onDrive.drive = name.drive;
    return place.drives->sideFolder(name.drive, place.folderName(), create, rights, onDrive,
                                    folder);
  }
  const std::filesystem::path parent = place.folderPath().parent_path();
  // A host path without a directory has an empty parent, which stands for the current directory.
  return SideFolder::open(parent.empty() ? std::filesystem::path(".") : parent, place.folderName(),
                          create, rights, &place.drives->faultHook, &place.drives->hostCalls,
                          hookName, folder);
}

// The file as it is, and its rights; FileNotFound when there is none.
DosError readCurrent(const Place& place, std::string& bytes, unsigned& rights) {
  std::filesystem::path path = place.hostPath;
  if (path.empty()) {
    if (DosError e = place.drives->readFile(place.dosName, bytes); e != DosError::None) return e;
    path = place.drives->hostPath(place.dosName).value_or(std::filesystem::path());
  } else {
    const std::string problem = platform::host_path::readFile(path, kLargestFile, bytes);
    // The host reader reports problems as text, so a missing file is recognised by its exact
    // wording. If that wording changes, a first write with nothing to keep would be reported as a
    // failure.
    if (problem == "no such file") return DosError::FileNotFound;
    if (!problem.empty()) return DosError::AccessDenied;
  }
  // When the rights cannot be found out, the most private ones are assumed.
  if (path.empty() || !platform::host::accessRights(path, rights)) rights = 0600;
  return DosError::None;
}

std::vector<std::pair<uint64_t, std::string>> versionsIn(const std::vector<std::string>& names) {
  std::vector<std::pair<uint64_t, std::string>> found;
  for (const std::string& name : names)
    if (std::optional<uint64_t> n = sequenceOf(name)) found.emplace_back(*n, name);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

// These words are also stored in the version headers and matched by writerNamed. Changing one
// makes existing versions fail to parse and drop out of the listing.
std::string_view writerName(Writer writer) {
  switch (writer) {
    case Writer::End:
      return "END";
    case Writer::Import:
      return "import";
    case Writer::Restore:
      return "restore";
  }
  return "END";
}

Place Place::onDrive(const platform::Dos& drives, std::string_view dosName) {
  return Place{&drives, std::string(dosName), {}};
}

Place Place::hostFile(const platform::Dos& drives, std::filesystem::path path) {
  return Place{&drives, "", std::move(path)};
}

// A DOS name that does not parse gives a bare ".history". openFolder meets the same parse error
// first and returns it, so no folder is opened under that name.
std::string Place::folderName() const {
  if (!hostPath.empty()) return "." + hostPath.filename().string() + ".history";
  platform::DosName name;
  if (platform::parseDosName(dosName, name) != DosError::None) return ".history";
  return "." + name.fileName() + ".history";
}

std::filesystem::path Place::folderPath() const {
  if (!hostPath.empty()) return hostPath.parent_path() / folderName();
  const std::optional<std::filesystem::path> file = drives->hostPath(dosName);
  return file ? file->parent_path() / folderName() : std::filesystem::path(folderName());
}

bool enabled() {
  const char* off = std::getenv(kOffVariable);
  return off == nullptr || *off == '\0';
}

// A problem is reported in the result and does not stop the caller. An empty entry with an empty
// problem means there was nothing to do.
Kept keep(const Place& place, Writer writer, std::time_t now) {
  Kept kept;
  if (!enabled()) return kept;
  std::string bytes;
  unsigned rights = 0600;
  if (DosError e = readCurrent(place, bytes, rights); e != DosError::None) {
    if (e != DosError::FileNotFound) kept.problem = std::string(platform::describe(e));
    return kept;
  }
  SideFolder folder;
  if (DosError e = openFolder(place, true, folderRights(rights), folder); e != DosError::None) {
    kept.problem = std::string(platform::describe(e));
    return kept;
  }
  // Never wider than the file: a file made private since keeps its versions private too.
  folder.setRightsIfOwn(folderRights(rights));

  std::vector<std::string> names;
  if (DosError e = folder.names(names); e != DosError::None) {
    kept.problem = std::string(platform::describe(e));
    return kept;
  }
  // What a write that was killed halfway left; the drive's lock is held, so it is no one's.
  for (const std::string& name : names)
    if (name.starts_with(kTemporaryPrefix)) (void)folder.remove(name);
  auto versions = versionsIn(names);
  // Counts on from the highest number and not from how many there are: with versions 3 to 22
  // present, the next is 23.
  const uint64_t next = versions.empty() ? 1 : versions.back().first + 1;

  std::string text(kMagic);
  text += std::to_string(static_cast<long long>(now)) + " " + std::string(writerName(writer)) +
          " " + platform::host::effectiveUserName() + "\n";
  text += bytes;
  const std::string entry = entryName(next);
  if (DosError e =
          folder.writeWhole(entry, std::string(kTemporaryPrefix), text, versionRights(rights));
      e != DosError::None) {
    kept.problem = std::string(platform::describe(e));
    return kept;
  }
  // Set only after the whole write succeeded, so takeBack has no name to remove after a failure.
  kept.entry = entry;
  // The oldest go once the new one is whole; one that cannot go is dropped by a later write.
  versions.emplace_back(next, entry);
  // The sum on the left avoids subtracting from an unsigned size that may be below 20. With 21
  // versions only index 0, the oldest, is removed.
  for (size_t i = 0; i + kVersionsKept < versions.size(); ++i)
    (void)folder.remove(versions[i].second);
  return kept;
}

// Removes just the added version. Older ones that keep dropped at the same time do not come back,
// and a failure here is ignored.
void takeBack(const Place& place, const Kept& kept) {
  if (kept.entry.empty()) return;
  SideFolder folder;
  if (openFolder(place, false, 0, folder) == DosError::None) (void)folder.remove(kept.entry);
}

DosError list(const Place& place, std::vector<Version>& out) {
  out.clear();
  SideFolder folder;
  if (DosError e = openFolder(place, false, 0, folder); e != DosError::None)
    return e == DosError::FileNotFound ? DosError::None : e;
  std::vector<std::string> names;
  if (DosError e = folder.names(names); e != DosError::None) return e;
  auto versions = versionsIn(names);
  std::reverse(versions.begin(), versions.end());
  for (const auto& [sequence, entry] : versions) {
    // More than the limit can be present when an old version could not be removed, so the listing
    // applies the limit itself.
    if (out.size() == static_cast<size_t>(kVersionsKept)) break;
    std::string text;
    // A version is longer than the file it holds by its header line, hence the extra room.
    if (DosError e = folder.read(entry, kLargestFile + 4096, text); e != DosError::None) {
      out.clear();
      return e;
    }
    Version version;
    // A file that does not parse is skipped without using up a number, so the numbers shown run on
    // without gaps.
    if (!parse(text, version)) continue;
    version.entry = entry;
    version.number = static_cast<int>(out.size()) + 1;
    out.push_back(std::move(version));
  }
  return DosError::None;
}

std::string notKeptMessage(std::string_view shown, const Kept& kept) {
  return "the previous " + std::string(shown) + " was not kept in its history: " + kept.problem;
}

}  // namespace config::history
