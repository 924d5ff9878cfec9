/*
 * Reads a host file whole up to a size limit, and replaces one so that its name leads to either
 * the old bytes or the new, never to a part. The replacement is written to a temporary file beside
 * the target, flushed, closed and renamed over it, then the folder is flushed. Failures come back
 * as words for a message.
 */
#include "platform/dos/host_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/descriptor.h"

namespace platform::host_path {
namespace {

constexpr std::string_view kNotAFile = "not a regular file (a folder, pipe or device)";

std::string systemWords(int error) {
  if (error == ENOENT) return "no such file";
  return std::strerror(error);
}

using posix::Descriptor;

// The umask can be read only by setting it, so it is put back at once. With a mask of 022 this
// gives 0644; mkstemp alone would leave a new file at 0600.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string readFile(const std::filesystem::path& path, uint64_t largest, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK: a FIFO named by mistake must not hang the command in open().
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.open()) return errno == EISDIR ? std::string(kNotAFile) : systemWords(errno);
  struct stat s {};
  if (::fstat(file.get(), &s) != 0) return systemWords(errno);
  if (!S_ISREG(s.st_mode)) return std::string(kNotAFile);
  if (static_cast<uint64_t>(s.st_size) > largest)
    return "larger than " + std::to_string(largest) + " bytes";
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemWords(errno);
    if (n == 0) break;
    bytes.append(buffer.data(), static_cast<size_t>(n));
    // Checked again while reading, since the file may grow after fstat. On this failure bytes
    // keeps what was read so far.
    if (bytes.size() > largest) return "larger than " + std::to_string(largest) + " bytes";
  }
  return "";
}

Replaced replaceFile(const std::filesystem::path& path, std::string_view bytes,
                     const HostCalls& calls, const std::function<void()>& beforeRename) {
  using Status = Replaced::Status;
  auto failed = [](std::string reason) { return Replaced{Status::Failed, std::move(reason)}; };

  mode_t mode = newFileMode();
  struct stat s {};
  if (::lstat(path.c_str(), &s) == 0) {
    // Renamed over, a link would be replaced by the file rather than the file it names.
    if (S_ISLNK(s.st_mode)) return failed("a symbolic link: name the file it points to");
    if (!S_ISREG(s.st_mode)) return failed(std::string(kNotAFile));
    mode = s.st_mode & 07777;
  } else if (errno != ENOENT) {
    return failed(systemWords(errno));
  }

  // A bare "a.txt" has no parent path and means the current folder. The temporary file must share
  // the target's folder because rename cannot cross file systems.
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  Descriptor out(::mkstemp(temporary.data()));
  if (!out.open())
    return failed("cannot create a file in " + folder.string() + ": " +
                  (errno == ENOENT ? "no such folder" : systemWords(errno)));
  auto abandon = [&](const std::string& step) {
    // Saved first, as unlink may change errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    return failed(step + ": " + systemWords(error));
  };
  if (::fchmod(out.get(), mode) != 0) return abandon("cannot set the permissions");
  if (const int error = posix::writeAll(out.get(), bytes); error != 0) {
    // writeAll returns its error, while abandon takes it from errno.
    errno = error;
    return abandon("cannot write");
  }
  // Flushed before the rename, or a power loss could leave the new name on a file whose data never
  // reached the disk.
  if (calls.fsync(out.get()) != 0) return abandon("cannot flush");
  if (const int error = out.close(); error != 0) {
    errno = error;
    return abandon("cannot write");
  }
  if (beforeRename) beforeRename();
  if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon("cannot rename");

  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new file is already in place here, so this is not Failed: only its survival of a power
  // loss is in doubt.
  if (!dir.open() || calls.fsync(dir.get()) != 0)
    return Replaced{Status::NotConfirmed, "the folder could not be flushed: " + systemWords(errno)};
  return {};
}

}  // namespace platform::host_path
