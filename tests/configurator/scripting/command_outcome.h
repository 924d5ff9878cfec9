#pragma once
// A subcommand run in a test: its status and what it printed on each stream.

#include <functional>
#include <ostream>
#include <sstream>
#include <string>

namespace scripting_testing {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the command with both streams caught.
inline Outcome run(const std::function<int(std::ostream& out, std::ostream& err)>& command) {
  std::ostringstream out, err;
  Outcome r;
  r.status = command(out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace scripting_testing
