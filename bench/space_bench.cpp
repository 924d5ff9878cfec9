// What reserving disk space costs: the installer's space probe (1,542,500 bytes) and a 10 MiB
// minidisk file, each against `fallocate -l` of the same length in the same folder. Run it on the
// file systems that matter (tmpfs, ext4, a file system without fallocate such as ext2).
//
//   space_bench [FOLDER ...]        (default: the current folder)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "configurator/commit/allocate.h"
#include "installer/space_check.h"
#include "platform/dos/dos.h"

namespace {

constexpr int kRuns = 21;
constexpr int64_t kProbeBytes = 1542500;     // every product file
constexpr uint32_t kMinidiskBlocks = 20480;  // 10 MiB of 512-byte blocks

// The median of kRuns runs, in milliseconds; `run` returns false when it failed.
double median(const std::function<bool()>& run, bool& failed) {
  std::vector<double> times;
  failed = false;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!run()) failed = true;
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// `fallocate -l BYTES FILE` as a user would type it, then the file removed.
bool fallocateCommand(const std::filesystem::path& file, uint64_t bytes) {
  pid_t child = ::fork();
  if (child == 0) {
    // Its complaints about a file system without fallocate are expected; the status tells.
    if (FILE* quiet = std::freopen("/dev/null", "w", stderr); quiet == nullptr) ::_exit(126);
    std::string length = std::to_string(bytes);
    ::execlp("fallocate", "fallocate", "-l", length.c_str(), file.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::remove(file);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where fallocate is missing: the blocks written by `dd` in 1 MiB pieces, as a user would.
bool ddCommand(const std::filesystem::path& file, uint64_t bytes) {
  std::string command = "dd if=/dev/zero of='" + file.string() +
                        "' bs=1M count=" + std::to_string((bytes + (1 << 20) - 1) >> 20) +
                        " 2>/dev/null";
  bool done = std::system(command.c_str()) == 0;
  std::filesystem::remove(file);
  return done;
}

void report(const char* what, double ours, bool oursFailed, double reference, bool referenceFailed,
            double written) {
  std::printf("  %-30s %9.3f ms%s", what, ours, oursFailed ? " (failed)" : "");
  if (referenceFailed)
    std::printf("   fallocate -l: not supported; dd bs=1M %9.3f ms   ratio %.2f\n", written,
                ours / written);
  else
    std::printf("   fallocate -l %9.3f ms   ratio %.2f\n", reference, ours / reference);
}

int benchFolder(const std::filesystem::path& folder) {
  platform::Dos::Folders folders;
  folders[2] = folder;
  platform::Dos dos(folders);
  std::printf("%s\n", folder.c_str());

  bool failed = false;
  bool referenceFailed = false;
  const uint64_t probeBytes =
      uint64_t{installer::probeBlocks(kProbeBytes)} * installer::kProbeRecordLength;
  double probe = median(
      [&] {
        installer::TerminationCode code = installer::TerminationCode::Completed;
        return installer::probeFreeSpace(dos, kProbeBytes, code);
      },
      failed);
  double probeReference =
      median([&] { return fallocateCommand(folder / "TKRVA.DSK", probeBytes); }, referenceFailed);
  bool ignored = false;
  double probeWritten =
      referenceFailed ? median([&] { return ddCommand(folder / "TKRVA.DSK", probeBytes); }, ignored)
                      : 0;
  report("space probe (1,542,500 bytes)", probe, failed, probeReference, referenceFailed,
         probeWritten);

  double minidisk = median(
      [&] {
        commit::NewNames newNames;
        char drive = 0;
        const bool done = commit::allocateMinidiskFile(dos, "C:BENCH.191", 512, kMinidiskBlocks,
                                                       newNames) == commit::Allocation::Done &&
                          newNames.flush(dos, drive) == platform::DosError::None;
        std::filesystem::remove(folder / "BENCH.191");
        return done;
      },
      failed);
  double minidiskReference = median(
      [&] { return fallocateCommand(folder / "BENCH.191", uint64_t{kMinidiskBlocks} * 512); },
      referenceFailed);
  double minidiskWritten =
      referenceFailed
          ? median([&] { return ddCommand(folder / "BENCH.191", uint64_t{kMinidiskBlocks} * 512); },
                   ignored)
          : 0;
  report("minidisk of 10 MiB", minidisk, failed, minidiskReference, referenceFailed,
         minidiskWritten);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> folders(argv + 1, argv + argc);
  if (folders.empty()) folders.push_back(std::filesystem::current_path());
  std::printf("median of %d runs each\n", kRuns);
  int failures = 0;
  for (const auto& folder : folders) failures += benchFolder(folder);
  return failures == 0 ? 0 : 1;
}
