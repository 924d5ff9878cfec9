#pragma once
// Standard error as both programs speak on it: each line goes out whole in one write, however
// many pieces it was put together from, so that a line never arrives in parts at a terminal or a
// log that another program writes to as well. A stream made on it writes a line at its newline,
// and what is left without one at a flush or at the end.

#include <unistd.h>

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace platform {

class LineOutput : public std::streambuf {
 public:
  // The system call, swappable so that a test can see each write.
  using Write = std::function<ssize_t(int fd, const void* bytes, size_t count)>;
  explicit LineOutput(int fd, Write write = {});
  ~LineOutput() override;
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;
  // The rest of the base's virtuals, as the base has them (output only: nothing to read or
  // seek), defined here so that the table of virtuals names no function of the C++ library: the
  // loader would look each one up at every start, --version's included (10,000 instructions).
  void imbue(const std::locale&) override {}
  std::streambuf* setbuf(char*, std::streamsize) override { return this; }
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
    return pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
  std::streamsize showmanyc() override { return 0; }
  std::streamsize xsgetn(char*, std::streamsize) override { return 0; }
  int_type underflow() override { return traits_type::eof(); }
  int_type uflow() override { return traits_type::eof(); }
  int_type pbackfail(int_type) override { return traits_type::eof(); }

 private:
  // Writes the whole lines held, or everything held; false when the write failed.
  bool send(bool everything);

  int fd_;
  Write write_;
  std::string pending_;
};

class LineStream : public std::ostream {
 public:
  explicit LineStream(int fd = STDERR_FILENO, LineOutput::Write write = {})
      : std::ostream(nullptr), output_(fd, std::move(write)) {
    rdbuf(&output_);
  }

 private:
  LineOutput output_;
};

}  // namespace platform
