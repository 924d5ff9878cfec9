#include "platform/cli/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cli/command_line.h"
#include "platform/cli/line_output.h"
#include "platform/posix/descriptor.h"

namespace platform {

bool answerVersion(const std::string& program) {
  const int error = posix::writeAll(STDOUT_FILENO, command_line::versionLine(program) + '\n');
  if (error == 0) return true;
  LineStream err;
  sayStandardOutputLost(err, program, error);
  return false;
}

int standardOutputError(std::ostream& out) {
  errno = 0;
  out.flush();
  if (std::fflush(stdout) == 0 && !std::ferror(stdout) && out.good()) return 0;
  // The error of the write that failed, where the flush saw it; a write that failed earlier
  // left only the stream's mark.
  return errno != 0 ? errno : EIO;
}

void sayStandardOutputLost(std::ostream& err, std::string_view program, int error) {
  err << program << ": cannot write standard output: " << std::strerror(error) << '\n';
  err.flush();
}

bool standardOutputWritten(std::ostream& out, std::ostream& err, std::string_view program) {
  const int error = standardOutputError(out);
  if (error != 0) sayStandardOutputLost(err, program, error);
  return error == 0;
}

}  // namespace platform
