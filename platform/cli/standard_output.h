#pragma once
// What a program has written to standard output is only written once it has gone out: a full
// disk or a closed pipe behind a redirection shows only when the stream is flushed. A program
// that says it is done must have looked.

#include <ostream>
#include <string>
#include <string_view>

namespace platform {

// The answer to `--version` alone, before anything is set up: the version line in one write,
// straight to standard output. False, said on standard error, when it could not be written.
bool answerVersion(const std::string& program);
// Flushes `out` (and the C library's stdout, which it may write through): 0 when all written to
// it has gone out, else the error.
int standardOutputError(std::ostream& out);
// "<program>: cannot write standard output: <why>" on `err`.
void sayStandardOutputLost(std::ostream& err, std::string_view program, int error);
// Both: whether all written to `out` has gone out, said on `err` when not.
bool standardOutputWritten(std::ostream& out, std::ostream& err, std::string_view program);

}  // namespace platform
