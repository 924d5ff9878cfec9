/*
 * A stream buffer that gathers output and hands it to a write function in whole lines. Characters
 * and blocks are appended to pending_, and a newline among them sends everything up to the last
 * one. A flush or destruction also sends the unfinished line.
 */
#include "platform/cli/line_output.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

LineOutput::LineOutput(int fd, Write write) : fd_(fd), write_(std::move(write)) {
  if (!write_)
    write_ = [](int to, const void* bytes, size_t count) { return ::write(to, bytes, count); };
}

LineOutput::~LineOutput() {
  send(true);
}

bool LineOutput::send(bool everything) {
  // With "ab\ncd" held, end is 3 and "cd" waits for its newline.
  const size_t end = everything ? pending_.size() : pending_.rfind('\n') + 1;
  if (end == 0) return true;  // no newline held (rfind's npos + 1), or nothing
  size_t sent = 0;
  bool ok = true;
  while (sent < end) {
    const ssize_t n = write_(fd_, pending_.data() + sent, end - sent);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (n <= 0) {
      ok = false;  // nothing more can be said there; what was held is dropped, not kept growing
      sent = end;
      break;
    }
    sent += static_cast<size_t>(n);
  }
  pending_.erase(0, sent);
  return ok;
}

LineOutput::int_type LineOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_.push_back(traits_type::to_char_type(c));
  if (c == '\n' && !send(false)) return traits_type::eof();
  return c;
}

std::streamsize LineOutput::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<size_t>(count));
  // Only the new bytes are searched: earlier newlines have already left pending_, sent or dropped.
  if (pending_.find('\n', pending_.size() - static_cast<size_t>(count)) != std::string::npos &&
      !send(false))
    return 0;
  return count;
}

int LineOutput::sync() {
  return send(true) ? 0 : -1;
}

}  // namespace platform
