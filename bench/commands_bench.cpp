// What krvacon's subcommands cost as the configuration grows: `show`, `check` and `import` of a
// file of 1, 5 and 20 users with 26 minidisks each (their files there, of the right size), the
// median of interleaved runs of the built program, side by side with iconv(1) reading the same
// file from CP037 (the least any program that reads it must do).
//
//   commands_bench [-n RUNS] [FOLDER]   (default: 15 runs, in a new folder under /tmp)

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

double run(const std::vector<std::string>& command, const fs::path& folder) {
  return bench::runCommand(command, folder);
}

using bench::median;
using bench::onPath;

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  fs::path base;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "-n" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      base = argument;
    }
  }
  bool ownFolder = base.empty();
  if (ownFolder) {
    char pattern[] = "/tmp/commands-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    base = pattern;
  }
  const std::string krvacon = KORVA_KRVACON;
  const bool iconv = onPath("iconv");
  ::setenv("KRVACON_PASSWORD", "quartz", 1);

  std::printf("Median of %d runs, milliseconds (and against show).\n", runs);
  std::printf("%-7s %8s %8s %16s %16s %10s\n", "users", "bytes", "show", "check", "import",
              iconv ? "iconv" : "");
  int failures = 0;
  for (int users : {1, 5, 20}) {
    fs::path folder = base / ("users" + std::to_string(users));
    fs::create_directories(folder);
    ::setenv("KORVA_DRIVE_C", folder.c_str(), 1);
    std::ofstream(folder / "config.json") << bench::configurationJson(std::vector<int>(users, 26));
    for (const char* file : {"KN.1KR", "VELD.1KR", "SWAP.1KR", "KNMSG.1KR", "TWS.1KR", "ZORAK.1KR",
                             "PREPX.EXE", "CONSOLEX.EXE", "DATAXFER.EXE"})
      std::ofstream(folder / file).put('x');
    if (run({krvacon, "import", "--allocate", "config.json"}, folder) < 0) {
      std::fprintf(stderr, "import of %d users failed\n", users);
      ++failures;
      continue;
    }
    std::vector<double> show, check, import, reference;
    for (int r = 0; r < runs; ++r) {
      show.push_back(run({krvacon, "show", "CONFIG.1KR"}, folder));
      check.push_back(run({krvacon, "check", "CONFIG.1KR"}, folder));
      import.push_back(run({krvacon, "import", "config.json", "CONFIG.1KR"}, folder));
      if (iconv) reference.push_back(run({"iconv", "-f", "CP037", "CONFIG.1KR"}, folder));
    }
    for (const auto* figures : {&show, &check, &import})
      if (std::find(figures->begin(), figures->end(), -1.0) != figures->end()) ++failures;
    double s = median(show);
    char checkText[32], importText[32], iconvText[16] = "";
    std::snprintf(checkText, sizeof checkText, "%.2f (%.1fx)", median(check), median(check) / s);
    std::snprintf(importText, sizeof importText, "%.2f (%.1fx)", median(import),
                  median(import) / s);
    if (iconv) std::snprintf(iconvText, sizeof iconvText, "%.2f", median(reference));
    std::printf("%-7d %8ju %8.2f %16s %16s %10s\n", users,
                static_cast<uintmax_t>(fs::file_size(folder / "CONFIG.1KR")), s, checkText,
                importText, iconvText);
  }
  if (ownFolder) fs::remove_all(base);
  return failures == 0 ? 0 : 1;
}
