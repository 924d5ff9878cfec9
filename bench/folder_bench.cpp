// What a drive of 100,000 entries costs the programs that look files up on it: krvacon's `check`
// and `import`, the installer's `plan` and `run`, on a C: that holds a configuration of 20 users
// with 26 minidisks each (their files there), the system and product files, and filler up to
// 100,000 entries, once with filler that DOS can see (8.3 names) and once with names no DOS name
// can be (long, with blanks, starting with a dot). Beside each, the floor: folder_floor reading the
// same folder and stating the files that command needs. Medians of interleaved runs.
//
//   folder_bench [-n RUNS] [-e ENTRIES] [FOLDER]   (default: 11 runs, 100000, a new folder in /tmp)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_configuration.h"
#include "bench/measure.h"

namespace {

namespace fs = std::filesystem;

// The installer's product files, which `plan` and `run` look for on C: (the system files of the
// configuration among them; the others are not there, so that `run` has files to install).
constexpr const char* kProductFiles[] = {"CONFIG.1KR", "KRVACON.EXE", "KRVA.COM", "VELD.1KR",
                                         "KN.1KR",     "KNMSG.1KR",   "TWS.1KR",  "TWS.100"};

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Empty files up to `entries` in the folder, named as DOS names or as names DOS cannot see.
void fill(const fs::path& folder, long entries, bool dosNames) {
  long have = static_cast<long>(namesIn(folder).size());
  char name[64];
  for (long i = 0; have < entries; ++i, ++have) {
    if (dosNames) {
      std::snprintf(name, sizeof name, "F%07ld.DAT", i);
    } else {
      switch (i % 3) {
        case 0:
          std::snprintf(name, sizeof name, "report of week %ld.txt", i);
          break;
        case 1:
          std::snprintf(name, sizeof name, ".cache%07ld", i);
          break;
        default:
          std::snprintf(name, sizeof name, "longname%07ld.data", i);
      }
    }
    int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) ::close(fd);
  }
}

struct Command {
  const char* label;
  std::vector<std::string> words;
  std::vector<std::string> needs;  // the files the floor states
  int worstStatus;                 // each finds its C: as it should: status 0
  std::vector<double> times, floors;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  long entries = 100000;
  fs::path base;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "-n" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "-e" && i + 1 < argc) {
      entries = std::max(1L, std::atol(argv[++i]));
    } else {
      base = argument;
    }
  }
  const bool ownFolder = base.empty();
  if (ownFolder) {
    char pattern[] = "/tmp/folder-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    base = pattern;
  }
  const std::string krvacon = KORVA_KRVACON, installer = KORVA_INSTALLER, floor = KORVA_FLOOR;
  ::setenv("KRVACON_PASSWORD", "quartz", 1);

  std::printf("C: of %ld entries, median of %d runs, milliseconds (and against the floor).\n",
              entries, runs);
  std::printf("%-22s %22s %22s\n", "", "DOS names", "names DOS cannot see");
  int failures = 0;
  std::vector<std::vector<Command>> results;
  for (bool dosNames : {true, false}) {
    const fs::path folder = base / (dosNames ? "dos" : "other");
    const fs::path diskette = base / (dosNames ? "dos-a" : "other-a");
    fs::create_directories(folder);
    fs::create_directories(diskette);
    ::setenv("KORVA_DRIVE_C", folder.c_str(), 1);
    ::setenv("KORVA_DRIVE_A", diskette.c_str(), 1);
    std::ofstream(folder / "config.json") << bench::configurationJson(std::vector<int>(20, 26));
    for (const char* file : bench::kSystemFiles) std::ofstream(folder / file).put('x');
    if (bench::runCommand({krvacon, "import", "--allocate", "config.json"}, folder) < 0) {
      std::fprintf(stderr, "import failed\n");
      ++failures;
      continue;
    }
    std::vector<std::string> configured = namesIn(folder);  // what check and import look at
    fill(folder, entries, dosNames);
    std::vector<std::string> products(std::begin(kProductFiles), std::end(kProductFiles));
    std::vector<Command> commands = {
        {"krvacon check", {krvacon, "check", "CONFIG.1KR"}, configured, 0, {}, {}},
        {"krvacon import", {krvacon, "import", "config.json", "CONFIG.1KR"}, configured, 0, {}, {}},
        {"installer plan", {installer, "plan"}, products, 0, {}, {}},
        {"installer run", {installer, "run", "--save-all"}, products, 0, {}, {}},
    };
    for (int r = 0; r < runs; ++r) {
      for (Command& c : commands) {
        c.times.push_back(bench::runCommand(c.words, folder, c.worstStatus));
        std::vector<std::string> floorWords = {floor, folder.string()};
        floorWords.insert(floorWords.end(), c.needs.begin(), c.needs.end());
        c.floors.push_back(bench::runCommand(floorWords, folder, 0));
      }
    }
    for (Command& c : commands)
      if (std::find(c.times.begin(), c.times.end(), -1.0) != c.times.end()) {
        std::fprintf(stderr, "%s failed\n", c.label);
        ++failures;
      }
    results.push_back(std::move(commands));
  }
  if (results.size() == 2) {
    for (size_t i = 0; i < results[0].size(); ++i) {
      std::printf("%-22s", results[0][i].label);
      for (const std::vector<Command>& layout : results) {
        const double t = bench::median(layout[i].times), f = bench::median(layout[i].floors);
        char text[40];
        std::snprintf(text, sizeof text, "%.1f / %.1f (%.2fx)", t, f, t / f);
        std::printf(" %22s", text);
      }
      std::printf("\n");
    }
  }
  if (ownFolder) fs::remove_all(base);
  return failures == 0 ? 0 : 1;
}
