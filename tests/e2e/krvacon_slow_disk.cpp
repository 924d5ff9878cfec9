// The configurator on a slow disk, for the end-to-end tests: looking for the nucleus file KN.1KR
// and flushing a file to the disk each take a second and a half, so that the tests can see what
// the screen shows while END works.

#include <chrono>
#include <thread>

#include "configurator/flow/configurator.h"
#include "platform/terminal/terminal_pc.h"

int main() {
  return platform::runOnTerminal([](platform::Pc& pc) {
    pc.dos().faultHook = [](platform::FileOp op, const platform::DosName& name) {
      if ((op == platform::FileOp::Open && name.fileName() == "KN.1KR") ||
          op == platform::FileOp::Sync)
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      return platform::DosError::None;
    };
    return flow::runConfigurator(pc);
  });
}
