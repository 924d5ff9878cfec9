// What a subcommand costs on a drive full of minidisk files: `show`, `check` and `import` of a
// configuration of N users with 13 minidisks and 13 links each, every minidisk file present on
// D:, for N = 5, 10 and 20 (the largest file). `check` and `import` look up every minidisk file;
// `show` looks up none, so it is the yardstick.
//
//   listing_bench [FOLDER]        (default: a new folder under the temporary folder)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "configurator/config/writer.h"
#include "configurator/flow/commands.h"
#include "configurator/flow/json_schema.h"

namespace {

// Odd, so that after sorting, index 21 / 2 = 10 is the true middle, with ten times on either side.
constexpr int kRuns = 21;

// Times `run` kRuns times and returns the middle time in milliseconds. `failed` is only ever set
// here, not cleared, so one flag can gather the outcome of several measurements.
double median(const std::function<int()>& run, bool& failed) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    const int status = run();
    // A refusal counts as a valid run; its time is kept like any other.
    if (status != flow::kCommandDone && status != flow::kCommandRefused) failed = true;
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Entry 0 of a slot is the user, entries from 1 on its devices: odd ones minidisks on D:, even
// ones links to the minidisk of user U0 just before. So e = 1 gives minidisk 101, and e = 2 gives
// address 102, linked to U0's 101.
config::Configuration configuration(int users) {
  config::Configuration c;
  config::setDefaults(c);
  for (int slot = 0; slot < users; ++slot) {
    c.entry(slot, 0) = {config::padTo("U" + std::to_string(slot), 8),
                        "PW" + std::to_string(slot),
                        "4096",
                        "TWS",
                        "",
                        "",
                        "",
                        ""};
    for (int e = 1; e <= config::kLastDevice; ++e) {
      const std::string address = std::to_string(100 + e);
      if (e % 2 == 1)
        c.entry(slot, e) = {"M", address, "D", "1", "R", "READ", "WRITE", ""};
      else
        c.entry(slot, e) = {"L", "U0      ", std::to_string(100 + e - 1), address, "W", "", "", ""};
    }
  }
  return c;
}

// Each size gets its own pair of folders, c5 and d5 for 5 users, so no files of one size are
// counted in another.
void bench(const std::filesystem::path& root, int users) {
  const std::filesystem::path c = root / ("c" + std::to_string(users));
  const std::filesystem::path d = root / ("d" + std::to_string(users));
  std::filesystem::create_directories(c);
  std::filesystem::create_directories(d);
  const config::Configuration configuration_ = configuration(users);
  std::ofstream(c / "CONFIG.1KR", std::ios::binary) << config::encodeConfiguration(configuration_);
  for (const char* name : {"KN.1KR", "VELD.1KR", "KNMSG.1KR", "TWS.1KR", "ZORAK.1KR"})
    std::ofstream(c / name) << "x";
  // The names must match the configuration: the user without padding, then the address, as in
  // U0.101. The step of 2 skips the links, which have no file of their own.
  for (int slot = 0; slot < users; ++slot)
    for (int e = 1; e <= config::kLastDevice; e += 2)
      std::ofstream(d / ("U" + std::to_string(slot) + "." + std::to_string(100 + e)))
          << std::string(512, '\0');
  // Exported once, outside the timing, so that import alone is measured.
  const std::string json = flow::exportConfiguration(configuration_);

  // Drives are indexed from A: as 0, so 2 is C: and 3 is D:.
  platform::Dos::Folders folders;
  folders[2] = c;
  folders[3] = d;
  platform::Dos drives(folders);
  const flow::PasswordSource password = [] { return std::optional<std::string>("QUARTZ"); };
  std::ostringstream out, err;
  bool failed = false;
  const double show = median(
      [&] {
        out.str("");
        return flow::showCommand(drives, flow::ShowOptions{"", false, password}, out, err);
      },
      failed);
  const double check = median(
      [&] {
        out.str("");
        return flow::checkCommand(drives, flow::CheckOptions{}, out, err);
      },
      failed);
  // Timed last, so nothing it writes can change what show and check were measured on. Each run
  // needs a new input stream, as one already read would be at its end.
  const double import = median(
      [&] {
        out.str("");
        err.str("");
        std::istringstream in(json);
        return flow::importCommand(drives, flow::ImportOptions{"-", "", false, password, &in}, out,
                                   err);
      },
      failed);
  // The 13 is fixed here and agrees with the files made above only while kLastDevice is 25 or 26.
  std::printf(
      "  %2d users, %3d minidisk files:  show %7.3f ms   check %7.3f ms (%.2f x show)"
      "   import %7.3f ms (%.2f x show)%s\n",
      users, users * 13, show, check, check / show, import, import / show,
      failed ? "  (failed)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root;
  if (argc > 1) {
    root = argv[1];
  } else {
    // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
    // folder's real name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "listing-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    root = pattern;
  }
  std::printf("%s, median of %d runs each\n", root.c_str(), kRuns);
  for (int users : {5, 10, 20}) bench(root, users);
  // A folder named by the caller is kept, with the files made in it.
  if (argc <= 1) std::filesystem::remove_all(root);
  return 0;
}
