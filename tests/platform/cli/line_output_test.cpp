/*
 * Checks how text put into a LineStream is divided into write calls, using a recording function in
 * place of the system call. Writes keeps the bytes that each call accepted and lets a test choose
 * the result, such as a short count or an error. The stream also writes when it is destroyed, so
 * tests that compare the full record close the stream's scope first.
 */
#include "platform/cli/line_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Each write the stream makes, as the bytes it was given; `answer` decides what the call returns
// (by default: all of them written).
struct Writes {
  std::vector<std::string> calls;
  std::function<ssize_t(size_t count)> answer = [](size_t count) {
    return static_cast<ssize_t>(count);
  };
  // The returned function holds a pointer to this object, so the Writes must outlive the stream,
  // and it must not be moved or copied away meanwhile.
  LineOutput::Write seam() {
    return [this](int fd, const void* bytes, size_t count) {
      EXPECT_EQ(fd, 2);
      const ssize_t n = answer(count);
      // Only the accepted part is recorded: a result of 4 keeps four bytes, and a failed call
      // leaves no entry.
      if (n > 0) calls.emplace_back(static_cast<const char*>(bytes), static_cast<size_t>(n));
      return n;
    };
  }
};

TEST(LineOutput, EachLineIsOneWriteWhateverPiecesItIsMadeOf) {
  struct Case {
    const char* what;
    std::function<void(std::ostream&)> say;
    std::vector<std::string> writes;
  };
  const std::vector<Case> cases = {
      {"a message in three pieces",
       [](std::ostream& err) {
         err << "krvacon: "
             << "cannot read C:CONFIG.1KR"
             << "\n";
       },
       {"krvacon: cannot read C:CONFIG.1KR\n"}},
      {"characters one by one",
       [](std::ostream& err) {
         for (char c : std::string("ab\ncd\n")) err.put(c);
       },
       {"ab\n", "cd\n"}},
      {"two lines in one piece go in one write",
       [](std::ostream& err) { err << "x: bad option\nTry 'x --help'.\n"; },
       {"x: bad option\nTry 'x --help'.\n"}},
      {"a line ended with endl",
       [](std::ostream& err) { err << "x" << 12 << std::endl; },
       {"x12\n"}},
      {"a partial line goes at a flush",
       [](std::ostream& err) { err << "no newline" << std::flush << " more\n"; },
       {"no newline", " more\n"}},
      {"a partial line goes at the end",
       [](std::ostream& err) { err << "a\nlast"; },
       {"a\n", "last"}},
      {"nothing said, nothing written", [](std::ostream&) {}, {}},
  };
  for (const Case& c : cases) {
    Writes writes;
    {
      // The inner scope ends the stream before the comparison. For "a\nlast" the second write,
      // "last", comes only from the destructor.
      LineStream err(2, writes.seam());
      c.say(err);
    }
    EXPECT_EQ(writes.calls, c.writes) << c.what;
  }
}

// A write cut short or interrupted goes on with the rest; a failed one loses the line, not the
// program.
TEST(LineOutput, ShortAndInterruptedWritesAreFinishedAndAFailureIsReported) {
  Writes writes;
  int call = 0;
  // The message has 23 bytes. The first call takes 4, the second fails with EINTR and takes none,
  // and the third is offered the remaining 19 and takes them all.
  writes.answer = [&call](size_t count) -> ssize_t {
    switch (call++) {
      case 0:
        return 4;
      case 1:
        errno = EINTR;
        return -1;
      default:
        return static_cast<ssize_t>(count);
    }
  };
  {
    LineStream err(2, writes.seam());
    err << "krvacon: warning: slow\n";
    EXPECT_TRUE(err.good());
  }
  EXPECT_EQ(writes.calls, (std::vector<std::string>{"krva", "con: warning: slow\n"}));

  Writes failing;
  failing.answer = [](size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  // Declared after the recorder, so it is destroyed first and its destructor can still call the
  // function.
  LineStream err(2, failing.seam());
  err << "lost\n";
  // No flush was asked for and the stream is still alive, so the newline alone must have caused
  // the write whose failure shows here.
  EXPECT_TRUE(err.bad());
}

}  // namespace
}  // namespace platform
