// KRVACON, the configurator, on the terminal it is started in.

#include "configurator/flow/configurator.h"
#include "platform/terminal_pc.h"

int main() {
  return platform::runOnTerminal(flow::runConfigurator);
}
