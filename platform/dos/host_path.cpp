#include "platform/dos/host_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::host_path {
namespace {

constexpr std::string_view kNotAFile = "not a regular file (a folder, pipe or device)";

std::string systemWords(int error) {
  if (error == ENOENT) return "no such file";
  return std::strerror(error);
}

// Closes on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string readFile(const std::filesystem::path& path, uint64_t largest, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK: a FIFO named by mistake must not hang the command in open().
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return errno == EISDIR ? std::string(kNotAFile) : systemWords(errno);
  struct stat s {};
  if (::fstat(file.fd, &s) != 0) return systemWords(errno);
  if (!S_ISREG(s.st_mode)) return std::string(kNotAFile);
  if (static_cast<uint64_t>(s.st_size) > largest)
    return "larger than " + std::to_string(largest) + " bytes";
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemWords(errno);
    if (n == 0) break;
    bytes.append(buffer.data(), static_cast<size_t>(n));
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

  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  Fd out{::mkstemp(temporary.data())};
  if (out.fd < 0)
    return failed("cannot create a file in " + folder.string() + ": " +
                  (errno == ENOENT ? "no such folder" : systemWords(errno)));
  auto abandon = [&](const std::string& step) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return failed(step + ": " + systemWords(error));
  };
  if (::fchmod(out.fd, mode) != 0) return abandon("cannot set the permissions");
  if (!writeAll(out.fd, bytes)) return abandon("cannot write");
  if (calls.fsync(out.fd) != 0) return abandon("cannot flush");
  const int fd = out.fd;
  out.fd = -1;
  if (::close(fd) != 0) return abandon("cannot write");
  if (beforeRename) beforeRename();
  if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon("cannot rename");

  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0 || calls.fsync(dir.fd) != 0)
    return Replaced{Status::NotConfirmed, "the folder could not be flushed: " + systemWords(errno)};
  return {};
}

}  // namespace platform::host_path
